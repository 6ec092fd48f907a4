// The trace's lines, character for character.

#include "views/dataflowline.h"

#include <bexwall/canidkey.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>

#include <QtTest>

using namespace NS_Brastel::N_DataFlow;
using NS_Pandrel::TBscanRawpack;

// Needed so TBscanRawpack can be a column type in frameLine_data.
Q_DECLARE_METATYPE(NS_Pandrel::TBscanRawpack)

namespace {

// dlc is taken from the number of bytes given, so a test that needs a length that disagrees with
// the data sets dlc afterwards, as dataLessThanDlc does.
TBscanRawpack frameOf(quint32 id, bool extended, int channel, NS_Pandrel::ECANMsgDrct direction,
                      std::initializer_list<unsigned char> bytes)
{
    TBscanRawpack frame;
    frame.id = id;
    frame.extended = extended;
    frame.channel = quint8(channel);
    frame.direction = direction;
    frame.data = NS_Pandrel::TCANBytes(bytes);
    frame.dlc = int(bytes.size());
    return frame;
}

} // namespace

class TstDataFlowLine : public QObject
{
    Q_OBJECT

private slots:
    void frameLine_data();
    void frameLine();
    void dataLessThanDlc();
    void errorLine();
    void monitorIdLine_data();
    void monitorIdLine();
    void banners();
};

void TstDataFlowLine::frameLine_data()
{
    // In the worked row, the count 5 is padded with dots to ten characters, and 0x123 is written
    // with eight hex digits and "st" for standard. The 1500 µs prints as 1.500, right-aligned in a
    // sixteen-character time field, and channel 0 shows as ch:1.
    QTest::addColumn<TBscanRawpack>("frame");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("timeUs");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QString>("line");

    // The worked example: 5th line, 1.5 ms after the previous one.
    QTest::newRow("worked") << frameOf(0x123, false, 0, NS_Pandrel::CANMSG_DRCT_RX, {0x01, 0x02, 0x03}) << 5LL << 1500LL
                            << false
                            << QString(" .........5 0x00000123 st" + QString(11, ' ') +
                                       "1.500 Rx [ch:1,dlc:3] 01 02 03" + QString(15, ' '));
    // "A.B" and five blanks inside "< " and " >".
    QTest::newRow("ascii") << frameOf(0x123, false, 0, NS_Pandrel::CANMSG_DRCT_RX, {0x41, 0x00, 0x42}) << 1LL << 0LL
                           << true
                           << QString(" .........1 0x00000123 st" + QString(11, ' ') +
                                      "0.000 Rx [ch:1,dlc:3] 41 00 42" + QString(15, ' ') + " < A.B      >");
    // Ten digits fill the count field, so no dots appear; 123456789012 µs prints as 123456789.012,
    // and channel 1 shows as ch:2. In the ASCII part, 0x7E is "~" and 0x20 a blank, while 0xDE,
    // 0xAD, 0xBE, 0xEF, 0x7F and 0x1F lie outside the printable range and show as dots.
    QTest::newRow("eight bytes, extended, sent, second channel")
        << frameOf(0x18FEF100, true, 1, NS_Pandrel::CANMSG_DRCT_TX, {0xDE, 0xAD, 0xBE, 0xEF, 0x7E, 0x7F, 0x20, 0x1F})
        << 1234567890LL << 123456789012LL << true
        << QString(" 1234567890 0x18FEF100 ex   123456789.012 Tx [ch:2,dlc:8] DE AD BE EF 7E 7F 20 1F < ....~. . >");
    // With no data, the byte field holds only blanks, and 1 µs prints as 0.001.
    QTest::newRow("no data") << frameOf(0x7FF, false, 3, NS_Pandrel::CANMSG_DRCT_RX, {}) << 10LL << 1LL << false
                             << QString(" ........10 0x000007FF st" + QString(11, ' ') + "0.001 Rx [ch:4,dlc:0] " +
                                        QString(24, ' '));
    // Past 2^31 lines the counter keeps counting and widens the field.
    QTest::newRow("count beyond 32 bits")
        << frameOf(0x1, false, 0, NS_Pandrel::CANMSG_DRCT_RX, {0xAA}) << 3000000000LL << 999LL << false
        << QString(" 3000000000 0x00000001 st" + QString(11, ' ') + "0.999 Rx [ch:1,dlc:1] AA" + QString(21, ' '));
    // Eleven digits overflow the ten-character count field and push the rest of the line one place
    // right.
    QTest::newRow("eleven-digit count") << frameOf(0x1, false, 0, NS_Pandrel::CANMSG_DRCT_RX, {0xAA}) << 12345678901LL
                                        << 0LL << false
                                        << QString(" 12345678901 0x00000001 st" + QString(11, ' ') +
                                                   "0.000 Rx [ch:1,dlc:1] AA" + QString(21, ' '));
    // A frame older than the previous line shows a negative difference.
    QTest::newRow("negative time") << frameOf(0x1, false, 0, NS_Pandrel::CANMSG_DRCT_RX, {0xAA}) << 2LL << -1500LL
                                   << false
                                   << QString(" .........2 0x00000001 st" + QString(10, ' ') +
                                              "-1.500 Rx [ch:1,dlc:1] AA" + QString(21, ' '));
}

// The third argument is a time difference in microseconds, not an absolute time, as the
// negative-time row shows.
void TstDataFlowLine::frameLine()
{
    QFETCH(TBscanRawpack, frame);
    QFETCH(qint64, count);
    QFETCH(qint64, timeUs);
    QFETCH(bool, ascii);
    QFETCH(QString, line);
    QCOMPARE(NS_Brastel::N_DataFlow::frameLine(count, frame, timeUs, ascii), line);
}

// A record whose length says more than it holds shows only the bytes it has.
void TstDataFlowLine::dataLessThanDlc()
{
    TBscanRawpack frame = frameOf(0x10, false, 0, NS_Pandrel::CANMSG_DRCT_RX, {0x01, 0x02});
    frame.dlc = 4;
    // Bytes 0x01 and 0x02 are both non-printable and show as "..".
    QCOMPARE(NS_Brastel::N_DataFlow::frameLine(1, frame, 0, true),
             QString(" .........1 0x00000010 st" + QString(11, ' ') + "0.000 Rx [ch:1,dlc:4] 01 02" + QString(12, ' ') +
                     " < ..       >"));
}

void TstDataFlowLine::errorLine()
{
    NS_Pandrel::RBscanErrpack error;
    error.channel = 1;
    error.lec = 3;
    error.rec = 128;
    error.tec = 5;
    error.ep = 1;
    error.timestamp = 2500;
    QString const line = NS_Brastel::N_DataFlow::errorLine(7, error, 2500);
    // The error line uses the same count and time columns as a frame line, with "error" in place
    // of the identifier and the error's own text after the time.
    QCOMPARE(line, QString(" .........7 error         " + QString(10, ' ') + "2.500 " + error.formatToTextual()));
    // Channel 1 shows as ch:2 here too.
    QVERIFY(line.contains("2.500 Rx [ch:2,lec=3] bo=0 ep=1 rec=128"));
}

void TstDataFlowLine::monitorIdLine_data()
{
    QTest::addColumn<bool>("monitored");
    QTest::addColumn<int>("number");
    QTest::addColumn<quint64>("key");
    QTest::addColumn<QString>("line");

    // The rows show the format: "monitor" or "do not monitor", the entry number, the identifier in
    // eight hex digits, "standard" or "extend", the channel counted from 1, and "recv" or "trst".
    QTest::newRow("standard received") << true << 1
                                       << quint64(NS_CANDriver::formatCANidWithDrctAndChannelAndType(
                                              0x123, false, 0, NS_Pandrel::CANMSG_DRCT_RX))
                                       << QStringLiteral("monitor 1: 0x00000123 standard channel1 recv");
    QTest::newRow("extended sent, not monitored")
        << false << 12
        << quint64(NS_CANDriver::formatCANidWithDrctAndChannelAndType(0x18FEF100, true, 1, NS_Pandrel::CANMSG_DRCT_TX))
        << QStringLiteral("do not monitor 12: 0x18FEF100 extend channel2 trst");
}

void TstDataFlowLine::monitorIdLine()
{
    QFETCH(bool, monitored);
    QFETCH(int, number);
    QFETCH(quint64, key);
    QFETCH(QString, line);
    QCOMPARE(NS_Brastel::N_DataFlow::monitorIdLine(monitored, number, key), line);
}

void TstDataFlowLine::banners()
{
    // The separator is 44 slashes.
    QCOMPARE(separatorLine(), QString(44, '/'));
    QDateTime const when(QDate(2026, 12, 12), QTime(19, 5, 7));
    // Day number 6 is Saturday in Qt's numbering and is the weekday of the fixed date. Its short
    // name comes from the system locale, so the expected text follows whatever locale runs the
    // test.
    QCOMPARE(bannerLine("start", when),
             "start @ 2026-12-12-[" + QLocale::system().dayName(6, QLocale::ShortFormat) + "]    19-05-07");
    QVERIFY(bannerLine("stop", when).startsWith("stop @ 2026-12-12-["));
}

QTEST_GUILESS_MAIN(TstDataFlowLine)
#include "tst_dataflowline.moc"
