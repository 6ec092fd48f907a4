#pragma once

// What the main-window tests share: an application object that catches the
// window's messages and answers its questions, dialogs driven by name, the
// enabled state of a command through the window's update route, and a
// window past its ready step.

#include "shell/commandids.h"
#include "shell/mainwnd.h"
#include "shell/topdocking.h"

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/mainframe.h>

#include <bexwall/cfgdata.h>

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QtTest>

#include <memory>

#include "../framework/modalhelper.h"

class TTestApp : public NS_GvxClass::TApplication
{
public:
    using TApplication::TApplication;

    void showErrMsg(QString const& message, EMsgType type) override { errors.append(errMsgText(message, type)); }
    void showErrMsg(QString const& message, QWidget*, EMsgType type) override
    {
        errors.append(errMsgText(message, type));
    }
    void showInfMsg(QString const& message, QWidget* parent) override
    {
        infos.append(message);
        if (showInfoBoxes)
            TApplication::showInfMsg(message, parent);
    }
    ECfmResult showCfmMsg(QString const& message, ECfmResult, QWidget*) override
    {
        questions.append(message);
        return answer;
    }
    bool showCfmMsg(QString const& message, QWidget*) override
    {
        questions.append(message);
        return answer == CFM_YES;
    }

    QStringList errors;
    QStringList infos;
    QStringList questions;
    ECfmResult answer = CFM_YES;
    bool showInfoBoxes = false; // information also in the real box, for a test to look at
};

inline TTestApp* testApp()
{
    return static_cast<TTestApp*>(NS_GvxClass::TApplication::inst());
}

// No stored options or configuration, nothing caught, "yes" to every
// question.
inline void resetTestApp()
{
    QDir(QFileInfo(NS_Brastel::TMainWnd::defaultConfigPath()).absolutePath()).removeRecursively();
    testApp()->setOpt(QStringLiteral("Brastel"), QStringLiteral("default"), QVariant());
    testApp()->setOpt(QStringLiteral("Brastel"), QStringLiteral("lastconfig"), QVariant());
    testApp()->errors.clear();
    testApp()->infos.clear();
    testApp()->questions.clear();
    testApp()->answer = NS_UTLib::TMsgBox::CFM_YES;
    testApp()->showInfoBoxes = false;
}

inline QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

inline bool enabled(NS_Brastel::TMainWnd& window, unsigned int id)
{
    NS_GvxClass::TAction* action = NS_GvxClass::TAction::getAction(id);
    window.NS_GvxClass::TMainFrame::update(action);
    return action->isEnabled();
}

// The hardware type as the user would choose it in the top docking, which
// the window copies into its configuration before each start and save.
inline void setHardware(NS_Brastel::TMainWnd& window, unsigned int type)
{
    window.cfgData()->hardParameter.type = type;
    window.topToolDocking()->syncFromConfig();
}

// The window's own title, without the active view's name that the
// framework adds behind it (the ready step opens a view).
inline QString projectTitle(NS_Brastel::TMainWnd const& window)
{
    return window.windowTitle().section(QStringLiteral(" - ["), 0, 0);
}

inline std::unique_ptr<NS_Brastel::TMainWnd> readyWindow()
{
    auto window = std::make_unique<NS_Brastel::TMainWnd>(testApp());
    [&] { QTRY_VERIFY(window->getFrmMetaCRT()); }();
    return window;
}

// Stops the window's device if it runs, then closes the window.
inline void closeWindow(std::unique_ptr<NS_Brastel::TMainWnd>& window)
{
    if (window->isDevStarted())
        NS_GvxClass::gvx_dispatch_message(NS_Brastel::CMD_DEV_STOP, true);
    window.reset();
}

// Each run starts without stored options; the application object is the
// analyser's (kind 6, "Trevonix", version 1.1.0).
#define MAINWND_TEST_MAIN(TestClass, optName)                                                                          \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QFile::remove(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + "/" optName ".opt");                 \
        TTestApp app(argc, argv, 6, QStringLiteral("Trevonix"));                                                       \
        app.setApplicationName(QStringLiteral("Trevonix"));                                                            \
        app.setVersion(1, 1, 0, 0);                                                                                    \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
