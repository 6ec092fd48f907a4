// Workbooks in the CAN-database layout (a title, marks, a header row, one
// row per signal of 21 columns, the six message columns merged over each
// message's rows): reading one of 100,000 signal rows the way the database
// import does, side by side with python3-openpyxl's read-only load of the
// same file, and writing it, side by side with python3-xlsxwriter.
// The peers run in the same program run through Debian's interpreter; they
// are left out when it or the module is missing.

#include <quillon/workbook.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace NS_UTLib;

namespace {

// With 8 signals per message this is 12,500 messages; 100,000 divides by 8, so the last message
// fills its rows exactly. The xlsxwriter script repeats 8, 100000 and the rows per message as
// literals, so a change here must be made there too.
constexpr int kSignalRows = 100000;
constexpr int kSignalsPerMessage = 8;
// Signal rows start below the header on row 7.
constexpr int kFirstRow = 8;

// One temporary folder, kept for the whole run and shared by every benchmark, holds all books
// written here.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString bookPath()
{
    return folder().filePath(QStringLiteral("candb.xlsx"));
}

// Writes the layout described above; the read benchmarks and this file's own write benchmark both
// go through it.
void writeCanBook(QString const& path)
{
    TWorkbookWriteOnly book;
    book.open();
    TWorksheet* const sheet = book.appendWorksheet(QStringLiteral("CANDB"));
    // The title cell spans rows 3 to 4 and columns 1 to 7; its text goes in the top-left cell.
    N_Workbook::RCellMerging title;
    title.rowFirst = 3;
    title.rowLast = 4;
    title.colFirst = 1;
    title.colLast = 7;
    sheet->setCellMerging(&title);
    sheet->setTextual(3, 1, QStringLiteral("candb"), nullptr);
    // The start mark and version here, with the end mark after the last signal row, bracket the
    // signal rows.
    sheet->setTextual(6, 1, QStringLiteral(">>>---"), nullptr);
    sheet->setTextual(6, 2, QStringLiteral("VER=3"), nullptr);
    RWorkFormat header;
    header.fontBold = 1;
    header.fillColor = WBC_GRAY25;
    header.borderColor = WBC_BLACK;
    char const* const names[] = {
        "ID",           "Type",      "Name",       "Frame count",    "Period(ms)",  "Channel", "Signal name",
        "Byte pos",     "Bit pos",   "Bit len",    "Scale",          "Offset",      "Unit",    "Min Actv val",
        "Max Actv val", "Meta type", "Byte order", "Display method", "Signal type", "Number",  "Comment"};
    // Row 7 holds the 21 column names, all with the bold gray header format.
    for (int c = 0; c < 21; ++c)
        sheet->setTextual(7, c + 1, QString::fromLatin1(names[c]), &header);
    int row = kFirstRow;
    // The condition is checked only at each message's start, while the inner loop advances row by
    // 8. For example, m = 0 fills rows 8–15 and m = 12499 fills rows 100000–100007; row then
    // becomes 100008, the loop stops, and the end mark goes on that row.
    for (int m = 0; row < kFirstRow + kSignalRows; ++m) {
        // Each of the six message columns is merged over the message's eight rows; its value is
        // written only to the first of them.
        for (int col = 1; col <= 6; ++col) {
            N_Workbook::RCellMerging range;
            range.rowFirst = row;
            range.rowLast = row + kSignalsPerMessage - 1;
            range.colFirst = range.colLast = col;
            sheet->setCellMerging(&range);
        }
        // The ID is 0x18FE0000 + m in eight zero-padded hex digits; for example, m = 255 gives
        // digits 18FE00FF.
        sheet->setTextual(row, 1, QStringLiteral("0x%1").arg(0x18FE0000 + m, 8, 16, QLatin1Char('0')).toUpper(),
                          nullptr);
        sheet->setTextual(row, 2, QStringLiteral("ex"), nullptr);
        sheet->setTextual(row, 3, QStringLiteral("MSG_%1").arg(m), nullptr);
        sheet->setValue_i64(row, 4, 8, nullptr);
        sheet->setValue_i64(row, 5, 100, nullptr);
        sheet->setValue_i64(row, 6, 1, nullptr);
        for (int s = 0; s < kSignalsPerMessage; ++s, ++row) {
            sheet->setTextual(row, 7, QStringLiteral("SIG_%1_%2").arg(m).arg(s), nullptr);
            sheet->setValue_i64(row, 8, s, nullptr);
            sheet->setValue_i64(row, 9, 0, nullptr);
            sheet->setValue_i64(row, 10, 8, nullptr);
            sheet->setValue_f64(row, 11, 0.125, nullptr);
            sheet->setValue_f64(row, 12, -40, nullptr);
            sheet->setTextual(row, 13, QStringLiteral("km/h"), nullptr);
            sheet->setValue_f64(row, 14, 0, nullptr);
            sheet->setValue_f64(row, 15, 255, nullptr);
            sheet->setTextual(row, 16, QStringLiteral("uint"), nullptr);
            sheet->setTextual(row, 17, QStringLiteral("lsb"), nullptr);
            // Column 18 holds a multi-line value description; columns 19 and 20 stay empty.
            sheet->setTextual(row, 18, QStringLiteral("<0>=<<off>>\n<1>=<<on>>\n<?>=<<invalid>>"), nullptr);
            sheet->setTextual(row, 21, QStringLiteral("signal comment"), nullptr);
        }
    }
    sheet->setTextual(row, 1, QStringLiteral("<<<---"), nullptr);
    sheet->setColumnWidth(1, 12);
    sheet->setColumnWidth(3, 10);
    sheet->setColumnWidth(5, 12);
    sheet->setColumnWidth(7, 15);
    // Any failure to write ends the whole program, since the read benchmarks depend on this file.
    if (!book.close(path))
        qFatal("cannot write the benchmark book: %s", qPrintable(book.errorString()));
}

// Returns empty when Debian's interpreter is not executable, which runPeer treats as a missing
// peer.
QString python()
{
    return QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable() ? QStringLiteral("/usr/bin/python3")
                                                                        : QString();
}

// Runs a peer script that prints its own elapsed seconds; negative when the
// peer is missing or fails.
double runPeer(char const* script, QString const& path)
{
    if (python().isEmpty())
        return -1;
    QProcess process;
    // The script goes in with -c and the book's path becomes sys.argv[1]. The peer starts its
    // clock after its imports, so interpreter start-up and module loading are outside the figure.
    process.start(python(), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    bool ok = false;
    // Stdout must be one number alone; any other output makes the conversion fail and yields -1.
    double const seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

void BM_ReadCanBook(benchmark::State& state)
{
    // The book is written before the loop, so its cost is never timed, and only the first
    // benchmark that finds it missing pays for it.
    if (!QFileInfo::exists(bookPath()))
        writeCanBook(bookPath());
    long long cells = 0;
    for (auto _ : state) {
        TWorkbookReadOnly book;
        if (!book.open(bookPath()))
            state.SkipWithError("cannot open");
        TWorksheet* const sheet = book.worksheet(0);
        // Column 1's merge range changes at each message's first row. Comparing it with the
        // previous one reads the message fields once per message (12,500 times), while the signal
        // columns are read on every row.
        N_Workbook::RCellMerging first;
        int const rows = sheet->getRowCount();
        for (int row = kFirstRow; row < rows; ++row) {
            N_Workbook::RCellMerging range;
            sheet->getCellMerging(row, 1, &range);
            if (!(range == first)) {
                first = range;
                benchmark::DoNotOptimize(sheet->getValue_i64(row, 1));
                benchmark::DoNotOptimize(sheet->getTextual(row, 3));
            }
            // Columns 7–21 are 15 cells per row, so 1,500,000 cells for each pass; the counter
            // reports them per second.
            for (int col = 7; col <= 21; ++col) {
                benchmark::DoNotOptimize(sheet->getTextual(row, col));
                ++cells;
            }
        }
    }
    state.counters["cells"] = benchmark::Counter(double(cells), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadCanBook)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer opens the book read-only and counts non-empty values over every row, title and header
// included; its time covers load, iteration and close.
char const openpyxlRead[] = "import sys, time, openpyxl\n"
                            "t = time.perf_counter()\n"
                            "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                            "n = 0\n"
                            "for row in wb.worksheets[0].iter_rows(values_only=True):\n"
                            "    for v in row:\n"
                            "        n += v is not None\n"
                            "wb.close()\n"
                            "print(time.perf_counter() - t)\n";

void BM_ReadCanBook_openpyxl(benchmark::State& state)
{
    if (!QFileInfo::exists(bookPath()))
        writeCanBook(bookPath());
    for (auto _ : state) {
        // A negative result skips the benchmark; break leaves the loop without recording a time.
        double const seconds = runPeer(openpyxlRead, bookPath());
        if (seconds < 0) {
            state.SkipWithError("python3-openpyxl is missing");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
// Manual time reports the peer's own seconds rather than the time spent launching the process.
BENCHMARK(BM_ReadCanBook_openpyxl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_WriteCanBook(benchmark::State& state)
{
    // This writes to a file of its own, so the book the read benchmarks open stays untouched.
    for (auto _ : state)
        writeCanBook(folder().filePath(QStringLiteral("written.xlsx")));
}
BENCHMARK(BM_WriteCanBook)->Unit(benchmark::kMillisecond)->Iterations(3);

// Mirrors the layout with literal counts. The header texts are h0–h20, and the integer columns are
// written as strings.
char const xlsxwriterWrite[] =
    "import sys, time, xlsxwriter\n"
    "t = time.perf_counter()\n"
    "wb = xlsxwriter.Workbook(sys.argv[1])\n"
    "ws = wb.add_worksheet('CANDB')\n"
    "head = wb.add_format({'bold': True, 'bg_color': '#C0C0C0', 'border': 1})\n"
    "ws.merge_range(3, 1, 4, 7, 'candb')\n"
    "ws.write(6, 1, '>>>---'); ws.write(6, 2, 'VER=3')\n"
    "for c in range(21): ws.write(7, c + 1, 'h%d' % c, head)\n"
    "row = 8; m = 0\n"
    "while row < 8 + 100000:\n"
    "    for col in range(1, 7): ws.merge_range(row, col, row + 7, col, '')\n"
    "    ws.write_string(row, 1, '0x%08X' % (0x18FE0000 + m)); ws.write_string(row, 2, 'ex')\n"
    "    ws.write_string(row, 3, 'MSG_%d' % m); ws.write_string(row, 4, '8')\n"
    "    ws.write_string(row, 5, '100'); ws.write_string(row, 6, '1')\n"
    "    for s in range(8):\n"
    "        ws.write_string(row, 7, 'SIG_%d_%d' % (m, s)); ws.write_string(row, 8, str(s))\n"
    "        ws.write_string(row, 9, '0'); ws.write_string(row, 10, '8')\n"
    "        ws.write_number(row, 11, 0.125); ws.write_number(row, 12, -40)\n"
    "        ws.write_string(row, 13, 'km/h'); ws.write_number(row, 14, 0); ws.write_number(row, 15, 255)\n"
    "        ws.write_string(row, 16, 'uint'); ws.write_string(row, 17, 'lsb')\n"
    "        ws.write_string(row, 18, '<0>=<<off>>\\n<1>=<<on>>\\n<?>=<<invalid>>')\n"
    "        ws.write_string(row, 21, 'signal comment')\n"
    "        row += 1\n"
    "    m += 1\n"
    "ws.write(row, 1, '<<<---')\n"
    "wb.close()\n"
    "print(time.perf_counter() - t)\n";

void BM_WriteCanBook_xlsxwriter(benchmark::State& state)
{
    for (auto _ : state) {
        double const seconds = runPeer(xlsxwriterWrite, folder().filePath(QStringLiteral("peer.xlsx")));
        if (seconds < 0) {
            state.SkipWithError("python3-xlsxwriter is missing");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_WriteCanBook_xlsxwriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
