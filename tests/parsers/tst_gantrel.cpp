// What the three log readers share: the line feed with its progress
// notifications, the error text, the monotonic time stamps, the record
// filling and the node bookkeeping.

#include <gantrel/ascformat.h>
#include <gantrel/csvformat.h>
#include <gantrel/qztformat.h>

#include "framelimit.h"
#include "logreadertest.h"

#include <pandrel/bscaninfo.h>

#include <QTextCodec>

#include <functional>

using namespace NS_Gantrel;
using NS_Pandrel::RBscanBusinfoChannel;
using NS_Pandrel::RBscanErrpack;
using NS_Pandrel::RBscanRawrecord;
using NS_Pandrel::TBscanRawpack;

namespace {

using TLoader = std::function<RLoadResult(QByteArray const&, bool, TLoadNotifyForward*)>;

// Error texts end with this, after a bracketed pair of numbers; in these tests the first number is
// the line that could not be read, as "<2,3>" for the second line of a three-line file.
QByteArray const syntaxError = "qz-bscan log file syntax error!";
// A CSV log starts with this 16-column header, and every row below follows its order: identifier,
// type, time, channel, direction, length, eight data cells and two option cells.
QByteArray const csvHeader = "ID,TYPE,TIMESTAMP(0.001ms),CH,TxRx,DLC,0,1,2,3,4,5,6,7,OPT1,OPT2\n";

// Builds a QZT text from the head line plus userLines lines of the form "## line i\n". For 99 user
// lines that is 10 + 10·10 + 89·11 = 1089 bytes.
QByteArray qztLines(int userLines)
{
    QByteArray text = "###PELWIN\n";
    for (int i = 0; i < userLines; ++i)
        text += "## line " + QByteArray::number(i) + "\n";
    return text;
}

// The warnings a run sends, kept while it lives.
class TWarningCatcher
{
public:
    // The earlier handler is saved here so that the destructor can put it back once the test has
    // run.
    TWarningCatcher() { s_previous = qInstallMessageHandler(&catchMessage); }
    ~TWarningCatcher() { qInstallMessageHandler(s_previous); }
    static QStringList& warnings()
    {
        // One list, local to this function, is shared by every catcher and lasts for the whole
        // process, so each test clears it before its run.
        static QStringList list;
        return list;
    }

private:
    // Only warnings are kept; messages of other types are neither stored nor passed to the saved
    // handler.
    static void catchMessage(QtMsgType type, QMessageLogContext const&, QString const& message)
    {
        if (type == QtWarningMsg)
            warnings() << message;
    }
    static QtMessageHandler s_previous;
};
QtMessageHandler TWarningCatcher::s_previous = nullptr;

// The entries the suite's writers make lines of: standard and extended
// frames, a frame without data, an error frame and bus statistics.
TBscanRawpack dataFrame(quint32 id, bool extended, qint64 time, int dlc)
{
    // Data slots below dlc hold 0x11 times their position plus one, and the rest hold 0xFF. With
    // dlc 2 that gives 11 22 FF FF FF FF FF FF, so a reader that stores more bytes than the length
    // shows up in a compare.
    TBscanRawpack f;
    f.id = id;
    f.extended = extended;
    f.timestamp = time;
    f.channel = 1;
    f.direction = NS_Pandrel::CANMSG_DRCT_TX;
    f.dlc = dlc;
    for (int i = 0; i < 8; ++i)
        f.data[i] = i < dlc ? quint8(0x11 * (i + 1)) : 0xFF;
    f.opt1 = 12;
    f.opt2 = 0xAB;
    return f;
}
// Fixed values, so that every writer formats the same error frame and its time stamp 2345678 can
// be found in the text.
RBscanErrpack errorFrame()
{
    RBscanErrpack e;
    e.channel = 1;
    e.direction = 1;
    e.lec = 6;
    e.rec = 100;
    e.tec = 127;
    e.ep = 1;
    e.timestamp = 2345678;
    return e;
}
RBscanBusinfoChannel statistics()
{
    // Every counter has its own distinct value, so a reader that mixes up two fields would not
    // pass unnoticed.
    RBscanBusinfoChannel s;
    s.channel = 1;
    s.srx = 12345;
    s.stx = 678;
    s.erx = 90;
    s.etx = 1;
    s.err = 23;
    s.rec = 45;
    s.tec = 67;
    s.load = 89;
    s.timestamp = 3456789;
    return s;
}
// appendCSVLine appends to the array; trimming removes the line end, so each caller decides
// whether the row gets one.
QByteArray csvLine(TBscanRawpack const& f)
{
    QByteArray line;
    f.appendCSVLine(line);
    return line.trimmed();
}

} // namespace

// Lets QTest::addColumn and QFETCH carry the std::function loaders as row data.
Q_DECLARE_METATYPE(TLoader)

class TestGantrel : public QObject
{
    Q_OBJECT

private slots:
    void emptyFile_data()
    {
        QTest::addColumn<TLoader>("load");
        // Each row wraps one reader's loadText; the loader takes the text, a flag and an optional
        // notification target.
        QTest::newRow("qzt") << TLoader(loadText<TQZTFormat>);
        QTest::newRow("asc") << TLoader(loadText<TASCFormat>);
        QTest::newRow("csv") << TLoader(loadText<TCSVFormat>);
    }
    // Only the ASC row expects an empty error. Every row still expects the whole notification
    // sequence, ending in "finished", including the rows whose result holds the syntax error.
    void emptyFile()
    {
        QFETCH(TLoader, load);
        TNotifyRecorder notify;
        // An ASC file needs no header: an empty one is an empty log.
        QString const expected = QTest::currentDataTag() == QLatin1String("asc") ? QString() : "<1,2>" + syntaxError;
        // The capacity is the text size in bytes, so it is 0 here.
        RLoadResult const r = load(QByteArray(), true, &notify);
        QCOMPARE(r.error, expected);
        QCOMPARE(notify.calls, QStringList({"capacity 0", "progress 0 0", "progress 0 0", "finished"}));
        // Blank lines hold no token either.
        QCOMPARE(load("\n  \n\t\n", true, nullptr).error, expected);
    }

    // Progress is reported as characters without line ends, then lines. charsAfter(100) is
    // qztLines(99).size() - 100 = 1089 - 100 = 989, so the first row expects "progress 989 100".
    void progressCadence_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("progress");
        // 250 lines: the head line and 249 user texts.
        int const total = qztLines(249).size() - 250;
        auto charsAfter = [](int lines) { return qztLines(lines - 1).size() - lines; };
        QTest::newRow("every 100 lines") << 100
                                         << QStringList{QStringLiteral("progress %1 100").arg(charsAfter(100)),
                                                        QStringLiteral("progress %1 200").arg(charsAfter(200)),
                                                        QStringLiteral("progress %1 250").arg(total)};
        // A step of zero, a negative step or one longer than the file all leave only the final
        // report, so no interval notifications come from these values.
        QTest::newRow("step 0: none in between") << 0 << QStringList{QStringLiteral("progress %1 250").arg(total)};
        QTest::newRow("negative step") << -3 << QStringList{QStringLiteral("progress %1 250").arg(total)};
        QTest::newRow("step beyond the file") << 1000 << QStringList{QStringLiteral("progress %1 250").arg(total)};
    }
    void progressCadence()
    {
        QFETCH(int, step);
        QFETCH(QStringList, progress);
        QByteArray const text = qztLines(249);
        // The recorder takes the step as its interval and logs every call as a string, in order.
        TNotifyRecorder notify(step);
        RLoadResult const r = loadText<TQZTFormat>(text, true, &notify);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.userTexts.size(), 249);
        // The capacity is the full byte count, line feeds included, and the final progress
        // excludes them; the two numbers differ by exactly the line count.
        QStringList const expected = QStringList{QStringLiteral("capacity %1").arg(text.size()), "progress 0 0"} +
                                     progress + QStringList{"finished"};
        QCOMPARE(notify.calls, expected);
    }

    // A crash or a full disk cuts a log at any byte. Cut at every byte of
    // one line of each kind, a file still loads, and every entry before that
    // line is kept. Every cut that leaves more than blanks of the line is
    // found as the file's cut, except where what is left is itself a line
    // the reader takes whole: from the first byte of the line's last field
    // on (a number cut short is still a number). Never an error.
    void cutAtEveryByte_data()
    {
        QTest::addColumn<TLoader>("load");
        QTest::addColumn<QByteArray>("before"); // whole lines
        QTest::addColumn<QByteArray>("line");   // cut at every byte, no line end
        // The shortest cut at which the cut line may be read as a complete entry instead of being
        // flagged as the file's cut.
        QTest::addColumn<int>("wholeFrom");     // the shortest cut that may read whole

        TBscanRawpack const standard = dataFrame(0x7A5, false, 1500000, 8);
        TBscanRawpack const extended = dataFrame(0x18FEF1A5, true, 1600000, 3);
        TBscanRawpack const empty = dataFrame(0x1, false, 1700000, 0);
        // One whole frame ahead of the cut line, so that the test can check that exactly one
        // earlier entry survives each cut. It is formatted with the same 1000000 that the header
        // gives as bsts.
        QByteArray const first = dataFrame(0x123, false, 1000000, 2).formatToQZTFormat(1000000).toUtf8();

        QByteArray const qzt = "###PELWIN\n# version = 1.0\n# app = Trevonix,1.1\n# bsts = 1000000\n" + first + "\n";
        auto qztRow = [&](char const* name, QByteArray const& line, int wholeFrom) {
            QTest::newRow(qPrintable(QStringLiteral("qzt %1").arg(name)))
                << TLoader(loadText<TQZTFormat>) << qzt << line << wholeFrom;
        };
        // Just past the first byte after the last mark before trailing blanks.
        auto afterLast = [](QByteArray const& line, char const* mark) {
            // Example: for "a,bc  " the trailing blanks are skipped (end = 4), the last comma is
            // at 1, and 1 + 1 + 1 = 3, so "a,b" is the first cut that may read whole.
            int end = line.size();
            while (end > 0 && line[end - 1] == ' ')
                --end;
            return line.lastIndexOf(mark, end - 1) + int(qstrlen(mark)) + 1;
        };
        for (auto const& f : {std::make_pair("standard frame", standard), std::make_pair("extended frame", extended),
                              std::make_pair("frame without data", empty)}) {
            QByteArray const line = f.second.formatToQZTFormat(1000000).toUtf8();
            // In a QZT frame line the option bytes are the last comma-separated field, so a cut
            // inside them is still a whole frame.
            qztRow(f.first, line, afterLast(line, ",")); // the option bytes
        }
        QByteArray const error = errorFrame().formatToQZTFormat(1000000).toUtf8();
        // Error frames and statistics only count as whole at their full length; every shorter cut
        // must be reported as the file's cut.
        qztRow("error frame", error, error.size());
        QByteArray const stats = statistics().formatToQZTFormat(1000000).toUtf8();
        qztRow("statistics", stats, stats.size());
        // 58 is this line's full length, so only the uncut line reads whole.
        qztRow("old statistics", "5 2 statistics srx=1 stx=2 erx=3 etx=4 err=5 ep=0 bo=1 12%", 58);
        // "# brval,2=" is 10 characters, so from 11 on at least one digit of the rate is present.
        qztRow("bit rate", "# brval,2=250000", 11);
        // 26 characters reach the first digit of the last part of the stamp.
        qztRow("date", "# date = 2024-3-5,14:7:9-250", 26);
        // 20 is the full length of this line.
        qztRow("application", "# app = Trevonix,1.1", 20);
        // The bare "##" already reads as a user text.
        qztRow("user text", "## a note ", 2);

        QByteArray const asc = "date Sat Sep 30 15:06:13.191 2017\nbase hex  timestamps absolute\n"
                               "internal events logged\n" +
                               dataFrame(0x123, false, 1000000, 2).formatToASCFormat().toUtf8() + "\n";
        auto ascRow = [&](char const* name, QByteArray const& line, int wholeFrom) {
            QTest::newRow(qPrintable(QStringLiteral("asc %1").arg(name)))
                << TLoader(loadText<TASCFormat>) << asc << line << wholeFrom;
        };
        QByteArray const ascStandard = standard.formatToASCFormat().toUtf8();
        // The last data byte follows the last space, so a cut after any of its digits still reads
        // as a frame.
        ascRow("standard frame", ascStandard, afterLast(ascStandard, " ")); // the last data byte
        QByteArray const ascExtended = extended.formatToASCFormat().toUtf8();
        ascRow("extended frame", ascExtended, afterLast(ascExtended, " "));
        QByteArray const ascError = errorFrame().formatToASCFormat().toUtf8();
        // Adding 10, the length of "ErrorFrame", puts the cut right after that word.
        ascRow("error frame", ascError, ascError.indexOf("ErrorFrame") + 10); // the rest is optional
        QByteArray const ascStats = statistics().formatToASCFormat().toUtf8();
        ascRow("statistics", ascStats, ascStats.size());
        // "   2.000000 " is 12 characters and "Start" adds 5, so the event reads whole from the
        // first word of its text.
        ascRow("event", "   2.000000 Start of measurement", 17);

        // The header, a bit-rate row and one frame row, so that exactly one entry is kept before
        // the cut row.
        QByteArray const csv = csvHeader + "500000,250000\n" + csvLine(dataFrame(0x123, false, 1000000, 2)) + "\n";
        auto csvRow = [&](char const* name, QByteArray const& line, int field) {
            // Moves past field commas, so at is the start of cell number field counted from zero;
            // at + 1 requires that cell's first byte. Field 13 is column "7", the eighth data
            // byte.
            int at = 0;
            for (int i = 0; i < field; ++i)
                at = line.indexOf(',', at) + 1;
            QTest::newRow(qPrintable(QStringLiteral("csv %1").arg(name)))
                << TLoader(loadText<TCSVFormat>) << csv << line << at + 1;
        };
        // The last cell the row needs: its last data byte, or the length.
        csvRow("standard frame", csvLine(standard), 13);
        // Length 3, so cell 8, column "2", is the last data byte.
        csvRow("extended frame", csvLine(extended), 8);
        // Length 0, so cell 5, the length itself, is the last cell the row needs.
        csvRow("frame without data", csvLine(empty), 5);
        csvRow("bit rates", "500000,250000", 1);
    }
    void cutAtEveryByte()
    {
        QFETCH(TLoader, load);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, line);
        QFETCH(int, wholeFrom);
        // The text before the cut line must load cleanly and must not be flagged as cut; it yields
        // exactly one item, the baseline for every cut.
        RLoadResult const whole = load(before, true, nullptr);
        QCOMPARE(whole.error, QString());
        QVERIFY(!whole.cut);
        QStringList const kept = fieldsOf(whole.record);
        QCOMPARE(kept.size(), 1);

        // Cuts run from one byte up to the full line, never including its line end. A cut at the
        // full length must read whole, since the check below allows a cut only when at <
        // line.size().
        for (int at = 1; at <= line.size(); ++at) {
            RLoadResult const r = load(before + line.left(at), true, nullptr);
            QByteArray const where = "cut after \"" + line.left(at) + "\"";
            QVERIFY2(r.error.isEmpty(), qPrintable(where + ": " + r.error));
            QStringList const fields = fieldsOf(r.record);
            // Whatever happens to the cut line, the entries before it must come through unchanged.
            QVERIFY2(fields.mid(0, kept.size()) == kept, where.constData());
            if (r.cut)
                QVERIFY2(fields.size() == kept.size() && at < line.size(), where.constData());
            else
                QVERIFY2(at >= wholeFrom || line.left(at).trimmed().isEmpty(), where.constData());
            QVERIFY2(fields.size() <= kept.size() + 1, where.constData());
        }
        // With its line end the whole line is read as usual.
        RLoadResult const ended = load(before + line + "\n", true, nullptr);
        QCOMPARE(ended.error, QString());
        QVERIFY(!ended.cut);
    }

    // A file with more entries than a record holds is refused with a text
    // that says so, whichever reader and kind of entry meet the bound, and
    // no exception but that text leaves the run. A file at the bound loads.
    void tooManyEntries_data()
    {
        QTest::addColumn<TLoader>("load");
        QTest::addColumn<QByteArray>("text"); // three entries
        // A minimal QZT frame line; three of them make the three entries that meet a bound of 2.
        QByteArray const frame = "1 1 1s rx 1, 00 ,00 00\n";
        QTest::newRow("qzt frames read at once") << TLoader(loadText<TQZTFormat>) << "###PELWIN\n" + frame.repeated(3);
        QTest::newRow("qzt frames by tokens")
            << TLoader(loadText<TQZTFormat>) << viaTokens("###PELWIN\n" + frame.repeated(3));
        // Here the entry that meets the bound is the statistics line, after a frame and an error
        // frame, so the check covers every kind of entry.
        QTest::newRow("qzt error frame and statistics")
            << TLoader(loadText<TQZTFormat>)
            << "###PELWIN\n" + frame + "2 1 error rx crc rec=0 tec=0 ep=0 bo=0\n" +
                   "3 1 statistics srx=1 stx=0 erx=0 etx=0 err=0 ep=0 bo=0 1%\n";
        QByteArray const ascFrame = "   1.000000 1  123             Rx   d 1 05\n";
        QTest::newRow("asc frames read at once") << TLoader(loadText<TASCFormat>) << ascFrame.repeated(3);
        QTest::newRow("asc frames by tokens") << TLoader(loadText<TASCFormat>) << viaTokens(ascFrame.repeated(3));
        QTest::newRow("asc error frame and statistics")
            << TLoader(loadText<TASCFormat>)
            << ascFrame + "   2.000000 1  ErrorFrame\n" +
                   "   3.000000 1  Statistic: D 1 R 0 XD 0 XR 0 E 0 O 0 B 1.00%\n";
        QByteArray const csvFrame = "0x123,st,100,1,Rx,1,05,,,,,,,,0,0\n";
        QTest::newRow("csv rows read at once") << TLoader(loadText<TCSVFormat>) << csvHeader + csvFrame.repeated(3);
        // A second row form, with a blank inside a cell and fewer cells, taken three times.
        QTest::newRow("csv rows by tokens")
            << TLoader(loadText<TCSVFormat>) << csvHeader + QByteArray("0x123, st,100,1,Rx,1,05,0,0\n").repeated(3);
    }
    void tooManyEntries()
    {
        QFETCH(TLoader, load);
        QFETCH(QByteArray, text);
        {
            // The limit lives only inside this block, so it has ended before the limit of 3 is set
            // below.
            TFrameLimit const limit(2);
            RLoadResult const r = load(text, true, nullptr);
            QCOMPARE(r.error, QStringLiteral("log file is too large: a log record holds at most 2 entries"));
            // The two entries read before the bound stay in the record next to the error text.
            QCOMPARE(r.record.frames.size(), 2);
        }
        TFrameLimit const limit(3);
        // Exactly at the bound, the same text loads with no error and all three entries.
        RLoadResult const r = load(text, true, nullptr);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 3);
    }

    // An identifier beyond its kind is not moved onto a real one: its line
    // is left out with one warning per file in the load's warnings (none
    // goes to the program's error output), and the lines around it stay.
    void identifierBeyondKind_data()
    {
        QTest::addColumn<TLoader>("load");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<uint>("kept");
        QTest::addColumn<int>("line");
        QTest::newRow("qzt standard 800")
            << TLoader(loadText<TQZTFormat>)
            << QByteArray("###PELWIN\n1 1 800s rx 1, 00 ,00 00\n2 1 7ffs rx 1, 00 ,00 00\n"
                          "3 1 cafes rx 1, 00 ,00 00\n")
            << 0x7FFu << 2;
        // 0x3FFFFFFF and 0xFFFFFFFF exceed the 29-bit maximum 0x1FFFFFFF, which is the only
        // identifier kept.
        QTest::newRow("qzt extended") << TLoader(loadText<TQZTFormat>)
                                      << QByteArray(
                                             "###PELWIN\n1 1 3FFFFFFFx rx 1, 00 ,00 00\n2 1 1fffffffx rx 1, 00 ,00 00\n"
                                             "3 1 FFFFFFFFx rx 1, 00 ,00 00\n")
                                      << 0x1FFFFFFFu << 2;
        QTest::newRow("asc standard") << TLoader(loadText<TASCFormat>)
                                      << QByteArray(
                                             "date Sat Sep 30 15:06:13.191 2017\nbase hex timestamps absolute\n1.0 1 "
                                             "800 Rx d 1 00\n2.0 1 7FF Rx d 1 00\n3.0 1 FFF Rx d 1 00\n")
                                      << 0x7FFu << 3;
        QTest::newRow("asc extended")
            << TLoader(loadText<TASCFormat>)
            << QByteArray("date Sat Sep 30 15:06:13.191 2017\nbase hex timestamps absolute\n1.0 1 3FFFFFFFx Rx d 1 "
                          "00\n2.0 1 1FFFFFFFx Rx d 1 00\n3.0 1 FFFFFFFFx Rx d 1 00\n")
            << 0x1FFFFFFFu << 3;
        QTest::newRow("csv standard") << TLoader(loadText<TCSVFormat>)
                                      << QByteArray(csvHeader + "0x800,st,100,1,Rx,0\n0x7FF,st,200,1,Rx,0\n"
                                                                "0xFFFFFFFF,st,300,1,Rx,0\n")
                                      << 0x7FFu << 2;
        QTest::newRow("csv extended") << TLoader(loadText<TCSVFormat>)
                                      << QByteArray(csvHeader + "0x3FFFFFFF,ex,100,1,Rx,0\n0x1FFFFFFF,ex,200,1,Rx,0\n"
                                                                "0xE0000000,ex,300,1,Rx,0\n")
                                      << 0x1FFFFFFFu << 2;
    }
    void identifierBeyondKind()
    {
        QFETCH(TLoader, load);
        QFETCH(QByteArray, text);
        QFETCH(uint, kept);
        QFETCH(int, line);
        // The list is static and outlives earlier rows, so it is cleared after the catcher is in
        // place and before the run.
        TWarningCatcher catcher;
        TWarningCatcher::warnings().clear();
        RLoadResult const r = load(text, true, nullptr);
        QCOMPARE(r.error, QString());
        // Two out-of-range lines and a single warning: a warning is only issued once per file.
        QCOMPARE(r.record.frames.size(), 1);
        QCOMPARE(r.record.frames[0].id, kept);
        QCOMPARE(r.record.warnings.size(), 1);
        QVERIFY2(r.record.warnings[0].startsWith(QStringLiteral("line %1: the identifier").arg(line)),
                 qPrintable(r.record.warnings[0]));
        // No qWarning may have been issued; the warnings must reach the record only.
        QCOMPARE(TWarningCatcher::warnings(), QStringList());
    }

    void failedRunSendsNoFinish()
    {
        TNotifyRecorder notify;
        // A line after the damage: it is no cut of the file's last line.
        RLoadResult const r = loadText<TQZTFormat>("###PELWIN\n# nonsense\n## after\n", true, &notify);
        // The error comes back as the result text, unlike the empty-file case, and here no
        // "finished" notification may follow it.
        QCOMPARE(r.error, QString("<2,3>" + syntaxError));
        QVERIFY(!notify.calls.contains("finished"));
    }

    void lastLineWithoutEnd()
    {
        // Uses the default arguments of loadText. The last line has no line feed and is still read
        // as a user text.
        RLoadResult const r = loadText<TQZTFormat>("###PELWIN\n## a\n## last");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.userTexts, QStringList({"a", "last"}));
    }

    void crlfLines()
    {
        RLoadResult const r =
            loadText<TQZTFormat>("###PELWIN\r\n## a \r\n5 1 12s rx 1, 07 ,00 00\r\n7 1 x\r\n## after\r\n");
        // Entries read before the failing line remain in the record.
        QCOMPARE(r.record.userTexts, QStringList({"a"}));
        QCOMPARE(r.record.frames.size(), 1);
        QCOMPARE(r.error, QString("<4,5>" + syntaxError));
    }

    // A file open in text mode loses every carriage return, as the device
    // drops them, also where a read block ends between two; without text
    // mode only those before a line feed go. Either way the file keeps its
    // mode after the run, also after a failed one.
    void carriageReturns_data()
    {
        QTest::addColumn<bool>("textMode");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("userTexts");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("error");
        // Carriage returns on their own sit inside a user text and inside the identifier "1\r2s".
        // Once text mode drops them, these read "ab" and 0x12.
        QByteArray const lone = "###PELWIN\r\n## a\rb \r\n5 1 1\r2s rx 1, 07 ,00 00\r\n";
        QTest::newRow("text mode") << true << lone << QStringList{"ab"} << 1 << QString();
        // Failing before their last line, which a failure there would cut.
        QTest::newRow("text mode, failing run") << true << lone + "\r\r7 1 x\r\n## after\r\n"
                                                << QStringList{"ab"} << 1 << QString("<4,5>" + syntaxError);
        QTest::newRow("binary mode") << false << QByteArray("###PELWIN\r\n## a\rb \r\n5 1 12s rx 1, 07 ,00 00\r\n")
                                     << QStringList{"a\rb"} << 1 << QString();
        QTest::newRow("binary mode, failing run") << false << lone + "## after\r\n"
                                                  << QStringList{"a\rb"} << 0 << QString("<3,5>" + syntaxError);
        QByteArray many = "###PELWIN\r\n";
        for (int i = 0; i < 3000; ++i)
            many += QByteArray::number(i) + " 1 12s rx 8, 01 02 03 04 05 06 07 08 ,00 00\r\r\n";
        QTest::newRow("text mode, many blocks") << true << many << QStringList() << 3000 << QString();
    }
    void carriageReturns()
    {
        QFETCH(bool, textMode);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, userTexts);
        QFETCH(int, frames);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("log")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();
        // The file is reopened in the mode the row asks for, and the reader is handed the device
        // directly.
        QVERIFY(file.open(textMode ? QIODevice::ReadOnly | QIODevice::Text : QIODevice::ReadOnly));
        RBscanRawrecord record;
        QString thrown;
        TQZTFormat reader;
        // process reports a failure by throwing a QString, which is caught and compared to the
        // expected error text.
        try {
            reader.process(&record, true, &file, nullptr);
        } catch (QString const& e) {
            thrown = e;
        }
        QCOMPARE(thrown, error);
        QCOMPARE(record.userTexts, userTexts);
        QCOMPARE(record.frames.size(), frames);
        for (auto const& f : record.frames)
            QCOMPARE(f.id, 0x12u);
        // The reader must leave the device in the text mode it found it in, even after throwing.
        QCOMPARE(file.isTextModeEnabled(), textMode);
    }

    void backwardStamps_data()
    {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<int>>("stamps");
        // In these rows a stamp below the previous kept one becomes that stamp plus 10: 100, 50,
        // 40 become 100, 110, 120. Compare the row below, where an equal stamp is kept as it is.
        QTest::newRow("backwards") << QList<int>{100, 50, 40} << QList<int>{100, 110, 120};
        QTest::newRow("equal stays") << QList<int>{100, 100, 101} << QList<int>{100, 100, 101};
        // The comparison is against the previous kept stamp, not the raw one: 5 follows the kept
        // 10 and becomes 20.
        QTest::newRow("forwards") << QList<int>{0, 10, 5} << QList<int>{0, 10, 20};
    }
    void backwardStamps()
    {
        QFETCH(QList<int>, times);
        QFETCH(QList<int>, stamps);
        QByteArray text = "###PELWIN\n";
        for (int t : times)
            text += QByteArray::number(t) + " 1 1s rx 1, 00 ,00 00\n";
        RLoadResult const r = loadText<TQZTFormat>(text);
        QCOMPARE(r.error, QString());
        QList<int> got;
        for (auto const& f : r.record.frames)
            got << int(f.timestamp);
        QCOMPARE(got, stamps);
    }

    void stampsStayMonotonicAcrossKinds()
    {
        // The error frame and statistics pass through the same rule.
        QByteArray const text = "###PELWIN\n"
                                "100 1 1s rx 1, 00 ,00 00\n"
                                "50 1 error rx stuff rec=0 tec=0 ep=0 bo=0\n"
                                "40 1 statistics srx=1 stx=0 erx=0 etx=0 err=0 ep=0 bo=0 1%\n";
        RLoadResult const r = loadText<TQZTFormat>(text);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 3);
        // The error frame at 50 follows 100 and becomes 110; the statistics entry at 40 follows
        // that and becomes 120.
        QCOMPARE(r.record.frames[1].timestamp, qint64(110));
        QCOMPARE(r.record.frames[2].timestamp, qint64(120));
    }

    void nonFramesLeftOut()
    {
        QByteArray const text = "###PELWIN\n# version = 1.0\n# brval,1=500000\n"
                                "100 1 1s rx 1, 00 ,00 00\n"
                                "150 1 error rx stuff rec=0 tec=0 ep=0 bo=0\n"
                                "160 2 statistics srx=1 stx=0 erx=0 etx=0 err=0 ep=0 bo=0 1%\n"
                                "170 2 2s tx 1, 00 ,00 00\n";
        // With the flag false, the error frame and statistics lines are left out and only the two
        // frames remain; with it true, all four lines become entries.
        RLoadResult const r = loadText<TQZTFormat>(text, false);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.version, 1.0);
        // The bit rate given for channel 1 is stored at index 0.
        QCOMPARE(r.record.bitRates.value(0), 500000u);
        QCOMPARE(r.record.frames.size(), 2);
        QCOMPARE(r.record.frames[1].id, 2u);
        QCOMPARE(loadText<TQZTFormat>(text, true).record.frames.size(), 4);
    }

    void recordEmptiedFirst()
    {
        TQZTFormat reader;
        RBscanRawrecord record;
        record.userTexts << "old";
        // The record starts with old content, so the run must empty it before filling it.
        record.frames.resize(3);
        QTemporaryDir dir;
        QFile out(dir.filePath("a.qzt"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("###PELWIN\n## new\n");
        out.close();
        QFile in(out.fileName());
        QVERIFY(in.open(QIODevice::ReadOnly | QIODevice::Text));
        // process returns 0 on success.
        QCOMPARE(reader.process(&record, true, &in, nullptr), 0);
        QCOMPARE(record.userTexts, QStringList({"new"}));
        QVERIFY(record.frames.isEmpty());
        // A second run on the same reader starts afresh.
        QVERIFY(in.seek(0));
        QCOMPARE(reader.process(&record, true, &in, nullptr), 0);
        QCOMPARE(record.userTexts, QStringList({"new"}));
    }

    void utf8WhateverTheLocale()
    {
        QTextCodec* const before = QTextCodec::codecForLocale();
        // A locale codec that would misread UTF-8 multi-byte sequences; the reader must decode
        // UTF-8 regardless of it.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
        RLoadResult const r = loadText<TQZTFormat>("###PELWIN\n## Gr\xc3\xbc\xc3\x9f\xe6\x97\xa5\n");
        // A UTF-8 byte order mark ahead of the head line must be skipped, not kept as part of that
        // line.
        RLoadResult const bom = loadText<TQZTFormat>("\xef\xbb\xbf###PELWIN\n## \xc3\xa4\n");
        // The locale is restored before any compare, so that a failing check cannot leave it
        // changed for later tests.
        QTextCodec::setCodecForLocale(before);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.userTexts, QStringList({QStringLiteral("Gr\u00fc\u00df\u65e5")}));
        QCOMPARE(bom.error, QString());
        QCOMPARE(bom.record.userTexts, QStringList({QStringLiteral("\u00e4")}));
    }

    void utf16WithByteOrderMark()
    {
        QString const text = QStringLiteral("###PELWIN\n## \u00e4\n");
        QByteArray bytes("\xff\xfe", 2);
        // The QString's UTF-16 units are appended after the FF FE mark.
        bytes.append(reinterpret_cast<char const*>(text.utf16()), text.size() * 2);
        RLoadResult const r = loadText<TQZTFormat>(bytes);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.userTexts, QStringList({QStringLiteral("\u00e4")}));
    }

    // A UTF-16 log, which the text stream decodes, shows a last line
    // without its line end as a UTF-8 one does: an ASC line that ends early
    // there is the file's cut, with its line end a line skipped.
    void utf16LastLine_data()
    {
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<bool>("ended");
        QTest::newRow("little endian, cut") << false << false;
        QTest::newRow("big endian, cut") << true << false;
        QTest::newRow("little endian, line end") << false << true;
        QTest::newRow("big endian, line end") << true << true;
    }
    void utf16LastLine()
    {
        QFETCH(bool, bigEndian);
        QFETCH(bool, ended);
        // The last line stops after the identifier, short of a whole ASC frame.
        QString const text =
            QStringLiteral("date Sat Sep 30 15:06:13.191 2017\n1.0 1 7 Rx d 1 05\n2.0 1 123") + (ended ? "\n" : "");
        QByteArray bytes = bigEndian ? QByteArray("\xfe\xff", 2) : QByteArray("\xff\xfe", 2);
        // Each unit is split into high and low bytes and written in the order the mark announces.
        for (QChar const c : text) {
            char const unit[2] = {char(c.unicode() >> 8), char(c.unicode() & 0xFF)};
            bytes.append(bigEndian ? unit[0] : unit[1]).append(bigEndian ? unit[1] : unit[0]);
        }
        RLoadResult const r = loadText<TASCFormat>(bytes);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 1);
        QCOMPARE(r.cut, !ended);
        // With its line end the short line counts as skipped and gives one warning; without it the
        // file is cut, and no warning is given.
        QCOMPARE(r.record.warnings.size(), ended ? 1 : 0);
    }

    void zeroByteDoesNotEndTheInput()
    {
        static char const bytes[] = "###PELWIN\n5 1 12s rx 1,\0 07 ,00 00\n6 1 13s rx 1, 08 ,00 00\n";
        // sizeof includes the literal's terminating zero, which is dropped, while the zero inside
        // the first frame line is kept.
        QByteArray const text(bytes, int(sizeof bytes) - 1);
        RLoadResult const r = loadText<TQZTFormat>(text);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 2);
        // The line after the zero byte is still read, so the zero did not stop the input.
        QCOMPARE(r.record.frames[1].id, 0x13u);
    }

    void liveNodesStayAHandful()
    {
        // 5000 pairs of a frame and an error frame make 10000 entries with the flag true.
        QByteArray text = "###PELWIN\n# bsts = 0\n";
        for (int i = 0; i < 5000; ++i)
            text += "10 1 123s rx 8, 01 02 03 04 05 06 07 08 ,00 00\n"
                    "10 2 error tx crc rec=1 tec=2 ep=0 bo=0\n";
        QTemporaryDir dir;
        QFile out(dir.filePath("a.qzt"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        QFile in(out.fileName());
        QVERIFY(in.open(QIODevice::ReadOnly | QIODevice::Text));
        TQZTFormat reader;
        RBscanRawrecord record;
        reader.process(&record, true, &in, nullptr);
        QCOMPARE(record.frames.size(), 10000);
        // The peak of live nodes must stay bounded however long the file is, so nodes have to be
        // freed line by line.
        QVERIFY2(reader.peakAstCount() <= 32, qPrintable(QString::number(reader.peakAstCount())));
        // After the run at most two nodes may still be alive.
        QVERIFY(reader.astCount() <= 2);
    }

    void skippedAscLinesKeepNoNodes()
    {
        // Event and error-frame lines free their nodes like frame lines.
        QByteArray text = "date x\n";
        for (int i = 0; i < 5000; ++i)
            text += "  1.0 CANFD 1 Rx 300 1 0 8 8 11 c2 03 04 05 06 07 08\n"
                    "  1.1 1 ErrorFrame\n"
                    "  1.2 1 12 Rx r\n";
        QTemporaryDir dir;
        QFile out(dir.filePath("a.asc"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        QFile in(out.fileName());
        QVERIFY(in.open(QIODevice::ReadOnly | QIODevice::Text));
        TASCFormat reader;
        RBscanRawrecord record;
        QCOMPARE(reader.process(&record, true, &in, nullptr), 0);
        QCOMPARE(record.frames.size(), 5000); // the error frames
        // Skipped lines must not leave nodes behind, so the peak stays under 8 across 15000 lines.
        QVERIFY2(reader.peakAstCount() <= 8, qPrintable(QString::number(reader.peakAstCount())));
    }

    void longByteListIsBounded()
    {
        // A line of endless data bytes keeps no more nodes than a list holds.
        QByteArray text = "###PELWIN\n1 1 1s rx 8, ";
        for (int i = 0; i < 100000; ++i)
            text += "0A ";
        text += ",00 00\n";
        QTemporaryDir dir;
        QFile out(dir.filePath("a.qzt"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        QFile in(out.fileName());
        QVERIFY(in.open(QIODevice::ReadOnly | QIODevice::Text));
        TQZTFormat reader;
        RBscanRawrecord record;
        reader.process(&record, true, &in, nullptr);
        QCOMPARE(record.frames.size(), 1);
        // Length 8 keeps only the first eight of the 100000 data bytes.
        QCOMPARE(hexOf(record.frames[0].data), QByteArray("0A0A0A0A0A0A0A0A"));
        QVERIFY2(reader.peakAstCount() < 100, qPrintable(QString::number(reader.peakAstCount())));
    }
};

// Runs the suite without a GUI application object, as the readers need none.
QTEST_GUILESS_MAIN(TestGantrel)
#include "tst_gantrel.moc"
