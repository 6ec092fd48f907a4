#pragma once

// The J1939 database: parameter groups by PGN and SPN definitions by SPN
// number, its files, and the value display that names a PGN after its group.
//
// Loading and importing add to what the database holds (clear() first for a
// fresh one). A document that cannot be read adds nothing; a file's warnings
// come back as texts for the caller to show.

#include <bexwall/bexwall_global.h>
#include <bexwall/pdunit.h>
#include <bexwall/unifycandb.h>

#include <quillon/docbase.h>
#include <quillon/textdisplay.h>

#include <QHash>
#include <QStringList>
#include <QVector>

#include <memory>

namespace NS_CANDriver {

class TCANdataDetail;
class TCANdataID;

namespace N_j1939 {

class BEXWALL_EXPORT Tj1939db : public NS_UTLib::TDOCContent, public TUnifyCANdbControl
{
public:
    Tj1939db();
    ~Tj1939db() override;

    using NS_UTLib::TDOCContent::load;
    using NS_UTLib::TDOCContent::save;
    // The XML document, root "j1939spn": "spnlist" with the definitions and
    // "pgnlist" with the groups, each in ascending number order. Loading
    // merges: of two definitions or groups with one number the first stays;
    // an item naming an SPN the database lacks is left out and reported
    // ("spn (%1) do not existed!", one line each) in one message box after
    // the load. False, with nothing added, when the bytes are no XML.
    QByteArray save() const override;
    bool load(QByteArray const& bytes) override;
    void save(NS_UTLib::TXmlWriter& writer) const;
    void load(NS_UTLib::TXmlLoader& loader);
    // By the suffix (any case): a CAN database file in any of its forms
    // (TPoolPhyvalDetail::loadAutoFormat) is imported, anything else is read
    // as a J1939 document ("Failed to open file: " and
    // the path when it cannot be read).
    QStringList loadAutoFormat(QString const& path);
    // Every extended message of a CAN database file becomes a group; the
    // database loader's warnings come first.
    QStringList loadAsThirdpartFormat(QString const& path);
    // One message becomes the group of its PGN, unless that PGN is held
    // (one warning, nothing added). Each signal becomes a definition under
    // its number in `spns`; a missing, negative or taken number warns and
    // takes the smallest free one. Items stay in signal order.
    QStringList loadFrmCANdataID(TCANdataID const* message, QHash<TCANdataDetail const*, int> const& spns);
    void clear() override;
    // The unit stored under `pgn`; the identifier is not used.
    std::shared_ptr<TPDUnit> unifyFindPDUnitByPGNAndMulpackID(unsigned int pgn, unsigned int mulpackId) const override;

    // Takes ownership. A definition already stored under the number hands
    // its placements to the new one and is deleted.
    void insert(TDataDetail* definition);
    // Stores it under a new number.
    void reset(unsigned int spn, TDataDetail* definition);
    // Drops it and every placement of it, and deletes it.
    void remove(TDataDetail* definition);
    // Takes ownership of the group; one already stored under its PGN is
    // replaced and deleted.
    void insertPDUnit(TPDUnit* unit);

    TDataDetail* findSPN(unsigned int spn) const { return m_spns.value(spn); }
    TPDUnit* findPDUnit(unsigned int pgn) const;
    // The group a received frame belongs to: TP.CM announcements name it in
    // their data; TP.DT frames give null.
    TPDUnit* findPDUnitByCANid(unsigned int id, QVector<unsigned char> const& data) const;
    int countOfPDUnit() const { return m_units.size(); }
    int countOfSPN() const { return m_spns.size(); }

    static QString getFMIDesc(int fmi);

private:
    Tj1939db(Tj1939db const&) = delete;
    Tj1939db& operator=(Tj1939db const&) = delete;

    QHash<unsigned int, std::shared_ptr<TPDUnit>> m_units;
    QHash<unsigned int, TDataDetail*> m_spns;
};

class BEXWALL_EXPORT Tj1939dbProvider
{
public:
    virtual ~Tj1939dbProvider();
    virtual Tj1939db const* getJ1939db() const = 0;
};

// Kind 1001: a value shown as a PGN with its group's name.
class BEXWALL_EXPORT T_PGN_Display : public NS_UTLib::TTextDisplay
{
public:
    explicit T_PGN_Display(Tj1939dbProvider const* provider);
    ~T_PGN_Display() override;

    QStringList getDispOption() const override;
    int getDispType() const override;
    void save(NS_UTLib::TXmlWriter& writer) const override;
    void load(NS_UTLib::TXmlLoader& loader) override;
    QString getDesc() const override;
    QString dispText(QVector<unsigned char> const& payload, NS_UTLib::IDataDetail const* detail) const override;
    QString dispText(QByteArray const& payload, NS_UTLib::IDataDetail const* detail) const override;
    QString dispText(double value, NS_GvxClass::ENumType type) const override;
    NS_UTLib::TTextDisplay* clone() const override;

private:
    QString textOf(unsigned int pgn) const;

    Tj1939dbProvider const* m_provider;
};

} // namespace N_j1939
} // namespace NS_CANDriver
