#pragma once

// The UDS trouble code list: codes with names and comments. A document
// stored as XML, filled from an Excel workbook or from a J1939 condition
// list (whose SPN and FMI pairs become codes).
//
// Readers add to what the list holds. An XML document that cannot be parsed
// leaves the list as it was (load returns false). A run of missing list
// items inside the list adds the default entry "P0000" named "--XXX--" once;
// so does a count past the last item.

#include <pandrel/pandrel_global.h>

#include <quillon/docbase.h>

#include <QHash>
#include <QString>

class QWidget;

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Pandrel {

class PANDREL_EXPORT TDTCVal
{
public:
    TDTCVal();
    TDTCVal(TDTCVal const& other);
    TDTCVal& operator=(TDTCVal const& other);
    ~TDTCVal();

    // List item `index` of the writer's or loader's current element.
    void save(NS_UTLib::TXmlWriter& writer, int index) const;
    void load(NS_UTLib::TXmlLoader& loader, int index);
    // The attributes of the loader's current element.
    void readCurrent(NS_UTLib::TXmlLoader& loader);

    QString code = QStringLiteral("P0000");
    QString name = QStringLiteral("--XXX--");
    QString comment;
};

class PANDREL_EXPORT TDTCLstval : public NS_UTLib::TDOCContent
{
public:
    TDTCLstval();
    ~TDTCLstval() override;

    using NS_UTLib::TDOCContent::load;
    using NS_UTLib::TDOCContent::save;
    QByteArray save() const override;
    bool load(QByteArray const& bytes) override;
    void clear() override;

    // Takes ownership. A held entry of the same code (exact text) gets the
    // new name appended after a line feed; the new entry is deleted.
    void insertToContent(TDTCVal* entry);

    // Rows from the second one of the first sheet: code, name (line feeds
    // removed), comment. False, with the message "Failed to open file: " and
    // the path, when the workbook cannot be opened.
    bool loadExcelAsFaultDTCFormat(QString const& path, QWidget* parent);
    // Every condition of a J1939 list file, in ascending FMI order per SPN,
    // as a code. False (the list unchanged) when the file cannot be read.
    bool loadAsCspnLstvalFormat(QString const& path, QWidget* parent);
    // By suffix (any case): "xlsx" the workbook, "j1939dgspn" a J1939 list,
    // else the list's own XML.
    bool loadAutoFormat(QString const& path, QWidget* parent);

    QHash<QString, TDTCVal*> const& table() const { return m_table; }

private:
    TDTCLstval(TDTCLstval const&) = delete;
    TDTCLstval& operator=(TDTCLstval const&) = delete;

    QHash<QString, TDTCVal*> m_table;
};

} // namespace NS_Pandrel
