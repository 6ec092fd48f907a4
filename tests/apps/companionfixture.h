#pragma once

// What the tests of the MDI companion programs share: the enabled state of
// a command through the window's update route, the frames in the order
// they were made, the menus and tool bar shown, and a window past its ready
// step, with or without the frames its command line opened.

#include <gvxclass/action.h>
#include <gvxclass/centralframe.h>
#include <gvxclass/mainwindow.h>
#include <gvxclass/toolbar.h>
#include <gvxclass/workspace.h>

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QtTest>

#include <memory>

#include "../framework/catchapp.h"
#include "recorderprogram.h"

inline bool enabled(NS_GvxClass::TMainWindow& window, unsigned int id)
{
    NS_GvxClass::TAction* action = NS_GvxClass::TAction::getAction(id);
    window.NS_GvxClass::TMainFrame::update(action);
    return action->isEnabled();
}

// The frames of the class, in the order they were made.
template <class TFrame>
QList<TFrame*> frames(NS_GvxClass::TMainWindow const& window)
{
    QList<TFrame*> found;
    for (QMdiSubWindow* sub : window.getCentralFrame()->workspace()->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* frame = qobject_cast<TFrame*>(sub->widget()))
            found.append(frame);
    }
    return found;
}

inline QStringList menuTitles(NS_GvxClass::TMainWindow const& window)
{
    QStringList titles;
    for (QAction* action : window.menuBar()->actions())
        titles.append(action->text());
    return titles;
}

// The current kind's tool bar that is shown: its title and its commands
// (0 for a separator).
inline QPair<QString, QList<unsigned int>> shownToolBar(NS_GvxClass::TMainWindow const& window)
{
    for (NS_GvxClass::TToolBar* bar : window.getFrmMetaCRT()->listOfToolBar()) {
        if (!bar->isVisibleTo(const_cast<NS_GvxClass::TMainWindow*>(&window)))
            continue;
        QList<unsigned int> ids;
        for (QAction* action : bar->actions()) {
            auto* command = qobject_cast<NS_GvxClass::TAction*>(action);
            ids.append(command && !action->isSeparator() ? command->getCmdID() : 0u);
        }
        return {bar->windowTitle(), ids};
    }
    return {};
}

template <class TWnd>
std::unique_ptr<TWnd> readyWindow()
{
    auto window = std::make_unique<TWnd>(NS_GvxClass::TApplication::inst());
    window->show();
    [&] { QTRY_VERIFY(window->getFrmMetaCRT()); }();
    return window;
}

// A ready window with every frame closed and nothing caught yet.
template <class TWnd, class TFrame>
std::unique_ptr<TWnd> emptyWindow()
{
    auto window = readyWindow<TWnd>();
    for (TFrame* frame : frames<TFrame>(*window))
        window->closeChildFrame(frame);
    [&] { QTRY_VERIFY(window->listOfChildFrameAll().isEmpty()); }();
    auto* app = static_cast<TCatchApp*>(NS_GvxClass::TApplication::inst());
    app->take();
    app->infos.clear();
    return window;
}

// Runs the help command `cmd` with the program's page written beside the
// test program and a desktop opener that ends with `exitCode` (3: no
// desktop), then removes the page; returns the page and the messages shown.
inline QPair<QString, QStringList> helpWithFailingOpener(QString const& program, unsigned int cmd, int exitCode)
{
    auto* app = static_cast<TCatchApp*>(NS_GvxClass::TApplication::inst());
    QString const page =
        QStringLiteral("%1/document/%2/index.html").arg(QCoreApplication::applicationDirPath(), program);
    QDir().mkpath(QFileInfo(page).absolutePath());
    QFile file(page);
    if (file.open(QIODevice::WriteOnly))
        file.write("<html></html>");
    file.close();
    {
        TFakeOpener opener(exitCode);
        NS_GvxClass::TAction::getAction(cmd)->trigger();
        [&] { QTRY_VERIFY(!app->errors.isEmpty()); }();
    }
    QFile::remove(page);
    return {page, app->take()};
}
