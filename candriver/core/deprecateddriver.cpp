/*
 * Drives a CAN adapter through a device library loaded at run time. The library is loaded only if
 * its digest matches; the path and expected digest are process-wide settings read once by each
 * constructor. When every entry point resolves, the constructor creates a driver handle. devstart
 * opens the device in a mode chosen by the hardware type, hands over one option record per
 * configured channel, begins CAN and starts a poll timer. Each poll drains the library's records
 * into a buffer: data records become raw packs, and status records become a pack summing up bus
 * load and frame counts. Counters build up per channel between status records. All multi-byte
 * fields are little-endian at fixed offsets.
 */
#include <bexwall/deprecateddriver.h>

#include <bexwall/trsmsg.h>

#include <pandrel/bscanrawpack.h>
#include <platformlegacy/tzapi.h>
#include <platformlegacy/verifiedlibrary.h>

#include <legacydigest.h>

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.candriver.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.candriver", QtInfoMsg)
} // namespace

namespace NS_CANDriver {

namespace {

constexpr int kOptionSize = NS_Legacy::OptionRecordSize;
constexpr int kTransmitSize = NS_Legacy::TransmitRecordSize;
// Frame overhead in bits besides the data (with 10 % for bit stuffing) and
// the interframe space, as the bus-load assist counts them.
constexpr int kStdFrameBits = 34;
constexpr int kExtFrameBits = 54;
constexpr double kStuffing = 1.1;
constexpr int kInterframeBits = 10;

// The library path and expected digest shared by every driver made afterwards. A later change
// affects only drivers constructed after it. The mutex guards against setters and constructors on
// other threads.
struct RSource
{
    QMutex mutex;
    QString path;
    QByteArray digest;
};

RSource& source()
{
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static RSource s;
    return s;
}

// Writes the low `bytes` bytes of value, least significant first. For example, 0x1001 over 2 bytes
// gives 0x01, 0x10.
void putLsb(unsigned char* at, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

quint64 getLsb(unsigned char const* at, int bytes)
{
    quint64 value = 0;
    // Reads from the last byte down, so at[0] ends up lowest. For example, {0x01, 0x10} gives
    // 0x1001.
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

} // namespace

struct TCANDriver_deprecated::REntries
{
    FTzNewDriver newDriver = nullptr;
    FTzOpenDriver openDriver = nullptr;
    FTzOpenDriverEx openDriverEx = nullptr;
    FTzCloseDriver closeDriver = nullptr;
    FTzFreeDriver freeDriver = nullptr;
    FTzDllVersion dllVersion = nullptr;
    FTzLastError lastError = nullptr;
    FTzCANBegin canBegin = nullptr;
    FTzCANEnd canEnd = nullptr;
    FTzCANTrstData canTrstData = nullptr;
    FTzCANRecvEvent canRecvEvent = nullptr;
    FTzCANWaitEvent canWaitEvent = nullptr;

    // All twelve, or none.
    bool resolve(void* library)
    {
        // Each index is taken to hold the symbol named at the same position in EntryPointNames.
        // Fields are assigned only after all are found, so a failed resolve changes none of them.
        void* found[NS_Legacy::EntryPointCount];
        for (int i = 0; i < NS_Legacy::EntryPointCount; ++i) {
            found[i] = NS_Legacy::resolveSymbol(library, NS_Legacy::EntryPointNames[i]);
            if (!found[i])
                return false;
        }
        newDriver = reinterpret_cast<FTzNewDriver>(found[0]);
        openDriver = reinterpret_cast<FTzOpenDriver>(found[1]);
        openDriverEx = reinterpret_cast<FTzOpenDriverEx>(found[2]);
        closeDriver = reinterpret_cast<FTzCloseDriver>(found[3]);
        freeDriver = reinterpret_cast<FTzFreeDriver>(found[4]);
        dllVersion = reinterpret_cast<FTzDllVersion>(found[5]);
        lastError = reinterpret_cast<FTzLastError>(found[6]);
        canBegin = reinterpret_cast<FTzCANBegin>(found[7]);
        canEnd = reinterpret_cast<FTzCANEnd>(found[8]);
        canTrstData = reinterpret_cast<FTzCANTrstData>(found[9]);
        canRecvEvent = reinterpret_cast<FTzCANRecvEvent>(found[10]);
        canWaitEvent = reinterpret_cast<FTzCANWaitEvent>(found[11]);
        return true;
    }
};

// ---- receive object ----

TRO_deprecated::TRO_deprecated(QObject* target, TCANDriver_deprecated* driver)
    : TRecvObject(target)
    , m_driver(driver)
{
}

void TRO_deprecated::bscanArrived(NS_Pandrel::TBscanRawpack const& frame) const
{
    postFrame(frame);
}

void TRO_deprecated::devstart(bool, bool*) {}

// ---- driver ----

QString TCANDriver_deprecated::defaultLibraryPath()
{
    return QStringLiteral("%1/%2/x64/%3%4%5.dll")
        .arg(QCoreApplication::applicationDirPath(), QStringLiteral("deprecated/tiv"), QStringLiteral("d"),
             QStringLiteral("r"), QStringLiteral("v"));
}

void TCANDriver_deprecated::setLibraryPath(QString const& path)
{
    // Affects drivers constructed after this call; an existing driver has already read the path.
    QMutexLocker lock(&source().mutex);
    source().path = path;
}

void TCANDriver_deprecated::setExpectedDigest(QByteArray const& digest)
{
    QMutexLocker lock(&source().mutex);
    source().digest = digest;
}

TCANDriver_deprecated::TCANDriver_deprecated()
    : QObject(nullptr)
    , m_timer(new QTimer(this))
    , m_entries(new REntries)
{
    m_timer->setInterval(PollIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TCANDriver_deprecated::slotForward);
    // Receive records are decoded from this buffer, so it starts zeroed.
    std::memset(m_buffer, 0, sizeof(m_buffer));

    QString path;
    // The built-in digest applies unless setExpectedDigest supplied one of exactly the same
    // length.
    NS_Legacy::TDigest expected = NS_Legacy::ExpectedLibraryDigest;
    {
        QMutexLocker lock(&source().mutex);
        path = source().path.isEmpty() ? defaultLibraryPath() : source().path;
        QByteArray const& digest = source().digest;
        // A digest of any other length refuses the load outright rather than comparing part of it.
        if (!digest.isEmpty() && digest.size() != int(expected.size())) {
            m_refusal = QStringLiteral("an expected digest of %1 bytes matches nothing").arg(digest.size());
            qCDebug(lcDebug) << "legacy device library refused:" << m_refusal;
            return;
        }
        if (!digest.isEmpty())
            std::memcpy(expected.data(), digest.constData(), expected.size());
    }
    // On every refusal below, m_library and m_handle stay null, so isDrvValid is false and
    // m_refusal holds the reason.
    NS_Legacy::RLoadedLibrary const loaded = NS_Legacy::loadVerifiedLibrary(path.toStdString(), expected);
    if (loaded.status != NS_Legacy::LOAD_OK) {
        m_refusal = QString::fromStdString(loaded.reason);
        qCDebug(lcDebug) << "legacy device library refused:" << m_refusal;
        return;
    }
    if (!m_entries->resolve(loaded.handle)) {
        *m_entries = REntries();
        m_refusal = QStringLiteral("%1: an entry point is missing").arg(path);
        qCDebug(lcDebug) << "legacy device library refused:" << m_refusal;
        return;
    }
    m_library = loaded.handle;
    // A null handle here is what failureReason reports as no adapter found.
    m_handle = m_entries->newDriver();
}

TCANDriver_deprecated::~TCANDriver_deprecated()
{
    // Only a handle created by newDriver is freed, and only through a resolved entry point.
    if (m_handle && m_entries->freeDriver)
        m_entries->freeDriver(m_handle);
    delete m_entries;
}

TRecvObject* TCANDriver_deprecated::makeRecvObject(QObject* target)
{
    m_recvObject = new TRO_deprecated(target, this);
    return m_recvObject;
}

bool TCANDriver_deprecated::isDrvValid() const
{
    return m_library && m_handle;
}

QString TCANDriver_deprecated::failureReason() const
{
    char const* const context = "NS_CANDriver::TCANDriver";
    // The library is checked before the handle, so a driver that failed to load never reports a
    // missing adapter.
    if (!m_library)
        return QCoreApplication::translate(context, "driver failed to load");
    if (!m_handle)
        return QCoreApplication::translate(context, "no such adapter found");
    return QString();
}

bool TCANDriver_deprecated::openDriver()
{
    // Opening the device itself happens in devstart, which needs the hardware type and channel
    // settings.
    return isDrvValid();
}

bool TCANDriver_deprecated::closeDriver()
{
    if (isDrvValid())
        m_entries->closeDriver(m_handle);
    return true;
}

bool TCANDriver_deprecated::devcfg(RCfgData const* cfg)
{
    // With no argument the stored configuration is copied into the working one; a given
    // configuration replaces it for this run only.
    m_work = cfg ? *cfg : m_cfg;
    return true;
}

bool TCANDriver_deprecated::devstart(unsigned char)
{
    if (!isDrvValid())
        return false;
    // A device left open by an earlier start is closed before it is opened again in the chosen
    // mode.
    closeDriver();
    int mode;
    switch (m_work.hardParameter.type) {
    // Only types 240 and 241 are driven here; any other type refuses the start.
    case 240: mode = 1; break;
    case 241: mode = 0; break;
    default: return false;
    }
    if (m_entries->openDriver(mode, m_handle) != 0)
        return false;

    // One option record per channel in use, none for the others.
    QVector<QByteArray> options;
    bool any = false;
    for (RBscanConfig const& channel : qAsConst(m_work.bscanConfigs)) {
        if (!channel.valid) {
            options.append(QByteArray());
            continue;
        }
        // Layout: baud rate at 0–3, a fixed 0x1001 at 4–5, a fixed 3 at 6, roll_back at 7,
        // auto_rec_busoff at 8, all ones at 28–31, value 1 at 32–35, and zeros elsewhere.
        QByteArray option(kOptionSize, '\0');
        auto* at = reinterpret_cast<unsigned char*>(option.data());
        putLsb(at, channel.baudrate, 4);
        putLsb(at + 4, 0x1001, 2);
        at[6] = 3;
        at[7] = channel.roll_back ? 1 : 0;
        at[8] = channel.auto_rec_busoff ? 1 : 0;
        putLsb(at + 28, 0xFFFFFFFFu, 4);
        putLsb(at + 32, 1, 4);
        options.append(option);
        any = true;
    }
    // With no valid channel the device is closed again and the start fails.
    if (!any) {
        closeDriver();
        return false;
    }
    // Only the first two channels reach canBegin, and an unused or absent one is passed as null.
    // For example, {invalid, valid} gives null and then the second record.
    auto entry = [&options](int i) -> void const* {
        return i < options.size() && !options[i].isEmpty() ? options[i].constData() : nullptr;
    };
    if (m_entries->canBegin(entry(0), entry(1), m_handle) != 0) {
        closeDriver();
        return false;
    }
    // The counters start empty so the first status record covers only this run.
    m_counters.clear();
    m_timer->start();
    return true;
}

void TCANDriver_deprecated::devstop()
{
    // The timer stops before canEnd, so no poll reads from a device being ended.
    m_timer->stop();
    if (!isDrvValid())
        return;
    m_entries->canEnd(m_handle);
    closeDriver();
}

bool TCANDriver_deprecated::transmit(RTrsMsg const& message)
{
    if (!isDrvValid())
        return false;
    // Layout: id at 8, length at 12, extended flag at 16, 1-based channel at 17, data from 19,
    // zeros elsewhere.
    unsigned char record[kTransmitSize] = {};
    const int length = std::clamp(message.getLength(), 0, RTrsMsg::MaxLength);
    putLsb(record + 8, message.getID(), 4);
    putLsb(record + 12, quint32(qint32(length)), 4);
    record[16] = message.isExtended() ? 1 : 0;
    record[17] = static_cast<unsigned char>(message.getChannel() + 1);
    QVector<unsigned char> const& data = message.getData();
    // At most `length` bytes are copied. For example, length 8 with 3 data bytes copies 3 and
    // sends 5 zero bytes.
    std::copy_n(data.constBegin(), std::min(length, int(data.size())), record + 19);
    return m_entries->canTrstData(record, m_handle) == 0;
}

bool TCANDriver_deprecated::isChannelInUse(int channel) const
{
    // A channel counts only if it is configured valid and also has a counter slot.
    return channel >= 0 && channel < m_work.bscanConfigs.size() && channel < m_counters.channels.size() &&
           m_work.bscanConfigs[channel].valid;
}

void TCANDriver_deprecated::slotForward()
{
    if (!isDrvValid())
        return;
    // Never more than the buffer holds, whatever the library answers.
    const int count = std::min(m_entries->canRecvEvent(m_buffer, RecordCapacity, m_handle), RecordCapacity);
    for (int i = 0; i < count; ++i) {
        unsigned char const* record = m_buffer + i * RecordSize;
        // A zero first field marks a data record; anything else is a status record.
        if (getLsb(record, 4) == 0)
            takeFrame(record);
        else
            takeStatus(record);
    }
}

void TCANDriver_deprecated::takeFrame(unsigned char const* r)
{
    // The record's channel byte is 1-based, so 0 gives -1 and the record is dropped.
    const int channel = r[25] - 1;
    if (!isChannelInUse(channel))
        return;
    const bool transmitted = r[26] == 0;
    const bool extended = r[24] != 0;
    // The length field is read as a signed 32-bit value and clamped to 0–8, so a negative value
    // counts as 0 bytes.
    const int length = std::clamp(int(qint32(getLsb(r + 20, 4))), 0, 8);

    // Counters ending in 2 count transmitted frames, and those ending in 1 count received ones.
    // Both feed the next status record.
    NS_Pandrel::RBscanBustracing& k = m_counters.channels[channel];
    if (transmitted) {
        if (extended) {
            ++k.extCount2;
            k.extBytes2 += quint32(length);
        } else {
            ++k.stdCount2;
            k.stdBytes2 += quint32(length);
        }
    } else if (extended) {
        ++k.extCount1;
        k.extBytes1 += quint32(length);
    } else {
        ++k.stdCount1;
        k.stdBytes1 += quint32(length);
    }

    NS_Pandrel::TBscanRawpack frame;
    // Data record fields: timestamp at 8–15, id at 16–19, extended flag at 24, channel at 25,
    // direction at 26, data from 27.
    frame.id = quint32(getLsb(r + 16, 4));
    frame.channel = quint8(channel);
    frame.timestamp = qint64(getLsb(r + 8, 8));
    frame.direction = transmitted ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
    frame.extended = extended;
    frame.dlc = length;
    frame.data = NS_Pandrel::TCANBytes(r + 27, length);
    if (m_recvObject)
        m_recvObject->bscanArrived(frame);
}

void TCANDriver_deprecated::takeStatus(unsigned char const* r)
{
    // In a status record the 1-based channel sits at byte 8, and the timestamp at 24–31.
    const int channel = r[8] - 1;
    if (!isChannelInUse(channel))
        return;
    const quint32 bitrate = m_work.bscanConfigs[channel].baudrate;
    // No load can be given for a channel without a bit rate.
    if (bitrate == 0)
        return;
    NS_Pandrel::RBscanBustracing& k = m_counters.channels[channel];
    const double l = double(k.stdCount1) + k.stdCount2;
    const double m = double(k.extCount1) + k.extCount2;
    const double sb = double(k.stdBytes1) + k.stdBytes2;
    const double eb = double(k.extBytes1) + k.extBytes2;
    // Counted bits as a percentage of the baud rate, capped at 100. For example, 100 standard
    // frames with 800 data bytes at 500000: (3400 + 6400) × 1.1 + 1000 = 11780 bits, and 11780 ×
    // 100 / 500000 = 2.356, which rounds to 2.
    const double bits = (l * kStdFrameBits + sb * 8) * kStuffing + l * kInterframeBits +
                        (m * kExtFrameBits + eb * 8) * kStuffing + m * kInterframeBits;
    const int load = int(std::min(100.0, std::round(bits * 100 / bitrate)));

    const unsigned char s = r[18];
    const unsigned char t = r[19];
    // Id byte 0 holds 0x80 if r[9] is set, 0x40 if r[11] is set, plus the high nibble of r[18].
    // Byte 1 is r[19], byte 2 the load, and byte 3 is 0x80 plus the low nibble of r[18].
    const quint32 b0 = (r[9] ? 0x80u : 0u) + (r[11] ? 0x40u : 0u) + (s >> 4);
    const quint32 b3 = 0x80u + (s & 0x0Fu);
    NS_Pandrel::TBscanRawpack frame;
    frame.id = (b0 & 0xFF) | quint32(t) << 8 | quint32(load) << 16 | b3 << 24;
    frame.channel = quint8(channel);
    frame.timestamp = qint64(getLsb(r + 24, 8));
    frame.direction = NS_Pandrel::CANMSG_DRCT_RX;
    frame.extended = false;
    frame.dlc = 8;
    unsigned char data[8];
    // Four counts, each cut to its low 16 bits: received standard, received extended, transmitted
    // standard, transmitted extended.
    putLsb(data, k.stdCount1, 2);
    putLsb(data + 2, k.extCount1, 2);
    putLsb(data + 4, k.stdCount2, 2);
    putLsb(data + 6, k.extCount2, 2);
    frame.data = NS_Pandrel::TCANBytes(data, 8);
    if (m_recvObject)
        m_recvObject->bscanArrived(frame);
    // Clearing makes the next status record cover only the frames that follow this one.
    k.clear();
}

} // namespace NS_CANDriver
