// The device protocol object over the adapter's kernel driver, with a
// simulated adapter on the bus that answers device tasks the way the
// adapter does.

#include <wiskett/harddriver.h>
#include <wiskett/usbtxrxusb.h>
#include <wiskettsim/simtaskdevice.h>

#include <pandrel/uxtsk.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <zendrip/ioctlcodes.h>

#include "kerneldriver_p.h"

#include <QtTest>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace NS_HardDriver;
using NS_UsbSim::TSimAdapter;
using Bytes = TSimTaskDevice::Bytes;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// The name the simulated adapter is opened under; an open with the lower-cased name also succeeds.
const QString kLink = QStringLiteral("Merlask");
constexpr std::uint16_t kProductId = 0x0002;

QVector<unsigned char> vec(std::initializer_list<unsigned char> values)
{
    return QVector<unsigned char>(values);
}

// The test expects each request on the bulk OUT pipe as a four-byte header followed by the request
// payload.
Bytes frameBytes(std::initializer_list<std::uint8_t> header, QVector<unsigned char> const& payload)
{
    Bytes frame(header);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// Elapsed time is measured on the steady clock, so wall-clock changes cannot skew the timing
// bounds.
qint64 msSince(Clock::time_point started)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - started).count();
}

} // namespace

// The kernel driver is loaded once for the whole case, while every test gets a newly plugged
// adapter and task device from init, torn down in cleanup.
class TestUsbDriver : public QObject
{
    Q_OBJECT

    std::shared_ptr<TSimAdapter> m_adapter;
    // The simulated task device records each request frame it reads and answers through its
    // handler.
    std::unique_ptr<TSimTaskDevice> m_device;

    bool queueRecord(std::uint8_t endpoint, std::uint8_t header)
    {
        // The 64-byte record is zeroed, and only its first byte is set to the given header.
        std::array<std::uint8_t, 64> record{};
        record[0] = header;
        // The helper waits up to 5000 ms for the endpoint to go idle, so it returns true only once
        // the record has been taken off the endpoint.
        return m_adapter->queueInterrupt(endpoint, record.data(), record.size()) &&
               m_adapter->waitInterruptIdle(endpoint, 5000);
    }

    // Answers the task with `code` after `delayMs`, by hand.
    std::thread answerLater(int delayMs, std::uint8_t sequence, std::uint8_t code)
    {
        // The thread captures this, so the caller must join it before the adapter is reset in
        // cleanup.
        return std::thread([this, delayMs, sequence, code] {
            std::this_thread::sleep_for(milliseconds(delayMs));
            // The third byte is the sequence the awaiting task must match; requests carry their
            // own sequence in the same position (see sequenceWrapsAcrossTasks).
            const std::uint8_t frame[4] = {0x2B, 0x00, sequence, code};
            m_adapter->queueBulkIn(frame, 4);
        });
    }

private slots:
    void initTestCase() { QVERIFY(loadKernelDriver()); }

    void init()
    {
        m_adapter = TSimAdapter::create(kProductId);
        QVERIFY(m_adapter->plug());
        m_device = std::make_unique<TSimTaskDevice>(m_adapter);
    }

    void cleanup()
    {
        // The device is released first because it holds the adapter; unplugging and dropping the
        // adapter come last.
        m_device.reset();
        m_adapter->unplug();
        m_adapter.reset();
    }

    void interfaceClassIsTheKernelDriversOne()
    {
        // The size check guarantees the two GUID types line up, so comparing them field by field
        // is meaningful.
        static_assert(sizeof(RGuid) == sizeof(NS_Zendrip::RInterfaceClass), "GUID layout");
        QCOMPARE(g_guid.data1, NS_Zendrip::DEVICE_INTERFACE_CLASS.data1);
        QCOMPARE(g_guid.data2, NS_Zendrip::DEVICE_INTERFACE_CLASS.data2);
        QCOMPARE(g_guid.data3, NS_Zendrip::DEVICE_INTERFACE_CLASS.data3);
        QCOMPARE(QByteArray(reinterpret_cast<char const*>(g_guid.data4), 8),
                 QByteArray(reinterpret_cast<char const*>(NS_Zendrip::DEVICE_INTERFACE_CLASS.data4), 8));
    }

    // One handle per device: a second object cannot open it until the first
    // closes; opening again an open object opens nothing new.
    void openIsExclusiveAndIdempotent()
    {
        TUsbDriver first;
        QVERIFY(!first.isValid());
        QVERIFY(first.open(kLink, true));
        QVERIFY(first.isValid());
        // Opening an already-open object succeeds without looking at the name, so even an unknown
        // name returns true here.
        QVERIFY(first.open(kLink, true));
        QVERIFY(first.open(QStringLiteral("NoSuchAdapter"), true));

        TUsbDriver second;
        // The second object fails while the first still holds the handle.
        QVERIFY(!second.open(kLink, true));
        QVERIFY(!second.isValid());
        first.close();
        QVERIFY(!first.isValid());
        QVERIFY(second.open(kLink.toLower(), true));
        {
            // Destroying an opened object closes its device.
            TUsbDriver third;
            // The second object closes so the third can take the handle; the third is destroyed at
            // the end of the block, which frees the device for the first object again.
            second.close();
            QVERIFY(third.open(kLink, false));
        }
        QVERIFY(first.open(kLink, true));
    }

    void openRefused_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("unknown") << "NoSuchAdapter";
        QTest::newRow("empty") << "";
        QTest::newRow("another adapter's name") << "Tarnvik";
    }

    void openRefused()
    {
        QFETCH(QString, link);
        TUsbDriver driver;
        QVERIFY(!driver.open(link, true));
        QVERIFY(!driver.isValid());
        // The device itself stays free.
        TUsbDriver other;
        // A refused open must not leave the device held.
        QVERIFY(other.open(kLink, true));
    }

    void echo()
    {
        TUsbTxRxUSB access(nullptr);
        // echoCheck fails before the object is opened.
        QVERIFY(!access.echoCheck());
        QVERIFY(access.open(kLink, true));
        QVERIFY(access.echoCheck());
        QVERIFY(access.isValid());
    }

    // The bytes on the bulk OUT pipe for each kind of request, and the
    // response payload stored back into the task.
    void taskFrames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QVector<unsigned char>>("request");
        QTest::addColumn<bool>("needResponse");
        QTest::addColumn<Bytes>("frame");
        QTest::addColumn<QVector<unsigned char>>("response");
        const QVector<unsigned char> untouched = vec({0xEE});
        QTest::newRow("connect") << 1 << vec({0x78, 0x56, 0x34, 0x12}) << true
                                 << frameBytes({0x6A, 0x00, 0x00, 0x01}, vec({0x78, 0x56, 0x34, 0x12}))
                                 << vec({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01});
        // The adapter answers with no payload here, so the preset 0xEE must be replaced by an
        // empty response.
        QTest::newRow("configure, answered empty")
            << 4 << QVector<unsigned char>(24, 0x11) << true
            << frameBytes({0xAA, 0x01, 0x00, 0x04}, QVector<unsigned char>(24, 0x11)) << QVector<unsigned char>();
        // For tasks that need no response, the task's response is left exactly as it was.
        QTest::newRow("stop, no response")
            << 3 << QVector<unsigned char>() << false << frameBytes({0x25, 0x00, 0x00, 0x03}, {}) << untouched;
        QTest::newRow("frame transmit, no response")
            << 5 << QVector<unsigned char>(16, 0x22) << false
            << frameBytes({0x25, 0x01, 0x00, 0x05}, QVector<unsigned char>(16, 0x22)) << untouched;
        QTest::newRow("serial pack of 55 bytes")
            << 15 << QVector<unsigned char>(55, 0x33) << false
            << frameBytes({0x95, 0x03, 0x00, 0x0F}, QVector<unsigned char>(55, 0x33)) << untouched;
    }

    void taskFrames()
    {
        QFETCH(int, code);
        QFETCH(QVector<unsigned char>, request);
        QFETCH(bool, needResponse);
        QFETCH(Bytes, frame);
        QFETCH(QVector<unsigned char>, response);
        TUsbDriver driver;
        QVERIFY(driver.open(kLink, true));
        NS_Pandrel::TUxTsk task(static_cast<quint8>(code), request, needResponse);
        // The response is preset to 0xEE, so the test can tell whether the driver wrote to it.
        task.response = vec({0xEE});
        QVERIFY(driver.handleUxTsk(&task));
        // Exactly one frame reaches the device per task.
        QCOMPARE(m_device->requests(), std::vector<Bytes>({frame}));
        QCOMPARE(task.response, response);
        QCOMPARE(task.request, request);
    }

    void sequenceWrapsAcrossTasks()
    {
        TUsbDriver driver;
        QVERIFY(driver.open(kLink, true));
        // 258 tasks run past 256, so the sequence wraps: task 256 carries 0 and task 257 carries
        // 1. Tasks alternate between code 5 without a response and code 2 with one.
        for (int i = 0; i < 258; ++i) {
            NS_Pandrel::TUxTsk task(i % 2 ? 2 : 5, QVector<unsigned char>{}, i % 2 == 1);
            QVERIFY(driver.handleUxTsk(&task));
        }
        const std::vector<Bytes> frames = m_device->requests();
        QCOMPARE(frames.size(), size_t(258));
        for (size_t i = 0; i < frames.size(); ++i)
            QCOMPARE(int(frames[i][2]), int(i & 0xFF));
    }

    void tasksFailWithoutADevice()
    {
        TUsbDriver driver;
        NS_Pandrel::TUxTsk task(5, QVector<unsigned char>(16, 0), false);
        // A driver that was never opened refuses a task, and it refuses a null task as well.
        QVERIFY(!driver.handleUxTsk(&task));
        QVERIFY(!driver.handleUxTsk(nullptr));
        QVERIFY(m_device->requests().empty());
        // Draining a device that was never opened delivers nothing.
        driver.queryBscanRawpack();
        driver.queryAuxRawpack();
        QVERIFY(!driver.doDevstart());
        QVERIFY(!driver.doDevstop());
    }

    // A task's own wait bounds its read; afterwards the default wait is back.
    void responseTimeOut()
    {
        TUsbDriver driver;
        QVERIFY(driver.open(kLink, true));
        // A handler that returns nullopt makes the device never answer.
        m_device->setHandler([](std::uint8_t, Bytes const&) { return std::nullopt; });
        NS_Pandrel::TUxTsk task(2, vec({1, 2, 3, 4, 5}), true);
        // With aux set to 1, the task's own wait is expected to be about one second (950 to 3000
        // ms), not the default.
        task.aux = 1;
        task.response = vec({0xEE});
        auto started = Clock::now();
        QVERIFY(!driver.handleUxTsk(&task));
        const qint64 waited = msSince(started);
        QVERIFY2(waited >= 950 && waited < 3000, QByteArray::number(waited));
        // A task that timed out leaves its response untouched.
        QCOMPARE(task.response, vec({0xEE}));
        QVERIFY(driver.isValid());

        // The next task (number 1) waits the default 5 s: an answer after
        // 1.3 s still counts.
        NS_Pandrel::TUxTsk next(2, vec({1, 2, 3, 4, 5}), true);
        // The answer carries sequence 1 because the timed-out task used 0.
        std::thread answer = answerLater(1300, 1, 2);
        started = Clock::now();
        const bool ok = driver.handleUxTsk(&next);
        answer.join();
        QVERIFY(ok);
        QVERIFY(msSince(started) >= 1250);
        // The four-byte answer has no payload, so the response ends up empty.
        QVERIFY(next.response.isEmpty());
    }

    void respWaitSettings_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("answerAfterMs");
        QTest::addColumn<bool>("answered");
        // A 1 s wait times out before an answer at 1.4 s, while 2 s catches it; 0 and -1 fall back
        // to the default wait.
        QTest::newRow("1 s, answer after 1.4 s") << 1 << 1400 << false;
        QTest::newRow("2 s, answer after 1.4 s") << 2 << 1400 << true;
        QTest::newRow("0 s is the default") << 0 << 1400 << true;
        QTest::newRow("-1 s is the default") << -1 << 1400 << true;
    }

    void respWaitSettings()
    {
        QFETCH(int, seconds);
        QFETCH(int, answerAfterMs);
        QFETCH(bool, answered);
        TUsbTxRxUSB access(nullptr);
        QVERIFY(access.open(kLink, true));
        QVERIFY(access.setDevRespWaitElpased(seconds));
        std::thread answer = answerLater(answerAfterMs, 0, 1);
        unsigned char buffer[64];
        // tryReadDevResp returns the answer's length (the 4 queued bytes) or -1 on time-out.
        const int read = access.tryReadDevResp(buffer, 64);
        answer.join();
        QCOMPARE(read, answered ? 4 : -1);
        QVERIFY(access.isValid());
    }

    void respWaitInMilliseconds()
    {
        TUsbTxRxUSB access(nullptr);
        QVERIFY(access.open(kLink, true));
        QVERIFY(access.setDevRespWaitMsec(150));
        unsigned char buffer[64];
        const auto started = Clock::now();
        QCOMPARE(access.tryReadDevResp(buffer, 64), -1);
        const qint64 waited = msSince(started);
        // The 150 ms wait is checked from 140 ms, to allow for timer granularity, up to a loose
        // 1000 ms.
        QVERIFY2(waited >= 140 && waited < 1000, QByteArray::number(waited));
    }

    // An answer that came after its task's time-out is skipped by the next
    // task instead of failing it and every task after it.
    void lateResponseIsSkipped()
    {
        TUsbDriver driver;
        QVERIFY(driver.open(kLink, true));
        // The handler appends the request code to the payload, so each response shows which
        // request it answers.
        m_device->setHandler([](std::uint8_t code, Bytes const& payload) -> std::optional<Bytes> {
            Bytes reply = payload;
            reply.push_back(code);
            return reply;
        });
        // Answers are held so the first task times out; releasing them afterwards leaves its
        // now-stale answer waiting in the pipe.
        m_device->holdAnswers(true);
        NS_Pandrel::TUxTsk first(0x21, vec({0xA1}), true);
        first.aux = 1;
        QVERIFY(!driver.handleUxTsk(&first));
        m_device->releaseHeldAnswers();
        m_device->holdAnswers(false);

        for (unsigned char i = 0; i < 3; ++i) {
            NS_Pandrel::TUxTsk task(0x21, vec({i}), true);
            QVERIFY(driver.handleUxTsk(&task));
            // A response of {i, 0x21} proves each task got its own answer, not the stale one or
            // its predecessor's.
            QCOMPARE(task.response, vec({i, 0x21}));
        }
    }

    // Late answers arriving while a task waits do not stretch its wait.
    void lateResponsesKeepToTheTimeOut()
    {
        TUsbDriver driver;
        QVERIFY(driver.open(kLink, true));
        m_device->setHandler([](std::uint8_t, Bytes const&) { return std::nullopt; });
        std::atomic<bool> feeding{true};
        std::thread feeder([&] {
            // Up to 12 stale answers come 250 ms apart, which would span 3 s, well past the task's
            // one-second wait; their sequence 0x80 never matches the task's.
            for (int i = 0; feeding && i < 12; ++i) {
                std::this_thread::sleep_for(milliseconds(250));
                const std::uint8_t stale[4] = {0x2B, 0x00, 0x80, 0x02};
                m_adapter->queueBulkIn(stale, 4);
            }
        });
        NS_Pandrel::TUxTsk task(2, vec({0}), true);
        task.aux = 1;
        const auto started = Clock::now();
        const bool ok = driver.handleUxTsk(&task);
        const qint64 waited = msSince(started);
        feeding = false;
        feeder.join();
        QVERIFY(!ok);
        // The upper bound of 1600 ms shows the stale answers did not restart the wait.
        QVERIFY2(waited >= 950 && waited < 1600, QByteArray::number(waited));
    }

    // Opening sets the write time-out: a stalled pipe fails the task after
    // 3 s and leaves the device usable.
    void writeTimeOut()
    {
        TUsbDriver driver;
        QVERIFY(driver.open(kLink, true));
        // With the bulk OUT pipe stalled, the write can only end by timing out, expected near 3 s.
        m_adapter->setBulkOutStalled(true);
        NS_Pandrel::TUxTsk task(5, QVector<unsigned char>(16, 0x55), false);
        const auto started = Clock::now();
        QVERIFY(!driver.handleUxTsk(&task));
        const qint64 waited = msSince(started);
        QVERIFY2(waited >= 2900 && waited < 4500, QByteArray::number(waited));
        m_adapter->setBulkOutStalled(false);
        QVERIFY(driver.isValid());
        QVERIFY(driver.handleUxTsk(&task));
        // Only the second send reached the device, so the timed-out write delivered no frame.
        QCOMPARE(m_device->requests().size(), size_t(1));
    }

    // A frame the adapter took only in part is not a sent frame.
    void partialWriteFails()
    {
        TUsbDriver driver;
        QVERIFY(driver.open(kLink, true));
        // The adapter now takes at most 8 bytes per write, and the 4-byte header plus a 16-byte
        // payload makes 20.
        m_adapter->setBulkOutAcceptLimit(8);
        NS_Pandrel::TUxTsk task(5, QVector<unsigned char>(16, 0x44), false);
        QVERIFY(!driver.handleUxTsk(&task));
        const unsigned char frame[20] = {0x25, 0x01};
        QVERIFY(!TUsbDriver::transmit(frame, 20, &driver));
        // The device stays usable for the task path...
        QVERIFY(driver.isValid());
        // An 8-byte frame fits within the limit.
        QVERIFY(TUsbDriver::transmit(frame, 8, &driver));

        // ...while the access object's own send marks it failed.
        TUsbTxRxUSB access(nullptr);
        // The driver must close first, because the handle is exclusive.
        driver.close();
        QVERIFY(access.open(kLink, true));
        QVERIFY(access.transmit(frame, 8));
        QVERIFY(!access.transmit(frame, 20));
        QVERIFY(access.isValid());
        unsigned char copy[20];
        std::memcpy(copy, frame, 20);
        QVERIFY(!access.send(copy, 20));
        // Unlike the failed transmit, a failed send marks the device failed.
        QVERIFY(!access.isValid());
        m_adapter->setBulkOutAcceptLimit(0);
    }

    // A ring read that finds the adapter gone marks the device failed, with
    // no other call needed; a plain short buffer does not.
    void ringReadAfterRemovalMarksFailed()
    {
        TUsbTxRxUSB access(nullptr);
        QVERIFY(access.open(kLink, true));
        std::vector<unsigned char> buffer(TUsbTxRxUSB::BscanReadoutSize);
        unsigned long small = 16;
        // A 16-byte buffer is too small for a read-out; the read is refused, but the device is not
        // failed.
        QVERIFY(!access.queryBscanRawpack(buffer.data(), &small));
        QVERIFY(access.isValid());
        m_adapter->unplug();
        unsigned long size = TUsbTxRxUSB::BscanReadoutSize;
        QVERIFY(!access.queryBscanRawpack(buffer.data(), &size));
        // The read after unplugging both fails and marks the device failed, with no other call
        // involved.
        QVERIFY(!access.isValid());
        QVERIFY(m_adapter->plug());
    }

    // A failure marks the device failed; the handle stays open for threads
    // that may still use it until its owner closes it.
    void failureMarksInsteadOfClosing()
    {
        TUsbTxRxUSB access(nullptr);
        QVERIFY(access.open(kLink, true));
        REvent event;
        QVERIFY(access.setBscanQueryEvent(&event.handle));
        QVERIFY(access.startCANSerial(true));

        std::atomic<bool> draining{true};
        std::atomic<int> drains{0};
        // The drainer keeps reading the ring; waiting for three drains ensures it is mid-use when
        // the adapter is pulled.
        std::thread drainer([&] {
            std::vector<unsigned char> buffer(TUsbTxRxUSB::BscanReadoutSize);
            while (draining) {
                unsigned long size = TUsbTxRxUSB::BscanReadoutSize;
                access.queryBscanRawpack(buffer.data(), &size);
                ++drains;
            }
        });
        while (drains < 3)
            std::this_thread::yield();
        m_adapter->unplug();
        // Stopping delivery after the pull fails and marks the device failed.
        QVERIFY(!access.startCANSerial(false));
        QVERIFY(!access.isValid());
        QVERIFY(!access.echoCheck());
        unsigned long size = TUsbTxRxUSB::BscanReadoutSize;
        std::vector<unsigned char> buffer(size);
        QVERIFY(!access.queryBscanRawpack(buffer.data(), &size));
        draining = false;
        drainer.join();

        QVERIFY(m_adapter->plug());
        // The failed handle waits for its owner's close.
        QVERIFY(!access.open(kLink, true));
        access.close();
        QVERIFY(access.open(kLink, true));
        QVERIFY(access.echoCheck());
    }

    // The event handles reach the kernel driver by value; records arrive
    // only while delivery is on.
    void eventsAndDelivery()
    {
        TUsbTxRxUSB access(nullptr);
        REvent can;
        REvent aux;
        // Setting an event before open fails, and passing a null event after open is refused
        // without failing the device.
        QVERIFY(!access.setBscanQueryEvent(&can.handle));
        QVERIFY(access.open(kLink, true));
        QVERIFY(!access.setBscanQueryEvent(nullptr));
        QVERIFY(access.isValid());
        QVERIFY(access.setBscanQueryEvent(&can.handle));
        QVERIFY(access.setAuxQueryEvent(&aux.handle));

        // Delivery is off after the events were handed over.
        QVERIFY(queueRecord(TSimAdapter::kCanIn0, 0xA9));
        QVERIFY(!can.signalled(100));
        std::vector<unsigned char> buffer(TUsbTxRxUSB::BscanReadoutSize);
        unsigned long size = TUsbTxRxUSB::BscanReadoutSize;
        QVERIFY(access.queryBscanRawpack(buffer.data(), &size));
        // A record queued while delivery was off neither signals nor appears, so the read-out
        // holds 0 records.
        QCOMPARE(size, 0ul);

        QVERIFY(access.startCANSerial(true));
        QVERIFY(access.startRstData(true));
        QVERIFY(queueRecord(TSimAdapter::kCanIn1, 0xAB));
        QVERIFY(queueRecord(TSimAdapter::kCanIn0, 0xA9));
        QVERIFY(queueRecord(TSimAdapter::kAuxIn, 0xA8));
        QVERIFY(can.signalled(2000));
        QVERIFY(aux.signalled(2000));
        size = TUsbTxRxUSB::BscanReadoutSize;
        QVERIFY(access.queryBscanRawpack(buffer.data(), &size));
        // The size counts records, not bytes; the two CAN records sit 64 bytes apart, in the order
        // they were queued on their endpoints.
        QCOMPARE(size, 2ul);
        QCOMPARE(buffer[0], 0xAB);
        QCOMPARE(buffer[64], 0xA9);
        // Reading the ring out leaves its event unsignalled.
        QVERIFY(!can.signalled());
        size = TUsbTxRxUSB::AuxReadoutSize;
        QVERIFY(access.queryAuxRawpack(buffer.data(), &size));
        QCOMPARE(size, 1ul);
        QCOMPARE(buffer[0], 0xA8);
        QVERIFY(!aux.signalled());

        QVERIFY(access.startCANSerial(false));
        QVERIFY(access.startRstData(false));
        // After both deliveries are turned off, new records neither signal nor arrive.
        QVERIFY(queueRecord(TSimAdapter::kCanIn0, 0xA9));
        QVERIFY(queueRecord(TSimAdapter::kAuxIn, 0xA8));
        QVERIFY(!can.signalled(100));
        QVERIFY(!aux.signalled());
        // A read-out buffer too small for the ring is refused without
        // failing the device.
        size = 64;
        QVERIFY(!access.queryBscanRawpack(buffer.data(), &size));
        QVERIFY(access.isValid());
    }

    // Start empties both rings of what came before it and turns delivery
    // on; stop turns it off.
    void startAndStopSteps()
    {
        TUsbDriver driver;
        QVERIFY(driver.open(kLink, true));
        REvent can;
        REvent aux;
        QVERIFY(driver.setBscanQueryEvent(&can.handle));
        QVERIFY(driver.setAuxQueryEvent(&aux.handle));
        QVERIFY(driver.doDevstart());
        for (int i = 0; i < 3; ++i)
            QVERIFY(queueRecord(TSimAdapter::kCanIn0, 0xA9));
        QVERIFY(queueRecord(TSimAdapter::kAuxIn, 0xAA));
        QVERIFY(can.signalled(2000));
        QVERIFY(aux.signalled(2000));

        // A second start discards the three CAN records and the auxiliary record still waiting,
        // and it resets both events.
        QVERIFY(driver.doDevstart());
        QVERIFY(!can.signalled());
        QVERIFY(!aux.signalled());
        // The third CAN endpoint feeds the same ring and event.
        QVERIFY(queueRecord(TSimAdapter::kCanIn2, 0xAB));
        QVERIFY(can.signalled(2000));
        // The driver-level query drains the ring itself, which clears the event.
        driver.queryBscanRawpack();
        QVERIFY(!can.signalled());
        QVERIFY(queueRecord(TSimAdapter::kAuxIn, 0xA2));
        QVERIFY(aux.signalled(2000));
        driver.queryAuxRawpack();
        QVERIFY(!aux.signalled());

        QVERIFY(driver.doDevstop());
        QVERIFY(queueRecord(TSimAdapter::kCanIn0, 0xA9));
        QVERIFY(queueRecord(TSimAdapter::kAuxIn, 0xA8));
        QVERIFY(!can.signalled(100));
        QVERIFY(!aux.signalled());
    }

    // The adapter pulled out while started: whichever operation meets it
    // first tells it, once: a ring read-out its event wakes, a frame
    // transmit, a task awaiting its answer (as a periodic query), a control
    // request. The device is failed from then on and nothing after tells
    // again; opened anew, the next pull is told again.
    void removalToldOnce_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("CAN ring first") << "CAN ring";
        QTest::newRow("auxiliary ring first") << "auxiliary ring";
        QTest::newRow("frame transmit first") << "frame transmit";
        QTest::newRow("task awaiting its answer") << "awaited answer";
        QTest::newRow("control request first") << "control request";
    }
    void removalToldOnce()
    {
        QFETCH(QString, first);
        TUsbDriver driver;
        int told = 0;
        // The callback counts reports through the context pointer, so told holds how often removal
        // was reported.
        driver.setDeviceLostCBackFunction([](void* count) { ++*static_cast<int*>(count); }, &told);
        QVERIFY(driver.open(kLink, true));
        REvent can;
        REvent aux;
        QVERIFY(driver.setBscanQueryEvent(&can.handle));
        QVERIFY(driver.setAuxQueryEvent(&aux.handle));
        QVERIFY(driver.doDevstart());
        QVERIFY(queueRecord(TSimAdapter::kCanIn0, 0xA9));
        QVERIFY(can.signalled(2000));
        driver.queryBscanRawpack();
        // Delivery is live and the ring is drained, yet nothing has been reported before the pull.
        QCOMPARE(told, 0);

        if (first == "awaited answer") {
            // Pulled while the adapter works on a task with its own wait.
            m_device->setHandler([](std::uint8_t, Bytes const&) { return std::nullopt; });
            // The adapter is pulled 200 ms into the task's three-second wait, while the device
            // holds back its answer.
            std::thread pull([this] {
                std::this_thread::sleep_for(milliseconds(200));
                m_adapter->unplug();
            });
            NS_Pandrel::TUxTsk task(0x21, vec({1}), true);
            task.aux = 3;
            const bool answered = driver.handleUxTsk(&task);
            pull.join();
            QVERIFY(!answered);
        } else {
            m_adapter->unplug();
            // Pulling the adapter wakes both ring events.
            QVERIFY(can.signalled(2000));
            QVERIFY(aux.signalled(2000));
            const unsigned char data[2] = {1, 2};
            if (first == "CAN ring")
                driver.queryBscanRawpack();
            else if (first == "auxiliary ring")
                driver.queryAuxRawpack();
            else if (first == "frame transmit")
                QVERIFY(!driver.devTxBscan(0x7E0, 0, 0, data, 2));
            else
                QVERIFY(!driver.doDevstop());
        }
        // Whichever operation met the removal first, it was reported exactly once.
        QCOMPARE(told, 1);
        QVERIFY(!driver.isValid());
        driver.queryBscanRawpack();
        driver.queryAuxRawpack();
        NS_Pandrel::TUxTsk task(5, QVector<unsigned char>(16, 0), false);
        QVERIFY(!driver.handleUxTsk(&task));
        QVERIFY(!driver.doDevstop());
        // Later operations on the failed device add no further reports.
        QCOMPARE(told, 1);
        driver.close();

        QVERIFY(m_adapter->plug());
        // After a replug and reopen, the next pull is reported again, here by a transmit with no
        // data, which brings the count to 2.
        QVERIFY(driver.open(kLink, true));
        m_adapter->unplug();
        QVERIFY(!driver.devTxBscan(0x7E0, 0, 0, nullptr, 0));
        QCOMPARE(told, 2);
        driver.close();
        QVERIFY(m_adapter->plug());
    }

    // A task that fails on an adapter still there is no removal: the
    // device stays usable and nothing is told.
    void taskFailureOnPresentAdapterTellsNothing_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("no answer in time") << false;
        QTest::newRow("write refused") << true;
    }
    void taskFailureOnPresentAdapterTellsNothing()
    {
        QFETCH(bool, refused);
        TUsbDriver driver;
        int told = 0;
        driver.setDeviceLostCBackFunction([](void* count) { ++*static_cast<int*>(count); }, &told);
        QVERIFY(driver.open(kLink, true));
        REvent can;
        QVERIFY(driver.setBscanQueryEvent(&can.handle));
        QVERIFY(driver.doDevstart());
        NS_Pandrel::TUxTsk task(0x21, vec({1}), true);
        task.aux = 1;
        if (refused) {
            // The hook refuses every bulk OUT write with STATUS_UNSUCCESSFUL while the adapter
            // stays plugged.
            m_adapter->setBulkOutHook([](TSimAdapter& adapter, const std::uint8_t*, size_t) {
                adapter.refuseWrite(NS_Kmdf::STATUS_UNSUCCESSFUL);
            });
        } else {
            m_device->setHandler([](std::uint8_t, Bytes const&) { return std::nullopt; });
        }
        QVERIFY(!driver.handleUxTsk(&task));
        // Neither a time-out nor a refused write counts as removal: the device stays valid and
        // nothing is reported.
        QVERIFY(driver.isValid());
        QCOMPARE(told, 0);
        QVERIFY(queueRecord(TSimAdapter::kCanIn0, 0xA9));
        QVERIFY(can.signalled(2000));
        // Delivery keeps working after the failed task.
        driver.queryBscanRawpack();
        QVERIFY(!can.signalled());
        QCOMPARE(told, 0);
    }
};

QTEST_GUILESS_MAIN(TestUsbDriver)
#include "tst_usbdriver.moc"
