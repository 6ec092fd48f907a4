#pragma once

// The two text exchange formats: ASC (absolute times in seconds; a head with
// an English date line and one status line per channel with a bit rate) and
// a comma-separated table of data frames (a column head, the bit rates of the
// first two channels, 0 for a channel without one, one row per data frame;
// error frames and bus statistics are left out).
//
// Whole-file saves go through the safe-save helper: a failed save leaves the
// old file and returns "failed to open log file:" with the path or "Failed to
// write file!". Loads return the reader's error text; the record keeps what
// was read before the error. An ASC file carries no bit rates: a load gives
// the record none.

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

class BEXWALL_EXPORT TLogASCFormat
{
public:
    static void saveHead(QTextStream& stream, TBrVal const& brval, QDateTime const& dateTime);
    static void saveUserTextual(QTextStream& stream, QString const& text);
    static void saveBscanRawpack(QTextStream& stream, NS_Pandrel::TBscanRawpack const& frame);

    static QString save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                        NS_Gantrel::TCsavNotifyForward* notify);
    static QString load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                        NS_Gantrel::TLoadNotifyForward* notify);

    // A series of files "<baseName>_log<n>.asc" of at most `perFile` records
    // each (0 or less: one file).
    TLogASCFormat(TBrVal const& brval, QString const& baseName, int perFile);
    ~TLogASCFormat();
    TLogASCFormat(TLogASCFormat const&) = delete;
    TLogASCFormat& operator=(TLogASCFormat const&) = delete;

    // False when the next file cannot be opened (shown in a message box).
    bool save(NS_Pandrel::TBscanRawpack const& frame);
    void close();

private:
    std::unique_ptr<N_Logging::TTextSeries> m_series;
};

class BEXWALL_EXPORT TLogCSVFormat
{
public:
    // The date-time is not written; the parameter keeps the form of the
    // other formats' head writers.
    static void saveHead(QTextStream& stream, TBrVal const& brval, QDateTime const& dateTimeNotWritten);
    // Writes nothing for an error frame or bus statistics.
    static void saveBscanRawpack(QTextStream& stream, NS_Pandrel::TBscanRawpack const& frame);

    static QString save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                        NS_Gantrel::TCsavNotifyForward* notify);
    static QString load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                        NS_Gantrel::TLoadNotifyForward* notify);

    // A series of files "<baseName>_log<n>.csv".
    TLogCSVFormat(TBrVal const& brval, QString const& baseName, int perFile);
    ~TLogCSVFormat();
    TLogCSVFormat(TLogCSVFormat const&) = delete;
    TLogCSVFormat& operator=(TLogCSVFormat const&) = delete;

    bool save(NS_Pandrel::TBscanRawpack const& frame);
    void close();

private:
    std::unique_ptr<N_Logging::TTextSeries> m_series;
};

} // namespace NS_CANDriver
