#pragma once

// Excel workbooks (.xls and .xlsx): TWorkbookReadOnly opens one for reading,
// TWorkbookWriteOnly starts or opens one to change and save, TWorksheet reads
// and writes the cells, merged ranges, column widths and cell formats of one
// sheet. Worksheets belong to their workbook: they are cached per sheet index
// and freed when the workbook closes, so callers never delete them and do not
// keep them past a close.
//
// The book kind follows the path's suffix, in any case: "xls" is the old
// binary kind, which can be read but never saved; anything else is .xlsx.
// An open that fails returns false and leaves the workbook closed;
// errorString() tells why. A failed save returns false and leaves the file
// that was there before as it was.
//
// Rows and columns count from 0. Cells read as text: a number cell gives its
// shortest exact decimal text, and the numeric getters give a number cell's
// own number.

#include <quillon/quillon_global.h>

#include <QString>
#include <QVector>

namespace NS_UTLib {

namespace N_Workbook {

struct RIOContext; // private to the library
struct RCsheet;    // private to the library

// A merged range, zero-based and inclusive; -1 in all four fields means none.
struct QUILLON_EXPORT RCellMerging
{
    int rowFirst = -1;
    int rowLast = -1;
    int colFirst = -1;
    int colLast = -1;

    // Only two real ranges can be equal: a field below 0 makes them unequal.
    bool operator==(RCellMerging const& other) const;
    bool operator!=(RCellMerging const& other) const { return !(*this == other); }
    void clear();
};

} // namespace N_Workbook

struct RPosVal
{
    int row = 0;
    int col = 0;
};

// What to change in a cell's format; a negative field leaves it unchanged.
struct RWorkFormat
{
    int borderColor = -1; // thin border on all sides in this EWBookColor
    int alignH = -1;      // EWBookAlignH
    int alignV = -1;      // EWBookAlignV
    int fillColor = -1;   // solid fill in this EWBookColor
    int fontSize = -1;    // points
    int fontBold = -1;    // nonzero: bold
    int fontItalic = -1;  // nonzero: italic
    int fontColor = -1;   // EWBookColor
};

// Excel's palette indices.
enum EWBookColor {
    WBC_BLACK = 8,
    WBC_WHITE,
    WBC_RED,
    WBC_BRIGHT_GREEN,
    WBC_BLUE,
    WBC_YELLOW,
    WBC_PINK,
    WBC_TURQUOISE,
    WBC_DARK_RED,
    WBC_GREEN,
    WBC_DARK_BLUE,
    WBC_DARK_YELLOW,
    WBC_VIOLET,
    WBC_TEAL,
    WBC_GRAY25,
    WBC_GRAY50,
    WBC_PERIWINKLE,
    WBC_PLUM_2,
    WBC_IVORY,
    WBC_LIGHT_TURQUOISE_2,
    WBC_DARK_PURPLE,
    WBC_CORAL,
    WBC_OCEAN_BLUE,
    WBC_ICE_BLUE,
    WBC_DARK_BLUE_2,
    WBC_PINK_2,
    WBC_YELLOW_2,
    WBC_TURQUOISE_2,
    WBC_VIOLET_2,
    WBC_DARK_RED_2,
    WBC_TEAL_2,
    WBC_BLUE_2,
    WBC_SKY_BLUE,
    WBC_LIGHT_TURQUOISE,
    WBC_LIGHT_GREEN,
    WBC_LIGHT_YELLOW,
    WBC_PALE_BLUE,
    WBC_ROSE,
    WBC_LAVENDER,
    WBC_TAN,
    WBC_LIGHT_BLUE,
    WBC_AQUA,
    WBC_LIME,
    WBC_GOLD,
    WBC_LIGHT_ORANGE,
    WBC_ORANGE,
    WBC_BLUE_GRAY,
    WBC_GRAY40,
    WBC_DARK_TEAL,
    WBC_SEA_GREEN,
    WBC_DARK_GREEN,
    WBC_OLIVE_GREEN,
    WBC_BROWN,
    WBC_PLUM,
    WBC_INDIGO,
    WBC_GRAY80,
    WBC_DEFAULT_FOREGROUND = 0x40,
    WBC_DEFAULT_BACKGROUND = 0x41,
    WBC_TOOLTIP = 0x51,
    WBC_AUTO = 0x7FFF,
};

// Excel's horizontal alignment numbers.
enum EWBookAlignH {
    WBA_H_GENERAL = 0,
    WBA_H_LEFT,
    WBA_H_CENTER,
    WBA_H_RIGHT,
    WBA_H_FILL,
    WBA_H_JUSTIFY,
    WBA_H_MERGE,
    WBA_H_DISTRIBUTED,
};

// Excel's vertical alignment numbers.
enum EWBookAlignV {
    WBA_V_TOP = 0,
    WBA_V_CENTER,
    WBA_V_BOTTOM,
    WBA_V_JUSTIFY,
    WBA_V_DISTRIBUTED,
};

class QUILLON_EXPORT TWorksheet
{
public:
    TWorksheet(N_Workbook::RCsheet* sheet, N_Workbook::RIOContext* context);
    ~TWorksheet();

    // The cell's text, trimmed; a number cell's shortest exact text; empty
    // for any other cell.
    QString getTextual(int row, int col) const;
    // A number cell's number (cut toward 0; 0 beyond the 64-bit range), or
    // the trimmed text read as a C integer ("0x" hexadecimal, leading "0"
    // octal); 0 when it is no number.
    long long getValue_i64(int row, int col) const;
    // A number cell's number, or the trimmed text read as a decimal; 0 when
    // it is no number.
    double getValue_f64(int row, int col) const;
    // The columns of the row that hold a cell, ascending: what a search
    // along a row visits, however wide the sheet is.
    QVector<int> getUsedColumns(int row) const;
    // One past the last used row or column.
    int getRowCount() const;
    int getColCount() const;

    // Sets the range to -1 in all four fields, then to the merged range that
    // holds the cell; true when there is one.
    bool getCellMerging(int row, int col, N_Workbook::RCellMerging* range);
    void setCellMerging(N_Workbook::RCellMerging const* range);
    // Width in Excel's character units.
    void setColumnWidth(int col, int width);

    void setTextual(int row, int col, QString const& text, RWorkFormat const* format);
    void setTextual(RPosVal const& pos, QString const& text, RWorkFormat const* format);
    // A decimal text cell, so that every digit stays.
    void setValue_i64(int row, int col, long long value, RWorkFormat const* format);
    void setValue_f64(int row, int col, double value, RWorkFormat const* format);
    void writeBlank(int row, int col, RWorkFormat const* format);

    // Adds a copy of the cell's format with the given changes to the book and
    // returns its number, without giving it to the cell.
    int setupFormat(int row, int col, RWorkFormat const* format);
    // Each adds one format to the book and gives it to the cell.
    void setForegroundColor(int row, int col, EWBookColor color);
    void setBackgroundColor(int row, int col, EWBookColor color);
    void setBorderColor(int row, int col, EWBookColor color);
    void setTextAlignment(int row, int col, EWBookAlignH alignH, EWBookAlignV alignV);

private:
    TWorksheet(TWorksheet const&) = delete;
    TWorksheet& operator=(TWorksheet const&) = delete;

    N_Workbook::RIOContext* m_context; // not owned
    N_Workbook::RCsheet* m_sheet;      // owned
};

class QUILLON_EXPORT TWorkbookReadOnly
{
public:
    TWorkbookReadOnly();
    ~TWorkbookReadOnly();

    bool open(QString const& path);
    void close();
    // The cached worksheet of the index; null for an index the book does not
    // have or when no book is open.
    TWorksheet* worksheet(int index);
    // Splits an Excel date number (1900 date system) into its parts.
    bool dateUnpack(double value, int* year, int* month, int* day, int* hour, int* minute, int* second, int* msec);
    // Why the last open failed.
    QString errorString() const;

private:
    TWorkbookReadOnly(TWorkbookReadOnly const&) = delete;
    TWorkbookReadOnly& operator=(TWorkbookReadOnly const&) = delete;

    N_Workbook::RIOContext* m_context;
};

class QUILLON_EXPORT TWorkbookWriteOnly
{
public:
    TWorkbookWriteOnly();
    ~TWorkbookWriteOnly();

    // Starts a new, empty .xlsx book.
    void open();
    // Loads a file to change and save it.
    bool open(QString const& path);
    // A new sheet at the end; null when no book is open or the name is no
    // valid sheet name (1 to 31 characters, none of []:*?/\) or is taken.
    // The first sheet of a new book is cached under index 0, any later one
    // under its position in the book.
    TWorksheet* appendWorksheet(QString const& name);
    TWorksheet* worksheet(int index);
    // True when no book is open. Otherwise saves the book to the path (an
    // .xls book cannot be saved: false, the file untouched), closes it and
    // returns whether the save succeeded.
    bool close(QString const& path);
    // Why the last open or close failed.
    QString errorString() const;

private:
    TWorkbookWriteOnly(TWorkbookWriteOnly const&) = delete;
    TWorkbookWriteOnly& operator=(TWorkbookWriteOnly const&) = delete;

    N_Workbook::RIOContext* m_context;
};

} // namespace NS_UTLib
