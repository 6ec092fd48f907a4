/*
 * Implements the in-memory workbook model. Each sheet keeps its cells in a map from row number to
 * a vector sorted by column, and the book keeps its sheets, its format list and a running cell
 * count. Writes go through RPrvt::touch, which creates a missing cell and updates the book's
 * cellCount and the sheet's lastCol; reads go through find, which never creates anything.
 * Construction and reset both leave default format 0 in place, so a format number is valid exactly
 * when it is below formatCount(). Merged-range lookup builds a sorted index on first use.
 */
#include "sheetbook_p.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace NS_Sheet {

namespace {

// Excel's default colour palette, indices 8 to 63 (RGB).
unsigned int const sc_palette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Every write, merge and range check is tested against the same Excel limits; the upper bounds are
// exclusive, so row 1048575 is accepted and row 1048576 is refused.
bool inLimits(int row, int col)
{
    return row >= 0 && row < kMaxRows && col >= 0 && col < kMaxCols;
}

} // namespace

unsigned int paletteArgb(int index)
{
    // Indices 0 to 7 reuse the colours of 8 to 15, so index 3 reads the same entry as index 11.
    if (index >= 0 && index < 8)
        index += 8;
    if (index >= 8 && index < 64)
        return 0xFF000000u | sc_palette[index - 8];
    return 0;
}

bool RFormat::operator==(RFormat const& o) const
{
    return alignH == o.alignH && alignV == o.alignV && fillPattern == o.fillPattern && patternColor == o.patternColor &&
           borderStyle == o.borderStyle && borderColor == o.borderColor && fontSize == o.fontSize &&
           fontColor == o.fontColor && bold == o.bold && italic == o.italic;
}

bool isValidSheetName(QString const& name)
{
    // The size is counted in UTF-16 code units, so a name of 31 characters that needs surrogate
    // pairs is refused.
    if (name.isEmpty() || name.size() > 31)
        return false;
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar const c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- TSheet

RCell const* TSheet::RPrvt::find(int row, int col) const
{
    // A read never creates anything: a missing row or column gives null, which the getters turn
    // into CELL_NONE, empty text, 0 or format 0.
    auto const it = rows.find(row);
    if (it == rows.end())
        return nullptr;
    TRow const& cells = it->second;
    auto const pos =
        std::lower_bound(cells.begin(), cells.end(), col, [](RCell const& c, int value) { return c.col < value; });
    return pos != cells.end() && pos->col == col ? &*pos : nullptr;
}

RCell& TSheet::RPrvt::touch(int row, int col)
{
    // Using lower_bound instead of find gives the insertion hint, and also the neighbour row above
    // whose size guides the reservation.
    auto at = rows.lower_bound(row);
    if (at == rows.end() || at->first != row) {
        // Rows are mostly alike: a new row gets the room the one before needed.
        if (at != rows.begin())
            lastRowWidth = std::prev(at)->second.size();
        at = rows.emplace_hint(at, row, TRow());
        at->second.reserve(std::min<size_t>(std::max<size_t>(lastRowWidth, 4), 256));
    }
    TRow& cells = at->second;
    // Fast path for the usual left-to-right fill: a column past the row's last cell is appended
    // without a search.
    if (cells.empty() || cells.back().col < col) {
        cells.emplace_back();
    } else {
        auto const pos =
            std::lower_bound(cells.begin(), cells.end(), col, [](RCell const& c, int value) { return c.col < value; });
        // An existing cell is returned unchanged, so cellCount and lastCol grow only when a cell
        // is actually created.
        if (pos != cells.end() && pos->col == col)
            return *pos;
        auto const made = cells.emplace(pos);
        made->col = col;
        ++RSheetAccess::book(*book).cellCount;
        // lastCol is one past the highest column across all rows and is kept here because rows are
        // stored separately; no call ever lowers it.
        lastCol = std::max(lastCol, col + 1);
        return *made;
    }
    cells.back().col = col;
    ++RSheetAccess::book(*book).cellCount;
    lastCol = std::max(lastCol, col + 1);
    return cells.back();
}

TSheet::TSheet(TSheetBook* book, QString const& name)
    : m_prvt(new RPrvt)
{
    m_prvt->book = book;
    m_prvt->name = name;
}

TSheet::~TSheet() = default;

QString TSheet::name() const
{
    return m_prvt->name;
}

int TSheet::lastRow() const
{
    // The map is ordered by row, so its largest key is the last row. Rows 0 and 7 with cells give
    // 8.
    return m_prvt->rows.empty() ? 0 : m_prvt->rows.rbegin()->first + 1;
}

int TSheet::lastCol() const
{
    return m_prvt->lastCol;
}

QVector<int> TSheet::columnsInRow(int row) const
{
    QVector<int> columns;
    auto const at = m_prvt->rows.find(row);
    if (at == m_prvt->rows.end())
        return columns;
    columns.reserve(int(at->second.size()));
    for (RCell const& cell : at->second)
        if (cell.kind != CELL_NONE)
            columns.append(cell.col);
    return columns;
}

ECellKind TSheet::cellKind(int row, int col) const
{
    RCell const* const cell = m_prvt->find(row, col);
    return cell ? cell->kind : CELL_NONE;
}

QString TSheet::text(int row, int col) const
{
    RCell const* const cell = m_prvt->find(row, col);
    return cell && cell->kind == CELL_TEXT ? cell->text : QString();
}

double TSheet::number(int row, int col) const
{
    RCell const* const cell = m_prvt->find(row, col);
    return cell && cell->kind == CELL_NUMBER ? cell->number : 0.0;
}

int TSheet::cellFormat(int row, int col) const
{
    RCell const* const cell = m_prvt->find(row, col);
    return cell ? cell->format : 0;
}

bool TSheet::writeText(int row, int col, QString const& text, int format)
{
    // The format must already exist in the book. Because format 0 is always present, the default
    // argument is accepted on any book.
    if (!inLimits(row, col) || format < 0 || format >= m_prvt->book->formatCount())
        return false;
    RCell& cell = m_prvt->touch(row, col);
    cell.kind = CELL_TEXT;
    cell.text = text;
    cell.number = 0;
    cell.format = format;
    return true;
}

bool TSheet::writeNumber(int row, int col, double value, int format)
{
    if (!inLimits(row, col) || format < 0 || format >= m_prvt->book->formatCount())
        return false;
    RCell& cell = m_prvt->touch(row, col);
    cell.kind = CELL_NUMBER;
    cell.text.clear();
    cell.number = value;
    cell.format = format;
    return true;
}

bool TSheet::writeBlank(int row, int col, int format)
{
    if (!inLimits(row, col) || format < 0 || format >= m_prvt->book->formatCount())
        return false;
    RCell& cell = m_prvt->touch(row, col);
    cell.kind = CELL_BLANK;
    cell.text.clear();
    cell.number = 0;
    cell.format = format;
    return true;
}

bool TSheet::setCellFormat(int row, int col, int format)
{
    if (!inLimits(row, col) || format < 0 || format >= m_prvt->book->formatCount())
        return false;
    RCell& cell = m_prvt->touch(row, col);
    // Only a new cell changes kind; an existing text or number cell keeps its value and takes the
    // new format.
    if (cell.kind == CELL_NONE)
        cell.kind = CELL_BLANK;
    cell.format = format;
    return true;
}

bool TSheet::addMerge(RRange const& range)
{
    if (!inLimits(range.rowFirst, range.colFirst) || !inLimits(range.rowLast, range.colLast) ||
        range.rowFirst > range.rowLast || range.colFirst > range.colLast)
        return false;
    // Overlapping or duplicate ranges are stored as given. Appending invalidates the lookup index,
    // which mergeAt rebuilds on its next call.
    m_prvt->merges.append(range);
    m_prvt->mergeIndexValid = false;
    return true;
}

bool TSheet::mergeAt(int row, int col, RRange* range) const
{
    RPrvt const& d = *m_prvt;
    // The index fields are mutable, so this const query can build them. mergeReach[i] is the
    // highest last row among the first i+1 ranges in start order.
    if (!d.mergeIndexValid) {
        d.mergeOrder.resize(size_t(d.merges.size()));
        for (int i = 0; i < d.merges.size(); ++i)
            d.mergeOrder[size_t(i)] = i;
        // A stable sort keeps ranges that start on the same row in the order they were added.
        std::stable_sort(d.mergeOrder.begin(), d.mergeOrder.end(),
                         [&d](int a, int b) { return d.merges[a].rowFirst < d.merges[b].rowFirst; });
        d.mergeReach.resize(d.mergeOrder.size());
        int reach = -1;
        for (size_t i = 0; i < d.mergeOrder.size(); ++i) {
            reach = std::max(reach, d.merges[d.mergeOrder[i]].rowLast);
            d.mergeReach[i] = reach;
        }
        d.mergeIndexValid = true;
    }
    // Ranges starting at or above the row, walked upwards while one of them
    // may still reach down to it. The first range added wins an overlap.
    auto const end = std::upper_bound(d.mergeOrder.begin(), d.mergeOrder.end(), row,
                                      [&d](int value, int i) { return value < d.merges[i].rowFirst; });
    int found = -1;
    // Example: ranges A (rows 0 to 9), B (rows 3 to 4) and C (row 5) give a reach of 9, 9, 9. For
    // row 7, upper_bound stops after C, and the walk checks C, then B, then A, which matches. The
    // walk stops once no earlier range can reach down to the row.
    for (size_t i = size_t(end - d.mergeOrder.begin()); i > 0 && d.mergeReach[i - 1] >= row; --i) {
        int const index = d.mergeOrder[i - 1];
        if (d.merges[index].contains(row, col) && (found < 0 || index < found))
            found = index;
    }
    if (found < 0)
        return false;
    if (range)
        *range = d.merges[found];
    return true;
}

QVector<RRange> TSheet::merges() const
{
    return m_prvt->merges;
}

bool TSheet::setColWidth(int first, int last, double width)
{
    // Widths from 0 to 255 are accepted, and NaN or infinity is refused; a first column below 0
    // fails here, as does a last column at or past kMaxCols.
    if (first < 0 || last >= kMaxCols || first > last || !std::isfinite(width) || width < 0 || width > 255)
        return false;
    m_prvt->widths.append(RColWidth{first, last, width});
    return true;
}

double TSheet::colWidth(int col) const
{
    QVector<RColWidth> const& widths = m_prvt->widths;
    // The walk goes backwards so the most recent setting that covers the column wins over older,
    // overlapping ones.
    for (int i = widths.size() - 1; i >= 0; --i) {
        if (col >= widths[i].first && col <= widths[i].last)
            return widths[i].width;
    }
    return -1;
}

// ------------------------------------------------------------ TSheetBook

TSheet* RSheetAccess::appendSheet(TSheetBook& book, QString const& name)
{
    book.m_prvt->sheets.emplace_back(new TSheet(&book, name));
    return book.m_prvt->sheets.back().get();
}

void RSheetAccess::reset(TSheetBook& book)
{
    book.m_prvt->sheets.clear();
    // Leaves exactly the default format, which keeps the rule that format 0 always exists.
    book.m_prvt->formats.assign(1, RFormat());
    book.m_prvt->cellCount = 0;
}

TSheetBook::TSheetBook(EBookKind kind)
    : m_prvt(new RPrvt)
{
    m_prvt->kind = kind;
    m_prvt->formats.emplace_back();
}

TSheetBook::~TSheetBook() = default;

EBookKind TSheetBook::kind() const
{
    return m_prvt->kind;
}

bool TSheetBook::load(QString const& path)
{
    // The book is emptied before the reader runs and again on failure, so a reader that stops
    // partway leaves no half-loaded sheets or formats.
    RSheetAccess::reset(*this);
    m_prvt->error.clear();
    QFileInfo const info(path);
    bool ok = false;
    if (!info.isFile())
        m_prvt->error = QStringLiteral("no such file");
    else if (m_prvt->kind == BOOK_XLS)
        ok = loadXls(*this, path, &m_prvt->error);
    else
        ok = loadXlsx(*this, path, &m_prvt->error);
    if (!ok)
        RSheetAccess::reset(*this);
    return ok;
}

bool TSheetBook::saveXlsx(QByteArray* bytes)
{
    m_prvt->error.clear();
    if (m_prvt->kind == BOOK_XLS) {
        m_prvt->error = QStringLiteral("an .xls book cannot be saved");
        return false;
    }
    return writeXlsx(*this, bytes, &m_prvt->error);
}

QString TSheetBook::errorString() const
{
    return m_prvt->error;
}

int TSheetBook::sheetCount() const
{
    return int(m_prvt->sheets.size());
}

TSheet* TSheetBook::sheet(int index) const
{
    if (index < 0 || index >= sheetCount())
        return nullptr;
    return m_prvt->sheets[size_t(index)].get();
}

TSheet* TSheetBook::addSheet(QString const& name)
{
    if (!isValidSheetName(name))
        return nullptr;
    for (auto const& sheet : m_prvt->sheets) {
        // Names are compared without regard to case, so "Data" blocks a later "DATA". Sheets from
        // files go through appendSheet and skip this check.
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0)
            return nullptr;
    }
    return RSheetAccess::appendSheet(*this, name);
}

int TSheetBook::formatCount() const
{
    return int(m_prvt->formats.size());
}

int TSheetBook::addFormat(int templateFormat)
{
    // format() falls back to format 0 for an unknown template, so a bad template number still
    // gives a valid copy of the default.
    m_prvt->formats.push_back(format(templateFormat));
    return int(m_prvt->formats.size()) - 1;
}

RFormat TSheetBook::format(int number) const
{
    if (number < 0 || number >= formatCount())
        return m_prvt->formats.front();
    return m_prvt->formats[size_t(number)];
}

bool TSheetBook::setFormat(int number, RFormat const& format)
{
    // Refusing number 0 keeps the default format, which reset and every unwritten cell rely on,
    // unchanged.
    if (number <= 0 || number >= formatCount())
        return false;
    m_prvt->formats[size_t(number)] = format;
    return true;
}

bool TSheetBook::dateUnpack(double value, int* year, int* month, int* day, int* hour, int* minute, int* second,
                            int* msec)
{
    if (!std::isfinite(value) || value < 0 || value >= 2958466.0)
        return false;
    // The value is rounded to whole milliseconds before it is split, so a time that rounds up to
    // midnight carries into the next day. For example, 61.5 gives days 61 and ms 43200000, which
    // is 12:00.
    qint64 totalMs = qint64(std::llround(value * 86400000.0));
    qint64 days = totalMs / 86400000;
    qint64 ms = totalMs % 86400000;
    int y = 1900, m = 1, d = 0;
    if (days == 60) {
        // Excel counts the 29th of February 1900, which never was.
        m = 2;
        d = 29;
    } else {
        // Day 1 is 1900-01-01; past day 60 every number is one day late.
        qint64 const julianOf18991231 = 2415020;
        // Days after 60 are shifted back by one to make up for the 29th of February 1900. Day 61
        // gives Julian day 2415080, which is 1900-03-01.
        qint64 const jd = julianOf18991231 + days - (days > 60 ? 1 : 0);
        // Julian day to civil date (proleptic Gregorian).
        qint64 a = jd + 32044;
        qint64 const b = (4 * a + 3) / 146097;
        qint64 const c = a - 146097 * b / 4;
        qint64 const dd = (4 * c + 3) / 1461;
        qint64 const e = c - 1461 * dd / 4;
        qint64 const mm = (5 * e + 2) / 153;
        d = int(e - (153 * mm + 2) / 5 + 1);
        m = int(mm + 3 - 12 * (mm / 10));
        y = int(100 * b + dd - 4800 + mm / 10);
        // Day 0 would come out as 1899-12-31 from the Julian conversion, so it is replaced here.
        if (days == 0) {
            // Excel shows 0 as the 0th of January 1900.
            y = 1900;
            m = 1;
            d = 0;
        }
    }
    if (year)
        *year = y;
    if (month)
        *month = m;
    if (day)
        *day = d;
    if (hour)
        *hour = int(ms / 3600000);
    if (minute)
        *minute = int(ms / 60000 % 60);
    if (second)
        *second = int(ms / 1000 % 60);
    if (msec)
        *msec = int(ms % 1000);
    return true;
}

} // namespace NS_Sheet
