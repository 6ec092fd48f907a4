#pragma once

// The book's storage, shared by the model and the file readers and writer.

#include <platformsheet/sheetbook.h>

#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

namespace NS_Sheet {

// What a loaded file may make the book hold.
constexpr qint64 kMaxEntryBytes = 512LL * 1024 * 1024; // one unpacked zip entry
constexpr qint64 kMaxBookBytes = 1024LL * 1024 * 1024; // all unpacked entries
constexpr qint64 kMaxXlsFileBytes = 256LL * 1024 * 1024;
// Cells and shared texts a book may hold: the suite reads books that are
// database and signal forms (a row per signal, a few dozen columns), and a
// million of either is far beyond the largest; a book past them is refused
// in seconds and tens of megabytes.
constexpr qint64 kMaxLoadCells = 1024 * 1024;
constexpr int kMaxLoadSheets = 4096;
constexpr int kMaxLoadFormats = 65536;
constexpr int kMaxLoadMerges = 1024 * 1024;
constexpr int kMaxLoadStrings = 1024 * 1024;
constexpr int kMaxCellText = 32767; // characters of one cell, as Excel allows

struct RCell
{
    int col = 0;
    int format = 0;
    ECellKind kind = CELL_NONE;
    double number = 0;
    QString text;
};

// The cells of one row, ordered by column.
using TRow = std::vector<RCell>;

struct RColWidth
{
    int first = 0;
    int last = 0;
    double width = 0;
};

struct TSheet::RPrvt
{
    TSheetBook* book = nullptr;
    QString name;
    std::map<int, TRow> rows;
    int lastCol = 0;
    size_t lastRowWidth = 0; // cells of the row created last: room for the next
    QVector<RRange> merges;
    QVector<RColWidth> widths; // later entries win

    // Lookup of merged ranges: indices ordered by first row, with the
    // highest last row of every prefix. Built on first use.
    mutable std::vector<int> mergeOrder;
    mutable std::vector<int> mergeReach;
    mutable bool mergeIndexValid = false;

    RCell const* find(int row, int col) const;
    // The cell, created as CELL_NONE when missing.
    RCell& touch(int row, int col);
};

struct TSheetBook::RPrvt
{
    EBookKind kind = BOOK_XLSX;
    QString error;
    std::vector<std::unique_ptr<TSheet>> sheets;
    std::vector<RFormat> formats;
    qint64 cellCount = 0;
};

// The readers' and the writer's way in.
struct RSheetAccess
{
    static TSheetBook::RPrvt& book(TSheetBook& book) { return *book.m_prvt; }
    static TSheetBook::RPrvt const& book(TSheetBook const& book) { return *book.m_prvt; }
    static TSheet::RPrvt& sheet(TSheet& sheet) { return *sheet.m_prvt; }
    static TSheet::RPrvt const& sheet(TSheet const& sheet) { return *sheet.m_prvt; }
    // A sheet added without checking its name (names in files are kept).
    static TSheet* appendSheet(TSheetBook& book, QString const& name);
    static void reset(TSheetBook& book);
};

bool isValidSheetName(QString const& name);

// Readers and writer; each returns false with a reason.
bool loadXlsx(TSheetBook& book, QString const& path, QString* error);
bool loadXls(TSheetBook& book, QString const& path, QString* error);
bool writeXlsx(TSheetBook const& book, QByteArray* bytes, QString* error);

} // namespace NS_Sheet
