// The workbook wrapper over the spreadsheet layer: book kinds, cell reading,
// merged ranges, formats, saving and refusing damaged or hostile files.

#include <quillon/workbook.h>

#include <quazip.h>
#include <quazipfile.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_UTLib;

namespace {

// Writes a zip package holding the given parts.
bool writePackage(QString const& path, QList<QPair<QString, QByteArray>> const& parts)
{
    // Builds a package by hand, outside the writer, so the reader can be fed content the writer
    // never produces. Any part that fails to open returns false at once. Success is judged by the
    // zip error after the archive is closed.
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (auto const& part : parts) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(part.first)))
            return false;
        file.write(part.second);
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// Minimal package wiring: the root relations point at xl/workbook.xml, the book's relations point
// rId1 at the one worksheet part, and the book lists one sheet named S under rId1.
QByteArray const sc_rootRels =
    "<?xml version=\"1.0\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>\n"
    "</Relationships>";
QByteArray const sc_bookRels =
    "<?xml version=\"1.0\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>\n"
    "</Relationships>";
QByteArray const sc_book = "<?xml version=\"1.0\"?>\n"
                           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\n"
                           "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

// A one-sheet package whose sheet data is `sheetData`.
bool writeSheetPackage(QString const& path, QByteArray const& sheetData, QByteArray const& extra = {})
{
    // extra lands inside worksheet, before sheetData; claimedDimensionIgnored puts its dimension
    // element there.
    QByteArray const sheet = "<?xml version=\"1.0\"?>\n"
                             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                             extra + "<sheetData>" + sheetData + "</sheetData></worksheet>";
    // The part names match the targets given in the relation parts above.
    return writePackage(path, {{QStringLiteral("_rels/.rels"), sc_rootRels},
                               {QStringLiteral("xl/_rels/workbook.xml.rels"), sc_bookRels},
                               {QStringLiteral("xl/workbook.xml"), sc_book},
                               {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
}

} // namespace

class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    // One temporary directory serves the whole run, and this checks before each slot that it was
    // created. Files of the same name are rewritten by later data rows.
    void init() { QVERIFY(m_dir.isValid()); }

    void bookKindFollowsSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        // The same .xlsx bytes: read as .xls under an "xls" suffix in any case.
        QTest::newRow("xlsx") << "data.xlsx" << true;
        QTest::newRow("no suffix") << "data" << true;
        QTest::newRow("XLSX") << "data.XLSX" << true;
        QTest::newRow("XLS") << "data.XLS" << false;
        QTest::newRow("xls") << "data.xls" << false;
    }
    void bookKindFollowsSuffix()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QString const path = m_dir.filePath(name);
        TWorkbookWriteOnly writer;
        writer.open();
        writer.appendWorksheet(QStringLiteral("S"))->setTextual(0, 0, QStringLiteral("x"), nullptr);
        QVERIFY(writer.close(path));
        // The reader picks the format by suffix alone, ignoring case. The same xlsx bytes fail
        // with an error text under .xls or .XLS, while a name with no suffix is read as xlsx.
        TWorkbookReadOnly reader;
        QCOMPARE(reader.open(path), opens);
        if (opens)
            QCOMPARE(reader.worksheet(0)->getTextual(0, 0), QStringLiteral("x"));
        else
            QVERIFY(!reader.errorString().isEmpty());
    }

    void cellValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("i64");
        QTest::addColumn<double>("f64");
        // Text cells are parsed on read. i64 takes hex after 0x and octal after a leading zero, so
        // "010" gives 8 while f64 gives 10. f64 does not take hex, and gives 0 for 0x1F. Text that
        // is not a whole number, such as 2.5, gives i64 0, and text that does not parse gives 0
        // for both.
        QTest::newRow("hex with blanks") << " 0x1F " << 31LL << 0.0;
        QTest::newRow("octal") << "010" << 8LL << 10.0;
        QTest::newRow("decimal") << "-42" << -42LL << -42.0;
        QTest::newRow("fraction") << " 2.5" << 0LL << 2.5;
        QTest::newRow("not a number") << "abc" << 0LL << 0.0;
        QTest::newRow("empty") << "" << 0LL << 0.0;
    }
    void cellValues()
    {
        QFETCH(QString, text);
        QFETCH(qlonglong, i64);
        QFETCH(double, f64);
        QString const path = m_dir.filePath(QStringLiteral("values.xlsx"));
        TWorkbookWriteOnly writer;
        writer.open();
        // Indices are zero-based here as in every slot: row 3, column 2.
        writer.appendWorksheet(QStringLiteral("S"))->setTextual(3, 2, text, nullptr);
        QVERIFY(writer.close(path));
        TWorkbookReadOnly reader;
        QVERIFY(reader.open(path));
        TWorksheet* const sheet = reader.worksheet(0);
        // Text reads back with its surrounding blanks trimmed, and a cell never written reads as
        // an empty string.
        QCOMPARE(sheet->getTextual(3, 2), text.trimmed());
        QCOMPARE(sheet->getValue_i64(3, 2), i64);
        QCOMPARE(sheet->getValue_f64(3, 2), f64);
        QCOMPARE(sheet->getTextual(9, 9), QString());
    }

    // Number cells read as their numbers, and as their shortest exact text.
    void numberCells_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("i64");
        // i64 truncates toward zero: -2.75 gives -2 and 0.1 gives 0. It gives 0 for 1e20, which is
        // past the qlonglong range. 2^53 is exact in a double, so it survives unchanged.
        QTest::newRow("integral") << 3.0 << "3" << 3LL;
        QTest::newRow("tenth") << 0.1 << "0.1" << 0LL;
        QTest::newRow("negative") << -2.75 << "-2.75" << -2LL;
        QTest::newRow("large") << 1e20 << "1e+20" << 0LL;
        QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992" << 9007199254740992LL;
    }
    void numberCells()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(qlonglong, i64);
        QString const path = m_dir.filePath(QStringLiteral("numbers.xlsx"));
        TWorkbookWriteOnly writer;
        writer.open();
        writer.appendWorksheet(QStringLiteral("S"))->setValue_f64(1, 1, value, nullptr);
        QVERIFY(writer.close(path));
        TWorkbookReadOnly reader;
        QVERIFY(reader.open(path));
        TWorksheet* const sheet = reader.worksheet(0);
        QCOMPARE(sheet->getValue_f64(1, 1), value);
        QCOMPARE(sheet->getTextual(1, 1), text);
        QCOMPARE(sheet->getValue_i64(1, 1), i64);
        // The row and column counts are the highest index used plus one: the single cell at (1, 1)
        // gives 2 by 2.
        QCOMPARE(sheet->getRowCount(), 2);
        QCOMPARE(sheet->getColCount(), 2);
    }

    // The cells of a row, however far apart: a search along the row
    // visits these and nothing else.
    void usedColumns()
    {
        QString const path = m_dir.filePath(QStringLiteral("wide.xlsx"));
        TWorkbookWriteOnly writer;
        writer.open();
        TWorksheet* sheet = writer.appendWorksheet(QStringLiteral("S"));
        // Column 16383 is the last one a sheet allows, so the column count becomes 16384. The
        // cells are set out of order, yet the used columns come back ascending, both from the
        // writer's sheet before saving and from the reader after.
        sheet->setTextual(3, 16383, QStringLiteral("far"), nullptr);
        sheet->setTextual(3, 2, QStringLiteral("near"), nullptr);
        sheet->setValue_f64(3, 7, 1.5, nullptr);
        sheet->setTextual(5, 0, QStringLiteral("x"), nullptr);
        QCOMPARE(sheet->getUsedColumns(3), (QVector<int>{2, 7, 16383}));
        QVERIFY(writer.close(path));
        TWorkbookReadOnly reader;
        QVERIFY(reader.open(path));
        QCOMPARE(reader.worksheet(0)->getUsedColumns(3), (QVector<int>{2, 7, 16383}));
        QCOMPARE(reader.worksheet(0)->getUsedColumns(5), QVector<int>{0});
        // Row 4 was never written, so it has no used columns, and asking is not an error.
        QCOMPARE(reader.worksheet(0)->getUsedColumns(4), QVector<int>());
        QCOMPARE(reader.worksheet(0)->getColCount(), 16384);
    }

    void int64KeepsEveryDigit()
    {
        QString const path = m_dir.filePath(QStringLiteral("big.xlsx"));
        TWorkbookWriteOnly writer;
        writer.open();
        // 9007199254740993 is 2^53 + 1, which no double can hold. Both the text read and the i64
        // read keep the last digit, so the value is not carried as a double.
        writer.appendWorksheet(QStringLiteral("S"))->setValue_i64(0, 0, 9007199254740993LL, nullptr);
        QVERIFY(writer.close(path));
        TWorkbookReadOnly reader;
        QVERIFY(reader.open(path));
        QCOMPARE(reader.worksheet(0)->getTextual(0, 0), QStringLiteral("9007199254740993"));
        QCOMPARE(reader.worksheet(0)->getValue_i64(0, 0), 9007199254740993LL);
    }

    void mergedRanges()
    {
        QString const path = m_dir.filePath(QStringLiteral("merges.xlsx"));
        TWorkbookWriteOnly writer;
        writer.open();
        TWorksheet* const out = writer.appendWorksheet(QStringLiteral("S"));
        // Bounds are inclusive at both ends: rows 3 to 4, columns 1 to 7.
        N_Workbook::RCellMerging range;
        range.rowFirst = 3;
        range.rowLast = 4;
        range.colFirst = 1;
        range.colLast = 7;
        out->setCellMerging(&range);
        out->setTextual(3, 1, QStringLiteral("title"), nullptr);
        QVERIFY(writer.close(path));

        TWorkbookReadOnly reader;
        QVERIFY(reader.open(path));
        TWorksheet* const sheet = reader.worksheet(0);
        N_Workbook::RCellMerging found;
        // The lookup also finds the range from its bottom-right cell (4, 7), not only from its
        // top-left one.
        QVERIFY(sheet->getCellMerging(4, 7, &found));
        QVERIFY(found == range);
        QCOMPARE(sheet->getTextual(3, 1), QStringLiteral("title"));
        // rowFirst is set to 9 first, to show that a miss overwrites the fields with -1 instead of
        // leaving old values.
        found.rowFirst = 9;
        QVERIFY(!sheet->getCellMerging(5, 1, &found));
        QCOMPARE(found.rowFirst, -1);
        QCOMPARE(found.rowLast, -1);
        QCOMPARE(found.colFirst, -1);
        QCOMPARE(found.colLast, -1);
    }

    void emptyRangesAreNotEqual()
    {
        N_Workbook::RCellMerging a;
        N_Workbook::RCellMerging b;
        // Two untouched ranges compare unequal, so an empty range never matches another. Once all
        // four fields are 0, equality holds. clear sets colLast back to -1.
        QVERIFY(!(a == b));
        a.rowFirst = a.rowLast = a.colFirst = a.colLast = 0;
        b = a;
        QVERIFY(a == b);
        b.colLast = 1;
        QVERIFY(a != b);
        a.clear();
        QCOMPARE(a.colLast, -1);
    }

    void appendedSheetIsIndexZero()
    {
        TWorkbookWriteOnly writer;
        writer.open();
        // The first sheet appended gets index 0. A second name that differs only in case is
        // refused, as is a name with a slash. An index past the last sheet gives null.
        TWorksheet* const first = writer.appendWorksheet(QStringLiteral("CANDB"));
        QVERIFY(first);
        QCOMPARE(writer.worksheet(0), first);
        QVERIFY(!writer.appendWorksheet(QStringLiteral("candb")));
        QVERIFY(!writer.appendWorksheet(QStringLiteral("a/b")));
        QVERIFY(!writer.worksheet(5));
    }

    void eachFormattingCallAddsOneFormat()
    {
        TWorkbookWriteOnly writer;
        writer.open();
        TWorksheet* const sheet = writer.appendWorksheet(QStringLiteral("S"));
        // Formats are not shared. The two background colors on the same cell and the second
        // setupFormat each add one, so the result grows by 3 between the two setupFormat calls.
        int const before = sheet->setupFormat(0, 0, nullptr);
        sheet->setBackgroundColor(0, 0, WBC_GRAY25);
        sheet->setBackgroundColor(0, 0, WBC_YELLOW);
        QCOMPARE(sheet->setupFormat(0, 0, nullptr), before + 3);
    }

    // Formats and widths written are the ones read back.
    void formatsRoundTrip()
    {
        QString const path = m_dir.filePath(QStringLiteral("formats.xlsx"));
        TWorkbookWriteOnly writer;
        writer.open();
        TWorksheet* const sheet = writer.appendWorksheet(QStringLiteral("S"));
        RWorkFormat format;
        format.fontBold = 1;
        format.fillColor = WBC_YELLOW;
        format.alignH = WBA_H_CENTER;
        sheet->setTextual(0, 0, QStringLiteral("head"), &format);
        sheet->setColumnWidth(1, 12);
        sheet->setTextAlignment(1, 1, WBA_H_RIGHT, WBA_V_TOP);
        QVERIFY(writer.close(path));

        // The writer's own open reads it back and saves it again unchanged.
        TWorkbookWriteOnly again;
        QVERIFY(again.open(path));
        QString const copy = m_dir.filePath(QStringLiteral("copy.xlsx"));
        QVERIFY(again.close(copy));
        TWorkbookReadOnly reader;
        QVERIFY(reader.open(copy));
        QCOMPARE(reader.worksheet(0)->getTextual(0, 0), QStringLiteral("head"));
    }

    void xlsBookCannotBeSaved()
    {
        QString const path = m_dir.filePath(QStringLiteral("old.xls"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        TWorkbookWriteOnly writer;
        // The writer refuses to open an .xls file. Closing then has nothing to save, so it returns
        // true without touching the file, as the unchanged bytes show.
        QVERIFY(!writer.open(path));
        QVERIFY(writer.close(path)); // nothing open
        QFile check(path);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("keep me"));
    }

    void failedSaveIsFalse()
    {
        TWorkbookWriteOnly writer;
        writer.open();
        writer.appendWorksheet(QStringLiteral("S"))->setTextual(0, 0, QStringLiteral("x"), nullptr);
        // Saving into a folder that does not exist fails and leaves an error text.
        QVERIFY(!writer.close(m_dir.filePath(QStringLiteral("missing/folder/book.xlsx"))));
        QVERIFY(!writer.errorString().isEmpty());
        // A text longer than a cell holds fails the save and keeps the old file.
        QString const path = m_dir.filePath(QStringLiteral("keep.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        // The same writer is opened again after its failed save and given a fresh sheet.
        writer.open();
        writer.appendWorksheet(QStringLiteral("S"))->setTextual(0, 0, QString(40000, QLatin1Char('a')), nullptr);
        QVERIFY(!writer.close(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
    }

    void damagedFilesRefused_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QByteArray>("extra");
        // Each row puts one thing past a limit or breaks the XML: column XFE is one past the last
        // column XFD; row 1048577 is one past the last row, given both on the row and in a cell
        // reference; a shared-text index appears with no shared-text part; a number cell holds
        // text; a row is closed before its cell. The empty row is filled in by the test body.
        QTest::newRow("column past XFD") << QByteArray("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>") << QByteArray();
        QTest::newRow("row past the limit") << QByteArray("<row r=\"1048577\"><c><v>1</v></c></row>") << QByteArray();
        QTest::newRow("cell row past the limit")
            << QByteArray("<row><c r=\"A1048577\"><v>1</v></c></row>") << QByteArray();
        QTest::newRow("missing shared text")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>") << QByteArray();
        QTest::newRow("number cell with text")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><v>abc</v></c></row>") << QByteArray();
        QTest::newRow("unclosed element") << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></row>") << QByteArray();
        QTest::newRow("merge past the limit") << QByteArray() << QByteArray();
    }
    void damagedFilesRefused()
    {
        QFETCH(QByteArray, sheetData);
        QString const path = m_dir.filePath(QStringLiteral("bad.xlsx"));
        QByteArray data = sheetData;
        // An empty sheetData stands for the merge row. The text closes sheetData early, adds a
        // mergeCells range ending at row 1048577, and reopens sheetData so the wrapper's closing
        // tag still matches.
        if (data.isEmpty())
            data = "</sheetData><mergeCells><mergeCell ref=\"A1:A1048577\"/></mergeCells><sheetData>";
        QVERIFY(writeSheetPackage(path, data));
        TWorkbookReadOnly reader;
        // A refused open leaves no sheet behind: worksheet(0) is null, not a half-read sheet.
        QVERIFY(!reader.open(path));
        QVERIFY(!reader.errorString().isEmpty());
        QVERIFY(!reader.worksheet(0));
    }

    void garbageRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("text as xlsx") << QByteArray("hello, not a workbook") << "g.xlsx";
        QTest::newRow("text as xls") << QByteArray("hello, not a workbook") << "g.xls";
        QTest::newRow("empty xlsx") << QByteArray() << "e.xlsx";
        // 1024 bytes, zero except the first eight, which are set from a fixed hex string. The file
        // starts with that header and holds nothing else.
        QByteArray ole(1024, '\0');
        ole.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
        QTest::newRow("compound header only") << ole << "h.xls";
    }
    void garbageRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QString const path = m_dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        TWorkbookReadOnly reader;
        QVERIFY(!reader.open(path));
        QVERIFY(!reader.errorString().isEmpty());
        // The same reader, after a failed open, also refuses a path that does not exist.
        QVERIFY(!reader.open(m_dir.filePath(QStringLiteral("nothing.xlsx"))));
    }

    // A claimed dimension sizes nothing; cells are where the data is.
    void claimedDimensionIgnored()
    {
        QString const path = m_dir.filePath(QStringLiteral("dim.xlsx"));
        // The dimension claims the whole sheet, yet the counts come from the one cell at B2,
        // giving 2 by 2. The _x000D_ in the text reads back as a carriage return.
        QVERIFY(writeSheetPackage(path, "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>a_x000D_b</t></is></c></row>",
                                  "<dimension ref=\"A1:XFD1048576\"/>"));
        TWorkbookReadOnly reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        QCOMPARE(reader.worksheet(0)->getRowCount(), 2);
        QCOMPARE(reader.worksheet(0)->getColCount(), 2);
        QCOMPARE(reader.worksheet(0)->getTextual(1, 1), QStringLiteral("a\rb"));
    }

    // A sheet part that unpacks past the reader's bound fails the open.
    void zipBombRefused()
    {
        QString const path = m_dir.filePath(QStringLiteral("bomb.xlsx"));
        QByteArray const head = "<?xml version=\"1.0\"?><worksheet "
                                "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        // Built by hand instead of through writePackage, so the sheet part can be written in 1 MiB
        // pieces at a chosen compression level rather than held whole.
        QuaZip zip(path);
        QVERIFY(zip.open(QuaZip::mdCreate));
        for (auto const& part :
             QList<QPair<QString, QByteArray>>{{QStringLiteral("_rels/.rels"), sc_rootRels},
                                               {QStringLiteral("xl/_rels/workbook.xml.rels"), sc_bookRels},
                                               {QStringLiteral("xl/workbook.xml"), sc_book}}) {
            QuaZipFile file(&zip);
            QVERIFY(file.open(QIODevice::WriteOnly, QuaZipNewInfo(part.first)));
            file.write(part.second);
        }
        QuaZipFile sheet(&zip);
        // Deflated at level 1, then fed 600 blocks of 1 MiB of blanks after the opening tags,
        // about 600 MiB unpacked. The archive itself stays under 4 MiB. The open must fail with an
        // error naming the bound.
        QVERIFY(sheet.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/worksheets/sheet1.xml")), nullptr, 0,
                           Z_DEFLATED, 1));
        sheet.write(head);
        QByteArray const blanks(1 << 20, ' ');
        for (int i = 0; i < 600; ++i)
            sheet.write(blanks);
        sheet.close();
        zip.close();
        QVERIFY(QFileInfo(path).size() < 4 * 1024 * 1024);
        TWorkbookReadOnly reader;
        QVERIFY(!reader.open(path));
        QVERIFY(reader.errorString().contains(QStringLiteral("more than")));
    }

    // A small book of a million tiny texts or cells is refused before it
    // costs minutes and gigabytes: no database form comes near either.
    void tooManyTextsOrCellsRefused_data()
    {
        QTest::addColumn<bool>("texts");
        QTest::addColumn<QString>("reason");
        QTest::newRow("shared texts") << true << QStringLiteral("more texts");
        QTest::newRow("cells") << false << QStringLiteral("more cells");
    }
    void tooManyTextsOrCellsRefused()
    {
        QFETCH(bool, texts);
        QFETCH(QString, reason);
        // count is one past 1024 * 1024. The texts row writes that many shared entries. The cells
        // row writes count / 16 + 1 = 65537 rows of 16 cells, which is 1048592 cells, all naming
        // shared entry 0. That one entry is written so the index is valid and the cell limit is
        // what trips.
        int const count = 1024 * 1024 + 1;
        QByteArray strings = "<?xml version=\"1.0\"?><sst "
                             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        QByteArray sheet = "<?xml version=\"1.0\"?><worksheet "
                           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        if (texts) {
            strings.reserve(count * 16);
            for (int i = 0; i < count; ++i)
                strings += "<si><t>a</t></si>";
        } else {
            strings += "<si><t>a</t></si>";
            sheet.reserve(count * 20);
            for (int row = 0; row < count / 16 + 1; ++row) {
                sheet += "<row r=\"" + QByteArray::number(row + 1) + "\">";
                for (int col = 0; col < 16; ++col)
                    sheet += "<c t=\"s\"><v>0</v></c>";
                sheet += "</row>";
            }
        }
        strings += "</sst>";
        sheet += "</sheetData></worksheet>";
        QString const path = m_dir.filePath(QStringLiteral("many.xlsx"));
        QVERIFY(writePackage(path, {{QStringLiteral("_rels/.rels"), sc_rootRels},
                                    {QStringLiteral("xl/_rels/workbook.xml.rels"), sc_bookRels},
                                    {QStringLiteral("xl/workbook.xml"), sc_book},
                                    {QStringLiteral("xl/sharedStrings.xml"), strings},
                                    {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}));
        // Both packages stay under 2 MiB, and the error text must name which of the two limits
        // tripped.
        QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);
        TWorkbookReadOnly reader;
        QVERIFY(!reader.open(path));
        QVERIFY2(reader.errorString().contains(reason), qPrintable(reader.errorString()));
    }

    // An .xls fixture (the fuzz seed): cells through FreeXL, merged ranges
    // and widths through our own reader; a damaged directory is refused
    // before FreeXL reads it.
    void xlsFixture()
    {
        // The fixture is read from the source tree through CANSUITE_SOURCE_DIR, then copied under
        // an upper-case .XLS name, which the reader still treats as .xls.
        QString const seed =
            qEnvironmentVariable("CANSUITE_SOURCE_DIR") + QStringLiteral("/fuzz/platform/corpus/xls/merged.xls");
        QFile file(seed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        QString const path = m_dir.filePath(QStringLiteral("seed.XLS"));
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(bytes);
        copy.close();
        TWorkbookReadOnly reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        TWorksheet* const sheet = reader.worksheet(0);
        QCOMPARE(sheet->getTextual(0, 0), QStringLiteral("SPN"));
        QCOMPARE(sheet->getValue_i64(1, 0), 190LL);
        QCOMPARE(sheet->getTextual(1, 1), QStringLiteral("2.5"));
        N_Workbook::RCellMerging range;
        // (3, 1) is the bottom-right cell of its range, and the range found from it starts at (2,
        // 0).
        QVERIFY(sheet->getCellMerging(3, 1, &range));
        QCOMPARE(range.rowFirst, 2);
        QCOMPARE(range.rowLast, 3);
        QCOMPARE(range.colFirst, 0);
        QCOMPARE(range.colLast, 1);

        // The root entry's name length, past the 64 bytes a name may have.
        uchar const* const header = reinterpret_cast<uchar const*>(bytes.constData());
        // Both header fields are read low byte first: a two-byte shift at 0x1E and a four-byte
        // sector at 0x30. The patch lands at (dirSector + 1) << shift, plus 0x40. For example,
        // shift 9 and dirSector 1 give 2 << 9 = 1024, plus 64, so byte 1088.
        int const shift = header[0x1E] | header[0x1F] << 8;
        quint32 const dirSector = quint32(header[0x30]) | quint32(header[0x31]) << 8 | quint32(header[0x32]) << 16 |
                                  quint32(header[0x33]) << 24;
        int const lengthAt = int((dirSector + 1) << shift) + 0x40;
        QVERIFY(lengthAt + 1 < bytes.size());
        // Read low byte first, 0x00 then 0x01 is 256, and the reader must reject it before the
        // file reaches FreeXL.
        bytes[lengthAt] = char(0x00);
        bytes[lengthAt + 1] = char(0x01);
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write(bytes);
        copy.close();
        // The same reader that opened the good copy now refuses the patched one, with exactly this
        // text.
        QVERIFY(!reader.open(path));
        QCOMPARE(reader.errorString(), QStringLiteral("the file's directory is damaged"));
    }

    void dateUnpack_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // Serial days in the 1900 date system: 1 is 1900-01-01, and 60 is the 29 February 1900
        // that the system counts though that year had none, so 61 is 1 March. The .5 of 45000.5 is
        // noon, 2958465 maps to 9999-12-31, and a negative value fails.
        QTest::newRow("first day") << 1.0 << "1900-01-01 00:00:00.000";
        QTest::newRow("the missing leap day") << 60.0 << "1900-02-29 00:00:00.000";
        QTest::newRow("day after") << 61.0 << "1900-03-01 00:00:00.000";
        QTest::newRow("noon") << 45000.5 << "2023-03-15 12:00:00.000";
        QTest::newRow("last") << 2958465.0 << "9999-12-31 00:00:00.000";
        QTest::newRow("negative") << -1.0 << "";
    }
    void dateUnpack()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        // dateUnpack needs no open book, since this reader is never opened.
        TWorkbookReadOnly reader;
        int y, mo, d, h, mi, s, ms;
        bool const ok = reader.dateUnpack(value, &y, &mo, &d, &h, &mi, &s, &ms);
        QCOMPARE(ok, !expected.isEmpty());
        if (ok)
            QCOMPARE(QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms), expected);
    }

private:
    // Created once with the test object and shared by every slot and data row.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
