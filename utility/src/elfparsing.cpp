/*
 * Reads a 32-bit ELF image from a byte array into a header, lists of program headers, section
 * headers and symbols, and copies of the section-name and symbol-name string tables. parsing() is
 * the entry point: it empties the lists, runs doParsing(), which throws a message text at the
 * first malformed field, and turns any throw into a returned error after emptying the lists again.
 * Every offset taken from the file is checked through TElfBytes before it is read. display() and
 * pickupVariant() only read what parsing() stored, and the lists stay empty until a parse
 * succeeds.
 */
#include <quillon/elfparsing.h>

#include <QDebug>
#include <QLoggingCategory>
#include <QtEndian>

#include <cstring>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.utility.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.utility", QtInfoMsg)
} // namespace

namespace NS_UTLib {

namespace {

// Byte sizes of the ELF32 file header, program header, section header and symbol entry; each read
// below takes exactly this many bytes, whatever entry size the file states.
constexpr int kHeaderSize = 52;
constexpr int kPhdrSize = 32;
constexpr int kShdrSize = 40;
constexpr int kSymSize = 16;

// The ELF SHT_SYMTAB and SHT_STRTAB section types and the STT_OBJECT symbol type.
constexpr unsigned int kTypeSymbolTable = 2;
constexpr unsigned int kTypeStringTable = 3;
constexpr unsigned char kSymbolObject = 1;

// The bytes being read, with every access checked against their end.
class TElfBytes
{
public:
    TElfBytes(unsigned char const* data, int size)
        : m_data(data)
        , m_size(quint64(size))
    {
    }

    // Written as a subtraction so a large offset plus length cannot wrap around: with m_size 100,
    // holds(90, 16) fails because 16 > 10, while holds(100, 0) succeeds.
    bool holds(quint64 offset, quint64 length) const { return offset <= m_size && length <= m_size - offset; }
    unsigned char const* at(quint64 offset) const { return m_data + offset; }

private:
    unsigned char const* m_data;
    quint64 m_size;
};

// Fields are always read little-endian, whatever EI_DATA says; callers check the range first.
unsigned short u16(unsigned char const* at, int offset)
{
    return qFromLittleEndian<quint16>(at + offset);
}

unsigned int u32(unsigned char const* at, int offset)
{
    return qFromLittleEndian<quint32>(at + offset);
}

// The zero-ended text at `offset` of a string table, Latin-1; false when
// the offset lies beyond the table.
bool nameAt(QByteArray const& table, unsigned int offset, QString& name)
{
    // An empty table rejects every offset, so names stay blank when the file had no such table.
    if (offset >= unsigned(table.size()))
        return false;
    char const* start = table.constData() + offset;
    // qstrnlen stops at the table end, so a name without a terminating zero runs to the end of the
    // table and no further.
    name = QString::fromLatin1(start, int(qstrnlen(start, uint(table.size()) - offset)));
    return true;
}

// The field name is padded to 12 columns, e.g. "e_type      :exe"; longer names are not cut.
QString textLine(QString const& field, QString const& text)
{
    return QStringLiteral("%1:%2").arg(field.leftJustified(12, QLatin1Char(' ')), text);
}

QString decLine(QString const& field, quint64 value)
{
    return QStringLiteral("%1:%2").arg(field.leftJustified(12, QLatin1Char(' ')), QString::number(value));
}

QString hexLine(QString const& field, unsigned int value)
{
    // The first arg fills %1 with the padded name, the second fills %2 with eight zero-padded
    // lowercase hex digits: 0x1a2b prints as "0x00001a2b".
    return QStringLiteral("%1:0x%2").arg(field.leftJustified(12, QLatin1Char(' '))).arg(value, 8, 16, QLatin1Char('0'));
}

} // namespace

TELFParsing::TELFParsing()
    : m_header(new Elf32_Ehdr)
{
    // Zeroed so display() can run before any parsing and print zeros.
    std::memset(m_header, 0, sizeof(Elf32_Ehdr));
}

TELFParsing::~TELFParsing()
{
    clear();
    delete m_header;
}

// Frees everything doParsing() allocated; the header struct keeps whatever fields were last read.
void TELFParsing::clear()
{
    qDeleteAll(m_programHeaders);
    m_programHeaders.clear();
    qDeleteAll(m_sectionHeaders);
    m_sectionHeaders.clear();
    qDeleteAll(m_symbols);
    m_symbols.clear();
    m_sectionNames.clear();
    m_symbolNames.clear();
}

QString TELFParsing::parsing(QByteArray const& bytes)
{
    clear();
    try {
        doParsing(reinterpret_cast<unsigned char const*>(bytes.constData()), bytes.size());
    } catch (QString const& error) {
        // A rejected file leaves no half-read tables behind.
        clear();
        return error;
    } catch (...) {
        clear();
        return tr("unkonw error");
    }
    return QString();
}

// Each list item is appended right after allocation, so a throw at any later point leaves it owned
// by a list that parsing() then clears.
void TELFParsing::doParsing(unsigned char const* data, int size)
{
    // After this check every header read below is in range without TElfBytes.
    if (size < kHeaderSize)
        throw QStringLiteral("size error 0");
    const TElfBytes bytes(data, size);

    Elf32_Ehdr& h = *m_header;
    std::memcpy(h.e_ident, data, 16);
    h.e_type = u16(data, 16);
    h.e_machine = u16(data, 18);
    h.e_version = u32(data, 20);
    h.e_entry = u32(data, 24);
    h.e_phoff = u32(data, 28);
    h.e_shoff = u32(data, 32);
    h.e_flags = u32(data, 36);
    h.e_ehsize = u16(data, 40);
    h.e_phentsize = u16(data, 42);
    h.e_phnum = u16(data, 44);
    h.e_shentsize = u16(data, 46);
    h.e_shnum = u16(data, 48);
    h.e_shstrndx = u16(data, 50);

    // With entry size 0 every header would be the same bytes read again.
    if (h.e_phnum != 0 && h.e_phentsize == 0)
        throw tr("program headers have entry size 0");
    if (h.e_shnum != 0 && h.e_shentsize == 0)
        throw tr("section headers have entry size 0");

    // Example: e_phoff 52 and e_phentsize 32 put header 2 at 52 + 2*32 = 116, which needs a file
    // of at least 148 bytes. An entry size below 32 makes entries overlap.
    for (int i = 0; i < h.e_phnum; ++i) {
        const quint64 offset = quint64(h.e_phoff) + quint64(i) * h.e_phentsize;
        if (!bytes.holds(offset, kPhdrSize))
            throw tr("program header %1 lies outside the file").arg(i);
        unsigned char const* at = bytes.at(offset);
        Elf32_Phdr* p = new Elf32_Phdr;
        m_programHeaders.append(p);
        p->p_type = u32(at, 0);
        p->p_offset = u32(at, 4);
        p->p_vaddr = u32(at, 8);
        p->p_paddr = u32(at, 12);
        p->p_filesz = u32(at, 16);
        p->p_memsz = u32(at, 20);
        p->p_flags = u32(at, 24);
        p->p_align = u32(at, 28);
    }

    // At most as many symbols as the file has room for, whatever the
    // tables claim: overlapping or repeated tables cannot multiply them.
    const int symbolRoom = size / kSymSize;
    // The string tables are copied once, after the walk: a file naming the
    // same large table thousands of times costs no more than one copy.
    Elf32_Shdr const* sectionNames = nullptr;
    // Both point into structs owned by m_sectionHeaders, which stay alive until the copies below
    // are made.
    Elf32_Shdr const* symbolNames = nullptr;
    for (int j = 0; j < h.e_shnum; ++j) {
        const quint64 offset = quint64(h.e_shoff) + quint64(j) * h.e_shentsize;
        if (!bytes.holds(offset, kShdrSize))
            throw tr("section header %1 lies outside the file").arg(j);
        unsigned char const* at = bytes.at(offset);
        Elf32_Shdr* s = new Elf32_Shdr;
        m_sectionHeaders.append(s);
        s->sh_name = u32(at, 0);
        s->sh_type = u32(at, 4);
        s->sh_flags = u32(at, 8);
        s->sh_addr = u32(at, 12);
        s->sh_offset = u32(at, 16);
        s->sh_size = u32(at, 20);
        s->sh_link = u32(at, 24);
        s->sh_info = u32(at, 28);
        s->sh_addralign = u32(at, 32);
        s->sh_entsize = u32(at, 36);

        // The e_shstrndx section is tested first so it is never taken as the symbol string table
        // or a symbol table, even with type 3. An index at or beyond e_shnum matches nothing and
        // section names stay blank.
        const bool names = j == h.e_shstrndx;
        const bool strings = !names && s->sh_type == kTypeStringTable;
        // An empty symbol table is skipped before the bounds check, so its offset may lie
        // anywhere.
        const bool symbols = !names && !strings && s->sh_type == kTypeSymbolTable && s->sh_size != 0;
        if (!names && !strings && !symbols)
            continue;
        // Only sections read later are checked; others may point outside the file.
        if (!bytes.holds(s->sh_offset, s->sh_size))
            throw tr("section %1 lies outside the file").arg(j);
        if (names) {
            sectionNames = s;
            continue;
        }
        if (strings) {
            symbolNames = s; // a later one replaces an earlier one
            continue;
        }
        // With entry size 0, k would never advance.
        if (s->sh_entsize == 0)
            throw tr("symbol table %1 has entry size 0").arg(j);
        // An entry size below 16 makes symbols overlap; each still reads 16 bytes.
        for (quint64 k = 0; k < s->sh_size; k += s->sh_entsize) {
            const quint64 symOffset = quint64(s->sh_offset) + k;
            if (!bytes.holds(symOffset, kSymSize))
                throw tr("a symbol of section %1 lies outside the file").arg(j);
            // Example: a 1000-byte file allows at most 62 symbols across all symbol tables
            // together.
            if (m_symbols.size() >= symbolRoom)
                throw tr("symbol table %1 holds more symbols than the file has room for").arg(j);
            unsigned char const* sat = bytes.at(symOffset);
            Elf32_Sym* sym = new Elf32_Sym;
            m_symbols.append(sym);
            sym->st_name = u32(sat, 0);
            sym->st_value = u32(sat, 4);
            sym->st_size = u32(sat, 8);
            sym->st_info = sat[12];
            sym->st_other = sat[13];
            sym->st_shndx = u16(sat, 14);
        }
    }
    // The int cast cannot overflow: holds() already limited sh_size to the file size, which is an
    // int.
    auto copyOf = [&](Elf32_Shdr const* s) {
        return QByteArray(reinterpret_cast<char const*>(bytes.at(s->sh_offset)), int(s->sh_size));
    };
    if (sectionNames)
        m_sectionNames = copyOf(sectionNames);
    if (symbolNames)
        m_symbolNames = copyOf(symbolNames);
}

void TELFParsing::pickupVariant(void (*callback)(QString const&, unsigned int, int, void*), void* context) const
{
    for (Elf32_Sym const* sym : m_symbols) {
        QString name;
        // Keeps object symbols (low four bits of st_info equal to 1) whose name offset lies inside
        // the symbol string table; all others are skipped without error.
        if ((sym->st_info & 0x0F) != kSymbolObject || !nameAt(m_symbolNames, sym->st_name, name))
            continue;
        callback(name, sym->st_value, int(sym->st_size), context);
    }
}

// The callback gets each line with true for a title and false for a field line, in order: file
// header, each program header, each section header.
void TELFParsing::display(void (*callback)(QString const&, bool, void*), void* context) const
{
    Elf32_Ehdr const& h = *m_header;
    auto line = [&](QString const& text) { callback(text, false, context); };

    callback(QStringLiteral("ELF HEADER"), true, context);
    line(hexLine(QStringLiteral("MAG0"), h.e_ident[0]));
    line(textLine(QStringLiteral("MAG1~3"), QString::fromLatin1(reinterpret_cast<char const*>(h.e_ident + 1), 3)));
    const unsigned char elfClass = h.e_ident[4];
    // Any byte other than 1 or 2 prints ERROR; a 64-bit class only changes this label, as all
    // fields were read at 32-bit offsets.
    line(textLine(QStringLiteral("EI_CLASS"), elfClass == 1   ? QStringLiteral("32BIT")
                                              : elfClass == 2 ? QStringLiteral("64BIT")
                                                              : QStringLiteral("ERROR")));
    const unsigned char encoding = h.e_ident[5];
    line(textLine(QStringLiteral("EI_DATA"), encoding == 1   ? QStringLiteral("LSB")
                                             : encoding == 2 ? QStringLiteral("MSB")
                                                             : QStringLiteral("ERROR")));
    line(decLine(QStringLiteral("EI_VERSION"), h.e_ident[6]));
    line(decLine(QStringLiteral("EI_PAD"), h.e_ident[7]));
    // Shared objects, core files and any other type print n/a.
    line(textLine(QStringLiteral("e_type"), h.e_type == 2   ? QStringLiteral("exe")
                                            : h.e_type == 1 ? QStringLiteral("obj")
                                                            : QStringLiteral("n/a")));
    line(hexLine(QStringLiteral("e_machine"), h.e_machine));
    line(decLine(QStringLiteral("e_version"), h.e_version));
    line(hexLine(QStringLiteral("e_entry"), h.e_entry));
    line(decLine(QStringLiteral("e_phoff"), h.e_phoff));
    line(decLine(QStringLiteral("e_shoff"), h.e_shoff));
    line(hexLine(QStringLiteral("e_flags"), h.e_flags));
    line(decLine(QStringLiteral("e_ehsize"), h.e_ehsize));
    line(decLine(QStringLiteral("e_phentsize"), h.e_phentsize));
    line(decLine(QStringLiteral("e_phnum"), h.e_phnum));
    line(decLine(QStringLiteral("e_shentsize"), h.e_shentsize));
    line(decLine(QStringLiteral("e_shnum"), h.e_shnum));
    line(decLine(QStringLiteral("e_shstrndx"), h.e_shstrndx));

    // The title's count comes from the header while the loop walks the parsed list, so after a
    // failed parse the title can name entries that are not printed.
    callback(QStringLiteral("PROGRAM HEADER, %1 * %2 BYTE").arg(h.e_phnum).arg(h.e_phentsize), true, context);
    for (int i = 0; i < m_programHeaders.size(); ++i) {
        Elf32_Phdr const& p = *m_programHeaders.at(i);
        line(QStringLiteral("PROGRAM HEAD %1").arg(i));
        line(decLine(QStringLiteral("p_type"), p.p_type));
        line(decLine(QStringLiteral("p_offset"), p.p_offset));
        line(hexLine(QStringLiteral("p_vaddr"), p.p_vaddr));
        line(hexLine(QStringLiteral("p_paddr"), p.p_paddr));
        line(decLine(QStringLiteral("p_filesz"), p.p_filesz));
        line(decLine(QStringLiteral("p_memsz"), p.p_memsz));
        line(hexLine(QStringLiteral("p_flage"), p.p_flags));
        line(decLine(QStringLiteral("p_align"), p.p_align));
    }

    callback(QStringLiteral("SECTION HEADER, %1 * %2 BYTE").arg(h.e_shnum).arg(h.e_shentsize), true, context);
    for (int j = 0; j < m_sectionHeaders.size(); ++j) {
        Elf32_Shdr const& s = *m_sectionHeaders.at(j);
        QString name;
        // The result is ignored: a missing table or out-of-range offset leaves the name blank.
        nameAt(m_sectionNames, s.sh_name, name);
        line(QStringLiteral("SECTION HEAD %1").arg(j));
        line(textLine(QStringLiteral("name"), name));
        line(decLine(QStringLiteral("sh_name"), s.sh_name));
        line(decLine(QStringLiteral("sh_type"), s.sh_type));
        line(hexLine(QStringLiteral("sh_flags"), s.sh_flags));
        line(hexLine(QStringLiteral("sh_addr"), s.sh_addr));
        line(decLine(QStringLiteral("sh_offset"), s.sh_offset));
        line(decLine(QStringLiteral("sh_size"), s.sh_size));
        line(decLine(QStringLiteral("sh_link"), s.sh_link));
        line(decLine(QStringLiteral("sh_info"), s.sh_info));
        line(decLine(QStringLiteral("sh_addralign"), s.sh_addralign));
        line(decLine(QStringLiteral("sh_entsize"), s.sh_entsize));
    }

    // Symbols do not reach the display callback; each one goes to the debug category as name, size
    // and address with upper-case hex digits, e.g. "counter,4,0x2000A1F0".
    pickupVariant(
        [](QString const& name, unsigned int addr, int size, void*) {
            const QString hex = QStringLiteral("%1").arg(addr, 8, 16, QLatin1Char('0')).toUpper();
            qCDebug(lcDebug).noquote() << QStringLiteral("%1,%2,0x%3").arg(name, QString::number(size), hex);
        },
        nullptr);
}

} // namespace NS_UTLib
