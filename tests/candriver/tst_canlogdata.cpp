// The per-identifier log of TCANdataID: its text and "CANLOG" binary forms,
// the choice by suffix, the checks of both loads and the reported saves.

#include "framelimit.h"
#include "limitedchild.h"
#include "logtestutil.h"
#include "msgcatcher.h"

#include <bexwall/candataid.h>
#include <bexwall/canlogdata.h>
#include <bexwall/logbinformat.h>
#include <bexwall/logunifycontrol.h>

#include <QBuffer>
#include <QDataStream>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace NS_CANDriver;
using namespace NS_Pandrel;

namespace {

// The header line of the text form: sixteen columns, namely identifier, type, timestamp, channel,
// direction, DLC, eight data byte columns and two options. roundTrip tells which form save chose
// by whether the file starts with these bytes.
QByteArray const Head = "ID,TYPE,TIMESTAMP(0.001ms),CH,TxRx,DLC,0,1,2,3,4,5,6,7,OPT1,OPT2\n";

// Three frames that between them cover a standard and an extended identifier, both channels, both
// directions, and DLC 3, 8 and 0. The third frame has the largest standard identifier, 0x7FF. The
// two bit rates differ, so a swap of them on save or load would show.
RCANLogData sampleLog()
{
    RCANLogData log;
    log.bitRate0 = 500000;
    log.bitRate1 = 250000;
    log.frames = {
        makeFrame(0x123, false, 100, 0, CANMSG_DRCT_RX, 3, "0102FF", 1, 2),
        makeFrame(0x18FEF100, true, 250, 1, CANMSG_DRCT_TX, 8, "A1B2C3D4E5F60718", 0x12, 0x3456),
        makeFrame(0x7FF, false, 1000000, 0, CANMSG_DRCT_RX, 0, ""),
    };
    return log;
}

// Timestamps in frame order, used to compare logs by their order and times alone.
QList<qint64> stampsOf(RCANLogData const& log)
{
    QList<qint64> stamps;
    for (TBscanRawpack const& f : log.frames)
        stamps << f.timestamp;
    return stamps;
}

// Builds a binary head by hand: magic, form 1, name, version, then the two rates. The rates 125000
// and 500000 differ from sampleLog's, so binaryRecords can tell that the head's rates were taken.
// Passing another magic gives notCanLog a wrong head.
QByteArray binaryHead(QString const& magic = QStringLiteral("CANLOG"))
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << magic << qint32(1) << QStringLiteral("app") << QStringLiteral("1.00") << qint32(125000) << qint32(500000);
    return bytes;
}

// Writes one frame's own stream form, through its operator>>, into a byte array. The binary tests
// build their expected bodies from these.
QByteArray frameBytes(TBscanRawpack const& frame)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    frame >> stream;
    return bytes;
}

} // namespace

class TstCanLogData : public QObject
{
    Q_OBJECT

private slots:
    // Suffix choice: ".csv" in either case gives the text form; ".log" and a name with no suffix
    // give the binary form.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("text");
        QTest::newRow("csv") << "x.csv" << true;
        QTest::newRow("upper CSV") << "x.CSV" << true;
        QTest::newRow("log") << "x.log" << false;
        QTest::newRow("none") << "x" << false;
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(bool, text);
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        RCANLogData const log = sampleLog();
        TMsgCatcher catcher;
        // save picks the form from the suffix. The catcher must collect no error message.
        TCANdataID::save(log, path);
        QVERIFY(catcher.errors.isEmpty());
        QCOMPARE(fileBytes(path).startsWith(Head), text);

        RCANLogData back;
        // The loader matching the chosen form must return an empty string, which is how both
        // loaders report success.
        QCOMPARE(text ? TCANdataID::loadText(back, path) : TCANdataID::loadBinary(back, path), QString());
        QCOMPARE(back.bitRate0, 500000u);
        QCOMPARE(back.bitRate1, 250000u);
        QCOMPARE(back.frames.size(), log.frames.size());
        for (int i = 0; i < log.frames.size(); ++i) {
            TBscanRawpack const& f = back.frames.at(i);
            TBscanRawpack const& s = log.frames.at(i);
            QCOMPARE(f.id, s.id);
            QCOMPARE(f.extended, s.extended);
            QCOMPARE(f.timestamp, s.timestamp);
            QCOMPARE(f.channel, s.channel);
            QCOMPARE(f.direction, s.direction);
            QCOMPARE(f.dlc, s.dlc);
            QCOMPARE(f.getData(), s.getData());
            QCOMPARE(f.opt1, s.opt1);
            QCOMPARE(f.opt2, s.opt2);
        }
    }

    // A log with more frames than a record holds is refused with a text that
    // says so; one at the bound loads.
    void tooManyFrames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("text");
        QTest::newRow("text") << "x.csv" << true;
        QTest::newRow("binary") << "x.log" << false;
    }
    // The save happens at the default limit, so only the load meets the lowered bound.
    void tooManyFrames()
    {
        QFETCH(QString, name);
        QFETCH(bool, text);
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        TMsgCatcher catcher;
        TCANdataID::save(sampleLog(), path);
        QVERIFY(catcher.errors.isEmpty());
        auto load = [&](RCANLogData& log) {
            return text ? TCANdataID::loadText(log, path) : TCANdataID::loadBinary(log, path);
        };
        {
            // A limit of 2 sits below the three saved frames, so both loaders refuse the file and
            // name the bound in the text. The block scope ends this limit before the next one is
            // set.
            TFrameLimit const limit(2);
            RCANLogData back;
            QCOMPARE(load(back), QStringLiteral("log file is too large: a log record holds at most 2 entries"));
        }
        // At exactly three, the bound equals the frame count and the whole file loads.
        TFrameLimit const limit(3);
        RCANLogData back;
        QCOMPARE(load(back), QString());
        QCOMPARE(back.frames.size(), 3);
    }

    void textForm()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath("t.csv");
        RCANLogData const log = sampleLog();
        // saveAsText takes the frames and the rates 1 and 2 separately from the log. The expected
        // bytes show several rules. The rates go on the second line. Channels are written
        // one-based, so 0 becomes 1 and 1 becomes 2. Data columns past the DLC stay empty. The
        // options are written in decimal, so 0x12 appears as 18 and 0x3456 as 13398.
        TCANdataID::saveAsText(log.frames, 1, 2, path);
        QCOMPARE(fileBytes(path), Head + "1,2\n" + "0x123,st,100,1,Rx,3,01,02,FF,,,,,,1,2\n" +
                                      "0x18FEF100,ex,250,2,Tx,8,A1,B2,C3,D4,E5,F6,07,18,18,13398\n" +
                                      "0x7FF,st,1000000,1,Rx,0,,,,,,,,,0,0\n");
        // The CSV log reads it as its own.
        RBscanRawrecord record;
        // The same file also loads through the general log loader. Its rates arrive keyed by
        // channel, 0 and 1.
        QCOMPARE(TLogUnifyControl::load(record, PASS_LOGFILTER_ALL, path, nullptr), QString());
        QCOMPARE(record.frames.size(), 3);
        QCOMPARE(record.bitRates, (QMap<qint32, quint32>{{0, 1}, {1, 2}}));
    }

    void binaryForm()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        // Set to an old version first, so the check below proves saveAsBin sets the stream's
        // version itself.
        stream.setVersion(QDataStream::Qt_4_0);
        RCANLogData const log = sampleLog();
        TCANdataID::saveAsBin(log, stream);
        QCOMPARE(stream.version(), int(TLogBINFormat::StreamVersion));

        QDataStream in(bytes);
        QString magic;
        qint32 form = 0;
        QString name;
        QString version;
        qint32 rate0 = 0;
        qint32 rate1 = 0;
        in >> magic >> form >> name >> version >> rate0 >> rate1;
        QCOMPARE(magic, QStringLiteral("CANLOG"));
        QCOMPARE(form, 1);
        // The name field carries the running application's name, and the version field must not be
        // empty.
        QCOMPARE(name, QCoreApplication::applicationName());
        QVERIFY(!version.isEmpty());
        QCOMPARE(rate0, 500000);
        QCOMPARE(rate1, 250000);
        // The stream position after the head marks where the frames start. From there to the end
        // the bytes are exactly the three frames' stream forms, back to back with nothing between
        // them.
        QCOMPARE(bytes.mid(int(in.device()->pos())),
                 frameBytes(log.frames.at(0)) + frameBytes(log.frames.at(1)) + frameBytes(log.frames.at(2)));
    }

    void headOnlyText()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath("h.csv");
        QVERIFY(writeBytes(path, Head + "500000,250000\n"));
        // The log starts filled with three frames. The empty result proves loadText replaces
        // earlier frames and does not append to them.
        RCANLogData log = sampleLog();
        log.bitRate0 = log.bitRate1 = 0;
        QCOMPARE(TCANdataID::loadText(log, path), QString());
        QCOMPARE(log.bitRate0, 500000u);
        QCOMPARE(log.bitRate1, 250000u);
        QVERIFY(log.frames.isEmpty());
    }

    void badText_data()
    {
        QTest::addColumn<QByteArray>("bad");
        // Channels 1 and 2 are the only ones accepted in the text form.
        QTest::newRow("channel 3") << QByteArray("0x124,st,200,3,Rx,1,AA,,,,,,,,0,0");
        QTest::newRow("channel 0") << QByteArray("0x124,st,200,0,Rx,1,AA,,,,,,,,0,0");
        // One data column short: fifteen fields instead of sixteen.
        QTest::newRow("columns") << QByteArray("0x124,st,200,1,Rx,1,AA,,,,,,,0,0");
        QTest::newRow("type") << QByteArray("0x124,xt,200,1,Rx,1,AA,,,,,,,,0,0");
        // The direction must match in case; "rx" is refused.
        QTest::newRow("direction") << QByteArray("0x124,st,200,1,rx,1,AA,,,,,,,,0,0");
        QTest::newRow("empty line") << QByteArray("");
        QTest::newRow("standard above 0x7FF") << QByteArray("0x800,st,200,1,Rx,1,AA,,,,,,,,0,0");
        // This row and the statistics word below set the high identifier bits, and both are
        // refused whatever the type column says.
        QTest::newRow("error word") << QByteArray("0xE0000003,st,200,1,Rx,8,00,00,00,00,00,00,00,00,0,0");
        // 0x20000000 is the first value beyond 29 bits.
        QTest::newRow("extended above 29 bits") << QByteArray("0x20000000,ex,200,1,Rx,1,AA,,,,,,,,0,0");
        QTest::newRow("statistics word") << QByteArray("0x80000000,ex,200,1,Rx,1,AA,,,,,,,,0,0");
        QTest::newRow("no number") << QByteArray("0xZZ,st,200,1,Rx,1,AA,,,,,,,,0,0");
    }
    // The first bad line stops the load; the lines before it are kept.
    void badText()
    {
        QFETCH(QByteArray, bad);
        QTemporaryDir dir;
        QString const path = dir.filePath("b.csv");
        QVERIFY(writeBytes(path, Head + "500000,250000\n" + "0x123,st,100,1,Rx,1,AA,,,,,,,,0,0\n" + bad + "\n" +
                                     "0x125,st,300,1,Rx,1,AA,,,,,,,,0,0\n"));
        RCANLogData log;
        // The bad line ends the load, so the line after it (0x125) is never read, while the rate
        // line is already taken.
        QCOMPARE(TCANdataID::loadText(log, path), QStringLiteral("Format Error!"));
        QCOMPARE(log.frames.size(), 1);
        QCOMPARE(log.frames.at(0).id, 0x123u);
        QCOMPARE(log.bitRate0, 500000u);
    }

    void largestIdentifiersFit()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath("m.csv");
        QVERIFY(writeBytes(path,
                           Head + "1,2\n" + "0x7FF,st,1,2,Tx,0,,,,,,,,,0,0\n" + "1FFFFFFF,ex,2,1,Rx,0,,,,,,,,,0,0\n"));
        RCANLogData log;
        QCOMPARE(TCANdataID::loadText(log, path), QString());
        QCOMPARE(log.frames.size(), 2);
        QCOMPARE(log.frames.at(0).id, 0x7FFu);
        QCOMPARE(log.frames.at(0).channel, quint8(1));
        QCOMPARE(log.frames.at(0).direction, CANMSG_DRCT_TX);
        QCOMPARE(log.frames.at(1).id, 0x1FFFFFFFu);
        QVERIFY(log.frames.at(1).extended);
    }

    void shortText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("head only") << Head;
        QTest::newRow("one rate") << Head + "500000\n";
    }
    void shortText()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QString const path = dir.filePath("s.csv");
        QVERIFY(writeBytes(path, bytes));
        RCANLogData log = sampleLog();
        // Even when the head or the rate line is missing, the earlier frames of the filled log are
        // gone after the failure.
        QCOMPARE(TCANdataID::loadText(log, path), QStringLiteral("Format Error!"));
        QVERIFY(log.frames.isEmpty());
    }

    void stampsRise()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath("r.csv");
        QByteArray const row = "0x123,st,100,1,Rx,1,AA,,,,,,,,0,0\n";
        // Three equal stamps of 100, then 50, then 400.
        QVERIFY(writeBytes(path, Head + "1,2\n" + row + row + row + "0x123,st,50,1,Rx,1,AA,,,,,,,,0,0\n" +
                                     "0x123,st,400,1,Rx,1,AA,,,,,,,,0,0\n"));
        RCANLogData log;
        QCOMPARE(TCANdataID::loadText(log, path), QString());
        // Each stamp not above the one before is loaded one higher: 100, 100, 100, 50, 400 become
        // 100, 101, 101, 51, 400. A backward stamp (50) is not lifted to its predecessor.
        QCOMPARE(stampsOf(log), (QList<qint64>{100, 101, 101, 51, 400}));
    }

    void dlcBounds_data()
    {
        QTest::addColumn<QByteArray>("dlc");
        QTest::addColumn<int>("expected");
        // The DLC is clamped into 0..8: 12 becomes 8, -1 becomes 0, and 5 is kept.
        QTest::newRow("12") << QByteArray("12") << 8;
        QTest::newRow("-1") << QByteArray("-1") << 0;
        QTest::newRow("5") << QByteArray("5") << 5;
    }
    void dlcBounds()
    {
        QFETCH(QByteArray, dlc);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QString const path = dir.filePath("d.csv");
        QVERIFY(writeBytes(path, Head + "1,2\n" + "0x123,st,100,1,Rx," + dlc + ",01,02,03,04,05,06,07,08,0,0\n"));
        RCANLogData log;
        QCOMPARE(TCANdataID::loadText(log, path), QString());
        QCOMPARE(log.frames.size(), 1);
        QCOMPARE(log.frames.at(0).dlc, expected);
        // All eight data columns are kept in the data, whatever the DLC says.
        QCOMPARE(log.frames.at(0).data.toByteArray(), QByteArray::fromHex("0102030405060708"));
    }

    void notCanLog_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A head with another magic, an empty file, and a text file named ".log" each get the same
        // refusal.
        QTest::newRow("other magic") << binaryHead(QStringLiteral("CANLOX")) + frameBytes(sampleLog().frames.at(0));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << Head;
    }
    void notCanLog()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QString const path = dir.filePath("n.log");
        QVERIFY(writeBytes(path, bytes));
        RCANLogData log = sampleLog();
        QCOMPARE(TCANdataID::loadBinary(log, path), QStringLiteral("File is not CAN log file!"));
        QCOMPARE(log.bitRate0, 500000u);
        QCOMPARE(log.bitRate1, 250000u);
        // After the refusal, the rates and all three frames are untouched.
        QCOMPARE(stampsOf(log), stampsOf(sampleLog()));
    }

    // Frames are added to those the record holds; a record cut short at the
    // end is left out, a damaged one stops the load after the good ones.
    void binaryRecords_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("frames");
        RCANLogData const log = sampleLog();
        QByteArray const two = frameBytes(log.frames.at(0)) + frameBytes(log.frames.at(1));
        QByteArray const third = frameBytes(log.frames.at(2));
        QByteArray damaged = third;
        // Offset 21 into the third record is set to 40. The load refuses it and keeps the two good
        // records before it, and the intact copy of the third after it is never read.
        damaged[4 + 1 + 8 + 4 + 1 + 3] = char(40); // DLC 40
        QTest::newRow("whole") << two + third << QString() << 3;
        // A record cut after 10 bytes, or two bytes short of its end, is dropped without an error.
        QTest::newRow("cut short") << two + third.left(10) << QString() << 2;
        QTest::newRow("cut in the bytes") << two + third.left(third.size() - 2) << QString() << 2;
        QTest::newRow("damaged") << two + damaged + third << QStringLiteral("Format Error!") << 2;
        QTest::newRow("head only") << QByteArray() << QString() << 0;
    }
    void binaryRecords()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QString, result);
        QFETCH(int, frames);
        QTemporaryDir dir;
        QString const path = dir.filePath("b.log");
        QVERIFY(writeBytes(path, binaryHead() + tail));
        RCANLogData log;
        // The seeded frame stays, so loadBinary appends to the frames already held, unlike
        // loadText. Hence the expected count of 1 + frames.
        log.frames.append(makeFrame(0x1, false, 1, 0, CANMSG_DRCT_RX, 0, ""));
        QCOMPARE(TCANdataID::loadBinary(log, path), result);
        // The head's rates are taken even in the damaged row, because that damage lies after a
        // whole head.
        QCOMPARE(log.bitRate0, 125000u);
        QCOMPARE(log.bitRate1, 500000u);
        QCOMPARE(log.frames.size(), 1 + frames);
    }

    // Thousands of records of every size, one longer than a block: the file
    // is the head and each record's own stream form, and loads as that form
    // reads, whole or cut inside a record past the first block.
    void binaryRecordsAreTheirStreamForm_data()
    {
        QTest::addColumn<int>("cutRecord");
        QTest::newRow("whole") << -1;
        QTest::newRow("cut past the first block") << 5000;
        QTest::newRow("cut in the long record") << 3000;
    }
    void binaryRecordsAreTheirStreamForm()
    {
        QFETCH(int, cutRecord);
        RCANLogData log;
        log.bitRate0 = 1000000;
        log.bitRate1 = 33333;
        log.frames = randomRecords(6000, 17);
        // Record 3000 carries 200000 bytes of 0x77.
        log.frames[3000].data = TCANBytes(200000, 0x77);
        QTemporaryDir dir;
        QString const path = dir.filePath("forms.log");
        TCANdataID::saveAsBin(log, path);

        QByteArray head;
        QDataStream headStream(&head, QIODevice::WriteOnly);
        // The head is written on its own. The saved file must equal that head followed by every
        // record's stream form.
        TCANdataID::saveBinHeader(headStream, log.bitRate0, log.bitRate1);
        QList<int> ends;
        // ends receives, for each record, the offset in forms just past its end.
        QByteArray const forms = streamForms(log.frames, &ends);
        QVERIFY(fileBytes(path) == head + forms);

        int whole = log.frames.size();
        if (cutRecord >= 0) {
            // Cutting 20 bytes before the end of record cutRecord leaves it partial and every
            // record before it whole. With cutRecord 5000, records 0..4999 load, which is 5000
            // frames.
            QVERIFY(writeBytes(path, head + forms.left(ends.at(cutRecord) - 20)));
            whole = cutRecord;
        }
        RCANLogData back;
        QCOMPARE(TCANdataID::loadBinary(back, path), QString());
        QCOMPARE(back.bitRate0, log.bitRate0);
        QCOMPARE(back.bitRate1, log.bitRate1);
        // The loaded frames are compared with the stream forms read back, not with the originals.
        QCOMPARE(back.frames, readStreamForms(forms).mid(0, whole));
    }

    void damagedBinaryHead()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath("h.log");
        // The head loses its last two bytes, so the second rate is cut. The load fails without
        // touching the rates or the three frames already held.
        QVERIFY(writeBytes(path, binaryHead().left(binaryHead().size() - 2)));
        RCANLogData log = sampleLog();
        QCOMPARE(TCANdataID::loadBinary(log, path), QStringLiteral("Format Error!"));
        QCOMPARE(log.bitRate0, 500000u);
        QCOMPARE(log.frames.size(), 3);
    }

    void missingFiles()
    {
        RCANLogData log;
        // Both loaders give the same text for a file that cannot be opened.
        QCOMPARE(TCANdataID::loadText(log, "/nonexistent/x.csv"), QStringLiteral("CAN log file can not open!"));
        QCOMPARE(TCANdataID::loadBinary(log, "/nonexistent/x.log"), QStringLiteral("CAN log file can not open!"));
    }

    void failedSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("full");
        QTest::addColumn<int>("type");
        // A read-only folder is expected to give MSG_OPEN_FAILED. The folder is 0555, while the
        // file itself is 0666, so the failure comes from the folder.
        QTest::newRow("text, folder read-only") << "x.csv" << false << int(NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        QTest::newRow("binary, folder read-only") << "x.log" << false << int(NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        // The full rows pass 64 to runLimitedChild, and the save is expected to give
        // MSG_SAVE_FAILED.
        QTest::newRow("text, disk full") << "x.csv" << true << int(NS_UTLib::TMsgBox::MSG_SAVE_FAILED);
        QTest::newRow("binary, disk full") << "x.log" << true << int(NS_UTLib::TMsgBox::MSG_SAVE_FAILED);
    }
    // A save that cannot open or cannot write whole says so and leaves the
    // old file.
    void failedSaves()
    {
        QFETCH(QString, name);
        QFETCH(bool, full);
        QFETCH(int, type);
        QTemporaryDir dir;
        QString const folder = dir.filePath("f");
        QVERIFY(QDir().mkdir(folder));
        QString const path = folder + "/" + name;
        QVERIFY(writeBytes(path, "old content"));
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), full ? 0777 : 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        RCANLogData log = sampleLog();
        // 200 more frames, so the saved log is much larger than 64 bytes.
        for (int i = 0; i < 200; ++i)
            log.frames.append(log.frames.at(i % 3));
        // The save runs through runLimitedChild. The check inside needs exactly one error naming
        // the path, with the row's message type.
        int const result = runLimitedChild({full ? 64 : -1, true}, [&] {
            TMsgCatcher catcher;
            TCANdataID::save(log, path);
            return catcher.errors == QStringList{path} && catcher.types == QList<int>{type};
        });
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QCOMPARE(result, 1);
        QCOMPARE(fileBytes(path), QByteArray("old content"));
        // Nothing else is left in the folder, hidden files included.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }
};

QTEST_MAIN(TstCanLogData)
#include "tst_canlogdata.moc"
