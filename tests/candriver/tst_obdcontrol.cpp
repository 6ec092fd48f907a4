// The diagnostic request controller on its own: frames it sends are
// collected, their echoes and the device's answers are fed back by hand, and
// protocol time is advanced by hand, so every wait is exact.

#include <bexwall/obdcontrol.h>
#include <bexwall/trsmsg.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/kwpobd.h>

#include <QElapsedTimer>
#include <QtTest>

#include <functional>

using namespace NS_CANDriver;
using NS_Pandrel::RObdApppack;
using NS_Pandrel::TBscanRawpack;
using Bytes = QVector<unsigned char>;

// Tests the diagnostic request controller by driving it one step at a time. TRecorder captures
// each frame the controller transmits, TRig::confirm feeds the last one back as its transmit echo,
// TRig::device injects the device's padded replies, and TTestControl::advance moves protocol time
// in ticks. The tests keep the order the controller needs: a frame counts as sent only after its
// echo arrives, and only after that are the device's answers or flow controls taken. TListener
// records results, hint texts and request notifications, and can call back into the controller
// from inside them to test re-entrant append, prepend and abort.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Collects what the controller transmits.
class TRecorder : public TCANTransmitter
{
public:
    // Nothing reaches a bus, so a frame counts as sent only when a test calls TRig::confirm.
    void transmit(RTrsMsg const& message) override { sent.append(message); }
    QList<RTrsMsg> sent;
};

// One finished request as the listener saw it: the result code, and the pack's data and service
// byte, copied out when the notification arrives.
struct RResult
{
    qint32 code;
    QByteArray data;
    quint8 sid;
};

class TListener : public NS_Pandrel::TObdListener
{
public:
    // The result is recorded before onFinished runs, so a callback that appends or prepends a
    // request already sees this result in the list.
    void notifyObdFinished(qint32 result, RObdApppack const* pack) override
    {
        results.append({result, pack->data, pack->sid});
        if (onFinished)
            onFinished();
    }
    void notifyObdMessage(QString const& text) override { hints.append(text); }
    // Called as a request starts; abortFromRequestCallback shows that no frame has been
    // transmitted yet at this point.
    void notifyObdPhsRequest(RObdApppack const* pack) override
    {
        requested.append(pack->sid);
        if (onRequest)
            onRequest();
    }

    QList<RResult> results;
    QStringList hints;
    QList<quint8> requested;
    // Optional callbacks that let a test re-enter the controller from inside a notification; the
    // tests using onFinished clear it inside the callback so it runs once.
    std::function<void()> onFinished;
    std::function<void()> onRequest;
};

class TTestControl : public TObdControl
{
public:
    using TObdControl::TObdControl;
    // Steps in whole ticks of TickMs, so a duration that is not a multiple of TickMs is rounded up
    // to the next whole tick.
    void advance(int ms)
    {
        for (int t = 0; t < ms; t += TickMs)
            forward(TickMs);
    }
};

// Takes getLength bytes, so a sent frame keeps its transmitted length (8 for padded frames) and
// compares byte for byte with Bytes literals.
Bytes bytesOf(RTrsMsg const& message)
{
    return Bytes(message.rawDataConst(), message.rawDataConst() + message.getLength());
}

// Fills the tail with zero bytes, so rig.device({0x30}) hands the controller a flow control whose
// following bytes are zero.
Bytes padded(Bytes bytes)
{
    bytes.resize(8);
    return bytes;
}

// dlc is the unpadded size, so frames built here directly can be shorter than 8 bytes, as the
// short consecutive frames in foreignOrShortFramesIgnored need.
TBscanRawpack frameOf(unsigned int id, Bytes const& data, NS_Pandrel::ECANMsgDrct direction, bool extended = false,
                      quint8 channel = 0)
{
    TBscanRawpack frame;
    frame.id = id;
    frame.channel = channel;
    frame.direction = direction;
    frame.extended = extended;
    frame.data = NS_Pandrel::TCANBytes(data);
    frame.dlc = data.size();
    return frame;
}

// A frame from the device, padded to 8 bytes as devices send them.
TBscanRawpack fromDevice(Bytes const& data, unsigned int id = 0x7E8, bool extended = false, quint8 channel = 0)
{
    return frameOf(id, padded(data), NS_Pandrel::CANMSG_DRCT_RX, extended, channel);
}

// Only sid and data are set; the other fields keep RObdApppack's defaults, which the tests expect
// to go out standard under 0x7E0 and be answered from 0x7E8.
RObdApppack request(quint8 sid, QByteArray const& data)
{
    RObdApppack pack;
    pack.sid = sid;
    pack.data = data;
    return pack;
}

// Bytes run first, first+1, and so on, wrapping at 256 through char; in sequence(4094) the last
// byte, index 4093, is 0xFD.
QByteArray sequence(int count, int first = 0)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(first + i));
    return bytes;
}

// One controller with its transmitter and a listener. Listeners outlive the
// controller, as their owners withdraw before they go.
struct TRig
{
    // Member order matters: wire and listener are built before control, which needs &wire, and are
    // destroyed after it.
    TRecorder wire;
    TListener listener;
    TTestControl control{&wire};

    int sentCount() const { return wire.sent.size(); }
    Bytes last() const { return bytesOf(wire.sent.last()); }
    // The driver reports the last sent frame back.
    void confirm()
    {
        RTrsMsg const& m = wire.sent.last();
        // The echo copies identifier, extended flag and channel from the sent frame so it matches
        // what the controller expects to see confirmed.
        control.dataArrived(frameOf(m.getID(), bytesOf(m), NS_Pandrel::CANMSG_DRCT_TX, m.isExtended(), m.getChannel()));
    }
    // Uses fromDevice's defaults: identifier 0x7E8, standard, channel 0.
    void device(Bytes const& data) { control.dataArrived(fromDevice(data)); }
};

} // namespace

class TstObdControl : public QObject
{
    Q_OBJECT

private slots:
    void singleFrameExchange()
    {
        TRig rig;
        rig.control.append(request(0x01, QByteArray("\x0D", 1)), &rig.listener);
        QCOMPARE(rig.listener.hints, QStringList{"start to request"});
        QCOMPARE(rig.listener.requested, QList<quint8>{0x01});
        QCOMPARE(rig.sentCount(), 1);
        // Length byte 2 covers the service 0x01 and its one data byte; the answer 0x41 is the
        // service plus 0x40, and the result holds only the bytes after it.
        RTrsMsg const& sf = rig.wire.sent.first();
        QCOMPARE(sf.getID(), 0x7E0u);
        QVERIFY(!sf.isExtended());
        QCOMPARE(bytesOf(sf), (Bytes{0x02, 0x01, 0x0D, 0, 0, 0, 0, 0}));
        QVERIFY(rig.control.isTimerRunning());

        // An answer before the request is confirmed as sent is not taken.
        rig.device({0x03, 0x41, 0x0D, 0x32});
        QVERIFY(rig.listener.results.isEmpty());
        rig.confirm();
        rig.device({0x03, 0x41, 0x0D, 0x32});
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(rig.listener.results[0].code, 0);
        QCOMPARE(rig.listener.results[0].data, QByteArray("\x0D\x32", 2));
        // The hook is gone with the last request.
        QVERIFY(!rig.listener.context);
    }

    void functionalAddressing_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<unsigned int>("reqId");
        QTest::addColumn<unsigned int>("rspId");
        QTest::addColumn<unsigned int>("functionalId");
        QTest::newRow("standard") << false << 0x7E0u << 0x7E8u << 0x7DFu;
        QTest::newRow("extended") << true << 0x18DA10F1u << 0x18DAF110u << 0x18DB33F1u;
    }
    void functionalAddressing()
    {
        QFETCH(bool, extended);
        QFETCH(unsigned int, reqId);
        QFETCH(unsigned int, rspId);
        QFETCH(unsigned int, functionalId);
        TRig rig;
        RObdApppack pack = request(0x01, QByteArray("\x00", 1));
        pack.extended = extended;
        pack.reqId = reqId;
        pack.rspId = rspId;
        pack.functional = true;
        rig.control.append(pack, &rig.listener);
        QCOMPARE(rig.wire.sent.last().getID(), functionalId);
        QCOMPARE(rig.wire.sent.last().isExtended(), extended);
        // The echo under the physical identifier is not this frame.
        rig.control.dataArrived(frameOf(reqId, rig.last(), NS_Pandrel::CANMSG_DRCT_TX, extended));
        // The echo just fed in used reqId, not the functional identifier actually sent, so this
        // answer still finds the request unconfirmed.
        rig.control.dataArrived(fromDevice({0x06, 0x41, 0x00, 0xBE, 0x1F, 0xA8, 0x13}, rspId, extended));
        QVERIFY(rig.listener.results.isEmpty());
        rig.confirm();
        // Answers come from the response identifier only.
        rig.control.dataArrived(fromDevice({0x06, 0x41, 0x00, 0xBE, 0x1F, 0xA8, 0x13}, functionalId, extended));
        QVERIFY(rig.listener.results.isEmpty());
        rig.control.dataArrived(fromDevice({0x06, 0x41, 0x00, 0xBE, 0x1F, 0xA8, 0x13}, rspId, extended));
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(rig.listener.results[0].data, QByteArray("\x00\xBE\x1F\xA8\x13", 5));
    }

    void pendingThenNegative()
    {
        TRig rig;
        rig.control.append(request(0x01, QByteArray("\x0D", 1)), &rig.listener);
        rig.confirm();
        rig.control.advance(9000);
        // 0x78, the pending code this test is named for, keeps the request open; 9000 ms before it
        // plus 9000 ms after it would pass the 10000 ms no-response limit unless it restarts the
        // wait.
        rig.device({0x03, 0x7F, 0x01, 0x78});
        rig.control.advance(9000);
        // A negative response to another service is not ours, nor one
        // without a response code.
        rig.device({0x03, 0x7F, 0x22, 0x31});
        rig.device({0x03, 0x7F, 0x01, 0x00});
        QVERIFY(rig.listener.results.isEmpty());
        // A negative response for service 0x01 with a nonzero code ends the request with that code
        // as its result and no data.
        rig.device({0x03, 0x7F, 0x01, 0x22});
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(rig.listener.results[0].code, 0x22);
        QVERIFY(rig.listener.results[0].data.isEmpty());
    }

    void multiFrameResponse()
    {
        TRig rig;
        rig.control.append(request(0x09, QByteArray("\x02", 1)), &rig.listener);
        rig.confirm();
        // The first frame announces 0x14 = 20 bytes; 0x49, 0x02 and 0x40 to 0x43 fill it, leaving
        // 14 bytes for two consecutive frames of 7.
        rig.device({0x10, 0x14, 0x49, 0x02, 0x40, 0x41, 0x42, 0x43});
        QCOMPARE(rig.sentCount(), 2);
        QCOMPARE(rig.wire.sent.last().getID(), 0x7E0u);
        // The controller's own flow control goes to the request identifier: continue, block size
        // 0, separation 0.
        QCOMPARE(rig.last(), (Bytes{0x30, 0, 0, 0, 0, 0, 0, 0}));
        // Consecutive frames before the flow control is confirmed are not taken.
        rig.device({0x21, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A});
        rig.confirm();
        rig.device({0x22, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A}); // out of order: ignored
        // Together with the next advance this makes 3000 ms, past the 2000 ms limit for a missing
        // consecutive frame.
        rig.control.advance(1500);
        rig.device({0x21, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A});
        rig.control.advance(1500); // each frame starts a new wait
        QVERIFY(rig.listener.results.isEmpty());
        rig.device({0x22, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51});
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(rig.listener.results[0].code, 0);
        QByteArray expected("\x02", 1);
        expected += sequence(18, 0x40);
        // 19 bytes: the announced 20 minus the reply service byte.
        QCOMPARE(rig.listener.results[0].data, expected);
    }

    void multiFrameRequest()
    {
        TRig rig;
        rig.control.append(request(0x2E, sequence(9, 1)), &rig.listener);
        // 9 data bytes plus the service make 10 = 0x0A, more than one frame holds; the first frame
        // carries the service and five bytes.
        QCOMPARE(rig.last(), (Bytes{0x10, 0x0A, 0x2E, 1, 2, 3, 4, 5}));
        rig.confirm();
        rig.device({0x30, 0x00, 0x00});
        QCOMPARE(rig.sentCount(), 2);
        QCOMPARE(rig.wire.sent.last().getID(), 0x7E0u);
        // The remaining four bytes under sequence number 1, padded with zeros.
        QCOMPARE(rig.last(), (Bytes{0x21, 6, 7, 8, 9, 0, 0, 0}));
        rig.confirm();
        // 0x6E is 0x2E plus 0x40; the result keeps the two bytes after it.
        rig.device({0x03, 0x6E, 0xF1, 0x90});
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(rig.listener.results[0].data, QByteArray("\xF1\x90", 2));
    }

    void longestRequest()
    {
        TRig rig;
        RObdApppack pack = request(0x36, sequence(4094));
        pack.waitResponse = false;
        rig.control.append(pack, &rig.listener);
        // 4094 bytes plus the service give 4095 = 0xFFF, the largest length the first frame's 12
        // bits hold.
        QCOMPARE(rig.last(), (Bytes{0x1F, 0xFF, 0x36, 0, 1, 2, 3, 4}));
        rig.confirm();
        rig.device({0x30});
        // With block size and separation zero, each echo releases the next consecutive frame; the
        // cap of 1000 ends the loop if the request never finishes.
        while (rig.listener.results.isEmpty() && rig.sentCount() < 1000)
            rig.confirm();
        // The first frame and 585 consecutive frames, the last with one byte.
        QCOMPARE(rig.sentCount(), 586);
        // 4095 − 6 = 4089 bytes in frames of 7 is 584 full frames plus one, 585; 585 mod 16 = 9
        // gives 0x29, and the lone byte is index 4093, 0xFD.
        QCOMPARE(rig.last(), (Bytes{0x29, 0xFD, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(rig.listener.results[0].code, 0);
    }

    void requestTooLongRefused()
    {
        TRig rig;
        // 4095 bytes plus the service make 4096, beyond 0xFFF, so the request is refused before
        // anything is sent and finishes at once.
        rig.control.append(request(0x36, sequence(4095)), &rig.listener);
        QCOMPARE(rig.sentCount(), 0);
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(rig.listener.results[0].code, qint32(NS_Pandrel::KWP_RSLT_TOO_LONG));
        QVERIFY(!rig.listener.context);
        QVERIFY(!rig.control.isTimerRunning());
    }

    void noResponseExpected_data()
    {
        QTest::addColumn<int>("dataSize");
        QTest::newRow("single frame") << 2;
        QTest::newRow("multi frame") << 12;
    }
    void noResponseExpected()
    {
        QFETCH(int, dataSize);
        TRig rig;
        RObdApppack pack = request(0x3E, sequence(dataSize));
        pack.waitResponse = false;
        rig.control.append(pack, &rig.listener);
        rig.confirm();
        // More than six data bytes plus the service exceed what a single frame carries, so a flow
        // control and a confirmed consecutive frame come before the end.
        if (dataSize > 6) {
            rig.device({0x30});
            rig.confirm();
        }
        // Without waitResponse the request finishes on its last confirmed frame, with code 0 and
        // no data.
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(rig.listener.results[0].code, 0);
        QVERIFY(rig.listener.results[0].data.isEmpty());
    }

    // How long each wait lasts and the code it ends with.
    void timeOuts_data()
    {
        // stage sets how far the exchange gets before time runs out; limit is the wait in ms and
        // code the result it must end with.
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("code");
        QTest::newRow("single frame unconfirmed") << 0 << 100 << -6;
        QTest::newRow("first frame unconfirmed") << 1 << 100 << -5;
        QTest::newRow("no flow control") << 2 << 2000 << -4;
        QTest::newRow("consecutive frame unconfirmed") << 3 << 100 << -6;
        QTest::newRow("no response") << 4 << 10000 << -2;
        QTest::newRow("own flow control unconfirmed") << 5 << 100 << -6;
        QTest::newRow("no consecutive frame") << 6 << 2000 << -4;
    }
    void timeOuts()
    {
        QFETCH(int, stage);
        QFETCH(int, limit);
        QFETCH(int, code);
        TRig rig;
        // Stages 1 to 3 send eight data bytes, nine with the service, so a first frame goes out;
        // the others send one byte in a single frame.
        bool const multi = stage >= 1 && stage <= 3;
        rig.control.append(request(0x22, multi ? sequence(8) : QByteArray("\xF1", 1)), &rig.listener);
        if (stage == 2 || stage == 3)
            rig.confirm();
        if (stage == 3)
            rig.device({0x30});
        if (stage >= 4)
            rig.confirm();
        // Stages 5 and 6 receive a first frame announcing 9 bytes, so the controller sends its own
        // flow control, which only stage 6 confirms.
        if (stage >= 5)
            rig.device({0x10, 0x09, 0x62, 0xF1, 1, 2, 3, 4});
        if (stage == 6)
            rig.confirm();
        // One tick short of the limit must not end the request and the next tick must, so each
        // limit is checked exactly to the tick.
        rig.control.advance(limit - TObdControl::TickMs);
        QVERIFY(rig.listener.results.isEmpty());
        rig.control.advance(TObdControl::TickMs);
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(rig.listener.results[0].code, code);
    }

    void queuePerDevice()
    {
        // Declared before the rig, these listeners are destroyed after its controller.
        TListener second;
        TListener other;
        TRig rig;
        rig.control.append(request(0x01, QByteArray("\x0C", 1)), &rig.listener);
        rig.control.append(request(0x01, QByteArray("\x0D", 1)), &second);
        // Same identifiers as the running request, so it waits behind it.
        QCOMPARE(second.hints, QStringList{"put into request queue"});
        QCOMPARE(rig.sentCount(), 1);

        // Another device is served side by side.
        RObdApppack pack = request(0x01, QByteArray("\x05", 1));
        // Other identifiers put this request in a separate queue that starts at once.
        pack.reqId = 0x7E1;
        pack.rspId = 0x7E9;
        rig.control.append(pack, &other);
        QCOMPARE(other.hints, QStringList{"start to request"});
        QCOMPARE(rig.sentCount(), 2);
        QCOMPARE(rig.wire.sent.last().getID(), 0x7E1u);

        // The last sent frame now belongs to the other device, so the first request's echo is
        // built from the first sent frame.
        rig.control.dataArrived(frameOf(0x7E0, bytesOf(rig.wire.sent.first()), NS_Pandrel::CANMSG_DRCT_TX));
        rig.device({0x04, 0x41, 0x0C, 0x1A, 0xF8});
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(second.hints.last(), QString("start to request"));
        // Answering the first request starts the one queued for the same device; the other
        // device's request stays open.
        QCOMPARE(rig.sentCount(), 3);
        QCOMPARE(rig.last(), (Bytes{0x02, 0x01, 0x0D, 0, 0, 0, 0, 0}));
        QVERIFY(other.results.isEmpty());
    }

    void fullQueueServedInOrder()
    {
        TRig rig;
        int const count = 20;
        for (int i = 0; i < count; ++i)
            rig.control.append(request(0x01, QByteArray(1, char(i))), &rig.listener);
        for (int i = 0; i < count; ++i) {
            // Each answer starts the next queued request; byte 2 of the last frame is its data
            // byte after length and service.
            QCOMPARE(rig.last()[2], (unsigned char)i);
            rig.confirm();
            rig.device({0x03, 0x41, (unsigned char)i, 0x55});
        }
        QCOMPARE(rig.listener.results.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(rig.listener.results[i].data, QByteArray(1, char(i)) + "\x55");
        // Exactly one frame per request, none resent.
        QCOMPARE(rig.sentCount(), count);
    }

    void abortCurrentStartsNext()
    {
        TListener next;
        TRig rig;
        rig.control.append(request(0x01, QByteArray("\x0C", 1)), &rig.listener);
        rig.control.append(request(0x01, QByteArray("\x0D", 1)), &rig.listener);
        rig.control.append(request(0x01, QByteArray("\x0E", 1)), &next);
        rig.confirm();
        // Aborting withdraws both of this listener's requests, the running one included, without a
        // result, and the other listener's request starts.
        rig.listener.abortObdOperating();
        QVERIFY(!rig.listener.context);
        QCOMPARE(rig.last(), (Bytes{0x02, 0x01, 0x0E, 0, 0, 0, 0, 0}));
        // The answer to the withdrawn request reaches nobody.
        rig.device({0x04, 0x41, 0x0C, 0x1A, 0xF8});
        // next's request is never confirmed, so it ends with -6, the code timeOuts gives an
        // unconfirmed single frame.
        rig.control.advance(20000);
        QVERIFY(rig.listener.results.isEmpty());
        QCOMPARE(next.results.size(), 1);
        QCOMPARE(next.results[0].code, -6);
    }

    // A listener whose first request ended can still withdraw the rest: the
    // hook stays while it has requests waiting, in any device group.
    void hookStaysWhileRequestsWait()
    {
        TRig rig;
        rig.control.append(request(0x01, QByteArray("\x0C", 1)), &rig.listener);
        rig.control.append(request(0x01, QByteArray("\x0D", 1)), &rig.listener);
        RObdApppack pack = request(0x01, QByteArray("\x05", 1));
        // The different response identifier puts this request in another device group, which the
        // hook must also cover.
        pack.rspId = 0x7E9;
        rig.control.append(pack, &rig.listener);
        rig.confirm();
        rig.control.dataArrived(frameOf(0x7E0, bytesOf(rig.wire.sent.first()), NS_Pandrel::CANMSG_DRCT_TX));
        rig.device({0x04, 0x41, 0x0C, 0x1A, 0xF8});
        QCOMPARE(rig.listener.results.size(), 1);
        QVERIFY(rig.listener.context);
        rig.listener.abortObdOperating();
        QVERIFY(!rig.listener.context);
        // No further result after the echo and 20000 ms shows the withdrawn requests left both
        // groups.
        rig.confirm();
        rig.control.advance(20000);
        QCOMPARE(rig.listener.results.size(), 1);
    }

    void startAndStopCancelRequests_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("start") << false;
        QTest::newRow("stop") << true;
    }
    void startAndStopCancelRequests()
    {
        QFETCH(bool, stop);
        TListener queued;
        TRig rig;
        rig.control.append(request(0x01, QByteArray("\x0C", 1)), &rig.listener);
        rig.control.append(request(0x01, QByteArray("\x0D", 1)), &queued);
        // Both calls end the running and queued requests with KWP_RSLT_CANCELLED; only start
        // leaves the timer running.
        if (stop)
            rig.control.stop();
        else
            rig.control.start();
        QCOMPARE(rig.control.isTimerRunning(), !stop);
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(rig.listener.results[0].code, qint32(NS_Pandrel::KWP_RSLT_CANCELLED));
        QCOMPARE(queued.results.size(), 1);
        QCOMPARE(queued.results[0].code, qint32(NS_Pandrel::KWP_RSLT_CANCELLED));
        QVERIFY(!rig.listener.context);
        QVERIFY(!queued.context);
        // Nothing more is sent for them.
        rig.confirm();
        // Neither the echo nor 20000 ms brings a new frame or a second result.
        rig.control.advance(20000);
        QCOMPARE(rig.sentCount(), 1);
        QCOMPARE(rig.listener.results.size(), 1);
    }

    void requeueFromCancelKeepsHook()
    {
        TRig rig;
        rig.control.append(request(0x01, QByteArray("\x0C", 1)), &rig.listener);
        // Runs inside stop's cancel notification; the hook checked after stop must reflect the
        // request appended here, which is sent.
        rig.listener.onFinished = [&] {
            rig.listener.onFinished = nullptr;
            rig.control.append(request(0x01, QByteArray("\x0D", 1)), &rig.listener);
        };
        rig.control.stop();
        QVERIFY(rig.listener.context);
        QCOMPARE(rig.sentCount(), 2);
        rig.listener.abortObdOperating();
        QVERIFY(!rig.listener.context);
    }

    void nextRequestFromResultCallback()
    {
        TListener waiting;
        TRig rig;
        rig.control.append(request(0x01, QByteArray("\x0C", 1)), &rig.listener);
        rig.control.append(request(0x01, QByteArray("\x0D", 1)), &waiting);
        rig.listener.onFinished = [&] {
            rig.listener.onFinished = nullptr;
            // prepend places this request ahead of the waiting listener's; once the callback
            // returns, only one request is started.
            rig.control.prepend(request(0x01, QByteArray("\x0E", 1)), &rig.listener);
        };
        rig.confirm();
        rig.device({0x04, 0x41, 0x0C, 0x1A, 0xF8});
        // Started once only, the callback's request first.
        QCOMPARE(rig.sentCount(), 2);
        QCOMPARE(rig.last()[2], (unsigned char)0x0E);
        rig.confirm();
        rig.device({0x03, 0x41, 0x0E, 0x01});
        // The waiting request follows once the prepended one is answered.
        QCOMPARE(rig.sentCount(), 3);
        QCOMPARE(rig.last()[2], (unsigned char)0x0D);
    }

    void abortFromRequestCallback()
    {
        TRig rig;
        // onRequest runs before the frame is transmitted; aborting there means nothing goes out
        // and no result is reported.
        rig.listener.onRequest = [&] { rig.listener.abortObdOperating(); };
        rig.control.append(request(0x01, QByteArray("\x0C", 1)), &rig.listener);
        QCOMPARE(rig.sentCount(), 0);
        QVERIFY(rig.listener.results.isEmpty());
    }

    void prependRestartsInterrupted()
    {
        TListener urgent;
        TRig rig;
        rig.control.append(request(0x09, QByteArray("\x02", 1)), &rig.listener);
        rig.confirm();
        // The urgent request is prepended while this multi-frame answer is still in progress.
        rig.device({0x10, 0x14, 0x49, 0x02, 1, 2, 3, 4});
        rig.control.prepend(request(0x3E, QByteArray("\x00", 1)), &urgent);
        // The prepend interrupts that exchange and sends the urgent request at once.
        QCOMPARE(rig.last(), (Bytes{0x02, 0x3E, 0x00, 0, 0, 0, 0, 0}));
        rig.confirm();
        rig.device({0x02, 0x7E, 0x00});
        QCOMPARE(urgent.results.size(), 1);
        // 0x7E answers 0x3E; then the interrupted request is sent again from its start.
        QCOMPARE(rig.last(), (Bytes{0x02, 0x09, 0x02, 0, 0, 0, 0, 0}));
    }

    // Frames on another channel, or too short for what they announce, are not
    // taken for the device's answer.
    void foreignOrShortFramesIgnored()
    {
        TRig rig;
        rig.control.append(request(0x09, QByteArray("\x02", 1)), &rig.listener);
        // An echo on channel 1 does not confirm this channel 0 request; one tick later the proper
        // echo still does.
        rig.control.dataArrived(frameOf(0x7E0, rig.last(), NS_Pandrel::CANMSG_DRCT_TX, false, 1));
        rig.control.advance(TObdControl::TickMs);
        rig.confirm();
        rig.control.dataArrived(fromDevice({0x03, 0x49, 0x02, 0x01}, 0x7E8, false, 1));
        QVERIFY(rig.listener.results.isEmpty());
        // 0x0A = 10 bytes: this frame carries six, leaving four for one consecutive frame.
        rig.device({0x10, 0x0A, 0x49, 0x02, 1, 2, 3, 4});
        rig.confirm();
        // frameOf keeps dlc 3, so this consecutive frame holds two of the four bytes still owed
        // and is ignored.
        rig.control.dataArrived(frameOf(0x7E8, {0x21, 5, 6}, NS_Pandrel::CANMSG_DRCT_RX));
        QVERIFY(rig.listener.results.isEmpty());
        // Four data bytes complete the answer exactly, without padding.
        rig.control.dataArrived(frameOf(0x7E8, {0x21, 5, 6, 7, 8}, NS_Pandrel::CANMSG_DRCT_RX));
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(rig.listener.results[0].data, QByteArray("\x02\x01\x02\x03\x04\x05\x06\x07\x08", 9));
    }

    // The device's flow control is obeyed: wait restarts the wait, overflow
    // and unknown states end the request, the block size asks for a new
    // flow control.
    void flowControlWait()
    {
        TRig rig;
        rig.control.append(request(0x2E, sequence(9)), &rig.listener);
        rig.confirm();
        // Each wait status restarts the 2000 ms flow control wait: three spans of 1900 ms pass
        // without a timeout or a consecutive frame.
        rig.control.advance(1900);
        rig.device({0x31});
        rig.control.advance(1900);
        rig.device({0x31, 0x00, 0x00});
        rig.control.advance(1900);
        QCOMPARE(rig.sentCount(), 1);
        QVERIFY(rig.listener.results.isEmpty());
        // Continue then releases the first consecutive frame.
        rig.device({0x30, 0x00, 0x00});
        QCOMPARE(rig.sentCount(), 2);
        QCOMPARE(rig.last()[0], (unsigned char)0x21);
    }

    void flowControlEnds_data()
    {
        QTest::addColumn<unsigned char>("status");
        // Statuses other than continue and wait: overflow, and a value with no defined meaning
        // here.
        QTest::newRow("overflow") << (unsigned char)0x32;
        QTest::newRow("unknown status") << (unsigned char)0x35;
    }
    void flowControlEnds()
    {
        QFETCH(unsigned char, status);
        TListener next;
        TRig rig;
        rig.control.append(request(0x2E, sequence(9)), &rig.listener);
        rig.control.append(request(0x01, QByteArray("\x00", 1)), &next);
        rig.confirm();
        // Either status ends the request with KWP_RSLT_FLOWCTRL_ABORT.
        rig.device({status, 0x00, 0x00});
        QCOMPARE(rig.listener.results.size(), 1);
        QCOMPARE(rig.listener.results[0].code, qint32(NS_Pandrel::KWP_RSLT_FLOWCTRL_ABORT));
        // No consecutive frame went out; the queue moved on.
        QCOMPARE(rig.sentCount(), 2);
        QCOMPARE(rig.last(), (Bytes{0x02, 0x01, 0x00, 0, 0, 0, 0, 0}));
    }

    void flowControlBlockSize()
    {
        TRig rig;
        rig.control.append(request(0x36, sequence(33)), &rig.listener); // 34 bytes: 4 consecutive frames
        rig.confirm();
        // 33 bytes plus the service make 34: six in the first frame, 28 in four consecutive
        // frames; block size 2 lets two go out, each after the previous echo.
        rig.device({0x30, 0x02, 0x00});
        QCOMPARE(rig.last()[0], (unsigned char)0x21);
        rig.confirm();
        QCOMPARE(rig.last()[0], (unsigned char)0x22);
        rig.confirm();
        // After the block the controller waits for a new flow control and sends nothing for 1000
        // ms.
        rig.control.advance(1000);
        QCOMPARE(rig.sentCount(), 3);
        // Block size 0 lets the remaining two frames go without another flow control.
        rig.device({0x30, 0x00, 0x00});
        QCOMPARE(rig.last()[0], (unsigned char)0x23);
        rig.confirm();
        QCOMPARE(rig.last()[0], (unsigned char)0x24);
        rig.confirm();
        QCOMPARE(rig.sentCount(), 5);
        // A block that is not completed in time ends like a missing flow control.
        TRig late;
        late.control.append(request(0x36, sequence(33)), &late.listener);
        late.confirm();
        // Block size 1: after its single frame the 2000 ms flow control wait runs out with -4.
        late.device({0x30, 0x01, 0x00});
        late.confirm();
        late.control.advance(2000);
        QCOMPARE(late.listener.results.size(), 1);
        QCOMPARE(late.listener.results[0].code, -4);
    }

    void flowControlSeparation_data()
    {
        QTest::addColumn<unsigned char>("stmin");
        QTest::addColumn<int>("gapMs");
        // stmin byte and the minimum gap in ms the controller is expected to keep between
        // consecutive frames.
        QTest::newRow("milliseconds") << (unsigned char)0x1E << 30;
        QTest::newRow("reserved value means 127 ms") << (unsigned char)0x80 << 127;
        QTest::newRow("microseconds") << (unsigned char)0xF5 << 0;
        QTest::newRow("none") << (unsigned char)0x00 << 0;
    }
    void flowControlSeparation()
    {
        QFETCH(unsigned char, stmin);
        QFETCH(int, gapMs);
        TRig rig;
        // 21 bytes plus the service make 22: six in the first frame, sixteen in three consecutive
        // frames.
        rig.control.append(request(0x36, sequence(21)), &rig.listener); // 3 consecutive frames
        rig.confirm();
        rig.device({0x30, 0x00, stmin});
        QCOMPARE(rig.sentCount(), 2); // the first one at once
        // The gap is checked on the wall clock from this echo, while ticks are advanced alongside
        // one-ms sleeps for up to one second.
        QElapsedTimer clock;
        clock.start();
        rig.confirm();
        // With zero separation the echo itself releases the next frame.
        if (stmin == 0) {
            QCOMPARE(rig.sentCount(), 3);
            return;
        }
        while (rig.sentCount() == 2 && clock.elapsed() < 1000) {
            QTest::qSleep(1);
            rig.control.advance(TObdControl::TickMs);
        }
        QCOMPARE(rig.sentCount(), 3);
        QVERIFY2(clock.elapsed() >= gapMs, qPrintable(QString::number(clock.elapsed())));
    }

    void destructionClearsHooks()
    {
        TListener listener;
        TRecorder wire;
        {
            // Built without TRig so it can be destroyed inside this scope while listener and wire
            // remain.
            TObdControl control(&wire);
            control.append(request(0x01, QByteArray("\x0C", 1)), &listener);
            QVERIFY(listener.context);
        }
        // Destruction clears the hook and reports no result.
        QVERIFY(!listener.context);
        QVERIFY(listener.results.isEmpty());
        listener.abortObdOperating(); // reaches nothing
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstObdControl)
#include "tst_obdcontrol.moc"
