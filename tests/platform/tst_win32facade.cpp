// The Win32 facade on its own: events and waits, the handle table, and
// device files served by a stand-in device node.

#include <platformwin32/objectmanager.h>
#include <platformwin32/win32api.h>

#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace NS_Win32;

namespace {

// Records what reaches it and answers as told.
class TFakeNode : public IDeviceNode
{
public:
    // Status returned by openFile; a test sets a failure here to see how the facade maps it.
    NTSTATUS openStatus = STATUS_SUCCESS;
    NTSTATUS ioStatus = STATUS_SUCCESS;
    // Reported through *info by deviceControl only; reads and writes report their full length.
    ULONG information = 0;
    // How much of the output a control fills.
    ULONG written = ~ULONG(0);
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    // Pointers and lengths deviceControl was given, so tests can compare them with the caller's
    // own buffers.
    void* seenIn = nullptr;
    void* seenOut = nullptr;
    ULONG seenInLength = 0;
    ULONG seenOutLength = 0;
    QByteArray seenInBytes;
    // A read waits until this is set.
    std::atomic<bool> readMayFinish{true};
    // Set on entering read, so another thread knows the call is in flight before it closes the
    // handle.
    std::atomic<bool> readEntered{false};

    NTSTATUS openFile(TFileObject&) override
    {
        ++opens;
        return openStatus;
    }
    void closeFile(TFileObject&) override { ++closes; }
    NTSTATUS read(TFileObject&, void* buffer, ULONG length, ULONG* info) override
    {
        readEntered = true;
        while (!readMayFinish)
            std::this_thread::yield();
        std::memset(buffer, 0x5A, length);
        *info = length;
        return ioStatus;
    }
    NTSTATUS write(TFileObject&, void const* buffer, ULONG length, ULONG* info) override
    {
        seenInBytes = QByteArray(static_cast<const char*>(buffer), int(length));
        *info = length;
        return ioStatus;
    }
    NTSTATUS deviceControl(TFileObject&, ULONG, void* in, ULONG inLength, void* out, ULONG outLength,
                           ULONG* info) override
    {
        seenIn = in;
        seenOut = out;
        seenInLength = inLength;
        seenOutLength = outLength;
        // A null input is recorded as empty.
        seenInBytes = in ? QByteArray(static_cast<const char*>(in), int(inLength)) : QByteArray();
        // written caps how much output is filled: the all-ones default fills the whole outLength,
        // 0 fills nothing.
        if (out)
            std::memset(out, 0x77, std::min(outLength, written));
        *info = information;
        return ioStatus;
    }
};

HANDLE openFake(DWORD access = GENERIC_READ | GENERIC_WRITE)
{
    return CreateFileW(L"\\\\.\\FakeDevice", access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The three control codes differ in transfer method (buffered or direct output) and in whether
// write access is required.
constexpr DWORD kBufferedCode = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x900, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD kDirectCode = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x901, METHOD_OUT_DIRECT, FILE_ANY_ACCESS);
constexpr DWORD kWriteAccessCode = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x902, METHOD_BUFFERED, FILE_WRITE_ACCESS);

} // namespace

class TestWin32Facade : public QObject
{
    Q_OBJECT

    std::shared_ptr<TFakeNode> m_node;

private slots:
    void init()
    {
        // Every test gets a new node under the same link, so counters and settings one test
        // changes never reach the next.
        m_node = std::make_shared<TFakeNode>();
        QCOMPARE(createDeviceLink(L"FakeDevice", m_node), STATUS_SUCCESS);
    }

    void cleanup()
    {
        // Removing the link lets the next init register the name again; a second registration
        // would collide.
        deleteDeviceLink(L"FakeDevice");
        m_node.reset();
    }

    void manualResetEventStaysSignalled()
    {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        QVERIFY(event);
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        QVERIFY(SetEvent(event));
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        // A manual-reset event stays signalled through repeated waits until ResetEvent.
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        QVERIFY(ResetEvent(event));
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        QVERIFY(CloseHandle(event));
    }

    void autoResetEventReleasesOneWait()
    {
        HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
        // Created signalled; the first wait consumes the signal, so the second times out.
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        CloseHandle(event);
    }

    void waitTimesOutAndWakes()
    {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const auto started = std::chrono::steady_clock::now();
        QCOMPARE(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
        // The measured wait must last at least about the 50 ms asked for.
        QVERIFY(std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(49));

        // WAIT_FAILED stands for "not returned yet": after 20 ms the infinite wait must still be
        // blocked.
        std::atomic<DWORD> result{WAIT_FAILED};
        std::thread waiter([&] { result = WaitForSingleObject(event, INFINITE); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QCOMPARE(result.load(), WAIT_FAILED);
        // Only SetEvent frees the waiter; join would hang if it did not.
        SetEvent(event);
        waiter.join();
        QCOMPARE(result.load(), WAIT_OBJECT_0);
        CloseHandle(event);
    }

    void rightsOfTheHandleAreChecked()
    {
        // A handle with only SYNCHRONIZE may wait but not change the event.
        HANDLE waitOnly = CreateEventExW(nullptr, nullptr, CREATE_EVENT_MANUAL_RESET, SYNCHRONIZE);
        QVERIFY(!SetEvent(waitOnly));
        QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
        QCOMPARE(WaitForSingleObject(waitOnly, 0), WAIT_TIMEOUT);
        HANDLE setOnly = CreateEventExW(nullptr, nullptr, CREATE_EVENT_INITIAL_SET, EVENT_MODIFY_STATE);
        QVERIFY(ResetEvent(setOnly));
        // With only EVENT_MODIFY_STATE the reset succeeds, but a wait is refused as access denied
        // rather than timing out.
        QCOMPARE(WaitForSingleObject(setOnly, 0), WAIT_FAILED);
        QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
        CloseHandle(waitOnly);
        CloseHandle(setOnly);
    }

    void closedAndForeignHandlesFail()
    {
        HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        QVERIFY(CloseHandle(event));
        // A second close of the same value fails, and the stale value is refused by waits too.
        QVERIFY(!CloseHandle(event));
        QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
        QCOMPARE(WaitForSingleObject(event, 0), WAIT_FAILED);
        QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
        QVERIFY(!SetEvent(INVALID_HANDLE_VALUE));
        // A device handle is no event, an event no device.
        HANDLE device = openFake();
        // Handles are typed: waiting on a device fails, as does writing to an event.
        QCOMPARE(WaitForSingleObject(device, 0), WAIT_FAILED);
        HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD done = 0;
        QVERIFY(!WriteFile(other, "x", 1, &done, nullptr));
        QCOMPARE(GetLastError(), ERROR_INVALID_HANDLE);
        CloseHandle(device);
        CloseHandle(other);
    }

    void namedEventsRefused()
    {
        // Names are not supported, so creating a named event fails outright.
        QVERIFY(!CreateEventW(nullptr, TRUE, FALSE, L"Global\\Name"));
        QCOMPARE(GetLastError(), ERROR_NOT_SUPPORTED);
    }

    void onlyDevicesOpen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<uint>("error");
        QTest::newRow("regular file") << "/tmp/file.txt" << uint(ERROR_NOT_SUPPORTED);
        QTest::newRow("drive path") << "C:\\file.txt" << uint(ERROR_NOT_SUPPORTED);
        QTest::newRow("bare prefix") << "\\\\.\\" << uint(ERROR_NOT_SUPPORTED);
        // A well-formed device name with no registered link is not found.
        QTest::newRow("unknown device") << "\\\\.\\NoSuchDevice" << uint(ERROR_FILE_NOT_FOUND);
    }

    void onlyDevicesOpen()
    {
        QFETCH(QString, path);
        QFETCH(uint, error);
        const std::wstring name = path.toStdWString();
        QCOMPARE(CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
        QCOMPARE(GetLastError(), DWORD(error));
    }

    void openAsksTheDevice()
    {
        // CREATE_NEW is refused before the device is asked, so openFile never runs.
        QCOMPARE(CreateFileW(L"\\\\.\\FakeDevice", GENERIC_READ, 0, nullptr, 1 /* CREATE_NEW */, 0, nullptr),
                 INVALID_HANDLE_VALUE);
        QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
        QCOMPARE(m_node->opens.load(), 0);

        m_node->openStatus = STATUS_ACCESS_DENIED;
        // The node's NTSTATUS is turned into the matching Win32 error for the caller.
        QCOMPARE(openFake(), INVALID_HANDLE_VALUE);
        QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
        QCOMPARE(m_node->closes.load(), 0); // a refused open is never closed

        m_node->openStatus = STATUS_SUCCESS;
        // A lowercase name still finds the link, so lookup ignores case.
        HANDLE device = CreateFileW(L"\\\\.\\fakedevice", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(device != INVALID_HANDLE_VALUE);
        QVERIFY(CloseHandle(device));
        QCOMPARE(m_node->closes.load(), 1);
    }

    // Buffered controls share one system buffer; only what the device
    // reports comes back to the caller.
    void bufferedControl()
    {
        HANDLE device = openFake();
        char in[8] = "inputs!";
        char out[16];
        std::memset(out, 0x11, sizeof(out));
        m_node->information = 5;
        DWORD returned = 0;
        QVERIFY(DeviceIoControl(device, kBufferedCode, in, 8, out, 16, &returned, nullptr));
        QCOMPARE(returned, DWORD(5));
        // Input and output arrive as one shared system buffer, neither of them the caller's own
        // memory.
        QCOMPARE(m_node->seenIn, m_node->seenOut);
        QVERIFY(m_node->seenIn != in && m_node->seenOut != out);
        QCOMPARE(m_node->seenInBytes, QByteArray(in, 8));
        // Only the 5 bytes the device reports come back; the other 11 keep the caller's 0x11.
        QCOMPARE(QByteArray(out, 5), QByteArray(5, 0x77));
        QCOMPARE(QByteArray(out + 5, 11), QByteArray(11, 0x11));

        // A failure copies nothing back and reports the mapped error.
        std::memset(out, 0x11, sizeof(out));
        // This failure status stays set only for this test, since init makes a new node.
        m_node->ioStatus = STATUS_INVALID_DEVICE_REQUEST;
        QVERIFY(!DeviceIoControl(device, kBufferedCode, in, 8, out, 16, &returned, nullptr));
        QCOMPARE(GetLastError(), ERROR_INVALID_FUNCTION);
        QCOMPARE(QByteArray(out, 16), QByteArray(16, 0x11));
        CloseHandle(device);
    }

    // A large system buffer starts cleared every time: what one control left
    // in it never reaches the caller of the next.
    void largeBufferedControlStartsCleared()
    {
        HANDLE device = openFake();
        std::vector<char> in(300, 'i');
        std::vector<char> out(1000, 0x11);
        m_node->information = 1000;
        DWORD returned = 0;
        QVERIFY(DeviceIoControl(device, kBufferedCode, in.data(), 300, out.data(), 1000, &returned, nullptr));
        QCOMPARE(QByteArray(out.data(), 1000), QByteArray(1000, 0x77));
        QCOMPARE(m_node->seenInBytes, QByteArray(300, 'i'));

        // With written at 0 the device fills nothing, so the 1000 bytes returned show what the
        // shared buffer held: the 10 input bytes, then zeros rather than the 0x77 of the previous
        // call.
        m_node->written = 0;
        QVERIFY(DeviceIoControl(device, kBufferedCode, in.data(), 10, out.data(), 1000, &returned, nullptr));
        QCOMPARE(QByteArray(out.data(), 10), QByteArray(10, 'i'));
        QCOMPARE(QByteArray(out.data() + 10, 990), QByteArray(990, 0));
        m_node->written = ~ULONG(0);
        CloseHandle(device);
    }

    void directControlLendsTheOutput()
    {
        HANDLE device = openFake();
        char in[4] = {1, 2, 3, 4};
        char out[300];
        m_node->information = 2; // a record count, not bytes
        DWORD returned = 0;
        // Direct output lends the caller's own 300-byte buffer to the device while the input is
        // still copied; the reported 2 is returned unchanged.
        QVERIFY(DeviceIoControl(device, kDirectCode, in, 4, out, 300, &returned, nullptr));
        QCOMPARE(m_node->seenOut, static_cast<void*>(out));
        QCOMPARE(m_node->seenOutLength, ULONG(300));
        QVERIFY(m_node->seenIn != in);
        QCOMPARE(returned, DWORD(2));
        QCOMPARE(QByteArray(out, 300), QByteArray(300, 0x77));
        CloseHandle(device);
    }

    void accessOfTheHandleIsChecked()
    {
        HANDLE readOnly = openFake(GENERIC_READ);
        DWORD done = 0;
        char buffer[4] = {};
        // A GENERIC_READ handle may read, but may neither write nor send a control that needs
        // write access.
        QVERIFY(!WriteFile(readOnly, buffer, 4, &done, nullptr));
        QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
        QVERIFY(!DeviceIoControl(readOnly, kWriteAccessCode, buffer, 4, nullptr, 0, &done, nullptr));
        QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
        QVERIFY(ReadFile(readOnly, buffer, 4, &done, nullptr));
        QCOMPARE(done, DWORD(4));
        CloseHandle(readOnly);

        HANDLE writeOnly = openFake(GENERIC_WRITE);
        // A GENERIC_WRITE handle is the mirror case: writes reach the node, reads are denied.
        QVERIFY(!ReadFile(writeOnly, buffer, 4, &done, nullptr));
        QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
        QVERIFY(WriteFile(writeOnly, "abcd", 4, &done, nullptr));
        QCOMPARE(m_node->seenInBytes, QByteArray("abcd"));
        CloseHandle(writeOnly);
    }

    void overlappedIoRefused()
    {
        HANDLE device = openFake();
        char buffer[4];
        DWORD done = 0;
        // A non-null OVERLAPPED pointer makes the call fail; the buffer only serves as some
        // non-null address.
        auto* overlapped = reinterpret_cast<LPOVERLAPPED>(buffer);
        QVERIFY(!ReadFile(device, buffer, 4, &done, overlapped));
        QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
        // Opening with flag bits 0x40000000 set is refused as well.
        QCOMPARE(CreateFileW(L"\\\\.\\FakeDevice", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0x40000000, nullptr),
                 INVALID_HANDLE_VALUE);
        CloseHandle(device);
    }

    // Closing a handle while another thread is inside a call on it closes
    // the file only when that call is over.
    void closeWaitsForCallsInFlight()
    {
        HANDLE device = openFake();
        m_node->readMayFinish = false;
        std::thread reader([&] {
            char buffer[8];
            DWORD done = 0;
            ReadFile(device, buffer, 8, &done, nullptr);
        });
        // Closing only after the reader is inside read makes sure the close overlaps the call.
        while (!m_node->readEntered)
            std::this_thread::yield();
        // CloseHandle returns at once, but the node's closeFile waits until the read has returned.
        QVERIFY(CloseHandle(device));
        QCOMPARE(m_node->closes.load(), 0);
        m_node->readMayFinish = true;
        reader.join();
        QCOMPARE(m_node->closes.load(), 1);
    }

    void linkNamesAreUnique()
    {
        // Names compare without case, so FAKEDEVICE collides with the link init made.
        QCOMPARE(createDeviceLink(L"FAKEDEVICE", std::make_shared<TFakeNode>()), STATUS_OBJECT_NAME_COLLISION);
        QCOMPARE(deleteDeviceLink(L"NoSuchLink"), STATUS_OBJECT_NAME_NOT_FOUND);
    }

    void missingLibrary()
    {
        // Both a bare name and an absolute path that does not exist report ERROR_MOD_NOT_FOUND.
        QVERIFY(!LoadLibraryW(L"no_such_library_anywhere"));
        QCOMPARE(GetLastError(), ERROR_MOD_NOT_FOUND);
        QVERIFY(!LoadLibraryW(L"/nonexistent/folder/lib.so"));
        QCOMPARE(GetLastError(), ERROR_MOD_NOT_FOUND);
        // A null module handle gives no symbol.
        QVERIFY(!GetProcAddress(nullptr, "x"));
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestWin32Facade)
#include "tst_win32facade.moc"
