/*
 * Tests the ELF32 reader TELFParsing against small little-endian ELF32 images that buildElf lays
 * out in memory, and against fixtures made by the assembler and linker. Each test calls parsing on
 * the bytes and checks the error text it returns. The object symbols come back through
 * pickupVariant, gathered by objectsOf, and the dump lines come back through display, gathered by
 * dumpOf. fieldsOf turns the dump into label/value maps per header, so that values can be looked
 * up and compared with readelf output. The damaged rows each forge one header field in a built
 * image, and any row that expects an error also expects the section and symbol tables to be left
 * empty.
 */
#include <quillon/elfparsing.h>

#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace NS_UTLib;

namespace {

// Writes in place at byte offset `at` and never grows the array, so the caller must already have
// `at + 2` bytes.
void put16(QByteArray& bytes, int at, quint16 value)
{
    qToLittleEndian<quint16>(value, bytes.data() + at);
}

// Writes in place like put16, so the array must already hold `at + 4` bytes.
void put32(QByteArray& bytes, int at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
}

// Lays out one 16-byte ELF32 symbol: st_name at 0, st_value at 4, st_size at 8, st_info at 12,
// st_other left zero and st_shndx at 14. In st_info the high nibble is the binding and the low
// nibble the type, so 0x11 is a global object, 0x12 a global function and 0x03 a local section
// symbol.
QByteArray symbol(quint32 name, quint32 value, quint32 size, quint8 info, quint16 section)
{
    QByteArray bytes(16, '\0');
    put32(bytes, 0, name);
    put32(bytes, 4, value);
    put32(bytes, 8, size);
    bytes[12] = char(info);
    put16(bytes, 14, section);
    return bytes;
}

// One section for buildElf to place; type defaults to 1 (program data), data is appended to the
// image as it is, and entsize becomes sh_entsize.
struct RSection
{
    QByteArray name;
    quint32 type = 1;
    QByteArray data;
    quint32 entsize = 0;
};

// A small ELF32 file: the header, `phnum` program headers, the sections'
// bytes, the section-name table and the section headers (a null section
// first, the name table last). Fields are then forged by the caller.
struct RElfImage
{
    QByteArray bytes;
    // File offset of section header 0; each ELF32 section header is 40 bytes, so sectionHeader(2)
    // is shoff + 80.
    int shoff = 0;

    int sectionHeader(int index) const { return shoff + 40 * index; }
};

RElfImage buildElf(QList<RSection> const& sections, int phnum = 0)
{
    // The table starts with a zero byte so that offset 0 is the empty name of the null section;
    // with a single ".text" its name lands at 1 and ".shstrtab" at 7.
    QByteArray names(1, '\0');
    QList<quint32> nameOffsets;
    for (RSection const& s : sections) {
        nameOffsets.append(quint32(names.size()));
        names.append(s.name).append('\0');
    }
    const quint32 shstrtabName = quint32(names.size());
    names.append(".shstrtab").append('\0');

    RElfImage elf;
    QByteArray& bytes = elf.bytes;
    // The 52-byte ELF32 header, followed right away by phnum program headers of 32 bytes each.
    bytes = QByteArray(52 + 32 * phnum, '\0');
    bytes[0] = 0x7F;
    bytes[1] = 'E';
    bytes[2] = 'L';
    bytes[3] = 'F';
    // EI_CLASS 1 (32-bit), EI_DATA 1 (little-endian) and EI_VERSION 1, which the dump shows as
    // 32BIT, LSB and 1.
    bytes[4] = 1;
    bytes[5] = 1;
    bytes[6] = 1;
    // e_type 2 (shown as "exe"), e_machine 3, e_version 1 and e_entry 0x131, the values dumpLines
    // checks.
    put16(bytes, 16, 2);
    put16(bytes, 18, 3);
    put32(bytes, 20, 1);
    put32(bytes, 24, 0x131);
    // e_phoff stays 0 when there are no program headers.
    put32(bytes, 28, phnum ? 52 : 0);
    put16(bytes, 40, 52);
    put16(bytes, 42, 32);
    put16(bytes, 44, quint16(phnum));
    // Every program header gets p_type 1 and p_vaddr 0x1000 times (index + 1), and all other
    // fields zero; dumpLines expects exactly this for header 0.
    for (int i = 0; i < phnum; ++i) {
        put32(bytes, 52 + 32 * i, 1);
        put32(bytes, 52 + 32 * i + 8, 0x1000u * quint32(i + 1));
    }

    QList<quint32> offsets;
    // Section bytes follow the program headers in list order, and each start is kept for
    // sh_offset.
    for (RSection const& s : sections) {
        offsets.append(quint32(bytes.size()));
        bytes.append(s.data);
    }
    const quint32 shstrtabOffset = quint32(bytes.size());
    bytes.append(names);
    // Padding to a multiple of 4 keeps the section headers 4-byte aligned.
    while (bytes.size() % 4)
        bytes.append('\0');

    elf.shoff = bytes.size();
    // The null header, the caller's sections and .shstrtab; one section gives 3, which is why
    // dumpLines expects "3 * 40 BYTE" and e_shstrndx 2.
    const int count = sections.size() + 2;
    bytes.append(QByteArray(40 * count, '\0'));
    // Header i + 1 because index 0 stays all zero as the null section. sh_flags (+8) and sh_addr
    // (+12) stay zero for callers to forge.
    for (int i = 0; i < sections.size(); ++i) {
        const int at = elf.sectionHeader(i + 1);
        put32(bytes, at, nameOffsets.at(i));
        put32(bytes, at + 4, sections.at(i).type);
        put32(bytes, at + 16, offsets.at(i));
        put32(bytes, at + 20, quint32(sections.at(i).data.size()));
        put32(bytes, at + 36, sections.at(i).entsize);
    }
    const int at = elf.sectionHeader(count - 1);
    put32(bytes, at, shstrtabName);
    // Type 3 marks a string table.
    put32(bytes, at + 4, 3);
    put32(bytes, at + 16, shstrtabOffset);
    put32(bytes, at + 20, quint32(names.size()));

    // e_shoff can only be written once the layout is known; e_shentsize is 40, and e_shstrndx
    // points at the last header.
    put32(bytes, 32, quint32(elf.shoff));
    put16(bytes, 46, 40);
    put16(bytes, 48, quint16(count));
    put16(bytes, 50, quint16(count - 1));
    return elf;
}

// A file with a symbol table of a function, an object and a section
// symbol, and two string tables: the later one holds the real names.
RElfImage symbolsElf()
{
    // "main" sits at offset 1 and "counter" at 6 in the later table. Sections are numbered .text
    // 1, .symtab 2, .strtab 3, .strtab2 4 and .shstrtab 5, the indices that damaged_data forges.
    const QByteArray decoy("\0wrong_name\0", 12);
    const QByteArray strings("\0main\0counter\0", 14);
    // Entry 0 is the all-zero null symbol, so counter is entry 2, at byte 32 of the table.
    QByteArray table = symbol(0, 0, 0, 0, 0);
    table += symbol(1, 0x08049000, 12, 0x12, 1); // function main
    table += symbol(6, 0x0804A010, 4, 0x11, 2);  // object counter
    table += symbol(0, 0x0804A000, 0, 0x03, 2);  // section
    return buildElf({{".text", 1, QByteArray(12, '\x90'), 0},
                     {".symtab", 2, table, 16},
                     {".strtab", 3, decoy, 0},
                     {".strtab2", 3, strings, 0}});
}

// One variable as pickupVariant reports it; operator== lets QCOMPARE compare whole lists.
struct RObject
{
    QString name;
    unsigned int addr;
    int size;
    bool operator==(RObject const& o) const { return name == o.name && addr == o.addr && size == o.size; }
};

// The lambda captures nothing and reaches the list only through the context pointer that is passed
// along with it.
QList<RObject> objectsOf(TELFParsing const& elf)
{
    QList<RObject> objects;
    elf.pickupVariant(
        [](QString const& name, unsigned int addr, int size, void* context) {
            static_cast<QList<RObject>*>(context)->append({name, addr, size});
        },
        &objects);
    return objects;
}

struct RLine
{
    QString text;
    bool heading;
};

// Collects every dump line in order together with its heading flag, through the context pointer in
// the same way as objectsOf.
QList<RLine> dumpOf(TELFParsing const& elf)
{
    QList<RLine> lines;
    elf.display(
        [](QString const& text, bool heading, void* context) {
            static_cast<QList<RLine>*>(context)->append({text, heading});
        },
        &lines);
    return lines;
}

// The dump as fields: the file header's under "", each section's under
// "SECTION HEAD <n>", each program header's under "PROGRAM HEAD <n>".
QMap<QString, QMap<QString, QString>> fieldsOf(QList<RLine> const& lines)
{
    QMap<QString, QMap<QString, QString>> fields;
    QString group;
    for (RLine const& line : lines) {
        const int colon = line.text.indexOf(QLatin1Char(':'));
        // A heading line resets the group to "", so the "ELF HEADER" fields land under "". A line
        // without a colon, such as "SECTION HEAD 1", names the group for the lines after it.
        if (line.heading || colon < 0) {
            group = line.heading ? QString() : line.text;
            continue;
        }
        // The key is the padded label trimmed and the value everything after the first colon, so
        // "MAG0        :0x0000007f" gives "MAG0" → "0x0000007f"; a repeated label overwrites.
        fields[group][line.text.left(colon).trimmed()] = line.text.mid(colon + 1);
    }
    return fields;
}

// Returns an empty string when the program is not on PATH, which the binutils tests turn into a
// skip.
QString tool(QString const& name)
{
    return QStandardPaths::findExecutable(name);
}

// Fails, printing stderr, on a 30-second timeout, a crash, a nonzero exit or a failed start;
// output is filled only on success.
bool run(QString const& program, QStringList const& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << program << arguments << process.readAllStandardError();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// i386 assembly with one function (_start) and exactly four sized objects, counter, table, banner
// and buffer, spread over .data, .rodata and .bss; sameAsReadelf expects these four.
char const fixtureSource[] = R"(
    .text
    .globl _start
    .type _start, @function
_start:
    movl counter, %eax
    ret
    .size _start, .-_start

    .data
    .globl counter
    .type counter, @object
    .size counter, 4
counter:
    .long 5
    .type table, @object
    .size table, 12
table:
    .long 1, 2, 3

    .section .rodata
    .globl banner
    .type banner, @object
    .size banner, 6
banner:
    .asciz "hello"

    .bss
    .type buffer, @object
    .size buffer, 64
buffer:
    .zero 64
)";

} // namespace

// Needed so that RElfImage can be a QTest data column in damaged_data.
Q_DECLARE_METATYPE(RElfImage)

class TestElfParsing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The debug lines it checks are off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("cansuite.*.debug=true"));
    }

    // 52 bytes is the ELF32 header size, so anything shorter, including empty input, is rejected.
    // Exactly 52 zero bytes parse without error, but the dump marks the zero class and data bytes
    // as ERROR and e_type as n/a.
    void sizes()
    {
        TELFParsing elf;
        QCOMPARE(elf.parsing(QByteArray(51, '\0')), QStringLiteral("size error 0"));
        QCOMPARE(elf.parsing(QByteArray()), QStringLiteral("size error 0"));

        QCOMPARE(elf.parsing(QByteArray(52, '\0')), QString());
        QVERIFY(elf.programHeaders().isEmpty());
        QVERIFY(elf.sectionHeaders().isEmpty());
        QVERIFY(elf.symbols().isEmpty());
        const QList<RLine> lines = dumpOf(elf);
        QCOMPARE(lines.first().text, QStringLiteral("ELF HEADER"));
        QVERIFY(lines.first().heading);
        const auto fields = fieldsOf(lines);
        QCOMPARE(fields[""]["EI_CLASS"], QStringLiteral("ERROR"));
        QCOMPARE(fields[""]["EI_DATA"], QStringLiteral("ERROR"));
        QCOMPARE(fields[""]["e_type"], QStringLiteral("n/a"));
        QCOMPARE(fields[""]["MAG0"], QStringLiteral("0x00000000"));
        // Even with no headers, the two table headings are still the last two dump lines.
        QCOMPARE(lines.at(lines.size() - 2).text, QStringLiteral("PROGRAM HEADER, 0 * 0 BYTE"));
        QCOMPARE(lines.last().text, QStringLiteral("SECTION HEADER, 0 * 0 BYTE"));
        QVERIFY(lines.last().heading);
    }

    void dumpLines()
    {
        TELFParsing elf;
        RElfImage image = buildElf({{".text", 1, "abcd", 0}}, 2);
        // sh_flags of .text is forged to 6 because buildElf leaves flags zero, so the dump can be
        // seen to print them in hex.
        put32(image.bytes, image.sectionHeader(1) + 8, 6); // flags
        QCOMPARE(elf.parsing(image.bytes), QString());
        const QList<RLine> lines = dumpOf(elf);
        QStringList texts;
        for (RLine const& line : lines)
            texts << line.text;
        QVERIFY(texts.contains(QStringLiteral("MAG0        :0x0000007f")));
        QVERIFY(texts.contains(QStringLiteral("MAG1~3      :ELF")));
        QVERIFY(texts.contains(QStringLiteral("EI_CLASS    :32BIT")));
        QVERIFY(texts.contains(QStringLiteral("EI_DATA     :LSB")));
        QVERIFY(texts.contains(QStringLiteral("EI_VERSION  :1")));
        QVERIFY(texts.contains(QStringLiteral("e_type      :exe")));
        QVERIFY(texts.contains(QStringLiteral("e_machine   :0x00000003")));
        QVERIFY(texts.contains(QStringLiteral("e_entry     :0x00000131")));
        QVERIFY(texts.contains(QStringLiteral("e_phnum     :2")));
        QVERIFY(texts.contains(QStringLiteral("e_shstrndx  :2")));

        // Two program headers of 32 bytes each.
        const int programHeading = texts.indexOf(QStringLiteral("PROGRAM HEADER, 2 * 32 BYTE"));
        QVERIFY(programHeading > 0 && lines.at(programHeading).heading);
        // A group line plus eight fields, with the first header's p_vaddr 0x1000 coming from
        // buildElf.
        QCOMPARE(texts.mid(programHeading + 1, 9),
                 (QStringList{"PROGRAM HEAD 0", "p_type      :1", "p_offset    :0", "p_vaddr     :0x00001000",
                              "p_paddr     :0x00000000", "p_filesz    :0", "p_memsz     :0", "p_flage     :0x00000000",
                              "p_align     :0"}));
        QVERIFY(!lines.at(programHeading + 1).heading);

        const int sectionHeading = texts.indexOf(QStringLiteral("SECTION HEADER, 3 * 40 BYTE"));
        QVERIFY(sectionHeading > programHeading && lines.at(sectionHeading).heading);
        const int text = texts.indexOf(QStringLiteral("SECTION HEAD 1"));
        QCOMPARE(texts.mid(text, 5), (QStringList{"SECTION HEAD 1", "name        :.text", "sh_name     :1",
                                                  "sh_type     :1", "sh_flags    :0x00000006"}));
        // The dump ends with the entry size of the last section, .shstrtab.
        QCOMPARE(texts.last(), QStringLiteral("sh_entsize  :0"));
    }

    void onlyObjectsAreVariables()
    {
        TELFParsing elf;
        QCOMPARE(elf.parsing(symbolsElf().bytes), QString());
        // symbols() keeps all four entries, the null and section symbols included, while
        // pickupVariant reports only the entry typed as an object.
        QCOMPARE(elf.symbols().size(), 4);
        // Named from the later of the two string tables.
        QCOMPARE(objectsOf(elf), (QList<RObject>{{"counter", 0x0804A010, 4}}));
        // display also logs each object as name, size and address; ignoreMessage both silences
        // that line and fails the test if it is missing.
        QTest::ignoreMessage(QtDebugMsg, "counter,4,0x0804A010");
        dumpOf(elf);
    }

    void parsingAgainForgetsTheOldTables()
    {
        TELFParsing elf;
        QCOMPARE(elf.parsing(symbolsElf().bytes), QString());
        // A header-only parse must drop the tables left by the earlier parse.
        QCOMPARE(elf.parsing(QByteArray(52, '\0')), QString());
        QVERIFY(elf.sectionHeaders().isEmpty());
        QVERIFY(elf.symbols().isEmpty());
        QVERIFY(objectsOf(elf).isEmpty());
    }

    void damaged_data()
    {
        // Each row holds a forged image, the error text parsing should return, and how many
        // objects should still be reported.
        QTest::addColumn<RElfImage>("image");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("objects");

        RElfImage elf = buildElf({{".text", 1, "abcd", 0}}, 1);
        // Header 0 then starts 31 bytes before the end, so its 32 bytes run one byte past it.
        put32(elf.bytes, 28, quint32(elf.bytes.size() - 31));
        QTest::newRow("program header past the end") << elf << "program header 0 lies outside the file" << 0;
        elf = buildElf({{".text", 1, "abcd", 0}}, 1);
        // 0xFFFFFFF0 + 32 wraps past 2^32 to a small number, and the row expects the header to be
        // rejected all the same.
        put32(elf.bytes, 28, 0xFFFFFFF0u);
        QTest::newRow("program header offset wraps") << elf << "program header 0 lies outside the file" << 0;
        elf = buildElf({{".text", 1, "abcd", 0}}, 1);
        // With a stride of 65535 bytes, header 0 at offset 52 is read, but header 1 lies far past
        // the end, so index 1 is named.
        put16(elf.bytes, 44, 0xFFFF);
        put16(elf.bytes, 42, 0xFFFF);
        QTest::newRow("65535 program headers far apart") << elf << "program header 1 lies outside the file" << 0;
        elf = buildElf({{".text", 1, "abcd", 0}}, 1);
        // Three headers with entry size 0 must be refused.
        put16(elf.bytes, 44, 3);
        put16(elf.bytes, 42, 0);
        QTest::newRow("program entry size 0") << elf << "program headers have entry size 0" << 0;
        elf = buildElf({{".text", 1, "abcd", 0}});
        put16(elf.bytes, 46, 0);
        QTest::newRow("section entry size 0") << elf << "section headers have entry size 0" << 0;

        elf = buildElf({{".text", 1, "abcd", 0}});
        // One header more than was written, so header 3 would start exactly at the end of the
        // file.
        put16(elf.bytes, 48, 4);
        QTest::newRow("one section header too many") << elf << "section header 3 lies outside the file" << 0;
        elf = buildElf({{".text", 1, "abcd", 0}});
        // 0xFFFFFFD8 is 2^32 minus 40, so header 0's end wraps to 0.
        put32(elf.bytes, 32, 0xFFFFFFD8u);
        QTest::newRow("section header offset wraps") << elf << "section header 0 lies outside the file" << 0;

        elf = buildElf({{".text", 1, "abcd", 0}});
        // Section 2 is .shstrtab in a one-section image.
        put32(elf.bytes, elf.sectionHeader(2) + 20, 0x7FFFFFFF);
        QTest::newRow("name table larger than the file") << elf << "section 2 lies outside the file" << 0;
        elf = symbolsElf();
        // Section 4 is .strtab2, the table that holds the real names.
        put32(elf.bytes, elf.sectionHeader(4) + 16, 0xFFFFFFFF);
        QTest::newRow("string table offset past the end") << elf << "section 4 lies outside the file" << 0;
        elf = symbolsElf();
        put32(elf.bytes, elf.sectionHeader(2) + 20, 0xFFFFFFF0u);
        QTest::newRow("symbol table larger than the file") << elf << "section 2 lies outside the file" << 0;
        elf = symbolsElf();
        put32(elf.bytes, elf.sectionHeader(2) + 36, 0);
        QTest::newRow("symbol entry size 0") << elf << "symbol table 2 has entry size 0" << 0;
        elf = symbolsElf();
        // Expected to parse without error and to report no objects.
        put32(elf.bytes, elf.sectionHeader(2) + 36, 0x7FFFFFFF);
        QTest::newRow("symbol entry size huge") << elf << QString() << 0;

        elf = symbolsElf();
        // With entry size 1, the 64-byte table counts as 64 symbols.
        put32(elf.bytes, elf.sectionHeader(2) + 36, 1);
        QTest::newRow("symbol entry size 1")
            << elf << "symbol table 2 holds more symbols than the file has room for" << 0;
        // Many section headers naming the same symbol table.
        elf = symbolsElf();
        // The .symtab header is copied 64 times onto the end, e_shoff is pointed at the copies,
        // and e_shstrndx 0xFFFF names no header at all.
        QByteArray copy = elf.bytes.mid(elf.sectionHeader(2), 40);
        put32(elf.bytes, 32, quint32(elf.bytes.size()));
        put16(elf.bytes, 48, 64);
        put16(elf.bytes, 50, 0xFFFF);
        for (int i = 0; i < 64; ++i)
            elf.bytes += copy;
        QTest::newRow("one symbol table named 64 times")
            << elf
            << QStringLiteral("symbol table %1 holds more symbols than the file has room for")
                   .arg(elf.bytes.size() / 16 / 4)
            << 0;
        elf = symbolsElf();
        copy = elf.bytes.mid(elf.sectionHeader(4), 40);
        put32(elf.bytes, 32, quint32(elf.bytes.size()));
        // A thousand headers naming the same string table, but no symbol table, must parse without
        // error.
        put16(elf.bytes, 48, 1000);
        put16(elf.bytes, 50, 0xFFFF);
        for (int i = 0; i < 1000; ++i)
            elf.bytes += copy;
        QTest::newRow("one string table named 1000 times") << elf << QString() << 0;

        // A symbol table at the very end whose size is not a whole number
        // of entries: its last entry would be read past the end.
        elf = symbolsElf();
        // The table is moved to a new end holding 20 bytes: one 16-byte entry and 4 bytes of a
        // second.
        put32(elf.bytes, elf.sectionHeader(2) + 16, quint32(elf.bytes.size()));
        put32(elf.bytes, elf.sectionHeader(2) + 20, 20);
        elf.bytes += symbol(0, 0, 0, 0, 0) + QByteArray(4, '\0');
        QTest::newRow("symbol across the end") << elf << "a symbol of section 2 lies outside the file" << 0;

        elf = symbolsElf();
        // The object's name offset points past its string table.
        const int symtab = int(qFromLittleEndian<quint32>(elf.bytes.constData() + elf.sectionHeader(2) + 16));
        put32(elf.bytes, symtab + 32, 1000);
        QTest::newRow("object name past its table") << elf << QString() << 0;
        elf = symbolsElf();
        // A bad name on .text must still leave the counter object reported.
        put32(elf.bytes, elf.sectionHeader(1), 0xFFFFFFFF);
        QTest::newRow("section name past its table") << elf << QString() << 1;
    }
    void damaged()
    {
        QFETCH(RElfImage, image);
        QFETCH(QString, error);
        TELFParsing elf;
        QCOMPARE(elf.parsing(image.bytes), error);
        QFETCH(int, objects);
        QCOMPARE(int(objectsOf(elf).size()), objects);
        if (!error.isEmpty()) {
            QVERIFY(elf.sectionHeaders().isEmpty());
            QVERIFY(elf.symbols().isEmpty());
        }
        // The dump of whatever was read stays inside the data too.
        for (int i = 0; i < objects; ++i)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*")));
        dumpOf(elf);
    }

    void nameWithoutItsZero()
    {
        // A name running to the end of its table ends there.
        const QByteArray table = symbol(1, 0x20, 2, 0x11, 1);
        // "\0var" has no closing zero; st_name 1 starts the name at "var", and the table end ends
        // it.
        const RElfImage image = buildElf({{".symtab", 2, table, 16}, {".strtab", 3, QByteArray("\0var", 4), 0}});
        TELFParsing elf;
        QCOMPARE(elf.parsing(image.bytes), QString());
        QCOMPARE(objectsOf(elf), (QList<RObject>{{"var", 0x20, 2}}));
    }

    void sixtyFourBitReadAsThirtyTwo()
    {
        if (tool("as").isEmpty())
            QSKIP("the assembler (binutils) is not installed");
        QTemporaryDir dir;
        const QString source = dir.filePath("fixture.s"), object = dir.filePath("fixture64.o");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A single 8-byte object, x, just so that as writes a 64-bit ELF file.
        file.write(".data\n.globl x\n.type x, @object\n.size x, 8\nx: .quad 1\n");
        file.close();
        if (!run(tool("as"), {"--64", "-o", object, source}))
            QSKIP("the assembler cannot write 64-bit objects");
        QFile elfFile(object);
        QVERIFY(elfFile.open(QIODevice::ReadOnly));
        TELFParsing elf;
        // Only the class byte and magic are checked; a 64-bit file must still parse without error.
        QCOMPARE(elf.parsing(elfFile.readAll()), QString());
        const auto fields = fieldsOf(dumpOf(elf));
        QCOMPARE(fields[""]["EI_CLASS"], QStringLiteral("64BIT"));
        QCOMPARE(fields[""]["MAG1~3"], QStringLiteral("ELF"));
    }

    // readelf reads the same files we do: fixtures from the assembler and
    // the linker, header fields, sections and object symbols compared.
    void sameAsReadelf_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("object file") << false;
        QTest::newRow("linked program") << true;
    }
    // Runs once on the assembled object and once on the program linked from it.
    void sameAsReadelf()
    {
        QFETCH(bool, linked);
        const QString as = tool("as"), ld = tool("ld"), readelf = tool("readelf");
        if (as.isEmpty() || ld.isEmpty() || readelf.isEmpty())
            QSKIP("as, ld or readelf (binutils) is not installed");
        QTemporaryDir dir;
        const QString source = dir.filePath("fixture.s"), object = dir.filePath("fixture.o"),
                      program = dir.filePath("fixture");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fixtureSource);
        file.close();
        if (!run(as, {"--32", "-o", object, source}))
            QSKIP("the assembler cannot write 32-bit objects");
        QString target = object;
        if (linked) {
            if (!run(ld, {"-m", "elf_i386", "-o", program, object}))
                QSKIP("the linker cannot write 32-bit programs");
            target = program;
        }

        QFile elfFile(target);
        QVERIFY(elfFile.open(QIODevice::ReadOnly));
        TELFParsing elf;
        QCOMPARE(elf.parsing(elfFile.readAll()), QString());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*")));
        const auto ours = fieldsOf(dumpOf(elf));

        QByteArray output;
        // -W keeps readelf from cutting long lines, so each regex below matches one whole line.
        QVERIFY(run(readelf, {"-h", "-S", "-s", "-W", target}, &output));
        const QString text = QString::fromLatin1(output);

        // File header.
        auto headerValue = [&](QString const& label) {
            // Takes the first token after the label's colon, so "Type: EXEC (Executable file)"
            // gives "EXEC".
            const QRegularExpression re(QStringLiteral("^\\s*%1:\\s+(\\S+)").arg(QRegularExpression::escape(label)),
                                        QRegularExpression::MultilineOption);
            return re.match(text).captured(1);
        };
        // Reads "0x"-prefixed text as hex and anything else as decimal, returning all bits set
        // when the text does not parse.
        auto number = [](QString const& field) {
            bool ok = false;
            const qulonglong value =
                field.startsWith(QLatin1String("0x")) ? field.mid(2).toULongLong(&ok, 16) : field.toULongLong(&ok, 10);
            return ok ? value : ~0ull;
        };
        auto header = ours.value(QString());
        QCOMPARE(header["EI_CLASS"], QStringLiteral("32BIT"));
        QCOMPARE(header["EI_DATA"], QStringLiteral("LSB"));
        QCOMPARE(header["e_type"], linked ? QStringLiteral("exe") : QStringLiteral("obj"));
        QCOMPARE(headerValue("Type"), linked ? QStringLiteral("EXEC") : QStringLiteral("REL"));
        QCOMPARE(number(header["e_machine"]), 3ull); // Intel 80386
        QCOMPARE(number(header["e_version"]), number(headerValue("Version")));
        QCOMPARE(number(header["e_entry"]), number(headerValue("Entry point address")));
        QCOMPARE(number(header["e_phoff"]), number(headerValue("Start of program headers")));
        QCOMPARE(number(header["e_shoff"]), number(headerValue("Start of section headers")));
        QCOMPARE(number(header["e_flags"]), number(headerValue("Flags")));
        QCOMPARE(number(header["e_ehsize"]), number(headerValue("Size of this header")));
        QCOMPARE(number(header["e_phentsize"]), number(headerValue("Size of program headers")));
        QCOMPARE(number(header["e_phnum"]), number(headerValue("Number of program headers")));
        QCOMPARE(number(header["e_shentsize"]), number(headerValue("Size of section headers")));
        QCOMPARE(number(header["e_shnum"]), number(headerValue("Number of section headers")));
        QCOMPARE(number(header["e_shstrndx"]), number(headerValue("Section header string table index")));
        if (linked)
            QVERIFY(number(header["e_phnum"]) > 0);

        // Sections: "[Nr] Name Type Address Off Size ES ...".
        const QRegularExpression sectionLine(
            QStringLiteral("^\\s*\\[\\s*(\\d+)\\]\\s+(\\S*)\\s+\\S+\\s+([0-9a-f]{8})\\s+([0-9a-f]+)\\s+([0-9a-f]+)"
                           "\\s+([0-9a-f]+)"),
            QRegularExpression::MultilineOption);
        int sections = 0;
        for (auto it = sectionLine.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const auto s = ours.value(QStringLiteral("SECTION HEAD %1").arg(m.captured(1)));
            QVERIFY2(!s.isEmpty(), qPrintable(m.captured(0)));
            // Section 0 has an empty name that readelf prints as nothing, so only its numbers are
            // compared.
            if (m.captured(1) != QLatin1String("0"))
                QCOMPARE(s["name"], m.captured(2));
            QCOMPARE(number(s["sh_addr"]), m.captured(3).toULongLong(nullptr, 16));
            QCOMPARE(number(s["sh_offset"]), m.captured(4).toULongLong(nullptr, 16));
            QCOMPARE(number(s["sh_size"]), m.captured(5).toULongLong(nullptr, 16));
            QCOMPARE(number(s["sh_entsize"]), m.captured(6).toULongLong(nullptr, 16));
            ++sections;
        }
        // Every section readelf lists must have matched, so the count must equal e_shnum.
        QCOMPARE(qulonglong(sections), number(header["e_shnum"]));

        // Object symbols: "Num: Value Size Type Bind Vis Ndx Name".
        const QRegularExpression symbolLine(
            QStringLiteral("^\\s*\\d+:\\s+([0-9a-f]{8})\\s+(\\d+)\\s+OBJECT\\s+\\S+\\s+\\S+\\s+\\S+\\s+(\\S+)$"),
            QRegularExpression::MultilineOption);
        QList<RObject> expected;
        for (auto it = symbolLine.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            expected.append({m.captured(3), m.captured(1).toUInt(nullptr, 16), m.captured(2).toInt()});
        }
        QCOMPARE(expected.size(), 4); // counter, table, banner, buffer
        // The list must match in readelf's order as well as in content.
        QCOMPARE(objectsOf(elf), expected);
    }
};

// Builds a main without a GUI application; the moc include supplies the Q_OBJECT code for the
// class defined in this file.
QTEST_GUILESS_MAIN(TestElfParsing)
#include "tst_elfparsing.moc"
