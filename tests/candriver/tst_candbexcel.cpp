// The Excel workbook form of the CAN database: what the writer lays out,
// document -> workbook -> document, and how the reader takes hand-made
// sheets of the three layouts, their marks, merges, cells and faults.

#include "candbfixture.h"
#include "msgcatcher.h"

#include "../framework/modalhelper.h"

#include <quillon/workbook.h>

#include <QDialog>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include "corpus.h"

using namespace NS_CANDriver;
using NS_UTLib::N_Workbook::RCellMerging;

namespace {

// The save-order question, answered with its preset (by identifier).
void acceptOrder()
{
    // Each save in this file is preceded by a call to this, so the question that saveAsExcelFormat
    // puts up is accepted with its preset and the save goes on without a person at the dialog.
    onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
}

// A workbook written cell by cell, for the reader.
class TSheetMaker
{
public:
    // Rows and columns count from 0, as the reader's warnings show: row 8, column 1 is the cell
    // the reader calls B9. Cells are kept in call order and written in that order by save; setting
    // the same cell twice records both entries.
    void set(int row, int col, QString const& text) { m_cells.append({row, col, text}); }
    // Texts from the column on; a null text leaves its cell out.
    void row(int row, int col, QStringList const& texts)
    {
        // Entry i goes to column col + i, so a null entry keeps the later texts in their columns.
        // An empty but non-null text such as "" is still written as a cell.
        for (int i = 0; i < texts.size(); ++i)
            if (!texts.at(i).isNull())
                set(row, col + i, texts.at(i));
    }
    // One range per call, with first and last rows and columns inclusive, in the same form the
    // reader returns in the layout test.
    void merge(int rowFirst, int rowLast, int colFirst, int colLast)
    {
        RCellMerging range;
        range.rowFirst = rowFirst;
        range.rowLast = rowLast;
        range.colFirst = colFirst;
        range.colLast = colLast;
        m_merges.append(range);
    }
    // The six message cells of a layout-3 message, merged as the writer does.
    void mergeMessage(int rowFirst, int rowLast, int col = 1)
    {
        // Six separate one-column ranges (col to col + 5), not one wide range; the layout test
        // finds the writer's merges in this shape, for example rows 10 to 11 of column 3 alone.
        for (int c = col; c < col + 6; ++c)
            merge(rowFirst, rowLast, c, c);
    }
    // Writes one worksheet named "CANDB": every text cell first, then every merge range. When
    // close fails the result is an empty string, and the callers pass it on to the reader
    // unchecked.
    QString save(QTemporaryDir const& dir, QString const& name) const
    {
        QString const path = dir.filePath(name);
        NS_UTLib::TWorkbookWriteOnly book;
        book.open();
        NS_UTLib::TWorksheet* sheet = book.appendWorksheet(QStringLiteral("CANDB"));
        for (RCell const& cell : m_cells)
            sheet->setTextual(cell.row, cell.col, cell.text, nullptr);
        for (RCellMerging const& range : m_merges)
            sheet->setCellMerging(&range);
        return book.close(path) ? path : QString();
    }

private:
    // One text cell as recorded by set, kept until save writes it.
    struct RCell
    {
        int row;
        int col;
        QString text;
    };
    // Cells in the order they were set.
    QList<RCell> m_cells;
    // Merge ranges in the order they were added; save applies them after all texts.
    QList<RCellMerging> m_merges;
};

// A layout-3 row: the message cells, then the signal's, the rest defaults.
QStringList v3(QString const& id, QString const& type, QString const& name, QString const& signal,
               QString const& bytePos = "0", QString const& display = QString(), QString const& multiplex = QString())
{
    // Twenty-one cells in the header's order: ID, Type, Name, Frame count, Period, Channel, then
    // Signal name and the signal columns up to Comment. The reader turns the defaults into n8 p100
    // c1, a channel cell of "2" reading as channel 1. Scale is 0.5 and offset 1, "msb" reads as
    // o1, and the empty minimum reads as -63, which is -128 * 0.5 + 1 for an 8-bit sint. Display
    // and multiplex are left null unless given, and so is Number.
    return {id,  type, name, "8",   "100",  "2",   signal,  bytePos,   "0",       "8", "0.5",
            "1", "V",  "",   "100", "sint", "msb", display, multiplex, QString(), "c"};
}

// The begin mark with its version in column `col` of row 6, the header
// below, data from row 8.
TSheetMaker withMarks(QString const& version = "VER=3", int col = 1)
{
    // Row 7 holds only three header texts; the tests below read their data anyway, so the reader
    // does not need the full header.
    TSheetMaker sheet;
    // The version sits in the column right after the mark, in the same row.
    sheet.row(6, col, {">>>---", version});
    sheet.row(7, col, {"ID", "Type", "Name"});
    return sheet;
}

// Cells are read trimmed: texts are compared so.
QString describe(TCANdataDetail const* s)
{
    // Stays empty when the signal has no display, which prints as "d()", distinct from "d(0)" for
    // a decimal display.
    QString display;
    if (NS_UTLib::TTextDisplay const* d = s->getTextDisplay()) {
        display = QString::number(d->getDispType());
        // Type 3 is the enumeration display here: its entries and default text are added, so two
        // signals match only if their tables match too.
        if (d->getDispType() == 3) {
            auto const& p = static_cast<NS_UTLib::TTextDisplay_enum const*>(d)->getEnumProperty();
            // QHash gives no fixed key order, so keys are sorted ascending; keys -1, 5 and 16
            // print as " -1:m 5:b 16:h".
            QList<long long> keys = p.entries.keys();
            std::sort(keys.begin(), keys.end());
            for (long long k : keys)
                display += QStringLiteral(" %1:%2").arg(k).arg(p.entries.value(k)->text);
            display += QStringLiteral(" ?:") + p.defaultText;
        }
    }
    QString conditions;
    // Conditions are printed only for target signals; on other kinds they stay out of the
    // comparison.
    if (s->getDataDetailType() == NS_UTLib::DDT_TARGET)
        for (NS_UTLib::RMswCondition const& c : s->getMswCondition())
            conditions += QStringLiteral("[%1,%2]").arg(c.lo).arg(c.hi);
    // Doubles use 'g' with 17 significant digits, so a value that loses precision in the workbook
    // shows as a difference: 0.1 + 0.2 prints as 0.30000000000000004. A normal signal prints
    // multiplexer id 0 whatever id it holds. The byte order and number type print as their integer
    // values.
    return QStringLiteral("%1 %2.%3/%4 *%5+%6 %7 [%8,%9] t%10 o%11 d(%12) m%13/%14%15 '%16'")
        .arg(s->getName().trimmed())
        .arg(s->getBytePos())
        .arg(s->getBitPos())
        .arg(s->getLen())
        .arg(s->getLsb(), 0, 'g', 17)
        .arg(s->getOffset(), 0, 'g', 17)
        .arg(s->getUnit().trimmed())
        .arg(s->getMinActivity(), 0, 'g', 17)
        .arg(s->getMaxActivity(), 0, 'g', 17)
        .arg(int(s->getBsNumType()))
        .arg(int(s->getByteOrder()))
        .arg(display)
        .arg(int(s->getDataDetailType()))
        .arg(s->getDataDetailType() == NS_UTLib::DDT_NORMAL ? 0 : s->getMswID())
        .arg(conditions)
        .arg(s->getComment().trimmed());
}

QString describe(TCANdataID const* m)
{
    // A header line of identifier text, "ex" or "st", name, byte count (n), period (p) and channel
    // (c), followed by one line per signal indented by two spaces.
    QStringList out{QStringLiteral("%1 %2 %3 n%4 p%5 c%6")
                        .arg(m->getIDOfTxtFormat())
                        .arg(m->isExtended() ? "ex" : "st")
                        .arg(m->getName().trimmed())
                        .arg(m->getByteCount())
                        .arg(m->getPeriod())
                        .arg(m->getChannel())};
    for (TCANdataDetail const* s : m->signalList())
        out << QStringLiteral("  ") + describe(s);
    // One list entry per message with embedded newlines; corpusRoundTrip splits the entries again
    // to find the first line that differs.
    return out.join(QLatin1Char('\n'));
}

// Lists messages in the order values returns them. roundTrip compares that against a list built in
// identifier order, so a reader that files messages in another order fails there.
QStringList describe(TPoolPhyvalDetail const& db)
{
    QStringList out;
    for (TCANdataID const* m : db.values(TPoolPhyvalDetail::FND_ALL))
        out << describe(m);
    return out;
}

} // namespace

class TstCandbExcel : public QObject
{
    Q_OBJECT

private slots:
    // Every workbook is written into this directory, and the QTemporaryDir removes it when the
    // test object goes away.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Document -> workbook -> document: every message and signal field the
    // layout carries, in identifier order; messages without signals too.
    void roundTrip()
    {
        // The catcher collects every message box shown while it lives; the check below requires
        // that none appeared.
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        candbfixture::fill(db);
        // A message with one signal per display kind, bytes 0 to 4, so every display form goes
        // through the Display method column. The enumeration has a negative key and an empty
        // default text.
        auto* displays = new TCANdataID(0x456, false, QStringLiteral("displays"));
        displays->setPeriod(20);
        displays->setChannel(3);
        int byte = 0;
        for (NS_UTLib::TTextDisplay* d : QList<NS_UTLib::TTextDisplay*>{
                 new NS_UTLib::TTextDisplay_dec, new NS_UTLib::TTextDisplay_hex_val, new NS_UTLib::TTextDisplay_ascii,
                 new NS_UTLib::TTextDisplay_PCODE, candbfixture::enumDisplay({{-1, "minus one"}}, QString())}) {
            // The name comes from the byte index, d0 to d4, so each signal's byte position can be
            // seen in its name.
            TCANdataDetail* s = candbfixture::signal(QStringLiteral("d%1").arg(byte), byte, 0, 8, BS_UINT);
            s->setTextDisplay(d);
            displays->insert(s);
            ++byte;
        }
        db.insert(displays);
        QString const path = m_dir.filePath(QStringLiteral("round.xlsx"));
        acceptOrder();
        QVERIFY(db.saveAsExcelFormat(path, nullptr));

        TPoolPhyvalDetail back;
        // The reader fills this with the Number column of each signal it reads, keyed by the
        // signal.
        QHash<TCANdataDetail const*, int> spns;
        // An empty list means the reader raised no row or cell warning.
        QCOMPARE(back.loadAsExcelFormat(path, &spns), QStringList());
        QVERIFY(catcher.all.isEmpty());
        // The writer lays messages out by identifier, so the expected side is put in that order
        // before comparing.
        QList<TCANdataID*> const ordered =
            TPoolPhyvalDetail::orderedBy(db.values(TPoolPhyvalDetail::FND_ALL), TPoolPhyvalDetail::ORDER_BY_ID);
        QStringList expected;
        for (TCANdataID const* m : ordered)
            expected << describe(m);
        QCOMPARE(describe(back), expected);
        // The Number column is written empty.
        int signalCount = 0;
        // Every signal read back must have an entry of 0, and the size check below rules out
        // entries for anything else.
        for (TCANdataID const* m : back.values(TPoolPhyvalDetail::FND_ALL))
            for (TCANdataDetail const* s : m->signalList()) {
                QVERIFY(spns.contains(s));
                QCOMPARE(spns.value(s), 0);
                ++signalCount;
            }
        QCOMPARE(spns.size(), signalCount);
    }

    // Each corpus file's DBC import, through a workbook and back.
    void corpusRoundTrip()
    {
        QStringList files;
        // An empty corpus directory, or one without .dbc files, skips the test rather than failing
        // it.
        if (QString const dir = corpusDbcDir(); !dir.isEmpty()) {
            QDirIterator it(dir, {QStringLiteral("*.dbc")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        }
        if (files.isEmpty())
            QSKIP(noSharedCorpus("dbc").constData());
        // Sorting gives the files, and so the problem report, a fixed order on every run.
        files.sort();
        // Holds whatever the DBC import and the reading show, so no dialog stops the loop; its
        // contents are not checked.
        TMsgCatcher quiet;
        QStringList problems;
        for (QString const& file : files) {
            TPoolPhyvalDetail db;
            db.loadAsDBCFormat(file);
            // The same workbook path serves every file, each save overwriting the previous one.
            QString const path = m_dir.filePath(QStringLiteral("corpus.xlsx"));
            acceptOrder();
            QVERIFY(db.saveAsExcelFormat(path, nullptr));
            TPoolPhyvalDetail back;
            QStringList const warnings = back.loadAsExcelFormat(path);
            QStringList expected;
            for (TCANdataID const* m :
                 TPoolPhyvalDetail::orderedBy(db.values(TPoolPhyvalDetail::FND_ALL), TPoolPhyvalDetail::ORDER_BY_ID))
                expected << describe(m);
            QStringList const got = describe(back);
            // A file is reported by its name and its joined warnings. When the lists differ, the
            // first differing message's first differing line is added in both forms; if the lists
            // differ only in length, just the name line is reported.
            if (!warnings.isEmpty() || got != expected) {
                problems << QFileInfo(file).fileName() + ": " + warnings.join(" | ");
                for (int i = 0; i < qMin(got.size(), expected.size()); ++i)
                    if (got.at(i) != expected.at(i)) {
                        QStringList const a = expected.at(i).split('\n'), b = got.at(i).split('\n');
                        for (int j = 0; j < qMin(a.size(), b.size()); ++j)
                            if (a.at(j) != b.at(j)) {
                                problems << "  ours:  " + a.at(j) << "  back:  " + b.at(j);
                                break;
                            }
                        break;
                    }
            }
        }
        // Only the first 40 report lines are printed, so a broken reader cannot flood the output.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 40).join('\n')));
    }

    // The sheet as written: marks, header, merges and the values' places.
    void layout()
    {
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        // The only signal sits at byte 1, bit 2, is 3 bits long, signed and in msb order; row 8
        // shows those values as "1", "2", "3", "sint" and "msb".
        auto* one = new TCANdataID(0x12, false, QStringLiteral("one"));
        one->insert(candbfixture::signal(QStringLiteral("only"), 1, 2, 3, BS_SINT, NS_UTLib::EBO_MSB));
        // Seventeen digits: beyond what a number cell is written with.
        one->at(0)->setOffset(0.1 + 0.2);
        // The row below shows the offset written as the text "0.30000000000000004" in the Offset
        // column.
        db.insert(one);
        auto* two = new TCANdataID(0x1ABCDE, true, QStringLiteral("two"));
        two->insert(candbfixture::signal(QStringLiteral("a"), 0, 0, 8, BS_UINT));
        two->insert(candbfixture::signal(QStringLiteral("b"), 1, 0, 32, BS_FLOAT32));
        // Signal b becomes a target and a a switch, both with multiplexer id 2. b's conditions [0,
        // 3] and [7, 7] come back as the lines of its "ref=2" cell.
        two->at(1)->setDataDetailType(NS_UTLib::DDT_TARGET);
        two->at(0)->setDataDetailType(NS_UTLib::DDT_SWITCH);
        two->at(0)->setMswID(2);
        two->at(1)->setMswID(2);
        two->at(1)->setMswCondition(QList<QPair<int, int>>{{0, 3}, {7, 7}});
        // Keys are given as 1 then 0, but the written cell lists them ascending, with the default
        // "invalid" last.
        two->at(0)->setTextDisplay(candbfixture::enumDisplay({{1, "on"}, {0, "off"}}, QStringLiteral("invalid")));
        // Links the target to its switch inside the message before the message is filed.
        two->syncMultiplexerRelationship();
        db.insert(two);
        // A message without signals still gets a row, with the signal columns empty.
        db.insert(new TCANdataID(0x7FF, false, QStringLiteral("bare")));
        // The file name holds two dots; the title cell shows "my.db", so only the last suffix is
        // dropped.
        QString const path = m_dir.filePath(QStringLiteral("my.db.xlsx"));
        acceptOrder();
        QVERIFY(db.saveAsExcelFormat(path, nullptr));

        NS_UTLib::TWorkbookReadOnly book;
        QVERIFY(book.open(path));
        NS_UTLib::TWorksheet* sheet = book.worksheet(0);
        QVERIFY(sheet);
        // The workbook holds exactly one worksheet.
        QVERIFY(!book.worksheet(1));
        QCOMPARE(sheet->getTextual(3, 1), QStringLiteral("my.db"));
        RCellMerging range;
        // Asking at (4, 7), the range's far corner, finds the title merge that spans rows 3 to 4
        // and columns 1 to 7.
        QVERIFY(sheet->getCellMerging(4, 7, &range));
        QCOMPARE((QList<int>{range.rowFirst, range.rowLast, range.colFirst, range.colLast}), (QList<int>{3, 4, 1, 7}));
        QCOMPARE(sheet->getTextual(6, 1), QStringLiteral(">>>---"));
        QCOMPARE(sheet->getTextual(6, 2), QStringLiteral("VER=3"));
        QStringList header;
        for (int col = 1; col <= 21; ++col)
            header << sheet->getTextual(7, col);
        // Twenty-one columns from column 1; column 0 stays empty, which is why every reading
        // starts at column 1.
        QCOMPARE(header, (QStringList{"ID",        "Type",        "Name",           "Frame count",  "Period(ms)",
                                      "Channel",   "Signal name", "Byte pos",       "Bit pos",      "Bit len",
                                      "Scale",     "Offset",      "Unit",           "Min Actv val", "Max Actv val",
                                      "Meta type", "Byte order",  "Display method", "Signal type",  "Number",
                                      "Comment"}));
        auto rowText = [&](int row) {
            QStringList out;
            for (int col = 1; col <= 21; ++col)
                out << sheet->getTextual(row, col);
            return out;
        };
        // Standard identifiers take three hex digits ("0x012") and extended ones eight
        // ("0x001ABCDE"). The Scale "1", Min "0" and Max "255" cells are the signal's own values
        // as made by the fixture.
        QCOMPARE(
            rowText(8),
            (QStringList{"0x012", "st", "one", "8",    "0",   "1", "only", "1", "2", "3", "1", "0.30000000000000004",
                         "",      "0",  "255", "sint", "msb", "",  "",     "",  ""}));
        // The bare message comes second, before the extended 0x1ABCDE; its row carries only the
        // six message cells.
        QCOMPARE(rowText(9), (QStringList{"0x7FF", "st", "bare", "8", "0", "1", "", "", "", "", "",
                                          "",      "",   "",     "",  "",  "",  "", "", "", ""}));
        QCOMPARE(rowText(10).mid(0, 7), (QStringList{"0x001ABCDE", "ex", "two", "8", "0", "1", "a"}));
        // Columns 15 to 18 are Meta type, Byte order, Display method and Signal type. The display
        // writes each entry on its own line as <key>=<<text>> with the default as <?>; the
        // switch's signal type is "key=2".
        QCOMPARE(rowText(10).mid(15, 4),
                 (QStringList{"uint", "lsb", "<0>=<<off>>\n<1>=<<on>>\n<?>=<<invalid>>", "key=2"}));
        // The second signal row leaves its message cells empty; the merge ranges checked below tie
        // it to "two".
        QCOMPARE(rowText(11).mid(0, 7), (QStringList{"", "", "", "", "", "", "b"}));
        QCOMPARE(rowText(11).mid(15, 4), (QStringList{"f32", "lsb", "", "ref=2\n[0, 3]\n[7, 7]"}));
        // Each message cell merged on its own; a range of one row is no
        // merge in a workbook file, the one-row message's own identifier
        // sets it apart.
        for (int col = 1; col <= 6; ++col) {
            QVERIFY(!sheet->getCellMerging(8, col, &range));
            QVERIFY(sheet->getCellMerging(11, col, &range));
            QCOMPARE((QList<int>{range.rowFirst, range.rowLast, range.colFirst, range.colLast}),
                     (QList<int>{10, 11, col, col}));
        }
        QVERIFY(!sheet->getCellMerging(8, 7, &range));
        // The end mark comes in the row right after the last data row, 12 after 11.
        QCOMPARE(sheet->getTextual(12, 1), QStringLiteral("<<<---"));
        QCOMPARE(sheet->getTextual(16, 1), QStringLiteral("db comment 1"));
        QCOMPARE(sheet->getTextual(25, 1), QStringLiteral("db comment 10"));
        // A row count of 26 makes row 25, holding "db comment 10", the last row of the sheet.
        QCOMPARE(sheet->getRowCount(), 26);
    }

    // Entry values keep their shown form where the cell reads it back
    // (decimal, hexadecimal, also of a negative value); other forms go in
    // decimal.
    void enumValueForms()
    {
        using NS_UTLib::N_TextDisplay::RValData;
        // Sixteen is shown in hexadecimal, 5 in binary and -1 in hexadecimal; only the binary one
        // is written in decimal.
        RValData hex(NS_GvxClass::TFmtVal(NS_GvxClass::HEX, 16), QStringLiteral("h"));
        RValData bin(NS_GvxClass::TFmtVal(NS_GvxClass::BIN, 5), QStringLiteral("b"));
        RValData minus(NS_GvxClass::TFmtVal(NS_GvxClass::HEX, -1), QStringLiteral("m"));
        // Keys are given unsorted; the written cell lists them ascending as -1, 5, 16.
        QHash<long long, RValData*> entries{{16, &hex}, {5, &bin}, {-1, &minus}};
        TPoolPhyvalDetail db;
        auto* m = new TCANdataID(0x10, false, QStringLiteral("m"));
        m->insert(candbfixture::signal(QStringLiteral("s"), 0, 0, 8, BS_SINT));
        // The enumeration's default text is empty and is written as "<?>=<<>>".
        m->at(0)->setTextDisplay(new NS_UTLib::TTextDisplay_enum(entries, false, true, QString()));
        db.insert(m);
        QString const path = m_dir.filePath(QStringLiteral("forms.xlsx"));
        acceptOrder();
        QVERIFY(db.saveAsExcelFormat(path, nullptr));
        NS_UTLib::TWorkbookReadOnly book;
        QVERIFY(book.open(path));
        // Column 18 is Display method. The negative key is written as its 64-bit two's complement
        // in hexadecimal, and 16 as 0x10.
        QCOMPARE(book.worksheet(0)->getTextual(8, 18),
                 QStringLiteral("<0xFFFFFFFFFFFFFFFF>=<<m>>\n<5>=<<b>>\n<0x10>=<<h>>\n<?>=<<>>"));
        // Closed before the same file is read again through loadAsExcelFormat.
        book.close();
        TMsgCatcher catcher;
        TPoolPhyvalDetail back;
        QCOMPARE(back.loadAsExcelFormat(path), QStringList());
        // The 64-bit pattern is read back as key -1, so the table matches what was written: "-1:m
        // 5:b 16:h", with an empty default.
        QCOMPARE(describe(back.findByCANid(0x10, false)->at(0)),
                 QStringLiteral("s 0.0/8 *1+0  [0,255] t0 o0 d(3 -1:m 5:b 16:h ?:) m0/0 ''"));
    }

    void saveFailureShown()
    {
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        // The folder does not exist, so the workbook cannot be written there.
        QString const path = m_dir.filePath(QStringLiteral("missing/folder/db.xlsx"));
        acceptOrder();
        QVERIFY(!db.saveAsExcelFormat(path, nullptr));
        // The failure is shown as a single box of the open-failed type carrying the path; the
        // save's false result is checked above.
        QCOMPARE(catcher.errors, QStringList{path});
        QCOMPARE(catcher.types, QList<int>{NS_UTLib::TMsgBox::MSG_OPEN_FAILED});
    }

    // Faults that end the reading before any row: shown, nothing added.
    void formatErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");

        // Each row gives the workbook's file-name stem and the one error text the reader must
        // show.
        QTest::newRow("no begin mark") << "nobegin"
                                       << "failed to find begin mark!";
        QTest::newRow("no end mark") << "noend"
                                     << "failed to find end mark!";
        // The version keyword must be upper case: "ver=3" is refused and shown in its own
        // spelling.
        QTest::newRow("lower-case version") << "lower"
                                            << "unknow version:ver=3";
        QTest::newRow("version 4") << "four"
                                   << "unknow version:VER=4";
    }

    void formatErrors()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        TSheetMaker sheet;
        // Every variant except nobegin gets the begin mark. The version cell is "ver=3" for lower,
        // "VER=4" for four and "VER=3" otherwise.
        if (name != QLatin1String("nobegin"))
            sheet.row(6, 1, {">>>---", name == "lower" ? "ver=3" : name == "four" ? "VER=4" : "VER=3"});
        // There is no header row in row 7, and a valid data row follows; each fault still stops
        // the reading before this row.
        sheet.row(8, 1, v3("0x100", "st", "m", "s"));
        // Only the noend variant leaves out the end mark in row 9.
        if (name != QLatin1String("noend"))
            sheet.set(9, 1, "<<<---");
        QString const path = sheet.save(m_dir, name + ".xlsx");
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        // Even on these faults the warning list comes back empty: the fault is shown as a plain
        // message box instead, and the database stays empty.
        QCOMPARE(db.loadAsExcelFormat(path), QStringList());
        QCOMPARE(catcher.errors, QStringList{shown});
        QCOMPARE(catcher.types, QList<int>{NS_UTLib::TMsgBox::MSG_PLAIN});
        QCOMPARE(db.count(), 0);
    }

    void unopenableWorkbook()
    {
        // A file whose bytes are plain text, so opening it as a workbook fails.
        QString const path = m_dir.filePath(QStringLiteral("garbage.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        file.close();
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        // As with a failed save, the open failure is one open-failed box carrying the path, with
        // no warning entry and no message added.
        QCOMPARE(db.loadAsExcelFormat(path), QStringList());
        QCOMPARE(catcher.errors, QStringList{path});
        QCOMPARE(catcher.types, QList<int>{NS_UTLib::TMsgBox::MSG_OPEN_FAILED});
        QCOMPARE(db.count(), 0);
    }

    // "VER = 3" with blanks reads; the lower of two begin marks counts; the
    // begin mark may stand in any column.
    void marks_data()
    {
        // The column that holds the begin mark and every data row, whether a second, upper mark is
        // added, and the version text.
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("secondMark");
        QTest::addColumn<QString>("version");

        QTest::newRow("blanks in the version") << 1 << false << "VER = 3";
        // A tab between "=" and the digit is accepted just like blanks.
        QTest::newRow("tab in the version") << 1 << false << "VER=\t3";
        QTest::newRow("two begin marks") << 1 << true << "VER=3";
        // Column index 3 is column D, since indices count from 0.
        QTest::newRow("column D") << 3 << false << "VER=3";
    }

    void marks()
    {
        QFETCH(int, column);
        QFETCH(bool, secondMark);
        QFETCH(QString, version);
        TSheetMaker sheet = withMarks(version, column);
        // The upper mark in row 1 has version 7, which the reader refuses when it is the mark in
        // use; reading without a warning here shows the row-6 mark was the one taken.
        if (secondMark) {
            // An earlier mark, of an unknown version, over rows that are no
            // database: the lower mark wins.
            sheet.row(1, 5, {">>>---", "VER=7"});
            sheet.row(3, 5, v3("0x1", "st", "upper", "x"));
        }
        // Data rows start in the mark's column, so every column is read relative to where the mark
        // stands.
        sheet.row(8, column, v3("0x123", "st", "m", "s1"));
        // An empty message part continues message 0x123 with a second signal at byte 1.
        sheet.row(9, column, v3("", "", "", "s2", "1"));
        sheet.mergeMessage(8, 9, column);
        sheet.set(10, column, "<<<---");
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        QCOMPARE(db.loadAsExcelFormat(sheet.save(m_dir, QStringLiteral("marks.xlsx"))), QStringList());
        QVERIFY(catcher.all.isEmpty());
        // Both signals carry the v3 defaults: channel cell "2" gives c1, and the empty minimum
        // gives -128 * 0.5 + 1 = -63.
        QCOMPARE(describe(db), QStringList{"0x00000123 st m n8 p100 c1\n"
                                           "  s1 0.0/8 *0.5+1 V [-63,100] t0 o1 d() m0/0 'c'\n"
                                           "  s2 1.0/8 *0.5+1 V [-63,100] t0 o1 d() m0/0 'c'"});
    }

    // Message grouping: merged ranges; unmerged rows continue a message when
    // the identifier cell is empty or repeats the identifier and type.
    void grouping_data()
    {
        // Whether rows 8 to 9 and row 10 are merged as messages, each row's identifier and type
        // cells, and the expected "identifier:signals" lists.
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("merged") << true << QStringList{"0x100", "", "0x101"} << QStringList{"st", "", "st"}
                                << QStringList{"0x00000100:s0,s1", "0x00000101:s2"};
        QTest::newRow("unmerged, empty identifier continues")
            << false << QStringList{"0x100", "", ""} << QStringList{"st", "", ""} << QStringList{"0x00000100:s0,s1,s2"};
        // "256" is 0x100 in decimal, so the third row still counts as the same identifier.
        QTest::newRow("unmerged, repeated identifier continues")
            << false << QStringList{"0x100", "0x100", "256"} << QStringList{"st", "st", "st"}
            << QStringList{"0x00000100:s0,s1,s2"};
        // Returning to 0x100 after 0x101 puts s2 into the first 0x100 message instead of making a
        // new one.
        QTest::newRow("unmerged, other identifier starts a message")
            << false << QStringList{"0x100", "0x101", "0x100"} << QStringList{"st", "st", "st"}
            << QStringList{"0x00000100:s0,s2", "0x00000101:s1"};
        QTest::newRow("unmerged, other type starts a message")
            << false << QStringList{"0x100", "0x100"} << QStringList{"st", "ex"}
            << QStringList{"0x00000100:s0", "0x00000100:s1"};
        // Only lower-case "ex" marks an extended identifier here; "EX" reads as standard and so
        // continues the message.
        QTest::newRow("EX is standard") << false << QStringList{"0x100", "0x100"} << QStringList{"st", "EX"}
                                        << QStringList{"0x00000100:s0,s1"};
    }

    void grouping()
    {
        QFETCH(bool, merged);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, types);
        QFETCH(QStringList, expected);
        TSheetMaker sheet = withMarks();
        int const first = 8;
        // Row i gets message name m<i> and signal s<i>, so the result shows which rows landed in
        // which message.
        for (int i = 0; i < ids.size(); ++i)
            sheet.row(first + i, 1,
                      v3(ids.at(i), types.at(i), QStringLiteral("m%1").arg(i), QStringLiteral("s%1").arg(i)));
        // Only the merged row uses the merge ranges: rows 8 to 9 form one message and row 10
        // another; the unmerged rows rely on the identifier cells alone.
        if (merged) {
            sheet.mergeMessage(8, 9);
            sheet.mergeMessage(10, 10);
        }
        // The end mark follows the last data row directly.
        sheet.set(first + ids.size(), 1, "<<<---");
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        QCOMPARE(db.loadAsExcelFormat(sheet.save(m_dir, QStringLiteral("group.xlsx"))), QStringList());
        QStringList got;
        for (TCANdataID const* m : db.values(TPoolPhyvalDetail::FND_ALL)) {
            QStringList names;
            for (TCANdataDetail const* s : m->signalList())
                names << s->getName();
            got << m->getIDOfTxtFormat() + ":" + names.join(',');
        }
        QCOMPARE(got, expected);
        QVERIFY(catcher.all.isEmpty());
    }

    // A message of the document takes the workbook's signals beside its
    // own, whatever its identifier type, and is not filed twice.
    void existingMessage_data()
    {
        // The held message's byte count, and the identifier type that this byte count gives it.
        QTest::addColumn<int>("byteCount");
        QTest::addColumn<int>("type");
        QTest::newRow("ordinary") << 8 << int(CANID_NORMAL);
        // A byte count of 64 gives an identifier not used as a CAN id, as the check in the test
        // confirms.
        QTest::newRow("not used as CAN id") << 64 << int(CANID_NOT_USED);
    }

    void existingMessage()
    {
        QFETCH(int, byteCount);
        QFETCH(int, type);
        TPoolPhyvalDetail db;
        // A message already in the document with its own signal "own" at byte 0.
        auto* held = new TCANdataID(0x300, false, QStringLiteral("held"));
        held->setByteCount(byteCount);
        QCOMPARE(int(held->getIDType()), type);
        held->insert(candbfixture::signal(QStringLiteral("own"), 0, 0, 8, BS_UINT));
        db.insert(held);
        TSheetMaker sheet = withMarks();
        // The workbook names the message differently; the reading must keep the document's name.
        sheet.row(8, 1, v3("0x300", "st", "other name", "new1"));
        sheet.row(9, 1, v3("", "", "", "new2", "1"));
        sheet.mergeMessage(8, 9);
        sheet.set(10, 1, "<<<---");
        TMsgCatcher catcher;
        QCOMPARE(db.loadAsExcelFormat(sheet.save(m_dir, QStringLiteral("held.xlsx"))), QStringList());
        // Still one message, so the workbook's 0x300 was not filed a second time.
        QCOMPARE(db.count(), 1);
        QCOMPARE(held->getName(), QStringLiteral("held"));
        QCOMPARE(held->getByteCount(), byteCount);
        // Three signals: the document's "own" first, then new1 and new2 in row order.
        QCOMPARE(held->count(), 3);
        QCOMPARE(held->at(2)->getName(), QStringLiteral("new2"));
    }

    // The three layouts' columns, and "dec" in layouts 1 and 3.
    void layouts()
    {
        TSheetMaker one = withMarks(QStringLiteral("VER=1"));
        // C: id type name bytes | name spn byte bit len factor offset type order unit display mux min max comment
        one.row(8, 1,
                {"0x10", "ex", "m1", "4", "sA", "190", "1", "2", "12", "0.25", "-5", "sint", "msb", "rpm", "dec",
                 "key=1", "-10", "10", "c1"});
        one.row(
            9, 1,
            {"", "", "", "", "sB", "", "2", "0", "8", "1", "0", "f32", "lsb", "", "hex", "ref=1 [1,1]", "", "", ""});
        // Layout 1 carries four message cells, so only those four columns are merged.
        for (int col = 1; col <= 4; ++col)
            one.merge(8, 9, col, col);
        one.set(10, 1, "<<<---");
        TSheetMaker two = withMarks(QStringLiteral("VER=2"));
        // C: id type name bytes | name spn byte bit len factor offset order unit min max comment
        two.row(8, 1, {"0x11", "st", "m2", "2", "sC", "77", "0", "4", "4", "2", "1", "msb", "A", "", "3", "c2"});
        two.set(9, 1, "<<<---");
        TSheetMaker three = withMarks();
        // "dec" in the Display method column of layout 3.
        three.row(8, 1, v3("0x12", "st", "m3", "sD", "0", "dec"));
        three.set(9, 1, "<<<---");

        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        // Shared by all three loads, so it gathers the Number cells of every layout.
        QHash<TCANdataDetail const*, int> spns;
        // The three loads add into the same database one after another.
        QCOMPARE(db.loadAsExcelFormat(one.save(m_dir, QStringLiteral("v1.xlsx")), &spns), QStringList());
        QCOMPARE(db.loadAsExcelFormat(two.save(m_dir, QStringLiteral("v2.xlsx")), &spns), QStringList());
        QCOMPARE(db.loadAsExcelFormat(three.save(m_dir, QStringLiteral("v3.xlsx")), &spns), QStringList());
        QVERIFY(catcher.all.isEmpty());
        // In layout 1, "dec" leaves sA without a display, d(), while "hex" gives sB d(1) and
        // layout 3's "dec" gives sD d(0). sB as f32 reads as 32 bits long although its cell says
        // 8, and its empty limits become ±3.4e+38. sC's empty minimum on a 4-bit unsigned signal
        // is 0 * 2 + 1 = 1.
        QCOMPARE(describe(db), (QStringList{
                                   "0x00000010 ex m1 n4 p0 c0\n"
                                   "  sA 1.2/12 *0.25+-5 rpm [-10,10] t0 o1 d() m1/1 'c1'\n"
                                   "  sB 2.0/32 *1+0  [-3.4e+38,3.4e+38] t2 o0 d(1) "
                                   "m2/1[1,1] ''",
                                   "0x00000011 st m2 n2 p0 c0\n  sC 0.4/4 *2+1 A [1,3] t1 o1 d() m0/0 'c2'",
                                   "0x00000012 st m3 n8 p100 c1\n  sD 0.0/8 *0.5+1 V [-63,100] t0 o1 d(0) m0/0 'c'",
                               }));
        QList<int> numbers;
        for (TCANdataID const* m : db.values(TPoolPhyvalDetail::FND_ALL))
            for (TCANdataDetail const* s : m->signalList())
                numbers << spns.value(s, -1);
        // sA's 190 and sC's 77 come from the number columns; sB's empty cell and layout 3's empty
        // Number both read as 0.
        QCOMPARE(numbers, (QList<int>{190, 0, 77, 0}));
    }

    // Integer cells by the C rules; a malformed number is the row's warning
    // and its row is skipped, never a silent 0.
    void numbers_data()
    {
        QTest::addColumn<QString>("bytePos");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("read");

        // A leading 0 means octal, so "010" is 8, and "08" below is refused because 8 is no octal
        // digit.
        QTest::newRow("octal") << "010"
                               << "" << 8;
        QTest::newRow("hex") << "0x10"
                             << "" << 16;
        QTest::newRow("number cell text") << "3"
                                          << "" << 3;
        // The warning names cell I10: the byte position is entry 7 of the row, at column 1 + 7 = 8
        // (I), and row 9 is the tenth row.
        QTest::newRow("08") << "08"
                            << "I10: \"08\" is not a valid number, the row is skipped" << -1;
        QTest::newRow("0x") << "0x"
                            << "I10: \"0x\" is not a valid number, the row is skipped" << -1;
        QTest::newRow("12ab") << "12ab"
                              << "I10: \"12ab\" is not a valid number, the row is skipped" << -1;
        QTest::newRow("fraction") << "2.5"
                                  << "I10: \"2.5\" is not a valid number, the row is skipped" << -1;
        // 4294967296 is 2^32, one beyond what 32 bits hold, so the row is refused.
        QTest::newRow("beyond 32 bits") << "4294967296"
                                        << "I10: \"4294967296\" is not a valid number, the row is skipped" << -1;
    }

    void numbers()
    {
        QFETCH(QString, bytePos);
        QFETCH(QString, warning);
        QFETCH(int, read);
        TSheetMaker sheet = withMarks();
        sheet.row(8, 1, v3("0x100", "st", "m", "first"));
        // The probe signal sits between two valid rows, so a skipped row must leave both
        // neighbours in place.
        sheet.row(9, 1, v3("", "", "", "probe", bytePos));
        sheet.row(10, 1, v3("", "", "", "last"));
        sheet.mergeMessage(8, 10);
        sheet.set(11, 1, "<<<---");
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        QStringList const warnings = db.loadAsExcelFormat(sheet.save(m_dir, QStringLiteral("numbers.xlsx")));
        QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
        TCANdataID const* m = db.findByCANid(0x100, false);
        QVERIFY(m);
        QStringList names;
        for (TCANdataDetail const* s : m->signalList())
            names << s->getName();
        // A refused row takes only its own signal away; first and last stay in the message.
        QCOMPARE(names, read < 0 ? (QStringList{"first", "last"}) : (QStringList{"first", "probe", "last"}));
        if (read >= 0)
            QCOMPARE(m->at(1)->getBytePos(), read);
    }

    // A malformed message cell skips the message with all its rows.
    void malformedMessageCell()
    {
        TSheetMaker sheet = withMarks();
        // "0x1G" is no hex number; it stands in B9, row 8 column 1.
        sheet.row(8, 1, v3("0x1G", "st", "bad", "a"));
        sheet.row(9, 1, v3("", "", "", "b"));
        // The merge ties row 9 to the bad message, so signal b goes with it.
        sheet.mergeMessage(8, 9);
        sheet.row(10, 1, v3("0x200", "st", "good", "c"));
        sheet.mergeMessage(10, 10);
        sheet.set(11, 1, "<<<---");
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        QCOMPARE(db.loadAsExcelFormat(sheet.save(m_dir, QStringLiteral("badid.xlsx"))),
                 QStringList{"B9: \"0x1G\" is not a valid number, the message is skipped"});
        // Only "good" is filed, with its single signal c.
        QCOMPARE(db.count(), 1);
        QCOMPARE(db.values(TPoolPhyvalDetail::FND_ALL).first()->getName(), QStringLiteral("good"));
        QCOMPARE(db.values(TPoolPhyvalDetail::FND_ALL).first()->count(), 1);
    }

    // Cells the parsers refuse: the signal stays without that display or
    // multiplexing; display warning first.
    void cellWarnings_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("multiplex");
        QTest::addColumn<QStringList>("warnings");

        // "<1>=<<on" lacks its closing marks; "KEY=1" in upper case is refused as an unknown word.
        QTest::newRow("both fail") << "<1>=<<on"
                                   << "KEY=1"
                                   << QStringList{"syntax error!(sig,ID = 0x00000100,where display defined)",
                                                  "iligal word!(ID = 0x00000100,where signal type defined)"};
        QTest::newRow("display fails") << "on/off"
                                       << "normal"
                                       << QStringList{"iligal word!(sig,ID = 0x00000100,where display defined)"};
        // 4294967297 is 2^32 + 1, too large for a 32-bit key.
        QTest::newRow("key beyond 32 bits")
            << ""
            << "key=4294967297" << QStringList{"syntax error!(ID = 0x00000100,where signal type defined)"};
        // Lines ending in "\r\n" are read as well as plain "\n".
        QTest::newRow("both read") << "<0>=<<off>>\r\n<1>=<<on>>"
                                   << "key=1" << QStringList();
    }

    void cellWarnings()
    {
        QFETCH(QString, display);
        QFETCH(QString, multiplex);
        QFETCH(QStringList, warnings);
        TSheetMaker sheet = withMarks();
        sheet.row(8, 1, v3("0x100", "st", "m", "sig", "0", display, multiplex));
        // A single-row range, which a workbook file does not keep as a merge; the row stands alone
        // as a message either way.
        sheet.mergeMessage(8, 8);
        sheet.set(9, 1, "<<<---");
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        // A refused cell adds its warning but keeps the signal, and the display warning comes
        // before the multiplex one.
        QCOMPARE(db.loadAsExcelFormat(sheet.save(m_dir, QStringLiteral("cells.xlsx"))), warnings);
        TCANdataID const* m = db.findByCANid(0x100, false);
        QVERIFY(m);
        QCOMPARE(m->count(), 1);
        TCANdataDetail const* s = m->at(0);
        if (warnings.isEmpty()) {
            QCOMPARE(describe(s), QStringLiteral("sig 0.0/8 *0.5+1 V [-63,100] t0 o1 d(3 0:off 1:on ?:) m1/1 'c'"));
        } else {
            // The signal stays without a display and as a normal signal, so no part of a refused
            // cell remains.
            QVERIFY(!s->getTextDisplay());
            QCOMPARE(int(s->getDataDetailType()), int(NS_UTLib::DDT_NORMAL));
        }
    }

    // A cell in the sheet's far corner makes it claim every row and column:
    // the marks are still found among the cells that are there.
    void farCornerCell()
    {
        TSheetMaker sheet = withMarks();
        sheet.row(8, 1, v3("0x100", "st", "m", "s"));
        sheet.set(9, 1, "<<<---");
        // 1048575 and 16383 are the last row and column indices of an xlsx sheet, so the sheet's
        // dimension covers the whole grid.
        sheet.set(1048575, 16383, "far");
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        QCOMPARE(db.loadAsExcelFormat(sheet.save(m_dir, QStringLiteral("far.xlsx"))), QStringList());
        QCOMPARE(db.count(), 1);
    }

    // A target above its switch keeps its switch once the message is read.
    void targetBeforeItsSwitch()
    {
        TSheetMaker sheet = withMarks();
        // The target comes first, pointing at multiplexer id 4 before any switch with that key has
        // been read.
        sheet.row(8, 1, v3("0x100", "st", "m", "target", "1", QString(), "ref=4\n[1, 2]"));
        sheet.row(9, 1, v3("", "", "", "switch", "0", QString(), "key=4"));
        sheet.mergeMessage(8, 9);
        sheet.set(10, 1, "<<<---");
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        QCOMPARE(db.loadAsExcelFormat(sheet.save(m_dir, QStringLiteral("order.xlsx"))), QStringList());
        TCANdataID* m = db.findByCANid(0x100, false);
        QVERIFY(m);
        QCOMPARE(int(m->at(0)->getDataDetailType()), int(NS_UTLib::DDT_TARGET));
        QCOMPARE(m->at(0)->getMswID(), 4);
        // After the whole message is read, the switch list holds exactly the signal from row 9.
        QCOMPARE(m->getMultiplexerAll_switch(), (QList<NS_UTLib::IDataDetail_multiplexer*>{m->at(1)}));
    }

    // Rows with nothing in them are no messages; a message row with empty
    // signal cells is a message without signals.
    void emptyRows()
    {
        TSheetMaker sheet = withMarks();
        // Row 8 is left empty; row 9 fills only the six message cells, so its message has no
        // signals. Row 10 is empty too.
        sheet.row(9, 1, {"0x100", "st", "lonely", "8", "0", "1"});
        sheet.row(11, 1, v3("0x101", "st", "m", "s"));
        sheet.set(12, 1, "<<<---");
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        QCOMPARE(db.loadAsExcelFormat(sheet.save(m_dir, QStringLiteral("empty.xlsx"))), QStringList());
        QStringList got;
        for (TCANdataID const* m : db.values(TPoolPhyvalDetail::FND_ALL))
            got << QStringLiteral("%1:%2").arg(m->getName()).arg(m->count());
        // The empty rows neither end the table nor add messages, and the message without signals
        // is kept with a count of 0.
        QCOMPARE(got, (QStringList{"lonely:0", "m:1"}));
    }

private:
    // Created with the test object; initTestCase only checks that it is valid.
    QTemporaryDir m_dir;
};

// Runs every private slot in declaration order, with each _data slot feeding the test of the same
// name.
QTEST_MAIN(TstCandbExcel)
#include "tst_candbexcel.moc"
