/*
 * Maps raw microsecond timestamps onto wall-clock time of day. start() pairs a QDateTime with the
 * timestamp seen at that moment, and the display methods then format a later timestamp as clock
 * time, seconds since that anchor, or raw seconds. save() and load() store the date, rtc and
 * offset as XML attributes, so a recording can be shown against its original clock later.
 */
#include <quillon/rtcval.h>

#include <quillon/xmlio.h>

#include <QDateTime>
#include <QLocale>

namespace NS_UTLib {

namespace {

QString secondsText(unsigned long long microseconds)
{
    // Three decimals give millisecond resolution: 1500000 microseconds becomes "1.500".
    return QString::number(double(microseconds) / 1000000.0, 'f', 3);
}

} // namespace

TRTCVal::TRTCVal()
    : date(QDate::currentDate())
{
}

void TRTCVal::start(QDateTime const& t, unsigned long long ts)
{
    const QTime time = t.time();
    date = t.date();
    // Time of day in microseconds, with millisecond precision: 01:02:03.004 becomes 3723 * 1000000
    // + 4 * 1000 = 3723004000.
    rtc = (static_cast<unsigned long long>(time.hour()) * 3600 + time.minute() * 60 + time.second()) * 1000000ULL +
          static_cast<unsigned long long>(time.msec()) * 1000;
    offset = ts;
}

QString TRTCVal::getDisplayOfFormatRTC(unsigned long long ts) const
{
    // Clock time is the anchor time plus the microseconds elapsed since offset. Hours are neither
    // wrapped nor padded: a = 3723004000 gives "1:02:03-004", and 25 hours gives "25:00:00-000".
    const unsigned long long a = ts + rtc - offset;
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3-%4")
        .arg(a / 3600000000ULL)
        .arg((a / 60000000ULL) % 60, 2, 10, zero)
        .arg((a / 1000000ULL) % 60, 2, 10, zero)
        .arg((a / 1000ULL) % 1000, 3, 10, zero);
}

QString TRTCVal::getDisplayOfFormatElapsed(unsigned long long ts) const
{
    return secondsText(ts - offset);
}

QString TRTCVal::getDisplayOfFormatOriginal(unsigned long long ts) const
{
    return secondsText(ts);
}

QString TRTCVal::getDateDisplay() const
{
    return QLocale::system().toString(date, QStringLiteral("yyyy/MM/dd,dddd"));
}

QString TRTCVal::getOffsetDisplay() const
{
    return secondsText(offset);
}

void TRTCVal::save(TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    // The date sits in a nested element, and rtc and offset are attributes of the outer tag;
    // load() reads the same layout.
    writer.entry(QStringLiteral("date"));
    writer.setAttr(QStringLiteral("year"), date.year());
    writer.setAttr(QStringLiteral("month"), date.month());
    writer.setAttr(QStringLiteral("day"), date.day());
    writer.exit();
    writer.setAttr(QStringLiteral("rtc"), rtc);
    writer.setAttr(QStringLiteral("offset"), offset);
    writer.exit();
}

void TRTCVal::load(TXmlLoader& loader, QString const& tag)
{
    // A missing tag leaves all three members unchanged.
    if (!loader.entry(tag, TXmlLoader::HINT_SILENT))
        return;
    // A missing attribute reads as empty text, which converts to 0.
    rtc = loader.getAttr(QStringLiteral("rtc"), QString()).toULongLong();
    offset = loader.getAttr(QStringLiteral("offset"), QString()).toULongLong();
    if (loader.entry(QStringLiteral("date"), TXmlLoader::HINT_SILENT)) {
        // Missing date attributes convert to 0, which gives an invalid QDate.
        date = QDate(loader.getAttr(QStringLiteral("year"), QString()).toInt(),
                     loader.getAttr(QStringLiteral("month"), QString()).toInt(),
                     loader.getAttr(QStringLiteral("day"), QString()).toInt());
        loader.exit();
    }
    loader.exit();
}

} // namespace NS_UTLib
