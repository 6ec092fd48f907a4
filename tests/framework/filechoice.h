#pragma once

// Answers the next file or folder dialog from inside a test.

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QtTest>

#include "modalhelper.h"

// Chooses `choice` in the next file or folder dialog, or cancels it.
inline void chooseInDialog(QString const& choice)
{
    onNextModal([choice](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        QVERIFY(dialog);
        if (choice.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(choice);
        if (auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameEdit->setText(choice);
        static_cast<QDialog*>(dialog)->accept();
    });
}
