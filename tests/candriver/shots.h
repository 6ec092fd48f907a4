#pragma once

// Shows a dialog, lets it settle and saves its picture, for the shot
// programs run under Xvfb.

#include "../framework/modalhelper.h"

#include <QCoreApplication>
#include <QDialog>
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

// Saves the picture of the next modal dialog once it settled, then closes it.
inline void shootNextModal(QString const& path)
{
    onNextModal([path](QWidget* dialog) {
        QTimer::singleShot(200, dialog, [dialog, path] {
            dialog->grab().save(path);
            static_cast<QDialog*>(dialog)->reject();
        });
    });
}
