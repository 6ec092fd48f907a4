// The simulated board's emissions ECU, frame by frame: what it answers to
// each frame a tester sends (identifiers, bytes and delays), including the
// transport's flow control in both directions and what it ignores.

#include <wiskettsim/simobdecu.h>

#include <QStringList>
#include <QtTest>

using NS_HardDriver::TSimBoard;
using NS_HardDriver::TSimObdEcu;

namespace {

// "7E0:02 01 00" is a standard frame; an identifier above 0x7FF is
// extended; the bytes as given (the ECU pads its own to 8 with AA).
TSimBoard::RFrame frameOf(QString const& text)
{
    TSimBoard::RFrame frame;
    // The identifier is the hex text before the colon, and toUInt gives 0 on a malformed one, so a
    // bad identifier becomes standard frame 0 rather than an error.
    frame.id = text.section(':', 0, 0).toUInt(nullptr, 16);
    // Only an identifier too wide for 11 bits is marked extended, so "18DA00F1" is extended and
    // "7DF" is standard; an extended identifier at or below 0x7FF cannot be written in this
    // notation.
    frame.extended = frame.id > 0x7FF;
    // fromHex skips the spaces, so "02 01 00" yields three bytes, and nothing is padded here; the
    // length-check rows rely on the frame being exactly as short as written.
    QByteArray const bytes = QByteArray::fromHex(text.section(':', 1).toLatin1());
    frame.data.assign(bytes.begin(), bytes.end());
    return frame;
}

// The answers as "7E8:02 41 00 AA..." with "+<ms>" behind a delayed one.
QStringList textsOf(std::vector<TSimObdEcu::RAnswer> const& answers)
{
    QStringList texts;
    for (TSimObdEcu::RAnswer const& answer : answers) {
        // The frame's bytes are wrapped in a QByteArray only so toHex can print them with spaces
        // between.
        QByteArray const bytes(reinterpret_cast<char const*>(answer.frame.data.data()), int(answer.frame.data.size()));
        QString text = QStringLiteral("%1:%2").arg(answer.frame.id, 0, 16).arg(QString::fromLatin1(bytes.toHex(' ')));
        if (answer.delayMs)
            text += QStringLiteral("+%1").arg(answer.delayMs);
        // Upper-casing makes Qt's lower-case hex, such as "7e8", match the "7E8" style of the
        // expected rows; the "+<ms>" suffix has no letters, so it is unaffected.
        texts << text.toUpper();
    }
    return texts;
}

} // namespace

// Each answers row runs on its own fresh ECU, so no transport state left by one row can reach the
// next; otherChannel builds its ECU with a configuration instead.
class TstSimObdEcu : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void otherChannel();
};

void TstSimObdEcu::answers_data()
{
    QTest::addColumn<QStringList>("sent");  // frames the tester sends, in order
    QTest::addColumn<QStringList>("heard"); // every answer, in order
    // The answer is padded to 8 bytes with AA, while the request itself was left at 3 bytes.
    QTest::newRow("single frame") << QStringList{"7E0:02 01 00"} << QStringList{"7E8:06 41 00 BE 1F A8 13 AA"};
    // The request's length byte is 02, so its trailing zero padding is ignored, and the functional
    // request is answered from 7E8 like a physical one.
    QTest::newRow("functional") << QStringList{"7DF:02 01 0D 00 00 00 00 00"}
                                << QStringList{"7E8:03 41 0D 32 AA AA AA AA"};
    // For 29-bit identifiers, the answer swaps the last two bytes of the request identifier: 00F1
    // becomes F100.
    QTest::newRow("29 bits") << QStringList{"18DA00F1:02 01 00"} << QStringList{"18DAF100:06 41 00 BE 1F A8 13 AA"};
    // A 29-bit functional request gets its answer from the same physical identifier as the 29-bit
    // physical row.
    QTest::newRow("29-bit functional") << QStringList{"18DB33F1:02 01 00"}
                                       << QStringList{"18DAF100:06 41 00 BE 1F A8 13 AA"};
    QTest::newRow("other identifier: nothing") << QStringList{"7E1:02 01 00"} << QStringList{};
    QTest::newRow("unsupported PID: nothing") << QStringList{"7E0:02 01 60"} << QStringList{};
    // Length 03 covers PIDs 60 and 0D; the unsupported 60 is left out and only 0D is answered.
    QTest::newRow("supported PIDs only") << QStringList{"7E0:03 01 60 0D"}
                                         << QStringList{"7E8:03 41 0D 32 AA AA AA AA"};
    // Length 8 with one service byte and seven PIDs cannot fit a single frame, so nothing is
    // answered.
    QTest::newRow("seven PIDs: nothing") << QStringList{"7E0:08 01 00 00 00 00 00 00"} << QStringList{};
    QTest::newRow("length 0: nothing") << QStringList{"7E0:00 01 00"} << QStringList{};
    // Length 04 claims more bytes than the three that follow, so the request is ignored rather
    // than read past the frame.
    QTest::newRow("length past the frame: nothing") << QStringList{"7E0:04 01 00"} << QStringList{};
    QTest::newRow("negative 31") << QStringList{"7E0:03 22 F1 90"} << QStringList{"7E8:03 7F 22 31 AA AA AA AA"};
    // The same request sent functionally gets no negative answer at all.
    QTest::newRow("functional: no negative 31") << QStringList{"7DF:03 22 F1 90"} << QStringList{};
    QTest::newRow("unknown service 11") << QStringList{"7E0:01 3E"} << QStringList{"7E8:03 7F 3E 11 AA AA AA AA"};
    // The 78 answer comes at once, and the real answer follows with a 300 ms delay.
    QTest::newRow("pending, then the answer")
        << QStringList{"7E0:01 04"} << QStringList{"7E8:03 7F 04 78 AA AA AA AA", "7E8:01 44 AA AA AA AA AA AA+300"};
    // The first frame announces 0x14 = 20 bytes: 6 of them ride in the first frame and 7 in each
    // of the two consecutive frames (6+7+7 = 20), sequence-numbered 21 and 22.
    QTest::newRow("VIN: first frame, flow control, consecutive frames")
        << QStringList{"7E0:02 09 02", "7E0:30 00 00"}
        << QStringList{"7E8:10 14 49 02 01 57 53 4B", "7E8:21 30 42 44 32 53 49 4D", "7E8:22 31 32 33 34 35 36 37"};
    // With a block size of 1, each consecutive frame waits for its own flow control; frames
    // released this way carry no delay in the answer list.
    QTest::newRow("blocks of one, 20 ms apart")
        << QStringList{"7E0:02 09 02", "7E0:30 01 14", "7E0:30 01 14"}
        << QStringList{"7E8:10 14 49 02 01 57 53 4B", "7E8:21 30 42 44 32 53 49 4D", "7E8:22 31 32 33 34 35 36 37"};
    // A separation time of 0x0A = 10 ms puts the gap before the second consecutive frame only; the
    // first follows the flow control at once.
    QTest::newRow("separation time: the gap")
        << QStringList{"7E0:02 09 02", "7E0:30 00 0A"}
        << QStringList{"7E8:10 14 49 02 01 57 53 4B", "7E8:21 30 42 44 32 53 49 4D", "7E8:22 31 32 33 34 35 36 37+10"};
    // A 31 flow control (wait) sends nothing, and the next 30 releases the rest of the answer.
    QTest::newRow("wait, then go") << QStringList{"7E0:02 09 02", "7E0:31 00 00", "7E0:30 00 00"}
                                   << QStringList{"7E8:10 14 49 02 01 57 53 4B", "7E8:21 30 42 44 32 53 49 4D",
                                                  "7E8:22 31 32 33 34 35 36 37"};
    // A 32 flow control (overflow) abandons the answer, so the later 30 finds nothing to send.
    QTest::newRow("overflow: the answer is dropped")
        << QStringList{"7E0:02 09 02", "7E0:32 00 00", "7E0:30 00 00"} << QStringList{"7E8:10 14 49 02 01 57 53 4B"};
    QTest::newRow("flow control without an answer: nothing") << QStringList{"7E0:30 00 00"} << QStringList{};
    // The ECU answers the 11-byte first frame with its own 30 00 00 flow control; 6 + 5 bytes
    // complete the request, and the unknown service 31 then gets a negative 11.
    QTest::newRow("long request") << QStringList{"7E0:10 0B 31 01 02 03 04 05", "7E0:21 06 07 08 09 0A"}
                                  << QStringList{"7E8:30 00 00 AA AA AA AA AA", "7E8:03 7F 31 11 AA AA AA AA"};
    // A consecutive frame numbered 22 where 21 is due drops the half-received request, and nothing
    // is answered.
    QTest::newRow("long request out of sequence: dropped")
        << QStringList{"7E0:10 0B 31 01 02 03 04 05", "7E0:22 06 07 08 09 0A"}
        << QStringList{"7E8:30 00 00 AA AA AA AA AA"};
    // A functional first frame is not even given a flow control.
    QTest::newRow("functional first frame: nothing") << QStringList{"7DF:10 0B 31 01 02 03 04 05"} << QStringList{};
}

void TstSimObdEcu::answers()
{
    QFETCH(QStringList, sent);
    TSimObdEcu ecu;
    QStringList heard;
    for (QString const& frame : sent)
        heard += textsOf(ecu.hear(frameOf(frame)));
    QTEST(heard, "heard");
}

void TstSimObdEcu::otherChannel()
{
    TSimObdEcu::RConfig config;
    config.channel = 1;
    TSimObdEcu ecu(config);
    TSimBoard::RFrame frame = frameOf("7E0:02 01 00");
    // A frame on a channel other than the configured one goes unanswered.
    QVERIFY(ecu.hear(frame).empty());
    frame.channel = 1;
    QCOMPARE(ecu.hear(frame).size(), size_t(1));
    // Only the frame on channel 1 counts as a request, so the ignored one was not recorded.
    QCOMPARE(ecu.requests().size(), size_t(1));
}

QTEST_GUILESS_MAIN(TstSimObdEcu)
#include "tst_simobdecu.moc"
