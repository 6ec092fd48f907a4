#pragma once

// Shows a dialog, lets it settle and saves its picture, for the shot
// programs run under Xvfb.

#include <QCoreApplication>
#include <QString>
#include <QWidget>

inline void shoot(QWidget& dialog, QString const& path)
{
    dialog.show();
    dialog.activateWindow();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    dialog.grab().save(path);
}
