#include <gantrel/gantrel.h>
#include <gantrel/logast.h>

#include "astpool_p.h"

#include <QFile>
#include <QTextCodec>

#include <climits>

namespace NS_Gantrel {

namespace {

int clampToInt(qint64 count)
{
    return count > INT_MAX ? INT_MAX : int(count);
}

} // namespace

// --------------------------------------------------------- notify interfaces

TLoadNotifyForward::~TLoadNotifyForward() = default;

int TLoadNotifyForward::stepOfLoadLogDisplay() const
{
    return 100;
}

TCsavNotifyForward::~TCsavNotifyForward() = default;

int TCsavNotifyForward::stepOfCsavLogDisplay() const
{
    return 100;
}

// ------------------------------------------------------------------ TGantrel

TGantrel::TGantrel()
    : byteArea(false)
    , skipLine(false)
    , keepNonFrames(false)
    , linePos(0)
    , notify(nullptr)
    , lineCount(0)
    , charCount(0)
    , lastTimestamp(0)
    , record(nullptr)
    , lineData(nullptr)
    , lineLength(0)
    , finished(false)
    , peakNodes(0)
    , pool(new TAstPool)
{
}

TGantrel::~TGantrel()
{
    for (TAst const* node : nodes)
        freeAst(node);
    delete pool;
}

void TGantrel::initLogProcess(NS_Pandrel::RBscanRawrecord* record, bool keepNonFrames, QFile* file,
                              TLoadNotifyForward* notify)
{
    this->notify = notify;
    this->record = record;
    this->keepNonFrames = keepNonFrames;
    lastTimestamp = 0;
    stream.setDevice(file);
    // The logs are UTF-8 whatever the machine's locale; a byte-order mark
    // still selects UTF-16 or UTF-32.
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    stream.setAutoDetectUnicode(true);
    linePos = 0;
    lineCount = 0;
    charCount = 0;
    lineBuffer.clear();
    lineData = nullptr;
    lineLength = 0;
    finished = false;
    byteArea = false;
    skipLine = false;
    for (TAst const* node : nodes)
        freeAst(node);
    nodes.clear();
    peakNodes = 0;
    record->clear();
    if (notify) {
        notify->notifyLoadLogCapacity(clampToInt(file ? file->size() : 0));
        notify->notifyLoadLogProgress(0, 0);
    }
}

bool TGantrel::readNextLine()
{
    if (finished)
        return false;
    if (stream.device() == nullptr || stream.atEnd()) {
        finished = true;
        if (notify) {
            notify->notifyLoadLogProgress(clampToInt(charCount), clampToInt(lineCount));
            notify->notifyLoadLogFinsihed();
        }
        return false;
    }
    stream.readLineInto(&line);
    ++lineCount;
    int const size = line.size();
    // Most log lines are plain ASCII: copy them without an encoder.
    QChar const* chars = line.constData();
    int i = 0;
    lineBuffer.resize(size + 1);
    char* out = lineBuffer.data();
    for (; i < size; ++i) {
        ushort const u = chars[i].unicode();
        if (u >= 0x80)
            break;
        out[i] = char(u);
    }
    if (i < size) {
        lineBuffer = line.toUtf8();
        lineBuffer.append('\n');
    } else {
        out[size] = '\n';
    }
    lineData = lineBuffer.data();
    lineLength = lineBuffer.size();
    linePos = 0;
    charCount += size;
    if (notify) {
        int const step = notify->stepOfLoadLogDisplay();
        if (step > 0 && lineCount % step == 0)
            notify->notifyLoadLogProgress(clampToInt(charCount), clampToInt(lineCount));
    }
    return true;
}

void TGantrel::fatal(int row, int column, QString const& text) const
{
    throw QStringLiteral("<%1,%2>%3").arg(row + 1).arg(column + 1).arg(text);
}

void TGantrel::appendFormatVersion(double version)
{
    record->version = version;
}

void TGantrel::appendAppinfo(QString const& name, double version)
{
    record->appName = name;
    record->appVersion = version;
}

void TGantrel::appendDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    record->startTime.setDate(QDate(year, month, day));
    record->startTime.setTime(QTime(hour, minute, second, msec));
}

void TGantrel::appendUserTextual(QString const& text)
{
    record->userTexts.append(text);
}

void TGantrel::appendBrVal(int channel, unsigned int bitRate)
{
    record->bitRates.insert(channel, bitRate);
}

void TGantrel::appendRawpack(NS_Pandrel::TBscanRawpack const& frame)
{
    record->frames.append(frame);
    keepTimestampValid(record->frames.last());
}

void TGantrel::appendErrpack(NS_Pandrel::RBscanErrpack const& error)
{
    if (!keepNonFrames)
        return;
    record->frames.append(NS_Pandrel::TBscanRawpack(error));
    keepTimestampValid(record->frames.last());
}

void TGantrel::appendCstatistics(NS_Pandrel::RBscanBusinfoChannel const& statistics)
{
    if (!keepNonFrames)
        return;
    record->frames.append(NS_Pandrel::TBscanRawpack(statistics, NS_Pandrel::BUSINFO_FORMAT_PACKED));
    keepTimestampValid(record->frames.last());
}

qint64 TGantrel::keepTimestampValid(NS_Pandrel::TBscanRawpack& frame)
{
    if (quint64(frame.timestamp) < lastTimestamp)
        frame.timestamp = qint64(lastTimestamp + 10);
    lastTimestamp = quint64(frame.timestamp);
    return frame.timestamp;
}

void TGantrel::appendAst(TAst const* node)
{
    nodes.push_back(node);
    if (int(nodes.size()) > peakNodes)
        peakNodes = int(nodes.size());
}

void TGantrel::removeCsolvedAst()
{
    size_t const count = nodes.size();
    if (count < 3)
        return;
    for (size_t i = 0; i + 2 < count; ++i)
        freeAst(nodes[i]);
    nodes[0] = nodes[count - 2];
    nodes[1] = nodes[count - 1];
    nodes.resize(2);
}

void TGantrel::dropNewestAst()
{
    if (nodes.empty())
        return;
    freeAst(nodes.back());
    nodes.pop_back();
}

void TGantrel::freeAst(TAst const* node)
{
    pool->destroy(node);
}

} // namespace NS_Gantrel
