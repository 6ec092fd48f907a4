// The ASC lines are meant to be read by other tools; this reads lines we
// write with an independent ASC reader (python-can) and compares what it
// understood with the records that were written.

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>

#include "testframes.h"

#include "debianpython.h"
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_Pandrel;

namespace {

// Runs under python-can's ASCReader and prints one line per message: seconds with six decimals,
// channel, hex identifier, extended and received flags as 0 or 1, dlc, uppercase hex data or -
// when there is none, and the error-frame flag.
char const readerScript[] = R"(
import sys
import can
with can.ASCReader(sys.argv[1]) as reader:
    for m in reader:
        print("%.6f %d %X %d %d %d %s %d" % (m.timestamp, m.channel, m.arbitration_id,
              int(m.is_extended_id), int(m.is_rx), m.dlc, m.data.hex().upper() or "-",
              int(m.is_error_frame)))
)";

// What the reader prints for a data frame we wrote.
QString expectedOf(TBscanRawpack const& f)
{
    // Builds the line the reader should print: the timestamp is in microseconds, so 2500000 gives
    // 2.500000 and 1234567890123 gives 1234567.890123, and the trailing 0 is the error flag
    // expected for a data frame. The dlc 3 frame holds eight bytes, so the line matches only if
    // getData() yields the three bytes the reader prints.
    QByteArray const bytes = f.getData().toByteArray().toHex().toUpper();
    return QStringLiteral("%1.%2 %3 %4 %5 %6 %7 %8 0")
        .arg(f.timestamp / 1000000)
        .arg(f.timestamp % 1000000, 6, 10, QLatin1Char('0'))
        .arg(f.channel)
        .arg(f.id, 0, 16)
        .arg(f.extended ? 1 : 0)
        .arg(f.direction == CANMSG_DRCT_RX ? 1 : 0)
        .arg(f.dlc)
        .arg(bytes.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(bytes))
        .toUpper();
}

} // namespace

class TestAscInterop : public QObject
{
    Q_OBJECT

private slots:
    void pythonCanReadsOurLines()
    {
        // An empty interpreter path skips the test instead of failing it.
        QString const interpreter = python();
        if (interpreter.isEmpty())
            QSKIP("python3 is not installed");

        // The frames cover standard and extended identifiers, both directions, dlc 0 (printed as
        // -) and a time above a million seconds.
        QVector<TBscanRawpack> const frames = {
            makeFrame(0x7FF, false, 1000, 0, CANMSG_DRCT_RX, 8, "0102030405060708"),
            makeFrame(0x18FEF100, true, 2500000, 1, CANMSG_DRCT_TX, 3, "A1B2C3FFFFFFFFFF"),
            makeFrame(0x1, false, 3000001, 0, CANMSG_DRCT_RX, 0, "0000000000000000"),
            makeFrame(0x1FFFFFF, true, 1234567890123, 3, CANMSG_DRCT_RX, 5, "00FF10EE20000000"),
        };
        RBscanErrpack error;
        error.direction = 1;
        error.channel = 1;
        error.lec = 3;
        error.timestamp = 4000000;
        RBscanBusinfoChannel statistics;
        statistics.srx = 10;
        statistics.load = 12;
        statistics.timestamp = 4500000;

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString const path = dir.filePath(QStringLiteral("log.asc"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
            // The two header lines tell the reader that identifiers are hex and times are
            // absolute; every record line follows them.
            QByteArray text = "base hex  timestamps absolute\nno internal events logged\n";
            for (TBscanRawpack const& f : frames)
                text += f.formatToASCFormat().toLatin1() + '\n';
            text += error.formatToASCFormat().toLatin1() + '\n';
            text += statistics.formatToASCFormat().toLatin1() + '\n'; // not a frame: skipped by readers
            QVERIFY(file.write(text) == text.size());
        }

        QProcess reader;
        // The script is passed with -c, and the log path after it becomes sys.argv[1].
        reader.start(interpreter, {QStringLiteral("-c"), QString::fromLatin1(readerScript), path});
        // Sixty seconds allows for interpreter start-up and the import of can; a timeout fails the
        // test.
        QVERIFY(reader.waitForFinished(60000));
        QByteArray const errors = reader.readAllStandardError();
        // On failure, the reader's standard error becomes the test message.
        QVERIFY2(reader.exitCode() == 0, errors.constData());

        // Dropping empty parts removes the one after the final newline, so the count is one line
        // per message read.
        QStringList lines = QString::fromLatin1(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QStringList expected;
        for (TBscanRawpack const& f : frames)
            expected << expectedOf(f);
        // The error frame: time and 0-based channel; python-can reports no identifier.
        QCOMPARE(lines.size(), expected.size() + 1);
        // The error line comes last because it was written after the data frames; only its time,
        // its channel of 1 and its final error flag of 1 are checked.
        QString const errorLine = lines.takeLast();
        QVERIFY2(errorLine.startsWith(QStringLiteral("4.000000 1 ")) && errorLine.endsWith(QStringLiteral(" 1")),
                 qPrintable(errorLine));
        QCOMPARE(lines, expected);
    }
};

QTEST_GUILESS_MAIN(TestAscInterop)
#include "tst_ascinterop.moc"
