#pragma once

// What the programs that take pictures of windows share: letting the
// application run for a while, and saving the whole screen, so that the
// windows of a workspace show too.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

inline void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline bool saveScreen(QString const& folder, QString const& name)
{
    QString const path = QDir(folder).filePath(name);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path)) {
        qWarning("cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}
