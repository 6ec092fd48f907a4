#pragma once

// An in-memory workbook: sheets of cells (text, number or blank, each with a
// format), merged ranges and column widths, and the book's list of cell
// formats. It is loaded from and saved to Excel files:
//   .xlsx  read with our own reader over the zip container, written through
//          libxlsxwriter into bytes that the caller stores;
//   .xls   read through FreeXL for the cells plus our own reader of the
//          merged ranges and column widths; never written.
//
// Rows and columns count from 0 and stay within Excel's limits
// (kMaxRows x kMaxCols); a write outside them is refused.
//
// Loading bounds what a file can make it allocate: zip entries are read up
// to a fixed size, cells, formats, sheets and merged ranges up to fixed
// counts; a claimed sheet dimension never sizes anything. A file beyond a
// bound fails to load with a reason in errorString().
//
// Colours are ARGB values; 0 means "automatic" (no colour set). Excel's
// palette indices convert with paletteArgb(). Alignments use Excel's numbers.

#include <platformsheet/platformsheet_global.h>

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

namespace NS_Sheet {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

enum EBookKind {
    BOOK_XLS = 0,
    BOOK_XLSX = 1,
};

// Excel's horizontal alignment numbers.
enum EAlignH {
    ALIGNH_GENERAL = 0,
    ALIGNH_LEFT = 1,
    ALIGNH_CENTER = 2,
    ALIGNH_RIGHT = 3,
    ALIGNH_FILL = 4,
    ALIGNH_JUSTIFY = 5,
    ALIGNH_MERGE = 6,
    ALIGNH_DISTRIBUTED = 7,
};
// Excel's vertical alignment numbers.
enum EAlignV {
    ALIGNV_TOP = 0,
    ALIGNV_CENTER = 1,
    ALIGNV_BOTTOM = 2,
    ALIGNV_JUSTIFY = 3,
    ALIGNV_DISTRIBUTED = 4,
};

// The ARGB value of an entry of Excel's default colour palette (indices 8 to
// 63, and 0 to 7 as their copies of 8 to 15); 0 for "automatic" and for the
// system colour indices 64, 65, 81 and 0x7FFF and any unknown index.
PLATFORMSHEET_EXPORT unsigned int paletteArgb(int index);

// One cell format. Fill pattern 1 is solid; border style 1 is thin (on all
// four sides).
struct PLATFORMSHEET_EXPORT RFormat
{
    int alignH = ALIGNH_GENERAL;
    int alignV = ALIGNV_BOTTOM;
    int fillPattern = 0;
    unsigned int patternColor = 0;
    int borderStyle = 0;
    unsigned int borderColor = 0;
    double fontSize = 11;
    unsigned int fontColor = 0;
    bool bold = false;
    bool italic = false;

    bool operator==(RFormat const& other) const;
    bool operator!=(RFormat const& other) const { return !(*this == other); }
};

// A merged range, inclusive.
struct PLATFORMSHEET_EXPORT RRange
{
    int rowFirst = 0;
    int rowLast = 0;
    int colFirst = 0;
    int colLast = 0;

    bool contains(int row, int col) const
    {
        return row >= rowFirst && row <= rowLast && col >= colFirst && col <= colLast;
    }
};

enum ECellKind {
    CELL_NONE = 0,  // nothing written
    CELL_BLANK = 1, // an empty cell carrying a format
    CELL_TEXT = 2,
    CELL_NUMBER = 3,
};

class TSheetBook;

class PLATFORMSHEET_EXPORT TSheet
{
public:
    QString name() const;

    // One past the last row and column holding a cell (blank cells count);
    // 0 for an empty sheet.
    int lastRow() const;
    int lastCol() const;

    ECellKind cellKind(int row, int col) const;
    // The columns of the row that hold a cell (blank cells count), ascending.
    QVector<int> columnsInRow(int row) const;
    // The text of a text cell, empty for every other cell.
    QString text(int row, int col) const;
    // The number of a number cell, 0 for every other cell.
    double number(int row, int col) const;
    // The cell's format number; 0 (the book's default format) for a cell
    // that was never written.
    int cellFormat(int row, int col) const;

    // False (and nothing written) outside the sheet's limits or for an
    // unknown format number.
    bool writeText(int row, int col, QString const& text, int format = 0);
    bool writeNumber(int row, int col, double value, int format = 0);
    bool writeBlank(int row, int col, int format = 0);
    // Gives an existing cell the format, or writes a blank cell with it.
    bool setCellFormat(int row, int col, int format);

    // False for a range outside the limits or with first > last.
    bool addMerge(RRange const& range);
    // The merged range that holds the cell, if any.
    bool mergeAt(int row, int col, RRange* range) const;
    QVector<RRange> merges() const;

    // Width in Excel's character units, for the columns first to last.
    bool setColWidth(int first, int last, double width);
    // The width set for the column, or -1 when none is set.
    double colWidth(int col) const;

    ~TSheet();

    struct RPrvt; // the storage, private to the library

private:
    friend class TSheetBook;
    friend struct RSheetAccess;
    TSheet(TSheetBook* book, QString const& name);
    TSheet(TSheet const&) = delete;
    TSheet& operator=(TSheet const&) = delete;

    std::unique_ptr<RPrvt> m_prvt;
};

class PLATFORMSHEET_EXPORT TSheetBook
{
public:
    // An empty book of a kind; it has the default format 0 and no sheet.
    explicit TSheetBook(EBookKind kind);
    ~TSheetBook();

    EBookKind kind() const;

    // Replaces the book's content with the file's, read as the book's kind.
    // On failure the book is empty and errorString() tells why.
    bool load(QString const& path);
    // The book as the bytes of an .xlsx file, for the caller to store. A book
    // of the .xls kind cannot be saved.
    bool saveXlsx(QByteArray* bytes);
    QString errorString() const;

    int sheetCount() const;
    // Null for an index the book does not have.
    TSheet* sheet(int index) const;
    // Adds a sheet at the end. Null when the name is not a valid sheet name
    // (1 to 31 characters, none of []:*?/\, not starting or ending with an
    // apostrophe) or another sheet has it (in any case).
    TSheet* addSheet(QString const& name);

    int formatCount() const;
    // A new format that copies `templateFormat` (the default format when the
    // number is unknown); returns its number.
    int addFormat(int templateFormat);
    // The format of a number; the default format for an unknown number.
    RFormat format(int number) const;
    // False for an unknown number; the default format 0 cannot change.
    bool setFormat(int number, RFormat const& format);

    // Splits an Excel date number (1900 date system) into its parts; false
    // for a number outside 0 to 2958465.99999 (9999-12-31).
    static bool dateUnpack(double value, int* year, int* month, int* day, int* hour, int* minute, int* second,
                           int* msec);

    struct RPrvt; // the storage, private to the library

private:
    friend class TSheet;
    friend struct RSheetAccess;
    TSheetBook(TSheetBook const&) = delete;
    TSheetBook& operator=(TSheetBook const&) = delete;

    std::unique_ptr<RPrvt> m_prvt;
};

} // namespace NS_Sheet
