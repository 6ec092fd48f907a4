// Diagnostic requests through the communication manager over the virtual
// adapter: the tester works on channel 0 (rolled back, so its frames are
// confirmed), a small ECU in the test answers on channel 1 as a frame
// observer of the same manager, with its own ISO 15765-2 framing.

#include <bexwall/commng.h>
#include <bexwall/recvobserver.h>
#include <bexwall/trsmsg.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/kwpobd.h>

#include <QTimer>
#include <QtTest>

#include <functional>

using namespace NS_CANDriver;
using NS_Pandrel::RObdApppack;
using NS_Pandrel::TBscanRawpack;
using Bytes = QVector<unsigned char>;

namespace {

// Runs diagnostic requests end to end. Each test builds a TBus: its manager is set up for the
// virtual adapter, TEcu is registered as its receive observer, and devactv starts it. The test
// then queues RObdApppack requests, each with a TListener that collects result codes and data.
// TEcu sees every frame the manager reports but keeps only channel 1 receptions addressed to 0x7E0
// or 0x7DF. It rebuilds requests from single, first and consecutive frames and answers through the
// same manager from 0x7E8. Its answers and flow controls go out from single-shot timers, and the
// QTRY_ macros spin the event loop until the listener's results arrive.
constexpr quint8 EcuChannel = 1;

// Only the tester's channel 0 follows rollBack. Channel 1, where the ECU listens, is always
// configured without roll-back.
RCfgData virtualCfg(bool rollBack)
{
    RCfgData cfg(RAppProfile{});
    cfg.bscanConfigs[0].roll_back = rollBack;
    cfg.bscanConfigs[1].roll_back = false;
    return cfg;
}

// The frame's payload as a QByteArray, so tests can compare it with byte literals. Frames the ECU
// sends are always padded to 8 bytes.
QByteArray bytesOf(TBscanRawpack const& frame)
{
    return frame.getData().toByteArray();
}

// An ECU behind physical identifier 0x7E0 and the functional 0x7DF,
// answering from 0x7E8.
class TEcu : public TRecvObserver
{
public:
    // Keeps a reference to the manager, which must outlive the ECU. The manager both feeds frames
    // in through retvRecv and carries the ECU's transmissions.
    explicit TEcu(TComMng& mng)
        : m_mng(mng)
    {
    }

    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}

    // Handles one reported frame. The upper nibble of byte 0 is the ISO 15765-2 frame type: 0
    // single, 1 first, 2 consecutive, 3 flow control.
    void retvRecv(TBscanRawpack const& frame) override
    {
        // Drops frames on other channels, transmit reports and other identifiers. This also keeps
        // the ECU's own 0x7E8 frames out of heard.
        if (frame.channel != EcuChannel || frame.direction != NS_Pandrel::CANMSG_DRCT_RX ||
            (frame.id != 0x7E0 && frame.id != 0x7DF))
            return;
        // Every accepted frame is kept, including the tester's flow controls, so tests can count
        // and inspect them.
        heard.append(frame);
        QByteArray const d = bytesOf(frame);
        switch (quint8(d[0]) >> 4) {
        // Single frame: the low nibble is the length. For example, 02 01 0D yields the request 01
        // 0D.
        case 0: request(d.mid(1, d[0] & 0x0F)); break;
        case 1:
            // First frame: a 12-bit total length made of the low nibble of byte 0 and all of byte
            // 1. Its six data bytes start the reassembly; for example, 10 0A 2E F1 90 01 02 03
            // announces 10 bytes and holds 6.
            m_rxTotal = ((d[0] & 0x0F) << 8) | quint8(d[1]);
            m_rx = d.mid(2, 6);
            // Answers with the scripted flow-control frames, spaced flowControlGapMs apart.
            sendLater(flowControls, flowControlGapMs);
            break;
        case 2:
            // Consecutive frame: takes at most seven bytes and never more than the announced total
            // still needs, so the padding of the last frame is dropped. With 10 announced and 6
            // held, only 4 bytes are taken. The sequence nibble is not read.
            m_rx += d.mid(1, std::min(7, m_rxTotal - m_rx.size()));
            // Once the announced total is reached, the reassembled payload goes to request().
            if (m_rx.size() >= m_rxTotal)
                request(m_rx);
            break;
        case 3: // the tester lets the rest of our response come
            // Sends every remaining consecutive frame at once, with sequence numbers 1, 2, …
            // wrapping after 15. The block size and separation time bytes of the flow control are
            // not read.
            while (m_txAt < m_tx.size()) {
                m_txSeq = (m_txSeq + 1) & 0x0F;
                send(QByteArray(1, char(0x20 | m_txSeq)) + m_tx.mid(m_txAt, 7));
                m_txAt += 7;
            }
            break;
        }
    }

    // The frames of a message the ECU sends.
    void sendMessage(QByteArray const& payload)
    {
        // A payload of up to seven bytes fits one single frame, whose first byte is the length.
        if (payload.size() <= 7) {
            send(QByteArray(1, char(payload.size())) + payload);
            return;
        }
        // A longer payload is kept for the consecutive frames, which go out only after the
        // tester's flow control. The first frame carries bytes 0–5, so m_txAt starts at 6; m_txSeq
        // starts at 0, so the first consecutive frame is 0x21.
        m_tx = payload;
        m_txAt = 6;
        m_txSeq = 0;
        // First frame: 0x10 plus the high length bits, then the low length byte, then six data
        // bytes. A 20-byte payload gives 10 14 followed by its first six bytes.
        send(QByteArray(1, char(0x10 | (payload.size() >> 8))) + char(payload.size() & 0xFF) + payload.left(6));
    }

    // What the service answers to a request: messages sent one after another,
    // responseGapMs apart.
    std::function<QList<QByteArray>(QByteArray const&)> service;
    // Answer i is scheduled i times this many milliseconds after the request. The first answer
    // therefore always waits for the next event-loop turn.
    int responseGapMs = 0;
    // What a first frame is answered with, flowControlGapMs apart.
    QList<QByteArray> flowControls{QByteArray("\x30\x00\x00", 3)};
    int flowControlGapMs = 0;
    // Frames the ECU accepted, in arrival order, with the timestamps the manager reported.
    QList<TBscanRawpack> heard;
    // Each reassembled request payload. It is recorded before the service is asked, so it fills
    // even when no service is set.
    QList<QByteArray> requests;

    // Pads or cuts the bytes to an 8-byte frame, filling with zeros, and transmits it from 0x7E8
    // on the ECU's channel. It is public so a test can send a flow control by hand.
    void send(QByteArray bytes)
    {
        bytes.resize(8);
        m_mng.transmit(RTrsMsg(false, 0x7E8, EcuChannel, Bytes(bytes.constBegin(), bytes.constEnd())));
    }

private:
    // With no service installed, the request is only recorded and gets no answer.
    void request(QByteArray const& payload)
    {
        requests.append(payload);
        if (!service)
            return;
        QList<QByteArray> const answers = service(payload);
        for (int i = 0; i < answers.size(); ++i) {
            QByteArray const answer = answers[i];
            // Each answer is copied into its lambda. Because the manager is the context object, Qt
            // drops a pending call if the manager is destroyed first.
            QTimer::singleShot(i * responseGapMs, &m_mng, [this, answer] { sendMessage(answer); });
        }
    }

    // Frame i goes out i × gapMs after the call. With a gap of 900 and four frames, the last one
    // leaves at 2700 ms.
    void sendLater(QList<QByteArray> const& frames, int gapMs)
    {
        for (int i = 0; i < frames.size(); ++i) {
            QByteArray const frame = frames[i];
            QTimer::singleShot(i * gapMs, &m_mng, [this, frame] { send(frame); });
        }
    }

    // The manager used both to receive and to transmit.
    TComMng& m_mng;
    // Request bytes gathered so far from first and consecutive frames.
    QByteArray m_rx;
    // Length announced by the latest first frame.
    int m_rxTotal = 0;
    // The multi-frame response still being sent.
    QByteArray m_tx;
    // Index of the next response byte to go into a consecutive frame.
    int m_txAt = 0;
    // Sequence number of the last consecutive frame sent, 0–15.
    int m_txSeq = 0;
};

// Collects each finished request's result code and data, in completion order.
class TListener : public NS_Pandrel::TObdListener
{
public:
    void notifyObdFinished(qint32 result, RObdApppack const* pack) override
    {
        codes.append(result);
        // Both lists grow together, so codes[i] and data[i] belong to the same request.
        data.append(pack->data);
    }
    void notifyObdMessage(QString const&) override {}

    QList<qint32> codes;
    QList<QByteArray> data;
};

// The manager puts sid in front of data on the wire. request(0x01, "\x0D") reaches the ECU as 01
// 0D.
RObdApppack request(quint8 sid, QByteArray const& data)
{
    RObdApppack pack;
    pack.sid = sid;
    pack.data = data;
    return pack;
}

// Answers mode 01 PID 0D (vehicle speed 50 km/h) and mode 09 PID 02 (a VIN
// of 17 characters behind the record count: 20 bytes).
QList<QByteArray> obdService(QByteArray const& payload)
{
    // Mode 01 PID 0D: the positive reply 0x41 echoes the PID, followed by 0x32, which is 50.
    if (payload == QByteArray("\x01\x0D", 2))
        return {QByteArray("\x41\x0D\x32", 3)};
    // Three header bytes plus 17 characters make 20 bytes: a first frame with 6 of them and two
    // consecutive frames with the remaining 14.
    if (payload == QByteArray("\x09\x02", 2))
        return {QByteArray("\x49\x02\x01", 3) + "1HGCM82633A004352"};
    // Any 0x2E write is confirmed with 0x6E and the two identifier bytes.
    if (payload.startsWith('\x2E'))
        return {QByteArray(1, '\x6E') + payload.mid(1, 2)};
    // Anything else gets a negative response: 7F, the service id, then 0x11.
    return {QByteArray("\x7F", 1) + payload.left(1) + '\x11'};
}

// Destruction runs the destructor body first, then the members in reverse order: ecu, mng,
// listener.
struct TBus
{
    explicit TBus(bool rollBack = true)
    {
        // The ECU is registered with the manager before the configuration is applied.
        mng.insertRecvObserver(&ecu);
        mng.config(virtualCfg(rollBack));
        ecu.service = obdService;
    }
    ~TBus()
    {
        // Stops a manager the test left running while the ECU is still registered, then removes
        // the observer.
        if (mng.isStarted())
            mng.devinav();
        mng.removeRecvObserver(&ecu);
    }

    TListener listener; // outlives the manager's requests
    TComMng mng;
    // Declared after mng, which it references, so mng is built first.
    TEcu ecu{mng};
};

} // namespace

class TstObdControlBus : public QObject
{
    Q_OBJECT

private slots:
    // Single frame both ways. The listener's data omits the 0x41 reply byte, and the ECU hears
    // only the request padded with zeros.
    void vehicleSpeed()
    {
        TBus bus;
        QVERIFY(bus.mng.devactv(nullptr));
        bus.mng.transmit(request(0x01, QByteArray("\x0D", 1)), &bus.listener);
        QTRY_COMPARE(bus.listener.codes, QList<qint32>{0});
        QCOMPARE(bus.listener.data[0], QByteArray("\x0D\x32", 2));
        QCOMPARE(bus.ecu.heard.size(), 1);
        QCOMPARE(bytesOf(bus.ecu.heard[0]), QByteArray("\x02\x01\x0D\x00\x00\x00\x00\x00", 8));
    }

    // A 20-byte answer. The tester replies to the first frame with a single flow control, after
    // which the ECU's two consecutive frames follow.
    void multiFrameResponse()
    {
        TBus bus;
        QVERIFY(bus.mng.devactv(nullptr));
        bus.mng.transmit(request(0x09, QByteArray("\x02", 1)), &bus.listener);
        QTRY_COMPARE(bus.listener.codes, QList<qint32>{0});
        QCOMPARE(bus.listener.data[0], QByteArray("\x02\x01", 2) + "1HGCM82633A004352");
        // The request, then our flow control.
        QCOMPARE(bus.ecu.heard.size(), 2);
        QCOMPARE(bytesOf(bus.ecu.heard[1]), QByteArray("\x30\x00\x00\x00\x00\x00\x00\x00", 8));
    }

    // A 10-byte request: the first frame carries 2E F1 90 01 02 03, and the second frame heard is
    // the only consecutive frame, holding the last four bytes.
    void multiFrameRequest()
    {
        TBus bus;
        QVERIFY(bus.mng.devactv(nullptr));
        bus.mng.transmit(request(0x2E, QByteArray("\xF1\x90\x01\x02\x03\x04\x05\x06\x07", 9)), &bus.listener);
        QTRY_COMPARE(bus.listener.codes, QList<qint32>{0});
        QCOMPARE(bus.ecu.requests, QList<QByteArray>{QByteArray("\x2E\xF1\x90\x01\x02\x03\x04\x05\x06\x07", 10)});
        QCOMPARE(bus.listener.data[0], QByteArray("\xF1\x90", 2));
        QCOMPARE(bytesOf(bus.ecu.heard[1]), QByteArray("\x21\x04\x05\x06\x07\x00\x00\x00", 8));
    }

    // Two response-pending replies (7F 31 78), each 150 ms apart, come before the positive answer.
    // The listener sees only the final result.
    void responsePending()
    {
        TBus bus;
        bus.ecu.responseGapMs = 150;
        bus.ecu.service = [](QByteArray const&) {
            return QList<QByteArray>{QByteArray("\x7F\x31\x78", 3), QByteArray("\x7F\x31\x78", 3),
                                     QByteArray("\x71\x01\xFF\x00", 4)};
        };
        QVERIFY(bus.mng.devactv(nullptr));
        bus.mng.transmit(request(0x31, QByteArray("\x01\xFF\x00", 3)), &bus.listener);
        QTRY_COMPARE(bus.listener.codes, QList<qint32>{0});
        QCOMPARE(bus.listener.data[0], QByteArray("\x01\xFF\x00", 3));
    }

    // obdService does not handle 0x27, so its negative code 0x11 becomes the result code and the
    // data stays empty.
    void negativeResponse()
    {
        TBus bus;
        QVERIFY(bus.mng.devactv(nullptr));
        bus.mng.transmit(request(0x27, QByteArray("\x01", 1)), &bus.listener);
        QTRY_COMPARE(bus.listener.codes, QList<qint32>{0x11});
        QVERIFY(bus.listener.data[0].isEmpty());
    }

    // Without roll-back the driver reports nothing it sent: the frames reach
    // the ECU but are never confirmed.
    void noEcho_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("code");
        QTest::newRow("single frame") << QByteArray("\x0D", 1) << -6;
        // With the service id this is 13 bytes, too many for a single frame, so the request starts
        // with a first frame.
        QTest::newRow("first frame") << QByteArray(12, '\x01') << -5;
    }
    void noEcho()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, code);
        TBus bus(false);
        QVERIFY(bus.mng.devactv(nullptr));
        bus.mng.transmit(request(0x01, data), &bus.listener);
        QTRY_COMPARE(bus.listener.codes, QList<qint32>{code});
        // In both rows the ECU hears exactly one frame.
        QCOMPARE(bus.ecu.heard.size(), 1);
    }

    // Eight requests alternate between two listeners. Indices 1, 4 and 7 ask for the VIN, so
    // multi-frame answers are mixed with single frames.
    void queueServedInOrder()
    {
        TListener other;
        TBus bus;
        QVERIFY(bus.mng.devactv(nullptr));
        for (int i = 0; i < 8; ++i) {
            bool const vin = i % 3 == 1;
            bus.mng.transmit(request(vin ? 0x09 : 0x01, QByteArray(1, vin ? '\x02' : '\x0D')),
                             i % 2 ? &other : &bus.listener);
        }
        QTRY_COMPARE(bus.listener.codes.size() + other.codes.size(), 8);
        QCOMPARE(bus.listener.codes, (QList<qint32>{0, 0, 0, 0}));
        QCOMPARE(other.codes, (QList<qint32>{0, 0, 0, 0}));
        // Requests went out one at a time, in the order they were queued.
        QCOMPARE(bus.ecu.requests.size(), 8);
        // Checks order by the service byte alone: 0x09 at indices 1, 4 and 7, otherwise 0x01.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(bus.ecu.requests[i].at(0), char(i % 3 == 1 ? 0x09 : 0x01));
    }

    // The routine first answers pending, then gives its final answer 300 ms later. Aborting it
    // must let the queued speed request run.
    void abortWhileWaiting()
    {
        TListener next;
        TBus bus;
        bus.ecu.responseGapMs = 300;
        bus.ecu.service = [](QByteArray const& payload) {
            if (payload.at(0) == 0x31) // slow routine: pending first
                return QList<QByteArray>{QByteArray("\x7F\x31\x78", 3), QByteArray("\x71\x01", 2)};
            return obdService(payload);
        };
        QVERIFY(bus.mng.devactv(nullptr));
        bus.mng.transmit(request(0x31, QByteArray("\x01", 1)), &bus.listener);
        bus.mng.transmit(request(0x01, QByteArray("\x0D", 1)), &next);
        // Waits until the ECU has the routine request, so the abort hits a request that is under
        // way.
        QTRY_COMPARE(bus.ecu.requests.size(), 1);
        bus.listener.abortObdOperating();
        QTRY_COMPARE(next.codes, QList<qint32>{0});
        // 400 ms is longer than the 300 ms gap, so the routine's final answer has been sent by
        // now.
        QTest::qWait(400); // the routine's late answer reaches nobody
        QVERIFY(bus.listener.codes.isEmpty());
    }

    // A functional request goes to 0x7DF, and the answer from 0x7E8 is still accepted.
    void functionalRequest()
    {
        TBus bus;
        QVERIFY(bus.mng.devactv(nullptr));
        RObdApppack pack = request(0x01, QByteArray("\x0D", 1));
        pack.functional = true;
        bus.mng.transmit(pack, &bus.listener);
        QTRY_COMPARE(bus.listener.codes, QList<qint32>{0});
        QCOMPARE(bus.ecu.heard[0].id, 0x7DFu);
        QCOMPARE(bus.listener.data[0], QByteArray("\x0D\x32", 2));
    }

    void flowControlWait()
    {
        TBus bus;
        // "Continue" comes 2700 ms after the first frame, past the 2000 ms a
        // flow control may take: only the waits keep the request alive.
        bus.ecu.flowControls = {QByteArray("\x31", 1), QByteArray("\x31", 1), QByteArray("\x31", 1),
                                QByteArray("\x30\x00\x00", 3)};
        bus.ecu.flowControlGapMs = 900;
        QVERIFY(bus.mng.devactv(nullptr));
        bus.mng.transmit(request(0x2E, QByteArray("\xF1\x90\x01\x02\x03\x04\x05\x06\x07", 9)), &bus.listener);
        // 8000 ms covers the 2700 ms of waits plus the transfer.
        QTRY_COMPARE_WITH_TIMEOUT(bus.listener.codes, QList<qint32>{0}, 8000);
        // The ECU reassembles the request once, after the final Continue.
        QCOMPARE(bus.ecu.requests.size(), 1);
    }

    // Flow status 0x32 (overflow) must end the request with KWP_RSLT_FLOWCTRL_ABORT and stop it
    // after the first frame.
    void flowControlOverflow()
    {
        TBus bus;
        bus.ecu.flowControls = {QByteArray("\x32", 1)};
        QVERIFY(bus.mng.devactv(nullptr));
        bus.mng.transmit(request(0x2E, QByteArray(20, '\x01')), &bus.listener);
        QTRY_COMPARE(bus.listener.codes, QList<qint32>{NS_Pandrel::KWP_RSLT_FLOWCTRL_ABORT});
        // Gives any stray consecutive frame time to arrive before the count.
        QTest::qWait(100);
        QCOMPARE(bus.ecu.heard.size(), 1); // the first frame only
    }

    // Block size 2 and 20 ms between consecutive frames: the tester sends
    // two frames per flow control and keeps the gap on the bus.
    void flowControlBlockAndGap()
    {
        TBus bus;
        // The third byte, 0x14, is the separation time: 20 ms.
        QByteArray const fc("\x30\x02\x14", 3);
        bus.ecu.flowControls = {fc};
        QVERIFY(bus.mng.devactv(nullptr));
        QByteArray data;
        for (int i = 0; i < 33; ++i) // 34 bytes: four consecutive frames
            data.append(char(i));
        bus.mng.transmit(request(0x2E, data), &bus.listener);
        // The first frame and the block of two consecutive frames. The ECU's own flow control is
        // sent, not heard.
        QTRY_COMPARE(bus.ecu.heard.size(), 3);
        QTest::qWait(200);
        QCOMPARE(bus.ecu.heard.size(), 3); // the block is done: it waits for a flow control
        // A second flow control, sent by hand, releases the last two consecutive frames.
        bus.ecu.send(fc);
        QTRY_COMPARE(bus.listener.codes, QList<qint32>{0});
        QCOMPARE(bus.ecu.heard.size(), 5);
        QCOMPARE(bus.ecu.requests, QList<QByteArray>{QByteArray(1, '\x2E') + data});
        // Frames 2 and 4 are each the second frame of their block and follow another consecutive
        // frame. Timestamps are in microseconds, so 20000 is 20 ms.
        for (int i : {2, 4}) {
            qint64 const gapUs = bus.ecu.heard[i].timestamp - bus.ecu.heard[i - 1].timestamp;
            QVERIFY2(gapUs >= 20000, qPrintable(QString::number(gapUs)));
        }
    }

    // With no service, the first request never completes. The QCOMPAREs right after devinav show
    // it has already cancelled both the running and the queued request.
    void stopCancels()
    {
        TListener queued;
        TBus bus;
        bus.ecu.service = nullptr; // never answers
        QVERIFY(bus.mng.devactv(nullptr));
        bus.mng.transmit(request(0x01, QByteArray("\x0D", 1)), &bus.listener);
        bus.mng.transmit(request(0x01, QByteArray("\x0C", 1)), &queued);
        QTRY_COMPARE(bus.ecu.requests.size(), 1);
        bus.mng.devinav();
        QCOMPARE(bus.listener.codes, QList<qint32>{NS_Pandrel::KWP_RSLT_CANCELLED});
        QCOMPARE(queued.codes, QList<qint32>{NS_Pandrel::KWP_RSLT_CANCELLED});
    }
};

QTEST_GUILESS_MAIN(TstObdControlBus)
#include "tst_obdcontrol_bus.moc"
