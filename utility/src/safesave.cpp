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

bool saveFileSafely(QString const& path, std::function<bool(QIODevice&)> const& write, QString* reason)
{
    QSaveFile file(path);
    // Writing in place would cut the user's file when the write then fails.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        setReason(reason, openFailure(path, file));
        return false;
    }
    // commit() flushes its buffer on close but ignores a failed flush, so
    // content that still sits in the buffer (under 16 KiB) would be lost on
    // a full disk while commit() reports success: flush and check first.
    const bool written = write(file);
    if (!written || !file.flush() || file.error() != QFileDevice::NoError) {
        setReason(reason, written || file.error() != QFileDevice::NoError
                              ? writeFailure(path, file)
                              : QCoreApplication::translate(kContext, "Failed to write %1")
                                    .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setReason(reason, writeFailure(path, file));
        return false;
    }
    return true;
}

bool saveFileSafely(QString const& path, QByteArray const& bytes, QString* reason)
{
    return saveFileSafely(
        path, [&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); }, reason);
}

} // namespace NS_UTLib
