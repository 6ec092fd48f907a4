/*
 * Reads a log file one line at a time for the scanners and gathers what the grammars build into a
 * raw record. initLogProcess resets the reading state and must come before readNextLine. On its
 * first call readNextLine decides how the file is read: through a text stream when it starts with
 * a UTF-16 or UTF-32 byte-order mark, otherwise as UTF-8 in chunks. Either way each line is handed
 * out through lineData and lineLength, ending in one line feed. The append methods store header
 * values and frames in the record and keep frame timestamps from going backwards, while the node
 * list holds the pooled syntax nodes until they are trimmed or freed. Errors are thrown as a
 * QString that carries the row and column.
 */
#include <gantrel/gantrel.h>
#include <gantrel/logast.h>

#include "astpool_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>

#include <climits>
#include <cstring>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace NS_Gantrel {

namespace {

// A large frame list is filled front to back once: taking its memory in
// large pages saves the system thousands of page faults. Only advice.
void adviseLargePages(void* data, size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // Large is 2 MiB. begin rounds the start up to that boundary and end rounds the end down, so
    // only whole large pages inside the buffer get the advice; e.g. data at 0x301000 with 5 MiB
    // gives begin 0x400000 and end 0x800000.
    constexpr uintptr_t Large = uintptr_t(2) << 20;
    uintptr_t const begin = (reinterpret_cast<uintptr_t>(data) + Large - 1) & ~(Large - 1);
    uintptr_t const end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(Large - 1);
    // A buffer that holds no whole aligned large page gives end at or before begin, and no advice
    // is given.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// Drops every carriage return from the bytes; returns the bytes kept.
int dropCarriageReturnsIn(char* data, int size)
{
    char const* const end = data + size;
    // out is where the kept bytes go, starting at the first carriage return; bytes with none are
    // left as they are.
    char* out = static_cast<char*>(std::memchr(data, '\r', size_t(size)));
    if (out == nullptr)
        return size;
    // Each pass moves the run between two carriage returns down over the gap they leave; e.g.
    // "a\rb\rc" (5 bytes) becomes "abc" and 3 is returned.
    for (char const* in = out + 1; in < end;) {
        char const* const next = static_cast<char const*>(std::memchr(in, '\r', size_t(end - in)));
        char const* const stop = next ? next : end;
        std::memmove(out, in, size_t(stop - in));
        out += stop - in;
        in = next ? next + 1 : end;
    }
    return int(out - data);
}

// True when no byte has its high bit set, eight bytes at a time.
bool isAscii(char const* text, int size)
{
    // Every byte is ORed into bits and the high bit of all eight lanes is tested once at the end;
    // memcpy reads the words whatever their alignment.
    quint64 bits = 0;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, text + i, sizeof word);
        bits |= word;
    }
    // The tail of fewer than eight bytes goes into the lowest lane, which the mask also tests.
    for (; i < size; ++i)
        bits |= static_cast<unsigned char>(text[i]);
    return (bits & 0x8080808080808080ull) == 0;
}

int clampToInt(qint64 count)
{
    // The notify methods take int, so a count above INT_MAX is reported as INT_MAX.
    return count > INT_MAX ? INT_MAX : int(count);
}

} // namespace

// --------------------------------------------------------- notify interfaces

TLoadNotifyForward::~TLoadNotifyForward() = default;

int TLoadNotifyForward::stepOfLoadLogDisplay() const
{
    // readNextLine reports progress once every this many lines.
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
    , warnedIdentifier(false)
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
    , device(nullptr)
    , rawPos(0)
    , rawEnd(false)
    , viaStream(false)
    , textStarted(false)
    , peakNodes(0)
    , pool(new TAstPool)
{
}

TGantrel::~TGantrel()
{
    // Nodes go back to the pool before the pool itself is deleted.
    for (TAst const* node : nodes)
        freeAst(node);
    delete pool;
}

void TGantrel::initLogProcess(NS_Pandrel::RBscanRawrecord* record, bool keepNonFrames, QFile* file,
                              TLoadNotifyForward* notify)
{
    // Everything a previous load left is reset, so one reader can load several files in turn.
    this->notify = notify;
    this->record = record;
    this->keepNonFrames = keepNonFrames;
    lastTimestamp = 0;
    // The logs are UTF-8 whatever the machine's locale; a byte-order mark
    // still selects UTF-16 or UTF-32.
    device = file;
    // The stream gets no device until startText finds a UTF-16 or UTF-32 mark.
    stream.setDevice(nullptr);
    viaStream = false;
    textStarted = false;
    rawBuffer.clear();
    rawPos = 0;
    rawEnd = false;
    linePos = 0;
    lineCount = 0;
    charCount = 0;
    lineBuffer.clear();
    lineData = nullptr;
    lineLength = 0;
    finished = false;
    byteArea = false;
    skipLine = false;
    warnedIdentifier = false;
    for (TAst const* node : nodes)
        freeAst(node);
    nodes.clear();
    peakNodes = 0;
    warnedKinds.clear();
    cutShort = false;
    unendedLineNumber = 0;
    streamEndsInLineFeed = true;
    dropCarriageReturns = false;
    record->clear();
    // Room for every frame a file of this size can hold (the writers' frame
    // lines are 32 bytes or longer), so the list is never copied while it
    // grows and a load peaks at little more than its frames; what is never
    // filled is never touched. Bounded by what the list can hold at all.
    qint64 const size = file ? file->size() : 0;
    // Example: a 3,200,000-byte file reserves 100,000 frames; qBound keeps the count between 0 and
    // frameLimit.
    record->frames.reserve(int(qBound<qint64>(0, size / 32, NS_Pandrel::RBscanRawrecord::frameLimit())));
    // The advice covers the whole reserved capacity, since no frame is stored yet.
    adviseLargePages(record->frames.data(), size_t(record->frames.capacity()) * sizeof(NS_Pandrel::TBscanRawpack));
    if (notify) {
        // The capacity is the size in bytes; progress then reports charCount against it.
        notify->notifyLoadLogCapacity(clampToInt(file ? file->size() : 0));
        notify->notifyLoadLogProgress(0, 0);
    }
}

bool TGantrel::readNextLine()
{
    // Once the input has ended, every later call returns false until the next initLogProcess.
    if (finished)
        return false;
    // The encoding is chosen on the first line, so initLogProcess reads nothing from the file.
    if (!textStarted)
        startText();
    bool const more = viaStream ? readLineViaStream() : readLineAsUtf8();
    // The final progress and the finished notice are sent only on the first false.
    if (!more) {
        finished = true;
        if (notify) {
            notify->notifyLoadLogProgress(clampToInt(charCount), clampToInt(lineCount));
            notify->notifyLoadLogFinsihed();
        }
        return false;
    }
    ++lineCount;
    linePos = 0;
    if (notify) {
        int const step = notify->stepOfLoadLogDisplay();
        if (step > 0 && lineCount % step == 0)
            notify->notifyLoadLogProgress(clampToInt(charCount), clampToInt(lineCount));
    }
    return true;
}

// A byte-order mark of UTF-16 or UTF-32 hands the file to a text stream;
// everything else is read as UTF-8 (a UTF-8 mark is dropped), without a
// detour through UTF-16 for each line.
void TGantrel::startText()
{
    // Set first, so a missing device still counts as started and readLineAsUtf8 then returns
    // false.
    textStarted = true;
    if (device == nullptr)
        return;
    // peek leaves the mark in the device, so the stream still sees it and detects the encoding
    // itself.
    QByteArray const head = device->peek(4);
    auto startsWith = [&head](char const* mark, int size) {
        return head.size() >= size && std::memcmp(head.constData(), mark, size_t(size)) == 0;
    };
    // FF FE begins both the UTF-16LE and the UTF-32LE mark; 00 00 FE FF is the UTF-32BE mark.
    if (startsWith("\xff\xfe", 2) || startsWith("\xfe\xff", 2) || startsWith("\x00\x00\xfe\xff", 4)) {
        viaStream = true;
        // Checked before the stream takes the device, because the check seeks and reads the device
        // directly.
        streamEndsInLineFeed = streamTextEndsInLineFeed();
        stream.setDevice(device);
        stream.setCodec(QTextCodec::codecForName("UTF-8"));
        stream.setAutoDetectUnicode(true);
        return;
    }
    if (startsWith("\xef\xbb\xbf", 3))
        device->skip(3);
    // The raw reads run with text mode off and drop carriage returns with dropCarriageReturnsIn;
    // restoreTextMode switches text mode back on.
    if (device->isTextModeEnabled()) {
        device->setTextModeEnabled(false);
        dropCarriageReturns = true;
    }
}

// Whether the last code unit of a UTF-16 or UTF-32 file (its byte-order mark
// still unread) is a line feed. A device that cannot seek counts as ended.
bool TGantrel::streamTextEndsInLineFeed() const
{
    if (device->isSequential())
        return true;
    QByteArray const head = device->peek(4);
    // wide means UTF-32 in either byte order; bigEndian covers FE FF and the 00 00 that begins the
    // UTF-32BE mark.
    bool const wide =
        head.startsWith(QByteArray("\xff\xfe\x00\x00", 4)) || head.startsWith(QByteArray("\x00\x00\xfe\xff", 4));
    bool const bigEndian = head.startsWith("\xfe\xff") || head.startsWith(QByteArray("\x00\x00", 2));
    int const unit = wide ? 4 : 2;
    qint64 const at = device->pos();
    qint64 const size = device->size();
    // The file must hold the mark plus at least one unit; e.g. a 10-byte UTF-16LE file has its
    // last unit read from bytes 8 and 9.
    if (size < at + 2 * unit || !device->seek(size - unit))
        return true;
    QByteArray const last = device->read(unit);
    // The position goes back to the mark, so the stream starts reading from there.
    device->seek(at);
    if (last.size() != unit)
        return true;
    QByteArray lineFeed(unit, '\0');
    // The line feed as one unit: 0A 00 in UTF-16LE, 00 0A in UTF-16BE, 00 00 00 0A in UTF-32BE.
    lineFeed[bigEndian ? unit - 1 : 0] = '\n';
    return last == lineFeed;
}

void TGantrel::restoreTextMode()
{
    if (dropCarriageReturns && device != nullptr)
        device->setTextModeEnabled(true);
    dropCarriageReturns = false;
}

bool TGantrel::readLineViaStream()
{
    if (stream.atEnd())
        return false;
    stream.readLineInto(&line);
    // lineCount + 1 because readNextLine counts the line only after this returns.
    if (!streamEndsInLineFeed && stream.atEnd())
        unendedLineNumber = lineCount + 1;
    // Lines go out as UTF-8 with a line feed appended, the same shape readLineAsUtf8 gives.
    lineBuffer = line.toUtf8();
    lineBuffer.append('\n');
    // charCount counts the line's UTF-16 code units, without the line end.
    charCount += line.size();
    lineData = lineBuffer.data();
    lineLength = lineBuffer.size();
    return true;
}

bool TGantrel::readLineAsUtf8()
{
    if (device == nullptr)
        return false;
    char* begin = nullptr;
    int size = 0;
    // Each pass looks for a line feed in the unread bytes. Without one, the unread tail moves to
    // the front and up to ReadChunk bytes are added, so a line longer than one chunk grows the
    // buffer until its end turns up.
    for (;;) {
        char* const base = rawBuffer.data();
        int const available = rawBuffer.size() - rawPos;
        if (available > 0) {
            if (void const* end = std::memchr(base + rawPos, '\n', size_t(available))) {
                begin = base + rawPos;
                size = int(static_cast<char const*>(end) - begin);
                // rawPos also passes the line feed. The line's bytes stay in rawBuffer until the
                // next refill, and lineData may point into them.
                rawPos += size + 1;
                break;
            }
        }
        if (rawEnd) {
            if (available <= 0)
                return false;
            // The last line has no line feed: it gets one.
            rawBuffer.append('\n');
            unendedLineNumber = lineCount + 1;
            continue;
        }
        rawBuffer.remove(0, rawPos);
        rawPos = 0;
        int const kept = rawBuffer.size();
        rawBuffer.resize(kept + ReadChunk);
        qint64 const got = device->read(rawBuffer.data() + kept, ReadChunk);
        // A read of 0 bytes and a failed read (-1) both end the input.
        if (got <= 0)
            rawEnd = true;
        int fresh = int(got > 0 ? got : 0);
        if (dropCarriageReturns)
            fresh = dropCarriageReturnsIn(rawBuffer.data() + kept, fresh);
        rawBuffer.resize(kept + fresh);
    }
    // Clearing a trailing carriage return here means the line's own bytes never include it.
    if (size > 0 && begin[size - 1] == '\r')
        --size; // a CR LF line end
    if (isAscii(begin, size)) {
        // Handed out where it was read, up to its (only) line feed.
        lineData = begin;
        // When the line ended in CR LF, this writes the line feed over the carriage return; after
        // a plain LF it rewrites the same byte.
        lineData[size] = '\n';
        lineLength = size + 1;
        charCount += size;
    } else {
        // Decoded and encoded again, so damaged sequences read as U+FFFD.
        line = QString::fromUtf8(begin, size);
        lineBuffer = line.toUtf8();
        lineBuffer.append('\n');
        charCount += line.size();
        lineData = lineBuffer.data();
        lineLength = lineBuffer.size();
    }
    return true;
}

void TGantrel::fatal(int row, int column, QString const& text) const
{
    // Row and column are 0-based here and shown 1-based: row 4, column 0 gives "<5,1>" before the
    // text.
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

void TGantrel::refuseTooManyFrames() const
{
    throw NS_Pandrel::RBscanRawrecord::tooManyFramesText();
}

void TGantrel::appendRawpack(NS_Pandrel::TBscanRawpack const& frame)
{
    // A false from appendFrame means the record takes no more frames, and the load stops by
    // exception. The stored copy has its timestamp adjusted, not the argument.
    if (!record->appendFrame(frame))
        refuseTooManyFrames();
    keepTimestampValid(record->frames.last());
}

void TGantrel::appendRawpack(NS_Pandrel::TBscanRawpack&& frame)
{
    if (!record->appendFrame(std::move(frame)))
        refuseTooManyFrames();
    keepTimestampValid(record->frames.last());
}

void TGantrel::leaveOutIdentifier(TAstCANid const* id)
{
    // Only the first out-of-range identifier of a load is reported, with its 1-based line and its
    // value followed by x (extended) or s.
    if (warnedIdentifier)
        return;
    warnedIdentifier = true;
    record->warnings.append(
        QCoreApplication::translate("NS_Gantrel::TGantrel",
                                    "line %1: the identifier %2 lies beyond its kind; frames with such "
                                    "identifiers are left out")
            .arg(id->getTkRow() + 1)
            .arg(id->getNumber()->dump() + (id->isExtended() ? QLatin1Char('x') : QLatin1Char('s'))));
}

void TGantrel::appendErrpack(NS_Pandrel::RBscanErrpack const& error)
{
    // Error entries and statistics entries become frames only when keepNonFrames is set; otherwise
    // they are dropped without a warning.
    if (!keepNonFrames)
        return;
    if (!record->appendFrame(NS_Pandrel::TBscanRawpack(error)))
        refuseTooManyFrames();
    keepTimestampValid(record->frames.last());
}

void TGantrel::appendCstatistics(NS_Pandrel::RBscanBusinfoChannel const& statistics)
{
    if (!keepNonFrames)
        return;
    if (!record->appendFrame(NS_Pandrel::TBscanRawpack(statistics, NS_Pandrel::BUSINFO_FORMAT_PACKED)))
        refuseTooManyFrames();
    keepTimestampValid(record->frames.last());
}

void TGantrel::warnOnce(QString const& kind, QString const& text)
{
    // One warning per kind for the whole load; later warnings of a kind already seen are dropped
    // even when their text differs.
    if (warnedKinds.contains(kind))
        return;
    warnedKinds.insert(kind);
    record->warnings.append(text);
}

qint64 TGantrel::keepTimestampValid(NS_Pandrel::TBscanRawpack& frame)
{
    // A timestamp below the previous one is moved to 10 past it; after 500, a frame stamped 300
    // gets 510.
    if (quint64(frame.timestamp) < lastTimestamp)
        frame.timestamp = qint64(lastTimestamp + 10);
    lastTimestamp = quint64(frame.timestamp);
    return frame.timestamp;
}

void TGantrel::removeCsolvedAst()
{
    // Frees every node except the last two, which move to the front; with fewer than three nodes
    // nothing changes. With five nodes, nodes 3 and 4 become 0 and 1.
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
    // Frees the node added most recently; appendToAstByteArray calls it when a full list refuses
    // an item, so the refused item's node does not stay in the list.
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
