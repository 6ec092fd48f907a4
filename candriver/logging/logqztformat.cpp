/*
 * Writes CAN frame records as a line-based text log and reads them back. The head is made of '#'
 * lines with the app, the moment and the brval map; user texts follow as '## ' lines, then one
 * line per frame whose time is printed against a running base set by a '# bsts' line. The static
 * save writes a whole record through saveWholeText with progress reports, and load hands the file
 * to TQZTFormat. An instance writes frames one at a time into a series of files that TTextSeries
 * starts with saveHead, and it restarts the base whenever the series opens a new file.
 */
#include <bexwall/logqztformat.h>

#include "logcommon_p.h"

#include <gantrel/qztformat.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>

#include <QFile>
#include <QTextStream>

namespace NS_CANDriver {

void TLogQZTFormat::saveHead(QTextStream& stream, TBrVal const& brval, QDateTime const& dateTime)
{
    // Date and time fields are not zero-padded, so 9:05:03 and 7 ms are written as 9:5:3-7.
    stream << "###PELWIN\n"
           << "# version = 1.0\n"
           << "# app = " << N_Logging::appName() << ',' << N_Logging::appVersionText() << '\n'
           << "# date = " << dateTime.date().year() << '-' << dateTime.date().month() << '-' << dateTime.date().day()
           << ',' << dateTime.time().hour() << ':' << dateTime.time().minute() << ':' << dateTime.time().second() << '-'
           << dateTime.time().msec() << '\n';
    // Map keys count from 0 but are written from 1, so key 0 becomes '# brval,1'.
    for (auto it = brval.map().cbegin(); it != brval.map().cend(); ++it)
        stream << "# brval," << (it.key() + 1) << '=' << it.value() << '\n';
}

void TLogQZTFormat::saveUserTextual(QTextStream& stream, QString const& text)
{
    stream << "## " << text << " \n";
}

qint64 TLogQZTFormat::saveBscanRawpack(QTextStream& stream, NS_Pandrel::TBscanRawpack const& frame, qint64 base)
{
    // A negative base means no frame is in this file yet: the first frame's stamp is written as
    // the base, and that frame is printed against it.
    if (base < 0) {
        stream << "# bsts = " << frame.timestamp << '\n';
        base = frame.timestamp;
    }
    // The top three bits of the identifier pick the line form: all three set is an error pack, the
    // top bit alone is a bus-info channel, and anything else is a plain frame.
    switch (frame.id & 0xE0000000u) {
    case 0xE0000000u: stream << NS_Pandrel::RBscanErrpack(frame).formatToQZTFormat(base); break;
    case 0x80000000u: stream << NS_Pandrel::RBscanBusinfoChannel(frame).formatToQZTFormat(base); break;
    default: stream << frame.formatToQZTFormat(base); break;
    }
    stream << '\n';
    // A reader adds the printed difference (0 for a backward stamp) to the
    // time it rebuilt for the record before.
    return frame.timestamp > base ? frame.timestamp : base;
}

QString TLogQZTFormat::save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                            NS_Gantrel::TCsavNotifyForward* notify)
{
    return N_Logging::saveWholeText(path, [&](QTextStream& stream) {
        saveHead(stream, brval, N_Logging::headOf(record));
        int const count = record.frames.size();
        // With step 100 and 250 frames, the progress reported is 0, 100, 200 and 250; a step of 0
        // or less reports only 0 and the count.
        int const step = notify ? notify->stepOfCsavLogDisplay() : 0;
        if (notify) {
            notify->notifyCsavLogCapacity(count);
            notify->notifyCsavLogProgress(0);
        }
        // All user texts are written before the first frame.
        for (QString const& text : record.userTexts)
            saveUserTextual(stream, text);
        qint64 base = -1;
        for (int i = 0; i < count; ++i) {
            if (notify && step > 0 && (i + 1) % step == 0)
                notify->notifyCsavLogProgress(i + 1);
            base = saveBscanRawpack(stream, record.frames.at(i), base);
        }
        if (notify) {
            notify->notifyCsavLogProgress(count);
            notify->notifyCsavLogFinished();
        }
    });
}

QString TLogQZTFormat::load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                            NS_Gantrel::TLoadNotifyForward* notify)
{
    NS_Gantrel::TQZTFormat reader;
    QString const error = N_Logging::loadWholeText(path, [&](QFile& file) {
        record.clear();
        reader.process(&record, filter == PASS_LOGFILTER_ALL, &file, notify);
        if (reader.isCutShort())
            throw N_Logging::markCutShort(record);
    });
    if (reader.hasFirstTimestamp())
        record.startTime = N_Logging::startFromHead(record.startTime, reader.firstTimestamp());
    return error;
}

TLogQZTFormat::TLogQZTFormat(TBrVal const& brval, QString const& baseName, int perFile)
    : m_series(std::make_unique<N_Logging::TTextSeries>(brval, baseName, perFile, QStringLiteral(".qzt"),
                                                        &TLogQZTFormat::saveHead))
{
}

TLogQZTFormat::~TLogQZTFormat()
{
    close();
}

bool TLogQZTFormat::save(NS_Pandrel::TBscanRawpack const& frame)
{
    bool opened = false;
    QTextStream* stream = m_series->prepare(&opened);
    if (stream == nullptr)
        return false;
    // A freshly opened file gets its own '# bsts' line before its first frame.
    if (opened)
        m_lastTimestamp = -1;
    m_lastTimestamp = saveBscanRawpack(*stream, frame, m_lastTimestamp);
    m_series->written();
    return true;
}

void TLogQZTFormat::close()
{
    m_series->close();
}

} // namespace NS_CANDriver
