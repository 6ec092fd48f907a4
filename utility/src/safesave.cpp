#include <quillon/safesave.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace NS_UTLib {

namespace {

const char* const kContext = "NS_UTLib::saveFileSafely";

void setReason(QString* reason, QString const& text)
{
    if (reason != nullptr)
        *reason = text;
}

// Why QSaveFile could not open its temporary file beside the target.
QString openFailure(QString const& path, QSaveFile const& file)
{
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    const QString nativeFolder = QDir::toNativeSeparators(folder.absoluteFilePath());
    if (!folder.isDir())
        return QCoreApplication::translate(kContext, "The folder does not exist: %1").arg(nativeFolder);
    if (target.isDir())
        return QCoreApplication::translate(kContext, "A folder stands where the file should be: %1")
            .arg(QDir::toNativeSeparators(target.absoluteFilePath()));
    if (target.exists() && !target.isWritable())
        return QCoreApplication::translate(kContext, "The file is not writable: %1")
            .arg(QDir::toNativeSeparators(target.absoluteFilePath()));
    // The target itself is never written in place, so a folder that forbids
    // new files forbids the save.
    return QCoreApplication::translate(kContext, "The folder is not writable: %1 (%2)")
        .arg(nativeFolder, file.errorString());
}

QString writeFailure(QString const& path, QSaveFile const& file)
{
    return QCoreApplication::translate(kContext, "Failed to write %1: %2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), file.errorString());
}

} // namespace

TSafeSaveFile::TSafeSaveFile() = default;

TSafeSaveFile::~TSafeSaveFile()
{
    cancel();
}

QIODevice* TSafeSaveFile::open(QString const& path, QString* reason)
{
    cancel();
    m_path = path;
    m_file = std::make_unique<QSaveFile>(path);
    // Writing in place would cut the user's file when the write then fails.
    m_file->setDirectWriteFallback(false);
    if (!m_file->open(QIODevice::WriteOnly)) {
        setReason(reason, openFailure(path, *m_file));
        m_file.reset();
        return nullptr;
    }
    return m_file.get();
}

bool TSafeSaveFile::isOpen() const
{
    return m_file != nullptr;
}

bool TSafeSaveFile::commit(QString* reason)
{
    if (!m_file)
        return false;
    // commit() flushes its buffer on close but ignores a failed flush, so
    // content that still sits in the buffer (under 16 KiB) would be lost on
    // a full disk while commit() reports success: flush and check first.
    bool const committed = m_file->flush() && m_file->error() == QFileDevice::NoError && m_file->commit();
    if (!committed) {
        setReason(reason, writeFailure(m_path, *m_file));
        m_file->cancelWriting();
    }
    m_file.reset();
    return committed;
}

void TSafeSaveFile::cancel()
{
    if (!m_file)
        return;
    m_file->cancelWriting();
    m_file.reset();
}

bool saveFileSafely(QString const& path, std::function<bool(QIODevice&)> const& write, QString* reason)
{
    TSafeSaveFile file;
    QIODevice* const device = file.open(path, reason);
    if (device == nullptr)
        return false;
    if (!write(*device)) {
        auto const& saving = static_cast<QSaveFile const&>(*device);
        setReason(reason, saving.error() != QFileDevice::NoError
                              ? writeFailure(path, saving)
                              : QCoreApplication::translate(kContext, "Failed to write %1")
                                    .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        return false; // the destructor drops the temporary file
    }
    return file.commit(reason);
}

bool saveFileSafely(QString const& path, QByteArray const& bytes, QString* reason)
{
    return saveFileSafely(
        path, [&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); }, reason);
}

} // namespace NS_UTLib
