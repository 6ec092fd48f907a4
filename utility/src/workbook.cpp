/*
 * Wraps a spreadsheet book behind read-only and write-only workbook classes that share one
 * RIOContext helper. The context owns the book and a cache of TWorksheet wrappers keyed by sheet
 * index, so asking twice for the same index returns the same wrapper until the context is
 * released. Each worksheet reads cells as text or numbers and writes them with optional
 * formatting; formatting works by copying the cell's current format into the book, changing the
 * copy and using its number. The write-only workbook either starts a new XLSX book or loads an
 * existing one, then saves the whole book through saveFileSafely when it is closed.
 */
#include <quillon/workbook.h>

#include <quillon/safesave.h>

#include <platformsheet/sheetbook.h>

#include <QFileInfo>
#include <QLocale>
#include <QMap>

#include <cmath>
#include <memory>

namespace NS_UTLib {

namespace N_Workbook {

struct RCsheet
{
    // Owned by its TWorksheet, which deletes this record but not the sheet.
    NS_Sheet::TSheet* sheet = nullptr; // owned by the book
};

struct RIOContext
{
    std::unique_ptr<NS_Sheet::TSheetBook> book;
    QMap<int, TWorksheet*> cache; // owned
    QString error;

    void release()
    {
        // Wrappers are deleted before the book because each one points at a sheet inside it; any
        // TWorksheet pointer handed out earlier becomes invalid here.
        qDeleteAll(cache);
        cache.clear();
        book.reset();
    }

    TWorksheet* worksheet(int index)
    {
        // The cache makes repeated lookups return the same wrapper, so a wrapper's lifetime is
        // tied to this context.
        auto const cached = cache.constFind(index);
        if (cached != cache.constEnd())
            return *cached;
        NS_Sheet::TSheet* const sheet = book ? book->sheet(index) : nullptr;
        if (!sheet)
            return nullptr;
        auto* const record = new RCsheet{sheet};
        TWorksheet* const made = new TWorksheet(record, this);
        cache.insert(index, made);
        return made;
    }

    bool load(QString const& path)
    {
        release();
        error.clear();
        NS_Sheet::EBookKind const kind =
            QFileInfo(path).suffix().toLower() == QLatin1String("xls") ? NS_Sheet::BOOK_XLS : NS_Sheet::BOOK_XLSX;
        book.reset(new NS_Sheet::TSheetBook(kind));
        if (book->load(path))
            return true;
        // The message is saved before the book is dropped, so errorString can still report it.
        error = book->errorString();
        book.reset();
        return false;
    }
};

bool RCellMerging::operator==(RCellMerging const& o) const
{
    // Any negative field on the left makes the result false, so two cleared ranges never compare
    // equal.
    if (rowFirst < 0 || rowLast < 0 || colFirst < 0 || colLast < 0)
        return false;
    return rowFirst == o.rowFirst && rowLast == o.rowLast && colFirst == o.colFirst && colLast == o.colLast;
}

void RCellMerging::clear()
{
    // Sets every field to -1, the value that makes operator== false.
    rowFirst = rowLast = colFirst = colLast = -1;
}

} // namespace N_Workbook

using N_Workbook::RCsheet;
using N_Workbook::RIOContext;

namespace {

unsigned int argbOf(int color)
{
    return NS_Sheet::paletteArgb(color);
}

} // namespace

// ------------------------------------------------------------- TWorksheet

TWorksheet::TWorksheet(RCsheet* sheet, RIOContext* context)
    : m_context(context)
    , m_sheet(sheet)
{
}

TWorksheet::~TWorksheet()
{
    delete m_sheet;
}

QString TWorksheet::getTextual(int row, int col) const
{
    NS_Sheet::TSheet const* const s = m_sheet->sheet;
    switch (s->cellKind(row, col)) {
    case NS_Sheet::CELL_TEXT: return s->text(row, col).trimmed();
    // Numbers use the shortest text that reads back to the same value, so 0.1 becomes "0.1".
    case NS_Sheet::CELL_NUMBER: return QString::number(s->number(row, col), 'g', QLocale::FloatingPointShortest);
    default: return QString();
    }
}

long long TWorksheet::getValue_i64(int row, int col) const
{
    NS_Sheet::TSheet const* const s = m_sheet->sheet;
    if (s->cellKind(row, col) == NS_Sheet::CELL_NUMBER) {
        // Numbers are truncated toward zero, so -2.7 becomes -2; NaN and values outside the 64-bit
        // range give 0.
        double const value = std::trunc(s->number(row, col));
        // 2^63 is the first value past the range.
        if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
            return 0;
        return static_cast<long long>(value);
    }
    bool ok = false;
    // Base 0 follows C rules, so "0x1F" reads as 31 and "010" as 8; text that does not parse gives
    // 0.
    long long const value = getTextual(row, col).toLongLong(&ok, 0);
    return ok ? value : 0;
}

double TWorksheet::getValue_f64(int row, int col) const
{
    NS_Sheet::TSheet const* const s = m_sheet->sheet;
    if (s->cellKind(row, col) == NS_Sheet::CELL_NUMBER)
        return s->number(row, col);
    bool ok = false;
    double const value = getTextual(row, col).toDouble(&ok);
    // Text that parses to infinity or NaN gives 0.0, while numeric cells are returned unchanged.
    return ok && std::isfinite(value) ? value : 0.0;
}

QVector<int> TWorksheet::getUsedColumns(int row) const
{
    return m_sheet->sheet->columnsInRow(row);
}

int TWorksheet::getRowCount() const
{
    return m_sheet->sheet->lastRow();
}

int TWorksheet::getColCount() const
{
    return m_sheet->sheet->lastCol();
}

bool TWorksheet::getCellMerging(int row, int col, N_Workbook::RCellMerging* range)
{
    if (!range)
        return false;
    range->clear();
    NS_Sheet::RRange found;
    if (!m_sheet->sheet->mergeAt(row, col, &found))
        return false;
    range->rowFirst = found.rowFirst;
    range->rowLast = found.rowLast;
    range->colFirst = found.colFirst;
    range->colLast = found.colLast;
    return true;
}

void TWorksheet::setCellMerging(N_Workbook::RCellMerging const* range)
{
    if (range)
        m_sheet->sheet->addMerge(NS_Sheet::RRange{range->rowFirst, range->rowLast, range->colFirst, range->colLast});
}

void TWorksheet::setColumnWidth(int col, int width)
{
    m_sheet->sheet->setColWidth(col, col, width);
}

void TWorksheet::setTextual(int row, int col, QString const& text, RWorkFormat const* format)
{
    // Without a format, the text is written with format number 0.
    int const number = format ? setupFormat(row, col, format) : 0;
    m_sheet->sheet->writeText(row, col, text, number);
}

void TWorksheet::setTextual(RPosVal const& pos, QString const& text, RWorkFormat const* format)
{
    setTextual(pos.row, pos.col, text, format);
}

void TWorksheet::setValue_i64(int row, int col, long long value, RWorkFormat const* format)
{
    // The integer is stored as decimal text, not as a numeric cell.
    setTextual(row, col, QString::number(value), format);
}

void TWorksheet::setValue_f64(int row, int col, double value, RWorkFormat const* format)
{
    int const number = format ? setupFormat(row, col, format) : 0;
    m_sheet->sheet->writeNumber(row, col, value, number);
}

void TWorksheet::writeBlank(int row, int col, RWorkFormat const* format)
{
    int const number = format ? setupFormat(row, col, format) : 0;
    m_sheet->sheet->writeBlank(row, col, number);
}

int TWorksheet::setupFormat(int row, int col, RWorkFormat const* format)
{
    NS_Sheet::TSheetBook& book = *m_context->book;
    // Starts from a copy of the cell's current format, so settings the caller leaves out are kept.
    int const number = book.addFormat(m_sheet->sheet->cellFormat(row, col));
    if (!format)
        return number;
    NS_Sheet::RFormat f = book.format(number);
    // In each RWorkFormat field, a negative value means leave that setting unchanged.
    if (format->borderColor >= 0) {
        f.borderStyle = 1;
        f.borderColor = argbOf(format->borderColor);
    }
    if (format->alignH >= 0)
        f.alignH = format->alignH;
    if (format->alignV >= 0)
        f.alignV = format->alignV;
    if (format->fillColor >= 0) {
        f.fillPattern = 1;
        f.patternColor = argbOf(format->fillColor);
    }
    if (format->fontColor >= 0)
        f.fontColor = argbOf(format->fontColor);
    if (format->fontSize >= 0)
        f.fontSize = format->fontSize;
    if (format->fontBold >= 0)
        f.bold = format->fontBold != 0;
    if (format->fontItalic >= 0)
        f.italic = format->fontItalic != 0;
    // The changed format is returned by number but not applied to the cell; the caller passes the
    // number to the write that follows.
    book.setFormat(number, f);
    return number;
}

namespace {

template <typename Change>
void changeFormat(NS_Sheet::TSheetBook& book, NS_Sheet::TSheet* sheet, int row, int col, Change change)
{
    // Unlike setupFormat, this applies the changed format to the cell at once, so the cell's
    // content stays as it is.
    int const number = book.addFormat(sheet->cellFormat(row, col));
    NS_Sheet::RFormat f = book.format(number);
    change(f);
    book.setFormat(number, f);
    sheet->setCellFormat(row, col, number);
}

} // namespace

void TWorksheet::setForegroundColor(int row, int col, EWBookColor color)
{
    changeFormat(*m_context->book, m_sheet->sheet, row, col,
                 [color](NS_Sheet::RFormat& f) { f.patternColor = argbOf(color); });
}

void TWorksheet::setBackgroundColor(int row, int col, EWBookColor color)
{
    changeFormat(*m_context->book, m_sheet->sheet, row, col, [color](NS_Sheet::RFormat& f) {
        f.fillPattern = 1;
        f.patternColor = argbOf(color);
    });
}

void TWorksheet::setBorderColor(int row, int col, EWBookColor color)
{
    changeFormat(*m_context->book, m_sheet->sheet, row, col, [color](NS_Sheet::RFormat& f) {
        f.borderStyle = 1;
        f.borderColor = argbOf(color);
    });
}

void TWorksheet::setTextAlignment(int row, int col, EWBookAlignH alignH, EWBookAlignV alignV)
{
    changeFormat(*m_context->book, m_sheet->sheet, row, col, [alignH, alignV](NS_Sheet::RFormat& f) {
        f.alignH = alignH;
        f.alignV = alignV;
    });
}

// ------------------------------------------------------ TWorkbookReadOnly

TWorkbookReadOnly::TWorkbookReadOnly()
    : m_context(new RIOContext)
{
}

TWorkbookReadOnly::~TWorkbookReadOnly()
{
    close();
    delete m_context;
}

bool TWorkbookReadOnly::open(QString const& path)
{
    // Closing first drops wrappers from any book opened earlier.
    close();
    return m_context->load(path);
}

void TWorkbookReadOnly::close()
{
    m_context->release();
}

TWorksheet* TWorkbookReadOnly::worksheet(int index)
{
    return m_context->worksheet(index);
}

bool TWorkbookReadOnly::dateUnpack(double value, int* year, int* month, int* day, int* hour, int* minute, int* second,
                                   int* msec)
{
    return NS_Sheet::TSheetBook::dateUnpack(value, year, month, day, hour, minute, second, msec);
}

QString TWorkbookReadOnly::errorString() const
{
    return m_context->error;
}

// ----------------------------------------------------- TWorkbookWriteOnly

TWorkbookWriteOnly::TWorkbookWriteOnly()
    : m_context(new RIOContext)
{
}

TWorkbookWriteOnly::~TWorkbookWriteOnly()
{
    m_context->release();
    delete m_context;
}

void TWorkbookWriteOnly::open()
{
    m_context->release();
    m_context->error.clear();
    // Starts an empty XLSX book; sheets are added later with appendWorksheet.
    m_context->book.reset(new NS_Sheet::TSheetBook(NS_Sheet::BOOK_XLSX));
}

bool TWorkbookWriteOnly::open(QString const& path)
{
    // The load releases any current book and its wrappers before reading.
    return m_context->load(path);
}

TWorksheet* TWorkbookWriteOnly::appendWorksheet(QString const& name)
{
    if (!m_context->book || !m_context->book->addSheet(name))
        return nullptr;
    // Assumes addSheet places the new sheet last, so its index is sheetCount() - 1.
    return m_context->worksheet(m_context->book->sheetCount() - 1);
}

TWorksheet* TWorkbookWriteOnly::worksheet(int index)
{
    return m_context->worksheet(index);
}

bool TWorkbookWriteOnly::close(QString const& path)
{
    if (!m_context->book)
        return true;
    QByteArray bytes;
    bool saved = m_context->book->saveXlsx(&bytes);
    m_context->error = saved ? QString() : m_context->book->errorString();
    if (saved)
        saved = saveFileSafely(path, bytes, &m_context->error);
    // The book and its wrappers are released whether or not saving succeeded, while the error text
    // stays available to errorString.
    m_context->release();
    return saved;
}

QString TWorkbookWriteOnly::errorString() const
{
    return m_context->error;
}

} // namespace NS_UTLib
