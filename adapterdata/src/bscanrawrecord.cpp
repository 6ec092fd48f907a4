/*
 * Holds one log record's metadata, start time and frames. It also keeps a single frame limit
 * shared by all records, capped so that a frame list, its head included, stays below 2 GiB.
 */
#include <pandrel/bscanrawrecord.h>

#include <QCoreApplication>

#include <climits>

namespace NS_Pandrel {

namespace {

// A list's bytes, its head included, stay below 2 GiB.
constexpr int ListFrameLimit = int((INT_MAX - 64) / qint64(sizeof(TBscanRawpack)));

} // namespace

// The limit starts at the size cap; setFrameLimit changes it for every record.
int RBscanRawrecord::s_frameLimit = ListFrameLimit;

RBscanRawrecord::RBscanRawrecord()
    : version(0)
    , appVersion(0)
    , startTime(QDateTime::currentDateTime())
{
}

void RBscanRawrecord::clear()
{
    *this = RBscanRawrecord();
}

QDateTime RBscanRawrecord::correctDatetimeByPickupAdjusted(QVector<TBscanRawpack> const& picked) const
{
    if (frames.isEmpty() || picked.isEmpty())
        return startTime;
    quint64 const first = quint64(frames.first().timestamp);
    quint64 const pickedFirst = quint64(picked.first().timestamp);
    if (pickedFirst < first)
        return startTime;
    // Frame timestamps count microseconds, so the difference is divided by 1000 for milliseconds:
    // a picked first frame 2,500,000 µs after the record's first frame moves the start time by
    // 2500 ms.
    return startTime.addMSecs(qint64((pickedFirst - first) / 1000u));
}

void RBscanRawrecord::setFrameLimit(int limit)
{
    // Zero, a negative value, or anything at or above the cap restores the cap.
    s_frameLimit = limit > 0 && limit < ListFrameLimit ? limit : ListFrameLimit;
}

QString RBscanRawrecord::tooManyFramesText()
{
    return QCoreApplication::translate("NS_Pandrel::RBscanRawrecord",
                                       "log file is too large: a log record holds at most %1 entries")
        .arg(s_frameLimit);
}

} // namespace NS_Pandrel
