// Workbooks shared with independent tools: openpyxl reads the books we write
// (values, merged ranges, widths, formats) and writes books we read; xlwt
// writes .xls books with merged ranges that we read, and xlrd, reading the
// same files, says what they hold. Skipped where the tools are missing.

#include <quillon/workbook.h>

#include "debianpython.h"
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_UTLib;

namespace {

// Debian's interpreter first: the python3-* packages install their modules there.

bool hasModule(QString const& module)
{
    // python() names the interpreter; an empty name makes every module count as missing, so the
    // tests that ask for one skip.
    QString const interpreter = python();
    if (interpreter.isEmpty())
        return false;
    QProcess process;
    // Importing the module is the probe: a missing module makes Python exit with a nonzero code,
    // and a run that is still going after 30 seconds also reports false.
    process.start(interpreter, {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Runs a script with arguments; its standard output, or a failure.
QByteArray runScript(char const* script, QStringList const& args)
{
    QProcess process;
    // The script goes in through -c, so inside it sys.argv[1] is the first element of args, which
    // each caller sets to the workbook path.
    process.start(python(), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    // A timeout or nonzero exit logs the script's standard error and returns a null array; callers
    // catch this with isNull or by finding the parsed object empty.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << process.readAllStandardError();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// Reads the first sheet of a book we wrote and prints it as one JSON object: every non-empty cell
// keyed by its A1 coordinate, the merged ranges as sorted strings, the width of column B, and the
// font, fill, alignment and left border of B2. The fill colour keeps only its last six hex digits,
// since openpyxl reports an ARGB value.
char const readOurs[] =
    "import sys, json, openpyxl\n"
    "wb = openpyxl.load_workbook(sys.argv[1])\n"
    "ws = wb.worksheets[0]\n"
    "out = {'title': ws.title, 'cells': {}, 'merges': sorted(str(r) for r in ws.merged_cells.ranges),\n"
    "       'widthB': ws.column_dimensions['B'].width}\n"
    "for row in ws.iter_rows():\n"
    "    for c in row:\n"
    "        if c.value is not None:\n"
    "            out['cells'][c.coordinate] = c.value\n"
    "h = ws['B2']\n"
    "out['bold'] = bool(h.font.b)\n"
    "out['italic'] = bool(h.font.i)\n"
    "out['size'] = h.font.sz\n"
    "out['fill'] = h.fill.fill_type\n"
    "out['fillColor'] = str(h.fill.fgColor.rgb)[-6:]\n"
    "out['alignH'] = h.alignment.horizontal\n"
    "out['alignV'] = h.alignment.vertical\n"
    "out['border'] = h.border.left.style\n"
    "print(json.dumps(out))\n";

// Writes a book from openpyxl with a bold header, a fraction, an integer above 2^53, text with a
// line break, a boolean, a formula, a text cell at the top of the merged range B9:B12, a filled
// cell and a set column width. It then prints ok, so a successful run never gives empty output.
char const writeTheirs[] = "import sys, openpyxl\n"
                           "from openpyxl.styles import Font, PatternFill\n"
                           "wb = openpyxl.Workbook()\n"
                           "ws = wb.active\n"
                           "ws.title = 'CANDB'\n"
                           "ws['A1'] = 'ID'\n"
                           "ws['A1'].font = Font(bold=True)\n"
                           "ws['B2'] = 0.1\n"
                           "ws['C2'] = 9007199254740993\n"
                           "ws['D3'] = 'two\\nlines'\n"
                           "ws['E4'] = True\n"
                           "ws['F5'] = '=1+1'\n"
                           "ws.merge_cells('B9:B12')\n"
                           "ws['B9'] = '0x18FEF100'\n"
                           "ws['C2'].fill = PatternFill('solid', fgColor='FFFF00')\n"
                           "ws.column_dimensions['C'].width = 20\n"
                           "wb.save(sys.argv[1])\n"
                           "print('ok')\n";

// Writes an .xls book with xlwt: plain values, a non-ASCII string, and two merged blocks given as
// first row, last row, first column, last column (rows 3 to 5 by columns 1 to 2, and row 7 by
// columns 0 to 3). It also sets a column width in xlwt's 1/256-character units and adds a second
// sheet.
char const writeXls[] = "import sys, xlwt\n"
                        "wb = xlwt.Workbook()\n"
                        "ws = wb.add_sheet('list')\n"
                        "ws.write(0, 0, 'SPN')\n"
                        "ws.write(1, 0, 190)\n"
                        "ws.write(1, 1, 2.5)\n"
                        "ws.write(1, 2, u'Engine \\u00e9')\n"
                        "ws.write_merge(3, 5, 1, 2, 'merged')\n"
                        "ws.write_merge(7, 7, 0, 3, 'wide')\n"
                        "ws.col(3).width = 256 * 15\n"
                        "wb.add_sheet('second').write(0, 0, 'x')\n"
                        "wb.save(sys.argv[1])\n"
                        "print('ok')\n";

// Opens the .xls with xlrd as the reference and prints the first sheet's row and column counts,
// the sheet count and its merges. xlrd gives merges with exclusive ends, so r1 - 1 and c1 - 1 turn
// them into the inclusive form RCellMerging uses: (3, 6, 1, 3) becomes [3, 5, 1, 2].
char const readXls[] =
    "import sys, json, xlrd\n"
    "wb = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
    "ws = wb.sheet_by_index(0)\n"
    "print(json.dumps({'rows': ws.nrows, 'cols': ws.ncols, 'sheets': wb.nsheets,\n"
    "                  'merges': sorted([r0, r1 - 1, c0, c1 - 1] for r0, r1, c0, c1 in ws.merged_cells)}))\n";

} // namespace

// Each slot writes its own file into m_dir and skips when the Python modules it needs are absent.
class TestWorkbookInterop : public QObject
{
    Q_OBJECT

private slots:
    // All three tests write into m_dir, so a directory that could not be created fails the run
    // before any of them.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void openpyxlReadsOurBook()
    {
        if (!hasModule(QStringLiteral("openpyxl")))
            QSKIP("python3-openpyxl is not installed");
        QString const path = m_dir.filePath(QStringLiteral("ours.xlsx"));
        // The writer is opened without a path; the path is given only at close, which is where the
        // file is written and where a failure shows.
        TWorkbookWriteOnly book;
        book.open();
        TWorksheet* const sheet = book.appendWorksheet(QStringLiteral("CANDB"));
        // One format carries every style the script checks; it is applied to the header cell only,
        // and the other cells pass nullptr.
        RWorkFormat format;
        format.fontBold = 1;
        format.fontItalic = 1;
        format.fontSize = 14;
        format.fillColor = WBC_YELLOW;
        format.alignH = WBA_H_CENTER;
        format.alignV = WBA_V_TOP;
        format.borderColor = WBC_RED;
        // Rows and columns are zero-based, so (1, 1) is B2, the cell the script reads styles from.
        sheet->setTextual(1, 1, QStringLiteral("head"), &format);
        sheet->setValue_f64(2, 1, 0.1, nullptr);
        // 2^53 + 1 is the smallest positive integer a double cannot hold, so this cell shows
        // whether the writer keeps every digit.
        sheet->setValue_i64(2, 2, 9007199254740993LL, nullptr);
        // The newline, ampersand and angle brackets must survive the writer's XML escaping.
        sheet->setTextual(3, 1, QStringLiteral("two\nlines & <more>"), nullptr);
        // Rows 5 to 7 of column 1 are B6:B8; the value goes into the first cell of the range.
        N_Workbook::RCellMerging range;
        range.rowFirst = 5;
        range.rowLast = 7;
        range.colFirst = 1;
        range.colLast = 1;
        sheet->setCellMerging(&range);
        sheet->setTextual(5, 1, QStringLiteral("merged"), nullptr);
        // Column 1 is B; the check below accepts any width from 12 up to but not including 13, as
        // openpyxl reads it back.
        sheet->setColumnWidth(1, 12);
        QVERIFY(book.close(path));

        QByteArray const out = runScript(readOurs, {path});
        QJsonObject const got = QJsonDocument::fromJson(out).object();
        // An empty object means the script failed or printed no JSON; its output is shown as the
        // failure message.
        QVERIFY2(!got.isEmpty(), out.constData());
        QCOMPARE(got.value(QStringLiteral("title")).toString(), QStringLiteral("CANDB"));
        QJsonObject const cells = got.value(QStringLiteral("cells")).toObject();
        QCOMPARE(cells.value(QStringLiteral("B2")).toString(), QStringLiteral("head"));
        QCOMPARE(cells.value(QStringLiteral("B3")).toDouble(), 0.1);
        // openpyxl hands this cell back as a string, so the writer stored the integer as text and
        // its last digit survived.
        QCOMPARE(cells.value(QStringLiteral("C3")).toString(), QStringLiteral("9007199254740993"));
        QCOMPARE(cells.value(QStringLiteral("B4")).toString(), QStringLiteral("two\nlines & <more>"));
        QCOMPARE(cells.value(QStringLiteral("B6")).toString(), QStringLiteral("merged"));
        // The merge comes back as the single range B6:B8.
        QCOMPARE(got.value(QStringLiteral("merges")).toArray(), QJsonArray{QStringLiteral("B6:B8")});
        double const width = got.value(QStringLiteral("widthB")).toDouble();
        QVERIFY2(width >= 12 && width < 13, qPrintable(QString::number(width)));
        QCOMPARE(got.value(QStringLiteral("bold")).toBool(), true);
        QCOMPARE(got.value(QStringLiteral("italic")).toBool(), true);
        QCOMPARE(got.value(QStringLiteral("size")).toDouble(), 14.0);
        // The fill, alignment and border values are openpyxl's names for them; the red border
        // colour is expected to give a thin left border.
        QCOMPARE(got.value(QStringLiteral("fill")).toString(), QStringLiteral("solid"));
        QCOMPARE(got.value(QStringLiteral("fillColor")).toString(), QStringLiteral("FFFF00"));
        QCOMPARE(got.value(QStringLiteral("alignH")).toString(), QStringLiteral("center"));
        QCOMPARE(got.value(QStringLiteral("alignV")).toString(), QStringLiteral("top"));
        QCOMPARE(got.value(QStringLiteral("border")).toString(), QStringLiteral("thin"));
    }

    void weReadOpenpyxlBook()
    {
        if (!hasModule(QStringLiteral("openpyxl")))
            QSKIP("python3-openpyxl is not installed");
        QString const path = m_dir.filePath(QStringLiteral("theirs.xlsx"));
        // A null result means openpyxl could not write the file, so there is nothing to read.
        QVERIFY(!runScript(writeTheirs, {path}).isNull());
        TWorkbookReadOnly book;
        QVERIFY2(book.open(path), qPrintable(book.errorString()));
        TWorksheet* const sheet = book.worksheet(0);
        QVERIFY(sheet);
        QCOMPARE(sheet->getTextual(0, 0), QStringLiteral("ID"));
        // Reading the same cell as f64 and as text must agree; 0.1 prints as 0.1, with no trailing
        // digits.
        QCOMPARE(sheet->getValue_f64(1, 1), 0.1);
        QCOMPARE(sheet->getTextual(1, 1), QStringLiteral("0.1"));
        // openpyxl stores the integer as a number: a double cannot keep its last digit.
        QCOMPARE(sheet->getValue_i64(1, 2), 9007199254740992LL);
        // Row and column are zero-based here too: (2, 3) is D3.
        QCOMPARE(sheet->getTextual(2, 3), QStringLiteral("two\nlines"));
        // The boolean True in E4 reads back as the integer 1.
        QCOMPARE(sheet->getValue_i64(3, 4), 1LL);
        QCOMPARE(sheet->getTextual(4, 5), QString()); // a formula without a stored result
        // B9 holds the text 0x18FEF100; reading it as i64 parses the hexadecimal prefix.
        QCOMPARE(sheet->getValue_i64(8, 1), 0x18FEF100LL);
        N_Workbook::RCellMerging range;
        // Asking from B11, a cell inside the range, returns the whole range B9:B12 as rows 8 to 11
        // of column 1.
        QVERIFY(sheet->getCellMerging(10, 1, &range));
        QCOMPARE(range.rowFirst, 8);
        QCOMPARE(range.rowLast, 11);
        QCOMPARE(range.colFirst, 1);
        QCOMPARE(range.colLast, 1);
        QCOMPARE(sheet->getRowCount(), 9); // merged cells past the first hold nothing
        // Six columns cover A to F, so the formula cell F5 counts toward the width even though it
        // yields no text.
        QCOMPARE(sheet->getColCount(), 6);
    }

    void weReadXlwtBook()
    {
        // Both modules are needed: xlwt writes the file and xlrd is the reference for what it
        // holds.
        if (!hasModule(QStringLiteral("xlwt")) || !hasModule(QStringLiteral("xlrd")))
            QSKIP("python3-xlwt or python3-xlrd is not installed");
        QString const path = m_dir.filePath(QStringLiteral("theirs.xls"));
        QVERIFY(!runScript(writeXls, {path}).isNull());
        // The oracle's counts and merges come from xlrd reading the same file, so the test does
        // not hard-code xlwt's layout.
        QJsonObject const oracle = QJsonDocument::fromJson(runScript(readXls, {path})).object();
        QVERIFY(!oracle.isEmpty());

        TWorkbookReadOnly book;
        QVERIFY2(book.open(path), qPrintable(book.errorString()));
        TWorksheet* const sheet = book.worksheet(0);
        QVERIFY(sheet);
        QVERIFY(book.worksheet(1));
        // Index nsheets is one past the last sheet, so worksheet must return null there.
        QVERIFY(!book.worksheet(oracle.value(QStringLiteral("sheets")).toInt()));
        QCOMPARE(sheet->getTextual(0, 0), QStringLiteral("SPN"));
        QCOMPARE(sheet->getValue_i64(1, 0), 190LL);
        QCOMPARE(sheet->getValue_f64(1, 1), 2.5);
        // The non-ASCII character must come through xlwt's string encoding intact.
        QCOMPARE(sheet->getTextual(1, 2), QStringLiteral("Engine \u00e9"));
        QCOMPARE(sheet->getTextual(3, 1), QStringLiteral("merged"));
        // Row and column counts must match xlrd's nrows and ncols exactly.
        QCOMPARE(sheet->getRowCount(), oracle.value(QStringLiteral("rows")).toInt());
        QCOMPARE(sheet->getColCount(), oracle.value(QStringLiteral("cols")).toInt());
        QJsonArray ours;
        // Each merge is recorded once, at its top-left cell. The row-major scan lists the two
        // merges in the same order as the sorted oracle because they start on different rows.
        for (int row = 0; row < sheet->getRowCount(); ++row) {
            for (int col = 0; col < sheet->getColCount(); ++col) {
                N_Workbook::RCellMerging range;
                if (sheet->getCellMerging(row, col, &range) && range.rowFirst == row && range.colFirst == col)
                    ours.append(QJsonArray{range.rowFirst, range.rowLast, range.colFirst, range.colLast});
            }
        }
        QCOMPARE(ours, oracle.value(QStringLiteral("merges")).toArray());
        // Without this check, a reader that found no merges would pass against an oracle that also
        // listed none.
        QVERIFY(!ours.isEmpty());

        // An .xls book can be opened for changes but never saved.
        TWorkbookWriteOnly writer;
        // Opening an .xls path for writing succeeds; only close refuses.
        QVERIFY(writer.open(path));
        QByteArray before;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
        }
        // close reports failure and must leave the original file byte for byte as it was.
        QVERIFY(!writer.close(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

private:
    // Removed with its contents when the test object is destroyed; each test uses its own file
    // name inside it.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestWorkbookInterop)
#include "tst_workbookinterop.moc"
