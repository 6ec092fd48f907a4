#pragma once

// The own binary log (.qzb): a Qt data stream (version Qt 5.15, big-endian)
// holding a head (magic, head version 2, application name and version, start
// date-time, user texts, bit rates) and then every record's own stream form
// up to the end of the file. Version-1 heads of older files are read too.
// The head's date-time is the moment of the first record (see
// logqztformat.h for how the record's start follows from it).
//
// Loads check each record: a last record cut short (a recording that ended
// abruptly) is left out and the load succeeds; a damaged head, an unknown
// head version or a damaged record gives "log file format is invalid!" with
// the records before it kept. No count stored in the file sizes an
// allocation. Saves go through the safe-save helper (see logqztformat.h for
// the texts).

#include <bexwall/bexwall_global.h>
#include <bexwall/brval.h>

#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QString>

namespace NS_Gantrel {
class TCsavNotifyForward;
class TLoadNotifyForward;
} // namespace NS_Gantrel

namespace NS_Pandrel {
class RBscanRawrecord;
class TBscanRawpack;
} // namespace NS_Pandrel

namespace NS_CANDriver {

class BEXWALL_EXPORT TLogBINFormat
{
public:
    // The data-stream version of the files; both sides set it.
    static constexpr int StreamVersion = QDataStream::Qt_5_15;
    static constexpr qint32 HeadVersion = 2;

    virtual ~TLogBINFormat();

    // The version-2 head; sets the stream's version.
    static void saveHead(QDataStream& stream, QList<QString> const& userTexts, TBrVal const& brval,
                         QDateTime const& dateTime);
    static void saveBscanRawpack(QDataStream& stream, NS_Pandrel::TBscanRawpack const& frame);

    // Saves to a stream (its version is set), "Failed to write file!" when
    // the stream reports a failed write.
    static QString save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QDataStream& stream,
                        NS_Gantrel::TCsavNotifyForward* notify);
    static QString save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                        NS_Gantrel::TCsavNotifyForward* notify);
    // Adds the file's head information and records to the record (it is not
    // emptied first). Progress: the file size, then (bytes read, records)
    // every step and at the end.
    static QString load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QDataStream& stream,
                        NS_Gantrel::TLoadNotifyForward* notify);
    static QString load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                        NS_Gantrel::TLoadNotifyForward* notify);
};

} // namespace NS_CANDriver
