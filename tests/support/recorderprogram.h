#pragma once

// A stand-in for an outside program: a script that appends each of its
// arguments, one a line, to a file, so a test sees exactly the argument
// list the program was started with.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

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
