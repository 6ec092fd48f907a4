// The workbook form against independent tools: openpyxl reads our workbook
// as laid out and writes workbooks of the three layouts that we read;
// canmatrix's reading of each corpus DBC file's import (as our DBC export)
// matches, signal by signal, the rows openpyxl reads from our workbook of
// the same import, and a workbook openpyxl writes from canmatrix's reading
// loads to the same messages and signals; canmatrix's own Excel export,
// another layout, is seen cell for cell as openpyxl sees it and refused.
// Skipped without python3-openpyxl (and without python3-canmatrix for the
// parts that need it).
//
// Not compared, with the reason:
// - standard identifiers above 0x7FF, which canmatrix refuses;
// - in the workbook openpyxl writes from canmatrix's reading: signals above
//   32 bits that are not doubles (the signal model holds integers of at most
//   32 bits), frames that share an identifier or hold two signals of one
//   name (a comparison by identifier and name cannot tell them apart), and
//   canmatrix's frame of signals without a message.

#include "candbfixture.h"
#include "canmatrixcheck.h"
#include "debianpython.h"
#include "msgcatcher.h"

#include "../framework/modalhelper.h"

#include <quillon/workbook.h>

#include <QDialog>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "corpus.h"

using namespace NS_CANDriver;

namespace {

// One argument per job, one JSON line per job:
//   l:<xlsx>          what openpyxl sees of a workbook
//   v:<xlsx>\x1f<n>   openpyxl writes the hand-made workbook n
//   c:<dbc>\x1f<xlsx> canmatrix's reading of the DBC against openpyxl's rows of our workbook
//   w:<dbc>\x1f<xlsx> openpyxl writes canmatrix's reading as a layout-3 workbook
//   x:<dbc>\x1f<xlsx> canmatrix's own Excel export, as openpyxl sees it
char const script[] = R"(
import sys, json, logging, contextlib, re
logging.disable(logging.CRITICAL)
import openpyxl

def cm_read(path):
    import canmatrix.formats
    with contextlib.redirect_stdout(sys.stderr):
        return canmatrix.formats.loadp_flat(path, import_type="dbc", dbcImportEncoding="gb18030")

def mux_of(s):
    if s.multiplex is None:
        return None
    if s.multiplex == "Multiplexor":
        return "M"
    return int(s.multiplex)

def cm_json(db):
    messages = []
    for f in db.frames:
        signals = []
        for s in f.signals:
            signals.append([s.name, s.get_startbit(bit_numbering=1, start_little=True), int(s.size),
                            bool(s.is_little_endian), bool(s.is_signed), bool(s.is_float),
                            float(s.factor), float(s.offset), float(s.min), float(s.max), s.unit or "",
                            [[int(k), v] for k, v in sorted(s.values.items(), key=lambda kv: int(kv[0]))],
                            mux_of(s)])
        messages.append([f.arbitration_id.to_compound_integer(), f.name, int(f.size), signals])
    return messages

def seen(path):
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                cells["%d,%d" % (c.row - 1, c.column - 1)] = c.value if isinstance(c.value, str) else float(c.value)
    merges = sorted([r.min_row - 1, r.max_row - 1, r.min_col - 1, r.max_col - 1] for r in ws.merged_cells.ranges)
    widths = {k: ws.column_dimensions[k].width for k in "ABCDEFGH" if k in ws.column_dimensions}
    return {"sheets": wb.sheetnames, "cells": cells, "merges": merges, "widths": widths}

def rows_of(path):
    ws = openpyxl.load_workbook(path).worksheets[0]
    begin = end = None
    for row in ws.iter_rows():
        for c in row:
            if c.value == ">>>---":
                begin = (c.row, c.column)
            if c.value == "<<<---":
                end = c.row
    merged = {}
    for r in ws.merged_cells.ranges:
        v = ws.cell(r.min_row, r.min_col).value
        for i in range(r.min_row, r.max_row + 1):
            for j in range(r.min_col, r.max_col + 1):
                merged[(i, j)] = v
    r0, c0 = begin
    return [[merged.get((r, c0 + i), ws.cell(r, c0 + i).value) for i in range(21)] for r in range(r0 + 2, end)]

def values_of(text):
    return [[int(m.group(1), 0), m.group(2)] for m in re.finditer(r"<([-+]?\w+)>=<<(.*?)>>", text or "")]

def mux_cell(text):
    text = text or ""
    if text.startswith("key="):
        return "M"
    m = re.search(r"\[(-?\d+),", text)
    return int(m.group(1)) if text.startswith("ref=") and m else None

def compare(db, rows):
    frames = {(f.arbitration_id.id, bool(f.arbitration_id.extended)): f for f in db.frames}
    problems, compared, per_frame, refused = [], 0, {}, False
    for row in rows:
        fid, ext, name = int(row[0], 16), row[1] == "ex", row[2]
        if not ext and fid > 0x7FF:
            refused = True
            continue
        f = frames.get((fid, ext))
        where = "%s/%s" % (name, row[6])
        if f is None:
            problems.append(where + ": no such frame in canmatrix")
            continue
        if f.name != name or int(f.size) != int(row[3]):
            problems.append(where + ": frame name or size")
        sig = row[6]
        if not sig:
            continue
        s = f.signal_by_name(sig)
        if s is None:
            problems.append(where + ": no such signal in canmatrix")
            continue
        per_frame[f.name] = per_frame.get(f.name, 0) + 1
        bad = []
        if int(row[7]) * 8 + int(row[8]) != s.get_startbit(bit_numbering=1, start_little=True):
            bad.append("start")
        if int(row[9]) != int(s.size):
            bad.append("size")
        if (row[16] == "lsb") != bool(s.is_little_endian):
            bad.append("byte order")
        if (row[15] in ("f32", "f64")) != bool(s.is_float) or (not s.is_float and (row[15] == "sint") != bool(s.is_signed)):
            bad.append("type")
        for i, theirs in ((10, s.factor), (11, s.offset), (13, s.min), (14, s.max)):
            if float(row[i]) != float(theirs):
                bad.append("number %d: %r vs %r" % (i, row[i], float(theirs)))
        if (row[12] or "") != (s.unit or ""):
            bad.append("unit")
        if values_of((row[17] or "").replace('"', "'")) != [[int(k), v] for k, v in sorted(s.values.items(), key=lambda kv: int(kv[0]))]:
            bad.append("values")
        if mux_cell(row[18]) != mux_of(s):
            bad.append("multiplexer")
        if bad:
            problems.append(where + ": " + ", ".join(bad))
        compared += 1
    if not refused:
        for f in db.frames:
            if f.name == "VECTOR__INDEPENDENT_SIG_MSG":
                continue
            n = sum(1 for s in f.signals if not (int(s.size) > 32 and not (s.is_float and int(s.size) == 64)))
            if n != per_frame.get(f.name, 0):
                problems.append("%s: %d signals in canmatrix, %d rows" % (f.name, n, per_frame.get(f.name, 0)))
    return problems, compared

def write_ours(db, path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "CANDB"
    ws.cell(7, 2, ">>>---")
    ws.cell(7, 3, "VER=3")
    r = 9
    seen_ids, kept = set(), set()
    for f in db.frames:
        key = (f.arbitration_id.id, bool(f.arbitration_id.extended))
        names = [s.name for s in f.signals]
        # One frame per identifier, one signal per name: what a comparison
        # by identifier and name can tell apart.
        if f.name == "VECTOR__INDEPENDENT_SIG_MSG" or key in seen_ids or len(set(names)) != len(names):
            continue
        seen_ids.add(key)
        kept.add(f.arbitration_id.to_compound_integer())
        signals = [s for s in f.signals if not (int(s.size) > 32 and not (s.is_float and int(s.size) == 64))]
        rows = max(len(signals), 1)
        ws.cell(r, 2, "0x%X" % f.arbitration_id.id)
        ws.cell(r, 3, "ex" if f.arbitration_id.extended else "st")
        ws.cell(r, 4, f.name)
        ws.cell(r, 5, int(f.size))
        ws.cell(r, 6, 0)
        ws.cell(r, 7, 1)
        for c in range(2, 8):
            ws.merge_cells(start_row=r, end_row=r + rows - 1, start_column=c, end_column=c)
        for i, s in enumerate(signals):
            start = s.get_startbit(bit_numbering=1, start_little=True)
            mux = mux_of(s)
            values = "\n".join("<%d>=<<%s>>" % (int(k), v) for k, v in sorted(s.values.items(), key=lambda kv: int(kv[0])))
            row = [s.name, start // 8, start % 8, int(s.size), float(s.factor), float(s.offset), s.unit or "",
                   float(s.min), float(s.max),
                   ("f64" if int(s.size) == 64 else "f32") if s.is_float else ("sint" if s.is_signed else "uint"),
                   "lsb" if s.is_little_endian else "msb", values,
                   "" if mux is None else ("key=1" if mux == "M" else "ref=1\n[%d, %d]" % (mux, mux)), None, ""]
            for j, v in enumerate(row):
                # Reals beyond the digits a number cell keeps go as text.
                if isinstance(v, float) and float("%.15g" % v) != v:
                    v = repr(v)
                if v is not None and v != "":
                    ws.cell(r + i, 8 + j, v)
        r += rows
    ws.cell(r, 2, "<<<---")
    wb.save(path)
    return kept

def write_hand_made(path, n):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "CANDB"
    if n == 1:
        ws["C4"], ws["D4"] = ">>>---", "VER=1"
        rows = [["0x10", "ex", "m1", 4, "sA", 190, 1, 2, 12, 0.25, -5, "sint", "msb", "rpm", "dec", "key=1", -10, 10, "c1"],
                [None, None, None, None, "sB", None, 2, 0, 8, 1, 0, "f32", "lsb", None, "hex", "ref=1 [1,1]", None, None, None]]
        for i, row in enumerate(rows):
            for j, v in enumerate(row):
                if v is not None:
                    ws.cell(6 + i, 3 + j, v)
        for c in range(3, 7):
            ws.merge_cells(start_row=6, end_row=7, start_column=c, end_column=c)
        ws["C8"] = "<<<---"
    elif n == 2:
        ws["B7"], ws["C7"] = ">>>---", "VER=2"
        for j, v in enumerate(["0x11", "st", "m2", 2, "sC", 77, 0, 4, 4, 2, 1, "msb", "A", None, 3, "c2"]):
            if v is not None:
                ws.cell(9, 2 + j, v)
        ws["B10"] = "<<<---"
    else:
        ws["B7"], ws["C7"] = ">>>---", "VER = 3"
        rows = [["0x18FEF100", "ex", "engine", 8, 100, 2, "speed", 1, 0, 16, 0.125, -40, "km/h", -40, 210, "uint",
                 "lsb", "<0>=<<stop>>\n<1>=<<run>>\n<?>=<<other>>", "", 190, "v"],
                [None, None, None, None, None, None, "sel", 0, 0, 4, 1, 0, None, 0, 15, "uint", "lsb", "", "key=3"],
                [None, None, None, None, None, None, "muxed", 3, 0, 8, 1, 0, None, 0, 255, "uint", "msb", "dec",
                 "ref=3\n[1, 2]"],
                ["0x123", "st", "plain", 2, 10, 1, "word", 0, 0, 16, 1, 0, None, None, None, "sint", "lsb", "hex", None]]
        for i, row in enumerate(rows):
            for j, v in enumerate(row):
                if v is not None:
                    ws.cell(9 + i, 2 + j, v)
        # The first message unmerged (its rows continue it by empty
        # identifier cells), the second merged over its one row.
        for c in range(2, 8):
            ws.merge_cells(start_row=12, end_row=12, start_column=c, end_column=c)
        ws["B13"] = "<<<---"
    wb.save(path)

for arg in sys.argv[1:]:
    mode, rest = arg[0], arg[2:]
    out = {"arg": arg}
    try:
        if mode == "l":
            out.update(seen(rest))
        elif mode == "v":
            path, n = rest.split("\x1f")
            write_hand_made(path, int(n))
        elif mode == "c":
            dbc, xlsx = rest.split("\x1f")
            out["problems"], out["compared"] = compare(cm_read(dbc), rows_of(xlsx))
        elif mode == "w":
            dbc, xlsx = rest.split("\x1f")
            db = cm_read(dbc)
            kept = write_ours(db, xlsx)
            out["messages"] = [m for m in cm_json(db) if m[0] in kept]
        elif mode == "x":
            dbc, xlsx = rest.split("\x1f")
            import canmatrix.formats
            with contextlib.redirect_stdout(sys.stderr):
                canmatrix.formats.dumpp({"": cm_read(dbc)}, xlsx, export_type="xlsx")
            out.update(seen(xlsx))
    except Exception as e:
        out["error"] = repr(e)
    print(json.dumps(out))
)";

// Probes by running the interpreter with "-c import <module>". The answer is true only when the
// process finishes within 60 s, exits normally and returns code 0, so an import error and a hang
// both count as absent. The name goes into the Python text unquoted, so callers pass plain dotted
// module names.
bool hasModule(QString const& module)
{
    // With no program to start there is nothing to ask, so every probe answers false and
    // initTestCase skips the whole case.
    if (python().isEmpty())
        return false;
    QProcess process;
    process.start(python(), {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One interpreter serves a whole batch: each job is a separate argv entry after the script. The
// wait is 15 minutes because a corpus batch reads or writes a workbook per file. If the process
// cannot start, times out or exits nonzero, stderr is logged and an empty list comes back, which
// callers then see as a count mismatch against their job list.
QList<QJsonObject> run(QStringList const& args)
{
    QProcess process;
    // The arguments follow "-c <script>", so the script's sys.argv[1:] is exactly args, in order.
    process.start(python(), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    QList<QJsonObject> out;
    if (!process.waitForFinished(900000) || process.exitCode() != 0) {
        qWarning() << process.readAllStandardError();
        return out;
    }
    // Each answer is one line because json.dumps escapes newlines inside strings, and the script
    // routes canmatrix's own printing to stderr. A line that is not a JSON object becomes an empty
    // QJsonObject. The answers keep the job order because the script prints one object per
    // argument, even for a job that raised.
    for (QByteArray const& line : process.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

// Exactly one answer is expected. An empty list from a failed run, or any other count, becomes
// {"error": "no answer"}, so callers handle it with the same error check as a job that raised.
QJsonObject runOne(QString const& arg)
{
    QList<QJsonObject> const out = run({arg});
    return out.size() == 1 ? out.first() : QJsonObject{{"error", "no answer"}};
}

// Gathers every .dbc or .DBC file below the corpus directory, descending into subdirectories. An
// empty directory string yields an empty list, which the tests turn into a skip.
QStringList corpusFiles()
{
    QStringList files;
    if (QString const dir = corpusDbcDir(); !dir.isEmpty()) {
        QDirIterator it(dir, {QStringLiteral("*.dbc"), QStringLiteral("*.DBC")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // The sort makes index i name the same file across the job list, the temporary names
    // (corpus%1, cm%1) and the answers, which all rely on position.
    files.sort();
    return files;
}

// The save-order question, answered with its preset (by identifier).
void acceptOrder()
{
    // The callback is armed right before each saveAsExcelFormat call, since the order question
    // comes up during that save. Accepting keeps the dialog's preset.
    onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
}

// Builds the key that seen() uses in its cells map. Both parts are zero-based, openpyxl's row and
// column minus one. For example, cellKey(6, 1) is cell B7.
QString cellKey(int row, int col)
{
    return QStringLiteral("%1,%2").arg(row).arg(col);
}

// Keeps signalList() order, so comparing against a literal list also checks the order of the
// signals.
QStringList signalNames(TCANdataID const* message)
{
    QStringList out;
    for (TCANdataDetail const* s : message->signalList())
        out << s->getName();
    return out;
}

} // namespace

// Each slot drives one direction of the interop through the embedded script and keeps every
// workbook and DBC file in m_dir. The three slots that need canmatrix skip when initTestCase found
// it missing.
class TstCandbExcelInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The temporary directory must exist before anything is written. A skip in initTestCase
        // skips every test of the case.
        QVERIFY(m_dir.isValid());
        if (!hasModule(QStringLiteral("openpyxl")))
            QSKIP("python3-openpyxl is not installed");
        // The probe imports canmatrix.formats, the submodule the script itself imports, rather
        // than the bare package.
        m_canmatrix = hasModule(QStringLiteral("canmatrix.formats"));
    }

    void openpyxlReadsOurLayout()
    {
        TMsgCatcher quiet;
        TPoolPhyvalDetail db;
        candbfixture::fill(db);
        QString const path = m_dir.filePath(QStringLiteral("fixture.xlsx"));
        // Armed before the save, because the save asks about order.
        acceptOrder();
        QVERIFY(db.saveAsExcelFormat(path, nullptr));
        QJsonObject const seen = runOne(QStringLiteral("l:") + path);
        QVERIFY2(!seen.contains("error"), qPrintable(seen.value("error").toString()));
        QCOMPARE(seen.value("sheets").toArray(), (QJsonArray{"CANDB"}));
        QJsonObject const cells = seen.value("cells").toObject();
        QCOMPARE(cells.value(cellKey(3, 1)).toString(), QStringLiteral("fixture"));
        QCOMPARE(cells.value(cellKey(6, 1)).toString(), QStringLiteral(">>>---"));
        QCOMPARE(cells.value(cellKey(6, 2)).toString(), QStringLiteral("VER=3"));
        // The header row spans column B ("ID") to column V ("Comment"), which is the 21 columns
        // rows_of reads from the begin mark's column.
        QCOMPARE(cells.value(cellKey(7, 1)).toString(), QStringLiteral("ID"));
        QCOMPARE(cells.value(cellKey(7, 21)).toString(), QStringLiteral("Comment"));
        // By identifier: mux (3 signals), wide (none), floats (2), engine (3), empty (none).
        QCOMPARE(cells.value(cellKey(8, 1)).toString(), QStringLiteral("0x123"));
        QCOMPARE(cells.value(cellKey(8, 2)).toString(), QStringLiteral("st"));
        // Column H holds the signal name and column T the multiplexer cell: "key=<n>" marks the
        // switch, and "ref=<n>" followed by one "[lo, hi]" line per range marks a signal selected
        // by it.
        QCOMPARE(cells.value(cellKey(8, 7)).toString(), QStringLiteral("sel"));
        QCOMPARE(cells.value(cellKey(8, 19)).toString(), QStringLiteral("key=1"));
        QCOMPARE(cells.value(cellKey(10, 19)).toString(), QStringLiteral("ref=1\n[2, 4]\n[7, 7]"));
        QCOMPARE(cells.value(cellKey(11, 3)).toString(), QStringLiteral("wide"));
        // The size, like the period and channel of engine below, is a text cell: a number cell
        // would give an empty toString().
        QCOMPARE(cells.value(cellKey(11, 4)).toString(), QStringLiteral("64"));
        // wide has no signals, so its signal-name cell is empty, and seen() leaves out empty
        // cells.
        QVERIFY(!cells.contains(cellKey(11, 7)));
        // engine starts at index 14 because floats took rows 12 and 13 after wide's single row 11.
        QCOMPARE(cells.value(cellKey(14, 1)).toString(), QStringLiteral("0x18FEF100"));
        QCOMPARE(cells.value(cellKey(14, 5)).toString(), QStringLiteral("100"));
        QCOMPARE(cells.value(cellKey(14, 6)).toString(), QStringLiteral("2"));
        QCOMPARE(cells.value(cellKey(14, 11)).toDouble(), 1.0 / 65536);
        QCOMPARE(cells.value(cellKey(14, 12)).toDouble(), -40.5);
        QCOMPARE(cells.value(cellKey(16, 18)).toString(),
                 QStringLiteral("<0>=<<park>>\n<1>=<<drive \"d\">>\n<2>=<<sport>>\n<?>=<<?>>"));
        // A message without signals still takes one row (17), so the end mark lands on 18.
        QCOMPARE(cells.value(cellKey(17, 1)).toString(), QStringLiteral("0x1FFFFFFF"));
        QCOMPARE(cells.value(cellKey(18, 1)).toString(), QStringLiteral("<<<---"));
        // This sits four rows below the end mark, outside the rows that rows_of reads.
        QCOMPARE(cells.value(cellKey(22, 1)).toString(), QStringLiteral("db comment 1"));
        // Zero-based rows 3–4 and columns 1–7, that is B4:H5, the block whose first cell holds the
        // name checked above.
        QJsonArray merges{QJsonArray{3, 4, 1, 7}};
        // Messages of one row stand unmerged: a workbook has no merge of a
        // single cell.
        for (auto span : {std::make_pair(8, 10), std::make_pair(12, 13), std::make_pair(14, 16)})
            for (int col = 1; col <= 6; ++col)
                merges.append(QJsonArray{span.first, span.second, col, col});
        // seen() sorts the ranges as Python lists, that is lexicographically. The expected list is
        // sorted the same way, element by element, so the order in which merges were written does
        // not matter.
        QJsonArray got = seen.value("merges").toArray();
        QVariantList sortedExpected = merges.toVariantList();
        // This is a strict lexicographic less-than over the four ints; equal ranges return false.
        std::sort(sortedExpected.begin(), sortedExpected.end(), [](QVariant const& a, QVariant const& b) {
            QVariantList const x = a.toList(), y = b.toList();
            for (int i = 0; i < 4; ++i)
                if (x.at(i).toInt() != y.at(i).toInt())
                    return x.at(i).toInt() < y.at(i).toInt();
            return false;
        });
        QCOMPARE(got.toVariantList(), sortedExpected);
        // Only columns listed in openpyxl's column_dimensions appear, so a width that was never
        // set reads 0 and fails the check of within one unit.
        QJsonObject const widths = seen.value("widths").toObject();
        for (auto const& [col, width] :
             {std::make_pair("B", 12), std::make_pair("D", 10), std::make_pair("F", 12), std::make_pair("H", 15)})
            QVERIFY2(qAbs(widths.value(col).toDouble() - width) < 1, col);
    }

    // Workbooks openpyxl writes: numbers as number cells, identifiers in
    // any column, merged or not.
    void weReadOpenpyxlWorkbooks()
    {
        // The path and the layout number are joined by \x1f, which the script's rest.split("\x1f")
        // separates; all three workbooks come from one run.
        QStringList args;
        for (int n = 1; n <= 3; ++n)
            args << QStringLiteral("v:%1\x1f%2").arg(m_dir.filePath(QStringLiteral("hand%1.xlsx").arg(n))).arg(n);
        QList<QJsonObject> const made = run(args);
        // One answer per job; fewer means the run itself failed.
        QCOMPARE(made.size(), 3);
        for (QJsonObject const& answer : made)
            QVERIFY2(!answer.contains("error"), qPrintable(answer.value("error").toString()));
        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        // The loader fills this per signal from the column after the signal name: 190 in layout 1,
        // 77 in layout 2, and column U (190) in layout 3.
        QHash<TCANdataDetail const*, int> spns;
        // All three files load into one pool, each with an empty warning list, giving 1 + 1 + 2 =
        // 4 messages.
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(db.loadAsExcelFormat(m_dir.filePath(QStringLiteral("hand%1.xlsx").arg(n)), &spns), QStringList());
        QVERIFY(catcher.all.isEmpty());
        // The checks below rely on values() returning m1, m2, engine, plain in that order.
        QList<TCANdataID*> const messages = db.values(TPoolPhyvalDetail::FND_ALL);
        QCOMPARE(messages.size(), 4);

        TCANdataID const* m1 = messages.at(0);
        // The extended identifier 0x10 is shown with eight hex digits.
        QCOMPARE(m1->getIDOfTxtFormat(), QStringLiteral("0x00000010"));
        QVERIFY(m1->isExtended());
        QCOMPARE(signalNames(m1), (QStringList{"sA", "sB"}));
        // Layout 1 puts type and byte order before the unit, then a display word, the multiplexer,
        // min, max and comment. So sA is byte 1, bit 2, length 12, factor 0.25, offset -5, signed,
        // MSB first.
        TCANdataDetail const* sA = m1->at(0);
        QCOMPARE(sA->getBytePos(), 1);
        QCOMPARE(sA->getBitPos(), 2);
        QCOMPARE(sA->getLen(), 12);
        QCOMPARE(sA->getLsb(), 0.25);
        QCOMPARE(sA->getOffset(), -5.0);
        QCOMPARE(int(sA->getBsNumType()), int(BS_SINT));
        QCOMPARE(int(sA->getByteOrder()), int(NS_UTLib::EBO_MSB));
        QVERIFY(!sA->getTextDisplay()); // "dec" in layout 1
        // key=1 makes sA a switch, and sB's "ref=1 [1,1]" on one line makes sB a target of it.
        QCOMPARE(int(sA->getDataDetailType()), int(NS_UTLib::DDT_SWITCH));
        QCOMPARE(sA->getMinActivity(), -10.0);
        QCOMPARE(spns.value(sA), 190);
        TCANdataDetail const* sB = m1->at(1);
        QCOMPARE(int(sB->getBsNumType()), int(BS_FLOAT32));
        // The display words map to types: "hex" gives 1 here and for plain, "dec" gives 0 for
        // muxed, and a value table gives 3 for speed.
        QCOMPARE(sB->getDispType(), 1);
        QCOMPARE(int(sB->getDataDetailType()), int(NS_UTLib::DDT_TARGET));

        TCANdataID const* m2 = messages.at(1);
        QCOMPARE(m2->getName(), QStringLiteral("m2"));
        QCOMPARE(m2->getByteCount(), 2);
        // Layout 2's row carries no type word, and the signal still reads as unsigned.
        QCOMPARE(int(m2->at(0)->getBsNumType()), int(BS_UINT));
        QCOMPARE(m2->at(0)->getMaxActivity(), 3.0);
        QCOMPARE(m2->at(0)->getComment(), QStringLiteral("c2"));
        QCOMPARE(spns.value(m2->at(0)), 77);

        TCANdataID const* engine = messages.at(2);
        QCOMPARE(engine->getIDOfTxtFormat(), QStringLiteral("0x18FEF100"));
        QCOMPARE(engine->getPeriod(), 100);
        QCOMPARE(engine->getChannel(), 1);
        QCOMPARE(signalNames(engine), (QStringList{"speed", "sel", "muxed"}));
        TCANdataDetail const* speed = engine->at(0);
        QCOMPARE(speed->getLsb(), 0.125);
        QCOMPARE(speed->getDispType(), 3);
        // The three value lines yield two entries keyed by raw value, and the "<?>" line becomes
        // the default text instead of a third entry.
        auto const& entries =
            static_cast<NS_UTLib::TTextDisplay_enum const*>(speed->getTextDisplay())->getEnumProperty();
        QCOMPARE(entries.entries.size(), 2);
        QCOMPARE(entries.entries.value(1)->text, QStringLiteral("run"));
        QCOMPARE(entries.defaultText, QStringLiteral("other"));
        QCOMPARE(spns.value(speed), 190);
        // key=3 in layout 3 gives switch identifier 3, and muxed's "ref=3\n[1, 2]" yields a first
        // range whose upper bound is 2.
        QCOMPARE(engine->at(1)->getMswID(), 3);
        QCOMPARE(int(engine->at(2)->getDataDetailType()), int(NS_UTLib::DDT_TARGET));
        QCOMPARE(engine->at(2)->getMswCondition().first().hi, 2);
        QCOMPARE(engine->at(2)->getDispType(), 0);

        // plain is merged over its single row, a one-cell merge openpyxl writes and our reader
        // accepts. engine, unmerged, is continued by its empty identifier cells.
        TCANdataID const* plain = messages.at(3);
        QCOMPARE(plain->getName(), QStringLiteral("plain"));
        QCOMPARE(plain->getChannel(), 0);
        QCOMPARE(plain->at(0)->getDispType(), 1);
        // plain's empty min cell leaves the activity minimum equal to getMin().
        QCOMPARE(plain->at(0)->getMinActivity(), plain->at(0)->getMin());
    }

    // canmatrix's reading of each corpus file against openpyxl's rows of our
    // workbook of our import of the file.
    void canmatrixMatchesOurRows()
    {
        if (!m_canmatrix)
            QSKIP("python3-canmatrix is not installed");
        TMsgCatcher quiet;
        QStringList const files = corpusFiles();
        if (files.isEmpty())
            QSKIP(noSharedCorpus("dbc").constData());
        QStringList args;
        for (int i = 0; i < files.size(); ++i) {
            // The return value of the DBC import is not checked here; whatever loads is saved and
            // compared.
            TPoolPhyvalDetail db;
            db.loadAsDBCFormat(files.at(i));
            QString const path = m_dir.filePath(QStringLiteral("corpus%1.xlsx").arg(i));
            acceptOrder();
            QVERIFY(db.saveAsExcelFormat(path, nullptr));
            // canmatrix reads the same document as DBC text: our export,
            // which the DBC interop test holds to our document.
            QString const dbc = m_dir.filePath(QStringLiteral("corpus%1.dbc").arg(i));
            // canmatrix reads our DBC text of the imported messages rather than the corpus file.
            // It is encoded as GB18030 to match the script's dbcImportEncoding="gb18030".
            QFile file(dbc);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QTextCodec::codecForName("GB18030")->fromUnicode(
                TPoolPhyvalDetail::dbcText(db.values(TPoolPhyvalDetail::FND_ALL))));
            file.close();
            args << QStringLiteral("c:%1\x1f%2").arg(dbc, path);
        }
        QList<QJsonObject> const answers = run(args);
        // One answer per file, in file order, so answers.at(i) belongs to files.at(i).
        QCOMPARE(answers.size(), files.size());
        QStringList problems;
        int compared = 0;
        for (int i = 0; i < files.size(); ++i) {
            QString const label = QFileInfo(files.at(i)).fileName();
            // Here an error counts as a problem, unlike the workbook read-back test, which passes
            // over files canmatrix cannot read.
            if (answers.at(i).contains("error")) {
                problems << label + ": " + answers.at(i).value("error").toString();
                continue;
            }
            for (QJsonValue const& problem : answers.at(i).value("problems").toArray())
                problems << label + ": " + problem.toString();
            compared += answers.at(i).value("compared").toInt();
        }
        // Only the first 30 problems are printed, so that a broad mismatch stays readable.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 30).join('\n')));
        // This guards against a pass in which almost nothing was compared, for example when most
        // rows were refused for standard identifiers above 0x7FF.
        QVERIFY(compared > 100);
        qInfo("%d corpus files, %d signal rows compared", int(files.size()), compared);
    }

    // A workbook openpyxl writes from canmatrix's reading of each corpus file
    // loads to the messages and signals canmatrix read.
    void weReadCanmatrixReadingAsWorkbook()
    {
        if (!m_canmatrix)
            QSKIP("python3-canmatrix is not installed");
        TMsgCatcher quiet;
        QStringList const files = corpusFiles();
        if (files.isEmpty())
            QSKIP(noSharedCorpus("dbc").constData());
        QStringList args;
        // These jobs give canmatrix the corpus file itself, not our export.
        for (int i = 0; i < files.size(); ++i)
            args << QStringLiteral("w:%1\x1f%2").arg(files.at(i), m_dir.filePath(QStringLiteral("cm%1.xlsx").arg(i)));
        QList<QJsonObject> const answers = run(args);
        QCOMPARE(answers.size(), files.size());
        QStringList problems;
        int messages = 0;
        for (int i = 0; i < files.size(); ++i) {
            QString const label = QFileInfo(files.at(i)).fileName();
            if (answers.at(i).contains("error"))
                continue; // canmatrix cannot read the file: nothing written
            TPoolPhyvalDetail db;
            // Every loader warning counts as a problem, labelled with the file name.
            QStringList const warnings = db.loadAsExcelFormat(m_dir.filePath(QStringLiteral("cm%1.xlsx").arg(i)));
            for (QString const& warning : warnings)
                problems << label + ": " + warning;
            // The answer's "messages" holds only the frames write_ours kept, so the comparison
            // covers exactly what the workbook holds.
            problems << canmatrixcheck::differences(db, answers.at(i), label, true);
            messages += db.count();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 30).join('\n')));
        // Over 100 messages across the corpus keeps the test from passing on a near-empty read.
        QVERIFY(messages > 100);
        qInfo("%d corpus files, %d messages read back", int(files.size()), messages);
    }

    // canmatrix's own Excel export: our workbook layer sees what openpyxl
    // sees, and the database reader refuses the layout, adding nothing.
    void canmatrixExcelRefused()
    {
        if (!m_canmatrix)
            QSKIP("python3-canmatrix is not installed");
        QStringList const files = corpusFiles();
        // Picks motohawk.dbc when present, otherwise the first file. For [a, x/motohawk.dbc, c],
        // source becomes a, then motohawk, and stays there because c neither matches nor finds
        // source empty.
        QString source;
        for (QString const& file : files)
            if (file.endsWith(QLatin1String("/motohawk.dbc")) || source.isEmpty())
                source = file;
        if (source.isEmpty())
            QSKIP(noSharedCorpus("dbc").constData());
        QString const path = m_dir.filePath(QStringLiteral("canmatrix.xlsx"));
        QJsonObject const seen = runOne(QStringLiteral("x:%1\x1f%2").arg(source, path));
        QVERIFY2(!seen.contains("error"), qPrintable(seen.value("error").toString()));
        QJsonObject const cells = seen.value("cells").toObject();
        // More than 10 cells shows that the export wrote real content before the cell-by-cell
        // check.
        QVERIFY(cells.size() > 10);

        NS_UTLib::TWorkbookReadOnly book;
        QVERIFY(book.open(path));
        NS_UTLib::TWorksheet* sheet = book.worksheet(0);
        QVERIFY(sheet);
        // The worksheet is addressed with the same zero-based row and column as seen()'s keys.
        int checked = 0;
        for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
            QStringList const at = it.key().split(',');
            int const row = at.at(0).toInt(), col = at.at(1).toInt();
            if (it.value().isString())
                QCOMPARE(sheet->getTextual(row, col), it.value().toString().trimmed());
            else
                QCOMPARE(sheet->getValue_f64(row, col), it.value().toDouble());
            ++checked;
        }
        for (QJsonValue const& merge : seen.value("merges").toArray()) {
            QJsonArray const m = merge.toArray();
            NS_UTLib::N_Workbook::RCellMerging range;
            // The lookup starts from the range's last row and column, not its anchor, so it must
            // find the merge that a cell lies within and report the full range.
            QVERIFY(sheet->getCellMerging(m.at(1).toInt(), m.at(3).toInt(), &range));
            QCOMPARE((QList<int>{range.rowFirst, range.rowLast, range.colFirst, range.colLast}),
                     (QList<int>{m.at(0).toInt(), m.at(1).toInt(), m.at(2).toInt(), m.at(3).toInt()}));
        }
        book.close();
        QVERIFY(checked == cells.size());

        TMsgCatcher catcher;
        TPoolPhyvalDetail db;
        // The loader returns no warnings, logs exactly one error for the missing ">>>---" mark,
        // and adds no message.
        QCOMPARE(db.loadAsExcelFormat(path), QStringList());
        QCOMPARE(catcher.errors, QStringList{"failed to find begin mark!"});
        QCOMPARE(db.count(), 0);
    }

private:
    // Every workbook and DBC file lives here, and the directory is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // Starts false, so the canmatrix slots skip if initTestCase stopped before probing.
    bool m_canmatrix = false;
};

QTEST_MAIN(TstCandbExcelInterop)
#include "tst_candbexcelinterop.moc"
