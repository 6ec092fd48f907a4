#pragma once

// The J1939 diagnostic condition list: for each suspect parameter number
// (SPN) and failure mode (FMI) a name and an information text. A document
// stored as XML (".j1939dgspn") and filled from an Excel workbook.
//
// Readers add to what the list holds. An XML document that cannot be parsed
// leaves the list as it was (load returns false); absent attributes take the
// defaults. A claimed count never makes a reader walk past the items that
// are there: a run of missing conditions inside an SPN's list adds the
// default condition once, and so does a count past the last one.

#include <pandrel/pandrel_global.h>

#include <quillon/docbase.h>

#include <QHash>
#include <QMap>
#include <QString>

class QWidget;

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Pandrel {

struct PANDREL_EXPORT RCspNumber
{
    unsigned int spn = 0;
    int fmi = -1;
    QString name;
    QString inf;

    // List item `index` of the writer's or loader's current element.
    void save(NS_UTLib::TXmlWriter& writer, int index) const;
    void load(NS_UTLib::TXmlLoader& loader, int index);
    // The attributes of the loader's current element.
    void readCurrent(NS_UTLib::TXmlLoader& loader);
};

class PANDREL_EXPORT TCspnLstval : public NS_UTLib::TDOCContent
{
public:
    // Per SPN the conditions ordered by FMI (signed, ascending).
    using TTable = QHash<unsigned int, QMap<int, RCspNumber*>*>;

    TCspnLstval();
    ~TCspnLstval() override;

    using NS_UTLib::TDOCContent::load;
    using NS_UTLib::TDOCContent::save;
    QByteArray save() const override;
    bool load(QByteArray const& bytes) override;
    void clear() override;

    // Takes ownership. A held condition of the same SPN and FMI takes the
    // new one's name and information text; the new one is deleted.
    void insertToContent(RCspNumber* condition);

    // Rows from the second one of the first sheet: SPN, FMI, name,
    // information (line feeds become blanks). False, with the message
    // "Failed to open file: " and the path, when the workbook cannot be
    // opened.
    bool loadExcelAsCspNumberFormat(QString const& path, QWidget* parent);
    // "xlsx" (any case): the workbook reader; else the list's own XML.
    bool loadAutoFormat(QString const& path, QWidget* parent);

    TTable const& table() const { return m_table; }
    // Number of conditions held.
    int conditionCount() const;

private:
    TCspnLstval(TCspnLstval const&) = delete;
    TCspnLstval& operator=(TCspnLstval const&) = delete;

    TTable m_table;
};

} // namespace NS_Pandrel
