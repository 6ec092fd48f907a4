// The firmware update dialog on the simulated adapter: files refused before
// anything is sent, the flash from a device in its application through its
// bootloader, the procedures' packages, checks and failures, verify and the
// device clock, on its own and in the flash of a type that has one.

#include "dialogtestutil.h"
#include "firmwarefile.h"
#include "msgcatcher.h"
#include "simflashlayout.h"

#include <bexwall/commng.h>
#include <bexwall/flashdialog.h>

#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <quillon/xmlio.h>
#include <wiskettsim/simboard.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace NS_CANDriver;
using NS_HardDriver::TSimBoard;
using NS_UsbSim::TSimAdapter;
using Bytes = TSimBoard::Bytes;

namespace {

using namespace N_SimFlash;

// Packs major into byte 0, minor into byte 1 and patch into byte 2, so version(1, 2, 0) is
// 0x000201.
unsigned int version(int major, int minor, int patch)
{
    return unsigned(major) | unsigned(minor) << 8 | unsigned(patch) << 16;
}

// Fills the image with deterministic bytes: 1, 8, 15, … for seed 1. The i/253 term adds one more
// every 253 bytes, so the sequence is not a plain 256-byte cycle, and different seeds give
// different images.
QByteArray imageOf(int size, int seed = 1)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 7 + seed + i / 253);
    return image;
}

// By default this describes an application file the model accepts: a 5000-byte image, the model's
// type, version 1.2.0 and an intact CRC. Each test changes one field.
struct RFile
{
    QString tag = QStringLiteral("Merlask");
    QByteArray image = imageOf(5000);
    unsigned int type = kType;
    bool bootloader = false;
    unsigned int version = ::version(1, 2, 0);
    int crcFlip = 0; // xor into the stored CRC
};

// Writes the firmware file into the temporary directory and returns its path; crcFlip is passed on
// as 16 bits.
QString writeFile(QTemporaryDir const& dir, RFile const& file, QString const& name)
{
    const QString path = dir.filePath(name);
    writeFirmwareFile(path, file.tag, file.image, file.type, file.bootloader, file.version, quint16(file.crcFlip));
    return path;
}

// Builds the info record the simulated board keeps for its bootloader or application area, as raw
// bytes to load into flash.
Bytes recordOf(unsigned int type, unsigned int ver, unsigned int length, bool bootloader)
{
    NS_UTLib::THwFixinfo info;
    info.setHwType(type);
    info.setVersion(ver);
    info.setByteLength(length);
    const QByteArray bytes = info.assembly(!bootloader);
    return Bytes(bytes.begin(), bytes.end());
}

Bytes bytesOf(QByteArray const& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

} // namespace

// Each test gets a fresh simulated adapter, board, manager, message catcher and dialog from init,
// and cleanup tears them down. m_dir lives as long as the test object and holds the firmware
// files.
class TstFlashDialog : public QObject
{
    Q_OBJECT

    std::shared_ptr<TSimAdapter> m_adapter;
    std::unique_ptr<TSimBoard> m_board;
    std::unique_ptr<TComMng> m_mng;
    std::unique_ptr<TFlashDialog> m_dialog;
    std::unique_ptr<TMsgCatcher> m_msg;
    QTemporaryDir m_dir;

    // A widget of the dialog's form by its name.
    template <class Widget>
    Widget* child(char const* name) const
    {
        return m_dialog->findChild<Widget*>(QLatin1String(name));
    }

    // Scans every request frame the board recorded and keeps those whose byte 3 equals `code`,
    // returning the bytes after the four-byte head. Frames shorter than four bytes are skipped.
    std::vector<Bytes> payloadsOf(std::uint8_t code) const
    {
        std::vector<Bytes> out;
        for (Bytes const& frame : m_board->tasks().requests())
            if (frame.size() >= 4 && frame[3] == code)
                out.emplace_back(frame.begin() + 4, frame.end());
        return out;
    }

    // A device that runs an application of `appVersion` over a bootloader.
    void deviceInApplication(unsigned int appVersion, unsigned int deviceType = kType)
    {
        // Bootloader record: version 1.0.0 with length 0x4000.
        m_board->loadFlash(kBootRecord, recordOf(deviceType, version(1, 0, 0), 0x4000, true));
        // Application record: the given version with length 4000.
        m_board->loadFlash(kAppRecord, recordOf(deviceType, appVersion, 4000, false));
        // The flag area holds four 0xEB bytes, as it does after a successful application flash.
        m_board->loadFlash(kFlag, Bytes(4, 0xEB));
        m_board->setInBootloader(false);
    }

    void load(RFile const& file, QString const& name)
    {
        // The path goes into the dialog's path line, which Flash and Verify then read.
        child<QLineEdit>("m_pLEPath")->setText(writeFile(m_dir, file, name));
    }

    // A board of `type` on an adapter of `product`, the dialog for that
    // model on it.
    void host(std::uint16_t product, int type)
    {
        // Tears down any earlier setup first, because clockOfType18 calls host again after init
        // already did.
        unhost();
        m_adapter = TSimAdapter::create(product);
        QVERIFY(m_adapter->plug());
        m_board = std::make_unique<TSimBoard>(m_adapter);
        m_board->setHwType(unsigned(type));
        m_mng = std::make_unique<TComMng>();
        m_msg = std::make_unique<TMsgCatcher>();
        // The dialog gets a raw pointer to the manager, which is why unhost resets the dialog
        // before the manager.
        m_dialog = std::make_unique<TFlashDialog>(type, m_mng.get(), nullptr);
        // A short reboot wait keeps each test's reboot cycles quick.
        m_dialog->setRebootWaitMs(50);
    }

    void unhost()
    {
        m_dialog.reset();
        m_mng.reset();
        m_msg.reset();
        // The board goes before its adapter is unplugged and released.
        m_board.reset();
        if (m_adapter)
            m_adapter->unplug();
        m_adapter.reset();
    }

    bool flashUntouched() const
    {
        // True when the first 16 bytes of the application area still read 0xFF and no request with
        // code 17 (erase) or code 8 (package) was sent.
        return m_board->flash(kAppStart, 16) == Bytes(16, 0xFF) && payloadsOf(17).empty() && payloadsOf(8).empty();
    }

private slots:
    // The library at ZENDRIP_PATH must load once before any test runs.
    void initTestCase() { QVERIFY(NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str())); }

    void init() { host(kProductId, kType); }

    void cleanup() { unhost(); }

    void fixedModel()
    {
        // The dialog is built for one type, so the target combo shows that model and cannot be
        // changed.
        QCOMPARE(child<QComboBox>("m_pCBDevTarget")->currentText(), QStringLiteral("Merlask"));
        QVERIFY(!child<QComboBox>("m_pCBDevTarget")->isEnabled());
        QCOMPARE(child<QComboBox>("m_pCBDevTarget")->count(), 9);
        // Minor and patch digits are joined after the point, so version(1, 2, 0) reads "1.20".
        QCOMPARE(TFlashDialog::versionText(version(1, 2, 0)), QStringLiteral("1.20"));
        // The top byte is dropped and the bytes are reordered as major, minor, patch, so 1.1.255
        // with 0x7F on top gives 0x0101FF.
        QCOMPARE(TFlashDialog::formatVerToNumber(version(1, 1, 255) | 0x7F000000u), 0x0101FFu);
    }

    // Files refused before any task reaches the device.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // The suffix is matched case-sensitively, so ".LQAFWS" is refused.
        QTest::newRow("capital suffix") << "fw.LQAFWS"
                                        << ""
                                        << "fw file is invalid!";
        QTest::newRow("bootloader in an application file") << "fw.lqafws"
                                                           << "bootloader"
                                                           << "fw file is invalid!";
        // A ".qzfwb" suffix holding an application image is refused, just as the reverse case
        // above is.
        QTest::newRow("application in a bootloader file") << "fw.qzfwb"
                                                          << ""
                                                          << "fw file is invalid!";
        QTest::newRow("product tag") << "fw.lqafws"
                                     << "tag"
                                     << "fw file is invalid!";
        QTest::newRow("one CRC bit") << "fw.lqafws"
                                     << "crc"
                                     << "fw file is invalid!";
        QTest::newRow("another hardware type") << "fw.lqafws"
                                               << "type"
                                               << "fw file is invalid!";
        // An image of kMaxApp + 1 bytes is one byte too large for the application area.
        QTest::newRow("one byte too long") << "fw.lqafws"
                                           << "long"
                                           << "fw file is invalid!";
        // A file older than 1.2.0 is refused with the version message rather than the invalid-file
        // message.
        QTest::newRow("1.1.9") << "fw.lqafws"
                               << "old"
                               << "firwar must be 1.20 and newest version!";
    }
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, change);
        QFETCH(QString, message);
        deviceInApplication(version(1, 2, 0));
        RFile file;
        file.bootloader = change == "bootloader";
        if (change == "tag")
            file.tag = QStringLiteral("Brastel-C1");
        if (change == "crc")
            file.crcFlip = 0x0100;
        if (change == "type")
            file.type = 16;
        if (change == "long")
            file.image = imageOf(int(kMaxApp) + 1);
        if (change == "old")
            file.version = version(1, 1, 9);
        load(file, name);
        child<QPushButton>("m_pBNFlash")->click();
        QCOMPARE(m_msg->errors, QStringList{message});
        QVERIFY(flashUntouched());
        // Each refusal leaves exactly one error, the flash untouched and no reboot.
        QCOMPARE(m_board->reboots(), 0);
    }

    // From the application: flag cleared, reboot, the application written,
    // 0xEB x 4, and the new version runs and verifies.
    void applicationFromApplication()
    {
        deviceInApplication(version(1, 2, 0));
        RFile file;
        file.version = version(1, 3, 0);
        load(file, "fw.lqafws");
        child<QPushButton>("m_pBNFlash")->click();
        // The flash runs on after the click, so the test waits up to 20 s for the final message.
        QTRY_VERIFY_WITH_TIMEOUT(m_msg->all.contains("Flash OK,hardware will reset!"), 20000);
        QVERIFY2(m_msg->errors.isEmpty(), qPrintable(m_msg->errors.join('|')));
        QCOMPARE(m_board->flash(kAppStart, 5000), bytesOf(file.image));
        QCOMPARE(m_board->flash(kFlag, 4), Bytes(4, 0xEB));
        // Two reboots: into the bootloader to write, and back into the application afterwards.
        QTRY_COMPARE(m_board->reboots(), 2);
        QVERIFY(!m_board->isInBootloader());
        // No code-20 request, the clock set, is sent for this type.
        QVERIFY(payloadsOf(20).empty());
        // The packages: 2048, 2048 and 904 bytes, one after the other.
        std::vector<Bytes> packages;
        // Keeps package requests whose little-endian address (payload bytes 4 to 7) lies between
        // kAppStart and kAppRecord. This leaves out writes to the record and the flag.
        for (Bytes const& p : payloadsOf(8))
            if ((p[4] | p[5] << 8 | p[6] << 16 | unsigned(p[7]) << 24) >= kAppStart &&
                (p[4] | p[5] << 8 | p[6] << 16 | unsigned(p[7]) << 24) < kAppRecord)
                packages.push_back(p);
        QCOMPARE(packages.size(), size_t(3));
        // Payload bytes 2 and 3 hold the package length: 5000 = 2048 + 2048 + 904.
        QCOMPARE(packages[2][2] | packages[2][3] << 8, 904);
        // The second package starts 2048 bytes past kAppStart; only the low 16 bits are compared.
        QCOMPARE(packages[1][4] | packages[1][5] << 8, (kAppStart + 2048) & 0xFFFF);

        m_msg->all.clear();
        child<QPushButton>("m_pBNVerify")->click();
        // Verify reads the running version back from the device, and it now shows the new 1.30.
        QCOMPARE(child<QLineEdit>("m_pLEVerOld")->text(), QStringLiteral("1.30"));
        QCOMPARE(m_msg->all, QStringList{"application verified full matched!"});
    }

    // A bootloader file from the application: through the bootloader, the
    // bootloader rewritten, the application erased with it.
    void bootloaderRoute()
    {
        deviceInApplication(version(1, 2, 0));
        // Non-erased bytes in the application area show that a bootloader flash erases it.
        m_board->loadFlash(kAppStart, Bytes(16, 0x42));
        RFile file;
        file.bootloader = true;
        file.image = imageOf(3000, 5);
        file.version = version(1, 3, 0);
        load(file, "boot.qzfwb");
        child<QPushButton>("m_pBNFlash")->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_msg->all.contains("Flash OK,hardware will reset!"), 20000);
        QVERIFY2(m_msg->errors.isEmpty(), qPrintable(m_msg->errors.join('|')));
        QCOMPARE(m_board->flash(kBootStart, 3000), bytesOf(file.image));
        QCOMPARE(m_board->flash(kAppStart, 16), Bytes(16, 0xFF));
        QTRY_COMPARE(m_board->reboots(), 2);
        // With its application erased, the device stays in the bootloader after the second reboot.
        QVERIFY(m_board->isInBootloader());

        m_msg->all.clear();
        child<QPushButton>("m_pBNVerify")->click();
        QCOMPARE(m_msg->all, QStringList{"bootloader verified full matched!"});
    }

    // A device found in its application after the reboot is told so and
    // taken round again, until it comes back in its bootloader.
    void retryCycle()
    {
        deviceInApplication(version(1, 2, 0));
        // The first reboot goes back into the application.
        m_board->setRebootsIntoApplication(1);
        load(RFile(), "fw.lqafws");
        child<QPushButton>("m_pBNFlash")->click();
        // The user is first told to keep the device connected; the flash then goes round again and
        // ends in the OK message.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_msg->errors.contains("error occurred ,please do not disnnt device,and try again,till ok!"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_msg->all.contains("Flash OK,hardware will reset!"), 20000);
        QCOMPARE(m_board->flash(kAppStart, 5000), bytesOf(RFile().image));
        QCOMPARE(m_board->flash(kFlag, 4), Bytes(4, 0xEB));
    }

    // The device answers a sector erase only after the core's default
    // answer wait of five seconds: the erase waits longer, and the flash
    // goes on to its end.
    void slowEraseIsAwaited()
    {
        deviceInApplication(version(1, 2, 0));
        // Starting in the bootloader skips the reboot into it.
        m_board->setInBootloader(true);
        // The next code-17 answer comes 6.5 s late, beyond the 5 s default wait.
        m_board->tasks().delayNextAnswer(17, 6500);
        load(RFile(), "fw.lqafws");
        child<QPushButton>("m_pBNFlash")->click();
        // Waits for either outcome, so a failure ends the 30 s wait early; the next line then
        // reports it.
        QTRY_VERIFY_WITH_TIMEOUT(m_msg->all.contains("Flash OK,hardware will reset!") || !m_msg->errors.isEmpty(),
                                 30000);
        QVERIFY2(m_msg->errors.isEmpty(), qPrintable(m_msg->errors.join('|')));
        // The test expects four erase requests for the 5000-byte image, the delayed one among
        // them.
        QCOMPARE(payloadsOf(17).size(), size_t(4));
        QCOMPARE(m_board->flash(kAppStart, 5000), bytesOf(RFile().image));
        QCOMPARE(m_board->flash(kFlag, 4), Bytes(4, 0xEB));
    }

    void crcErrorStops()
    {
        deviceInApplication(version(1, 2, 0));
        m_board->setInBootloader(true);
        // The board reports a CRC fault on the first package. The flash stops after that one
        // package, with the progress bar still at 0.
        m_board->setFlashCrcFault(true);
        load(RFile(), "fw.lqafws");
        child<QPushButton>("m_pBNFlash")->click();
        QCOMPARE(m_msg->errors, QStringList{"Failed to do flash task!"});
        QCOMPARE(child<QProgressBar>("m_pPBForward")->value(), 0);
        QCOMPARE(payloadsOf(8).size(), size_t(1));
    }

    // The device reports another type than the model: nothing is erased.
    void deviceOfAnotherType()
    {
        // The device's records report type 16 while the dialog is built for kType.
        deviceInApplication(version(1, 2, 0), 16);
        load(RFile(), "fw.lqafws");
        child<QPushButton>("m_pBNFlash")->click();
        QCOMPARE(m_msg->errors.size(), 1);
        QVERIFY(m_msg->errors.at(0).contains("nothing was written"));
        QVERIFY(flashUntouched());
    }

    void shortAnswerFails_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("message");
        // Code 8 answered with 1 byte, and code 6 answered with 32 bytes; each gives its own error
        // message.
        QTest::newRow("CRC answer of 1") << 8 << 1 << "Failed to do flash task!";
        QTest::newRow("record of 32") << 6 << 32 << "No hardware connect,please check connection!";
    }
    void shortAnswerFails()
    {
        QFETCH(int, code);
        QFETCH(int, bytes);
        QFETCH(QString, message);
        deviceInApplication(version(1, 2, 0));
        m_board->setInBootloader(true);
        m_board->setShortAnswer(std::uint8_t(code), bytes);
        load(RFile(), "fw.lqafws");
        child<QPushButton>("m_pBNFlash")->click();
        QCOMPARE(m_msg->errors, QStringList{message});
        // Nothing after the failed task: no erase without a record, no
        // second package after a short CRC answer.
        if (code == 6)
            QVERIFY(flashUntouched());
        else
            QCOMPARE(payloadsOf(8).size(), size_t(1));
    }

    // Ten bytes are read as three words; a short read is a failure.
    void verifyReadsWords_data()
    {
        QTest::addColumn<int>("shortRead");
        QTest::newRow("whole words") << -1;
        // -1 means answers come whole; 3 means every code-11 read is answered with three bytes.
        QTest::newRow("three-byte answers") << 3;
    }
    void verifyReadsWords()
    {
        QFETCH(int, shortRead);
        deviceInApplication(version(1, 2, 0));
        const QByteArray image = imageOf(10);
        // The record's length of 10 matches the image, so verify reads exactly ten bytes.
        m_board->loadFlash(kAppRecord, recordOf(kType, version(1, 2, 0), 10, false));
        m_board->loadFlash(kAppStart, bytesOf(image));
        m_board->setShortAnswer(11, shortRead);
        RFile file;
        file.image = image;
        load(file, "fw.lqafws");
        // Earlier requests are cleared so only verify's reads are counted.
        m_board->tasks().clearRequests();
        child<QPushButton>("m_pBNVerify")->click();
        // Ten bytes in 4-byte words take three reads (4 + 4 + 2). The first short answer ends
        // verify after one read.
        QCOMPARE(payloadsOf(11).size(), size_t(shortRead < 0 ? 3 : 1));
        QCOMPARE(m_msg->all.last(), shortRead < 0 ? QStringLiteral("application verified full matched!")
                                                  : QStringLiteral("No hardware connect,please check connection!"));
    }

    // A bootloader image of exactly its area's length verifies.
    void bootloaderOfMaximumLength()
    {
        // The image fills the bootloader area exactly, and the record below states the same
        // length.
        const QByteArray image = imageOf(int(kMaxBoot), 3);
        m_board->loadFlash(kBootStart, bytesOf(image));
        m_board->loadFlash(kBootRecord, recordOf(kType, version(1, 3, 0), kMaxBoot, true));
        m_board->setInBootloader(true);
        RFile file;
        file.image = image;
        file.bootloader = true;
        file.version = version(1, 3, 0);
        load(file, "fw.qzfwb");
        child<QPushButton>("m_pBNVerify")->click();
        QCOMPARE(m_msg->all, QStringList{"bootloader verified full matched!"});
    }

    void clock_data()
    {
        QTest::addColumn<long long>("offset");
        QTest::addColumn<bool>("asked");
        // An offset of 11 s is asked about and 10 s is not, so only a clock more than 10 s off
        // triggers the question.
        QTest::newRow("11 s ahead") << 11LL << true;
        QTest::newRow("10 s ahead") << 10LL << false;
    }
    void clock()
    {
        QFETCH(long long, offset);
        QFETCH(bool, asked);
        // The flash properties and a forced connection must be in place before checkDateTime can
        // talk to the board.
        m_dialog->adjustFlashProperty();
        QVERIFY(m_mng->forceDevcnnt(nullptr));
        m_board->setClockOffset(offset);
        QVERIFY(m_dialog->checkDateTime());
        QCOMPARE(m_msg->all.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY(qAbs(m_board->clockOffset()) <= 1);
    }

    // A type with a clock: a bootloader flash sets it without asking, an
    // application flash reads it and asks before it sets a clock that is off.
    void clockOfType18_data()
    {
        QTest::addColumn<bool>("bootloader");
        QTest::addColumn<long long>("offset");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("set");
        QTest::newRow("application, clock 100 s ahead") << false << 100LL << true << true;
        QTest::newRow("application, clock right") << false << 0LL << false << false;
        QTest::newRow("bootloader, clock 100 s ahead") << true << 100LL << false << true;
    }
    void clockOfType18()
    {
        QFETCH(bool, bootloader);
        QFETCH(long long, offset);
        QFETCH(bool, asked);
        QFETCH(bool, set);
        // Replaces init's setup with the large adapter and type, which have their own record and
        // flag addresses.
        host(kLargeProductId, kLargeType);
        m_board->loadFlash(kLargeBootRecord, recordOf(kLargeType, version(1, 0, 0), 0x4000, true));
        m_board->loadFlash(kLargeAppRecord, recordOf(kLargeType, version(1, 2, 0), 4000, false));
        m_board->loadFlash(kLargeFlag, Bytes(4, 0xEB));
        m_board->setInBootloader(false);
        m_board->setClockOffset(offset);
        RFile file;
        file.tag = QStringLiteral("PORVA");
        file.type = kLargeType;
        file.bootloader = bootloader;
        file.version = version(1, 3, 0);
        load(file, bootloader ? "boot.qzfwb" : "fw.lqafws");
        child<QPushButton>("m_pBNFlash")->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_msg->all.contains("Flash OK,hardware will reset!"), 20000);
        QVERIFY2(m_msg->errors.isEmpty(), qPrintable(m_msg->errors.join('|')));
        if (!bootloader)
            QCOMPARE(m_board->flash(kLargeAppStart, 5000), bytesOf(file.image));
        const QString question =
            "dev date time is not match the current,press ok to adjust time,or you need to check the rtc";
        QCOMPARE(m_msg->all.contains(question), asked);
        // The application's flash reads the clock; the bootloader's does not.
        int reads = 0;
        for (Bytes const& p : payloadsOf(6))
            reads += p == Bytes{6} ? 1 : 0;
        QCOMPARE(reads, bootloader ? 0 : 1);
        QCOMPARE(payloadsOf(20).size(), size_t(set ? 1 : 0));
        // A clock that was not set keeps its offset, here 100 or 0.
        QVERIFY(qAbs(m_board->clockOffset()) <= (set ? 1 : offset));
    }

    // An old application of type 2 needs the built-in bootloader first;
    // without one the command stops before anything is written.
    void oldApplicationNeedsBuiltInBootloader()
    {
        // Application 1.1.5 is older than 1.2.0, so the flash needs the built-in bootloader image
        // first.
        deviceInApplication(version(1, 1, 5));
        load(RFile(), "fw.lqafws");
        child<QPushButton>("m_pBNFlash")->click();
        QCOMPARE(m_msg->errors.size(), 1);
        // The error names a resource path under ":program/bootloader/", and nothing is written.
        QVERIFY(m_msg->errors.at(0).startsWith(":program/bootloader/BT_"));
        QVERIFY(flashUntouched());
    }
};

int main(int argc, char** argv)
{
    return runWithProgramKind<TstFlashDialog>(argc, argv, 6);
}

#include "tst_flashdialog.moc"
