#pragma once

// Drives the device configuration dialogs as a user does: fills the rows of
// the framework's input dialog and presses its buttons, and runs the
// application object those dialogs need.

#include "../framework/modalhelper.h"

#include <gvxclass/application.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The framework's classes are matched by the Qt widgets they are made of:
// the test and the library each carry a copy of the framework.

// The text rows of an input dialog, in order.
inline QList<QLineEdit*> textRows(QWidget* dialog)
{
    return dialog->findChildren<QLineEdit*>();
}

// The choice rows of an input dialog, in order.
inline QList<QComboBox*> choiceRows(QWidget* dialog)
{
    return dialog->findChildren<QComboBox*>();
}

inline void pressOk(QWidget* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    buttons->button(QDialogButtonBox::Ok)->click();
}

// Fills the text rows in order and presses OK.
inline void confirmRows(QWidget* dialog, QStringList const& texts)
{
    const QList<QLineEdit*> rows = textRows(dialog);
    QVERIFY(rows.size() >= texts.size());
    for (int i = 0; i < texts.size(); ++i)
        rows.at(i)->setText(texts.at(i));
    pressOk(dialog);
}

inline void rejectModal(QWidget* dialog)
{
    static_cast<QDialog*>(dialog)->reject();
}

// An application object that shows no box: what the framework reports
// through it goes to the test's message catcher, when there is one.
class TForwardingApp : public NS_GvxClass::TApplication
{
public:
    using TApplication::TApplication;

    void showErrMsg(QString const& message, EMsgType type) override
    {
        if (NS_UTLib::TMsgBox* catcher = otherBox())
            catcher->showErrMsg(message, type);
    }
    void showErrMsg(QString const& message, QWidget* parent, EMsgType type) override
    {
        if (NS_UTLib::TMsgBox* catcher = otherBox())
            catcher->showErrMsg(message, parent, type);
    }
    void showInfMsg(QString const& message, QWidget* parent) override
    {
        if (NS_UTLib::TMsgBox* catcher = otherBox())
            catcher->showInfMsg(message, parent);
    }

private:
    NS_UTLib::TMsgBox* otherBox() const
    {
        return NS_UTLib::TMsgBox::s_inst != this ? NS_UTLib::TMsgBox::s_inst : nullptr;
    }
};

// Runs the test object under an application object of a program kind,
// without an option file left from an earlier run.
template <class Test, class App = TForwardingApp>
int runWithProgramKind(int argc, char** argv, unsigned int kind)
{
    QFileInfo const program(QString::fromLocal8Bit(argv[0]));
    QFile::remove(program.absolutePath() + "/" + program.baseName() + ".opt");
    App application(argc, argv, kind, QStringLiteral("test"));
    NS_UTLib::TMsgBox::s_inst = nullptr;
    Test test;
    return QTest::qExec(&test, argc, argv);
}
