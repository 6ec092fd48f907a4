#pragma once

// The one way the suite replaces a file: documents, option files,
// configuration files and every later saver go through saveFileSafely.
//
// The new content is written to a temporary file beside the target, flushed
// and checked, and only then renamed over the target; the user's file is
// never opened for writing itself. On any failure (folder not writable, disk
// full, file too large) the target keeps its old content, the temporary file
// is removed, and the reason says why.

#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QSaveFile;

namespace NS_UTLib {

// Replaces the file at `path` with `bytes`. False on any failure, with a
// reason for the user in `reason` when it is not null.
QUILLON_EXPORT bool saveFileSafely(QString const& path, QByteArray const& bytes, QString* reason = nullptr);

// The same for content written in pieces: `write` gets the open temporary
// file and returns false to give up (the target is then left alone).
QUILLON_EXPORT bool saveFileSafely(QString const& path, std::function<bool(QIODevice&)> const& write,
                                   QString* reason = nullptr);

// The same for a file written over a longer time (a series of log files):
// open() makes the temporary file, commit() flushes, checks and renames it
// over the target. Destroyed without a commit, it leaves the target alone.
class QUILLON_EXPORT TSafeSaveFile
{
public:
    TSafeSaveFile();
    ~TSafeSaveFile();
    TSafeSaveFile(TSafeSaveFile const&) = delete;
    TSafeSaveFile& operator=(TSafeSaveFile const&) = delete;

    // The temporary file to write, or null with the reason.
    QIODevice* open(QString const& path, QString* reason = nullptr);
    bool isOpen() const;
    // Replaces the target; false with the reason when anything failed.
    bool commit(QString* reason = nullptr);
    // Gives up: the temporary file goes, the target keeps its content.
    void cancel();

private:
    std::unique_ptr<QSaveFile> m_file;
    QString m_path;
};

} // namespace NS_UTLib
