#pragma once

// The CAN database of a project: messages with their signals in the user's
// order, filed by identifier key; the editing preferences, the unit texts
// offered to the editor and the named enumeration groups. Views find the
// message of a frame through it on every frame, and the J1939 layer asks it
// for the parameter group of a reassembled transfer.

#include <bexwall/bexwall_global.h>
#include <bexwall/candataid.h>
#include <bexwall/pdunit.h>
#include <bexwall/unifycandb.h>

#include <quillon/docbase.h>

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>

#include <memory>

class QWidget;

namespace NS_GvxClass {
class TEnumGrouping;
}

namespace NS_UTLib {
class TWorksheet;
}

namespace NS_Nuvarix {
class TDBCDetail;
class TDBCMessage;
class TDBCTotal;
} // namespace NS_Nuvarix

namespace NS_CANDriver {

class BEXWALL_EXPORT TPoolPhyvalEditAssist
{
public:
    // The element `tag` with "zerobase" and "lsb_default"; a missing element
    // keeps both flags.
    void save(QString const& tag, NS_UTLib::TXmlWriter& writer) const;
    void load(QString const& tag, NS_UTLib::TXmlLoader& loader);

    // Byte positions shown from 0 (else from 1).
    bool zerobase = true;
    // New signals are Intel (else Motorola).
    bool lsbDefault = true;
};

class BEXWALL_EXPORT RPoolPhyvalUnitControl
{
public:
    // Ascending by character codes.
    void sort();
    // The element `tag`: "count" and one "xsi_<i>" with "unit" per text.
    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    // Adds the texts of the element not yet held, then sorts (also when the
    // element is missing).
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);
    QStringList units;
};

class BEXWALL_EXPORT TPoolPhyvalDetail : public NS_UTLib::TDOCContent, public TUnifyCANdbControl
{
public:
    enum EFndType : int {
        FND_CANID = 0, // messages that are real CAN identifiers
        FND_ALL = 1,
    };

    TPoolPhyvalDetail();
    ~TPoolPhyvalDetail() override;

    using NS_UTLib::TDOCContent::load;
    using NS_UTLib::TDOCContent::save;
    // The XML form (root "can_db"). Loading adds to what the document holds
    // and asks before a message of a present identifier is overwritten;
    // false, with nothing added, when the bytes are no XML.
    QByteArray save() const override;
    bool load(QByteArray const& bytes) override;
    void save(NS_UTLib::TXmlWriter& writer) const;
    void load(NS_UTLib::TXmlLoader& loader);
    // Messages and cached units go; preferences, units and enumeration
    // groups stay.
    void clear() override;
    void clearTmpVariant();
    // Appends deep copies of the other document's messages.
    void initFrom(TPoolPhyvalDetail const* other);

    // Takes ownership and files the message under its identifier key. A key
    // already present is refused (false): the caller keeps the message.
    bool insert(TCANdataID* message);
    bool insert(int position, TCANdataID* message);
    void remove(TCANdataID* message);
    // As remove, without deleting: the caller owns the message.
    void take(TCANdataID* message);
    bool exists(unsigned int id, bool extended) const;
    // Null when absent, not a CAN identifier, or of the other format.
    TCANdataID* findByCANid(unsigned int id, bool extended) const
    {
        TCANdataID* const message = m_index.value(TCANdataID::formatCANidAsIdentifier(id, extended));
        return message && message->getIDType() != CANID_NOT_USED && message->isExtended() == extended ? message
                                                                                                      : nullptr;
    }
    // The message of the J1939 parameter group a frame belongs to: a TP.CM
    // announcement names it in its data; TP.DT frames give null.
    TCANdataID* findJ1939MulByCANid(unsigned int id, QVector<unsigned char> const& data) const;
    QList<TCANdataID*> values(EFndType type) const;
    int count() const { return m_list.size(); }

    // The group of a message, built once and cached; shared, so a holder
    // keeps it after the cache is emptied.
    std::shared_ptr<N_j1939::TPDUnit> unifyFindPDUnitByPGNAndMulpackID(unsigned int pgn,
                                                                       unsigned int mulpackId) const override;

    // Asks the overwrite question for every identifier present, carrying the
    // answer; cancel keeps what was merged so far.
    void mergeCANdataID(TPoolPhyvalDetail const* other);
    void mergeEnumGrouping(TPoolPhyvalDetail const* other, bool skipDuplicates);
    void mergeUnit(TPoolPhyvalDetail const* other);

    TPoolPhyvalEditAssist* editAssist() const { return m_editAssist; }
    RPoolPhyvalUnitControl* unitControl() const { return m_units; }
    NS_GvxClass::TEnumGrouping* enumGrouping() const { return m_enums; }

    // Asks for the save order: by identifier key (equal keys in input
    // order), by name, or as given (also on cancel).
    static QList<TCANdataID*> getCANdataIDOfUserOrdered(QList<TCANdataID*> const& messages, QWidget* parent);
    enum ESaveOrder : int { ORDER_BY_ID = 0, ORDER_BY_NAME = 1, ORDER_NONE = 2 };
    static QList<TCANdataID*> orderedBy(QList<TCANdataID*> const& messages, ESaveOrder order);

    // Messages that decode the adapter's bus statistics of channel 0-3; any
    // other index gives the one of channel "x". They live until exit.
    static TCANdataID* getCANdataIDOfBusinf(int channel);

    // Database files, by lower-cased suffix: "kdq" (scrambled XML),
    // "vykcandb" and "qzd" (XML), "dbc", "xlsx" (Excel workbook). Saving
    // returns whether the file was written (false for any other suffix, or
    // when the writer failed, which it has shown). Loading adds to the document and returns the warnings;
    // an unknown suffix is read as XML. `spns`, when given, receives the
    // parameter number of every signal a DBC or Excel import adds.
    bool saveAutoFormat(QString const& path, QWidget* parent);
    QStringList loadAutoFormat(QString const& path, QHash<TCANdataDetail const*, int>* spns = nullptr);
    // The save of a name the user chose: saveAutoFormat, and a suffix that
    // names none of the forms above is told too ("no database format has
    // the suffix of ..."), so a save never ends without file or word.
    bool saveChosenFile(QString const& path, QWidget* parent);
    // The project's database file. Failures are shown ("Failed to open
    // file: ", "Failed to save file: " with why) and leave document and file
    // as they were; the result says whether it worked.
    bool loadAsEncrypt(QString const& path, QWidget* parent);
    bool saveAsEncrypt(QString const& path, QWidget* parent) const;
    // The file dialogs; an empty text when cancelled.
    static QString showOpenDialog(QWidget* parent);
    static QString showCsavDialog(QWidget* parent);

    // DBC text. The export asks for the message order, writes in the
    // encoding the last DBC import read (GB18030 before any; UTF-8 when that
    // encoding cannot hold the text), and shows a failure and keeps the old
    // file.
    bool saveAsDBCFormat(QString const& path, QWidget* parent) const;
    // The DBC text of the messages in the given order; a message's period
    // goes out as its cycle time (attribute "GenMsgCycleTime").
    static QString dbcText(QList<TCANdataID*> const& messages);
    // The whole file is parsed first, then the questions for identifiers the
    // database holds are asked; a file that yields nothing is shown as an
    // error, one with statements skipped or changed as one message that
    // tells how many messages came in and lists the lines. A message's
    // cycle time (attribute "GenMsgCycleTime", or its default) becomes its
    // period; the attributes and statements the database does not keep are
    // named once, after the note on nodes, when a message came in.
    QStringList loadAsDBCFormat(QString const& path, QHash<TCANdataDetail const*, int>* spns = nullptr);
    // Takes the model and deletes it; periods, warnings and notes as above.
    // `imported` (when given) receives the number of messages taken in, new
    // or overwritten.
    QStringList loadAsDBCFormat(NS_Nuvarix::TDBCTotal const* total, QHash<TCANdataDetail const*, int>* spns = nullptr,
                                int* imported = nullptr);
    // What the DBC text imported last holds that the document does not keep,
    // so that a DBC export over its file would lose it, in one line ("2
    // node(s) (ECU, GW), 205 attribute value(s), ..."); empty when it holds
    // nothing of the kind or gave no message.
    QString dbcNotKept() const { return m_dbcNotKept; }
    static void handleCANdataDetailInsertToCANdataIDFrmDBCFormat(TCANdataDetail* signal, TCANdataID* message,
                                                                 NS_Nuvarix::TDBCDetail const* detail,
                                                                 NS_Nuvarix::TDBCMessage const* dbcMessage,
                                                                 QHash<TCANdataDetail const*, int>* spns,
                                                                 QStringList& warnings);

    // The Excel workbook (sheet "CANDB", one row per signal, layout
    // version 3). The writer asks for the message order; a failure is shown
    // and the old file kept. A message without signals takes one row with
    // empty signal cells.
    bool saveAsExcelFormat(QString const& path, QWidget* parent) const;
    // Adds the workbook's messages and signals (versions 1 to 3) and returns
    // the warnings of rows it could not read whole. A workbook that cannot
    // be opened or is no such database is shown and adds nothing. `spns`,
    // when given, receives the SPN number cell of every signal read (0 when
    // empty).
    QStringList loadAsExcelFormat(QString const& path, QHash<TCANdataDetail const*, int>* spns = nullptr);
    // The row readers of the three layouts: the sheet, the rows of the begin
    // and end marks, the begin mark's column.
    void loadAsExcelFormat_version_1(NS_UTLib::TWorksheet* sheet, int beginRow, int endRow, int column,
                                     QStringList& warnings, QHash<TCANdataDetail const*, int>* spns);
    void loadAsExcelFormat_version_2(NS_UTLib::TWorksheet* sheet, int beginRow, int endRow, int column,
                                     QStringList& warnings, QHash<TCANdataDetail const*, int>* spns);
    void loadAsExcelFormat_version_3(NS_UTLib::TWorksheet* sheet, int beginRow, int endRow, int column,
                                     QStringList& warnings, QHash<TCANdataDetail const*, int>* spns);

private:
    struct RExcelLayout;
    void loadExcelRows(NS_UTLib::TWorksheet* sheet, int beginRow, int endRow, int column, RExcelLayout const& layout,
                       QStringList& warnings, QHash<TCANdataDetail const*, int>* spns);

    TPoolPhyvalDetail(TPoolPhyvalDetail const&) = delete;
    TPoolPhyvalDetail& operator=(TPoolPhyvalDetail const&) = delete;

    QHash<unsigned long long, TCANdataID*> m_index;
    QList<TCANdataID*> m_list;
    // The codec of the last DBC file read; the DBC export writes in it.
    QByteArray m_dbcCodec = QByteArrayLiteral("GB18030");
    QString m_dbcNotKept;
    mutable QHash<unsigned int, std::shared_ptr<N_j1939::TPDUnit>> m_cache;
    TPoolPhyvalEditAssist* m_editAssist;
    RPoolPhyvalUnitControl* m_units;
    NS_GvxClass::TEnumGrouping* m_enums;
};

} // namespace NS_CANDriver
