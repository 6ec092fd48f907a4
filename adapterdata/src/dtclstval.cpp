/*
 * Holds a table of diagnostic trouble codes, mapping each code string to a heap-allocated TDTCVal
 * owned by the table and freed in clear. Entries can come from XML bytes, an xlsx sheet, or an
 * SPN/FMI condition file whose pairs are converted to codes. loadAutoFormat chooses the reader by
 * suffix. Every reader passes its entries through insertToContent, which takes ownership and
 * merges entries that share a code.
 */
#include <pandrel/dtclstval.h>

#include <pandrel/cspnlstval.h>

#include <quillon/conversions.h>
#include <quillon/msgbox.h>
#include <quillon/workbook.h>
#include <quillon/xmlio.h>

#include <QFileInfo>

namespace NS_Pandrel {

using NS_UTLib::TXmlLoader;
using NS_UTLib::TXmlWriter;

TDTCVal::TDTCVal() = default;
TDTCVal::TDTCVal(TDTCVal const& other) = default;
TDTCVal& TDTCVal::operator=(TDTCVal const& other) = default;
TDTCVal::~TDTCVal() = default;

void TDTCVal::save(TXmlWriter& writer, int index) const
{
    writer.entry(index);
    writer.setAttr(QStringLiteral("dtc"), code);
    writer.setAttr(QStringLiteral("name"), name);
    writer.setAttr(QStringLiteral("cmmt"), comment);
    writer.exit();
}

void TDTCVal::load(TXmlLoader& loader, int index)
{
    if (!loader.entry(index, TXmlLoader::HINT_SILENT))
        return;
    readCurrent(loader);
    loader.exit();
}

void TDTCVal::readCurrent(TXmlLoader& loader)
{
    code = loader.getAttr(QStringLiteral("dtc"), QString());
    // Unlike code and comment, a missing name attribute keeps the entry's current name.
    name = loader.getAttr(QStringLiteral("name"), name);
    comment = loader.getAttr(QStringLiteral("cmmt"), QString());
}

TDTCLstval::TDTCLstval() = default;

TDTCLstval::~TDTCLstval()
{
    clear();
}

void TDTCLstval::clear()
{
    qDeleteAll(m_table);
    m_table.clear();
}

void TDTCLstval::insertToContent(TDTCVal* entry)
{
    if (!entry)
        return;
    // Entries are keyed by code. Reading the same code twice, with names A and then B, leaves one
    // entry named "A\nB" and deletes the second object.
    TDTCVal*& held = m_table[entry->code];
    if (held) {
        held->name += QStringLiteral("\n%1").arg(entry->name);
        delete entry;
        return;
    }
    held = entry;
}

QByteArray TDTCLstval::save() const
{
    TXmlWriter writer(QStringLiteral("UDS_FAULTDTC"));
    writer.entry(QStringLiteral("dtclst"));
    writer.setAttr(QStringLiteral("count"), m_table.size());
    int i = 0;
    for (TDTCVal const* const entry : m_table)
        entry->save(writer, i++);
    writer.exit();
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

bool TDTCLstval::load(QByteArray const& bytes)
{
    TXmlLoader loader(bytes);
    if (!loader.isValid())
        return false;
    if (!loader.entry(QStringLiteral("dtclst"), TXmlLoader::HINT_SILENT))
        return true;
    // Items are read as the file holds them. Each run of missing items adds
    // the default entry once, in its place, so the work follows the file
    // whatever its count claims.
    int previous = -1;
    loader.forEachListItem(QStringLiteral("count"), QStringLiteral("xsi_"), [&](int index) {
        // A gap in item indices, such as 0 followed by 4, adds one default entry before item 4.
        // Default entries share one key, so later ones only extend the first one's name.
        if (index > previous + 1)
            insertToContent(new TDTCVal);
        auto* const entry = new TDTCVal;
        entry->readCurrent(loader);
        insertToContent(entry);
        previous = index;
    });
    // A count of 6 after a last index of 3 adds one more default entry.
    if (loader.getAttr(QStringLiteral("count"), QString()).toLongLong() > previous + 1LL)
        insertToContent(new TDTCVal);
    loader.exit();
    return true;
}

bool TDTCLstval::loadExcelAsFaultDTCFormat(QString const& path, QWidget* parent)
{
    NS_UTLib::TWorkbookReadOnly book;
    if (!book.open(path)) {
        if (NS_UTLib::TMsgBox::s_inst)
            NS_UTLib::TMsgBox::s_inst->showErrMsg(path, parent, NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        return false;
    }
    NS_UTLib::TWorksheet* const sheet = book.worksheet(0);
    int const rows = sheet ? sheet->getRowCount() : 0;
    for (int row = 1; row < rows; ++row) {
        auto* const entry = new TDTCVal;
        entry->code = sheet->getTextual(row, 0);
        // Line breaks are removed from the name here, not replaced by spaces as in the SPN reader.
        entry->name = sheet->getTextual(row, 1).remove(QLatin1Char('\n'));
        entry->comment = sheet->getTextual(row, 2);
        insertToContent(entry);
    }
    return true;
}

bool TDTCLstval::loadAsCspnLstvalFormat(QString const& path, QWidget* parentUnusedNoMessage)
{
    Q_UNUSED(parentUnusedNoMessage)
    TCspnLstval conditions;
    if (!conditions.load(path))
        return false;
    for (QMap<int, RCspNumber*> const* const byFmi : conditions.table()) {
        for (RCspNumber const* const condition : *byFmi) {
            auto* const entry = new TDTCVal;
            // Each spn/fmi pair becomes a code through j1939DTC2PCode. Pairs that map to the same
            // code merge into one entry with joined names.
            entry->name = QString(condition->name).remove(QLatin1Char('\n'));
            entry->comment = condition->inf;
            entry->code = NS_UTLib::j1939DTC2PCode(condition->spn, static_cast<unsigned int>(condition->fmi));
            insertToContent(entry);
        }
    }
    return true;
}

bool TDTCLstval::loadAutoFormat(QString const& path, QWidget* parent)
{
    QString const suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return loadExcelAsFaultDTCFormat(path, parent);
    // The suffix is compared with the J1939 SPN document suffix minus its first character.
    if (suffix == NS_UTLib::TDOCInfval::suffix(NS_UTLib::DOC_J1939_SPN).mid(1))
        return loadAsCspnLstvalFormat(path, parent);
    return load(path);
}

} // namespace NS_Pandrel
