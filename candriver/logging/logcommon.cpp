/*
 * Implements the helpers that the log formats share. The application's name and version come from
 * the NS_GvxClass application object when there is one, and from QCoreApplication otherwise.
 * Whole-file saves run a writer callback inside the safe-save helper and turn the outcome into an
 * empty text or a failure text. Loads run a reader callback and turn a thrown QString or
 * std::bad_alloc into the returned text. TTextSeries writes numbered text files in turn: prepare()
 * opens a file and writes its head, written() counts records, and close() commits or cancels the
 * file once the count reaches the limit.
 */
#include "logcommon_p.h"

#include <gvxclass/application.h>
#include <pandrel/bscanrawrecord.h>
#include <quillon/appversion.h>
#include <quillon/msgbox.h>
#include <quillon/safesave.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace NS_CANDriver {
namespace N_Logging {

QString appName()
{
    if (auto* app = NS_GvxClass::TApplication::inst())
        return app->programName();
    return QCoreApplication::applicationName();
}

QString appVersionText()
{
    if (auto* app = NS_GvxClass::TApplication::inst())
        return app->getVersionOfFormatted();
    // The text head needs a number here: without one the log reads back as
    // damaged.
    QString const version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0.00") : version;
}

double appVersionValue()
{
    if (auto* app = NS_GvxClass::TApplication::inst())
        return NS_UTLib::getAppVerOnlyVal(app->versionWord());
    // Without the application object the version is parsed from QCoreApplication's text, and text
    // that is not a number gives 0.
    return QCoreApplication::applicationVersion().toDouble();
}

qint64 wholeMsOf(qint64 stamp)
{
    // Integer division truncates toward zero, so a negative stamp with a remainder is stepped down
    // once more to round toward minus infinity. For example, -1500 gives ms -1 and remainder -500,
    // so the result is -2, while 1500 gives 1.
    qint64 const ms = stamp / 1000;
    return stamp % 1000 < 0 ? ms - 1 : ms;
}

QDateTime startFromHead(QDateTime const& head, qint64 firstStamp)
{
    // This is the inverse of headOf(): both take the same wholeMsOf() of the first stamp, so a
    // head that is read and then written again comes back unchanged.
    return head.addMSecs(-wholeMsOf(firstStamp));
}

QDateTime headOf(NS_Pandrel::RBscanRawrecord const& record)
{
    if (record.frames.isEmpty())
        return record.startTime;
    return record.startTime.addMSecs(wholeMsOf(record.frames.first().timestamp));
}

QString openFailureText(QString const& path)
{
    return QStringLiteral("failed to open log file:") + path;
}

QString writeFailureText()
{
    return QStringLiteral("Failed to write file!");
}

QString outOfMemoryText()
{
    return QCoreApplication::translate("NS_CANDriver::TLogUnifyControl", "not enough memory to load the log file");
}

QString loadWithinMemory(std::function<QString()> const& load)
{
    try {
        return load();
    } catch (std::bad_alloc const&) {
        return outOfMemoryText();
    }
}

QString saveWholeFile(QString const& path, std::function<bool(QIODevice&)> const& write)
{
    // The flag is set only when saveFileSafely actually calls the writer. A failed save before
    // that point is reported as failing to open the path, and a failed save after it is reported
    // as a write failure.
    bool opened = false;
    bool const saved = NS_UTLib::saveFileSafely(path, [&](QIODevice& device) {
        opened = true;
        return write(device);
    });
    if (saved)
        return QString();
    return opened ? writeFailureText() : openFailureText(path);
}

QString saveWholeText(QString const& path, std::function<void(QTextStream&)> const& write)
{
    return saveWholeFile(path, [&](QIODevice& device) {
        QTextStream stream(&device);
        // The codec is set on every stream so the text is UTF-8 whatever the locale's codec is.
        stream.setCodec("UTF-8");
        write(stream);
        // The stream is flushed before its status is read, so errors in text still buffered also
        // fail the save.
        stream.flush();
        return stream.status() == QTextStream::Ok;
    });
}

void reserveFrames(QVector<NS_Pandrel::TBscanRawpack>& frames, qint64 more)
{
    // No more than a list can hold.
    qint64 const wanted =
        qMin(qint64(frames.size()) + qMax<qint64>(more, 0), qint64(NS_Pandrel::RBscanRawrecord::frameLimit()));
    // Capacity is never shrunk, and a list that already has room returns here without any advice
    // to the system.
    if (wanted <= frames.capacity())
        return;
    frames.reserve(int(wanted));
#ifdef MADV_HUGEPAGE
    // The large page size is 2 MiB. "from" is the end of the filled frames rounded up to that
    // size, and "to" is the end of the capacity rounded down, so only whole large pages lying in
    // unfilled room are advised. If the room spans less than one whole page, nothing is advised.
    std::uintptr_t const huge = std::uintptr_t(2) << 20;
    std::uintptr_t const from =
        (reinterpret_cast<std::uintptr_t>(frames.data() + frames.size()) + huge - 1) & ~(huge - 1);
    std::uintptr_t const to = reinterpret_cast<std::uintptr_t>(frames.data() + frames.capacity()) & ~(huge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

QString markCutShort(NS_Pandrel::RBscanRawrecord& record)
{
    QString const text = QCoreApplication::translate("NS_CANDriver::TLogUnifyControl",
                                                     "log file is cut short: every entry before the cut is read");
    // Marking the same record twice keeps one copy of the warning.
    if (!record.warnings.contains(text))
        record.warnings.append(text);
    return text;
}

bool isCutShort(NS_Pandrel::RBscanRawrecord const& record, QString const& loadResult)
{
    // A cut-short load is recognised because its returned text is also one of the record's
    // warnings. An empty result is never a cut.
    return !loadResult.isEmpty() && record.warnings.contains(loadResult);
}

QString loadWholeText(QString const& path, std::function<void(QFile&)> const& read)
{
    QFile file(path);
    // The file opens in text mode, so line endings are translated before `read` sees them.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return openFailureText(path);
    try {
        read(file);
    } catch (QString const& error) {
        return error;
    } catch (std::bad_alloc const&) {
        return outOfMemoryText();
    }
    return QString();
}

TTextSeries::TTextSeries(TBrVal const& brval, QString const& baseName, int perFile, QString const& suffix,
                         HeadWriter head)
    : m_baseName(baseName)
    , m_brval(brval)
    , m_perFile(perFile)
    , m_suffix(suffix)
    , m_head(std::move(head))
{
    m_stream.setCodec("UTF-8");
}

TTextSeries::~TTextSeries()
{
    // A file still open at destruction is committed or cancelled just as an explicit close() would
    // do.
    close();
}

QTextStream* TTextSeries::prepare(bool* opened)
{
    *opened = false;
    if (m_file.isOpen())
        return &m_stream;
    // With base "run", index 0 and suffix ".txt", the name is "run_log0.txt". The index advances
    // even when the open then fails.
    m_name = QStringLiteral("%1_log%2%3").arg(m_baseName).arg(m_fileIndex++).arg(m_suffix);
    QIODevice* const device = m_file.open(m_name);
    if (device == nullptr) {
        if (NS_UTLib::TMsgBox::s_inst != nullptr)
            NS_UTLib::TMsgBox::s_inst->showErrMsg(m_name, NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        return nullptr;
    }
    m_stream.setDevice(device);
    // The head carries the moment the file is opened, not the time of any record.
    m_head(m_stream, m_brval, QDateTime::currentDateTime());
    m_inFile = 0;
    *opened = true;
    return &m_stream;
}

void TTextSeries::written()
{
    ++m_inFile;
    // Once the count reaches perFile the file closes, so the next prepare() opens the next
    // numbered file. A perFile of 0 or less never closes a file here.
    if (m_perFile > 0 && m_inFile >= m_perFile)
        close();
}

bool TTextSeries::close()
{
    if (!m_file.isOpen())
        return true;
    m_stream.flush();
    bool const streamed = m_stream.status() == QTextStream::Ok;
    // The stream is detached before commit or cancel, so it holds no device that is about to be
    // replaced or dropped.
    m_stream.setDevice(nullptr);
    if (!streamed) {
        // A stream error cancels the file, and a failed commit also falls through to the same
        // message.
        m_file.cancel();
    } else if (m_file.commit()) {
        return true;
    }
    if (NS_UTLib::TMsgBox::s_inst != nullptr)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(m_name, NS_UTLib::TMsgBox::MSG_SAVE_FAILED);
    return false;
}

} // namespace N_Logging
} // namespace NS_CANDriver
