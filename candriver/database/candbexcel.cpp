// The Excel workbook form: one sheet "CANDB" between a begin mark ">>>---"
// (with the layout version beside it) and an end mark "<<<---", a header
// row, then one row per signal, each message's own cells merged down over
// its rows. The writer writes layout 3; the reader takes layouts 1 to 3.
// Value descriptions and multiplexing live in one cell each, in the small
// languages the cell parsers read.

#include <bexwall/poolphyval.h>

#include "candbfiles_p.h"

#include <orvasco/bscanmsoexl_enum.h>
#include <orvasco/bscanmsoexl_signal.h>

#include <quillon/msgbox.h>
#include <quillon/textdisplay.h>
#include <quillon/workbook.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace NS_CANDriver {

namespace {

using NS_UTLib::RWorkFormat;
using NS_UTLib::TWorksheet;
using NS_UTLib::N_Workbook::RCellMerging;

// The reader finds both marks by exact cell text anywhere in the first sheet, whatever that sheet
// is named; the sheet name is only written.
QString const kBeginMark = QStringLiteral(">>>---");
QString const kEndMark = QStringLiteral("<<<---");
QString const kSheetName = QStringLiteral("CANDB");

// Errors and warnings of the reader.
QString tr(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::TPoolPhyvalDetail", text);
}

// The header and the comment lines share the database editor's texts.
QString trHeader(char const* text)
{
    // This context has no namespace, matching the QT_TRANSLATE_NOOP marks of the header and
    // comment arrays below, so these lookups find the texts those arrays mark.
    return QCoreApplication::translate("TPoolPhyvalDetail", text);
}

// Where the writer puts things (layout 3, begin mark in column 1).
constexpr int kTitleRow = 3;
// The reader starts at the begin mark's row plus two, so kFirstDataRow must stay kMarkRow + 2: the
// header row between them is skipped by its position, not by its content.
constexpr int kMarkRow = 6;
// The begin mark shares column 1 with the identifiers under it; the reader takes the mark's column
// as the identifier column and counts every other column from it.
constexpr int kMarkCol = 1;
constexpr int kFirstDataRow = 8;
// The comment lines go from four rows below the end mark, outside the marks, so reading never
// meets them.
constexpr int kCommentLines = 10;

// "H12" for row 11, column 7: how the user finds a cell in the workbook.
QString cellName(int row, int col)
{
    QString letters;
    // A base-26 count with no zero digit. For example, col 27 gives c = 28, letter 'B', then c =
    // 1, letter 'A', so "AB"; col 7 gives c = 8, letter 'H', then c = 0 and the loop ends.
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// A cell read as a whole number: a number cell's integral value or a text
// by the C rules ("0x" hexadecimal, another leading "0" octal, a sign
// allowed), within [low, high].
enum ECellNumber { CELLNUM_OK, CELLNUM_EMPTY, CELLNUM_BAD };

ECellNumber cellInteger(TWorksheet* sheet, int row, int col, qint64 low, qint64 high, qint64* out)
{
    QString const text = sheet->getTextual(row, col);
    if (text.isEmpty())
        return CELLNUM_EMPTY;
    bool ok = false;
    // Base 0 gives the C prefixes, so "0x1F" is 31, "017" is 15 and "-5" is -5.
    qint64 value = text.toLongLong(&ok, 0);
    if (!ok &&
        (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E')))) {
        // A whole number written as a real ("2.0", or a number cell's
        // "1e+15"); "08" stays malformed.
        double const real = text.toDouble(&ok);
        // Below 9.0e15, which is under 2^53, every integral double is exact, so the cast keeps the
        // value; "2.5", "inf" and "1e16" are rejected.
        ok = ok && std::isfinite(real) && std::trunc(real) == real && std::fabs(real) < 9.0e15;
        value = ok ? qint64(real) : 0;
    }
    // The range check applies to both paths. On EMPTY or BAD, out is left untouched, so the
    // caller's fallback stays in it.
    if (!ok || value < low || value > high)
        return CELLNUM_BAD;
    *out = value;
    return CELLNUM_OK;
}

ECellNumber cellReal(TWorksheet* sheet, int row, int col, double* out)
{
    QString const text = sheet->getTextual(row, col);
    if (text.isEmpty())
        return CELLNUM_EMPTY;
    bool ok = false;
    double const value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return CELLNUM_BAD;
    *out = value;
    return CELLNUM_OK;
}

// The first malformed number cell met while reading a row.
struct RRowNumbers
{
    // Gathers the number reads of one row so the caller reads every cell first and checks badCell
    // once, reporting the first malformed cell by name and text.
    TWorksheet* sheet;
    int row;
    QString badCell; // its name; empty while all are well
    QString badText;

    // The default bounds are those of int, so the callers' int casts never truncate; an empty or
    // malformed cell returns fallback.
    qint64 integer(int col, qint64 fallback, qint64 low = std::numeric_limits<int>::min(),
                   qint64 high = std::numeric_limits<int>::max())
    {
        qint64 value = fallback;
        if (cellInteger(sheet, row, col, low, high, &value) == CELLNUM_BAD)
            fail(col);
        return value;
    }
    // When asked, empty tells an empty cell apart from a written zero; a malformed cell also
    // leaves fallback in the result.
    double real(int col, double fallback, bool* empty = nullptr)
    {
        double value = fallback;
        ECellNumber const kind = cellReal(sheet, row, col, &value);
        if (kind == CELLNUM_BAD)
            fail(col);
        if (empty)
            *empty = kind == CELLNUM_EMPTY;
        return value;
    }
    void fail(int col)
    {
        // Only the first malformed cell is kept; later ones in the same row leave it as is.
        if (!badCell.isEmpty())
            return;
        badCell = cellName(row, col);
        badText = sheet->getTextual(row, col);
    }
};

QString numberTypeText(EBsNumType type)
{
    switch (type) {
    case BS_SINT: return QStringLiteral("sint");
    case BS_FLOAT32: return QStringLiteral("f32");
    case BS_FLOAT64: return QStringLiteral("f64");
    // BS_UINT and any other type are written as "uint", and the reader maps "uint", an unknown
    // text and an empty cell alike to BS_UINT.
    default: return QStringLiteral("uint");
    }
}

// An entry's value as the table shows it, when the cell reads it back as
// the same value; else in decimal (the cell reads no binary or character
// forms).
QString enumValueText(long long key, NS_UTLib::N_TextDisplay::RValData const* entry)
{
    // Key 10 shown as "0x0A" parses back to 10 and is kept as shown; a text that does not parse
    // back to the key is replaced by "10".
    QString const shown = entry->val.getValText();
    bool ok = false;
    long long value = shown.toLongLong(&ok, 0);
    if (!ok)
        value = static_cast<long long>(shown.toULongLong(&ok, 0));
    return ok && value == key ? shown : QString::number(key);
}

QString displayText(TCANdataDetail const* signal)
{
    NS_UTLib::TTextDisplay const* display = signal->getTextDisplay();
    // A signal without a display writes an empty cell, and the reader gives an empty cell no
    // display.
    if (!display)
        return QString();
    switch (display->getDispType()) {
    case 0: return QStringLiteral("dec");
    case 1: return QStringLiteral("hex");
    case 7: return QStringLiteral("ascii");
    case 8: return QStringLiteral("pcode");
    // Only type 3 goes on to the enumeration text; any unlisted type yields an empty cell.
    case 3: break;
    default: return QString();
    }
    auto const& property = static_cast<NS_UTLib::TTextDisplay_enum const*>(display)->getEnumProperty();
    QList<long long> keys = property.entries.keys();
    // The hash gives no order, so sorting makes the cell the same on every save.
    std::sort(keys.begin(), keys.end());
    QString text;
    for (long long key : keys)
        text = QStringLiteral("%1\n<%2>=<<%3>>")
                   .arg(text, enumValueText(key, property.entries.value(key)), property.entries.value(key)->text);
    text = QStringLiteral("%1\n<?>=<<%2>>").arg(text, property.defaultText);
    // The first pass puts a newline before the first entry; trimmed removes it.
    return text.trimmed();
}

QString multiplexText(TCANdataDetail const* signal)
{
    switch (signal->getDataDetailType()) {
    // A switch writes "key=" with its identifier; a target writes "ref=" with it, then one "[lo,
    // hi]" line per condition; any other signal writes an empty cell, read back as an ordinary
    // signal.
    case NS_UTLib::DDT_SWITCH: return QStringLiteral("key=%1").arg(signal->getMswID());
    case NS_UTLib::DDT_TARGET: {
        QString text = QStringLiteral("ref=%1").arg(signal->getMswID());
        for (NS_UTLib::RMswCondition const& condition : signal->getMswCondition())
            text = QStringLiteral("%1\n[%2, %3]").arg(text).arg(condition.lo).arg(condition.hi);
        return text;
    }
    default: return QString();
    }
}

// A real as a number cell when the sixteen significant digits the workbook
// library writes keep it; else as the text of its shortest exact form, which
// the reader takes the same way, so that no digit is lost.
void setReal(TWorksheet* sheet, int row, int col, double value, RWorkFormat const* format)
{
    // 0.1 survives sixteen digits and becomes a number cell. 0.1 + 0.2 prints as
    // "0.3000000000000000", which reads back as 0.3, so it is written as the text
    // "0.30000000000000004", which the reader parses to the same double.
    if (QString::number(value, 'g', 16).toDouble() == value)
        sheet->setValue_f64(row, col, value, format);
    else
        sheet->setTextual(row, col, QString::number(value, 'g', QLocale::FloatingPointShortest), format);
}

RWorkFormat cellFormat(int fill = -1, bool bold = false)
{
    // Marks, header and data share a gray border and vertical centring and differ only in fill and
    // bold.
    RWorkFormat format;
    format.borderColor = NS_UTLib::WBC_GRAY50;
    format.alignV = NS_UTLib::WBA_V_CENTER;
    format.fillColor = fill;
    format.fontBold = bold ? 1 : -1;
    return format;
}

// Every cell of a row, from the columns that hold one: the mark search
// visits what is there, however wide the sheet claims to be.
bool rowHolds(TWorksheet* sheet, int row, QString const& text, int* column)
{
    // Returns the first column in the row whose text matches, so a second mark in the same row is
    // ignored.
    for (int col : sheet->getUsedColumns(row))
        if (sheet->getTextual(row, col) == text) {
            *column = col;
            return true;
        }
    return false;
}

} // namespace

// Signal columns of a layout, relative to the begin mark's column; -1 where
// the layout has none.
struct TPoolPhyvalDetail::RExcelLayout
{
    int name;
    // Read as an integer and handed back through the spns map; layout 3 puts it in the column the
    // writer leaves blank, so a saved file reads 0 there.
    int spn;
    int bytePos;
    int bitPos;
    int len;
    int factor;
    int offset;
    int numberType;
    int byteOrder;
    int unit;
    int display;
    int multiplex;
    int minimum;
    int maximum;
    int comment;
    bool periodAndChannel; // C+4 period, C+5 channel + 1
    bool decDisplay;       // "dec" makes a decimal display (else none)
};

bool TPoolPhyvalDetail::saveAsExcelFormat(QString const& path, QWidget* parent) const
{
    // Messages are written in the order the user set, not in the order the pool holds them.
    QList<TCANdataID*> const ordered = getCANdataIDOfUserOrdered(m_list, parent);
    NS_UTLib::TWorkbookWriteOnly book;
    book.open();
    TWorksheet* sheet = book.appendWorksheet(kSheetName);

    RWorkFormat title;
    title.fontSize = 16;
    title.fontBold = 1;
    title.alignH = NS_UTLib::WBA_H_CENTER;
    title.alignV = NS_UTLib::WBA_V_CENTER;
    RCellMerging titleRange;
    titleRange.rowFirst = kTitleRow;
    titleRange.rowLast = kTitleRow + 1;
    titleRange.colFirst = 1;
    titleRange.colLast = 7;
    // The title is merged over rows 3 to 4 and columns 1 to 7 and holds the file's base name; the
    // reader ignores it.
    sheet->setCellMerging(&titleRange);
    sheet->setTextual(kTitleRow, 1, QFileInfo(path).completeBaseName(), &title);

    RWorkFormat const mark = cellFormat(NS_UTLib::WBC_LIGHT_YELLOW, true);
    sheet->setTextual(kMarkRow, kMarkCol, kBeginMark, &mark);
    // The reader strips spaces and tabs from this cell and accepts "VER=1" to "VER=3", choosing
    // the layout by the last character.
    sheet->setTextual(kMarkRow, kMarkCol + 1, QStringLiteral("VER=3"), &mark);
    RWorkFormat const header = cellFormat(NS_UTLib::WBC_GRAY25, true);
    static char const* const headers[] = {
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Type"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Name"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Frame count"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Period(ms)"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Channel"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Signal name"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Byte pos"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Bit pos"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Bit len"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Scale"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Offset"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Unit"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Min Actv val"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Max Actv val"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Meta type"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Byte order"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Display method"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Signal type"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Number"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "Comment"),
    };
    sheet->setTextual(kMarkRow + 1, 1, QStringLiteral("ID"), &header);
    // The count 20 must equal the length of headers; the header row then fills columns 2 to 21
    // after "ID" in column 1.
    for (int i = 0; i < 20; ++i)
        sheet->setTextual(kMarkRow + 1, 2 + i, trHeader(headers[i]), &header);

    RWorkFormat const data = cellFormat();
    int row = kFirstDataRow;
    for (TCANdataID const* message : ordered) {
        // A message without signals keeps one row, its signal cells empty.
        // The workbook library writes no merge of a single cell: a message
        // of one row stands unmerged, set apart by its own identifier.
        int const rows = std::max(message->count(), 1);
        // Columns 1 to 6 hold identifier, "ex"/"st", name, byte count, period and channel. The
        // reader compares each row's merge range in column 1 with the message's first row to tell
        // whether the row still belongs to it.
        for (int col = 1; col <= 6; ++col) {
            RCellMerging range;
            range.rowFirst = row;
            range.rowLast = row + rows - 1;
            range.colFirst = col;
            range.colLast = col;
            sheet->setCellMerging(&range);
        }
        sheet->setTextual(row, 1, message->getTextOfFormatted(), &data);
        sheet->setTextual(row, 2, message->isExtended() ? QStringLiteral("ex") : QStringLiteral("st"), &data);
        sheet->setTextual(row, 3, message->getName(), &data);
        sheet->setValue_i64(row, 4, message->getByteCount(), &data);
        sheet->setValue_i64(row, 5, message->getPeriod(), &data);
        // Written one higher; the reader subtracts one, its lower bound of int minimum plus one
        // keeping that subtraction inside int.
        sheet->setValue_i64(row, 6, message->getChannel() + 1, &data);
        for (int i = 0; i < rows; ++i) {
            int const r = row + i;
            if (i > 0)
                for (int col = 1; col <= 6; ++col)
                    sheet->writeBlank(r, col, &data);
            TCANdataDetail const* signal = i < message->count() ? message->at(i) : nullptr;
            if (!signal) {
                // Columns 7 to 21 blank: the reader finds every signal cell empty and creates the
                // message without a signal.
                for (int col = 7; col <= 21; ++col)
                    sheet->writeBlank(r, col, &data);
                continue;
            }
            sheet->setTextual(r, 7, signal->getName(), &data);
            sheet->setValue_i64(r, 8, signal->getBytePos(), &data);
            sheet->setValue_i64(r, 9, signal->getBitPos(), &data);
            sheet->setValue_i64(r, 10, signal->getLen(), &data);
            setReal(sheet, r, 11, signal->getLsb(), &data);
            setReal(sheet, r, 12, signal->getOffset(), &data);
            sheet->setTextual(r, 13, signal->getUnit(), &data);
            setReal(sheet, r, 14, signal->getMinActivity(), &data);
            setReal(sheet, r, 15, signal->getMaxActivity(), &data);
            sheet->setTextual(r, 16, numberTypeText(signal->getBsNumType()), &data);
            sheet->setTextual(
                r, 17, signal->getByteOrder() == NS_UTLib::EBO_LSB ? QStringLiteral("lsb") : QStringLiteral("msb"),
                &data);
            sheet->setTextual(r, 18, displayText(signal), &data);
            sheet->setTextual(r, 19, multiplexText(signal), &data);
            // Column 20 is the "Number" column, which layout 3 reads as spn; left blank, it reads
            // as 0.
            sheet->writeBlank(r, 20, &data);
            sheet->setTextual(r, 21, signal->getComment(), &data);
        }
        row += rows;
    }
    // The end mark sits right after the last message's rows; the reader stops before its row.
    sheet->setTextual(row, kMarkCol, kEndMark, &mark);
    static char const* const comments[kCommentLines] = {
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "db comment 1"), QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "db comment 2"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "db comment 3"), QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "db comment 4"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "db comment 5"), QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "db comment 6"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "db comment 7"), QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "db comment 8"),
        QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "db comment 9"), QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "db comment 10"),
    };
    for (int i = 0; i < kCommentLines; ++i)
        sheet->setTextual(row + 4 + i, kMarkCol, trHeader(comments[i]), nullptr);
    sheet->setColumnWidth(1, 12);
    sheet->setColumnWidth(3, 10);
    sheet->setColumnWidth(5, 12);
    sheet->setColumnWidth(7, 15);

    // The file is written only here; on failure the user sees an open-failed box and false is
    // returned.
    if (book.close(path))
        return true;
    N_Candb::showError(path, parent, NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
    return false;
}

// Fatal problems are shown in a message box and return an empty list; only problems with single
// messages or rows come back as warnings.
QStringList TPoolPhyvalDetail::loadAsExcelFormat(QString const& path, QHash<TCANdataDetail const*, int>* spns)
{
    QStringList warnings;
    NS_UTLib::TWorkbookReadOnly book;
    if (!book.open(path)) {
        N_Candb::showError(path, N_Candb::mainFrame(), NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        return warnings;
    }
    QString error;
    int beginRow = -1, beginCol = -1, endRow = -1;
    QString version;
    // Only the first sheet is searched.
    TWorksheet* sheet = book.worksheet(0);
    if (!sheet) {
        error = tr("file is not valid!");
    } else {
        // The lowest begin mark and the lowest end mark count.
        for (int row = 0, rows = sheet->getRowCount(); row < rows; ++row) {
            int col = -1;
            // Each later match replaces an earlier one, so the marks in the last matching rows
            // count. If the end row does not come after the begin row plus one, the row loop below
            // reads nothing and no error is raised.
            if (rowHolds(sheet, row, kBeginMark, &col)) {
                beginRow = row;
                beginCol = col;
            }
            if (rowHolds(sheet, row, kEndMark, &col))
                endRow = row;
        }
        if (beginRow < 0) {
            error = tr("failed to find begin mark!");
        } else if (endRow < 0) {
            error = tr("failed to find end mark!");
        } else {
            version = sheet->getTextual(beginRow, beginCol + 1);
            // "VER = 2" becomes "VER=2" and passes.
            version.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
            if (version != QLatin1String("VER=1") && version != QLatin1String("VER=2") &&
                version != QLatin1String("VER=3"))
                error = QStringLiteral("%1:%2").arg(tr("unknow version"), version);
        }
    }
    if (!error.isEmpty()) {
        N_Candb::showError(error, N_Candb::mainFrame(), NS_UTLib::TMsgBox::MSG_PLAIN);
    } else if (version.endsWith(QLatin1Char('1'))) {
        loadAsExcelFormat_version_1(sheet, beginRow, endRow, beginCol, warnings, spns);
    } else if (version.endsWith(QLatin1Char('2'))) {
        loadAsExcelFormat_version_2(sheet, beginRow, endRow, beginCol, warnings, spns);
    } else {
        loadAsExcelFormat_version_3(sheet, beginRow, endRow, beginCol, warnings, spns);
    }
    book.close();
    return warnings;
}

void TPoolPhyvalDetail::loadAsExcelFormat_version_1(NS_UTLib::TWorksheet* sheet, int beginRow, int endRow, int column,
                                                    QStringList& warnings, QHash<TCANdataDetail const*, int>* spns)
{
    // Layout 1 has every column from name through comment in order and neither period nor channel;
    // with c = 1, the name is in column 5.
    static RExcelLayout const layout{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, false, false};
    loadExcelRows(sheet, beginRow, endRow, column, layout, warnings, spns);
}

void TPoolPhyvalDetail::loadAsExcelFormat_version_2(NS_UTLib::TWorksheet* sheet, int beginRow, int endRow, int column,
                                                    QStringList& warnings, QHash<TCANdataDetail const*, int>* spns)
{
    // Layout 2 has no number type, display or multiplex column: every signal becomes BS_UINT with
    // no display and no multiplexing.
    static RExcelLayout const layout{4, 5, 6, 7, 8, 9, 10, -1, 11, 12, -1, -1, 13, 14, 15, false, false};
    loadExcelRows(sheet, beginRow, endRow, column, layout, warnings, spns);
}

void TPoolPhyvalDetail::loadAsExcelFormat_version_3(NS_UTLib::TWorksheet* sheet, int beginRow, int endRow, int column,
                                                    QStringList& warnings, QHash<TCANdataDetail const*, int>* spns)
{
    // Layout 3 matches the writer: with c = 1, name 6 is column 7, spn 19 is column 20 and comment
    // 20 is column 21.
    static RExcelLayout const layout{6, 19, 7, 8, 9, 10, 11, 15, 16, 12, 17, 18, 13, 14, 20, true, true};
    loadExcelRows(sheet, beginRow, endRow, column, layout, warnings, spns);
}

// Walks the rows between the marks, opening a message at each row that does not continue the
// current one and adding a signal for each row with signal cells. Messages already in the pool
// under the same key receive the signals; multiplexer relations are rebuilt at the end for each
// message that gained any.
void TPoolPhyvalDetail::loadExcelRows(NS_UTLib::TWorksheet* sheet, int beginRow, int endRow, int c,
                                      RExcelLayout const& layout, QStringList& warnings,
                                      QHash<TCANdataDetail const*, int>* spns)
{
    // The signal columns the layout has; -1 entries are skipped when testing whether a row is
    // empty.
    int const signalCols[] = {layout.name,    layout.spn,       layout.bytePos,    layout.bitPos,    layout.len,
                              layout.factor,  layout.offset,    layout.numberType, layout.byteOrder, layout.unit,
                              layout.display, layout.multiplex, layout.minimum,    layout.maximum,   layout.comment};
    // Six message columns run from the identifier through name and byte count to channel; without
    // period and channel only the first four count.
    int const messageCols = layout.periodAndChannel ? 6 : 4;
    auto rowIsEmpty = [&](int row, bool withMessage) {
        for (int col : signalCols)
            if (col >= 0 && !sheet->getTextual(row, c + col).isEmpty())
                return false;
        for (int col = 0; withMessage && col < messageCols; ++col)
            if (!sheet->getTextual(row, c + col).isEmpty())
                return false;
        return true;
    };

    // current is null both between messages and while a skipped message's rows go by.
    TCANdataID* current = nullptr;
    bool currentSkipped = false; // the current message's first row failed
    // An unmerged first row stores a default range, so no later merged row can match it.
    RCellMerging currentRange;
    unsigned int currentId = 0;
    bool currentExtended = false;
    QList<TCANdataID*> touched; // messages that received signals
    // Both parsers are built once and reused for every row's cell.
    NS_Orvasco::TBscanMsoexl_enum enumParser;
    NS_Orvasco::TBscanMsoexl_signal signalParser;

    for (int row = beginRow + 2; row < endRow; ++row) {
        RCellMerging range;
        bool const merged = sheet->getCellMerging(row, c, &range);
        QString const idText = sheet->getTextual(row, c);
        // Only the exact text "ex" makes an extended identifier; "st", an empty cell or anything
        // else is standard.
        bool const extended = sheet->getTextual(row, c + 1) == QLatin1String("ex");
        bool continues = false;
        if (current || currentSkipped) {
            if (merged) {
                // A message merged over rows 8 to 10 yields the range 8 to 10 at rows 9 and 10 as
                // well; an equal range continues it, and a different merge starts the next
                // message.
                continues = currentRange.rowFirst >= 0 && range == currentRange;
            } else if (idText.isEmpty()) {
                // An unmerged row with no identifier belongs to the message above it.
                continues = true;
            } else {
                // An unmerged row that repeats its message's identifier and
                // type belongs to it; another identifier starts a message.
                qint64 id = 0;
                continues = cellInteger(sheet, row, c, 0, 0xFFFFFFFFll, &id) == CELLNUM_OK &&
                            unsigned(id) == currentId && extended == currentExtended;
            }
        }
        // Fully empty unmerged rows between messages are passed over; a merged row never is, since
        // it opens or continues a message.
        if (!continues && !merged && rowIsEmpty(row, true))
            continue;

        if (!continues) {
            // Both states reset, so a skipped message's flag does not carry into the next one.
            current = nullptr;
            currentSkipped = false;
            currentRange = merged ? range : RCellMerging();
            RRowNumbers numbers{sheet, row, QString(), QString()};
            // Identifiers run from 0 to 0xFFFFFFFF, and the byte count may not be negative.
            // Layouts without period and channel take 0 for both.
            qint64 const id = numbers.integer(c, 0, 0, 0xFFFFFFFFll);
            int const byteCount = int(numbers.integer(c + 3, 0, 0));
            int const period = layout.periodAndChannel ? int(numbers.integer(c + 4, 0)) : 0;
            int const channel =
                layout.periodAndChannel ? int(numbers.integer(c + 5, 0, std::numeric_limits<int>::min() + 1)) - 1 : 0;
            // The whole message is skipped: currentSkipped lets its later rows continue it while
            // current stays null, so their signals are dropped too.
            if (!numbers.badCell.isEmpty()) {
                warnings << tr("%1: \"%2\" is not a valid number, the message is skipped")
                                .arg(numbers.badCell, numbers.badText);
                currentSkipped = true;
                continue;
            }
            currentId = unsigned(id);
            currentExtended = extended;
            // By key, so that no key is filed twice, whatever its type.
            current = m_index.value(TCANdataID::formatCANidAsIdentifier(currentId, extended));
            if (!current) {
                auto message = std::make_unique<TCANdataID>(currentId, extended, sheet->getTextual(row, c + 2));
                message->setIDType(CANID_NORMAL);
                message->setByteCount(byteCount);
                message->setPeriod(period);
                message->setChannel(channel);
                current = message.get();
                // The pool takes ownership once insert is given the released pointer.
                insert(message.release());
            }
        }
        // A row with no signal cells, such as the writer's row for a message without signals,
        // opens or continues a message but adds no signal.
        if (!current || rowIsEmpty(row, false))
            continue;

        // Every number cell of the row is read before badCell is checked, so the warning names the
        // first malformed cell in reading order.
        RRowNumbers numbers{sheet, row, QString(), QString()};
        auto signal = std::make_unique<TCANdataDetail>();
        signal->setName(sheet->getTextual(row, c + layout.name));
        signal->setBytePos(int(numbers.integer(c + layout.bytePos, 0)));
        signal->setBitPos(int(numbers.integer(c + layout.bitPos, 0)));
        signal->setLen(int(numbers.integer(c + layout.len, 0)));
        signal->setLsb(numbers.real(c + layout.factor, 0));
        signal->setOffset(numbers.real(c + layout.offset, 0));
        signal->setUnit(sheet->getTextual(row, c + layout.unit));
        signal->setComment(sheet->getTextual(row, c + layout.comment));
        // A layout without this column and any unknown text both give BS_UINT.
        QString const type = layout.numberType >= 0 ? sheet->getTextual(row, c + layout.numberType) : QString();
        if (type == QLatin1String("f32"))
            signal->setBsNumType(BS_FLOAT32);
        else if (type == QLatin1String("f64"))
            signal->setBsNumType(BS_FLOAT64);
        else if (type == QLatin1String("sint"))
            signal->setBsNumType(BS_SINT);
        else
            signal->setBsNumType(BS_UINT);
        // Only "msb" selects MSB; "lsb", an empty cell or any other text gives LSB.
        signal->setByteOrder(sheet->getTextual(row, c + layout.byteOrder) == QLatin1String("msb") ? NS_UTLib::EBO_MSB
                                                                                                  : NS_UTLib::EBO_LSB);
        bool empty = false;
        double const minimum = numbers.real(c + layout.minimum, 0, &empty);
        // An empty cell takes the signal's getMin/getMax rather than zero; this is read after
        // length, factor, offset and type are set.
        signal->setMinActivity(empty ? signal->getMin() : minimum);
        double const maximum = numbers.real(c + layout.maximum, 0, &empty);
        signal->setMaxActivity(empty ? signal->getMax() : maximum);
        int const spn = int(numbers.integer(c + layout.spn, 0));
        // Only this row is dropped, and the unique_ptr frees the signal; the message and its other
        // rows stay.
        if (!numbers.badCell.isEmpty()) {
            warnings
                << tr("%1: \"%2\" is not a valid number, the row is skipped").arg(numbers.badCell, numbers.badText);
            continue;
        }

        if (layout.display >= 0) {
            QString const text = sheet->getTextual(row, c + layout.display);
            // "dec" makes a decimal display only where decDisplay is set; in layouts 1 and 2 it
            // leaves none. Any text other than the four keywords goes to the enumeration parser.
            if (text == QLatin1String("dec")) {
                if (layout.decDisplay)
                    signal->setTextDisplay(new NS_UTLib::TTextDisplay_dec);
            } else if (text == QLatin1String("hex")) {
                signal->setTextDisplay(new NS_UTLib::TTextDisplay_hex_val);
            } else if (text == QLatin1String("ascii")) {
                signal->setTextDisplay(new NS_UTLib::TTextDisplay_ascii);
            } else if (text == QLatin1String("pcode")) {
                signal->setTextDisplay(new NS_UTLib::TTextDisplay_PCODE);
            } else if (!text.isEmpty()) {
                NS_Orvasco::RBscanMsoexlResult_enum result;
                QString const failure = enumParser.process(&result, text);
                if (failure.isEmpty()) {
                    using NS_UTLib::N_TextDisplay::RValData;
                    // keep holds ownership of the entries built here, while entries gives the
                    // display its key-to-entry pointers.
                    std::vector<std::unique_ptr<RValData>> keep;
                    QHash<long long, RValData*> entries;
                    for (auto it = result.valueTexts.cbegin(); it != result.valueTexts.cend(); ++it) {
                        keep.emplace_back(new RValData(it.key(), it.value()));
                        entries.insert(it.key(), keep.back().get());
                    }
                    signal->setTextDisplay(new NS_UTLib::TTextDisplay_enum(entries, false, true, result.defaultText));
                } else {
                    // On a parse failure the signal is still added, only without a display.
                    warnings << failure + QStringLiteral("(%2,ID = %1,%3)")
                                              .arg(current->getIDOfTxtFormat(), signal->getName(),
                                                   tr("where display defined"));
                }
            }
        }
        if (layout.multiplex >= 0) {
            QString const text = sheet->getTextual(row, c + layout.multiplex);
            // An empty cell and "normal" both leave an ordinary signal.
            if (!text.isEmpty() && text != QLatin1String("normal")) {
                NS_Orvasco::RBscanMsoexlResult_signal result;
                QString const failure = signalParser.process(&result, text);
                if (failure.isEmpty()) {
                    // The key value is stored for both kinds: as a switch's own identifier, or as
                    // the identifier a target refers to together with its conditions.
                    signal->setMswID(result.keyValue);
                    if (result.kind == NS_Orvasco::RBscanMsoexlResult_signal::KIND_KEY) {
                        signal->setDataDetailType(NS_UTLib::DDT_SWITCH);
                    } else {
                        signal->setDataDetailType(NS_UTLib::DDT_TARGET);
                        signal->setMswCondition(result.conditions);
                    }
                } else {
                    warnings << failure + QStringLiteral("(ID = %1,%2)")
                                              .arg(current->getIDOfTxtFormat(), tr("where signal type defined"));
                }
            }
        }
        // The number is recorded even when it is 0 from an empty cell.
        if (spns)
            spns->insert(signal.get(), spn);
        // The message owns the signal from here on.
        current->insert(signal.release());
        // Each message appears once, so its relations are rebuilt once.
        if (!touched.contains(current))
            touched.append(current);
    }
    // Relations are rebuilt once a message's rows are all read: rebuilt
    // after each row, a target read before its switch would fall back to an
    // ordinary signal for want of that switch.
    for (TCANdataID* message : qAsConst(touched))
        message->syncMultiplexerRelationship();
}

} // namespace NS_CANDriver
