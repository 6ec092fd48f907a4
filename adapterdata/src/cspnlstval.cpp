/*
 * Holds a table of SPN/FMI conditions: a map from spn to a heap-allocated map from fmi to
 * heap-allocated RCspNumber entries. The table owns both levels and frees them in clear.
 * Conditions come from XML bytes or from an xlsx sheet, and loadAutoFormat picks the reader by
 * file suffix. Every new condition goes through insertToContent, which takes ownership and merges
 * duplicates.
 */
#include <pandrel/cspnlstval.h>

#include <quillon/msgbox.h>
#include <quillon/workbook.h>
#include <quillon/xmlio.h>

#include <QFileInfo>

namespace NS_Pandrel {

using NS_UTLib::TXmlLoader;
using NS_UTLib::TXmlWriter;

void RCspNumber::save(TXmlWriter& writer, int index) const
{
    writer.entry(index);
    writer.setAttr(QStringLiteral("spn"), spn);
    writer.setAttr(QStringLiteral("fmi"), fmi);
    writer.setAttr(QStringLiteral("name"), name);
    writer.setAttr(QStringLiteral("inf"), inf);
    writer.exit();
}

void RCspNumber::load(TXmlLoader& loader, int index)
{
    if (!loader.entry(index, TXmlLoader::HINT_SILENT))
        return;
    readCurrent(loader);
    loader.exit();
}

void RCspNumber::readCurrent(TXmlLoader& loader)
{
    // A missing or unparsable fmi becomes -1; a missing spn becomes 0.
    spn = loader.getAttr(QStringLiteral("spn"), QStringLiteral("0")).toUInt();
    bool ok = false;
    int const value = loader.getAttr(QStringLiteral("fmi"), QStringLiteral("-1")).toInt(&ok);
    fmi = ok ? value : -1;
    name = loader.getAttr(QStringLiteral("name"), QStringLiteral("!!!INVALID!!!"));
    inf = loader.getAttr(QStringLiteral("inf"), QString());
}

TCspnLstval::TCspnLstval() = default;

TCspnLstval::~TCspnLstval()
{
    clear();
}

void TCspnLstval::clear()
{
    // Both the inner maps and the conditions they hold are owned here and deleted together.
    for (QMap<int, RCspNumber*>* const conditions : qAsConst(m_table)) {
        qDeleteAll(*conditions);
        delete conditions;
    }
    m_table.clear();
}

int TCspnLstval::conditionCount() const
{
    int count = 0;
    for (QMap<int, RCspNumber*> const* const conditions : m_table)
        count += conditions->size();
    return count;
}

void TCspnLstval::insertToContent(RCspNumber* condition)
{
    if (!condition)
        return;
    // The inner map is created the first time an spn is seen.
    QMap<int, RCspNumber*>*& conditions = m_table[condition->spn];
    if (!conditions)
        conditions = new QMap<int, RCspNumber*>;
    RCspNumber*& held = (*conditions)[condition->fmi];
    // For a repeated spn/fmi pair, the existing entry keeps its place and takes the new name and
    // inf. The passed object is then deleted, so callers must not use it after this call.
    if (held) {
        held->name = condition->name;
        held->inf = condition->inf;
        delete condition;
        return;
    }
    held = condition;
}

QByteArray TCspnLstval::save() const
{
    TXmlWriter writer(QStringLiteral("J1939SPNGLIST"));
    writer.entry(QStringLiteral("spnlst"));
    // The outer count is the number of spn groups. Each group is written as entry i with its own
    // count of conditions.
    writer.setAttr(QStringLiteral("count"), m_table.size());
    int i = 0;
    for (QMap<int, RCspNumber*> const* const conditions : m_table) {
        writer.entry(i++);
        writer.setAttr(QStringLiteral("count"), conditions->size());
        int j = 0;
        for (RCspNumber const* const condition : *conditions)
            condition->save(writer, j++);
        writer.exit();
    }
    writer.exit();
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

bool TCspnLstval::load(QByteArray const& bytes)
{
    TXmlLoader loader(bytes);
    if (!loader.isValid())
        return false;
    if (!loader.entry(QStringLiteral("spnlst"), TXmlLoader::HINT_SILENT))
        return true;
    // Missing SPN items are skipped. Inside one, each run of missing
    // conditions adds the default condition once, in its place, and so does
    // a count past the last one: the work follows the file, whatever its
    // counts claim.
    loader.forEachListItem(QStringLiteral("count"), QStringLiteral("xsi_"), [&](int) {
        int previous = -1;
        // previous restarts at -1 for each group. With item indices 0 and 3 in a group, one
        // default condition is inserted before item 3.
        loader.forEachListItem(QStringLiteral("count"), QStringLiteral("xsi_"), [&](int index) {
            if (index > previous + 1)
                insertToContent(new RCspNumber);
            auto* const condition = new RCspNumber;
            condition->readCurrent(loader);
            insertToContent(condition);
            previous = index;
        });
        // A group whose count is 5 but whose last item index is 2 gets one trailing default
        // condition.
        if (loader.getAttr(QStringLiteral("count"), QString()).toLongLong() > previous + 1LL)
            insertToContent(new RCspNumber);
    });
    loader.exit();
    return true;
}

bool TCspnLstval::loadExcelAsCspNumberFormat(QString const& path, QWidget* parent)
{
    NS_UTLib::TWorkbookReadOnly book;
    if (!book.open(path)) {
        // An open failure is reported only when a message box instance exists; false is returned
        // either way.
        if (NS_UTLib::TMsgBox::s_inst)
            NS_UTLib::TMsgBox::s_inst->showErrMsg(path, parent, NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        return false;
    }
    NS_UTLib::TWorksheet* const sheet = book.worksheet(0);
    int const rows = sheet ? sheet->getRowCount() : 0;
    // Row 0 is skipped. Columns 0 to 3 give spn, fmi, name and inf, and line breaks in the text
    // columns become spaces.
    for (int row = 1; row < rows; ++row) {
        auto* const condition = new RCspNumber;
        condition->spn = static_cast<unsigned int>(sheet->getValue_i64(row, 0));
        condition->fmi = static_cast<int>(sheet->getValue_i64(row, 1));
        condition->name = sheet->getTextual(row, 2).replace(QLatin1Char('\n'), QLatin1Char(' '));
        condition->inf = sheet->getTextual(row, 3).replace(QLatin1Char('\n'), QLatin1Char(' '));
        insertToContent(condition);
    }
    return true;
}

bool TCspnLstval::loadAutoFormat(QString const& path, QWidget* parent)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("xlsx"))
        return loadExcelAsCspNumberFormat(path, parent);
    // Any suffix other than xlsx goes to the XML reader.
    return load(path);
}

} // namespace NS_Pandrel
