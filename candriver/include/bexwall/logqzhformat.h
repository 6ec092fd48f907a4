#pragma once

// The adapter-logger log (.qzh): a 40-byte head ("PELWIN", date and time,
// the bit rates of channel indexes 0 and 1, a 16-bit byte sum), the first
// frame's 64-bit time stamp, then one 18-byte record per frame (time since
// the previous record, flags, identifier word, eight data bytes, an 8-bit
// byte sum). Little-endian throughout; only channel indexes 0 and 1 exist
// (every other channel is written as 1).
//
// Loads add to the record (it is not emptied first). A short or damaged head
// gives "log file format is invalid!" and adds nothing; a record with a wrong
// sum is skipped; a trailing fragment ends the load. Saves by path go
// through the safe-save helper: "failed to open log file:" with the path or
// "Failed to write file!", and the old file stays as it was.

#include <bexwall/bexwall_global.h>
#include <bexwall/brval.h>

#include <QDateTime>
#include <QList>
#include <QString>

class QDataStream;

namespace NS_Gantrel {
class TCsavNotifyForward;
class TLoadNotifyForward;
} // namespace NS_Gantrel

namespace NS_Pandrel {
class RBscanRawrecord;
class TBscanRawpack;
} // namespace NS_Pandrel

namespace NS_CANDriver {

class BEXWALL_EXPORT TLogQZHFormat
{
public:
    static constexpr int HeadSize = 40;
    static constexpr int RecordSize = 18;

    virtual ~TLogQZHFormat();

    // The head; the user texts have no place in the format.
    static void saveHead(QDataStream& stream, QList<QString> const& userTexts, TBrVal const& brval,
                         QDateTime const& dateTime);
    // The base time: the first frame's stamp in microseconds.
    static void saveBsts(QDataStream& stream, unsigned long long timestamp);
    // One record, its time measured from `base`, the time a reader has
    // rebuilt for the record before (the base time for the first). Returns
    // the time a reader rebuilds for this one: a stamp before the base is
    // written as 1 µs, a gap beyond 2^32 - 1 µs as that much, and the records
    // after catch up from there.
    static unsigned long long saveBscanRawpack(QDataStream& stream, unsigned long long base,
                                               NS_Pandrel::TBscanRawpack const& frame);

    static QString save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QDataStream& stream,
                        NS_Gantrel::TCsavNotifyForward* notify);
    static QString save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                        NS_Gantrel::TCsavNotifyForward* notify);
    // The filter is not used: the format keeps frames only.
    static QString load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QDataStream& stream,
                        NS_Gantrel::TLoadNotifyForward* notify);
    // Progress: the file size, then (bytes read, records) every step and at
    // the end.
    static QString load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                        NS_Gantrel::TLoadNotifyForward* notify);
};

} // namespace NS_CANDriver
