// The simulated adapter's bootloader, driven through the host's device
// tasks: sector erase, programming that only clears bits, the device record
// and clock, the reboot rule of the reprogramming flag, and the hooks that
// make a task answer short or not at all.

#include "simflashlayout.h"

#include <bexwall/hwsysctl.h>

#include <pandrel/uxtsk.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <wiskettsim/simboard.h>

#include <QDateTime>
#include <QtTest>

#include <memory>

using namespace NS_CANDriver;
using NS_HardDriver::TSimBoard;
using NS_UsbSim::TSimAdapter;
using Bytes = TSimBoard::Bytes;

namespace {

using namespace N_SimFlash;

// Turns a brace list into the QVector<unsigned char> that the tasks and the host calls take.
QVector<unsigned char> bytesOf(std::initializer_list<unsigned char> bytes)
{
    return QVector<unsigned char>(bytes);
}

} // namespace

class TstSimBootloader : public QObject
{
    Q_OBJECT

    std::shared_ptr<TSimAdapter> m_adapter;
    // Built in the order adapter, board, controller; cleanup releases them in reverse.
    std::unique_ptr<TSimBoard> m_board;
    std::unique_ptr<THwsysctl> m_ctl;

    // Runs one device task with the given code and request and blocks until it ends. It copies the
    // task's response out when asked and returns whether the task succeeded.
    bool run(quint8 code, QVector<unsigned char> const& request, QVector<unsigned char>* response = nullptr)
    {
        NS_Pandrel::TUxTsk task(code, request, true);
        const bool done = m_ctl->newUxTskDoblocked(&task);
        if (response)
            *response = task.response;
        return done;
    }

private slots:
    // Every test needs the library at ZENDRIP_PATH loaded, so a failed load stops the run here.
    void initTestCase() { QVERIFY(NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str())); }

    // Each test gets a freshly plugged adapter, a board of kType on it and a connected controller
    // of the same type.
    void init()
    {
        m_adapter = TSimAdapter::create(kProductId);
        QVERIFY(m_adapter->plug());
        m_board = std::make_unique<TSimBoard>(m_adapter);
        m_board->setHwType(kType);
        m_ctl = std::make_unique<THwsysctl>(kType);
        QVERIFY(m_ctl->devcnnt());
    }

    void cleanup()
    {
        // The controller goes first, then the board, and only then is the adapter unplugged.
        m_ctl.reset();
        m_board.reset();
        m_adapter->unplug();
        m_adapter.reset();
    }

    // Programming clears bits only; an erased sector reads 0xFF again.
    void eraseAndProgram()
    {
        // The second write ANDs into the first: F0&3C=30, 0F&FF=0F, AA&FF=AA, 55&00=00.
        QVERIFY(m_ctl->writeOnchipFlash(bytesOf({0xF0, 0x0F, 0xAA, 0x55}), kAppStart));
        QCOMPARE(m_board->flash(kAppStart, 4), (Bytes{0xF0, 0x0F, 0xAA, 0x55}));
        QVERIFY(m_ctl->writeOnchipFlash(bytesOf({0x3C, 0xFF, 0xFF, 0x00}), kAppStart));
        QCOMPARE(m_board->flash(kAppStart, 4), (Bytes{0x30, 0x0F, 0xAA, 0x00}));
        // A host-side upload reads back the same bytes the board's flash holds.
        QCOMPARE(m_ctl->uploadOnchipMemory(kAppStart, 4), bytesOf({0x30, 0x0F, 0xAA, 0x00}));
        // Task 17 with sector 2 erases the bytes at kAppStart back to 0xFF.
        QVERIFY(run(17, bytesOf({2})));
        QCOMPARE(m_board->flash(kAppStart, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
        // A sector the type does not have fails.
        QVERIFY(!run(17, bytesOf({6})));
    }

    void recordOfWhatRuns_data()
    {
        QTest::addColumn<bool>("bootloader");
        QTest::newRow("application") << false;
        QTest::newRow("bootloader") << true;
    }
    // Task 6 with request 1 answers 33 bytes: the echoed 1, then the 32-byte record of whatever is
    // running, 0x22 bytes for the bootloader and 0x11 for the application.
    void recordOfWhatRuns()
    {
        QFETCH(bool, bootloader);
        Bytes app(32, 0x11);
        Bytes boot(32, 0x22);
        m_board->loadFlash(kAppRecord, app);
        m_board->loadFlash(kBootRecord, boot);
        m_board->setInBootloader(bootloader);
        QVector<unsigned char> response;
        QVERIFY(run(6, bytesOf({1}), &response));
        QCOMPARE(response.size(), 33);
        QCOMPARE(int(response[0]), 1);
        QCOMPARE(int(response[1]), bootloader ? 0x22 : 0x11);
    }

    // A reboot lands in the application only with the flag 0xEB x 4.
    void rebootFollowsFlag_data()
    {
        QTest::addColumn<Bytes>("flag");
        QTest::addColumn<bool>("bootloader");
        QTest::newRow("0xEB x 4") << Bytes{0xEB, 0xEB, 0xEB, 0xEB} << false;
        QTest::newRow("cleared") << Bytes{0, 0, 0, 0} << true;
        QTest::newRow("erased") << Bytes{0xFF, 0xFF, 0xFF, 0xFF} << true;
        QTest::newRow("one byte off") << Bytes{0xEB, 0xEB, 0xEB, 0xEA} << true;
    }
    // The board starts in the opposite state to the expected one, so the outcome cannot be left
    // over. Task 9 is sent unblocked, and the test waits for exactly one reboot.
    void rebootFollowsFlag()
    {
        QFETCH(Bytes, flag);
        QFETCH(bool, bootloader);
        m_board->loadFlash(kFlag, flag);
        m_board->setInBootloader(!bootloader);
        m_ctl->newUxTskUnblocked(NS_Pandrel::TUxTsk(9, false));
        QTRY_COMPARE(m_board->reboots(), 1);
        QCOMPARE(m_board->isInBootloader(), bootloader);
    }

    void clock_data()
    {
        QTest::addColumn<long long>("offset");
        QTest::newRow("in time") << 0LL;
        QTest::newRow("an hour ahead") << 3600LL;
    }
    // Task 6 with request 6 answers the echo followed by year minus 2000, month, day, hour, minute
    // and second.
    void clock()
    {
        QFETCH(long long, offset);
        m_board->setClockOffset(offset);
        QVector<unsigned char> response;
        QVERIFY(run(6, bytesOf({6}), &response));
        QCOMPARE(response.size(), 7);
        const QDateTime board(QDate(response[1] + 2000, response[2], response[3]),
                              QTime(response[4], response[5], response[6]));
        // The board's time minus now must equal the offset within 2 s; for example, 3600 ahead
        // reads about 3600 seconds later.
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(board) - offset) <= 2);

        const QDateTime now = QDateTime::currentDateTime();
        // Task 20 sets the board clock to the current time, after which its offset is within 1 s
        // of zero.
        QVERIFY(
            run(20, bytesOf({0, quint8(now.date().year() - 2000), quint8(now.date().month()), quint8(now.date().day()),
                             quint8(now.time().hour()), quint8(now.time().minute()), quint8(now.time().second())})));
        QVERIFY(qAbs(m_board->clockOffset()) <= 1);
    }

    void hooks()
    {
        // A short answer of 7 cuts task 6's 33-byte response to 7 and the task still succeeds; -1
        // restores the full length.
        m_board->setShortAnswer(6, 7);
        QVector<unsigned char> response;
        QVERIFY(run(6, bytesOf({1}), &response));
        QCOMPARE(response.size(), 7);
        m_board->setShortAnswer(6, -1);
        QVERIFY(run(6, bytesOf({1}), &response));
        QCOMPARE(response.size(), 33);
        // Marking task 17 failed makes the erase fail until the mark is cleared.
        m_board->setFailedTask(17, true);
        QVERIFY(!run(17, bytesOf({2})));
        m_board->setFailedTask(17, false);
        QVERIFY(run(17, bytesOf({2})));
    }
};

QTEST_GUILESS_MAIN(TstSimBootloader)

#include "tst_simbootloader.moc"
