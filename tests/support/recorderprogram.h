#pragma once

// A stand-in for an outside program: a script that appends each of its
// arguments, one a line, to a file, so a test sees exactly the argument
// list the program was started with.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Writes the program `name` into `folder`; returns its path, empty when it
// could not be written.
inline QString writeRecorderProgram(QString const& folder, QString const& name, QString const& out)
{
    QString const path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\nprintf 'started\\n' >> '" + QFile::encodeName(out) +
               "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + QFile::encodeName(out) + "'; done\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The lines the recorder wrote: "started", then one per argument.
inline QStringList recordedLines(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A stand-in that ends at once with `exitCode`, as the desktop's opener does
// on a machine without a desktop; returns its path.
inline QString writeExitingProgram(QString const& folder, QString const& name, int exitCode)
{
    QString const path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\nexit " + QByteArray::number(exitCode) + "\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A desktop opener for a test: while it lives, PATH holds a folder with an
// "xdg-open" that records its arguments into `recorded` (exitCode < 0) or
// ends with `exitCode`, before the rest of PATH. With `alone`, PATH holds
// only an empty folder: there is no opener at all.
class TFakeOpener
{
public:
    explicit TFakeOpener(int exitCode = -1, bool alone = false)
        : m_path(qgetenv("PATH"))
    {
        recorded = m_dir.filePath(QStringLiteral("opened.txt"));
        QString const bin = m_dir.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        if (!alone) {
            if (exitCode < 0)
                writeRecorderProgram(bin, QStringLiteral("xdg-open"), recorded);
            else
                writeExitingProgram(bin, QStringLiteral("xdg-open"), exitCode);
        }
        qputenv("PATH", alone ? QFile::encodeName(bin) : QFile::encodeName(bin) + ':' + m_path);
    }
    ~TFakeOpener() { qputenv("PATH", m_path); }
    TFakeOpener(TFakeOpener const&) = delete;
    TFakeOpener& operator=(TFakeOpener const&) = delete;

    // The arguments the recording opener got, without its "started" line.
    QStringList arguments() const { return recordedLines(recorded).mid(1); }

    QString recorded;

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};
