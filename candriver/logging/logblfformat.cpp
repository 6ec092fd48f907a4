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
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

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
constexpr std::size_t MessageSize = 48;
constexpr std::size_t Message2Size = 56;
constexpr std::size_t StatisticSize = 64;
// Deflated CAN messages take some 10 to 20 bytes of file each; reserving for
// one per 8 bytes rarely falls short.
constexpr qint64 FileBytesPerFrameEstimate = 8;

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

int channelIndexOf(unsigned char const* object)
{
    int const channel = qFromLittleEndian<quint16>(object + 32);
    return channel <= 1 ? 0 : channel - 1;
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
    // Room for the frames the file is likely to hold, so the list does not
    // regrow on the way: an estimate from the file's size, or the count of
    // objects its head claims where that is more (logs of steady traffic
    // deflate to fewer than 8 bytes a frame). The file's size bounds both:
    // the count is believed up to one object per byte of file, whatever it
    // claims. Room reserved beyond what is filled is never touched.
    qint64 const bytes = std::max<qint64>(fileSize, 0);
    qint64 const claimed = lib.objectCount ? qint64(lib.objectCount(handle)) : 0;
    N_Logging::reserveFrames(record.frames, std::max(bytes / FileBytesPerFrameEstimate, std::min(claimed, bytes)));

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
    bool folded = false;
    // Channels beyond what the record holds fold into its last one.
    auto channelOf = [&folded](unsigned char const* object) {
        int const index = channelIndexOf(object);
        if (index <= MaxChannelIndex)
            return quint8(index);
        folded = true;
        return quint8(MaxChannelIndex);
    };
    unsigned char object[StatisticSize];
    while (lib.peekObject(handle, object)) {
        if (qFromLittleEndian<quint32>(object) != NS_PlatformBlf::ObjectSignature)
            break;
        std::uint32_t const type = qFromLittleEndian<quint32>(object + 12);
        std::size_t const size = type == NS_PlatformBlf::TypeCanMessage     ? MessageSize
                                 : type == NS_PlatformBlf::TypeCanMessage2  ? Message2Size
                                 : type == NS_PlatformBlf::TypeCanStatistic ? StatisticSize
                                                                            : 0;
        // Objects of other types, and heads of another version (whose fields
        // lie elsewhere), are passed over by their size.
        if (size == 0 || qFromLittleEndian<quint16>(object + 6) != 1) {
            lib.skipObject(handle, object);
            continue;
        }
        if (!lib.readObjectSecure(handle, object, size))
            continue;
        if (type == NS_PlatformBlf::TypeCanStatistic) {
            NS_Pandrel::RBscanBusinfoChannel info;
            info.srx = qint32(qFromLittleEndian<quint32>(object + 36));
            info.erx = qint32(qFromLittleEndian<quint32>(object + 40));
            info.err = qint32(qFromLittleEndian<quint32>(object + 52));
            info.load = qFromLittleEndian<quint16>(object + 34) / 100;
            info.channel = channelOf(object);
            info.timestamp = microsecondsOf(object);
            record.frames.append(NS_Pandrel::TBscanRawpack(info, NS_Pandrel::BUSINFO_FORMAT_PACKED));
        } else if (object[34] & 0x80) {
            ++remoteFrames; // the record has no place for a remote frame
        } else {
            NS_Pandrel::TBscanRawpack frame;
            std::uint32_t const id = qFromLittleEndian<quint32>(object + 36);
            // Only the 29 identifier bits: a damaged word never turns into a
            // reserved (error or statistics) record.
            frame.id = id & 0x1FFFFFFFu;
            frame.extended = (id & 0x80000000u) != 0;
            frame.channel = channelOf(object);
            frame.direction = (object[34] & 0x0F) ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
            frame.timestamp = microsecondsOf(object);
            frame.dlc = std::min<int>(object[35], 8);
            // A new frame holds 8 zero bytes.
            std::memcpy(frame.data.data(), object + 40, std::size_t(frame.dlc));
            record.frames.append(std::move(frame));
        }
        lib.freeObject(handle, object);
        ++count;
        if (notify && step > 0 && count % step == 0)
            progress(count);
    }
    bool const damaged = lib.streamDamaged && lib.streamDamaged(handle);
    if (notify) {
        progress(count);
        notify->notifyLoadLogFinsihed();
    }
    lib.closeHandle(handle);
    if (folded)
        record.warnings << QCoreApplication::translate("NS_CANDriver::TLogUnifyControl",
                                                       "frames of channels above 256 are read as channel 256");
    if (remoteFrames > 0)
        record.warnings << QCoreApplication::translate("NS_CANDriver::TLogUnifyControl",
                                                       "%1 remote frames are not read: the log record holds no "
                                                       "remote frames")
                               .arg(remoteFrames);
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
    QDateTime const now = QDateTime::currentDateTimeUtc();
    NS_PlatformBlf::BLSystemTime start{};
    start.year = quint16(now.date().year());
    start.month = quint16(now.date().month());
    start.dayOfWeek = quint16(now.date().dayOfWeek() % 7); // Sunday is 0
    start.day = quint16(now.date().day());
    start.hour = quint16(now.time().hour());
    start.minute = quint16(now.time().minute());
    start.second = quint16(now.time().second());
    start.milliseconds = quint16(now.time().msec());
    lib.setMeasurementStartTime(handle, &start);
    lib.setWriteOptions(handle, 6, 0);

    int const total = record.frames.size();
    int const step = notify ? notify->stepOfCsavLogDisplay() : 0;
    if (notify) {
        notify->notifyCsavLogCapacity(total);
        notify->notifyCsavLogProgress(0);
    }
    bool written = true;
    unsigned char object[StatisticSize];
    for (int i = 0; i < total; ++i) {
        NS_Pandrel::TBscanRawpack const& frame = record.frames.at(i);
        std::uint32_t const top = frame.id & 0xE0000000u;
        if (top == 0) {
            putHead(object, Message2Size, NS_PlatformBlf::TypeCanMessage2, frame.timestamp);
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
            putHead(object, StatisticSize, NS_PlatformBlf::TypeCanStatistic, frame.timestamp);
            qToLittleEndian<quint16>(quint16(frame.channel + 1), object + 32);
            qToLittleEndian<quint16>(quint16(info.load * 100), object + 34);
            qToLittleEndian<quint32>(quint32(info.srx + info.stx), object + 36);
            qToLittleEndian<quint32>(quint32(info.erx + info.etx), object + 40);
            qToLittleEndian<quint32>(quint32(info.err), object + 52);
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
