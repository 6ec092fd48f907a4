#include <pandrel/recordevents.h>

#include "testframes.h"

#include <gvxclass/application.h>

#include <QThread>
#include <QtTest>

using namespace NS_Pandrel;

namespace {

// Lives in a worker thread; keeps a copy of every record event it gets and
// the order of all events, and ends the thread's loop after `expected`
// events.
class TReceiver : public QObject
{
public:
    explicit TReceiver(int expected)
        : m_expected(expected)
    {
    }

    QList<int> order;
    QList<TBscanRawpack> frames;
    QList<RFlagDisplay> flags;
    QList<ROsData> osData;
    QList<RUsartRxpack> serial;
    QList<RBscanBustracingAll> tracing;

protected:
    void customEvent(QEvent* event) override
    {
        int const type = int(event->type());
        order.append(type);
        switch (type) {
        case EVT_CAN_DATA: frames.append(static_cast<TEvtCANdata*>(event)->record); break;
        case EVT_RST_DATA: flags.append(static_cast<TEvtRstData*>(event)->record); break;
        case EVT_OS_DATA: osData.append(static_cast<TEvtOsData*>(event)->record); break;
        case EVT_USART_RXPACK: serial.append(static_cast<TEvtUsartRxpack*>(event)->record); break;
        case EVT_BSCAN_BUSTRACING: tracing.append(static_cast<TEvtBscanBustracing*>(event)->record); break;
        default: break;
        }
        if (order.size() == m_expected)
            QThread::currentThread()->quit();
    }

private:
    int m_expected;
};

int const OtherEvent = QEvent::User + 7;

} // namespace

class TestRecordEvents : public QObject
{
    Q_OBJECT

private slots:
    void typeNumbers()
    {
        RUsartRxpack const rx;
        QCOMPARE(int(TEvtCANdata(TBscanRawpack()).type()), 1101);
        QCOMPARE(int(TEvtRstData(RFlagDisplay()).type()), 1102);
        QCOMPARE(int(TEvtOsData(ROsData()).type()), 1103);
        QCOMPARE(int(TEvtUsartRxpack(rx).type()), 1104);
        QCOMPARE(int(TEvtBscanBustracing(RBscanBustracingAll()).type()), 1105);
    }

    // The events hold copies: what the producer does with its record after
    // building the event does not reach the receiver, and payloads are
    // shared with the producer, not copied.
    void eventHoldsIndependentCopy()
    {
        TBscanRawpack frame = makeFrame(0x123, false, 5, 1, 0, 12, "0102030405060708090A0B0C");
        RUsartRxpack rx;
        rx.data = QByteArray::fromHex("C1EF8F");
        rx.data.detach();
        QVERIFY(rx.data.isDetached());
        {
            TEvtCANdata frameEvent(frame);
            TEvtUsartRxpack serialEvent(rx);
            QVERIFY(!rx.data.isDetached()); // shared with the event
            QCOMPARE(serialEvent.record.data.constData(), rx.data.constData());
            frame.data[0] = 0xFF;
            rx.data[0] = 0x00;
            QCOMPARE(int(frameEvent.record.data[0]), 1);
            QCOMPARE(serialEvent.record.data, QByteArray::fromHex("C1EF8F"));
        }
        QCOMPARE(frame.data.size(), 12);
        QCOMPARE(int(frame.data[11]), 0x0C);
        QVERIFY(rx.data.isDetached()); // the event's share was given back
    }

    // Posted at the lowest priority to an object of another thread, each
    // event arrives after every other pending event, in posting order, with
    // its record intact.
    void deliveredLastToAnotherThread()
    {
        TBscanRawpack const frame = makeFrame(0x18FEF100, true, 123456789, 1, 0, 8, "1122334455667788");
        RFlagDisplay flag;
        flag.header = 0x1803;
        flag.value[7] = 0x5A;
        ROsData os;
        os.data1 = 1;
        os.data2 = 0xFFFFFFFFFFFFFFFFull;
        os.data3 = 3;
        RUsartRxpack rx;
        rx.channel = 2;
        rx.code1 = 3;
        rx.flag = 1;
        rx.timestamp = 99;
        rx.data = QByteArray::fromHex("037F2112B5");
        RBscanBustracingAll tracing;
        tracing.tick = 4242;
        tracing.channels[1].stdCount1 = 17;

        QThread thread;
        TReceiver receiver(7);
        receiver.moveToThread(&thread);
        // All events wait in the receiver's queue before its loop runs.
        NS_GvxClass::TApplication::postEventByOrder(&receiver, new TEvtCANdata(frame));
        NS_GvxClass::TApplication::postEventByOrder(&receiver, new TEvtRstData(flag));
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::Type(OtherEvent)));
        NS_GvxClass::TApplication::postEventByOrder(&receiver, new TEvtOsData(os));
        NS_GvxClass::TApplication::postEventByOrder(&receiver, new TEvtUsartRxpack(rx));
        NS_GvxClass::TApplication::postEventByOrder(&receiver, new TEvtBscanBustracing(tracing));
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::Type(OtherEvent)), Qt::LowEventPriority);
        rx.data.clear(); // the producer reuses its record at once
        thread.start();
        QVERIFY(thread.wait(10000));

        QCOMPARE(receiver.order, (QList<int>{OtherEvent, OtherEvent, 1101, 1102, 1103, 1104, 1105}));
        QCOMPARE(receiver.frames.size(), 1);
        QVERIFY(receiver.frames[0] == frame);
        QCOMPARE(receiver.flags[0].header, quint16(0x1803));
        QCOMPARE(int(receiver.flags[0].value[7]), 0x5A);
        QCOMPARE(receiver.osData[0].data2, 0xFFFFFFFFFFFFFFFFull);
        QCOMPARE(receiver.osData[0].data3, 3u);
        RUsartRxpack const& got = receiver.serial[0];
        QCOMPARE(got.channel, 2u);
        QCOMPARE(got.code1, 3u);
        QCOMPARE(got.flag, 1u);
        QCOMPARE(got.timestamp, 99ull);
        QCOMPARE(got.data, QByteArray::fromHex("037F2112B5"));
        QCOMPARE(receiver.tracing[0].tick, 4242);
        QCOMPARE(int(receiver.tracing[0].channels[1].stdCount1), 17);
    }
};

QTEST_GUILESS_MAIN(TestRecordEvents)
#include "tst_recordevents.moc"
