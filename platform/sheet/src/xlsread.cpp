// Reading .xls: FreeXL reads the cells, in a child process of its own (see
// dumpCells). It keeps no merged ranges or column widths, so our own reader
// walks the compound file and the workbook's BIFF records for them
// (MERGEDCELLS, COLINFO), for the formatted empty cells FreeXL skips (BLANK,
// MULBLANK) and for each sheet's claimed size (DIMENSION), which FreeXL
// allocates a grid for: a file whose sheets claim more cells than the reader
// takes is refused before FreeXL sees it. Every offset and count read from
// the file is checked against the bytes that are really there.

#include "sheetbook_p.h"

#include <freexl.h>

#include <QFile>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace NS_Sheet {

namespace {

// What FreeXL may allocate for one sheet's grid, in cells.
constexpr quint64 kMaxXlsGridCells = 8ULL * 1024 * 1024;

// The allocation-table marker that ends a chain. chain() stops when it reaches this value.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// Used below as the not-found value for the workbook stream's start sector. The directory search
// replaces it with the start of the first stream whose name matches.
constexpr quint32 kFreeSector = 0xFFFFFFFF;

// Reads a little-endian 16-bit value, whatever the host's byte order. The bytes 0x34 0x12 give
// 0x1234. The caller must already have checked that both bytes lie inside the buffer.
quint16 u16(char const* p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

// Reads a little-endian 32-bit value byte by byte, so neither alignment nor host byte order
// matters. All four bytes must lie inside the buffer.
quint32 u32(char const* p)
{
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 | quint32(uchar(p[3])) << 24;
}

// Holds what scanBiff gathers for one sheet substream, in BOUNDSHEET order. loadXls pairs each
// entry by position with the sheets FreeXL reports.
struct RBiffSheet
{
    // The largest rows-times-columns product claimed by any DIMENSION record of the sheet. loadXls
    // compares it with kMaxXlsGridCells before FreeXL ever runs.
    quint64 gridCells = 0;
    QVector<RRange> merges;
    QVector<RColWidth> widths;
    QVector<QPair<int, int>> blanks; // formatted empty cells (row, column), which FreeXL skips
};

// The compound (OLE2) file around the workbook stream.
class TCompoundFile
{
public:
    // Keeps only a reference to the bytes, so the array must outlive the object. In loadXls both
    // live in the same scope.
    explicit TCompoundFile(QByteArray const& bytes)
        : m_bytes(bytes)
    {
    }

    // The named stream of the root storage; false when the file is no
    // compound file, is damaged or has no such stream.
    bool stream(QStringList const& names, QByteArray* out, QString* error);

private:
    // Follows an allocation table from start and writes the visited indexes to out. It returns
    // false when an index falls outside the table or outside limit. It also returns false when the
    // walk takes more steps than the table has entries, which is how a loop is caught.
    bool chain(quint32 start, QVector<quint32> const& table, quint32 limit, QVector<quint32>* out) const;
    // Sector i starts at (i + 1) sector sizes, because the header fills the first sector-sized
    // block. With 512-byte sectors, sector 0 begins at byte 512 and sector 3 at byte 2048. The
    // result is null unless the whole sector fits in the file.
    char const* sector(quint32 index) const
    {
        qint64 const offset = (qint64(index) + 1) << m_shift;
        if (offset + m_sectorSize > m_bytes.size())
            return nullptr;
        return m_bytes.constData() + offset;
    }

    QByteArray const& m_bytes;
    // These defaults hold only until stream() reads the real sector size from the header.
    int m_shift = 9;
    qint64 m_sectorSize = 512;
};

bool TCompoundFile::chain(quint32 start, QVector<quint32> const& table, quint32 limit, QVector<quint32>* out) const
{
    out->clear();
    quint32 current = start;
    while (current != kEndOfChain) {
        // Example: with a table of 4 entries where 1 points to 2 and 2 back to 1, the walk appends
        // 1, 2, 1, 2. The fifth step finds out already 4 long and fails.
        if (current >= quint32(table.size()) || current >= limit || out->size() >= table.size())
            return false; // outside the table, or a loop
        out->append(current);
        current = table[int(current)];
    }
    return true;
}

bool TCompoundFile::stream(QStringList const& names, QByteArray* out, QString* error)
{
    static char const magic[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    // The header is 512 bytes for either sector size, so a shorter file cannot be a compound file.
    // The first eight bytes must be the compound-file signature.
    if (m_bytes.size() < 512 || std::memcmp(m_bytes.constData(), magic, 8) != 0) {
        *error = QStringLiteral("not an .xls file");
        return false;
    }
    char const* const h = m_bytes.constData();
    // Header offset 0x1E holds the sector size as a power of two. Only 9 (512 bytes) and 12 (4096
    // bytes) are accepted, so every shift below stays small.
    quint16 const shift = u16(h + 0x1E);
    if (shift != 9 && shift != 12) {
        *error = QStringLiteral("the file's sector size is not valid");
        return false;
    }
    m_shift = shift;
    m_sectorSize = qint64(1) << shift;
    // Counts the whole sectors after the header; a trailing partial sector is not counted.
    // Example: 5000 bytes with 512-byte sectors give (5000 - 512) >> 9 = 8. Every sector index
    // below is checked against this count.
    quint32 const sectorCount = quint32((m_bytes.size() - m_sectorSize) >> shift);
    // The number of 4-byte table entries per sector: 128 or 1024.
    quint32 const perSector = quint32(m_sectorSize / 4);

    // The sectors holding the allocation table: 109 in the header, the rest
    // in a chain of extension sectors.
    QVector<quint32> fatSectors;
    // Header entries that point past the file, including the free and end markers, are dropped.
    // fatSectors therefore holds only sectors that exist.
    for (int i = 0; i < 109; ++i) {
        quint32 const s = u32(h + 0x4C + 4 * i);
        if (s < sectorCount)
            fatSectors.append(s);
    }
    quint32 difat = u32(h + 0x44);
    // An extension sector holds perSector - 1 table-sector indexes, and its last slot holds the
    // next extension sector. Counting steps caps the walk at sectorCount, so a loop of extension
    // sectors still ends.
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
        // The table needs at most one entry per sector of the file. Once that many are read,
        // further table sectors are not read.
        if (quint32(fat.size()) >= sectorCount)
            break;
        char const* const p = sector(s);
        for (quint32 i = 0; p && i < perSector; ++i)
            fat.append(u32(p + 4 * i));
    }
    // Trims the table to the file's sector count, since the last table sector read can overshoot.
    if (fat.size() > int(sectorCount))
        fat.resize(int(sectorCount));

    QVector<quint32> dirChain;
    // Header offset 0x30 holds the first directory sector. An empty chain means there is not even
    // a root entry.
    if (!chain(u32(h + 0x30), fat, sectorCount, &dirChain) || dirChain.isEmpty()) {
        *error = QStringLiteral("the file's directory is damaged");
        return false;
    }
    // Header offset 0x38 holds the size below which a stream is stored in the mini stream instead
    // of in regular sectors.
    quint32 const cutoff = u32(h + 0x38);
    quint32 rootStart = kEndOfChain;
    quint64 rootSize = 0;
    quint32 found = kFreeSector;
    quint64 foundSize = 0;
    int entryIndex = 0;
    // Directory entries are 128 bytes each: four to a 512-byte sector, 32 to a 4096-byte one.
    // entryIndex counts them across the whole chain, so only the very first entry can be taken as
    // the root.
    for (quint32 const s : dirChain) {
        char const* const p = sector(s);
        for (qint64 off = 0; p && off + 128 <= m_sectorSize; off += 128, ++entryIndex) {
            char const* const e = p + off;
            int const nameBytes = u16(e + 0x40);
            quint8 const type = quint8(e[0x42]);
            // Entries in use hold a name of at most 32 UTF-16 units with its
            // terminator; FreeXL trusts this length, so a longer one is
            // refused here.
            if (type > 5 || nameBytes > 64 || nameBytes % 2 != 0) {
                *error = QStringLiteral("the file's directory is damaged");
                return false;
            }
            // Offset 0x78 holds the low 32 bits of the entry's size, and 0x74 holds its first
            // sector.
            quint64 const size = u32(e + 0x78);
            // The root entry's start and size locate the mini stream that small streams are cut
            // from.
            if (entryIndex == 0 && type == 5) {
                rootStart = u32(e + 0x74);
                rootSize = size;
                continue;
            }
            // Only stream entries (type 2) that have a name are compared. Once found is set, later
            // entries are passed over, so the first matching entry wins.
            if (type != 2 || nameBytes < 2 || found != kFreeSector)
                continue;
            // The length counts bytes, terminator included. "Workbook" is 8 units stored as 18
            // bytes, so 18 / 2 - 1 = 8 characters are read.
            QString const name = QString::fromUtf16(reinterpret_cast<char16_t const*>(e), nameBytes / 2 - 1);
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
    // A stream cannot be longer than the file that holds it. Checking this first bounds the
    // reserve below by the file's size.
    if (foundSize > quint64(m_bytes.size())) {
        *error = QStringLiteral("the workbook stream is longer than the file");
        return false;
    }

    out->clear();
    out->reserve(int(foundSize));
    // A stream of cutoff bytes or more is read from regular sectors through the main table.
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
            // The last sector gives only what remains of the stream. A 1300-byte stream in
            // 512-byte sectors takes 512, 512 and then 276 bytes.
            out->append(p, int(qMin<quint64>(quint64(m_sectorSize), foundSize - quint64(out->size()))));
        }
    } else {
        // Small streams live in 64-byte pieces of the root's mini stream.
        QVector<quint32> miniFatChain;
        QVector<quint32> rootChain;
        // The mini table is itself chained in regular sectors. The mini stream is the chain that
        // starts at the root entry.
        if (!chain(u32(h + 0x3C), fat, sectorCount, &miniFatChain) || !chain(rootStart, fat, sectorCount, &rootChain)) {
            *error = QStringLiteral("the workbook stream is damaged");
            return false;
        }
        QVector<quint32> miniFat;
        for (quint32 const s : miniFatChain) {
            char const* const p = sector(s);
            for (quint32 i = 0; p && i < perSector; ++i)
                miniFat.append(u32(p + 4 * i));
        }
        // Counts the pieces that really exist, bounded both by the root's claimed size and by the
        // sectors its chain has. Any piece index below miniCount therefore maps to a sector inside
        // rootChain.
        quint32 const miniCount =
            quint32(qMin<quint64>(rootSize / 64, quint64(rootChain.size()) * (m_sectorSize / 64)));
        QVector<quint32> pieces;
        if (!chain(found, miniFat, miniCount, &pieces)) {
            *error = QStringLiteral("the workbook stream is damaged");
            return false;
        }
        for (quint32 const piece : pieces) {
            if (quint64(out->size()) >= foundSize)
                break;
            // Converts a piece number into a byte offset in the mini stream, then into a sector
            // and an offset within it. With 512-byte sectors, piece 10 starts at byte 640, which
            // is rootChain[1] at offset 128.
            qint64 const at = qint64(piece) * 64;
            char const* const p = sector(rootChain[int(at >> m_shift)]);
            if (!p)
                break;
            out->append(p + (at & (m_sectorSize - 1)), int(qMin<quint64>(64, foundSize - quint64(out->size()))));
        }
    }
    // A chain that ended early, or a sector missing from the file, leaves out short. Only an exact
    // match with the claimed size is accepted.
    if (quint64(out->size()) != foundSize) {
        *error = QStringLiteral("the workbook stream is shorter than it claims");
        return false;
    }
    return true;
}

// The per-sheet records of a BIFF8 workbook stream.
bool scanBiff(QByteArray const& stream, QVector<RBiffSheet>* sheets, QString* error)
{
    // Every BIFF record is a 2-byte type, a 2-byte body length and then the body. The length is at
    // most 65535, so pos + 4 + len cannot overflow.
    char const* const data = stream.constData();
    qint64 const size = stream.size();
    QVector<quint32> starts;
    // The globals: every BOUNDSHEET names where its sheet's records begin.
    for (qint64 pos = 0; pos + 4 <= size;) {
        quint16 const type = u16(data + pos);
        quint16 const len = u16(data + pos + 2);
        // A record that runs past the stream ends the walk instead of failing it. What was found
        // up to that point is kept.
        if (pos + 4 + len > size)
            break;
        // A BOUNDSHEET (0x0085) body begins with the stream offset of its sheet's BOF record. The
        // rest of the body is not needed here.
        if (type == 0x0085 && len >= 4) {
            if (starts.size() >= kMaxLoadSheets) {
                *error = QStringLiteral("the book has more sheets than the reader takes");
                return false;
            }
            starts.append(u32(data + pos + 4));
        }
        // 0x000A is the EOF record.
        if (type == 0x000A)
            break; // end of the globals
        pos += 4 + len;
    }
    // An offset past the end of the stream yields a sheet with nothing in it, because the inner
    // loop's condition fails at once. That sheet is still appended, so positions stay aligned with
    // BOUNDSHEET order.
    for (quint32 const start : starts) {
        RBiffSheet sheet;
        // depth counts open BOF (0x0809) records. It is 1 inside the sheet itself and 2 or more
        // inside an embedded substream.
        int depth = 0;
        for (qint64 pos = start; pos + 4 <= size;) {
            quint16 const type = u16(data + pos);
            quint16 const len = u16(data + pos + 2);
            if (pos + 4 + len > size)
                break;
            char const* const body = data + pos + 4;
            // pos advances before the record is handled, so each continue below moves on to the
            // next record.
            pos += 4 + len;
            if (type == 0x0809) {
                ++depth;
                continue;
            }
            if (type == 0x000A) {
                // The EOF that closes the sheet's own BOF ends it. So does an EOF that comes
                // before any BOF.
                if (--depth <= 0)
                    break;
                continue;
            }
            if (depth != 1)
                continue; // an embedded chart's records
            // A BIFF8 DIMENSION body holds u32 first row, u32 last row plus one, u16 first column
            // and u16 last column plus one. Multiplying the two "plus one" values counts cells
            // from A1: 1000 rows by 20 columns give 20000. A u32 times a u16 cannot overflow 64
            // bits.
            if (type == 0x0200 && len >= 12) {
                quint64 const rows = u32(body + 4);
                quint64 const cols = u16(body + 10);
                sheet.gridCells = qMax(sheet.gridCells, rows * cols);
            } else if (type == 0x00E5 && len >= 2) {
                // MERGEDCELLS holds a u16 count followed by 8 bytes per range. The count is capped
                // to what the body holds: a length of 18 holds (18 - 2) / 8 = 2 ranges, even if
                // the count says 10.
                int const count = qMin<int>(u16(body), (len - 2) / 8);
                for (int i = 0; i < count && sheet.merges.size() < kMaxLoadMerges; ++i) {
                    char const* const r = body + 2 + 8 * i;
                    RRange range{u16(r), u16(r + 2), u16(r + 4), u16(r + 6)};
                    // A range whose first row or column lies past its last is dropped.
                    if (range.rowFirst <= range.rowLast && range.colFirst <= range.colLast)
                        sheet.merges.append(range);
                }
            } else if (type == 0x0201 && len >= 6) {
                // A BLANK body holds row, column and format index; only the position is kept.
                if (sheet.blanks.size() < kMaxLoadCells)
                    sheet.blanks.append(qMakePair(int(u16(body)), int(u16(body + 2))));
            } else if (type == 0x00BE && len >= 6) {
                // Row, first column, one format per cell, last column.
                int const row = u16(body);
                int const first = u16(body + 2);
                // In MULBLANK the last column is the final u16, and the (len - 6) / 2 values
                // before it are one format index per cell. The last column is capped to that
                // count. A length of 12 holds 3 formats, so from first column 4 the last is at
                // most 6, even if the record says 10.
                int const last = qMin<int>(u16(body + len - 2), first + (len - 6) / 2 - 1);
                for (int col = first; col <= last && sheet.blanks.size() < kMaxLoadCells; ++col)
                    sheet.blanks.append(qMakePair(row, col));
            } else if (type == 0x007D && len >= 6) {
                // COLINFO holds first column, last column and width in 1/256 of a character, so
                // 2560 becomes 10.0. Columns past 255 are cut, and at most 256 entries are kept
                // per sheet.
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

namespace {

// FreeXL runs in a child process: it is not safe against damaged files, and
// whatever it does to its memory then stays in the child. The child sends
// the cells through a pipe as records:
//   'S' u32 length, name (UTF-8)                 a new sheet
//   'N' u32 row, u16 column, 8-byte double       a number cell
//   'T' u32 row, u16 column, u32 length, UTF-8   a text cell
//   'E'                                          the end
//   'X' u32 length, message (UTF-8)              a failure
// The parent checks every record as outside input.

constexpr int kChildWaitMs = 60000;

// Writes all bytes, retrying after a signal interrupt and after short writes. It returns false on
// any other error or on a zero-byte write, for example when the parent has closed its end.
bool writeAll(int fd, void const* data, size_t size)
{
    auto const* p = static_cast<char const*>(data);
    while (size > 0) {
        ssize_t const n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Batches records so the child makes few write calls. put writes only once 64 KiB have gathered,
// so flush must be called at the end or the tail is lost. The descriptor is not closed here.
struct TRecordOut
{
    int fd;
    QByteArray buffer;
    bool put(char tag, QByteArray const& body = QByteArray())
    {
        buffer.append(tag);
        buffer.append(body);
        if (buffer.size() < 65536)
            return true;
        return flush();
    }
    bool flush()
    {
        bool const ok = writeAll(fd, buffer.constData(), size_t(buffer.size()));
        buffer.clear();
        return ok;
    }
};

// Uses host byte order. Child and parent are the same program on the same machine, and the parent
// reads the value back with memcpy, so both agree.
QByteArray u32Bytes(quint32 value)
{
    return QByteArray(reinterpret_cast<char const*>(&value), 4);
}

// The child's work: every cell of every sheet, within the reader's limits.
int dumpCells(char const* path, int fd)
{
    TRecordOut out{fd, QByteArray()};
    // Sends the reason as an 'X' record and flushes everything buffered before it. It returns 1,
    // an exit status loadXls treats as failure.
    auto const failWith = [&out](char const* why) {
        QByteArray const text(why);
        out.put('X', u32Bytes(quint32(text.size())) + text);
        out.flush();
        return 1;
    };
    void const* handle = nullptr;
    if (freexl_open(path, &handle) != FREEXL_OK)
        return failWith("not a readable .xls workbook");
    unsigned int sheetCount = 0;
    // A workbook with more sheets than the reader takes is refused before any sheet is read.
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK ||
        sheetCount > unsigned(kMaxLoadSheets))
        return failWith("not a readable .xls workbook");
    qint64 cells = 0;
    for (unsigned int index = 0; index < sheetCount; ++index) {
        char const* name = nullptr;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_get_worksheet_name(handle, quint16(index), &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, quint16(index)) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
            return failWith("a sheet of the workbook cannot be read");
        // FreeXL's own view of the dimensions is checked again here, since it may differ from what
        // scanBiff read. The product is taken in 64 bits, so rows * cols cannot wrap.
        if (quint64(rows) * cols > kMaxXlsGridCells || rows > unsigned(kMaxRows) || cols > kMaxCols)
            return failWith("a sheet claims more cells than the reader takes");
        QByteArray const sheetName(name ? name : "");
        if (!out.put('S', u32Bytes(quint32(sheetName.size())) + sheetName))
            return 1;
        // Walks every position of the reported grid. Empty positions are skipped and are not
        // counted.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK || value.type == FREEXL_CELL_NULL)
                    continue;
                // The count runs across all sheets, matching the book-wide limit the parent
                // applies.
                if (++cells > kMaxLoadCells)
                    return failWith("the book has more cells than the reader takes");
                // The record body is a u32 row, a u16 column and then the value.
                QByteArray body = u32Bytes(r);
                body.append(reinterpret_cast<char const*>(&c), 2);
                bool ok = true;
                if (value.type == FREEXL_CELL_INT || value.type == FREEXL_CELL_DOUBLE) {
                    // Integers are sent as doubles, so one 'N' record type serves both kinds.
                    double const number =
                        value.type == FREEXL_CELL_INT ? double(value.value.int_value) : value.value.double_value;
                    body.append(reinterpret_cast<char const*>(&number), 8);
                    ok = out.put('N', body);
                } else {
                    // Every other non-null cell type is sent as text, with a null text_value sent
                    // as empty.
                    QByteArray const text(value.value.text_value ? value.value.text_value : "");
                    body.append(u32Bytes(quint32(text.size())));
                    body.append(text);
                    ok = out.put('T', body);
                }
                // A failed write means the parent has stopped reading. No 'X' record could reach
                // it, so the child just exits with 1.
                if (!ok)
                    return 1;
            }
        }
    }
    freexl_close(handle);
    // 'E' is sent only after every sheet has been read. loadXls requires it together with exit
    // status 0.
    out.put('E');
    return out.flush() ? 0 : 1;
}

// Reads the child's records with a time limit.
class TRecordIn
{
public:
    TRecordIn(int fd, pid_t child)
        : m_fd(fd)
        , m_child(child)
    {
    }
    // Reads until size bytes are buffered, then copies them out. Consumed bytes are dropped from
    // the front only when more must be read. Each wait has its own kChildWaitMs limit; if poll
    // reports nothing in that time, or fails, the child is killed and timedOut is set. A read of
    // zero bytes means the child has closed its end.
    bool take(void* out, int size)
    {
        while (m_buffer.size() - m_pos < size) {
            if (m_pos > 0) {
                m_buffer.remove(0, m_pos);
                m_pos = 0;
            }
            pollfd waiting{m_fd, POLLIN, 0};
            int const ready = ::poll(&waiting, 1, kChildWaitMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0) {
                ::kill(m_child, SIGKILL);
                timedOut = true;
                return false;
            }
            char chunk[65536];
            ssize_t const n = ::read(m_fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            m_buffer.append(chunk, int(n));
        }
        std::memcpy(out, m_buffer.constData() + m_pos, size_t(size));
        m_pos += size;
        return true;
    }
    // Reads a u32 length and then that many UTF-8 bytes. The length is checked against limit
    // before anything is allocated, so a false length cannot force a huge buffer. fromUtf8
    // replaces invalid sequences instead of refusing them.
    bool takeText(QString* text, quint32 limit)
    {
        quint32 size = 0;
        if (!take(&size, 4) || size > limit)
            return false;
        QByteArray bytes(int(size), Qt::Uninitialized);
        if (size > 0 && !take(bytes.data(), int(size)))
            return false;
        *text = QString::fromUtf8(bytes);
        return true;
    }
    // loadXls reads this to choose its error message.
    bool timedOut = false;

private:
    int m_fd;
    pid_t m_child;
    QByteArray m_buffer;
    int m_pos = 0;
};

} // namespace

bool loadXls(TSheetBook& book, QString const& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > kMaxXlsFileBytes) {
        *error = QStringLiteral("the file is larger than the reader takes");
        return false;
    }
    QByteArray const bytes = file.readAll();
    file.close();

    QByteArray stream;
    TCompoundFile compound(bytes);
    // "Workbook" is the BIFF8 stream name and "Book" an older one. Both are matched without regard
    // to case.
    if (!compound.stream({QStringLiteral("Workbook"), QStringLiteral("Book")}, &stream, error))
        return false;
    QVector<RBiffSheet> scanned;
    if (!scanBiff(stream, &scanned, error))
        return false;
    // This check runs before the child starts, because FreeXL allocates each sheet's grid from its
    // claimed size.
    for (RBiffSheet const& s : scanned) {
        if (s.gridCells > kMaxXlsGridCells) {
            *error = QStringLiteral("a sheet claims more cells than the reader takes");
            return false;
        }
    }

    // Encoded before fork, so the child only passes ready bytes to FreeXL.
    QByteArray const nativePath = QFile::encodeName(path);
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of any program this process later executes.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("no pipe for the .xls reader");
        return false;
    }
    pid_t const child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        *error = QStringLiteral("the .xls reader cannot be started");
        return false;
    }
    // The child keeps only the write end. _exit ends it without running exit handlers or
    // destructors inherited from the parent. The parent then closes its own copy of the write end,
    // so the child's exit reaches the parent as end of input.
    if (child == 0) {
        ::close(fds[0]);
        ::_exit(dumpCells(nativePath.constData(), fds[1]));
    }
    ::close(fds[1]);

    TSheetBook::RPrvt& b = RSheetAccess::book(book);
    TRecordIn in(fds[0], child);
    TSheet* sheet = nullptr;
    int sheetIndex = -1;
    bool ended = false;
    QString failure;
    // Any record that is unknown, out of order, out of range or cut short ends the loop. ended
    // then stays false, so the load fails.
    for (;;) {
        char tag = 0;
        if (!in.take(&tag, 1))
            break;
        if (tag == 'E') {
            ended = true;
            break;
        }
        if (tag == 'X') {
            // The message is capped at 1024 bytes. If it cannot be read, failure stays empty and a
            // general message is used instead.
            in.takeText(&failure, 1024);
            break;
        }
        if (tag == 'S') {
            QString name;
            if (b.sheets.size() >= size_t(kMaxLoadSheets) || !in.takeText(&name, 1024))
                break;
            sheet = RSheetAccess::appendSheet(book, name);
            ++sheetIndex;
            continue;
        }
        quint32 row = 0;
        quint16 col = 0;
        // A cell record before any 'S' record ends reading, as does a cell outside the limits or
        // beyond the book's cell count.
        if ((tag != 'N' && tag != 'T') || !sheet || !in.take(&row, 4) || !in.take(&col, 2) ||
            row >= quint32(kMaxRows) || col >= kMaxCols || b.cellCount >= kMaxLoadCells)
            break;
        RCell& cell = RSheetAccess::sheet(*sheet).touch(int(row), col);
        if (tag == 'N') {
            double number = 0;
            if (!in.take(&number, 8))
                break;
            // A NaN or an infinity is never stored as a number; the cell becomes a text cell
            // instead.
            cell.kind = std::isfinite(number) ? CELL_NUMBER : CELL_TEXT;
            cell.number = std::isfinite(number) ? number : 0;
        } else {
            // The limit allows up to four UTF-8 bytes for each character a cell may hold.
            if (!in.takeText(&cell.text, quint32(kMaxCellText) * 4))
                break;
            cell.kind = CELL_TEXT;
        }
    }
    ::close(fds[0]);
    // The child is reaped in every case, including after a kill, and the wait is retried when a
    // signal interrupts it.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Success needs both the 'E' record and a normal exit with status 0. A child that sent 'E' and
    // then crashed still fails the load.
    bool const clean = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!clean) {
        if (!failure.isEmpty())
            *error = failure;
        else if (in.timedOut)
            *error = QStringLiteral("the .xls reader did not finish in time");
        else
            *error = QStringLiteral("not a readable .xls workbook");
        return false;
    }

    // Scanned sheets are paired with the book's sheets by position, and only as far as both lists
    // reach.
    for (int index = 0; index < book.sheetCount() && index < scanned.size(); ++index) {
        TSheet* const target = book.sheet(index);
        TSheet::RPrvt& d = RSheetAccess::sheet(*target);
        for (auto const& blank : scanned[index].blanks) {
            // Blanks only fill positions FreeXL left empty, so a value is never replaced by a
            // blank. Positions outside the limits are skipped.
            if (blank.first >= kMaxRows || blank.second >= kMaxCols || d.find(blank.first, blank.second))
                continue;
            if (b.cellCount >= kMaxLoadCells) {
                *error = QStringLiteral("the book has more cells than the reader takes");
                return false;
            }
            d.touch(blank.first, blank.second).kind = CELL_BLANK;
        }
        for (RRange const& range : scanned[index].merges)
            target->addMerge(range);
        for (RColWidth const& w : scanned[index].widths)
            target->setColWidth(w.first, w.last, w.width);
    }
    return true;
}

} // namespace NS_Sheet
