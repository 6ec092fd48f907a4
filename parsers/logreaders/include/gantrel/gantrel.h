#pragma once

// The common base of the text-log readers and the progress interfaces of log
// loading and saving.
//
// A reader fills an NS_Pandrel::RBscanRawrecord from an opened file, one line
// at a time and with constant memory beside the record. The first input its
// grammar does not accept ends the run: process() throws a QString
// "<line,column>message" (1-based line, 1-based byte column of the offending
// token). Everything read before the failing line stays in the record.
// Damage in the input's last line is where the file was cut (a crash or a
// full disk cuts a log anywhere): the run ends there without an error and
// isCutShort() says so (each reader's header tells what damage is the cut).
// A file with more entries than a record holds is refused with
// RBscanRawrecord::tooManyFramesText(), thrown like an error.

#include <gantrel/gantrel_global.h>

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/bscanrawrecord.h>

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QTextStream>

#include <vector>

class QFile;
class QIODevice;

namespace NS_Gantrel {

class TAst;
class TAstCANid;
class TAstPool;

// The value and location slots a scanner fills for each token: a node (or
// none) and the token's place (lines from 1, columns from 0 in bytes).
using YYSTYPE = TAst*;
struct YYLTYPE
{
    int first_line;
    int first_column;
    int last_line;
    int last_column;
};

// Progress of log loading.
class GANTREL_EXPORT TLoadNotifyForward
{
public:
    virtual ~TLoadNotifyForward();
    // The size of the work (the file's size in bytes), sent once at the start.
    virtual void notifyLoadLogCapacity(int capacity) = 0;
    // Characters (UTF-16 units, line ends not counted) and lines read so far.
    // Counts beyond the int range are reported as INT_MAX.
    virtual void notifyLoadLogProgress(int chars, int lines) = 0;
    // The input is exhausted.
    virtual void notifyLoadLogFinsihed() = 0;
    // Lines between two progress notifications; 0 or less: none in between.
    virtual int stepOfLoadLogDisplay() const;
};

// Progress of log saving.
class GANTREL_EXPORT TCsavNotifyForward
{
public:
    virtual ~TCsavNotifyForward();
    virtual void notifyCsavLogCapacity(int capacity) = 0;
    virtual void notifyCsavLogProgress(int progress) = 0;
    virtual void notifyCsavLogFinished() = 0;
    virtual int stepOfCsavLogDisplay() const;
};

class GANTREL_EXPORT TGantrel
{
public:
    TGantrel();
    virtual ~TGantrel();
    TGantrel(TGantrel const&) = delete;
    TGantrel& operator=(TGantrel const&) = delete;

    // Empties the record and reads the whole file into it. With keepNonFrames
    // false, error frames and bus statistics are left out. Returns 0 when the
    // whole file was accepted; throws the error text otherwise.
    virtual int process(NS_Pandrel::RBscanRawrecord* record, bool keepNonFrames, QFile* file,
                        TLoadNotifyForward* notify) = 0;
    // The next token of this reader's scanner.
    virtual int bsn_next_token(YYSTYPE* value, YYLTYPE* location) = 0;

    // ---- used by the scanners, the grammars and the syntax-tree nodes ----

    // The character feed: the next byte of the current line (every line ends
    // in one line feed, whatever the file used), or -1 at the end of input.
    int flx_next_char()
    {
        if (linePos < lineLength) {
            char& c = lineData[linePos++];
            if (Q_UNLIKELY(skipLine)) {
                if (c == '\n')
                    skipLine = false;
                else
                    c = ' ';
            }
            return static_cast<unsigned char>(c);
        }
        return readNextLine() ? flx_next_char() : -1;
    }
    // Hands out the rest of the current line at once (as flx_next_char would,
    // byte by byte).
    void feedRestOfLine()
    {
        if (Q_UNLIKELY(skipLine)) {
            while (linePos < lineLength)
                flx_next_char();
        } else {
            linePos = lineLength;
        }
    }
    // The current line and how far the feed has handed it out.
    char const* currentLine() const { return lineData; }
    int fedCount() const { return linePos; }
    int lineSize() const { return lineLength; }

    // Throws "<row + 1,column + 1>text".
    [[noreturn]] void fatal(int row, int column, QString const& text) const;

    void appendFormatVersion(double version);
    void appendAppinfo(QString const& name, double version);
    void appendDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
    void appendUserTextual(QString const& text);
    void appendBrVal(int channel, unsigned int bitRate);
    void appendRawpack(NS_Pandrel::TBscanRawpack const& frame);
    void appendRawpack(NS_Pandrel::TBscanRawpack&& frame);
    void appendErrpack(NS_Pandrel::RBscanErrpack const& error);
    void appendCstatistics(NS_Pandrel::RBscanBusinfoChannel const& statistics);
    // A warning of the load into the record's warnings, only the first of
    // each kind.
    void warnOnce(QString const& kind, QString const& text);
    // The input ended inside an entry: everything before it was read.
    void setCutShort() { cutShort = true; }
    bool isCutShort() const { return cutShort; }
    // The number (from 1) of the input's last line when it has no line end,
    // once the feed has handed that line out; 0 otherwise.
    qint64 unendedLine() const { return unendedLineNumber; }
    // Leaves out the frame of the current line, whose identifier lies beyond
    // its kind; warns at the first such line of a file.
    void leaveOutIdentifier(TAstCANid const* id);
    // Keeps the record's stamps from running backwards; returns the stamp.
    qint64 keepTimestampValid(NS_Pandrel::TBscanRawpack& frame);

    // Node bookkeeping: every node is registered here and owned by the reader.
    void appendAst(TAst const* node)
    {
        nodes.push_back(node);
        if (int(nodes.size()) > peakNodes)
            peakNodes = int(nodes.size());
    }
    // Frees all but the two newest nodes (the finished line's and the
    // look-ahead token that may already belong to the next line).
    void removeCsolvedAst();
    // Frees the newest node at once (a list item beyond what any line uses).
    void dropNewestAst();
    int astCount() const { return int(nodes.size()); }
    // The most nodes alive at once during the last run.
    int peakAstCount() const { return peakNodes; }
    TAstPool& astPool() { return *pool; }

    // Scanner state shared with the grammar.
    void setByteArea(bool on) { byteArea = on; }
    bool isByteArea() const { return byteArea; }
    // The rest of the current line reaches the scanner as blanks. A line whose
    // end the scanner has already seen is not touched, nor is the next one.
    // Bytes already fed from `from` on are blanked as well.
    void skipRestOfLine(int from)
    {
        for (int i = from; i < linePos; ++i)
            if (lineData[i] != '\n')
                lineData[i] = ' ';
        if (linePos < lineLength)
            skipLine = true;
    }
    bool keepsNonFrames() const { return keepNonFrames; }

protected:
    void initLogProcess(NS_Pandrel::RBscanRawrecord* record, bool keepNonFrames, QFile* file,
                        TLoadNotifyForward* notify);

    // A UTF-8 file open in text mode is read as it is, and the reader drops
    // its carriage returns itself (as the device would, at a fraction of
    // the cost). The guard gives the device its text mode back when the run
    // ends, also when it throws.
    class RTextModeGuard
    {
    public:
        explicit RTextModeGuard(TGantrel& reader)
            : reader(reader)
        {
        }
        ~RTextModeGuard() { reader.restoreTextMode(); }
        RTextModeGuard(RTextModeGuard const&) = delete;
        RTextModeGuard& operator=(RTextModeGuard const&) = delete;

    private:
        TGantrel& reader;
    };
    void restoreTextMode();

private:
    bool readNextLine();
    void startText();
    bool readLineViaStream();
    bool readLineAsUtf8();
    bool streamTextEndsInLineFeed() const;
    void freeAst(TAst const* node);
    [[noreturn]] void refuseTooManyFrames() const;

    bool byteArea;
    bool skipLine;
    bool warnedIdentifier;
    bool keepNonFrames;
    int linePos;
    QByteArray lineBuffer;
    QTextStream stream;
    TLoadNotifyForward* notify;
    qint64 lineCount;
    qint64 charCount;
    quint64 lastTimestamp;
    std::vector<TAst const*> nodes;
    NS_Pandrel::RBscanRawrecord* record;
    QSet<QString> warnedKinds;
    bool cutShort = false;
    qint64 unendedLineNumber = 0;
    bool streamEndsInLineFeed = true; // the text stream's file ends in a line end

    QString line;         // the line as read, reused
    char* lineData;       // the current line: in rawBuffer, or in lineBuffer when recoded
    int lineLength;       // lineBuffer's size
    bool finished;        // the end of input has been reported
    QIODevice* device;    // the caller's file
    QByteArray rawBuffer; // bytes read from it, not yet handed out as lines
    int rawPos;
    bool rawEnd;
    bool viaStream;                   // UTF-16 or UTF-32: decoded by the text stream
    bool dropCarriageReturns = false; // the device's text mode is off for the run
    bool textStarted;
    static constexpr int ReadChunk = 1 << 16;
    int peakNodes;
    TAstPool* pool;
};

} // namespace NS_Gantrel
