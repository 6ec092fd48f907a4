#pragma once

// The shared log corpus beside the source tree, and the files of one kind
// found under a folder, for the tests that read every log of a format.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// The corpus's log folder, or empty when the tree has none beside it.
inline QString corpusLogsDir()
{
    QString const source = qEnvironmentVariable("CANSUITE_SOURCE_DIR");
    for (QString const& up : {QStringLiteral("/../shared/corpus/logs"), QStringLiteral("/../../shared/corpus/logs")}) {
        QFileInfo const dir(source + up);
        if (!source.isEmpty() && dir.isDir())
            return dir.canonicalFilePath();
    }
    return QString();
}

// Every file under `folder` (its subfolders first, each in name order) whose
// name ends in `suffix`, in lower or upper case (".blf", ".BLF").
inline QStringList logFilesUnder(QString const& folder, QString const& suffix)
{
    QStringList files;
    QDir const dir(folder);
    for (QString const& entry : dir.entryList({"*"}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        files += logFilesUnder(dir.filePath(entry), suffix);
    for (QString const& name : dir.entryList({"*" + suffix.toLower(), "*" + suffix.toUpper()}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}
