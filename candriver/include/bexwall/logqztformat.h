#pragma once

// The own text log (.qzt): a head ("###PELWIN", version, application, date,
// one "# brval" line per channel with a bit rate), optional user text lines,
// the base-time line "# bsts" before the first record, then one line per
// record with its time relative to the record before it. The head's date is
// the moment of the first record, whose stamp counts from the adapter's
// start: a load takes the head less that stamp as the record's start (the
// moment of stamp 0), a save writes the start plus it.
//
// Whole-file saves go through the safe-save helper: a failed save leaves the
// old file and returns "failed to open log file:" with the path or "Failed to
// write file!". Loads return the reader's error text; the record keeps what
// was read before the error.

#include <bexwall/bexwall_global.h>
#include <bexwall/brval.h>

#include <QDateTime>
#include <QString>

#include <memory>

class QTextStream;

namespace NS_Gantrel {
class TCsavNotifyForward;
class TLoadNotifyForward;
} // namespace NS_Gantrel

namespace NS_Pandrel {
class RBscanRawrecord;
class TBscanRawpack;
} // namespace NS_Pandrel

namespace NS_CANDriver {

namespace N_Logging {
class TTextSeries;
}

class BEXWALL_EXPORT TLogQZTFormat
{
public:
    // Head lines up to the bit rates.
    static void saveHead(QTextStream& stream, TBrVal const& brval, QDateTime const& dateTime);
    // "## <text> ".
    static void saveUserTextual(QTextStream& stream, QString const& text);
    // One record line; with a negative `base` the "# bsts" line with the
    // record's own stamp comes first. Returns the base of the next record:
    // the time a reader rebuilds for this one. A stamp earlier than the base
    // prints 0 and leaves the base where it was, so a backward stamp does not
    // shift the records after it.
    static qint64 saveBscanRawpack(QTextStream& stream, NS_Pandrel::TBscanRawpack const& frame, qint64 base);

    static QString save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                        NS_Gantrel::TCsavNotifyForward* notify);
    static QString load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                        NS_Gantrel::TLoadNotifyForward* notify);

    // A series of files "<baseName>_log<n>.qzt", each with its own head and
    // at most `perFile` records (0 or less: one file).
    TLogQZTFormat(TBrVal const& brval, QString const& baseName, int perFile);
    ~TLogQZTFormat();
    TLogQZTFormat(TLogQZTFormat const&) = delete;
    TLogQZTFormat& operator=(TLogQZTFormat const&) = delete;

    // False when the next file cannot be opened (shown in a message box; the
    // record is not written and the next call tries the next number).
    bool save(NS_Pandrel::TBscanRawpack const& frame);
    void close();

private:
    std::unique_ptr<N_Logging::TTextSeries> m_series;
    qint64 m_lastTimestamp = -1;
};

} // namespace NS_CANDriver
