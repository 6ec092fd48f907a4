#include <bexwall/logwriter.h>

#include <bexwall/logascformat.h>
#include <bexwall/logbinformat.h>
#include <bexwall/logqztformat.h>

#include <quillon/msgbox.h>

#include <pandrel/bscanrawpack.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace NS_CANDriver {

namespace {

// Names tried after the plain one when a recording started in the same
// second already has it.
constexpr int MaxNameCounter = 999;
// Longest time written records may wait in a buffer.
constexpr int FlushIntervalMs = 1000;

} // namespace

TLoginfProvider::~TLoginfProvider() = default;

// ------------------------------------------------------------ TLogWriter

TLogWriter* TLogWriter::makeLogWriter(EGantrel format, TLoginfProvider const* provider)
{
    switch (int(format)) {
    case 1:
    case 2: return new TLW_qzb(provider);
    case 3: return new TLW_asc(provider);
    default: return new TLW_qzt(provider);
    }
}

TLogWriter::TLogWriter(TLoginfProvider const* provider)
    : m_provider(provider)
{
    // Records sit in the buffers at most a second, also when none follow.
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && app->thread() == QThread::currentThread()) {
        m_flushTimer = std::make_unique<QTimer>();
        m_flushTimer->setInterval(FlushIntervalMs);
        QObject::connect(m_flushTimer.get(), &QTimer::timeout, [this] { flushNow(); });
    }
}

TLogWriter::~TLogWriter() = default;

void TLogWriter::retvRecv(NS_Pandrel::TBscanRawpack const& frame)
{
    if (!isDevValid()) {
        if (m_failed) {
            ++m_dropped;
            return;
        }
        startFile();
        if (!isDevValid()) {
            ++m_dropped;
            return;
        }
    }
    appendLogContext(frame);
    ++m_recordCount;
    if (Q_UNLIKELY(devFailed())) {
        stopOnWriteFailure(true);
        return;
    }
    if (m_sinceFlush.hasExpired(FlushIntervalMs))
        flushNow();
}

void TLogWriter::dispose()
{
    endFile();
    m_failed = false;
    m_dropped = 0;
    m_lastError.clear();
}

void TLogWriter::startFile()
{
    m_recordCount = 0;
    fileClose();
    // The head names the moment the file's first record came, which also
    // names the file.
    QDateTime const now = QDateTime::currentDateTime();
    m_headStart = now;
    QString const dir = m_provider->getLogDir();
    QDir().mkpath(dir);
    QString const base = QStringLiteral("%1/CANLOG_%2").arg(dir, now.toString(QStringLiteral("yyMMdd_hhmmss")));
    QString const suffix = getCsuffix();
    for (int n = 0; n <= MaxNameCounter && !isDevValid(); ++n) {
        m_path = n == 0 ? base + suffix : QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
        fileOpen(m_path);
        if (!isDevValid() && !QFileInfo::exists(m_path))
            break; // not a taken name: the folder refuses new files
    }
    if (!isDevValid()) {
        stopOnFailure(m_path, NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        return;
    }
    appendLogHeadTextual();
    // The head goes to the disk at once: a disk that is full already tells
    // so at the start, and no file is left without a whole head.
    if (!flushDev()) {
        stopOnWriteFailure(false);
        return;
    }
    m_sinceFlush.start();
    if (m_flushTimer)
        m_flushTimer->start();
}

void TLogWriter::stopOnFailure(QString const& message, int kind)
{
    endFile();
    m_failed = true;
    auto const type = NS_UTLib::TMsgBox::EMsgType(kind);
    m_lastError = NS_UTLib::TMsgBox::errMsgText(message, type);
    if (NS_UTLib::TMsgBox::s_inst != nullptr)
        NS_UTLib::TMsgBox::s_inst->postErrMsg(message, type);
}

void TLogWriter::stopOnWriteFailure(bool kept)
{
    QString const cause = devFailureText();
    endFile();
    char const* const what =
        kept ? QT_TRANSLATE_NOOP("NS_CANDriver::TLogWriter",
                                 "%1: recording stopped here; the file keeps what was written before.")
             : QT_TRANSLATE_NOOP("NS_CANDriver::TLogWriter", "%1: recording stopped; no file was kept.");
    if (!kept)
        QFile::remove(m_path);
    stopOnFailure(m_path + QLatin1Char('\n') + QCoreApplication::translate("NS_CANDriver::TLogWriter", what).arg(cause),
                  NS_UTLib::TMsgBox::MSG_SAVE_FAILED);
}

void TLogWriter::flushNow()
{
    if (!isDevValid())
        return;
    if (!flushDev()) {
        stopOnWriteFailure(true);
        return;
    }
    m_sinceFlush.start();
}

void TLogWriter::endFile()
{
    if (m_flushTimer)
        m_flushTimer->stop();
    fileClose();
}

// ----------------------------------------------------------- TLW_textual

TLW_textual::TLW_textual(TLoginfProvider const* provider)
    : TLogWriter(provider)
{
    m_stream.setCodec("UTF-8");
}

TLW_textual::~TLW_textual()
{
    fileClose();
}

bool TLW_textual::isDevValid() const
{
    return m_file != nullptr;
}

void TLW_textual::fileOpen(QString const& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text))
        return;
    m_file = std::move(file);
    m_stream.resetStatus();
    m_stream.setDevice(m_file.get());
}

void TLW_textual::fileClose()
{
    if (!m_file)
        return;
    m_stream.setDevice(nullptr); // flushes the stream's buffer into the file
    m_file->close();
    m_file.reset();
}

bool TLW_textual::flushDev()
{
    m_stream.flush();
    return m_file->flush() && !devFailed();
}

bool TLW_textual::devFailed() const
{
    return m_stream.status() != QTextStream::Ok || m_file->error() != QFileDevice::NoError;
}

QString TLW_textual::devFailureText()
{
    if (!m_file)
        return QString();
    m_file->flush();
    // The stream's own write was cut short and its rest dropped: a line end
    // after the cut line is refused with the reason (or ends that line).
    if (m_file->error() == QFileDevice::NoError) {
        m_file->write("\n", 1);
        m_file->flush();
    }
    return m_file->errorString();
}

// ------------------------------------------------------------ TLW_binary

TLW_binary::TLW_binary(TLoginfProvider const* provider)
    : TLogWriter(provider)
{
    m_stream.setVersion(TLogBINFormat::StreamVersion);
}

TLW_binary::~TLW_binary()
{
    fileClose();
}

bool TLW_binary::isDevValid() const
{
    return m_file != nullptr;
}

void TLW_binary::fileOpen(QString const& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    m_file = std::move(file);
    m_stream.resetStatus();
    m_stream.setDevice(m_file.get());
}

void TLW_binary::fileClose()
{
    if (!m_file)
        return;
    m_stream.setDevice(nullptr);
    m_file->close();
    m_file.reset();
}

bool TLW_binary::flushDev()
{
    return m_file->flush() && !devFailed();
}

bool TLW_binary::devFailed() const
{
    return m_stream.status() != QDataStream::Ok || m_file->error() != QFileDevice::NoError;
}

QString TLW_binary::devFailureText()
{
    if (!m_file)
        return QString();
    m_file->flush();
    return m_file->errorString();
}

// ---------------------------------------------------------- the formats

TLW_qzt::TLW_qzt(TLoginfProvider const* provider)
    : TLW_textual(provider)
{
}

QString TLW_qzt::getCsuffix() const
{
    return QStringLiteral(".qzt");
}

void TLW_qzt::appendLogHeadTextual()
{
    TLogQZTFormat::saveHead(m_stream, provider()->getBrVal(), headStart());
    m_lastTimestamp = -1;
}

void TLW_qzt::appendLogContext(NS_Pandrel::TBscanRawpack const& frame)
{
    m_lastTimestamp = TLogQZTFormat::saveBscanRawpack(m_stream, frame, m_lastTimestamp);
}

TLW_asc::TLW_asc(TLoginfProvider const* provider)
    : TLW_textual(provider)
{
}

QString TLW_asc::getCsuffix() const
{
    return QStringLiteral(".asc");
}

void TLW_asc::appendLogHeadTextual()
{
    TLogASCFormat::saveHead(m_stream, provider()->getBrVal(), headStart());
    m_firstTimestamp.reset();
}

void TLW_asc::appendLogContext(NS_Pandrel::TBscanRawpack const& frame)
{
    // The date line is when the first record came: times count from it (a
    // stamp before the first one is written as 0, as in the own text log).
    if (!m_firstTimestamp)
        m_firstTimestamp = frame.timestamp;
    NS_Pandrel::TBscanRawpack fromFirst(frame);
    fromFirst.timestamp = frame.timestamp > *m_firstTimestamp ? frame.timestamp - *m_firstTimestamp : 0;
    TLogASCFormat::saveBscanRawpack(m_stream, fromFirst);
}

TLW_qzb::TLW_qzb(TLoginfProvider const* provider)
    : TLW_binary(provider)
{
}

QString TLW_qzb::getCsuffix() const
{
    return QStringLiteral(".qzb");
}

void TLW_qzb::appendLogHeadTextual()
{
    TLogBINFormat::saveHead(m_stream, QList<QString>(), provider()->getBrVal(), headStart());
}

void TLW_qzb::appendLogContext(NS_Pandrel::TBscanRawpack const& frame)
{
    TLogBINFormat::saveBscanRawpack(m_stream, frame);
}

} // namespace NS_CANDriver
