// The adapter's driver loaded into the framework, driven through the Win32
// facade the way the device protocol library drives it, with a simulated
// adapter on the bus.

#include <platformkmdf/ntddk.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <zendrip/ioctlcodes.h>

#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace NS_Win32;
using NS_UsbSim::REndpoint;
using NS_UsbSim::TSimAdapter;
using namespace NS_Zendrip;

namespace {

// Room for a full CAN read-out. canRingFillsAndDrains expects 2048 records of 64 bytes (131072
// bytes) followed by the 4-byte lost counter, 131076 bytes in all. 0x20040 is 131136, which leaves
// 60 spare bytes whose 0xEE fill shows that nothing more was written.
constexpr DWORD kCanBuffer = 0x20040;
// This is 33 times 64 bytes, more than the 32 aux records plus the lost counter (2052 bytes)
// implied by auxRingOfTheOwner and the "aux, one short" row.
constexpr DWORD kAuxBuffer = 2112;
// Upper bound, in milliseconds, on waiting for the simulated adapter to hand its queued interrupt
// transfers to the driver.
constexpr int kIdleMs = 5000;

// Prefixes the link with the Win32 device namespace and opens it for reading and writing. On
// failure it returns INVALID_HANDLE_VALUE, and the tests read the reason from GetLastError.
HANDLE openDevice(const QString& link)
{
    const std::wstring path = L"\\\\.\\" + link.toStdWString();
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// Calls DeviceIoControl synchronously, with no OVERLAPPED. Callers that don't need the returned
// count get a local dummy, and the const_cast only fits the API's non-const input parameter.
BOOL control(HANDLE device, DWORD code, const void* in, DWORD inLength, void* out = nullptr, DWORD outLength = 0,
             DWORD* returned = nullptr)
{
    DWORD dummy = 0;
    return DeviceIoControl(device, code, const_cast<void*>(in), inLength, out, outLength, returned ? returned : &dummy,
                           nullptr);
}

// Sends the value as exactly 4 bytes; refusedControls shows that the time-out codes refuse 3 or 5
// bytes.
BOOL setU32(HANDLE device, DWORD code, std::uint32_t value)
{
    return control(device, code, &value, 4);
}

// Sends one byte: 1 switches ring delivery on and 0 switches it off.
// startAndEventRegistrationEmptyTheRing shows that either value also empties the ring.
BOOL start(HANDLE device, DWORD code, std::uint8_t on)
{
    return control(device, code, &on, 1);
}

// The 8 event bytes carry the handle value itself.
BOOL registerEvent(HANDLE device, DWORD code, HANDLE event)
{
    // Zero-extended through uintptr_t, so the 8 bytes hold the handle value on 32-bit and 64-bit
    // builds alike. The driver gets a number and looks it up among the caller's handles.
    const std::uint64_t value = reinterpret_cast<std::uintptr_t>(event);
    return control(device, code, &value, 8);
}

// Reads four bytes as a little-endian unsigned value whatever the host byte order; bytes 03 00 00
// 00 give 3. The caller must leave four bytes after offset.
std::uint32_t lostAt(std::vector<std::uint8_t> const& buffer, size_t offset)
{
    return std::uint32_t(buffer[offset]) | (std::uint32_t(buffer[offset + 1]) << 8) |
           (std::uint32_t(buffer[offset + 2]) << 16) | (std::uint32_t(buffer[offset + 3]) << 24);
}

// A record carries its endpoint and a running number, the rest a pattern.
std::array<std::uint8_t, 64> record(std::uint8_t endpoint, std::uint32_t number)
{
    // Byte i starts as (i*3 + number) mod 256. Byte 0 is then replaced by the endpoint and bytes 1
    // to 4 by the number in host byte order, so for number 100 byte 5 is 115. Bytes 5 onward don't
    // depend on the endpoint, which is why the checks can compare against record(0, number).
    std::array<std::uint8_t, 64> r;
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<std::uint8_t>(i * 3 + number);
    r[0] = endpoint;
    std::memcpy(&r[1], &number, 4);
    return r;
}

bool logHas(const char* text)
{
    // Searches the driver's accumulated debug log for a substring; init clears the log before each
    // test.
    return NS_Kmdf::debugLog().find(text) != std::string::npos;
}

// Holds one ring read-out. records takes the count the driver reports in DeviceIoControl's
// returned-length field, which the tests compare with record counts (2048 for a full CAN ring),
// not byte counts. lost is the counter parsed from the buffer.
struct RReadout
{
    bool ok = false;
    DWORD records = 0;
    std::uint32_t lost = 0;
    std::vector<std::uint8_t> bytes;
};

RReadout readCan(HANDLE device, DWORD size = kCanBuffer)
{
    RReadout r;
    // Pre-filled with 0xEE so tests can tell which bytes the driver left untouched.
    r.bytes.assign(size, 0xEE);
    r.ok = control(device, IOCTL_READ_CANSERIAL_RING, nullptr, 0, r.bytes.data(), size, &r.records);
    // The lost counter is parsed only on success; a failed read-out leaves it at 0 and the buffer
    // as filled.
    if (r.ok)
        r.lost = lostAt(r.bytes, CANSERIAL_LOST_OFFSET);
    return r;
}

RReadout readAux(HANDLE device, DWORD size = kAuxBuffer)
{
    RReadout r;
    r.bytes.assign(size, 0xEE);
    r.ok = control(device, IOCTL_READ_RSTDATA_RING, nullptr, 0, r.bytes.data(), size, &r.records);
    if (r.ok)
        r.lost = lostAt(r.bytes, RSTDATA_LOST_OFFSET);
    return r;
}

} // namespace

// Each test plugs a simulated adapter, opens its link and reaches the driver only through Win32
// calls. cleanup then closes the handle and unplugs, so the next test starts with no device.
class TestZendrip : public QObject
{
    Q_OBJECT

    std::shared_ptr<TSimAdapter> m_adapter;
    // Only one open handle is kept here, because the driver refuses a second open while one is
    // held.
    HANDLE m_device = INVALID_HANDLE_VALUE;

    // Plugs a standard adapter with product id 2 ("Merlask") and opens it.
    void plugAndOpen(std::uint16_t productId = 0x0002, QString const& link = "Merlask",
                     std::vector<REndpoint> endpoints = TSimAdapter::standardEndpoints())
    {
        // A QVERIFY inside this helper returns only from the helper. The failure is recorded, but
        // the calling test carries on with whatever state was reached.
        m_adapter = TSimAdapter::create(productId, std::move(endpoints));
        QVERIFY(m_adapter->plug());
        m_device = openDevice(link);
        QVERIFY(m_device != INVALID_HANDLE_VALUE);
    }

    // Queues records numbered first to first+count-1, one transfer at a time, and stops at the
    // first refusal. It then waits until the driver has taken every transfer. Success means the
    // records were consumed, not that they were stored: with delivery off, they are dropped.
    bool queue(std::uint8_t endpoint, std::uint32_t first, int count)
    {
        for (int i = 0; i < count; ++i) {
            const auto r = record(endpoint, first + i);
            if (!m_adapter->queueInterrupt(endpoint, r.data(), r.size()))
                return false;
        }
        return m_adapter->waitInterruptIdle(endpoint, kIdleMs);
    }

private slots:
    void initTestCase()
    {
        // Loads the driver image once for the whole run. An absent export must fail with
        // ERROR_PROC_NOT_FOUND, and the load message must already be in the log before init first
        // clears it.
        HMODULE image = LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str());
        QVERIFY(image);
        QVERIFY(GetProcAddress(image, "DriverEntry"));
        QVERIFY(!GetProcAddress(image, "NoSuchEntry"));
        QCOMPARE(GetLastError(), ERROR_PROC_NOT_FOUND);
        QVERIFY(logHas("wynq driver load\n"));
    }

    // Clears the log so each test's log checks see only what that test caused.
    void init() { NS_Kmdf::clearDebugLog(); }

    // Closes the handle before unplugging; removalVetoedWhileOpen shows that an orderly removal is
    // refused while a handle is open.
    void cleanup()
    {
        if (m_device != INVALID_HANDLE_VALUE)
            CloseHandle(m_device);
        m_device = INVALID_HANDLE_VALUE;
        if (m_adapter)
            m_adapter->unplug();
        m_adapter.reset();
    }

    // Known product ids have fixed link names; any other id, including 0, falls back to the
    // generic name.
    void linkNameByProductId_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<QString>("link");
        QTest::newRow("0x0002") << 0x0002 << "Merlask";
        QTest::newRow("0x0003") << 0x0003 << "Tarnvik";
        QTest::newRow("0x0004") << 0x0004 << "Harvoly";
        QTest::newRow("0x0005") << 0x0005 << "Fenlowe";
        QTest::newRow("0x0006") << 0x0006 << "Jorpest";
        QTest::newRow("0x0100") << 0x0100 << "WYNQ_GHWDEV0";
        QTest::newRow("0x0101") << 0x0101 << "WYNQ_GHWDEV1";
        QTest::newRow("0x0102") << 0x0102 << "WYNQ_GHWDEV2";
        QTest::newRow("0x0103") << 0x0103 << "WYNQ_GHWDEV3";
        QTest::newRow("0x0104") << 0x0104 << "WYNQ_GHWDEV4";
        QTest::newRow("0x0A0F") << 0x0A0F << "OSTRAN_CAN_CALIB_IF";
        QTest::newRow("other 0x0007") << 0x0007 << "WYNQ_DEVICE";
        QTest::newRow("other 0x0000") << 0x0000 << "WYNQ_DEVICE";
    }

    void linkNameByProductId()
    {
        QFETCH(int, productId);
        QFETCH(QString, link);
        plugAndOpen(static_cast<std::uint16_t>(productId), link);
        // In the log's own words, the adapter must have gone through add, link creation, init and
        // power-up.
        QVERIFY(logHas("wynq device add\n"));
        QVERIFY(logHas("WdfDeviceCreateSymbolicLink  finsihed 0x0 \n"));
        QVERIFY(logHas("wynq device init\n"));
        QVERIFY(logHas("enter device_d0_entry PreviousState 5 \n"));
        // Link names compare without regard to case, as the system's do.
        CloseHandle(m_device);
        // The first handle is closed first because the driver refuses a second open while one is
        // held.
        m_device = openDevice(link.toLower());
        QVERIFY(m_device != INVALID_HANDLE_VALUE);
    }

    void secondAdapterWithSameProductIdDoesNotStart()
    {
        plugAndOpen();
        // The same product id means the same link name, so the second adapter's link creation
        // fails and plug reports false.
        auto second = TSimAdapter::create(0x0002);
        QVERIFY(!second->plug());
        QVERIFY(logHas("WdfDeviceCreateSymbolicLink  err 0xc0000035 \n"));
        // The first one keeps working.
        DWORD owner = 0;
        std::uint8_t flag = 0;
        // The first adapter's handle still answers and is still reported as the owner (flag 1).
        QVERIFY(control(m_device, IOCTL_QUERY_OWNER, nullptr, 0, &flag, 1, &owner));
        QCOMPARE(flag, std::uint8_t(1));
    }

    void secondOpenRefusedWhileOpen()
    {
        plugAndOpen();
        NS_Kmdf::clearDebugLog();
        // Refused while the first handle is open, and the driver logs the refusal at open.
        HANDLE second = openDevice("Merlask");
        QCOMPARE(second, INVALID_HANDLE_VALUE);
        QCOMPARE(GetLastError(), ERROR_GEN_FAILURE);
        QVERIFY(logHas("file_open ng: 1file_open exit\n"));
        // Once the first handle closes, a new open succeeds and becomes the owner.
        QVERIFY(CloseHandle(m_device));
        m_device = openDevice("Merlask");
        QVERIFY(m_device != INVALID_HANDLE_VALUE);
        std::uint8_t flag = 0;
        QVERIFY(control(m_device, IOCTL_QUERY_OWNER, nullptr, 0, &flag, 1));
        QCOMPARE(flag, std::uint8_t(1));
    }

    void unknownLinkNotFound()
    {
        // No adapter is plugged in this test, so the link does not exist.
        QCOMPARE(openDevice("NoSuchAdapter"), INVALID_HANDLE_VALUE);
        QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
    }

    void echo()
    {
        plugAndOpen();
        // 21 bytes so the literal's terminator fits; only 20 are sent.
        const char in[21] = "ABCDEFGHIJKLMNOPQRST";
        char out[21] = {};
        DWORD returned = 0;
        QVERIFY(control(m_device, IOCTL_ECHO, in, 20, out, 20, &returned));
        QCOMPARE(returned, DWORD(20));
        QCOMPARE(QByteArray(out, 20), QByteArray(in, 20));

        // Echo requires matching lengths. With 20 bytes in and 21 out the request is refused,
        // nothing is returned and the driver logs the length failure.
        QVERIFY(!control(m_device, IOCTL_ECHO, in, 20, out, 21, &returned));
        QCOMPARE(GetLastError(), ERROR_GEN_FAILURE);
        QCOMPARE(returned, DWORD(0));
        QVERIFY(logHas("lenthe failed\n"));
    }

    // Wrong lengths, unknown codes and refused buffers fail without effect.
    void refusedControls_data()
    {
        // Codes are raw numbers so that rows can also name codes with no assigned function and one
        // of another device type. An empty printed value skips the log check.
        QTest::addColumn<uint>("code");
        QTest::addColumn<int>("inLength");
        QTest::addColumn<int>("outLength");
        QTest::addColumn<uint>("error");
        QTest::addColumn<QString>("printed");
        QTest::newRow("read time-out, 3 bytes") << 0x222004u << 3 << 0 << uint(ERROR_INVALID_FUNCTION) << "";
        QTest::newRow("read time-out, 5 bytes") << 0x222004u << 5 << 0 << uint(ERROR_INVALID_FUNCTION) << "";
        QTest::newRow("read time-out, 0 bytes")
            << 0x222004u << 0 << 0 << uint(ERROR_INSUFFICIENT_BUFFER) << "Failed to get input buffter -1073741789\n";
        QTest::newRow("write time-out, 3 bytes") << 0x222000u << 3 << 0 << uint(ERROR_INVALID_FUNCTION) << "";
        QTest::newRow("echo, 0 bytes") << 0x222008u << 0 << 0 << uint(ERROR_INSUFFICIENT_BUFFER)
                                       << "Failed to get input buffter";
        QTest::newRow("CAN event, 4 bytes") << 0x22200Cu << 4 << 0 << uint(ERROR_INVALID_FUNCTION) << "";
        QTest::newRow("CAN start, 2 bytes") << 0x222014u << 2 << 0 << uint(ERROR_INVALID_FUNCTION) << "";
        QTest::newRow("aux event, 7 bytes") << 0x222018u << 7 << 0 << uint(ERROR_INVALID_FUNCTION) << "";
        QTest::newRow("aux start, 0 bytes")
            << 0x222020u << 0 << 0 << uint(ERROR_INSUFFICIENT_BUFFER) << "Failed to get input buffter";
        QTest::newRow("owner, 2 bytes") << 0x222024u << 0 << 2 << uint(ERROR_INVALID_FUNCTION) << "";
        QTest::newRow("owner, 0 bytes") << 0x222024u << 0 << 0 << uint(ERROR_INSUFFICIENT_BUFFER)
                                        << "Failed to get out buffer";
        QTest::newRow("unassigned 0x222010") << 0x222010u << 4 << 4 << uint(ERROR_INVALID_FUNCTION) << "";
        QTest::newRow("unassigned 0x22201C") << 0x22201Cu << 4 << 4 << uint(ERROR_INVALID_FUNCTION) << "";
        QTest::newRow("unassigned 0x222028") << 0x222028u << 1 << 0 << uint(ERROR_INVALID_FUNCTION) << "";
        QTest::newRow("other device type") << 0x2A2004u << 4 << 0 << uint(ERROR_INVALID_FUNCTION) << "";
    }

    void refusedControls()
    {
        QFETCH(uint, code);
        QFETCH(int, inLength);
        QFETCH(int, outLength);
        QFETCH(uint, error);
        QFETCH(QString, printed);
        plugAndOpen();
        // The rest of in is zeroed. returned starts at 77 so the test can see the call set it to
        // 0.
        std::uint8_t in[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        std::uint8_t out[16] = {};
        DWORD returned = 77;
        QVERIFY(!control(m_device, code, in, DWORD(inLength), out, DWORD(outLength), &returned));
        QCOMPARE(GetLastError(), DWORD(error));
        QCOMPARE(returned, DWORD(0));
        // On failure, QVERIFY2 prints the whole log to show what the driver did write.
        if (!printed.isEmpty())
            QVERIFY2(logHas(printed.toLatin1().constData()), NS_Kmdf::debugLog().c_str());
    }

    // Time-outs belong to the device: 200 ms on a fresh one, then whatever a
    // program sets; a refused setting leaves the old value.
    void readTimeOut()
    {
        plugAndOpen();
        std::uint8_t buffer[64];
        DWORD read = 99;
        auto started = std::chrono::steady_clock::now();
        // Nothing is queued on bulk IN, so the read must time out. The lower bound is 195 ms
        // rather than 200 to allow for clock granularity.
        QVERIFY(!ReadFile(m_device, buffer, 64, &read, nullptr));
        auto elapsed = std::chrono::steady_clock::now() - started;
        QCOMPARE(GetLastError(), ERROR_SEM_TIMEOUT);
        QCOMPARE(read, DWORD(0));
        QVERIFY(elapsed >= std::chrono::milliseconds(195));

        QVERIFY(setU32(m_device, IOCTL_SET_READ_TIMEOUT, 30));
        const std::uint8_t three[3] = {0xFF, 0xFF, 0xFF};
        // Three bytes of 0xFF are refused. Had they been taken, the next read would wait far
        // longer, and the 3000 ms upper bound below would catch that.
        QVERIFY(!control(m_device, IOCTL_SET_READ_TIMEOUT, three, 3));
        started = std::chrono::steady_clock::now();
        QVERIFY(!ReadFile(m_device, buffer, 64, &read, nullptr));
        elapsed = std::chrono::steady_clock::now() - started;
        // 28 ms rather than 30, again to allow for clock slack.
        QVERIFY(elapsed >= std::chrono::milliseconds(28));
        QVERIFY(elapsed < std::chrono::milliseconds(3000));

        // The value stays with the device when the handle changes.
        CloseHandle(m_device);
        m_device = openDevice("Merlask");
        started = std::chrono::steady_clock::now();
        QVERIFY(!ReadFile(m_device, buffer, 64, &read, nullptr));
        QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::milliseconds(3000));
    }

    void writeTimeOut()
    {
        plugAndOpen();
        QVERIFY(setU32(m_device, IOCTL_SET_WRITE_TIMEOUT, 40));
        // With bulk OUT stalled, the 20-byte write cannot finish. It ends after the 40 ms write
        // time-out (checked against 38 ms) with ERROR_SEM_TIMEOUT, and the driver logs the send
        // status.
        m_adapter->setBulkOutStalled(true);
        const std::uint8_t frame[20] = {1, 2, 3};
        DWORD written = 99;
        const auto started = std::chrono::steady_clock::now();
        QVERIFY(!WriteFile(m_device, frame, 20, &written, nullptr));
        QVERIFY(std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(38));
        QCOMPARE(GetLastError(), ERROR_SEM_TIMEOUT);
        QCOMPARE(written, DWORD(0));
        QVERIFY(logHas("Failed to send buffer -1073741643\n"));
        m_adapter->setBulkOutStalled(false);
        // Clearing the stall lets the same frame go out whole.
        QVERIFY(WriteFile(m_device, frame, 20, &written, nullptr));
        QCOMPARE(written, DWORD(20));
    }

    // A request frame goes out whole; its response comes back from the bulk
    // IN pipe, at most the size of the caller's buffer.
    void bulkRequestAndResponse()
    {
        plugAndOpen();
        QByteArray seen;
        // The hook runs during WriteFile, so the answer is already on bulk IN before ReadFile. The
        // answer is the same frame with the top bit of byte 0 set, so 0x05 becomes 0x85.
        m_adapter->setBulkOutHook([&seen](TSimAdapter& adapter, const std::uint8_t* data, size_t length) {
            seen = QByteArray(reinterpret_cast<const char*>(data), int(length));
            QByteArray answer = seen;
            answer[0] = char(0x80 | answer[0]);
            adapter.queueBulkIn(answer.constData(), size_t(answer.size()));
        });
        const QByteArray frame("\x05\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13", 20);
        DWORD done = 0;
        QVERIFY(WriteFile(m_device, frame.constData(), 20, &done, nullptr));
        QCOMPARE(done, DWORD(20));
        QCOMPARE(seen, frame);
        char response[64] = {};
        QVERIFY(ReadFile(m_device, response, 64, &done, nullptr));
        QCOMPARE(done, DWORD(20));
        QCOMPARE(std::uint8_t(response[0]), std::uint8_t(0x85));
        QCOMPARE(QByteArray(response + 1, 19), frame.mid(1));

        // A response longer than the buffer fails the read instead of being
        // cut short.
        m_adapter->queueBulkIn(frame.constData(), 20);
        // 20 queued bytes into a 10-byte buffer: the read fails and returns nothing.
        QVERIFY(!ReadFile(m_device, response, 10, &done, nullptr));
        QCOMPARE(done, DWORD(0));

        // Zero-length requests are completed by the framework.
        QVERIFY(ReadFile(m_device, response, 0, &done, nullptr));
        QVERIFY(WriteFile(m_device, frame.constData(), 0, &done, nullptr));
        QCOMPARE(done, DWORD(0));
    }

    // Every request goes through one sequential queue: a ring read-out sent
    // while a read waits for its response completes only after that read.
    void requestsRunOneAtATime()
    {
        plugAndOpen();
        // A 5000 ms time-out keeps the reader blocked long enough for the drainer to be queued
        // behind it.
        QVERIFY(setU32(m_device, IOCTL_SET_READ_TIMEOUT, 5000));
        std::atomic<bool> readOk{false};
        std::thread reader([&] {
            std::uint8_t buffer[64];
            DWORD done = 0;
            readOk = ReadFile(m_device, buffer, 64, &done, nullptr) && done == 3;
        });
        // The sleeps order the requests: the read is already waiting when the ring read-out is
        // sent, and the answer comes 100 ms after that. Had the read-out run alongside the read,
        // drained would be earlier than answered.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::chrono::steady_clock::time_point drained;
        std::thread drainer([&] {
            readCan(m_device);
            drained = std::chrono::steady_clock::now();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto answered = std::chrono::steady_clock::now();
        // The 3-byte answer completes the read, and the reader expects exactly 3 bytes.
        m_adapter->queueBulkIn("abc", 3);
        reader.join();
        drainer.join();
        QVERIFY(readOk);
        QVERIFY(drained >= answered);
    }

    void missingBulkPipesRefuseTransfers()
    {
        // This adapter has only two interrupt IN endpoints and no bulk pipes.
        plugAndOpen(0x0003, "Tarnvik",
                    {{0x81, NS_Kmdf::USB_ENDPOINT_TYPE_INTERRUPT}, {0x83, NS_Kmdf::USB_ENDPOINT_TYPE_INTERRUPT}});
        std::uint8_t buffer[20] = {};
        DWORD done = 99;
        QVERIFY(!WriteFile(m_device, buffer, 20, &done, nullptr));
        // Both directions fail with ERROR_BAD_COMMAND; done is checked after the read only.
        QCOMPARE(GetLastError(), ERROR_BAD_COMMAND);
        QVERIFY(!ReadFile(m_device, buffer, 20, &done, nullptr));
        QCOMPARE(GetLastError(), ERROR_BAD_COMMAND);
        QCOMPARE(done, DWORD(0));
        // The rings work all the same.
        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        // Endpoint 0x83 feeds the CAN ring here as it does elsewhere.
        QVERIFY(queue(0x83, 0, 2));
        QCOMPARE(readCan(m_device).records, DWORD(2));
    }

    void pipeRoles()
    {
        // Interrupt IN 0x81, 0x83, 0x84 and an interrupt OUT endpoint.
        plugAndOpen(0x0004, "Harvoly",
                    {{0x01, NS_Kmdf::USB_ENDPOINT_TYPE_BULK},
                     {0x82, NS_Kmdf::USB_ENDPOINT_TYPE_BULK},
                     {0x81, NS_Kmdf::USB_ENDPOINT_TYPE_INTERRUPT},
                     {0x83, NS_Kmdf::USB_ENDPOINT_TYPE_INTERRUPT},
                     {0x84, NS_Kmdf::USB_ENDPOINT_TYPE_INTERRUPT},
                     {0x02, NS_Kmdf::USB_ENDPOINT_TYPE_INTERRUPT}});
        // The log shows 0x81 taking the rstdata role, 0x83 and 0x84 the canserial role, and the
        // interrupt OUT endpoint 0x02 no role.
        const std::string log = NS_Kmdf::debugLog();
        QVERIFY(log.find("find endpoint rstdata:0x81\n") != std::string::npos);
        QVERIFY(log.find("find endpoint canserial:0x83\n") != std::string::npos);
        QVERIFY(log.find("find endpoint canserial:0x84\n") != std::string::npos);
        QVERIFY(log.find("canserial:0x85") == std::string::npos);
        QVERIFY(log.find(":0x2\n") == std::string::npos);

        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        QVERIFY(start(m_device, IOCTL_START_RSTDATA, 1));
        // Byte 0 of each record is its endpoint, so the read-outs show that 0x84 reached the CAN
        // ring and 0x81 the aux ring.
        QVERIFY(queue(0x84, 10, 1));
        QVERIFY(queue(0x81, 20, 1));
        const RReadout can = readCan(m_device);
        QCOMPARE(can.records, DWORD(1));
        QCOMPARE(can.bytes[0], std::uint8_t(0x84));
        const RReadout aux = readAux(m_device);
        QCOMPARE(aux.records, DWORD(1));
        QCOMPARE(aux.bytes[0], std::uint8_t(0x81));
    }

    void laterRstdataEndpointWins()
    {
        plugAndOpen(0x0005, "Fenlowe",
                    {{0x81, NS_Kmdf::USB_ENDPOINT_TYPE_INTERRUPT}, {0x86, NS_Kmdf::USB_ENDPOINT_TYPE_INTERRUPT}});
        QVERIFY(start(m_device, IOCTL_START_RSTDATA, 1));
        // With two candidate endpoints, 0x86 feeds the aux ring: its record is consumed and
        // stored.
        QVERIFY(queue(0x86, 1, 1));
        const auto stray = record(0x81, 2);
        QVERIFY(m_adapter->queueInterrupt(0x81, stray.data(), stray.size()));
        QVERIFY(!m_adapter->waitInterruptIdle(0x81, 50)); // nobody reads 0x81
        // Only the 0x86 record is in the aux ring.
        const RReadout aux = readAux(m_device);
        QCOMPARE(aux.records, DWORD(1));
        QCOMPARE(aux.bytes[0], std::uint8_t(0x86));
    }

    // Records reach the CAN ring only while delivery is on; the event is set
    // with the first record and reset by the read-out; overflow only counts.
    void canRingFillsAndDrains()
    {
        plugAndOpen();
        // Manual-reset and initially unset, so it stays set until the driver resets it.
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        QVERIFY(registerEvent(m_device, IOCTL_SET_CANSERIAL_EVENT, event));
        // Delivery is still off, so these five records (numbers 0 to 4) are dropped and set no
        // event. That is why the ring later starts at number 100.
        QVERIFY(queue(TSimAdapter::kCanIn0, 0, 5));
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        QVERIFY(queue(TSimAdapter::kCanIn0, 100, 1));
        // The first stored record sets the event.
        QCOMPARE(WaitForSingleObject(event, 2000), WAIT_OBJECT_0);

        // Three pipes share the ring, 2048 + 3 records in all.
        QVERIFY(queue(TSimAdapter::kCanIn1, 101, 1000));
        QVERIFY(queue(TSimAdapter::kCanIn2, 1101, 1000));
        QVERIFY(queue(TSimAdapter::kCanIn0, 2101, 50));
        RReadout r = readCan(m_device);
        QVERIFY(r.ok);
        // 1 + 1000 + 1000 + 50 records, numbered 100 to 2150, were queued. The ring keeps the
        // oldest 2048 (100 to 2147) and counts the last three as lost instead of overwriting older
        // ones. Because queue waits for each pipe to drain, the numbers arrive in order across
        // pipes.
        QCOMPARE(r.records, DWORD(2048));
        QCOMPARE(r.lost, 3u);
        for (std::uint32_t i = 0; i < 2048; ++i) {
            std::uint32_t number;
            std::memcpy(&number, &r.bytes[i * 64 + 1], 4);
            QCOMPARE(number, 100 + i);
            // Bytes 5 to 63 must match the pattern, which does not depend on the endpoint.
            QCOMPARE(std::memcmp(&r.bytes[i * 64 + 5], &record(0, number)[5], 59), 0);
        }
        QCOMPARE(r.bytes[131076], std::uint8_t(0xEE)); // nothing beyond the lost counter
        // The read-out reset the event.
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

        // A second read-out finds nothing, and the lost counter starts again from 0.
        r = readCan(m_device);
        QVERIFY(r.ok);
        QCOMPARE(r.records, DWORD(0));
        QCOMPARE(r.lost, 0u);
        CloseHandle(m_device);
        // Marked closed so cleanup does not close it again.
        m_device = INVALID_HANDLE_VALUE;
        CloseHandle(event);
    }

    void startAndEventRegistrationEmptyTheRing()
    {
        plugAndOpen();
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        QVERIFY(registerEvent(m_device, IOCTL_SET_CANSERIAL_EVENT, event));
        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        QVERIFY(queue(TSimAdapter::kCanIn0, 0, 4));
        // Starting again while already on empties the ring, so the four records just stored are
        // gone.
        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        QCOMPARE(readCan(m_device).records, DWORD(0));

        QVERIFY(queue(TSimAdapter::kCanIn0, 0, 4));
        // Registering again switches delivery off and empties the ring.
        QVERIFY(registerEvent(m_device, IOCTL_SET_CANSERIAL_EVENT, event));
        // Records queued after re-registering are dropped as well, since delivery is off.
        QVERIFY(queue(TSimAdapter::kCanIn0, 0, 4));
        QCOMPARE(readCan(m_device).records, DWORD(0));

        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        QVERIFY(queue(TSimAdapter::kCanIn0, 0, 2));
        // Switching off with 0 also empties the ring. The two records queued afterwards are
        // dropped, and none of this counts as lost.
        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 0));
        QVERIFY(queue(TSimAdapter::kCanIn0, 0, 2));
        const RReadout r = readCan(m_device);
        QCOMPARE(r.records, DWORD(0));
        QCOMPARE(r.lost, 0u);
        CloseHandle(event);
    }

    // An adapter that sends what it gathered at once: the records arrive in
    // order; a batch the adapter's FIFO cannot hold is refused whole.
    void batchOfTransfers()
    {
        plugAndOpen();
        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        std::vector<std::array<std::uint8_t, 64>> batch;
        for (std::uint32_t i = 0; i < 10; ++i)
            batch.push_back(record(TSimAdapter::kCanIn0, 500 + i));
        // All ten 64-byte records are handed over as one batch, and they must come out numbered
        // 500 to 509 in order.
        QVERIFY(m_adapter->queueInterrupts(TSimAdapter::kCanIn0, batch.data(), 64, batch.size()));
        QVERIFY(m_adapter->waitInterruptIdle(TSimAdapter::kCanIn0, kIdleMs));
        RReadout r = readCan(m_device);
        QCOMPARE(r.records, DWORD(10));
        for (std::uint32_t i = 0; i < 10; ++i) {
            std::uint32_t number;
            std::memcpy(&number, &r.bytes[i * 64 + 1], 4);
            QCOMPARE(number, 500 + i);
        }

        // Pads with copies of the first record to one more than the adapter's interrupt FIFO
        // holds. The whole batch is refused, so nothing reaches the ring and nothing counts as
        // lost.
        batch.resize(TSimAdapter::kInterruptFifo + 1, batch.front());
        QVERIFY(!m_adapter->queueInterrupts(TSimAdapter::kCanIn0, batch.data(), 64, batch.size()));
        QVERIFY(m_adapter->waitInterruptIdle(TSimAdapter::kCanIn0, kIdleMs));
        r = readCan(m_device);
        QCOMPARE(r.records, DWORD(0));
        QCOMPARE(r.lost, 0u);
    }

    // A short transfer must not leave bytes of an older record in its slot.
    void shortTransferIsZeroPadded()
    {
        plugAndOpen();
        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        const std::vector<std::uint8_t> full(64, 0xAA);
        // A full 0xAA record is stored and read out first, so any leftover 0xAA bytes would show
        // up after the 10 bytes of the shorter record that follows.
        QVERIFY(m_adapter->queueInterrupt(TSimAdapter::kCanIn0, full.data(), 64));
        QVERIFY(m_adapter->waitInterruptIdle(TSimAdapter::kCanIn0, kIdleMs));
        QCOMPARE(readCan(m_device).records, DWORD(1));
        const std::uint8_t shortRecord[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QVERIFY(m_adapter->queueInterrupt(TSimAdapter::kCanIn0, shortRecord, 10));
        QVERIFY(m_adapter->waitInterruptIdle(TSimAdapter::kCanIn0, kIdleMs));
        const RReadout r = readCan(m_device);
        QCOMPARE(r.records, DWORD(1));
        QCOMPARE(std::memcmp(r.bytes.data(), shortRecord, 10), 0);
        for (int i = 10; i < 64; ++i)
            QCOMPARE(r.bytes[i], std::uint8_t(0));
    }

    // A buffer shorter than the read-out layout is refused before anything
    // is written, and the ring keeps its records.
    void shortReadoutBufferRefused_data()
    {
        // Rows give sizes just under the read-out layout. For CAN, 131072 bytes hold the 2048
        // records but not the 4-byte counter, and 131075 is one short of 131076. For aux, 2051 is
        // one short of 32 records plus the counter.
        QTest::addColumn<bool>("aux");
        QTest::addColumn<int>("size");
        QTest::addColumn<uint>("error");
        QTest::newRow("CAN, zero") << false << 0 << uint(ERROR_INSUFFICIENT_BUFFER);
        QTest::newRow("CAN, records only") << false << 131072 << uint(ERROR_INSUFFICIENT_BUFFER);
        QTest::newRow("CAN, one short") << false << 131075 << uint(ERROR_INSUFFICIENT_BUFFER);
        QTest::newRow("aux, zero") << true << 0 << uint(ERROR_INSUFFICIENT_BUFFER);
        QTest::newRow("aux, one short") << true << 2051 << uint(ERROR_INSUFFICIENT_BUFFER);
    }

    void shortReadoutBufferRefused()
    {
        QFETCH(bool, aux);
        QFETCH(int, size);
        QFETCH(uint, error);
        plugAndOpen();
        QVERIFY(start(m_device, aux ? IOCTL_START_RSTDATA : IOCTL_START_CANSERIAL, 1));
        QVERIFY(queue(aux ? TSimAdapter::kAuxIn : TSimAdapter::kCanIn0, 0, 3));
        // The buffer is one byte longer than the claimed size, so the 0xEE check also covers the
        // byte just past it. A size of 0 passes no buffer at all.
        std::vector<std::uint8_t> buffer(size_t(size) + 1, 0xEE);
        DWORD returned = 99;
        QVERIFY(!control(m_device, aux ? IOCTL_READ_RSTDATA_RING : IOCTL_READ_CANSERIAL_RING, nullptr, 0,
                         size ? buffer.data() : nullptr, DWORD(size), &returned));
        QCOMPARE(GetLastError(), DWORD(error));
        QCOMPARE(returned, DWORD(0));
        QVERIFY(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0xEE; }));
        const RReadout r = aux ? readAux(m_device) : readCan(m_device);
        // The refused read-out left the three records in the ring.
        QCOMPARE(r.records, DWORD(3));
        // The exact minimum is enough.
        QVERIFY(start(m_device, aux ? IOCTL_START_RSTDATA : IOCTL_START_CANSERIAL, 1));
        QVERIFY(queue(aux ? TSimAdapter::kAuxIn : TSimAdapter::kCanIn0, 0, 1));
        const RReadout exact = aux ? readAux(m_device, RSTDATA_READOUT_MIN) : readCan(m_device, CANSERIAL_READOUT_MIN);
        QVERIFY(exact.ok);
        QCOMPARE(exact.records, DWORD(1));
    }

    void auxRingOfTheOwner()
    {
        plugAndOpen();
        std::uint8_t owner = 0;
        // The only open handle is reported as the owner.
        QVERIFY(control(m_device, IOCTL_QUERY_OWNER, nullptr, 0, &owner, 1));
        QCOMPARE(owner, std::uint8_t(1));
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        QVERIFY(registerEvent(m_device, IOCTL_SET_RSTDATA_EVENT, event));
        QVERIFY(queue(TSimAdapter::kAuxIn, 0, 2)); // delivery still off
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        QVERIFY(start(m_device, IOCTL_START_RSTDATA, 1));
        // 33 records go into a 32-record ring: numbers 0 to 31 are kept and one is counted as
        // lost.
        QVERIFY(queue(TSimAdapter::kAuxIn, 0, 33));
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        RReadout r = readAux(m_device);
        QVERIFY(r.ok);
        QCOMPARE(r.records, DWORD(32));
        QCOMPARE(r.lost, 1u);
        std::uint32_t last;
        std::memcpy(&last, &r.bytes[31 * 64 + 1], 4);
        // Record 31 is the last one kept, so overflow dropped the newest record, number 32.
        QCOMPARE(last, 31u);
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        r = readAux(m_device);
        QCOMPARE(r.records, DWORD(0));
        QCOMPARE(r.lost, 0u);

        // Closing the owner releases the ring: a new handle starts with
        // delivery off and an empty ring.
        QVERIFY(queue(TSimAdapter::kAuxIn, 0, 3));
        CloseHandle(m_device);
        m_device = openDevice("Merlask");
        // The three records queued before the close went with the old handle's ring. These three
        // are dropped because the new handle has not switched delivery on.
        QVERIFY(queue(TSimAdapter::kAuxIn, 0, 3));
        r = readAux(m_device);
        QVERIFY(r.ok);
        QCOMPARE(r.records, DWORD(0));
        CloseHandle(event);
    }

    // The event bytes name a handle of the caller; only an event that grants
    // the right to set it is taken. The request succeeds either way.
    void eventHandleLookedUpWithAccessCheck_data()
    {
        // Each kind names what is passed as the event; signalled says whether the watched event
        // must end up set.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("signalled");
        QTest::newRow("event, all access") << "full" << true;
        QTest::newRow("event, synchronize only") << "synchronize" << false;
        QTest::newRow("device handle") << "device" << false;
        QTest::newRow("closed handle") << "closed" << false;
        QTest::newRow("no handle") << "none" << false;
        QTest::newRow("address of a handle variable") << "address" << false;
    }

    void eventHandleLookedUpWithAccessCheck()
    {
        QFETCH(QString, kind);
        QFETCH(bool, signalled);
        plugAndOpen();
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // watched is what the test waits on. It is the full-access event in every case but
        // synchronize, so in the device, closed, none and address cases it must stay unset,
        // because the driver never received it.
        HANDLE watched = event;
        HANDLE passed = event;
        if (kind == "synchronize") {
            // SYNCHRONIZE access only: the handle can be waited on but not set, so the driver must
            // not take it.
            passed = CreateEventExW(nullptr, nullptr, CREATE_EVENT_MANUAL_RESET, SYNCHRONIZE);
            watched = passed;
        } else if (kind == "device") {
            passed = m_device;
        } else if (kind == "closed") {
            passed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            CloseHandle(passed);
        } else if (kind == "none") {
            passed = nullptr;
        } else if (kind == "address") {
            // The address of a local variable, not a handle value.
            passed = reinterpret_cast<HANDLE>(&event);
        }
        // Registration succeeds even when the value names no usable event.
        QVERIFY(registerEvent(m_device, IOCTL_SET_CANSERIAL_EVENT, passed));
        QVERIFY(registerEvent(m_device, IOCTL_SET_RSTDATA_EVENT, passed));
        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        QVERIFY(start(m_device, IOCTL_START_RSTDATA, 1));
        QVERIFY(queue(TSimAdapter::kCanIn0, 0, 1));
        QVERIFY(queue(TSimAdapter::kAuxIn, 0, 1));
        QCOMPARE(WaitForSingleObject(watched, 0), signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        // Records are stored with or without an event.
        QCOMPARE(readCan(m_device).records, DWORD(1));
        QCOMPARE(readAux(m_device).records, DWORD(1));
        // Only the synchronize case created a second event that needs closing.
        if (watched != event)
            CloseHandle(watched);
        CloseHandle(event);
    }

    // The driver holds its own reference: the program may close its event
    // handle while the driver still signals the event.
    void eventOutlivesProgramHandle()
    {
        plugAndOpen();
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        QVERIFY(registerEvent(m_device, IOCTL_SET_CANSERIAL_EVENT, event));
        // The program's handle is closed right after registration, yet records are still stored
        // and read out afterwards.
        QVERIFY(CloseHandle(event));
        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        QVERIFY(queue(TSimAdapter::kCanIn0, 0, 3));
        QCOMPARE(readCan(m_device).records, DWORD(3));
    }

    void removalVetoedWhileOpen()
    {
        plugAndOpen();
        // While a handle is open, the removal is refused with access denied.
        QCOMPARE(m_adapter->requestRemoval(), NS_Kmdf::STATUS_ACCESS_DENIED);
        QVERIFY(CloseHandle(m_device));
        m_device = INVALID_HANDLE_VALUE;
        QCOMPARE(m_adapter->requestRemoval(), NS_Kmdf::STATUS_SUCCESS);
        // After the removal, the link no longer exists.
        QCOMPARE(openDevice("Merlask"), INVALID_HANDLE_VALUE);
        QCOMPARE(GetLastError(), ERROR_FILE_NOT_FOUND);
        // Plugged in again, it starts afresh.
        QVERIFY(m_adapter->plug());
        m_device = openDevice("Merlask");
        QVERIFY(m_device != INVALID_HANDLE_VALUE);
    }

    // Pulling the adapter while a program holds it open and records flow:
    // blocked and later requests fail, the handle still closes, and the
    // adapter can come back.
    void surpriseRemovalWithOpenHandle()
    {
        plugAndOpen();
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        QVERIFY(registerEvent(m_device, IOCTL_SET_CANSERIAL_EVENT, event));
        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        // A 60 s read time-out means the read below can only end through the removal, not by
        // timing out.
        QVERIFY(setU32(m_device, IOCTL_SET_READ_TIMEOUT, 60000));

        std::atomic<bool> producing{true};
        // Floods the first CAN pipe, yielding whenever the adapter refuses a transfer, so records
        // are still arriving when the adapter is pulled.
        std::thread producer([&] {
            for (std::uint32_t n = 0; producing; ++n) {
                const auto r = record(TSimAdapter::kCanIn0, n);
                if (!m_adapter->queueInterrupt(TSimAdapter::kCanIn0, r.data(), r.size()))
                    std::this_thread::yield();
            }
        });
        // Stays -1 until the reader finishes, then holds 1 for success or 0 for failure.
        std::atomic<int> readResult{-1};
        std::thread reader([&] {
            std::uint8_t buffer[64];
            DWORD done = 0;
            readResult = ReadFile(m_device, buffer, 64, &done, nullptr) ? 1 : 0;
        });
        // The event proves records are flowing before the unplug.
        QCOMPARE(WaitForSingleObject(event, 2000), WAIT_OBJECT_0);
        m_adapter->unplug();
        // The removal must end the pending read; the producer is stopped only after that.
        reader.join();
        producing = false;
        producer.join();
        QCOMPARE(readResult.load(), 0);
        QVERIFY(logHas("enter device_surprise_removal \n"));

        DWORD returned = 0;
        std::vector<std::uint8_t> buffer(kCanBuffer);
        // A ring read-out on the stale handle fails with ERROR_DEVICE_NOT_CONNECTED, and the link
        // no longer opens.
        QVERIFY(!control(m_device, IOCTL_READ_CANSERIAL_RING, nullptr, 0, buffer.data(), kCanBuffer, &returned));
        QCOMPARE(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
        QCOMPARE(openDevice("Merlask"), INVALID_HANDLE_VALUE);
        // Closing the stale handle still succeeds, and the driver logs the close.
        QVERIFY(CloseHandle(m_device));
        m_device = INVALID_HANDLE_VALUE;
        QVERIFY(logHas("file_close exit\n"));
        CloseHandle(event);

        // The adapter can be plugged in and opened again.
        QVERIFY(m_adapter->plug());
        m_device = openDevice("Merlask");
        QVERIFY(m_device != INVALID_HANDLE_VALUE);
    }

    // Pulled out while a program waits for records and none are coming:
    // both of its events are set, and stay set, so that it wakes and learns
    // from its read-outs that the adapter is gone.
    void surpriseRemovalWakesWaitingProgram()
    {
        plugAndOpen();
        HANDLE can = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE aux = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        QVERIFY(registerEvent(m_device, IOCTL_SET_CANSERIAL_EVENT, can));
        QVERIFY(registerEvent(m_device, IOCTL_SET_RSTDATA_EVENT, aux));
        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        QVERIFY(start(m_device, IOCTL_START_RSTDATA, 1));
        QCOMPARE(WaitForSingleObject(can, 0), WAIT_TIMEOUT);
        QCOMPARE(WaitForSingleObject(aux, 0), WAIT_TIMEOUT);

        // No records were queued, so only the removal can set the events.
        m_adapter->unplug();
        QCOMPARE(WaitForSingleObject(can, 2000), WAIT_OBJECT_0);
        QCOMPARE(WaitForSingleObject(aux, 2000), WAIT_OBJECT_0);
        QVERIFY(!readCan(m_device).ok);
        QCOMPARE(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
        QVERIFY(!readAux(m_device).ok);
        QCOMPARE(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
        // Unlike a normal read-out, these failed read-outs leave both events set.
        QCOMPARE(WaitForSingleObject(can, 0), WAIT_OBJECT_0);
        QCOMPARE(WaitForSingleObject(aux, 0), WAIT_OBJECT_0);
        QVERIFY(CloseHandle(m_device));
        m_device = INVALID_HANDLE_VALUE;
        CloseHandle(can);
        CloseHandle(aux);
    }

    // A reader whose transfer fails stops, and says so in the debug log;
    // the other pipes go on.
    void failedReaderIsReported()
    {
        plugAndOpen();
        QVERIFY(start(m_device, IOCTL_START_CANSERIAL, 1));
        // The next transfer on the second CAN pipe fails with the given status. QTRY_VERIFY polls
        // the log until the driver reports the failed reader.
        m_adapter->failNextTransfer(TSimAdapter::kCanIn1, NS_Kmdf::STATUS_DATA_OVERRUN);
        QTRY_VERIFY(logHas("readers_failed pipe "));
        QVERIFY(logHas("status 0xc000003c"));
        // The first CAN pipe keeps delivering.
        QVERIFY(queue(TSimAdapter::kCanIn0, 0, 2));
        const auto r = record(TSimAdapter::kCanIn1, 9);
        QVERIFY(m_adapter->queueInterrupt(TSimAdapter::kCanIn1, r.data(), r.size()));
        // The stopped reader no longer takes transfers from its pipe, so this record stays queued
        // and never reaches the ring.
        QVERIFY(!m_adapter->waitInterruptIdle(TSimAdapter::kCanIn1, 50));
        QCOMPARE(readCan(m_device).records, DWORD(2));
    }

    // Handles open, start and close while records keep arriving; every
    // record goes to an open handle or is dropped, none into a closed one.
    void closeWhileRecordsArrive()
    {
        // The adapter is plugged in without being opened, so records arrive before any handle
        // exists and between rounds.
        m_adapter = TSimAdapter::create(0x0002);
        QVERIFY(m_adapter->plug());
        std::atomic<bool> producing{true};
        std::thread producer([&] {
            for (std::uint32_t n = 0; producing; ++n) {
                // Cycles over two CAN pipes and the aux pipe, yielding whenever a transfer is
                // refused.
                for (std::uint8_t ep : {TSimAdapter::kCanIn0, TSimAdapter::kCanIn1, TSimAdapter::kAuxIn}) {
                    const auto r = record(ep, n);
                    if (!m_adapter->queueInterrupt(ep, r.data(), r.size()))
                        std::this_thread::yield();
                }
            }
        });
        // Each of forty rounds opens the link, registers one event for both rings, switches both
        // on, waits up to 100 ms, reads both rings and closes, all while the producer runs.
        for (int round = 0; round < 40; ++round) {
            HANDLE device = openDevice("Merlask");
            QVERIFY(device != INVALID_HANDLE_VALUE);
            HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            QVERIFY(registerEvent(device, IOCTL_SET_CANSERIAL_EVENT, event));
            QVERIFY(registerEvent(device, IOCTL_SET_RSTDATA_EVENT, event));
            QVERIFY(start(device, IOCTL_START_CANSERIAL, 1));
            QVERIFY(start(device, IOCTL_START_RSTDATA, 1));
            // The result is ignored because whether a record arrives within 100 ms varies from
            // round to round.
            WaitForSingleObject(event, 100);
            QVERIFY(readCan(device).ok);
            QVERIFY(readAux(device).ok);
            QVERIFY(CloseHandle(device));
            QVERIFY(CloseHandle(event));
        }
        producing = false;
        producer.join();
    }
};

// Runs the tests without creating a Qt application object.
QTEST_APPLESS_MAIN(TestZendrip)
#include "tst_zendrip.moc"
