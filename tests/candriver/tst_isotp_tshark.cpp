// Cross-check of the diagnostic request controller's transport frames with an
// independent ISO 15765-2 implementation: the frames of a whole exchange (our
// request, the device's flow control, our consecutive frames, the device's
// multi-frame response and our flow control) are written as a SocketCAN
// capture and tshark reassembles both directions from it.

#include <bexwall/obdcontrol.h>
#include <bexwall/trsmsg.h>

#include <pandrel/bscanrawpack.h>
#include <pandrel/kwpobd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace NS_CANDriver;
using NS_Pandrel::RObdApppack;
using NS_Pandrel::TBscanRawpack;
using Bytes = QVector<unsigned char>;

namespace {

struct RBusFrame
{
    quint32 id;
    bool extended;
    Bytes data;
};

class TBus : public TCANTransmitter
{
public:
    void transmit(RTrsMsg const& m) override
    {
        Bytes const data(m.rawDataConst(), m.rawDataConst() + m.getLength());
        frames.append({m.getID(), m.isExtended(), data});
        pending.append(frames.last());
    }
    QList<RBusFrame> frames;  // everything on the bus, in order
    QList<RBusFrame> pending; // our frames whose echo is still due
};

class TListener : public NS_Pandrel::TObdListener
{
public:
    void notifyObdFinished(qint32 result, RObdApppack const* pack) override
    {
        code = result;
        data = pack->data;
        finished = true;
    }
    void notifyObdMessage(QString const&) override {}

    bool finished = false;
    qint32 code = 0;
    QByteArray data;
};

TBscanRawpack frameOf(RBusFrame const& f, NS_Pandrel::ECANMsgDrct direction)
{
    TBscanRawpack frame;
    frame.id = f.id;
    frame.extended = f.extended;
    frame.direction = direction;
    frame.data = NS_Pandrel::TCANBytes(f.data);
    frame.dlc = f.data.size();
    return frame;
}

QByteArray hexOf(QByteArray const& bytes)
{
    return bytes.toHex();
}

// A classic pcap file with link type 227 (SocketCAN): per frame the CAN
// identifier word in network byte order (bit 31 marks an extended
// identifier), the length, three reserved bytes and the data.
QByteArray socketCanCapture(QList<RBusFrame> const& frames)
{
    QByteArray out;
    auto put32 = [&out](quint32 v) { out.append(reinterpret_cast<char const*>(&v), 4); };
    auto put16 = [&out](quint16 v) { out.append(reinterpret_cast<char const*>(&v), 2); };
    put32(0xA1B2C3D4); // written in host order: readers take the byte order from it
    put16(2);
    put16(4);
    put32(0);
    put32(0);
    put32(65535);
    put32(227);
    quint32 usec = 0;
    for (RBusFrame const& f : frames) {
        QByteArray pkt(8, '\0');
        qToBigEndian<quint32>(f.id | (f.extended ? 0x80000000u : 0u), pkt.data());
        pkt[4] = char(f.data.size());
        pkt.append(reinterpret_cast<char const*>(f.data.constData()), f.data.size());
        put32(1);
        put32(usec += 1000);
        put32(quint32(pkt.size()));
        put32(quint32(pkt.size()));
        out.append(pkt);
    }
    return out;
}

} // namespace

class TstIsotpTshark : public QObject
{
    Q_OBJECT

private slots:
    void tsharkReassemblesBothDirections_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<quint32>("reqId");
        QTest::addColumn<quint32>("rspId");
        QTest::newRow("standard") << false << 0x7E0u << 0x7E8u;
        QTest::newRow("extended") << true << 0x18DA10F1u << 0x18DAF110u;
    }
    void tsharkReassemblesBothDirections()
    {
        QString const tshark = QStandardPaths::findExecutable("tshark");
        if (tshark.isEmpty())
            QSKIP("tshark is not installed");
        QFETCH(bool, extended);
        QFETCH(quint32, reqId);
        QFETCH(quint32, rspId);

        TBus bus;
        TObdControl control(&bus);
        TListener listener;
        auto echo = [&] {
            while (!bus.pending.isEmpty())
                control.dataArrived(frameOf(bus.pending.takeFirst(), NS_Pandrel::CANMSG_DRCT_TX));
        };
        auto device = [&](Bytes const& data) {
            RBusFrame const f{rspId, extended, data};
            bus.frames.append(f);
            control.dataArrived(frameOf(f, NS_Pandrel::CANMSG_DRCT_RX));
            echo();
        };

        // A request long enough for the sequence number to wrap.
        RObdApppack pack;
        pack.reqId = reqId;
        pack.rspId = rspId;
        pack.extended = extended;
        pack.sid = 0x2E;
        for (int i = 0; i < 149; ++i)
            pack.data.append(char(i * 7));
        control.append(pack, &listener);
        echo();
        device({0x30, 0x00, 0x00, 0, 0, 0, 0, 0});
        QVERIFY(bus.pending.isEmpty());

        // A 40-byte response: first frame and five consecutive frames.
        QByteArray response("\x6E", 1);
        for (int i = 0; i < 39; ++i)
            response.append(char(0xA0 + i));
        Bytes ff{0x10, 40};
        ff += Bytes(response.constBegin(), response.constBegin() + 6);
        device(ff);
        for (int at = 6, seq = 1; at < response.size(); at += 7, ++seq) {
            Bytes cf{static_cast<unsigned char>(0x20 | (seq & 0x0F))};
            QByteArray const part = response.mid(at, 7);
            cf += Bytes(part.constBegin(), part.constEnd());
            cf.resize(8);
            device(cf);
        }
        QVERIFY(listener.finished);
        QCOMPARE(listener.code, 0);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath("exchange.pcap"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(socketCanCapture(bus.frames));
        file.close();

        QProcess proc;
        proc.start(tshark, {"-r",
                            file.fileName(),
                            "-2",
                            "-d",
                            "can.subdissector,iso15765",
                            "-T",
                            "fields",
                            "-E",
                            "separator=;",
                            "-e",
                            "iso15765.message_type",
                            "-e",
                            "iso15765.reassembled.length",
                            "-e",
                            "iso15765.flow_status",
                            "-e",
                            "data.data",
                            "-e",
                            "_ws.malformed",
                            "-e",
                            "_ws.expert.severity"});
        QVERIFY(proc.waitForFinished(60000));
        QCOMPARE(proc.exitCode(), 0);
        QStringList const rows = QString::fromLatin1(proc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), bus.frames.size());

        QByteArray const request = QByteArray(1, char(pack.sid)) + pack.data;
        QStringList reassembled;
        QStringList flowStatus;
        for (QString const& row : rows) {
            QStringList const f = row.split(';');
            QCOMPARE(f.size(), 6);
            QVERIFY2(f[4].isEmpty() && f[5].isEmpty(), qPrintable(row));
            if (!f[1].isEmpty())
                reassembled.append(f[3]);
            if (f[0] == "0x03")
                flowStatus.append(f[2]);
        }
        // Both messages whole, as sent and as our listener heard the answer.
        QCOMPARE(reassembled, (QStringList{hexOf(request), hexOf(response)}));
        QCOMPARE(listener.data, response.mid(1));
        // The device's flow control and ours, both "continue".
        QCOMPARE(flowStatus, (QStringList{"0x00", "0x00"}));
    }
};

QTEST_GUILESS_MAIN(TstIsotpTshark)
#include "tst_isotp_tshark.moc"
