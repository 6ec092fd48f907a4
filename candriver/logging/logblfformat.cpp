#include <bexwall/logblfformat.h>

#include <gantrel/gantrel.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>

#include <platformblf/blfapi.h>

#include "logcommon_p.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMap>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace NS_CANDriver {

namespace N_LogBLFFormat {

namespace {

template <typename F, typename G>
void checkSameType(F, G)
{
    static_assert(std::is_same<F, G>::value, "entry point of another form");
}

template <typename F>
F entry(TLibrary::Resolver const& resolve, char const* name)
{
    return reinterpret_cast<F>(resolve(name));
}

} // namespace

TLibrary::TLibrary()
    : TLibrary(Resolver(&NS_PlatformBlf::BLResolve))
{
    checkSameType(createFile, &NS_PlatformBlf::BLCreateFileW);
    checkSameType(peekObject, &NS_PlatformBlf::BLPeekObject);
    checkSameType(readObjectSecure, &NS_PlatformBlf::BLReadObjectSecure);
    checkSameType(skipObject, &NS_PlatformBlf::BLSkipObject);
    checkSameType(freeObject, &NS_PlatformBlf::BLFreeObject);
    checkSameType(closeHandle, &NS_PlatformBlf::BLCloseHandle);
    checkSameType(setApplication, &NS_PlatformBlf::BLSetApplication);
    checkSameType(setMeasurementStartTime, &NS_PlatformBlf::BLSetMeasurementStartTime);
    checkSameType(setWriteOptions, &NS_PlatformBlf::BLSetWriteOptions);
    checkSameType(writeObject, &NS_PlatformBlf::BLWriteObject);
    checkSameType(streamDamaged, &NS_PlatformBlf::BLStreamDamaged);
    checkSameType(filePosition, &NS_PlatformBlf::BLFilePosition);
    checkSameType(objectCount, &NS_PlatformBlf::BLObjectCount);
    checkSameType(measurementStartTime, &NS_PlatformBlf::BLGetMeasurementStartTime);
    checkSameType(objectBytes, &NS_PlatformBlf::BLObjectBytes);
}

TLibrary::TLibrary(Resolver const& resolve)
    : createFile(entry<CreateFileW>(resolve, "BLCreateFileW"))
    , peekObject(entry<PeekObject>(resolve, "BLPeekObject"))
    , readObjectSecure(entry<ReadObjectSecure>(resolve, "BLReadObjectSecure"))
    , skipObject(entry<SkipObject>(resolve, "BLSkipObject"))
    , freeObject(entry<FreeObject>(resolve, "BLFreeObject"))
    , closeHandle(entry<CloseHandle>(resolve, "BLCloseHandle"))
    , setApplication(entry<SetApplication>(resolve, "BLSetApplication"))
    , setMeasurementStartTime(entry<SetMeasurementStartTime>(resolve, "BLSetMeasurementStartTime"))
    , setWriteOptions(entry<SetWriteOptions>(resolve, "BLSetWriteOptions"))
    , writeObject(entry<WriteObject>(resolve, "BLWriteObject"))
    , streamDamaged(entry<StreamDamaged>(resolve, "BLStreamDamaged"))
    , filePosition(entry<FilePosition>(resolve, "BLFilePosition"))
    , objectCount(entry<ObjectCount>(resolve, "BLObjectCount"))
    , measurementStartTime(entry<MeasurementStartTime>(resolve, "BLGetMeasurementStartTime"))
    , objectBytes(entry<ObjectBytes>(resolve, "BLObjectBytes"))
{
}

TLibrary::~TLibrary() = default;

bool TLibrary::isComplete() const
{
    return createFile && peekObject && readObjectSecure && skipObject && freeObject && closeHandle && setApplication &&
           setMeasurementStartTime && setWriteOptions && writeObject;
}

} // namespace N_LogBLFFormat

std::unique_ptr<N_LogBLFFormat::TLibrary> TLogBLFFormat::s_library;

namespace {

using NS_PlatformBlf::BLHANDLE;

constexpr std::uint32_t FlagTenMicroseconds = 1;
constexpr std::uint32_t FlagNanoseconds = 2;
// Object heads: version 1 of 32 bytes; version 2 of 40, with the original
// time stamp after the time stamp. The fields of both agree up to there.
constexpr std::size_t HeadSize = 32;
constexpr std::size_t HeadSize2 = 40;
// Bytes read after the head, by object type.
constexpr std::size_t MessageBody = 16;
constexpr std::size_t Message2Body = 24;
constexpr std::size_t StatisticBody = 32;
constexpr std::size_t ErrorBody = 4; // channel and length; later forms add 4
constexpr std::size_t ErrorExtBody = 32;
constexpr std::size_t MaxObjectRead = HeadSize2 + StatisticBody;
// The smallest object that becomes an entry: a CAN_ERROR object with a head
// of version 1.
constexpr std::size_t MinEntryObject = HeadSize + ErrorBody;
// Kinds of skipped objects the warnings name one by one; the objects of
// further kinds are summed into one warning.
constexpr int MaxNamedKinds = 10;
// The direction code in the low four bits of a message's flags.
constexpr unsigned char DirectionMask = 0x0F;
constexpr unsigned char DirectionTransmitRequest = 2;
constexpr unsigned char FlagRemote = 0x80;

std::size_t bodySizeOf(std::uint32_t type)
{
    switch (type) {
    case NS_PlatformBlf::TypeCanMessage: return MessageBody;
    case NS_PlatformBlf::TypeCanMessage2: return Message2Body;
    case NS_PlatformBlf::TypeCanStatistic: return StatisticBody;
    case NS_PlatformBlf::TypeCanError: return ErrorBody;
    case NS_PlatformBlf::TypeCanErrorExt: return ErrorExtBody;
    default: return 0; // a kind the record cannot hold
    }
}

QString trUnify(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::TLogUnifyControl", text);
}

// What a skipped object type holds, for its warning.
QString kindOfType(std::uint32_t type)
{
    switch (type) {
    case NS_PlatformBlf::TypeCanOverload: return trUnify("CAN overload frames (CAN_OVERLOAD objects)");
    case NS_PlatformBlf::TypeCanFdMessage: return trUnify("CAN FD frames (CAN_FD_MESSAGE objects)");
    case NS_PlatformBlf::TypeCanFdMessage64: return trUnify("CAN FD frames (CAN_FD_MESSAGE_64 objects)");
    case NS_PlatformBlf::TypeCanFdError64: return trUnify("CAN FD error frames (CAN_FD_ERROR_64 objects)");
    default: return trUnify("objects of type %1").arg(type);
    }
}

// The name of an object type the loader reads, for the warning of objects
// too short for its fields.
QString nameOfType(std::uint32_t type)
{
    switch (type) {
    case NS_PlatformBlf::TypeCanMessage: return QStringLiteral("CAN_MESSAGE");
    case NS_PlatformBlf::TypeCanMessage2: return QStringLiteral("CAN_MESSAGE2");
    case NS_PlatformBlf::TypeCanStatistic: return QStringLiteral("CAN_STATISTIC");
    case NS_PlatformBlf::TypeCanError: return QStringLiteral("CAN_ERROR");
    default: return QStringLiteral("CAN_ERROR_EXT");
    }
}

// Objects left out, counted by a kind (their type, or their head's
// version): the first MaxNamedKinds kinds met one by one, the objects of
// every later kind summed, with how many such kinds there were. A file of
// any number of kinds gives a bounded number of warnings; the kinds are
// kept four bytes each, in a list made distinct whenever it has doubled.
class TLeftOut
{
public:
    void add(std::uint32_t kind)
    {
        auto const it = m_named.find(kind);
        if (it != m_named.end()) {
            ++it.value();
            return;
        }
        if (m_named.size() < MaxNamedKinds) {
            m_named.insert(kind, 1);
            return;
        }
        ++m_otherObjects;
        m_otherKinds.push_back(kind);
        if (m_otherKinds.size() >= 2 * m_distinct + 1024)
            makeDistinct();
    }
    QMap<std::uint32_t, qint64> const& named() const { return m_named; }
    qint64 otherObjects() const { return m_otherObjects; }
    qint64 otherKinds()
    {
        makeDistinct();
        return qint64(m_distinct);
    }

private:
    void makeDistinct()
    {
        std::sort(m_otherKinds.begin(), m_otherKinds.end());
        m_otherKinds.erase(std::unique(m_otherKinds.begin(), m_otherKinds.end()), m_otherKinds.end());
        m_distinct = m_otherKinds.size();
    }

    QMap<std::uint32_t, qint64> m_named;
    qint64 m_otherObjects = 0;
    std::vector<std::uint32_t> m_otherKinds;
    std::size_t m_distinct = 0;
};

QString openFailureText()
{
    return QStringLiteral("Failed to open file!");
}

QString writeFailureText()
{
    return QStringLiteral("Failed to write file!");
}

QString invalidFormatText()
{
    return QStringLiteral("log file format is invalid!");
}

N_LogBLFFormat::TLibrary const& library()
{
    if (!TLogBLFFormat::s_library)
        TLogBLFFormat::s_library = std::make_unique<N_LogBLFFormat::TLibrary>();
    return *TLogBLFFormat::s_library;
}

bool failed(BLHANDLE handle)
{
    return handle == NS_PlatformBlf::invalidHandle();
}

qint64 microsecondsOf(unsigned char const* object)
{
    std::uint32_t const flags = qFromLittleEndian<quint32>(object + 16);
    std::uint64_t const stamp = qFromLittleEndian<quint64>(object + 24);
    return flags == FlagTenMicroseconds ? qint64(stamp * 10) : qint64(stamp / 1000);
}

// BLF channels count from 1; the record's from 0, up to 255.
constexpr int MaxChannelIndex = 255;

int channelIndexOf(unsigned char const* body)
{
    int const channel = qFromLittleEndian<quint16>(body);
    return channel <= 1 ? 0 : channel - 1;
}

// The record's start from the file's head, where it is kept in UTC; a
// head that gives none leaves it, and so does one whose start is no valid
// date and time, with a warning.
void takeStart(N_LogBLFFormat::TLibrary const& lib, BLHANDLE handle, NS_Pandrel::RBscanRawrecord& record)
{
    NS_PlatformBlf::BLSystemTime t{};
    if (!lib.measurementStartTime || !lib.measurementStartTime(handle, &t))
        return;
    QDate const date(t.year, t.month, t.day);
    QTime const time(t.hour, t.minute, t.second, t.milliseconds);
    if (date.isValid() && time.isValid()) {
        record.startTime = QDateTime(date, time, Qt::UTC).toLocalTime();
        return;
    }
    record.warnings << trUnify("the start in the file's head (%1-%2-%3 %4:%5:%6.%7) is no valid date and time: the "
                               "log's start is the time of loading")
                           .arg(t.year)
                           .arg(t.month, 2, 10, QLatin1Char('0'))
                           .arg(t.day, 2, 10, QLatin1Char('0'))
                           .arg(t.hour, 2, 10, QLatin1Char('0'))
                           .arg(t.minute, 2, 10, QLatin1Char('0'))
                           .arg(t.second, 2, 10, QLatin1Char('0'))
                           .arg(t.milliseconds, 3, 10, QLatin1Char('0'));
}

NS_PlatformBlf::BLSystemTime systemTimeOf(QDateTime const& moment)
{
    QDateTime const utc = moment.toUTC();
    NS_PlatformBlf::BLSystemTime t{};
    t.year = quint16(utc.date().year());
    t.month = quint16(utc.date().month());
    t.dayOfWeek = quint16(utc.date().dayOfWeek() % 7); // Sunday is 0
    t.day = quint16(utc.date().day());
    t.hour = quint16(utc.time().hour());
    t.minute = quint16(utc.time().minute());
    t.second = quint16(utc.time().second());
    t.milliseconds = quint16(utc.time().msec());
    return t;
}

void putHead(unsigned char* object, std::uint32_t size, std::uint32_t type, qint64 microseconds)
{
    std::memset(object, 0, size);
    qToLittleEndian<quint32>(NS_PlatformBlf::ObjectSignature, object);
    qToLittleEndian<quint16>(32, object + 4);
    qToLittleEndian<quint16>(1, object + 6);
    qToLittleEndian<quint32>(size, object + 8);
    qToLittleEndian<quint32>(type, object + 12);
    qToLittleEndian<quint32>(FlagNanoseconds, object + 16);
    qToLittleEndian<quint64>(quint64(std::max<qint64>(microseconds, 0)) * 1000, object + 24);
}

int clampToInt(std::uint64_t value)
{
    return value < std::uint64_t(INT_MAX) ? int(value) : INT_MAX;
}

} // namespace

TLogBLFFormat::~TLogBLFFormat() = default;

QString TLogBLFFormat::load(NS_Pandrel::RBscanRawrecord& record, QString const& path,
                            NS_Gantrel::TLoadNotifyForward* notify)
{
    N_LogBLFFormat::TLibrary const& lib = library();
    if (!lib.isComplete())
        return openFailureText();
    BLHANDLE const handle = lib.createFile(reinterpret_cast<char16_t const*>(path.utf16()), NS_PlatformBlf::AccessRead);
    if (failed(handle))
        return openFailureText();

    qint64 const fileSize = QFileInfo(path).size();
    // Room for every entry the file can give, so the list never regrows (near
    // its bound each regrowth copies the whole list): the bytes of objects
    // its containers hold (as they state them, believed up to what CAN
    // traffic deflates from) over the smallest object that becomes an entry,
    // lowered to the count of objects the head gives where it gives one (a
    // logger stopped before it closed the file gives none), and no more than
    // a record holds. Room reserved beyond what is filled is never touched;
    // claims that the containers' bytes cannot bear reserve no more than the
    // file's size warrants, and a file that deflates better than CAN traffic
    // does grows the list as it goes. Without the walk over the containers,
    // the head's count, believed up to one object per byte of file.
    qint64 const claimed = lib.objectCount ? qint64(lib.objectCount(handle)) : 0;
    qint64 room = std::min(claimed, std::max<qint64>(fileSize, 0));
    if (lib.objectBytes) {
        room = qint64(std::min<std::uint64_t>(lib.objectBytes(handle) / MinEntryObject, INT_MAX));
        if (claimed > 0)
            room = std::min(room, claimed);
    }
    N_Logging::reserveFrames(record.frames, room);

    int const step = notify ? notify->stepOfLoadLogDisplay() : 0;
    if (notify) {
        notify->notifyLoadLogCapacity(clampToInt(std::uint64_t(fileSize)));
        notify->notifyLoadLogProgress(0, 0);
    }
    auto progress = [&](qint64 count) {
        notify->notifyLoadLogProgress(lib.filePosition ? clampToInt(lib.filePosition(handle)) : 0,
                                      clampToInt(std::uint64_t(count)));
    };

    qint64 count = 0;
    qint64 remoteFrames = 0;
    qint64 transmitRequests = 0;
    // Objects passed over: by type, by head version, and those too short for
    // the fields of their type (of the few types read).
    TLeftOut skippedTypes;
    TLeftOut skippedHeads;
    QMap<std::uint32_t, qint64> shortObjects;
    bool folded = false;
    bool tooLarge = false;
    // Channels beyond what the record holds fold into its last one.
    auto channelOf = [&folded](unsigned char const* body) {
        int const index = channelIndexOf(body);
        if (index <= MaxChannelIndex)
            return quint8(index);
        folded = true;
        return quint8(MaxChannelIndex);
    };
    unsigned char object[MaxObjectRead];
    while (lib.peekObject(handle, object)) {
        if (qFromLittleEndian<quint32>(object) != NS_PlatformBlf::ObjectSignature)
            break;
        std::uint32_t const type = qFromLittleEndian<quint32>(object + 12);
        quint16 const headVersion = qFromLittleEndian<quint16>(object + 6);
        std::size_t const body = bodySizeOf(type);
        std::size_t const head = headVersion == 1 ? HeadSize : headVersion == 2 ? HeadSize2 : 0;
        if (body == 0 || head == 0) {
            // Passed over by their size: kinds the record cannot hold, and
            // heads of a version whose fields lie elsewhere.
            if (body == 0)
                skippedTypes.add(type);
            else
                skippedHeads.add(headVersion);
            lib.skipObject(handle, object);
            continue;
        }
        if (qFromLittleEndian<quint32>(object + 8) < head + body) {
            ++shortObjects[type];
            lib.skipObject(handle, object);
            continue;
        }
        if (!lib.readObjectSecure(handle, object, head + body))
            continue;
        unsigned char const* const b = object + head;
        bool kept = true;
        if (type == NS_PlatformBlf::TypeCanStatistic) {
            NS_Pandrel::RBscanBusinfoChannel info;
            info.srx = qint32(qFromLittleEndian<quint32>(b + 4));
            info.erx = qint32(qFromLittleEndian<quint32>(b + 8));
            info.err = qint32(qFromLittleEndian<quint32>(b + 20));
            info.load = qFromLittleEndian<quint16>(b + 2) / 100;
            info.channel = channelOf(b);
            info.timestamp = microsecondsOf(object);
            kept = record.appendFrame(NS_Pandrel::TBscanRawpack(info, NS_Pandrel::BUSINFO_FORMAT_PACKED));
        } else if (type == NS_PlatformBlf::TypeCanError || type == NS_PlatformBlf::TypeCanErrorExt) {
            NS_Pandrel::RBscanErrpack error;
            error.channel = channelOf(b);
            error.timestamp = microsecondsOf(object);
            kept = record.appendFrame(NS_Pandrel::TBscanRawpack(error));
        } else if (b[2] & FlagRemote) {
            ++remoteFrames; // the record has no place for a remote frame
        } else if ((b[2] & DirectionMask) == DirectionTransmitRequest) {
            // The request to send a frame: the frame itself follows as
            // transmitted when it went out.
            ++transmitRequests;
        } else {
            NS_Pandrel::TBscanRawpack frame;
            std::uint32_t const id = qFromLittleEndian<quint32>(b + 4);
            // Only the 29 identifier bits: a damaged word never turns into a
            // reserved (error or statistics) record.
            frame.id = id & 0x1FFFFFFFu;
            frame.extended = (id & 0x80000000u) != 0;
            frame.channel = channelOf(b);
            frame.direction = (b[2] & DirectionMask) ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
            frame.timestamp = microsecondsOf(object);
            frame.dlc = std::min<int>(b[3], 8);
            // A new frame holds 8 zero bytes.
            std::memcpy(frame.data.data(), b + 8, std::size_t(frame.dlc));
            kept = record.appendFrame(std::move(frame));
        }
        lib.freeObject(handle, object);
        if (!kept) {
            tooLarge = true;
            break;
        }
        ++count;
        if (notify && step > 0 && count % step == 0)
            progress(count);
    }
    bool const damaged = lib.streamDamaged && lib.streamDamaged(handle);
    if (notify) {
        progress(count);
        notify->notifyLoadLogFinsihed();
    }
    takeStart(lib, handle, record);
    lib.closeHandle(handle);
    if (tooLarge)
        return NS_Pandrel::RBscanRawrecord::tooManyFramesText();
    if (folded)
        record.warnings << trUnify("frames of channels above 256 are read as channel 256");
    if (remoteFrames > 0)
        record.warnings
            << trUnify("%1 remote frames are not read: the log record holds no remote frames").arg(remoteFrames);
    if (transmitRequests > 0)
        record.warnings << trUnify("%1 transmit requests are not read: a frame sent is read once, as transmitted")
                               .arg(transmitRequests);
    for (auto it = skippedTypes.named().cbegin(); it != skippedTypes.named().cend(); ++it)
        record.warnings << trUnify("%1 %2 are not read: the log record has no place for them")
                               .arg(it.value())
                               .arg(kindOfType(it.key()));
    if (skippedTypes.otherObjects() > 0)
        record.warnings << trUnify("%1 objects of %2 other types are not read: the log record has no place for them")
                               .arg(skippedTypes.otherObjects())
                               .arg(skippedTypes.otherKinds());
    for (auto it = skippedHeads.named().cbegin(); it != skippedHeads.named().cend(); ++it)
        record.warnings << trUnify("%1 objects with a head of version %2 are not read").arg(it.value()).arg(it.key());
    if (skippedHeads.otherObjects() > 0)
        record.warnings << trUnify("%1 objects with heads of %2 other versions are not read")
                               .arg(skippedHeads.otherObjects())
                               .arg(skippedHeads.otherKinds());
    for (auto it = shortObjects.cbegin(); it != shortObjects.cend(); ++it)
        record.warnings << trUnify("%1 %2 objects are too short for the fields of their type and are not read")
                               .arg(it.value())
                               .arg(nameOfType(it.key()));
    if (damaged)
        return count > 0 ? N_Logging::markCutShort(record) : invalidFormatText();
    return QString();
}

QString TLogBLFFormat::save(NS_Pandrel::RBscanRawrecord const& record, QString const& path,
                            NS_Gantrel::TCsavNotifyForward* notify)
{
    N_LogBLFFormat::TLibrary const& lib = library();
    if (!lib.isComplete())
        return openFailureText();
    BLHANDLE const handle =
        lib.createFile(reinterpret_cast<char16_t const*>(path.utf16()), NS_PlatformBlf::AccessWrite);
    if (failed(handle))
        return openFailureText();

    lib.setApplication(handle, 6, 1, 0, 1);
    // The measurement started at the record's start (the moment of time
    // stamp 0); a record without one gets the moment of saving.
    NS_PlatformBlf::BLSystemTime const start =
        systemTimeOf(record.startTime.isValid() ? record.startTime : QDateTime::currentDateTimeUtc());
    lib.setMeasurementStartTime(handle, &start);
    lib.setWriteOptions(handle, 6, 0);

    int const total = record.frames.size();
    int const step = notify ? notify->stepOfCsavLogDisplay() : 0;
    if (notify) {
        notify->notifyCsavLogCapacity(total);
        notify->notifyCsavLogProgress(0);
    }
    bool written = true;
    unsigned char object[HeadSize + StatisticBody];
    for (int i = 0; i < total; ++i) {
        NS_Pandrel::TBscanRawpack const& frame = record.frames.at(i);
        std::uint32_t const top = frame.id & 0xE0000000u;
        if (top == 0) {
            putHead(object, HeadSize + Message2Body, NS_PlatformBlf::TypeCanMessage2, frame.timestamp);
            qToLittleEndian<quint16>(quint16(frame.channel + 1), object + 32);
            object[34] = frame.direction == NS_Pandrel::CANMSG_DRCT_TX ? 1 : 0;
            object[35] = quint8(frame.dlc);
            qToLittleEndian<quint32>(frame.id | (frame.extended ? 0x80000000u : 0u), object + 36);
            int const bytes = std::min({frame.dlc, 8, frame.data.size()});
            for (int k = 0; k < bytes; ++k)
                object[40 + k] = frame.data[k];
            written = lib.writeObject(handle, object) && written;
        } else if (top == NS_Pandrel::BSCAN_ID_BUSINFO) {
            NS_Pandrel::RBscanBusinfoChannel const info(frame);
            putHead(object, HeadSize + StatisticBody, NS_PlatformBlf::TypeCanStatistic, frame.timestamp);
            qToLittleEndian<quint16>(quint16(frame.channel + 1), object + 32);
            qToLittleEndian<quint16>(quint16(info.load * 100), object + 34);
            qToLittleEndian<quint32>(quint32(info.srx + info.stx), object + 36);
            qToLittleEndian<quint32>(quint32(info.erx + info.etx), object + 40);
            qToLittleEndian<quint32>(quint32(info.err), object + 52);
            written = lib.writeObject(handle, object) && written;
        } else if (top == NS_Pandrel::BSCAN_ID_ERROR) {
            // An error frame of its channel at its time; what else the
            // record knows of it (error code, counters) has no agreed place.
            putHead(object, HeadSize + ErrorExtBody, NS_PlatformBlf::TypeCanErrorExt, frame.timestamp);
            qToLittleEndian<quint16>(quint16(frame.channel + 1), object + 32);
            written = lib.writeObject(handle, object) && written;
        }
        if (notify && step > 0 && (i + 1) % step == 0)
            notify->notifyCsavLogProgress(i + 1);
    }
    if (notify) {
        notify->notifyCsavLogProgress(total);
        notify->notifyCsavLogFinished();
    }
    bool const closed = lib.closeHandle(handle) != 0;
    return closed && written ? QString() : writeFailureText();
}

} // namespace NS_CANDriver
