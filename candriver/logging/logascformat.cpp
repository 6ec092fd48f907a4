/*
 * Saves and loads CAN logs as ASC and CSV text, either as a whole record or frame by frame into a
 * series of files. Whole-record saves pass a head writer and a per-frame line writer to
 * saveFrameBlocks inside N_Logging::saveWholeFile. Whole-record loads clear the record and let a
 * reader from the gantrel library fill it; when the reader stops early, the load throws the text
 * that markCutShort returns. The frame-by-frame form owns a TTextSeries built with the format's
 * extension and head writer, and each save(frame) asks it for a stream, writes one entry and
 * reports it written.
 */
#include <bexwall/logascformat.h>

#include <bexwall/logqztformat.h>

#include "logcommon_p.h"

#include <gantrel/ascformat.h>
#include <gantrel/csvformat.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>

#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <functional>

namespace NS_CANDriver {

namespace {

// Only reports when a notifier is given; the capacity is the number of entries, and progress then
// starts at 0.
void startProgress(NS_Gantrel::TCsavNotifyForward* notify, int count)
{
    if (notify) {
        notify->notifyCsavLogCapacity(count);
        notify->notifyCsavLogProgress(0);
    }
}

// A whole-file save: the head goes through a text stream, then every entry's
// line, which `line(out, frame)` appends to `out` as ASCII bytes, in blocks
// of about a megabyte (no text stream recodes them), with progress reports.
// False when a write fails.
template <typename Line>
bool saveFrameBlocks(QIODevice& device, NS_Pandrel::RBscanRawrecord const& record,
                     NS_Gantrel::TCsavNotifyForward* notify, std::function<void(QTextStream&)> const& head, Line line)
{
    QTextStream stream(&device);
    stream.setCodec("UTF-8");
    head(stream);
    // The head must be flushed before raw block writes start, otherwise bytes still buffered in
    // the stream would end up after the frames.
    stream.flush();
    if (stream.status() != QTextStream::Ok)
        return false;
    int const count = record.frames.size();
    startProgress(notify, count);
    // A step of 0 means no reports during the loop, only the final one; with step 1000 and 2500
    // entries, reports come at 1000, 2000 and 2500.
    int const step = notify ? notify->stepOfCsavLogDisplay() : 0;
    constexpr int Block = 1 << 20;
    QByteArray block;
    // Headroom past the threshold means the line that crosses it usually fits without the buffer
    // growing.
    block.reserve(Block + 4096); // kept through resize(0)
    for (int i = 0; i < count; ++i) {
        if (notify && step > 0 && (i + 1) % step == 0)
            notify->notifyCsavLogProgress(i + 1);
        line(block, record.frames.at(i));
        // A full block is written and emptied as soon as it reaches a megabyte, so memory use
        // stays bounded whatever the record's size.
        if (block.size() >= Block) {
            if (device.write(block) != block.size())
                return false;
            block.resize(0);
        }
    }
    // Writes the last partial block; an empty block writes 0 bytes and still counts as success.
    if (device.write(block) != block.size())
        return false;
    if (notify) {
        notify->notifyCsavLogProgress(count);
        notify->notifyCsavLogFinished();
    }
    return true;
}

} // namespace

// ------------------------------------------------------------------- ASC

void TLogASCFormat::saveHead(QTextStream& stream, TBrVal const& brval, QDateTime const& dateTime)
{
    // Other tools read the date line in English, whatever the user's locale.
    stream << "date " << QLocale::c().toString(dateTime, QStringLiteral("ddd MMM d h:m:s.zzz ap yyyy")) << '\n'
           << "base hex  timestamps absolute\n"
           << "internal events logged\n"
           << "// version 8.2.1\n"
           << "0.000000 Start of measurement\n";
    // One status line per channel in the bit-rate map, numbered from 1: key 0 becomes "CAN 1".
    for (auto it = brval.map().cbegin(); it != brval.map().cend(); ++it)
        stream << "0.000000 CAN " << (it.key() + 1) << " Status:chip status error active\n";
}

void TLogASCFormat::saveUserTextual(QTextStream& stream, QString const& text)
{
    TLogQZTFormat::saveUserTextual(stream, text);
}

void TLogASCFormat::saveBscanRawpack(QTextStream& stream, NS_Pandrel::TBscanRawpack const& frame)
{
    switch (frame.id & 0xE0000000u) {
    case 0xE0000000u: stream << NS_Pandrel::RBscanErrpack(frame).formatToASCFormat(); break;
    case 0x80000000u: stream << NS_Pandrel::RBscanBusinfoChannel(frame).formatToASCFormat(); break;
    default: stream << frame.formatToASCFormat(); break;
    }
    stream << '\n';
}

QString TLogASCFormat::save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                            NS_Gantrel::TCsavNotifyForward* notify)
{
    // The head also writes the record's user texts after the fixed lines.
    auto head = [&](QTextStream& stream) {
        saveHead(stream, brval, record.startTime);
        for (QString const& text : record.userTexts)
            saveUserTextual(stream, text);
    };
    auto line = [](QByteArray& out, NS_Pandrel::TBscanRawpack const& frame) {
        quint32 const kind = frame.id & 0xE0000000u;
        if (kind != 0xE0000000u && kind != 0x80000000u) {
            // Ordinary frames append their ASC line directly as bytes, skipping any text stream.
            frame.appendASCLine(out);
            return;
        }
        // Error frames and bus statistics, seldom: through their own text.
        QString text;
        QTextStream stream(&text);
        saveBscanRawpack(stream, frame);
        stream.flush();
        out += text.toUtf8();
    };
    return N_Logging::saveWholeFile(
        path, [&](QIODevice& device) { return saveFrameBlocks(device, record, notify, head, line); });
}

QString TLogASCFormat::load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                            NS_Gantrel::TLoadNotifyForward* notify)
{
    // An ASC log carries no bit rates: the record gets none, so a log saved
    // from it names none either.
    return N_Logging::loadWholeText(path, [&](QFile& file) {
        // Cleared first, so a reused record holds only this file's content.
        record.clear();
        NS_Gantrel::TASCFormat reader;
        // The filter reaches the reader only as a flag saying whether everything passes.
        reader.process(&record, filter == PASS_LOGFILTER_ALL, &file, notify);
        if (reader.isCutShort())
            throw N_Logging::markCutShort(record);
    });
}

// Each file of the series is opened with the .asc extension and starts with a head written by
// saveHead.
TLogASCFormat::TLogASCFormat(TBrVal const& brval, QString const& baseName, int perFile)
    : m_series(std::make_unique<N_Logging::TTextSeries>(brval, baseName, perFile, QStringLiteral(".asc"),
                                                        &TLogASCFormat::saveHead))
{
}

TLogASCFormat::~TLogASCFormat()
{
    close();
}

bool TLogASCFormat::save(NS_Pandrel::TBscanRawpack const& frame)
{
    bool opened = false;
    // A null stream means there is no file to write into, and the frame is refused.
    QTextStream* stream = m_series->prepare(&opened);
    if (stream == nullptr)
        return false;
    saveBscanRawpack(*stream, frame);
    // Tells the series that one entry went into the current file.
    m_series->written();
    return true;
}

void TLogASCFormat::close()
{
    m_series->close();
}

// ------------------------------------------------------------------- CSV

void TLogCSVFormat::saveHead(QTextStream& stream, TBrVal const& brval, QDateTime const&)
{
    // The CSV head carries only the bit rates of channels 0 and 1; the date is ignored.
    stream << NS_Pandrel::TBscanRawpack::headText()
           << NS_Pandrel::TBscanRawpack::logBitRateText(brval.value(0), brval.value(1));
}

void TLogCSVFormat::saveBscanRawpack(QTextStream& stream, NS_Pandrel::TBscanRawpack const& frame)
{
    // Only ordinary frames (top three id bits clear) are written; error and bus-information
    // entries write nothing, yet save(frame) still returns true and counts them as written.
    if ((frame.id & 0xE0000000u) == 0)
        frame >> stream;
}

QString TLogCSVFormat::save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                            NS_Gantrel::TCsavNotifyForward* notify)
{
    auto head = [&](QTextStream& stream) { saveHead(stream, brval, record.startTime); };
    // The same filter applies to whole-record saves, so a CSV file never holds error or
    // bus-information entries.
    auto line = [](QByteArray& out, NS_Pandrel::TBscanRawpack const& frame) {
        if ((frame.id & 0xE0000000u) == 0)
            frame.appendCSVLine(out);
    };
    return N_Logging::saveWholeFile(
        path, [&](QIODevice& device) { return saveFrameBlocks(device, record, notify, head, line); });
}

QString TLogCSVFormat::load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                            NS_Gantrel::TLoadNotifyForward* notify)
{
    return N_Logging::loadWholeText(path, [&](QFile& file) {
        record.clear();
        NS_Gantrel::TCSVFormat reader;
        reader.process(&record, filter == PASS_LOGFILTER_ALL, &file, notify);
        if (reader.isCutShort())
            throw N_Logging::markCutShort(record);
    });
}

TLogCSVFormat::TLogCSVFormat(TBrVal const& brval, QString const& baseName, int perFile)
    : m_series(std::make_unique<N_Logging::TTextSeries>(brval, baseName, perFile, QStringLiteral(".csv"),
                                                        &TLogCSVFormat::saveHead))
{
}

TLogCSVFormat::~TLogCSVFormat()
{
    close();
}

bool TLogCSVFormat::save(NS_Pandrel::TBscanRawpack const& frame)
{
    bool opened = false;
    QTextStream* stream = m_series->prepare(&opened);
    if (stream == nullptr)
        return false;
    saveBscanRawpack(*stream, frame);
    m_series->written();
    return true;
}

void TLogCSVFormat::close()
{
    m_series->close();
}

} // namespace NS_CANDriver
