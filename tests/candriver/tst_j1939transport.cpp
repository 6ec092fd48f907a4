// J1939 transport building blocks: reassembly of broadcast and
// destination-specific transfers with their clear-to-send and
// acknowledgement answers, the sender transfer states, and the multi-packet
// definition record.

#include "j1939testutil.h"

#include <bexwall/j1939transport.h>

#include <quillon/xmlio.h>

#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_j1939;
using NS_Pandrel::CANMSG_DRCT_RX;
using NS_Pandrel::CANMSG_DRCT_TX;
using NS_Pandrel::ECANMsgDrct;
using NS_Pandrel::TBscanRawpack;

namespace {

// Drives the J1939 transport classes with raw frame bytes built by announce and packet. TRecv
// wraps a TMulPackRecv that reassembles the PGN 0xFECA message announced under CmId and carried
// under DtId. Its feed returns true only on the frame that completes a message, and any
// clear-to-send or acknowledgement answers land in a TRecorder when one is passed. TTestTransfer
// stands in for the sender: its overrides only record frames, progress, failures and timer
// settings in public fields, control injects the destination's control frames, and the tests call
// timeout by hand where a timer would fire. Each sender test calls init first and then alternates
// control and timeout in the order a real exchange would.
constexpr unsigned Pgn = 0xFECA;
// Priority 6 transport identifiers from 0x10 to 0x20.
constexpr unsigned CmId = 0x18EC2010;
// Same priority and addresses as CmId but with PF 0xEB, the data-transfer frame that the numbered
// packets travel in.
constexpr unsigned DtId = 0x18EB2010;

// Announcement bytes straight from the standard's layout.
QByteArray announce(unsigned char control, int size, int count, int maxPerCts = 0xFF, unsigned pgn = Pgn)
{
    // Unused slots stay 0xFF, and size and PGN are little-endian, so announce(0x20, 9, 2) gives 20
    // 09 00 02 FF CA FE 00.
    QByteArray d(8, char(0xFF));
    d[0] = char(control);
    d[1] = char(size & 0xFF);
    d[2] = char(size >> 8);
    d[3] = char(count);
    d[4] = char(maxPerCts);
    d[5] = char(pgn & 0xFF);
    d[6] = char((pgn >> 8) & 0xFF);
    d[7] = char((pgn >> 16) & 0xFF);
    return d;
}

// Packet n carries sequence number n and message bytes (n-1)*7 to (n-1)*7+6, with a short tail
// padded by 0xFF; for a 9-byte message, packet 2 is 02, bytes 7 and 8, then five 0xFF. n starts at
// 1.
QByteArray packet(QByteArray const& message, int n)
{
    QByteArray d = QByteArray(1, char(n)) + message.mid((n - 1) * 7, 7);
    return d + QByteArray(8 - d.size(), char(0xFF));
}

// A receiver for PGN 0xFECA under CmId on channel 0, received direction.
struct TRecv
{
    TMulPackRecv recv{Pgn, CmId, 0, CANMSG_DRCT_RX};
    TRecorder out;

    // Wraps the bytes into a frame with frameOf and hands it to retvData; tx is null wherever no
    // answer is expected.
    bool feed(unsigned id, QByteArray const& d, TCANTransmitter* tx, ECANMsgDrct direction = CANMSG_DRCT_RX)
    {
        return recv.retvData(frameOf(id, d, direction), tx);
    }
    // Sends packets `first` to `last` of `message`; true when the last completed it.
    bool packets(QByteArray const& message, int first, int last, TCANTransmitter* tx)
    {
        // Each packet overwrites the result, so only the final packet's result reaches the caller.
        bool done = false;
        for (int n = first; n <= last; ++n)
            done = feed(DtId, packet(message, n), tx);
        return done;
    }
};

// A transfer that records what it does; its "timer" is two fields.
class TTestTransfer : public TMulTrstObject
{
public:
    // A da of 0xFF makes init send a broadcast announcement, as broadcastTransfer shows, and any
    // other da makes it send a request to send.
    TTestTransfer(QByteArray const& data, unsigned char da)
        : m_data(data)
        , m_da(da)
    {
    }

    unsigned char getChannel() const override { return 1; }
    unsigned char getSA() const override { return 0x10; }
    unsigned char getDA() const override { return m_da; }
    unsigned int getPGN() const override { return 0x1FECA; }
    // The destination goes into the second byte: da 0x20 gives 0x18EC2010, and da 0xFF gives
    // 0x18ECFF10.
    unsigned int getCANidOfDecl() const override { return 0x18EC0010u | unsigned(m_da) << 8; }
    unsigned int getCANidOfData() const override { return 0x18EB0010u | unsigned(m_da) << 8; }
    QVector<unsigned char> getData() const override
    {
        return QVector<unsigned char>(m_data.constBegin(), m_data.constEnd());
    }
    // The transfer uses this as its timer interval between packets, so the tests expect 50 after a
    // broadcast announcement or a clear-to-send.
    int getInterval() const override { return 50; }
    // These overrides only record, and the tests read the public fields below to see what the
    // transfer did.
    void transmit(RTrsMsg const& frame) override { sent.append(frame); }
    void setTimerInterval(int ms) override { interval = ms; }
    void startTimer() override { running = true; }
    void stopTimer() override { running = false; }
    void notifyProgress(int bytes) override { progress.append(bytes); }
    void notifyFinished() override { finished = true; }
    void notifyFailed(int code) override { failures.append(code); }

    // A control frame from the destination, as received on the channel.
    void control(unsigned char c, unsigned char b1 = 0xFF, unsigned char b2 = 0xFF)
    {
        // Builds a frame from the destination back to SA 0x10 (id 0x18EC1000 | da, so 0x18EC1020
        // for da 0x20) with control byte c, then b1 and b2, and PGN 0x1FECA in bytes 5 to 7 to
        // match getPGN. The frame is fed to retvRecv as if it were received on channel 1.
        QByteArray d(8, char(0xFF));
        d[0] = char(c);
        d[1] = char(b1);
        d[2] = char(b2);
        d[5] = char(0xCA);
        d[6] = char(0xFE);
        d[7] = char(0x01);
        retvRecv(frameOf(0x18EC1000u | m_da, d, CANMSG_DRCT_RX, 1));
    }

    // Frames in send order; in these tests index 0 is the announcement made by init.
    QList<RTrsMsg> sent;
    QList<int> progress;
    QList<int> failures;
    // Stays -1 until the transfer sets an interval.
    int interval = -1;
    bool running = false;
    bool finished = false;

private:
    QByteArray m_data;
    unsigned char m_da;
};

} // namespace

class TstJ1939Transport : public QObject
{
    Q_OBJECT

private slots:
    // --- reassembly -------------------------------------------------------

    void announcements_data()
    {
        // The rejected rows: 8 bytes is one below the smallest size taken, 14 bytes needs (14+6)/7
        // = 2 packets rather than 3, and 1786 is one past 255*7 = 1785. Neither a different PGN
        // nor control byte 0x11 counts as an announcement.
        QTest::addColumn<QByteArray>("decl");
        QTest::addColumn<bool>("taken");
        QTest::newRow("BAM 9 bytes") << announce(0x20, 9, 2) << true;
        QTest::newRow("RTS 1785 bytes") << announce(0x10, 1785, 255) << true;
        QTest::newRow("8 bytes") << announce(0x20, 8, 2) << false;
        QTest::newRow("14 bytes in 3 packets") << announce(0x20, 14, 3) << false;
        QTest::newRow("1786 bytes") << announce(0x20, 1786, 0) << false;
        QTest::newRow("other PGN") << announce(0x20, 20, 3, 0xFF, 0xFECB) << false;
        QTest::newRow("CTS is no announcement") << announce(0x11, 20, 3) << false;
    }
    void announcements()
    {
        QFETCH(QByteArray, decl);
        QFETCH(bool, taken);
        TRecv r;
        // An announcement never completes a message, so feed returns false whether or not it is
        // taken; taking it shows only as the receiver leaving idle.
        QVERIFY(!r.feed(CmId, decl, nullptr));
        QCOMPARE(r.recv.isIdle(), !taken);
    }

    void sizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("control");
        // Sizes at and around the packet edges: 14 fills two packets exactly, 15 puts one byte
        // into a third, and 1785 is the most that 255 packets carry.
        for (int size : {9, 14, 15, 100, 1784, 1785}) {
            QTest::addRow("BAM %d", size) << size << 0x20;
            QTest::addRow("RTS %d", size) << size << 0x10;
        }
    }
    void sizes()
    {
        QFETCH(int, size);
        QFETCH(int, control);
        TRecv r;
        QByteArray const message = pattern(size);
        // Packet count rounded up, so 20 bytes gives (20+6)/7 = 3.
        int const count = (size + 6) / 7;
        r.feed(CmId, announce(quint8(control), size, count), nullptr);
        // No packet before the last may complete the message; the last one does, after which
        // total() holds the whole message and the receiver is idle again.
        QVERIFY(!r.packets(message, 1, count - 1, nullptr));
        QVERIFY(r.packets(message, count, count, nullptr));
        QCOMPARE(r.recv.total(), message);
        QVERIFY(r.recv.isIdle());
    }

    // A bad announcement in the middle of a transfer leaves it alone.
    void badAnnouncementMidTransfer()
    {
        TRecv r;
        QByteArray const message = pattern(20);
        r.feed(CmId, announce(0x20, 20, 3), nullptr);
        r.packets(message, 1, 1, nullptr);
        // Both rejects, 8 bytes and a foreign PGN, must leave the running transfer alone rather
        // than restart it, so packets 2 and 3 still complete the first message.
        r.feed(CmId, announce(0x20, 8, 2), nullptr);
        r.feed(CmId, announce(0x20, 40, 6, 0xFF, 0xFECB), nullptr);
        QVERIFY(r.packets(message, 2, 3, nullptr));
        QCOMPARE(r.recv.total(), message);
    }

    void ctsAndAcknowledgement_data()
    {
        QTest::addColumn<int>("maxPerCts");
        QTest::addColumn<QStringList>("answers");
        // Each answer is control byte, count, next packet, two 0xFF bytes and the PGN. With 4
        // allowed, CTS 11 03 01 grants all 3 packets from packet 1, and acknowledgement 13 14 00
        // 03 FF reports 20 bytes in 3 packets.
        QTest::newRow("all at once") << 4 << QStringList{"1103 01ffffcafe00", "1314 0003ffcafe00"};
        // Two packets per grant: the third is asked for after the second.
        QTest::newRow("two per CTS") << 2 << QStringList{"1102 01ffffcafe00", "1101 03ffffcafe00", "1314 0003ffcafe00"};
    }
    void ctsAndAcknowledgement()
    {
        QFETCH(int, maxPerCts);
        QFETCH(QStringList, answers);
        TRecv r;
        QByteArray const message = pattern(20);
        // Passing &r.out lets the receiver answer, and the first CTS goes out in reply to this
        // announcement.
        r.feed(CmId, announce(0x10, 20, 3, maxPerCts), &r.out);
        QVERIFY(r.packets(message, 1, 3, &r.out));
        QCOMPARE(r.recv.total(), message);
        QStringList got;
        for (RTrsMsg const& m : r.out.sent) {
            QCOMPARE(m.getID(), 0x18EC1020u); // priority kept, addresses swapped
            QVERIFY(m.isExtended());
            got << QString::fromLatin1(bytesOf(m).toHex());
        }
        // The expected strings keep a space after the first two bytes for reading, and it is
        // removed before they are compared with the plain hex.
        for (QString& a : answers)
            a.remove(' ');
        QCOMPARE(got, answers);
    }

    void passiveTransfers_data()
    {
        QTest::addColumn<unsigned>("cmId");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("withTransmitter");
        QTest::newRow("BAM") << 0x18ECFF10u << 0x20 << int(CANMSG_DRCT_RX) << true;
        QTest::newRow("RTS seen as sent") << CmId << 0x10 << int(CANMSG_DRCT_TX) << true;
        QTest::newRow("no transmitter") << CmId << 0x10 << int(CANMSG_DRCT_RX) << false;
    }
    void passiveTransfers()
    {
        QFETCH(unsigned, cmId);
        QFETCH(int, control);
        QFETCH(int, direction);
        QFETCH(bool, withTransmitter);
        ECANMsgDrct const drct = ECANMsgDrct(direction);
        TMulPackRecv recv(Pgn, cmId, 0, drct);
        TRecorder out;
        TCANTransmitter* tx = withTransmitter ? &out : nullptr;
        QByteArray const message = pattern(20);
        // Replaces the PF byte with 0xEB, so 0x18ECFF10 becomes 0x18EBFF10 and CmId becomes DtId.
        unsigned const dtId = (cmId & ~0xFF0000u) | 0xEB0000u;
        recv.retvData(frameOf(cmId, announce(quint8(control), 20, 3), drct), tx);
        bool done = false;
        for (int n = 1; n <= 3; ++n)
            done = recv.retvData(frameOf(dtId, packet(message, n), drct), tx);
        QVERIFY(done);
        QCOMPARE(recv.total(), message);
        // Each row must reassemble the message yet send nothing: a broadcast, a request to send
        // seen in the sent direction, and a transfer with no transmitter to answer with.
        QVERIFY(out.sent.isEmpty());
    }

    void packetOrder()
    {
        TRecv r;
        QByteArray const message = pattern(20);
        QByteArray second = packet(message, 2);
        // Corrupts index 3 of packet 2, which is message byte 9, so only the repeated packet's
        // bytes can produce the right total.
        second[3] = 'X';
        r.feed(CmId, announce(0x20, 20, 3), nullptr);
        r.feed(DtId, packet(message, 1), nullptr);
        r.feed(DtId, second, nullptr);
        r.feed(DtId, packet(message, 2), nullptr); // the repeat counts
        QVERIFY(r.feed(DtId, packet(message, 3), nullptr));
        QCOMPARE(r.recv.total(), message);

        // A fresh announcement after a completed message starts a second transfer on the same
        // receiver.
        r.feed(CmId, announce(0x20, 20, 3), nullptr);
        r.feed(DtId, packet(message, 1), nullptr);
        QVERIFY(!r.feed(DtId, packet(message, 3), nullptr)); // a gap
        // A gap neither completes nor ends the transfer, so the receiver stays busy.
        QVERIFY(!r.recv.isIdle());
    }

    void dataWhileIdle()
    {
        TRecv r;
        // Without an announcement, data frames are dropped and the receiver stays idle.
        QVERIFY(!r.feed(DtId, packet(pattern(9), 1), nullptr));
        QVERIFY(!r.feed(DtId, packet(pattern(9), 2), nullptr));
        QVERIFY(r.recv.isIdle());
    }

    void abortEndsReassembly()
    {
        TRecv r;
        QByteArray const message = pattern(20);
        r.feed(CmId, announce(0x10, 20, 3), &r.out);
        r.packets(message, 1, 1, &r.out);
        // Control byte 0xFF, left from the fill, marks an abort, and bytes 5 to 7 name PGN 0xFECA
        // so that it matches this transfer.
        QByteArray abort(8, char(0xFF));
        abort[5] = char(0xCA);
        abort[6] = char(0xFE);
        abort[7] = 0;
        r.feed(CmId, abort, &r.out);
        QVERIFY(r.recv.isIdle());
        QVERIFY(!r.packets(message, 2, 3, &r.out));
        QCOMPARE(r.out.sent.size(), 1); // the first CTS only, no acknowledgement
    }

    void shortFramesIgnored()
    {
        TRecv r;
        // Seven bytes of an otherwise valid announcement: a frame shorter than 8 bytes is not
        // taken.
        QVERIFY(!r.feed(CmId, announce(0x20, 20, 3).left(7), nullptr));
        QVERIFY(r.recv.isIdle());
    }

    // The same reassembly, frames picked by source address and PGN.
    void bySourceAddress()
    {
        // Transport frames are per-frame work: nothing goes to the log.
        static int logged = 0;
        // QtMessageHandler is a plain function pointer, so the lambda cannot capture and counts
        // into a static instead, which is reset here so each run starts from 0.
        logged = 0;
        QtMessageHandler const previous =
            qInstallMessageHandler([](QtMsgType, QMessageLogContext const&, QString const&) { ++logged; });
        // Frames are matched on source address 0x10 and the PGN, yet the CTS still goes out as
        // 0x18EC1020.
        TMulPackRecv_pgn recv(Pgn, 0x10, 0, CANMSG_DRCT_RX);
        TRecorder out;
        QByteArray const message = pattern(20);
        recv.retvData(frameOf(CmId, announce(0x10, 20, 3)), &out);
        QCOMPARE(out.sent.size(), 1);
        QCOMPARE(out.sent[0].getID(), 0x18EC1020u);
        // Another sender, another destination: not for this receiver.
        QVERIFY(!recv.retvData(frameOf(0x18EB2011u, packet(message, 1)), &out));
        QVERIFY(!recv.retvData(frameOf(0x18EB2110u, packet(message, 1)), &out));
        bool done = false;
        for (int n = 1; n <= 3; ++n)
            done = recv.retvData(frameOf(DtId, packet(message, n)), &out);
        QVERIFY(done);
        // total() here is not a QByteArray, so its bytes are wrapped in one for the comparison.
        QCOMPARE(QByteArray(reinterpret_cast<char const*>(recv.total().constData()), recv.total().size()), message);
        QCOMPARE(out.sent.size(), 2);
        QCOMPARE(bytesOf(out.sent[1]).at(0), char(0x13));
        // The previous handler is put back before the check, so that a failing compare logs
        // normally.
        qInstallMessageHandler(previous);
        QCOMPARE(logged, 0);
    }

    // --- sender transfer --------------------------------------------------

    void broadcastTransfer()
    {
        TTestTransfer t(pattern(9), 0xFF);
        t.init();
        QCOMPARE(t.sent.size(), 1);
        QCOMPARE(t.sent[0].getID(), 0x18ECFF10u);
        QCOMPARE(t.sent[0].getChannel(), quint8(1));
        // BAM for 9 bytes in 2 packets with PGN 0x1FECA: 20 09 00 02 FF CA FE 01.
        QCOMPARE(bytesOf(t.sent[0]), QByteArray::fromHex("20090002ffcafe01"));
        QCOMPARE(t.interval, 50);
        QVERIFY(t.running);
        // Each timeout sends one packet. Packet 2 carries the last 2 bytes, after which the
        // transfer finishes and stops its timer.
        t.timeout();
        t.timeout();
        QCOMPARE(t.sent.size(), 3);
        QCOMPARE(bytesOf(t.sent[2]), QByteArray::fromHex("02") + pattern(9).mid(7) + QByteArray(5, char(0xFF)));
        // Progress reports 0 on the announcement and then the data bytes of each packet: 7, then
        // 2.
        QCOMPARE(t.progress, (QList<int>{0, 7, 2}));
        QVERIFY(t.finished);
        QVERIFY(!t.running);
        QVERIFY(t.failures.isEmpty());
    }

    void destinationTransferInWindows()
    {
        TTestTransfer t(pattern(20), 0x20);
        t.init();
        QCOMPARE(bytesOf(t.sent[0]).left(5), QByteArray::fromHex("10140003ff"));
        // The interval is 1250 while the transfer waits for a clear-to-send and 50 once a CTS
        // grants packets.
        QCOMPARE(t.interval, 1250);
        // A CTS that grants 2 packets starting at packet 1.
        t.control(0x11, 2, 1);
        QCOMPARE(t.interval, 50);
        t.timeout();
        t.timeout();
        // Once the granted window is sent, the transfer goes back to waiting for the next CTS.
        QCOMPARE(t.getMulTrst(), static_cast<TMulTrst const*>(TMT_wait_cnnt::getInst()));
        QCOMPARE(t.interval, 1250);
        t.control(0x11, 0); // wait
        QCOMPARE(t.getMulTrst(), static_cast<TMulTrst const*>(TMT_wait_cnnt::getInst()));
        // Grants the last packet, 3. After it is sent, the transfer waits for the acknowledgement,
        // and only 0x13 finishes it.
        t.control(0x11, 1, 3);
        t.timeout();
        // The announcement plus packets 1, 2 and 3.
        QCOMPARE(t.sent.size(), 4);
        QCOMPARE(bytesOf(t.sent[3]).at(0), char(3));
        QCOMPARE(t.getMulTrst(), static_cast<TMulTrst const*>(TMT_wait_over::getInst()));
        QVERIFY(!t.finished);
        t.control(0x13);
        QVERIFY(t.finished);
        QVERIFY(t.failures.isEmpty());
    }

    void transferFailures_data()
    {
        // The rows give the codes: 0 for a timeout with no CTS, 1 for an abort, 2 for an
        // acknowledgement before any data, and 3 for a CTS starting at packet 9 of a 3-packet
        // message.
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("code");
        QTest::newRow("no CTS") << 0 << 0;
        QTest::newRow("abort") << 1 << 1;
        QTest::newRow("early acknowledgement") << 2 << 2;
        QTest::newRow("packet beyond the message") << 3 << 3;
    }
    void transferFailures()
    {
        QFETCH(int, step);
        QFETCH(int, code);
        TTestTransfer t(pattern(20), 0x20);
        t.init();
        switch (step) {
        case 0: t.timeout(); break;
        case 1: t.control(0xFF); break;
        case 2: t.control(0x13); break;
        case 3:
            t.control(0x11, 1, 9);
            t.timeout();
            break;
        }
        QCOMPARE(t.failures, QList<int>{code});
        QVERIFY(!t.finished);
    }

    // An end is final: after a failure neither an acknowledgement, a
    // clear-to-send nor the timer reaches the message again.
    void endIsFinal_data()
    {
        QTest::addColumn<int>("end");
        QTest::newRow("abort while waiting for the acknowledgement") << 0;
        QTest::newRow("time-out while waiting for the acknowledgement") << 1;
        QTest::newRow("finished") << 2;
    }
    void endIsFinal()
    {
        QFETCH(int, end);
        TTestTransfer t(pattern(9), 0x20);
        // 9 bytes make 2 packets, both granted at once, so two timeouts send them and the transfer
        // then waits for the acknowledgement.
        t.init();
        t.control(0x11, 2, 1);
        t.timeout();
        t.timeout();
        QCOMPARE(t.getMulTrst(), static_cast<TMulTrst const*>(TMT_wait_over::getInst()));
        if (end == 0)
            t.control(0xFF);
        else if (end == 1)
            t.timeout();
        else
            t.control(0x13);
        // Every end, whether success or failure, detaches the state.
        QVERIFY(t.getMulTrst() == nullptr);
        int const sent = t.sent.size();
        // None of these late events may send, finish or fail the transfer a second time.
        t.control(0x13);
        t.control(0x11, 2, 1);
        t.timeout();
        t.control(0xFF);
        QCOMPARE(t.finished, end == 2);
        QCOMPARE(t.failures.size(), end == 2 ? 0 : 1);
        QCOMPARE(t.sent.size(), sent);
        // A new start begins a new transfer.
        t.init();
        QCOMPARE(t.getMulTrst(), static_cast<TMulTrst const*>(TMT_wait_cnnt::getInst()));
    }

    // --- definition record ------------------------------------------------

    void mulPackLimits()
    {
        NS_UTLib::TXmlLoader loader(
            QStringLiteral("<m id=\"419351056\" pri=\"9\" manual=\"2\" period=\"20\" interval=\"10\" pgn=\"65226\"/>"));
        RMulPack const p(loader);
        QCOMPARE(p.id, 419351056u);
        // Values out of range come back limited: pri 9 reads as 7, and period 20 and interval 10
        // read as 100 and 50, the same values an absent attribute gives. A manual of 2 counts as
        // true.
        QCOMPARE(p.pri, quint8(7));
        QVERIFY(p.manual);
        QCOMPARE(p.period, 100);
        QCOMPARE(p.interval, 50);
        QCOMPARE(p.pgn, 65226u);

        NS_UTLib::TXmlLoader empty(QStringLiteral("<m/>"));
        RMulPack const q(empty);
        QCOMPARE(q.id, 0u);
        QCOMPARE(q.pri, quint8(0));
        QVERIFY(!q.manual);
        QCOMPARE(q.period, 100);
        QCOMPARE(q.interval, 50);
    }

    void mulPackRoundTrip()
    {
        RMulPack p(0x18FECA10);
        // Built from an id alone, pgn holds 0x80000000, and the round trip must carry that value
        // through save and load unchanged.
        QCOMPARE(p.pgn, 0x80000000u);
        p.pri = 3;
        p.period = 250;
        p.interval = 75;
        p.manual = false;
        // Saves into an element named m, renders it to text and loads that text back.
        NS_UTLib::TXmlWriter writer(QStringLiteral("m"));
        p.save(writer);
        QString text;
        writer.save(text);
        NS_UTLib::TXmlLoader loader(text);
        RMulPack const q(loader);
        QCOMPARE(q.id, p.id);
        QCOMPARE(q.pri, p.pri);
        QCOMPARE(q.manual, p.manual);
        QCOMPARE(q.period, p.period);
        QCOMPARE(q.interval, p.interval);
        QCOMPARE(q.pgn, p.pgn);
    }
};

QTEST_GUILESS_MAIN(TstJ1939Transport)
#include "tst_j1939transport.moc"
