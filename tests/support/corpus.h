#pragma once

// The shared corpus beside the source tree (../shared/corpus, which a clone
// of its own does not have), and the files of one kind found under a folder,
// for the tests that read every DBC file or every log of a format.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// The corpus's folder of one kind ("dbc", "logs"), or empty when the tree
// has none beside it. The tests find the source tree in their environment.
inline QString sharedCorpusDir(QString const& kind, QString const& source = qEnvironmentVariable("CANSUITE_SOURCE_DIR"))
{
    for (QString const& up : {QStringLiteral("/../shared/corpus/"), QStringLiteral("/../../shared/corpus/")}) {
        QFileInfo const dir(source + up + kind);
        if (!source.isEmpty() && dir.isDir())
            return dir.canonicalFilePath();
    }
    return QString();
}

inline QString corpusLogsDir()
{
    return sharedCorpusDir(QStringLiteral("logs"));
}

inline QString corpusDbcDir()
{
    return sharedCorpusDir(QStringLiteral("dbc"));
}

// The reason a test gives when it skips for want of the corpus.
inline QByteArray noSharedCorpus(QString const& kind)
{
    return QStringLiteral("no shared corpus (../shared/corpus/%1 beside the source tree): skipped").arg(kind).toUtf8();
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
