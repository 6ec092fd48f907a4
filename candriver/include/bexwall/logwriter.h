#pragma once

// The live log writers: while reception runs, every record the host wants
// logged goes to one writer, which starts a new file in the host's log
// folder with the first record after a start ("CANLOG_yyMMdd_hhmmss" and the
// format's suffix, with "_1", "_2", ... added when that name is taken: an
// existing file is never overwritten), writes the format's head and appends
// each record until dispose() or tmntRecv() ends the file.
//
// Every head names the moment the file's first record came. The own text
// and binary logs keep the adapter's time stamps, which count from the
// device's start (their loaders take the head as the first record's moment);
// an ASC log counts its times from its first record, so its date line is when
// recording began and start plus time is when each record came, as other
// tools read it.
//
// What is written reaches the file at least once a second; the head at
// once. A folder that cannot be made or a file that cannot be created, and a
// write error (full disk), end the recording of this start: the file keeps
// what was written, the failure is posted once to the process's message box
// (never a modal box while records arrive) and kept in lastError(), and the
// following records are counted as dropped, without another attempt, until
// the next start. A write error names its cause (the system's text, "No
// space left on device" on a full disk) and says that recording stopped;
// when not even the head could be written the file is removed, so no empty
// or headless log is left behind. Destroying a writer ends its file.
//
// All calls come from the GUI thread.

#include <bexwall/bexwall_global.h>
#include <bexwall/brval.h>

#include <QDataStream>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

#include <memory>
#include <optional>

class QFile;
class QTimer;

namespace NS_Pandrel {
class TBscanRawpack;
}

namespace NS_CANDriver {

// Live log format: own text, own binary, ASC.
enum EGantrel : int {
    GANTREL_QZT = 0,
    GANTREL_QZB = 1,
    GANTREL_ASC = 3,
};

// What the host tells the writers: the folder of the live logs (no trailing
// separator) and the bit rates for the heads.
class BEXWALL_EXPORT TLoginfProvider
{
public:
    virtual ~TLoginfProvider();
    virtual QString getLogDir() const = 0;
    virtual TBrVal getBrVal() const = 0;
};

class BEXWALL_EXPORT TLogWriter
{
public:
    // A new writer without a file, owned by the caller. Format 1 or 2 gives
    // the own binary writer, 3 the ASC writer, anything else the own text
    // writer. The provider must outlive the writer.
    static TLogWriter* makeLogWriter(EGantrel format, TLoginfProvider const* provider);

    virtual EGantrel type() const = 0;
    // Logs one record.
    virtual void retvRecv(NS_Pandrel::TBscanRawpack const& frame);
    // Ends the current file; the next record starts a new one.
    virtual void dispose();
    virtual ~TLogWriter();
    // End of reception: as dispose().
    void tmntRecv() { dispose(); }

    // Whether a file is open.
    virtual bool isDevValid() const = 0;
    virtual QString getCsuffix() const = 0;

    // Records in the current file.
    int recordCount() const { return m_recordCount; }
    // The open file's path, or the last one of this start.
    QString const& currentPath() const { return m_path; }
    // Why this start records nothing more; empty while all is well.
    QString const& lastError() const { return m_lastError; }
    // Records dropped since the start because of a failure.
    qint64 droppedCount() const { return m_dropped; }

protected:
    explicit TLogWriter(TLoginfProvider const* provider);
    TLogWriter(TLogWriter const&) = delete;
    TLogWriter& operator=(TLogWriter const&) = delete;

    // Creates the file (never over an existing one) and attaches it.
    virtual void fileOpen(QString const& path) = 0;
    // Detaches and closes the file; nothing without one.
    virtual void fileClose() = 0;
    virtual void appendLogHeadTextual() = 0;
    virtual void appendLogContext(NS_Pandrel::TBscanRawpack const& frame) = 0;
    // Pushes what is buffered into the file; false on a write error.
    virtual bool flushDev() = 0;
    // Whether a write has failed since the file was opened.
    virtual bool devFailed() const = 0;
    // The system's text for the file's failure. A write cut short leaves
    // only a generic text, so what the file still buffers is pushed once
    // more first: that write fails with the reason.
    virtual QString devFailureText() = 0;

    TLoginfProvider const* provider() const { return m_provider; }
    // The start written into the current file's head: the moment its first
    // record came.
    QDateTime const& headStart() const { return m_headStart; }

private:
    void startFile();
    void stopOnFailure(QString const& message, int kind);
    // Ends the file after a write error and says why; `kept` tells whether
    // the file stays (its head was written) or was removed.
    void stopOnWriteFailure(bool kept);
    void flushNow();
    void endFile();

    TLoginfProvider const* m_provider;
    int m_recordCount = 0;
    bool m_failed = false;
    qint64 m_dropped = 0;
    QString m_path;
    QString m_lastError;
    QDateTime m_headStart;
    QElapsedTimer m_sinceFlush;
    std::unique_ptr<QTimer> m_flushTimer;
};

// Writers of text files.
class BEXWALL_EXPORT TLW_textual : public TLogWriter
{
public:
    ~TLW_textual() override;
    bool isDevValid() const override;

protected:
    explicit TLW_textual(TLoginfProvider const* provider);
    void fileOpen(QString const& path) override;
    void fileClose() override;
    bool flushDev() override;
    bool devFailed() const override;
    QString devFailureText() override;

    QTextStream m_stream;

private:
    std::unique_ptr<QFile> m_file;
};

// Writers of binary files.
class BEXWALL_EXPORT TLW_binary : public TLogWriter
{
public:
    ~TLW_binary() override;
    bool isDevValid() const override;

protected:
    explicit TLW_binary(TLoginfProvider const* provider);
    void fileOpen(QString const& path) override;
    void fileClose() override;
    bool flushDev() override;
    bool devFailed() const override;
    QString devFailureText() override;

    QDataStream m_stream;

private:
    std::unique_ptr<QFile> m_file;
};

class BEXWALL_EXPORT TLW_qzt : public TLW_textual
{
public:
    explicit TLW_qzt(TLoginfProvider const* provider);
    EGantrel type() const override { return GANTREL_QZT; }
    QString getCsuffix() const override;

protected:
    void appendLogHeadTextual() override;
    void appendLogContext(NS_Pandrel::TBscanRawpack const& frame) override;

private:
    qint64 m_lastTimestamp = -1;
};

class BEXWALL_EXPORT TLW_asc : public TLW_textual
{
public:
    explicit TLW_asc(TLoginfProvider const* provider);
    EGantrel type() const override { return GANTREL_ASC; }
    QString getCsuffix() const override;

protected:
    void appendLogHeadTextual() override;
    void appendLogContext(NS_Pandrel::TBscanRawpack const& frame) override;

private:
    // The stamp of the current file's first record, from which its times
    // count.
    std::optional<qint64> m_firstTimestamp;
};

class BEXWALL_EXPORT TLW_qzb : public TLW_binary
{
public:
    explicit TLW_qzb(TLoginfProvider const* provider);
    EGantrel type() const override { return GANTREL_QZB; }
    QString getCsuffix() const override;

protected:
    void appendLogHeadTextual() override;
    void appendLogContext(NS_Pandrel::TBscanRawpack const& frame) override;
};

} // namespace NS_CANDriver
