// What the three log readers share: the line feed with its progress
// notifications, the error text, the monotonic time stamps, the record
// filling and the node bookkeeping.

#include <gantrel/ascformat.h>
#include <gantrel/csvformat.h>
#include <gantrel/qztformat.h>

#include "logreadertest.h"

#include <QTextCodec>

#include <functional>

using namespace NS_Gantrel;
using NS_Pandrel::RBscanRawrecord;

namespace {

using TLoader = std::function<RLoadResult(QByteArray const&, bool, TLoadNotifyForward*)>;

QByteArray const syntaxError = "qz-bscan log file syntax error!";
QByteArray const csvHeader = "ID,TYPE,TIMESTAMP(0.001ms),CH,TxRx,DLC,0,1,2,3,4,5,6,7,OPT1,OPT2\n";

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
    TWarningCatcher() { s_previous = qInstallMessageHandler(&catchMessage); }
    ~TWarningCatcher() { qInstallMessageHandler(s_previous); }
    static QStringList& warnings()
    {
        static QStringList list;
        return list;
    }

private:
    static void catchMessage(QtMsgType type, QMessageLogContext const&, QString const& message)
    {
        if (type == QtWarningMsg)
            warnings() << message;
    }
    static QtMessageHandler s_previous;
};
QtMessageHandler TWarningCatcher::s_previous = nullptr;

} // namespace

Q_DECLARE_METATYPE(TLoader)

class TestGantrel : public QObject
{
    Q_OBJECT

private slots:
    void emptyFile_data()
    {
        QTest::addColumn<TLoader>("load");
        QTest::newRow("qzt") << TLoader(loadText<TQZTFormat>);
        QTest::newRow("asc") << TLoader(loadText<TASCFormat>);
        QTest::newRow("csv") << TLoader(loadText<TCSVFormat>);
    }
    void emptyFile()
    {
        QFETCH(TLoader, load);
        TNotifyRecorder notify;
        // An ASC file needs no header: an empty one is an empty log.
        QString const expected = QTest::currentDataTag() == QLatin1String("asc") ? QString() : "<1,2>" + syntaxError;
        RLoadResult const r = load(QByteArray(), true, &notify);
        QCOMPARE(r.error, expected);
        QCOMPARE(notify.calls, QStringList({"capacity 0", "progress 0 0", "progress 0 0", "finished"}));
        // Blank lines hold no token either.
        QCOMPARE(load("\n  \n\t\n", true, nullptr).error, expected);
    }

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
        QTest::newRow("step 0: none in between") << 0 << QStringList{QStringLiteral("progress %1 250").arg(total)};
        QTest::newRow("negative step") << -3 << QStringList{QStringLiteral("progress %1 250").arg(total)};
        QTest::newRow("step beyond the file") << 1000 << QStringList{QStringLiteral("progress %1 250").arg(total)};
    }
    void progressCadence()
    {
        QFETCH(int, step);
        QFETCH(QStringList, progress);
        QByteArray const text = qztLines(249);
        TNotifyRecorder notify(step);
        RLoadResult const r = loadText<TQZTFormat>(text, true, &notify);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.userTexts.size(), 249);
        QStringList const expected = QStringList{QStringLiteral("capacity %1").arg(text.size()), "progress 0 0"} +
                                     progress + QStringList{"finished"};
        QCOMPARE(notify.calls, expected);
    }

    // An identifier beyond its kind is not moved onto a real one: its line
    // is left out with one warning per file, and the lines around it stay.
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
        TWarningCatcher catcher;
        TWarningCatcher::warnings().clear();
        RLoadResult const r = load(text, true, nullptr);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 1);
        QCOMPARE(r.record.frames[0].id, kept);
        QCOMPARE(TWarningCatcher::warnings().size(), 1);
        QVERIFY2(TWarningCatcher::warnings()[0].contains(QStringLiteral("line %1: the identifier").arg(line)),
                 qPrintable(TWarningCatcher::warnings()[0]));
    }

    void failedRunSendsNoFinish()
    {
        TNotifyRecorder notify;
        RLoadResult const r = loadText<TQZTFormat>("###PELWIN\n# nonsense\n", true, &notify);
        QCOMPARE(r.error, QString("<2,3>" + syntaxError));
        QVERIFY(!notify.calls.contains("finished"));
    }

    void lastLineWithoutEnd()
    {
        RLoadResult const r = loadText<TQZTFormat>("###PELWIN\n## a\n## last");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.userTexts, QStringList({"a", "last"}));
    }

    void crlfLines()
    {
        RLoadResult const r = loadText<TQZTFormat>("###PELWIN\r\n## a \r\n5 1 12s rx 1, 07 ,00 00\r\n7 1 x\r\n");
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
        QByteArray const lone = "###PELWIN\r\n## a\rb \r\n5 1 1\r2s rx 1, 07 ,00 00\r\n";
        QTest::newRow("text mode") << true << lone << QStringList{"ab"} << 1 << QString();
        QTest::newRow("text mode, failing run") << true << lone + "\r\r7 1 x\r\n"
                                                << QStringList{"ab"} << 1 << QString("<4,5>" + syntaxError);
        QTest::newRow("binary mode") << false << QByteArray("###PELWIN\r\n## a\rb \r\n5 1 12s rx 1, 07 ,00 00\r\n")
                                     << QStringList{"a\rb"} << 1 << QString();
        QTest::newRow("binary mode, failing run")
            << false << lone << QStringList{"a\rb"} << 0 << QString("<3,5>" + syntaxError);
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
        QVERIFY(file.open(textMode ? QIODevice::ReadOnly | QIODevice::Text : QIODevice::ReadOnly));
        RBscanRawrecord record;
        QString thrown;
        TQZTFormat reader;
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
        QCOMPARE(file.isTextModeEnabled(), textMode);
    }

    void backwardStamps_data()
    {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<int>>("stamps");
        QTest::newRow("backwards") << QList<int>{100, 50, 40} << QList<int>{100, 110, 120};
        QTest::newRow("equal stays") << QList<int>{100, 100, 101} << QList<int>{100, 100, 101};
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
        RLoadResult const r = loadText<TQZTFormat>(text, false);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.version, 1.0);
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
        record.frames.resize(3);
        QTemporaryDir dir;
        QFile out(dir.filePath("a.qzt"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("###PELWIN\n## new\n");
        out.close();
        QFile in(out.fileName());
        QVERIFY(in.open(QIODevice::ReadOnly | QIODevice::Text));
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
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
        RLoadResult const r = loadText<TQZTFormat>("###PELWIN\n## Gr\xc3\xbc\xc3\x9f\xe6\x97\xa5\n");
        RLoadResult const bom = loadText<TQZTFormat>("\xef\xbb\xbf###PELWIN\n## \xc3\xa4\n");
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
        bytes.append(reinterpret_cast<char const*>(text.utf16()), text.size() * 2);
        RLoadResult const r = loadText<TQZTFormat>(bytes);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.userTexts, QStringList({QStringLiteral("\u00e4")}));
    }

    void zeroByteDoesNotEndTheInput()
    {
        static char const bytes[] = "###PELWIN\n5 1 12s rx 1,\0 07 ,00 00\n6 1 13s rx 1, 08 ,00 00\n";
        QByteArray const text(bytes, int(sizeof bytes) - 1);
        RLoadResult const r = loadText<TQZTFormat>(text);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 2);
        QCOMPARE(r.record.frames[1].id, 0x13u);
    }

    void liveNodesStayAHandful()
    {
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
        QVERIFY2(reader.peakAstCount() <= 32, qPrintable(QString::number(reader.peakAstCount())));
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
        QCOMPARE(hexOf(record.frames[0].data), QByteArray("0A0A0A0A0A0A0A0A"));
        QVERIFY2(reader.peakAstCount() < 100, qPrintable(QString::number(reader.peakAstCount())));
    }
};

QTEST_GUILESS_MAIN(TestGantrel)
#include "tst_gantrel.moc"
