// Writing .xlsx through libxlsxwriter. The library writes a file by name, so
// the book goes to a private temporary folder first and is handed on as
// bytes; the caller stores them (through the suite's safe save).
//
// libxlsxwriter packs through the system's minizip, whose function names
// QuaZip (our reader) exports too; in one symbol scope one of the two would
// call the other's. So the writer is loaded at run time into a link-map
// namespace of its own (dlmopen), where its names resolve to its own
// dependencies. It is loaded once and stays for the life of the process.

#include "sheetbook_p.h"

#include <xlsxwriter.h>

#include <dlfcn.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstring>

namespace NS_Sheet {

namespace {

// The entry points of libxlsxwriter the writer calls.
struct RLxw
{
#define LXW_ENTRY(name) decltype(&::name) name = nullptr;
    // clang-format off
#define LXW_ENTRIES(X)                                                                              \
    X(workbook_new_opt) X(workbook_add_worksheet) X(workbook_add_format) X(workbook_close)          \
    X(worksheet_set_column) X(worksheet_merge_range) X(worksheet_write_string)                      \
    X(worksheet_write_number) X(worksheet_write_blank) X(format_set_align) X(format_set_pattern)    \
    X(format_set_fg_color) X(format_set_border) X(format_set_border_color) X(format_set_font_size)  \
    X(format_set_font_color) X(format_set_bold) X(format_set_italic) X(lxw_strerror)
    // clang-format on
    LXW_ENTRIES(LXW_ENTRY)
#undef LXW_ENTRY
    QString error; // why the library could not be loaded
};

// Loads the writer library once, on first use, and returns its entry points; a failed load is kept
// in error and is not retried later in the process.
RLxw const& lxw()
{
    // A function-local static is initialised only once, even when several threads call this at the
    // same time.
    static RLxw const api = [] {
        RLxw made;
        // RTLD_NOW resolves every symbol the library needs at load time, so a broken dependency
        // shows up here rather than partway through writing a book.
        void* const handle = dlmopen(LM_ID_NEWLM, PLATFORMSHEET_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            made.error = QString::fromLocal8Bit(dlerror());
            return made;
        }
// The first missing name is the one reported. Lookup still goes on through the rest, and any entry
// not found stays null.
#define LXW_RESOLVE(name)                                                                                              \
    made.name = reinterpret_cast<decltype(made.name)>(dlsym(handle, #name));                                           \
    if (!made.name && made.error.isEmpty())                                                                            \
        made.error = QStringLiteral("the entry point " #name " is missing");
        LXW_ENTRIES(LXW_RESOLVE)
#undef LXW_RESOLVE
        return made;
    }();
    return api;
}

// Drops the top byte and keeps the 24-bit colour, so 0xFF336699 becomes 0x336699.
lxw_color_t rgbOf(unsigned int argb)
{
    return argb & 0xFFFFFF;
}

// Folds every field that formatOf reads into one value, each step as h * 31 + part. It needs to
// agree with RFormat's ==, so equal formats hash alike.
uint hashOf(RFormat const& f)
{
    uint h = ::qHash(f.fontSize);
    for (uint const part : {uint(f.alignH), uint(f.alignV), uint(f.fillPattern), f.patternColor, uint(f.borderStyle),
                            f.borderColor, f.fontColor, uint(f.bold), uint(f.italic)})
        h = h * 31 + part;
    return h;
}

// A hash key for the map from format contents to a library format.
struct RFormatKey
{
    RFormat format;
    bool operator==(RFormatKey const& o) const { return format == o.format; }
};

uint qHash(RFormatKey const& key, uint seed = 0)
{
    return hashOf(key.format) ^ seed;
}

// Turns one TSheetBook into xlsx bytes. Each instance is meant for a single call to run.
class TWriter
{
public:
    explicit TWriter(TSheetBook const& book)
        : m_book(book)
        , m_api(lxw())
    {
    }
    // run closes the book itself and clears m_workbook, so the book is only closed here if run
    // stopped without reaching that step.
    ~TWriter()
    {
        if (m_workbook)
            m_api.workbook_close(m_workbook);
    }

    bool run(QByteArray* bytes, QString* error);

private:
    lxw_format* formatOf(int number);
    // Keeps the first error only, so the message names the first thing that went wrong. It always
    // returns false so callers can return its result.
    bool fail(QString const& why)
    {
        if (m_error.isEmpty())
            m_error = why;
        return false;
    }

    TSheetBook const& m_book;
    RLxw const& m_api;
    lxw_workbook* m_workbook = nullptr;
    // Caches by format number, including null for numbers that need no format.
    QHash<int, lxw_format*> m_byNumber;
    // Caches by contents, so different numbers with equal formats share one library format.
    QHash<RFormatKey, lxw_format*> m_byFormat;
    QString m_error;
};

// Returns null for number 0 or less and for a default RFormat; a cell written with null gets the
// plain look.
lxw_format* TWriter::formatOf(int number)
{
    if (number <= 0)
        return nullptr;
    auto const known = m_byNumber.constFind(number);
    if (known != m_byNumber.constEnd())
        return *known;
    RFormat const f = m_book.format(number);
    lxw_format* made = nullptr;
    // Each setting is applied only when it differs from the plain look and lies in the range the
    // library accepts. General horizontal, bottom vertical and size 11 are what a cell already
    // has.
    if (f != RFormat()) {
        auto const same = m_byFormat.constFind(RFormatKey{f});
        if (same != m_byFormat.constEnd()) {
            made = *same;
        } else {
            made = m_api.workbook_add_format(m_workbook);
            if (f.alignH > ALIGNH_GENERAL && f.alignH <= ALIGNH_DISTRIBUTED)
                m_api.format_set_align(made, uint8_t(f.alignH));
            if (f.alignV >= ALIGNV_TOP && f.alignV <= ALIGNV_DISTRIBUTED && f.alignV != ALIGNV_BOTTOM) {
                // Maps the sheet's vertical values onto the library's separate vertical constants,
                // indexed by f.alignV.
                static uint8_t const vertical[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER,
                                                   LXW_ALIGN_VERTICAL_BOTTOM, LXW_ALIGN_VERTICAL_JUSTIFY,
                                                   LXW_ALIGN_VERTICAL_DISTRIBUTED};
                m_api.format_set_align(made, vertical[f.alignV]);
            }
            if (f.fillPattern > 0 && f.fillPattern <= LXW_PATTERN_GRAY_0625) {
                m_api.format_set_pattern(made, uint8_t(f.fillPattern));
                if (f.patternColor)
                    m_api.format_set_fg_color(made, rgbOf(f.patternColor));
            }
            if (f.borderStyle > 0 && f.borderStyle <= LXW_BORDER_SLANT_DASH_DOT) {
                m_api.format_set_border(made, uint8_t(f.borderStyle));
                if (f.borderColor)
                    m_api.format_set_border_color(made, rgbOf(f.borderColor));
            }
            if (f.fontSize != 11)
                m_api.format_set_font_size(made, f.fontSize);
            if (f.fontColor)
                m_api.format_set_font_color(made, rgbOf(f.fontColor));
            if (f.bold)
                m_api.format_set_bold(made);
            if (f.italic)
                m_api.format_set_italic(made);
            m_byFormat.insert(RFormatKey{f}, made);
        }
    }
    // Stored even when null, so a number is looked up in the book only once.
    m_byNumber.insert(number, made);
    return made;
}

// Creates the book in a temporary folder, writes each sheet's column widths, merges and cells,
// closes the book, then reads the file back into bytes. On any failure it fills error and returns
// false.
bool TWriter::run(QByteArray* bytes, QString* error)
{
    if (!m_api.error.isEmpty()) {
        *error = QStringLiteral("the xlsx writer cannot be loaded: %1").arg(m_api.error);
        return false;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = QStringLiteral("no temporary folder: %1").arg(folder.errorString());
        return false;
    }
    QByteArray const tmpName = QFile::encodeName(folder.filePath(QStringLiteral("book.xlsx")));
    // Not const because the options field takes a plain char pointer.
    QByteArray tmpDir = QFile::encodeName(folder.path());
    lxw_workbook_options options;
    // Zeroing leaves every option that is not set below at the library's default.
    std::memset(&options, 0, sizeof options);
    options.tmpdir = tmpDir.data();
    // Zip64 lets the package grow past the limits of plain zip.
    options.use_zip64 = LXW_TRUE;
    m_workbook = m_api.workbook_new_opt(tmpName.constData(), &options);
    if (!m_workbook) {
        *error = QStringLiteral("the writer could not start a book");
        return false;
    }

    TSheetBook::RPrvt const& b = RSheetAccess::book(m_book);
    for (auto const& sheetPtr : b.sheets) {
        TSheet::RPrvt const& d = RSheetAccess::sheet(*sheetPtr);
        // The library returns null for a sheet name it refuses.
        lxw_worksheet* const ws = m_api.workbook_add_worksheet(m_workbook, d.name.toUtf8().constData());
        if (!ws) {
            fail(QStringLiteral("the sheet name %1 cannot be written").arg(d.name));
            break;
        }
        for (RColWidth const& w : d.widths)
            m_api.worksheet_set_column(ws, lxw_col_t(w.first), lxw_col_t(w.last), w.width, nullptr);
        // Merges first: the library writes blanks over the range, which the
        // cells written next replace. A range of one cell merges nothing
        // and the library refuses it.
        for (RRange const& m : d.merges) {
            if (m.rowFirst == m.rowLast && m.colFirst == m.colLast)
                continue;
            lxw_error const err = m_api.worksheet_merge_range(ws, lxw_row_t(m.rowFirst), lxw_col_t(m.colFirst),
                                                              lxw_row_t(m.rowLast), lxw_col_t(m.colLast), "", nullptr);
            if (err != LXW_NO_ERROR) {
                fail(QStringLiteral("a merged range cannot be written: %1")
                         .arg(QString::fromUtf8(m_api.lxw_strerror(err))));
                break;
            }
        }
        // Declared outside the loop so its buffer is reused. It has to stay alive while
        // worksheet_write_string reads it.
        QByteArray utf8;
        for (auto const& row : d.rows) {
            for (RCell const& cell : row.second) {
                lxw_error err = LXW_NO_ERROR;
                // Looked up before the switch, so even CELL_NONE cells create their format.
                lxw_format* const format = formatOf(cell.format);
                auto const r = lxw_row_t(row.first);
                auto const c = lxw_col_t(cell.col);
                switch (cell.kind) {
                case CELL_TEXT:
                    // Measured in QString units before the UTF-8 conversion. This sets m_error but
                    // not err, and the check at 245 ends the row.
                    if (cell.text.size() > kMaxCellText) {
                        // Rows and columns are counted from 0 and shown from 1, so row 0, column 2
                        // reads "row 1, column 3".
                        fail(QStringLiteral("the text of row %1, column %2 is longer than a cell holds")
                                 .arg(row.first + 1)
                                 .arg(cell.col + 1));
                        break;
                    }
                    utf8 = cell.text.toUtf8();
                    err = m_api.worksheet_write_string(ws, r, c, utf8.constData(), format);
                    break;
                case CELL_NUMBER: err = m_api.worksheet_write_number(ws, r, c, cell.number, format); break;
                case CELL_BLANK: err = m_api.worksheet_write_blank(ws, r, c, format); break;
                case CELL_NONE: break;
                }
                if (err != LXW_NO_ERROR)
                    fail(QStringLiteral("row %1, column %2 cannot be written: %3")
                             .arg(row.first + 1)
                             .arg(cell.col + 1)
                             .arg(QString::fromUtf8(m_api.lxw_strerror(err))));
                // The three checks on m_error carry one failure out of the cell, row and sheet
                // loops in turn.
                if (!m_error.isEmpty())
                    break;
            }
            if (!m_error.isEmpty())
                break;
        }
        if (!m_error.isEmpty())
            break;
    }
    // Closed even after a failure, so the library frees the book. A close error is only reported
    // if nothing failed before it.
    lxw_error const closed = m_api.workbook_close(m_workbook);
    // Cleared so the destructor does not close the book a second time.
    m_workbook = nullptr;
    if (m_error.isEmpty() && closed != LXW_NO_ERROR)
        fail(QStringLiteral("the book cannot be written: %1").arg(QString::fromUtf8(m_api.lxw_strerror(closed))));
    if (!m_error.isEmpty()) {
        *error = m_error;
        return false;
    }

    // The file is read while folder still exists; the folder and the file are removed when run
    // returns.
    QFile written(folder.filePath(QStringLiteral("book.xlsx")));
    if (!written.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the written book cannot be read back");
        return false;
    }
    *bytes = written.readAll();
    // readAll gives no error of its own, so a short read is caught here.
    if (written.error() != QFileDevice::NoError) {
        *error = QStringLiteral("the written book cannot be read back");
        return false;
    }
    return true;
}

} // namespace

// Each call uses a new TWriter, while the loaded library is shared by all of them.
bool writeXlsx(TSheetBook const& book, QByteArray* bytes, QString* error)
{
    TWriter writer(book);
    return writer.run(bytes, error);
}

} // namespace NS_Sheet
