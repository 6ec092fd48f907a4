// The legacy device library driver through the communication manager, on
// our own legacy library and its simulated two-channel adapter: open modes,
// option records, transmit and its echo, frame and status records, bus load,
// and the refusal of a library that is not the one this build recorded.

#include <bexwall/commng.h>
#include <bexwall/deprecateddriver.h>
#include <bexwall/recvobserver.h>
#include <bexwall/trsmsg.h>

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <platformlegacy/verifiedlibrary.h>

#include <legacydigest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "msgcatcher.h"
#include "recordingobserver.h"
#include "tzsim.h"

using namespace NS_CANDriver;
using NS_Pandrel::TBscanRawpack;
using Record = std::array<unsigned char, 40>;

namespace {

// Builds the path of the library image beside the test executable; refused() copies it for the
// changed-byte row and hooks() loads it directly.
QString installed()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/deprecated/tiv/x64/drv.dll");
}

// Reads TZSIM_LOADS as an integer; an unset or non-numeric variable gives 0, which refused()
// expects before any load, while hooks() and openModes() expect exactly 1.
int loads()
{
    return qEnvironmentVariableIntValue("TZSIM_LOADS");
}

// Writes the lowest byte first, dropping bits above 8*bytes: 0x1234 with bytes = 2 gives at[0] =
// 0x34 and at[1] = 0x12.
void putLsb(unsigned char* at, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Reads from the last byte down, so each shift moves the earlier bytes up; the bytes 0x34, 0x12
// read back as 0x1234, the inverse of putLsb.
quint64 getLsb(unsigned char const* at, int bytes)
{
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// Lays out a 40-byte frame record: time at 8..15, id at 16..19, signed length at 20..23, channel
// number at 25, received flag at 26 and eight payload bytes 0xA0..0xA7 at 27..34 whatever the
// length says.
Record dataRecord(int channelNumber, quint32 id, int length, bool received = true, quint64 time = 1000)
{
    Record r{};
    putLsb(&r[8], time, 8);
    putLsb(&r[16], id, 4);
    // The qint32 cast keeps negative lengths: -5 is stored as 0xFFFFFFFB, which frameRecords()
    // expects to yield dlc 0.
    putLsb(&r[20], quint32(qint32(length)), 4);
    // Channel numbers are 1-based here: frameRecords() and busLoad() show number 1 arriving as
    // channel 0, and 0 or an unconfigured number being dropped.
    r[25] = static_cast<unsigned char>(channelNumber);
    r[26] = received ? 1 : 0;
    for (int i = 0; i < 8; ++i)
        r[size_t(27 + i)] = static_cast<unsigned char>(0xA0 + i);
    return r;
}

// Unlike dataRecord, byte 0 is set to 1; the channel number sits at byte 8 and the time at 24..31.
Record statusRecord(int channelNumber, quint64 time = 5000)
{
    Record r{};
    r[0] = 1;
    r[8] = static_cast<unsigned char>(channelNumber);
    r[9] = 1;
    r[18] = 0x25;
    r[19] = 0x07;
    putLsb(&r[24], time, 8);
    return r;
}

using TObserver = TRecordingObserver;

// The hooks of the library image the driver uses.
struct RHooks
{
    // Every hook stays null until hooks() resolves it from the loaded image; init() checks reset
    // for null so the tests before hooks() call none of them.
    FTzsimInjectRecord inject = nullptr;
    FTzsimSetStatusPeriod statusPeriod = nullptr;
    FTzsimCallCount calls = nullptr;
    FTzsimReset reset = nullptr;
    FTzsimOverreportOnce overreport = nullptr;
    FTzsimLastOpenMode openMode = nullptr;
    FTzsimChannelOption option = nullptr;
    FTzsimLastTransmit lastTransmit = nullptr;

    // Sums the call counts of the eight library entry points the driver uses, so one comparison
    // with 0 proves that no refused driver reached any of them.
    int allCalls() const
    {
        int sum = 0;
        for (char const* name : {"tzNewDriver", "tzOpenDriver", "tzCloseDriver", "tzFreeDriver", "tzCANBegin",
                                 "tzCANEnd", "tzCANTrstData", "tzCANRecvEvent"})
            sum += calls(name);
        return sum;
    }
};

// Channel 0 runs at 500000 and channel 1 at 250000 with roll_back and auto_rec_busoff off; channel
// 0 keeps the RCfgData defaults for those options, and transmitEcho() expects it to echo; valid0
// and valid1 choose which channels are in use.
RCfgData cfgOf(int type, bool valid0 = true, bool valid1 = true)
{
    RCfgData cfg(RAppProfile{});
    cfg.hardParameter.type = type;
    cfg.bscanConfigs.resize(2);
    cfg.bscanConfigs[0].valid = valid0;
    cfg.bscanConfigs[0].baudrate = 500000;
    cfg.bscanConfigs[1].valid = valid1;
    cfg.bscanConfigs[1].baudrate = 250000;
    cfg.bscanConfigs[1].roll_back = false;
    cfg.bscanConfigs[1].auto_rec_busoff = false;
    return cfg;
}

} // namespace

// Qt Test runs the private slots in declaration order, and that order matters: refused() needs a
// process that has never loaded the library, and hooks() must fill m_hooks before any later test
// calls through it.
class TstDeprecatedDriver : public QObject
{
    Q_OBJECT

    RHooks m_hooks;
    // Collects the error messages raised while a test runs; refused() and noChannel() clear it
    // first so only their own messages count.
    TMsgCatcher m_msg;

    // A started manager on the legacy driver.
    void start(TComMng& mng, TObserver& observer, RCfgData const& cfg)
    {
        // The observer is registered for bus information as well as frames, so status records
        // reach observer.statistics.
        mng.insertRecvObserver(&observer);
        mng.insertBscanBusinfoListening(&observer);
        mng.config(cfg);
        QVERIFY(mng.devactv(nullptr));
    }
    void stop(TComMng& mng, TObserver& observer)
    {
        mng.devinav();
        mng.removeRecvObserver(&observer);
        mng.removeBscanBusinfoListening(&observer);
    }

private slots:
    // First, before the library was ever loaded in this process: a changed
    // byte, a missing file and a wrong digest are refused with no library
    // code run, no entry point called and the working directory kept.
    void refused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("changed byte") << "changed";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("wrong digest") << "digest";
    }
    void refused()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Flips one bit of byte 100 in a copy placed in the temporary directory, leaving the
        // installed image untouched for the later tests.
        if (fault == QLatin1String("changed")) {
            QFile file(installed());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            bytes[100] = char(bytes[100] ^ 0x20);
            QFile out(dir.filePath(QStringLiteral("drv.dll")));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            out.close();
            TCANDriver_deprecated::setLibraryPath(out.fileName());
        } else if (fault == QLatin1String("missing")) {
            // Points at a name in the fresh temporary directory, where no file exists.
            TCANDriver_deprecated::setLibraryPath(dir.filePath(QStringLiteral("drv.dll")));
        } else {
            // Keeps the installed file but expects 32 bytes of 0x11, a digest different from the
            // file's.
            TCANDriver_deprecated::setExpectedDigest(QByteArray(32, '\x11'));
        }
        // Saved so the last check can show that a refused load leaves the working directory where
        // it was.
        const QString cwd = QDir::currentPath();
        m_msg.errors.clear();
        {
            TComMng mng;
            TObserver observer;
            mng.insertRecvObserver(&observer);
            mng.config(cfgOf(240));
            // After the failed start, transmit, devinav and discnnt are all called to show that
            // none of them reaches the library either.
            QVERIFY(!mng.devactv(nullptr));
            mng.transmit(RTrsMsg(false, 0x123, 0, QVector<unsigned char>{1}));
            mng.devinav();
            mng.discnnt();
            mng.removeRecvObserver(&observer);
            QVERIFY(observer.frames.isEmpty());
        }
        // Exactly one error is expected, even though several calls were made after the failure.
        QCOMPARE(m_msg.errors, QStringList({"Failed to start communication!\ndriver failed to load"}));
        QCOMPARE(loads(), 0);
        QCOMPARE(QDir::currentPath(), cwd);
    }

    void hooks()
    {
        // Loads the installed image with the digest this build recorded; it is the first load in
        // the process, so loads() now reads 1.
        NS_Legacy::RLoadedLibrary lib =
            NS_Legacy::loadVerifiedLibrary(installed().toStdString(), NS_Legacy::ExpectedLibraryDigest);
        QCOMPARE(lib.status, NS_Legacy::LOAD_OK);
        QCOMPARE(loads(), 1);
        auto get = [&lib](char const* name) { return NS_Legacy::resolveSymbol(lib.handle, name); };
        // Each resolved symbol is cast to its hook type; a name that fails to resolve leaves a
        // null pointer, which the QVERIFY below catches.
        m_hooks.inject = reinterpret_cast<FTzsimInjectRecord>(get("tzsimInjectRecord"));
        m_hooks.statusPeriod = reinterpret_cast<FTzsimSetStatusPeriod>(get("tzsimSetStatusPeriod"));
        m_hooks.calls = reinterpret_cast<FTzsimCallCount>(get("tzsimCallCount"));
        m_hooks.reset = reinterpret_cast<FTzsimReset>(get("tzsimReset"));
        m_hooks.overreport = reinterpret_cast<FTzsimOverreportOnce>(get("tzsimOverreportOnce"));
        m_hooks.openMode = reinterpret_cast<FTzsimLastOpenMode>(get("tzsimLastOpenMode"));
        m_hooks.option = reinterpret_cast<FTzsimChannelOption>(get("tzsimChannelOption"));
        m_hooks.lastTransmit = reinterpret_cast<FTzsimLastTransmit>(get("tzsimLastTransmit"));
        QVERIFY(m_hooks.inject && m_hooks.statusPeriod && m_hooks.calls && m_hooks.reset && m_hooks.overreport &&
                m_hooks.openMode && m_hooks.option && m_hooks.lastTransmit);
        // The refused drivers above called nothing.
        QCOMPARE(m_hooks.allCalls(), 0);
    }

    // Clears the path and digest overrides that refused() sets, so one row's fault does not carry
    // into the next row or test.
    void cleanup()
    {
        TCANDriver_deprecated::setLibraryPath(QString());
        TCANDriver_deprecated::setExpectedDigest(QByteArray());
    }

    // Resets the simulated library's counters before each test and then sets a status period of 0;
    // statusRecords() calls reset alone when it wants status records sent without injecting them.
    void init()
    {
        if (m_hooks.reset) {
            m_hooks.reset();
            m_hooks.statusPeriod(0);
        }
    }

    // Type 240 must open the library in mode 1 and type 241 in mode 0.
    void openModes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("mode");
        QTest::newRow("240") << 240 << 1;
        QTest::newRow("241") << 241 << 0;
    }
    void openModes()
    {
        QFETCH(int, type);
        QFETCH(int, mode);
        const QString cwd = QDir::currentPath();
        TComMng mng;
        TObserver observer;
        start(mng, observer, cfgOf(type));
        QCOMPARE(m_hooks.openMode(), mode);
        QCOMPARE(m_hooks.calls("tzCANBegin"), 1);
        stop(mng, observer);
        // QTRY polls, so the end call may arrive after discnnt returns.
        mng.discnnt();
        QTRY_COMPARE(m_hooks.calls("tzCANEnd"), 1);
        QCOMPARE(QDir::currentPath(), cwd);
        // The library loaded in hooks() is reused rather than loaded again.
        QCOMPARE(loads(), 1);
    }

    // Channel 0 not in use: a null first option record, a filled second.
    void optionRecords()
    {
        TComMng mng;
        TObserver observer;
        start(mng, observer, cfgOf(240, false, true));
        // The hook returns 0 for a null option record and 1 for a filled one, copying 36 bytes.
        unsigned char option[36];
        QCOMPARE(m_hooks.option(0, option), 0);
        QCOMPARE(m_hooks.option(1, option), 1);
        // The bit rate of channel 1, 250000, read back lowest byte first.
        QCOMPARE(getLsb(option, 4), 250000u);
        QCOMPARE(getLsb(option + 4, 2), 0x1001u);
        QCOMPARE(int(option[6]), 3);
        QCOMPARE(int(option[7]), 0);
        QCOMPARE(int(option[8]), 0);
        for (int i = 9; i < 28; ++i)
            QCOMPARE(int(option[i]), 0);
        QCOMPARE(getLsb(option + 28, 4), 0xFFFFFFFFu);
        QCOMPARE(getLsb(option + 32, 4), 1u);
        stop(mng, observer);
    }

    // No channel in use: no start.
    void noChannel()
    {
        TComMng mng;
        mng.config(cfgOf(240, false, false));
        m_msg.errors.clear();
        QVERIFY(!mng.devactv(nullptr));
        QCOMPARE(m_hooks.calls("tzCANBegin"), 0);
    }

    // A frame sent comes back as sent (byte 26 = 0) on a channel with
    // roll_back; the transmit record carries the 1-based channel.
    void transmitEcho()
    {
        TComMng mng;
        TObserver observer;
        start(mng, observer, cfgOf(240));
        // The first argument gives an extended id, as the echo shows, and the third is channel 0.
        mng.transmit(RTrsMsg(true, 0x18FEF100, 0, QVector<unsigned char>{1, 2, 3}));
        QTRY_COMPARE(observer.frames.size(), 1);
        TBscanRawpack const& echo = observer.frames.first();
        QCOMPARE(echo.direction, NS_Pandrel::CANMSG_DRCT_TX);
        QCOMPARE(echo.id, 0x18FEF100u);
        QVERIFY(echo.extended);
        QCOMPARE(int(echo.channel), 0);
        QCOMPARE(echo.dlc, 3);
        QCOMPARE(echo.data, NS_Pandrel::TCANBytes({1, 2, 3}));
        unsigned char record[40];
        // The hook returns 1 once a transmit record exists; the id and the length of 3 are read
        // back lowest byte first.
        QCOMPARE(m_hooks.lastTransmit(record), 1);
        QCOMPARE(getLsb(record + 8, 4), 0x18FEF100u);
        QCOMPARE(getLsb(record + 12, 4), 3u);
        QCOMPARE(int(record[16]), 1);
        QCOMPARE(int(record[17]), 1);
        QCOMPARE(int(record[19]), 1);
        QCOMPARE(int(record[21]), 3);
        // Channel 1 has no roll_back: sent, not echoed.
        mng.transmit(RTrsMsg(false, 0x100, 1, QVector<unsigned char>{9}));
        // Waits for the library's second transmit call, then 20 ms more, so that a late echo would
        // still show up in the count.
        QTRY_COMPARE(m_hooks.calls("tzCANTrstData"), 2);
        QTest::qWait(20);
        QCOMPARE(observer.frames.size(), 1);
        stop(mng, observer);
    }

    // Frame records: fields, a length of 12 giving 8, records of channels
    // not in use dropped.
    void frameRecords()
    {
        TComMng mng;
        TObserver observer;
        start(mng, observer, cfgOf(240, true, false));
        // A length of 12 must arrive as dlc 8, with the record time 123456789 passed through as
        // the timestamp.
        Record twelve = dataRecord(1, 0x321, 12, true, 123456789);
        m_hooks.inject(twelve.data());
        // Channel number 2 is configured as not in use, and 3 and 0 match no channel, so all three
        // of these records must be dropped.
        Record other = dataRecord(2, 0x111, 2);
        m_hooks.inject(other.data());
        Record none = dataRecord(3, 0x222, 2);
        m_hooks.inject(none.data());
        Record zero = dataRecord(0, 0x333, 2);
        m_hooks.inject(zero.data());
        // Received flag 0 makes this a sent frame (direction TX), and the negative length yields
        // dlc 0.
        Record negative = dataRecord(1, 0x444, -5, false);
        m_hooks.inject(negative.data());
        // Waits for the two kept frames, then 20 ms more, so that a late dropped record would
        // still be counted.
        QTRY_COMPARE(observer.frames.size(), 2);
        QTest::qWait(20);
        QCOMPARE(observer.frames.size(), 2);
        TBscanRawpack const& f = observer.frames[0];
        QCOMPARE(f.id, 0x321u);
        QCOMPARE(f.timestamp, 123456789);
        QCOMPARE(f.direction, NS_Pandrel::CANMSG_DRCT_RX);
        QCOMPARE(f.dlc, 8);
        QCOMPARE(f.data, NS_Pandrel::TCANBytes({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}));
        QCOMPARE(observer.frames[1].id, 0x444u);
        QCOMPARE(observer.frames[1].direction, NS_Pandrel::CANMSG_DRCT_TX);
        QCOMPARE(observer.frames[1].dlc, 0);
        stop(mng, observer);
    }

    // 100 standard frames of 8 bytes received on channel number 1 at
    // 500 kbit/s, then a status record: load 2, the counters, then cleared.
    void busLoad()
    {
        TComMng mng;
        TObserver observer;
        start(mng, observer, cfgOf(240));
        // The 100 received frames give the 100 in the first data byte of the status report, and
        // the sent frame gives the 1 in byte 4.
        for (int i = 0; i < 100; ++i) {
            Record r = dataRecord(1, 0x100, 8);
            m_hooks.inject(r.data());
        }
        Record tx = dataRecord(1, 0x100, 12, false);
        m_hooks.inject(tx.data());
        Record status = statusRecord(1);
        m_hooks.inject(status.data());
        QTRY_COMPARE(observer.statistics.size(), 1);
        TBscanRawpack const& s = observer.statistics.first();
        QCOMPARE(int(s.channel), 0);
        QCOMPARE(s.timestamp, 5000);
        // Flag A, S = 0x25, T = 7; one sent frame adds 8 bytes, not 12.
        // bits = (101 * 34 + 808 * 8) * 1.1 + 1010 = 11897.8, load 2.
        QCOMPARE(s.id, quint32(0x80 + 0x2) | 0x07u << 8 | 2u << 16 | quint32(0x80 + 0x5) << 24);
        QCOMPARE(s.dlc, 8);
        QCOMPARE(s.data, NS_Pandrel::TCANBytes({100, 0, 0, 0, 1, 0, 0, 0}));
        // A second status record with no frames since the first shows the previous report cleared
        // the load and the counters.
        Record again = statusRecord(1);
        m_hooks.inject(again.data());
        QTRY_COMPARE(observer.statistics.size(), 2);
        QCOMPARE((observer.statistics[1].id >> 16) & 0xFF, 0u);
        QCOMPARE(observer.statistics[1].data, NS_Pandrel::TCANBytes({0, 0, 0, 0, 0, 0, 0, 0}));
        stop(mng, observer);
    }

    // Status records of a channel without a bit rate, or not in use, are
    // dropped; every configured channel reports every 500 ms.
    void statusRecords()
    {
        RCfgData cfg = cfgOf(240);
        // Channel number 2 now has no bit rate.
        cfg.bscanConfigs[1].baudrate = 0;
        TComMng mng;
        TObserver observer;
        start(mng, observer, cfg);
        // Number 2 has no rate and number 5 matches no channel; only number 1 must produce
        // statistics.
        Record noRate = statusRecord(2);
        m_hooks.inject(noRate.data());
        Record unknown = statusRecord(5);
        m_hooks.inject(unknown.data());
        Record known = statusRecord(1);
        m_hooks.inject(known.data());
        QTRY_COMPARE(observer.statistics.size(), 1);
        QCOMPARE(int(observer.statistics[0].channel), 0);
        stop(mng, observer);

        // Reset without statusPeriod(0), so the library reports on its own; at 500 ms per channel,
        // four reports take about a second, well inside the 5000 ms timeout.
        m_hooks.reset();
        TObserver periodic;
        start(mng, periodic, cfgOf(240));
        QTRY_VERIFY_WITH_TIMEOUT(periodic.statistics.size() >= 4, 5000);
        stop(mng, periodic);
        int perChannel[2] = {};
        for (TBscanRawpack const& s : periodic.statistics)
            ++perChannel[s.channel & 1];
        QVERIFY(perChannel[0] >= 1 && perChannel[1] >= 1);
    }

    // A library answering 200 records is taken for the 128 the buffer
    // holds; all the records queued arrive, in order.
    void countAbove128()
    {
        TComMng mng;
        TObserver observer;
        start(mng, observer, cfgOf(240));
        // The next receive call claims 200 records; the driver may take only the 128 its buffer
        // holds, and the remaining 72 must still arrive in later reads.
        m_hooks.overreport(200);
        for (quint32 i = 0; i < 200; ++i) {
            Record r = dataRecord(1, i, 1);
            m_hooks.inject(r.data());
        }
        QTRY_COMPARE(observer.frames.size(), 200);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(observer.frames[i].id, quint32(i));
        // The extra wait shows that no record is delivered twice.
        QTest::qWait(20);
        QCOMPARE(observer.frames.size(), 200);
        stop(mng, observer);
    }
};

// Creates the application object that the queued events and QTRY polling rely on, then runs the
// slots.
QTEST_MAIN(TstDeprecatedDriver)
#include "tst_deprecateddriver.moc"
