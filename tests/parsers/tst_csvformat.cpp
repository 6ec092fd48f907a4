// The CSV log reader: header row, frame rows and their cells, bit-rate rows,
// time stamps, error positions, and round trips with the adapter data
// library's CSV lines.

#include <gantrel/csvformat.h>

#include "logreadertest.h"

#include <QTextStream>

using namespace NS_Gantrel;
using namespace NS_Pandrel;

namespace {

// The header row that load() puts before every test's rows has sixteen titles: six frame titles,
// eight data titles, then OPT1 and OPT2. Because it is row 1, errorAt() rows for frame rows start
// at 2.
QByteArray const header = "ID,TYPE,TIMESTAMP(0.001ms),CH,TxRx,DLC,0,1,2,3,4,5,6,7,OPT1,OPT2\n";

// Reads a header plus the given rows as one CSV text, so each test states only its frame or
// bit-rate rows.
RLoadResult load(QByteArray const& rows)
{
    return loadText<TCSVFormat>(header + rows);
}

} // namespace

// Each slot with a _data twin runs once per newRow, with its columns fetched by name; the other
// slots run once.
class TestCsvFormat : public QObject
{
    Q_OBJECT

private slots:
    // The channel column shows that a written CH of 1 is stored as channel 0 and 2 as 1. The data
    // column is the hex of all eight bytes, with bytes that have no cell left 0.
    void rows_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<uint>("id");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("rx");
        QTest::addColumn<int>("dlc");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("writer's form") << QByteArray("0x123,st,100,1,Rx,2,11,22,,,,,,,0,0") << 0x123u << false << 0
                                       << true << 2 << QByteArray("1122000000000000");
        QTest::newRow("extended tx") << QByteArray("0x18FEF100,ex,100,2,Tx,8,1,2,3,4,5,6,7,8,0,0") << 0x18FEF100u
                                     << true << 1 << false << 8 << QByteArray("0102030405060708");
        // Only two cells follow the data bytes 11 and 22. The expected bytes are the same whether
        // those zeros are taken as data or as options.
        QTest::newRow("options ignored") << QByteArray("0x1,st,100,1,Rx,2,11,22,0,0") << 1u << false << 0 << true << 2
                                         << QByteArray("1122000000000000");
        // A length cell of 0F gives dlc 8 here, with all eight data cells read.
        QTest::newRow("length 0F") << QByteArray("0x1,st,100,1,Rx,0F,1,2,3,4,5,6,7,8") << 1u << false << 0 << true << 8
                                   << QByteArray("0102030405060708");
        // Data bytes without a cell stay 0.
        QTest::newRow("missing cells") << QByteArray("0x1,st,100,1,Rx,4,AA") << 1u << false << 0 << true << 4
                                       << QByteArray("AA00000000000000");
        QTest::newRow("trailing commas") << QByteArray("0x1,st,100,1,Rx,1,AA,,,") << 1u << false << 0 << true << 1
                                         << QByteArray("AA00000000000000");
        // Blanks on either side of every cell are passed over, including around the identifier and
        // the direction.
        QTest::newRow("blanks between") << QByteArray(" 0x1 , st , 100 , 1 , Rx , 1 , AA ") << 1u << false << 0 << true
                                        << 1 << QByteArray("AA00000000000000");
    }
    // Checks every field of the single frame read from one row. Time 100 on the first row is kept
    // as written, and both option fields come back 0.
    void rows()
    {
        QFETCH(QByteArray, row);
        QFETCH(uint, id);
        QFETCH(bool, extended);
        QFETCH(int, channel);
        QFETCH(bool, rx);
        QFETCH(int, dlc);
        QFETCH(QByteArray, data);
        RLoadResult const r = load(row + "\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.frames.size(), 1);
        TBscanRawpack const& f = r.record.frames[0];
        QCOMPARE(f.id, id);
        QCOMPARE(f.kind(), RAWPACK_DATA);
        QCOMPARE(f.extended, extended);
        QCOMPARE(int(f.channel), channel);
        QCOMPARE(f.direction == CANMSG_DRCT_RX, rx);
        QCOMPARE(f.dlc, dlc);
        QCOMPARE(hexOf(f.data), data);
        QCOMPARE(f.timestamp, qint64(100));
        QCOMPARE(int(f.opt1), 0);
        QCOMPARE(int(f.opt2), 0);
    }

    // Rows in the writer's shape are read at once, every other way of
    // writing them goes through the tokens: both give the same entries.
    void directMatchesTokens_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<int>("count");
        QTest::newRow("writer's form") << QByteArray("0x123,st,100,1,Rx,2,11,22,,,,,,,0,0\n"
                                                     "0x18FEF100,ex,200,2,Tx,8,01,02,03,04,05,06,07,08,0,0\n")
                                       << 2;
        // Hex digits are accepted in either case, both in the identifier and in the data cells.
        QTest::newRow("lower case, hex cells") << QByteArray("0x1fffffff,ex,100,1,Rx,3,ab,Cd,0F,0,0\n") << 1;
        QTest::newRow("no data") << QByteArray("0x7FF,st,100,256,Tx,0,,,,,,,,,0,0\n") << 1;
        // Nine data cells follow a length cell of 0F.
        QTest::newRow("length above 8") << QByteArray("0x1,st,100,1,Rx,0F,1,2,3,4,5,6,7,8,9\n") << 1;
        QTest::newRow("equal and backwards times")
            << QByteArray("0x1,st,100,1,Rx,0\n0x1,st,100,1,Rx,0\n0x1,st,50,1,Rx,0\n") << 3;
        // The second time is 9223372036854775807, the largest qint64, so it must be read without
        // overflow.
        QTest::newRow("18 and 19 digit times")
            << QByteArray("0x1,st,123456789012345678,1,Rx,0\n0x1,st,9223372036854775807,1,Rx,0\n") << 2;
        QTest::newRow("hex time") << QByteArray("0x1,st,1a,1,Rx,0\n") << 1;
        QTest::newRow("three digit cell") << QByteArray("0x1,st,1,1,Rx,2,1FF,02\n") << 1;
        QTest::newRow("blanks") << QByteArray("0x1, st,1,1,Rx,2,01,02 \n") << 1;
        // 0x800 is above 0x7FF for a standard identifier, and 0x20000000 is above 0x1FFFFFFF for
        // an extended one. Neither row yields a frame.
        QTest::newRow("identifier beyond its kind") << QByteArray("0x800,st,1,1,Rx,0\n0x20000000,ex,1,1,Rx,0\n") << 0;
        QTest::newRow("nine digit identifier") << QByteArray("0x000000123,st,1,1,Rx,0\n") << 1;
    }
    void directMatchesTokens()
    {
        QFETCH(QByteArray, rows);
        QFETCH(int, count);
        compareWithTokenWay<TCSVFormat>(header + rows, count);
    }

    void stamps_data()
    {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<qint64>>("stamps");
        // Unlike the other readers an equal time moves on by 10 too.
        QTest::newRow("equal and backwards") << QList<int>{100, 100, 90} << QList<qint64>{100, 110, 120};
        QTest::newRow("forwards") << QList<int>{5, 6, 1000} << QList<qint64>{5, 6, 1000};
    }
    // Builds one frame row per time, keeping every other cell fixed, so only the time cell decides
    // the stamps.
    void stamps()
    {
        QFETCH(QList<int>, times);
        QFETCH(QList<qint64>, stamps);
        QByteArray rows;
        for (int t : times)
            rows += "0x1,st," + QByteArray::number(t) + ",1,Rx,0\n";
        RLoadResult const r = load(rows);
        QCOMPARE(r.error, QString());
        QList<qint64> got;
        for (TBscanRawpack const& f : r.record.frames)
            got << f.timestamp;
        QCOMPARE(got, stamps);
    }

    // A row of bare numbers is a bit-rate row: its first cell is channel 0 and its second is
    // channel 1. The later row 125000,1000000 replaces 500000,250000 even though a frame row comes
    // between them, trailing empty cells are allowed, and neither bit-rate row counts as a frame.
    void bitRates()
    {
        RLoadResult const r = loadText<TCSVFormat>(header + "500000,250000\n0x1,st,1,1,Rx,0\n125000,1000000,,\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.bitRates.value(0), 125000u);
        QCOMPARE(r.record.bitRates.value(1), 1000000u);
        QCOMPARE(r.record.frames.size(), 1);
    }

    // The writer puts 0 for a channel without a bit rate: no rate is read.
    void zeroBitRateIsNone()
    {
        RLoadResult const r = loadText<TCSVFormat>(header + "0,250000\n0x1,st,1,1,Rx,0\n");
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.bitRates, (QMap<qint32, quint32>{{1, 250000}}));
    }

    void headerRow_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("other titles") << QByteArray(
                                             "ID,TYPE,TIMESTAMP(0.001ms),CH,TxRx,DLC,9,9,9,9,9,9,9,9,OPT1,OPT2,,\n")
                                      << QString();
        // A frame row where the header belongs is refused at its first character.
        QTest::newRow("missing") << QByteArray("0x1,st,1,1,Rx,0\n") << errorAt(1, 1);
        QTest::newRow("seven data titles")
            << QByteArray("ID,TYPE,TIMESTAMP(0.001ms),CH,TxRx,DLC,0,1,2,3,4,5,6,OPT1,OPT2\n") << errorAt(1, 54);
    }
    void headerRow()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QCOMPARE(loadText<TCSVFormat>(text).error, error);
    }

    // framesKept counts the frames read before the damaged row, since reading stops at the error.
    void errorPositions_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("framesKept");
        QTest::newRow("no cell after the direction")
            << QByteArray("0x1,st,1,1,Rx,0\n0x2,st,1,1,Rx,\n0x3,st,1,1,Rx,0\n") << errorAt(4, 1) << 1;
        QTest::newRow("identifier without 0x")
            << QByteArray("0x1,st,1,1,Rx,0\n123,st,1,1,Rx,0\n") << errorAt(3, 5) << 1;
        QTest::newRow("capital X") << QByteArray("0X1,st,1,1,Rx,0\n") << errorAt(2, 3) << 0;
        QTest::newRow("unknown type") << QByteArray("0x1,xt,1,1,Rx,0\n") << errorAt(2, 7) << 0;
        // Channels are written from 1: 0 is refused at its cell.
        QTest::newRow("channel 0") << QByteArray("0x1,st,1,1,Rx,0\n0x1,st,2,0,Rx,0\n") << errorAt(3, 10) << 1;
        QTest::newRow("channel 257") << QByteArray("0x1,st,2,257,Rx,0\n") << errorAt(2, 10) << 0;
    }
    void errorPositions()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, error);
        QFETCH(int, framesKept);
        // A row after the damage: damage in the last row is the file's cut.
        RLoadResult const r = load(rows + "0x9,st,9,1,Rx,0\n");
        QCOMPARE(r.error, error);
        QCOMPARE(r.record.frames.size(), framesKept);
    }

    // Writes nine frames with the writer's own text and reads them back. Odd i are extended with
    // identifier 0x18DA00F1 + i, even i are standard with 0x100 + i, and channels alternate 0 and
    // 1. Frames are Tx when i is a multiple of 3. The dlc is i, with bytes 0x11, 0x22 and so on
    // for its first i places, so i = 3 gives 112233 followed by zeros.
    void roundTrip()
    {
        QVector<TBscanRawpack> frames;
        for (int i = 0; i < 9; ++i) {
            TBscanRawpack f;
            f.id = i % 2 ? 0x18DA00F1u + quint32(i) : 0x100u + quint32(i);
            f.extended = i % 2;
            // Times rise by 250 from 1000, so the reader's plus-10 rule for non-advancing times
            // never changes them.
            f.timestamp = 1000 + i * 250;
            f.channel = quint8(i % 2);
            f.direction = i % 3 ? CANMSG_DRCT_RX : CANMSG_DRCT_TX;
            f.dlc = i;
            f.data = TCANBytes(8);
            for (int b = 0; b < i && b < 8; ++b)
                f.data[b] = quint8(0x11 * (b + 1));
            f.opt1 = 7;
            frames << f;
        }
        // The writer's header and bit-rate row come first, then each frame appends its row through
        // operator>>.
        QString text = TBscanRawpack::headText() + TBscanRawpack::logBitRateText(500000, 250000);
        {
            QTextStream stream(&text);
            for (TBscanRawpack const& f : frames)
                f >> stream;
        }
        RLoadResult const r = loadText<TCSVFormat>(text.toUtf8());
        QCOMPARE(r.error, QString());
        QCOMPARE(r.record.bitRates.value(0), 500000u);
        QCOMPARE(r.record.bitRates.value(1), 250000u);
        QCOMPARE(r.record.frames.size(), frames.size());
        for (int i = 0; i < frames.size(); ++i) {
            TBscanRawpack expected = frames[i];
            expected.opt1 = 0; // the option cells are not read back
            QCOMPARE(r.record.frames[i], expected);
        }
    }
};

// Runs the slots in a non-GUI main, which is enough because nothing here opens a window.
QTEST_GUILESS_MAIN(TestCsvFormat)
#include "tst_csvformat.moc"
