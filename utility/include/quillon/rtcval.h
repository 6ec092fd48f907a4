#pragma once

// The recording time base: ties the adapter's microsecond timestamps to the
// wall clock at the start of a recording and turns timestamps into the texts
// of a time axis.

#include <quillon/quillon_global.h>

#include <QDate>
#include <QString>

class QDateTime;

namespace NS_UTLib {

class TXmlLoader;
class TXmlWriter;

class QUILLON_EXPORT TRTCVal
{
public:
    TRTCVal();

    // Records `t` as the wall-clock time of timestamp `ts`.
    void start(QDateTime const& t, unsigned long long ts);

    // Time of day of `ts`, "h:mm:ss-zzz"; hours go past 23 after midnight.
    QString getDisplayOfFormatRTC(unsigned long long ts) const;
    // Seconds since the start, 3 decimals.
    QString getDisplayOfFormatElapsed(unsigned long long ts) const;
    // The timestamp in seconds, 3 decimals.
    QString getDisplayOfFormatOriginal(unsigned long long ts) const;
    // "yyyy/MM/dd,dddd", the day name in the system locale.
    QString getDateDisplay() const;
    // The start timestamp in seconds, 3 decimals.
    QString getOffsetDisplay() const;

    // The element `tag` inside the writer's current element.
    void save(TXmlWriter& writer, QString const& tag) const;
    // Reads the element `tag` when present; changes nothing when it is absent.
    void load(TXmlLoader& loader, QString const& tag);

    QDate date;                    // calendar date of the start
    unsigned long long rtc = 0;    // time of day at the start, microseconds since midnight
    unsigned long long offset = 0; // timestamp current at the start, microseconds
};

// A marker kept by the real-time oscilloscope control; -1 until it has
// measured something.
struct TTmElapsed
{
    int value = -1;
};

} // namespace NS_UTLib
