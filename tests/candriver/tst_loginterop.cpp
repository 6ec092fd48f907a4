// Our ASC and CSV logs read by independent tools: python-can's ASC reader
// (a whole file as our saver and our live writer make it, head and user
// text included) and Python's csv module (python-can's own CSV layout is
// another one and cannot read ours).

#include <bexwall/brval.h>
#include <bexwall/logascformat.h>

#include "logtestutil.h"

#include "debianpython.h"
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_Pandrel;

namespace {

// Checks that logs written by TLogASCFormat and TLogCSVFormat can be read by outside Python tools,
// and that an ASC file written by python-can loads back with the right start time. Each slot saves
// a record into its own temporary directory and runs one of the embedded scripts on that file
// through runScript. It then compares the printed lines with lines built from the frames by
// ascExpected, or with a fixed list. runScript marks a test as skipped when no interpreter is
// found or when a script exits with NoModule because `import can` failed, and the slot then calls
// QSKIP. NoModule must equal the sys.exit(77) in each python-can script.
constexpr int NoModule = 77;

// Prints one line per message: seconds.microseconds, channel, upper-case hex id, extended flag, rx
// flag, DLC, upper-case data hex or "-" when empty, and the error-frame flag. The stamp is rounded
// to whole microseconds before it is split, so a float such as 1.4999999 still prints "1.500000".
char const ascScript[] = R"(
import sys
try:
    import can
except ImportError:
    sys.exit(77)
with can.ASCReader(sys.argv[1]) as reader:
    for m in reader:
        print("%d.%06d %d %X %d %d %d %s %d" % (int(round(m.timestamp * 1e6)) // 1000000,
              int(round(m.timestamp * 1e6)) % 1000000, m.channel, m.arbitration_id,
              int(m.is_extended_id), int(m.is_rx), m.dlc, m.data.hex().upper() or "-",
              int(m.is_error_frame)))
)";

// Each frame's time as python-can's ASC reader gives it when it adds the
// stamps to the log's start, in milliseconds since 1970.
char const ascStartScript[] = R"(
import sys
try:
    import can
except ImportError:
    sys.exit(77)
with can.ASCReader(sys.argv[1], relative_timestamp=False) as reader:
    for m in reader:
        print("%d" % round(m.timestamp * 1000))
)";

// python-can's ASC writer: two frames 1.5 s apart from 1700000000.007 s.
char const ascWriteScript[] = R"(
import sys
try:
    import can
except ImportError:
    sys.exit(77)
writer = can.ASCWriter(sys.argv[1])
writer.on_message_received(can.Message(timestamp=1700000000.007, arbitration_id=0x12, data=b"ab"))
writer.on_message_received(can.Message(timestamp=1700000001.507, arbitration_id=0x13, data=b"c"))
writer.stop()
)";

// strict=True makes the csv module raise on malformed quoting, so the script exits non-zero and
// runScript returns a "failed: " line. Each row prints as its field count and its fields joined by
// "|", so empty fields show as "||".
char const csvScript[] = R"(
import csv, sys
with open(sys.argv[1], newline="") as f:
    for row in csv.reader(f, strict=True):
        print(len(row), "|".join(row))
)";

// What the ASC script prints for a data frame.
QString ascExpected(TBscanRawpack const& f)
{
    // Upper-case hex with no separators, the same form that the script's data.hex().upper() gives.
    QByteArray const bytes = f.getData().toByteArray().toHex().toUpper();
    // Builds the same nine fields the script prints. The microsecond stamp is split into seconds
    // and a zero-padded six-digit fraction, so 1234567890123 becomes "1234567.890123". The last
    // field is always 0 because only data frames are passed here.
    return QStringLiteral("%1.%2 %3 %4 %5 %6 %7 %8 0")
        .arg(f.timestamp / 1000000)
        .arg(f.timestamp % 1000000, 6, 10, QLatin1Char('0'))
        .arg(f.channel)
        .arg(QString::number(f.id, 16).toUpper())
        .arg(f.extended ? 1 : 0)
        .arg(f.direction == CANMSG_DRCT_RX ? 1 : 0)
        .arg(f.dlc)
        .arg(bytes.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(bytes));
}

// Runs the script with `python -c`, giving the log path as sys.argv[1], and returns the non-empty
// printed lines. A timeout or a non-zero exit returns a single descriptive line, so the caller's
// QCOMPARE fails and shows it. *skipped is reset first and set only for a missing interpreter or
// exit code NoModule.
QStringList runScript(char const* script, QString const& path, bool* skipped)
{
    *skipped = false;
    QString const interpreter = python();
    // An empty interpreter path counts as no Python here, and the test is skipped rather than
    // failed.
    if (interpreter.isEmpty()) {
        *skipped = true;
        return {};
    }
    QProcess process;
    process.start(interpreter, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // Waits up to 120 s. A hung script yields the single line "timeout".
    if (!process.waitForFinished(120000))
        return {QStringLiteral("timeout")};
    if (process.exitCode() == NoModule) {
        *skipped = true;
        return {};
    }
    if (process.exitCode() != 0)
        return {QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError())};
    // SkipEmptyParts drops the empty piece after the final newline. A script that prints nothing
    // gives an empty list, and ascStartTime relies on that for the writer script.
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestLogInterop : public QObject
{
    Q_OBJECT

private slots:
    // Adds a frame with the largest 29-bit id on channel 3, a user text and two bit rates to the
    // mixed frames, so python-can must get past a full head and comment lines in our file.
    void pythonCanReadsOurAsc()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        RBscanRawrecord record;
        record.frames = mixedRecords();
        record.frames.append(makeFrame(0x1FFFFFFF, true, 1234567890123, 3, CANMSG_DRCT_RX, 5, "00FF10EE20"));
        record.userTexts = QStringList{QStringLiteral("a user note")};
        TBrVal brval;
        brval.insert(0, 500000);
        brval.insert(1, 250000);
        QString const path = dir.filePath(QStringLiteral("ours.asc"));
        QCOMPARE(TLogASCFormat::save(record, brval, path, nullptr), QString());

        bool skipped = false;
        QStringList lines = runScript(ascScript, path, &skipped);
        if (skipped)
            QSKIP("python3 with python-can (python3-can) is not installed");
        QStringList expected;
        QStringList errors;
        // Data frames get their exact expected line and error frames get a placeholder. Other
        // kinds add nothing, so the count check requires python-can to print no line for them.
        for (TBscanRawpack const& f : record.frames) {
            if (f.kind() == RAWPACK_DATA)
                expected << ascExpected(f);
            else if (f.kind() == RAWPACK_ERROR)
                expected << QStringLiteral("error");
        }
        // Counts are compared first so the index loop below stays inside both lists.
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i) {
            if (expected.at(i) == QLatin1String("error")) {
                // python-can gives an error frame its time and channel only.
                QVERIFY2(lines.at(i).startsWith(QStringLiteral("1.500000 1 ")) && lines.at(i).endsWith(" 1"),
                         qPrintable(lines.at(i)));
                // After its start and end are checked, the placeholder takes the actual line, so
                // the final compare fully checks only the data lines.
                expected[i] = lines.at(i);
            }
        }
        QCOMPARE(lines, expected);
    }

    // The log's start is the moment of stamp 0 both ways: python-can adds
    // the stamps of our ASC file to its date line, and we read the start of
    // python-can's file where it puts it.
    void ascStartTime()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        RBscanRawrecord record;
        // The 7 ms in the start checks that the sub-second part survives the save and the load.
        record.startTime = QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20, 7));
        // Stamps are microseconds after the start: 600 s and 601.5 s.
        record.frames = {makeFrame(0x1A3, false, 600000000, 0, CANMSG_DRCT_RX, 1, "01"),
                         makeFrame(0x1A4, false, 601500000, 0, CANMSG_DRCT_RX, 1, "02")};
        QString const path = dir.filePath(QStringLiteral("start.asc"));
        QCOMPARE(TLogASCFormat::save(record, TBrVal(), path, nullptr), QString());
        RBscanRawrecord back;
        QCOMPARE(TLogASCFormat::load(back, PASS_LOGFILTER_ALL, path, nullptr), QString());
        QCOMPARE(back.startTime, record.startTime);

        bool skipped = false;
        QStringList const times = runScript(ascStartScript, path, &skipped);
        if (skipped)
            QSKIP("python3 with python-can (python3-can) is not installed");
        qint64 const start = record.startTime.toMSecsSinceEpoch();
        // python-can's absolute times in ms must be the start plus 600000 and plus 601500.
        QCOMPARE(times, (QStringList{QString::number(start + 600000), QString::number(start + 601500)}));

        QString const theirs = dir.filePath(QStringLiteral("theirs.asc"));
        // The writer script prints nothing on success, so an empty list means it ran. A failure or
        // a timeout returns one line.
        QVERIFY(runScript(ascWriteScript, theirs, &skipped).isEmpty());
        RBscanRawrecord fromTheirs;
        QCOMPARE(TLogASCFormat::load(fromTheirs, PASS_LOGFILTER_ALL, theirs, nullptr), QString());
        QCOMPARE(fromTheirs.frames.size(), 2);
        // Our start in ms plus the second frame's stamp in ms must give the second written
        // message's time, 1700000001507 ms, wherever the writer put stamp 0.
        QCOMPARE(fromTheirs.startTime.toMSecsSinceEpoch() + fromTheirs.frames.at(1).timestamp / 1000,
                 Q_INT64_C(1700000001507));
    }

    void csvModuleReadsOurCsv()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        RBscanRawrecord record;
        record.frames = mixedRecords();
        TBrVal brval;
        // Only index 1 has a bit rate, and it shows up as the two-field row right after the
        // header.
        brval.insert(1, 125000);
        QString const path = dir.filePath(QStringLiteral("ours.csv"));
        QCOMPARE(TLogCSVFormat::save(record, brval, path, nullptr), QString());

        bool skipped = false;
        QStringList const rows = runScript(csvScript, path, &skipped);
        if (skipped)
            QSKIP("python3 is not installed");
        // Every frame row keeps 16 fields, with empty cells for absent data bytes. Stamps are in
        // microseconds, and extended ids are padded to eight hex digits (0x00000123) while
        // standard ids are not (0x123).
        QStringList expected{
            "16 ID|TYPE|TIMESTAMP(0.001ms)|CH|TxRx|DLC|0|1|2|3|4|5|6|7|OPT1|OPT2",
            "2 0|125000",
            "16 0x1A3|st|1000|1|Rx|2|01|02|||||||0|0",
            "16 0x18FEF100|ex|2500|2|Tx|8|A1|B2|C3|D4|E5|F6|07|18|18|52",
            "16 0x7FF|st|1002500|1|Rx|0|||||||||0|0",
            "16 0x00000123|ex|2000001|1|Rx|5|00|FF|10|EE|20||||0|0",
            "16 0x123|st|3999999|2|Tx|1|5A||||||||0|0",
        };
        QCOMPARE(rows, expected);
    }
};

QTEST_GUILESS_MAIN(TestLogInterop)
#include "tst_loginterop.moc"
