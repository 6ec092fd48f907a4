// Feeds arbitrary bytes to a workbook reader (SHEET_KIND: 0 .xls, 1 .xlsx)
// and walks what it loaded the way the importers do: cells as text and
// numbers, merged ranges, widths, formats.

#include <platformsheet/sheetbook.h>

#include "../utility/fuzz_quiet.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstddef>
#include <cstdint>

using namespace NS_Sheet;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // The readers take a path (FreeXL reads only files).
    static QString const path = QDir::temp().filePath(
        QStringLiteral("fuzz_sheetbook_%1.%2").arg(getpid()).arg(SHEET_KIND == 0 ? "xls" : "xlsx"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<char const*>(data), qint64(size));
    }
    TSheetBook book(SHEET_KIND == 0 ? BOOK_XLS : BOOK_XLSX);
    if (book.load(path)) {
        for (int s = 0; s < book.sheetCount(); ++s) {
            TSheet const* const sheet = book.sheet(s);
            int const rows = qMin(sheet->lastRow(), 200);
            int const cols = qMin(sheet->lastCol(), 50);
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    sheet->text(r, c);
                    sheet->number(r, c);
                    book.format(sheet->cellFormat(r, c));
                    RRange range;
                    sheet->mergeAt(r, c, &range);
                }
                sheet->colWidth(r);
            }
        }
    }
    return 0;
}
