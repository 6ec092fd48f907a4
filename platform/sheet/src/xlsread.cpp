// Reading .xls: FreeXL reads the cells. It keeps no merged ranges or column
// widths, so our own reader walks the compound file and the workbook's BIFF
// records for them (MERGEDCELLS, COLINFO) and for each sheet's claimed size
// (DIMENSION), which FreeXL allocates a grid for: a file whose sheets claim
// more cells than the reader takes is refused before FreeXL sees it.
// Every offset and count read from the file is checked against the bytes
// that are really there.

#include "sheetbook_p.h"

#include <freexl.h>

#include <QFile>

#include <cstring>

namespace NS_Sheet {

namespace {

// What FreeXL may allocate for one sheet's grid, in cells.
constexpr quint64 kMaxXlsGridCells = 8ULL * 1024 * 1024;

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

quint16 u16(char const* p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

quint32 u32(char const* p)
{
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16
        | quint32(uchar(p[3])) << 24;
}

struct RBiffSheet {
    quint64 gridCells = 0;
    QVector<RRange> merges;
    QVector<RColWidth> widths;
};

// The compound (OLE2) file around the workbook stream.
class TCompoundFile
{
public:
    explicit TCompoundFile(QByteArray const& bytes) : m_bytes(bytes) {}

    // The named stream of the root storage; false when the file is no
    // compound file, is damaged or has no such stream.
    bool stream(QStringList const& names, QByteArray* out, QString* error);

private:
    bool chain(quint32 start, QVector<quint32> const& table, quint32 limit, QVector<quint32>* out) const;
    char const* sector(quint32 index) const
    {
        qint64 const offset = (qint64(index) + 1) << m_shift;
        if (offset + m_sectorSize > m_bytes.size())
            return nullptr;
        return m_bytes.constData() + offset;
    }

    QByteArray const& m_bytes;
    int m_shift = 9;
    qint64 m_sectorSize = 512;
};

bool TCompoundFile::chain(quint32 start, QVector<quint32> const& table, quint32 limit,
                          QVector<quint32>* out) const
{
    out->clear();
    quint32 current = start;
    while (current != kEndOfChain) {
        if (current >= quint32(table.size()) || current >= limit || out->size() >= table.size())
            return false;  // outside the table, or a loop
        out->append(current);
        current = table[int(current)];
    }
    return true;
}

bool TCompoundFile::stream(QStringList const& names, QByteArray* out, QString* error)
{
    static char const magic[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    if (m_bytes.size() < 512 || std::memcmp(m_bytes.constData(), magic, 8) != 0) {
        *error = QStringLiteral("not an .xls file");
        return false;
    }
    char const* const h = m_bytes.constData();
    quint16 const shift = u16(h + 0x1E);
    if (shift != 9 && shift != 12) {
        *error = QStringLiteral("the file's sector size is not valid");
        return false;
    }
    m_shift = shift;
    m_sectorSize = qint64(1) << shift;
    quint32 const sectorCount = quint32((m_bytes.size() - m_sectorSize) >> shift);
    quint32 const perSector = quint32(m_sectorSize / 4);

    // The sectors holding the allocation table: 109 in the header, the rest
    // in a chain of extension sectors.
    QVector<quint32> fatSectors;
    for (int i = 0; i < 109; ++i) {
        quint32 const s = u32(h + 0x4C + 4 * i);
        if (s < sectorCount)
            fatSectors.append(s);
    }
    quint32 difat = u32(h + 0x44);
    for (quint32 steps = 0; difat < sectorCount && steps < sectorCount; ++steps) {
        char const* const p = sector(difat);
        if (!p)
            break;
        for (quint32 i = 0; i + 1 < perSector; ++i) {
            quint32 const s = u32(p + 4 * i);
            if (s < sectorCount)
                fatSectors.append(s);
        }
        difat = u32(p + 4 * (perSector - 1));
    }
    QVector<quint32> fat;
    for (quint32 const s : fatSectors) {
        if (quint32(fat.size()) >= sectorCount)
            break;
        char const* const p = sector(s);
        for (quint32 i = 0; p && i < perSector; ++i)
            fat.append(u32(p + 4 * i));
    }
    if (fat.size() > int(sectorCount))
        fat.resize(int(sectorCount));

    QVector<quint32> dirChain;
    if (!chain(u32(h + 0x30), fat, sectorCount, &dirChain) || dirChain.isEmpty()) {
        *error = QStringLiteral("the file's directory is damaged");
        return false;
    }
    quint32 const cutoff = u32(h + 0x38);
    quint32 rootStart = kEndOfChain;
    quint64 rootSize = 0;
    quint32 found = kFreeSector;
    quint64 foundSize = 0;
    int entryIndex = 0;
    for (quint32 const s : dirChain) {
        char const* const p = sector(s);
        for (qint64 off = 0; p && off + 128 <= m_sectorSize; off += 128, ++entryIndex) {
            char const* const e = p + off;
            int const nameBytes = qMin<int>(u16(e + 0x40), 64);
            quint8 const type = quint8(e[0x42]);
            quint64 const size = u32(e + 0x78);
            if (entryIndex == 0 && type == 5) {
                rootStart = u32(e + 0x74);
                rootSize = size;
                continue;
            }
            if (type != 2 || nameBytes < 2 || found != kFreeSector)
                continue;
            QString const name = QString::fromUtf16(reinterpret_cast<char16_t const*>(e),
                                                    nameBytes / 2 - 1);
            for (QString const& wanted : names) {
                if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                    found = u32(e + 0x74);
                    foundSize = size;
                }
            }
        }
    }
    if (found == kFreeSector) {
        *error = QStringLiteral("the file holds no workbook");
        return false;
    }
    if (foundSize > quint64(m_bytes.size())) {
        *error = QStringLiteral("the workbook stream is longer than the file");
        return false;
    }

    out->clear();
    out->reserve(int(foundSize));
    if (foundSize >= cutoff) {
        QVector<quint32> sectors;
        if (!chain(found, fat, sectorCount, &sectors)) {
            *error = QStringLiteral("the workbook stream is damaged");
            return false;
        }
        for (quint32 const s : sectors) {
            char const* const p = sector(s);
            if (!p || quint64(out->size()) >= foundSize)
                break;
            out->append(p, int(qMin<quint64>(quint64(m_sectorSize), foundSize - quint64(out->size()))));
        }
    } else {
        // Small streams live in 64-byte pieces of the root's mini stream.
        QVector<quint32> miniFatChain;
        QVector<quint32> rootChain;
        if (!chain(u32(h + 0x3C), fat, sectorCount, &miniFatChain)
            || !chain(rootStart, fat, sectorCount, &rootChain)) {
            *error = QStringLiteral("the workbook stream is damaged");
            return false;
        }
        QVector<quint32> miniFat;
        for (quint32 const s : miniFatChain) {
            char const* const p = sector(s);
            for (quint32 i = 0; p && i < perSector; ++i)
                miniFat.append(u32(p + 4 * i));
        }
        quint32 const miniCount = quint32(qMin<quint64>(rootSize / 64, quint64(rootChain.size()) * (m_sectorSize / 64)));
        QVector<quint32> pieces;
        if (!chain(found, miniFat, miniCount, &pieces)) {
            *error = QStringLiteral("the workbook stream is damaged");
            return false;
        }
        for (quint32 const piece : pieces) {
            if (quint64(out->size()) >= foundSize)
                break;
            qint64 const at = qint64(piece) * 64;
            char const* const p = sector(rootChain[int(at >> m_shift)]);
            if (!p)
                break;
            out->append(p + (at & (m_sectorSize - 1)), int(qMin<quint64>(64, foundSize - quint64(out->size()))));
        }
    }
    if (quint64(out->size()) != foundSize) {
        *error = QStringLiteral("the workbook stream is shorter than it claims");
        return false;
    }
    return true;
}

// The per-sheet records of a BIFF8 workbook stream.
bool scanBiff(QByteArray const& stream, QVector<RBiffSheet>* sheets, QString* error)
{
    char const* const data = stream.constData();
    qint64 const size = stream.size();
    QVector<quint32> starts;
    // The globals: every BOUNDSHEET names where its sheet's records begin.
    for (qint64 pos = 0; pos + 4 <= size;) {
        quint16 const type = u16(data + pos);
        quint16 const len = u16(data + pos + 2);
        if (pos + 4 + len > size)
            break;
        if (type == 0x0085 && len >= 4) {
            if (starts.size() >= kMaxLoadSheets) {
                *error = QStringLiteral("the book has more sheets than the reader takes");
                return false;
            }
            starts.append(u32(data + pos + 4));
        }
        if (type == 0x000A)
            break;  // end of the globals
        pos += 4 + len;
    }
    for (quint32 const start : starts) {
        RBiffSheet sheet;
        int depth = 0;
        for (qint64 pos = start; pos + 4 <= size;) {
            quint16 const type = u16(data + pos);
            quint16 const len = u16(data + pos + 2);
            if (pos + 4 + len > size)
                break;
            char const* const body = data + pos + 4;
            pos += 4 + len;
            if (type == 0x0809) {
                ++depth;
                continue;
            }
            if (type == 0x000A) {
                if (--depth <= 0)
                    break;
                continue;
            }
            if (depth != 1)
                continue;  // an embedded chart's records
            if (type == 0x0200 && len >= 12) {
                quint64 const rows = u32(body + 4);
                quint64 const cols = u16(body + 10);
                sheet.gridCells = qMax(sheet.gridCells, rows * cols);
            } else if (type == 0x00E5 && len >= 2) {
                int const count = qMin<int>(u16(body), (len - 2) / 8);
                for (int i = 0; i < count && sheet.merges.size() < kMaxLoadMerges; ++i) {
                    char const* const r = body + 2 + 8 * i;
                    RRange range{u16(r), u16(r + 2), u16(r + 4), u16(r + 6)};
                    if (range.rowFirst <= range.rowLast && range.colFirst <= range.colLast)
                        sheet.merges.append(range);
                }
            } else if (type == 0x007D && len >= 6) {
                int const first = u16(body);
                int const last = qMin<int>(u16(body + 2), 255);
                if (first <= last && sheet.widths.size() < 256)
                    sheet.widths.append(RColWidth{first, last, u16(body + 4) / 256.0});
            }
        }
        sheets->append(sheet);
    }
    return true;
}

} // namespace

bool loadXls(TSheetBook& book, QString const& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.size() > kMaxXlsFileBytes) {
        *error = QStringLiteral("the file is larger than the reader takes");
        return false;
    }
    QByteArray const bytes = file.readAll();
    file.close();

    QByteArray stream;
    TCompoundFile compound(bytes);
    if (!compound.stream({QStringLiteral("Workbook"), QStringLiteral("Book")}, &stream, error))
        return false;
    QVector<RBiffSheet> scanned;
    if (!scanBiff(stream, &scanned, error))
        return false;
    for (RBiffSheet const& s : scanned) {
        if (s.gridCells > kMaxXlsGridCells) {
            *error = QStringLiteral("a sheet claims more cells than the reader takes");
            return false;
        }
    }

    void const* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        *error = QStringLiteral("not a readable .xls workbook");
        return false;
    }
    TSheetBook::RPrvt& b = RSheetAccess::book(book);
    bool ok = true;
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK
        || sheetCount > unsigned(kMaxLoadSheets)) {
        *error = QStringLiteral("not a readable .xls workbook");
        ok = false;
    }
    for (unsigned int index = 0; ok && index < sheetCount; ++index) {
        char const* name = nullptr;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_get_worksheet_name(handle, quint16(index), &name) != FREEXL_OK
            || freexl_select_active_worksheet(handle, quint16(index)) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
            *error = QStringLiteral("a sheet of the workbook cannot be read");
            ok = false;
            break;
        }
        if (quint64(rows) * cols > kMaxXlsGridCells || rows > unsigned(kMaxRows) || cols > kMaxCols) {
            *error = QStringLiteral("a sheet claims more cells than the reader takes");
            ok = false;
            break;
        }
        TSheet* const sheet = RSheetAccess::appendSheet(book, QString::fromUtf8(name ? name : ""));
        TSheet::RPrvt& d = RSheetAccess::sheet(*sheet);
        for (unsigned int r = 0; ok && r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK
                    || value.type == FREEXL_CELL_NULL)
                    continue;
                if (b.cellCount >= kMaxLoadCells) {
                    *error = QStringLiteral("the book has more cells than the reader takes");
                    ok = false;
                    break;
                }
                RCell& cell = d.touch(int(r), c);
                switch (value.type) {
                case FREEXL_CELL_INT:
                    cell.kind = CELL_NUMBER;
                    cell.number = value.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = CELL_NUMBER;
                    cell.number = value.value.double_value;
                    break;
                default:
                    cell.kind = CELL_TEXT;
                    cell.text = QString::fromUtf8(value.value.text_value ? value.value.text_value : "");
                    break;
                }
            }
        }
        if (ok && int(index) < scanned.size()) {
            for (RRange const& range : scanned[int(index)].merges)
                sheet->addMerge(range);
            for (RColWidth const& w : scanned[int(index)].widths)
                sheet->setColWidth(w.first, w.last, w.width);
        }
    }
    freexl_close(handle);
    return ok;
}

} // namespace NS_Sheet
