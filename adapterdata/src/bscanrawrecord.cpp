#include <pandrel/bscanrawrecord.h>

namespace NS_Pandrel {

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
    return startTime.addMSecs(qint64((pickedFirst - first) / 1000u));
}

} // namespace NS_Pandrel
