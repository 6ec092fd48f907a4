// The framework's demonstration window, for looking at the style sheets:
//
//     gvx_demo [--colour N] [--shot PREFIX] [--pages]
//
// N is a style colour (0 none, 1 green, 2 blue, 3 purple, 4 gray). With
// --shot the program saves PREFIX.png (the main window tiled),
// PREFIX-menu.png (its window menu opened), PREFIX-cascade.png (the views
// cascaded) and PREFIX-box.png (a message box) once the views are up, and
// ends. With --pages the page-host window shows instead: PREFIX-top.png
// with its top-layer pages, PREFIX.png with a sub-layer page over them.

#include "demowindow.h"

#include <gvxclass/mphcontrol.h>
#include <gvxclass/mphwnd.h>
#include <gvxclass/msgbox.h>

#include <QCommandLineParser>
#include <QTimer>

using namespace NS_GvxClass;

namespace {

// Pages whose sheets the host owns once appended.
class TopPage : public TMphActivity_toplay
{
public:
    // The base gets an empty pixmap. The sheet pointer is kept as given, with no ownership taken
    // here.
    TopPage(QString const& title, QWidget* sheet)
        : TMphActivity_toplay(QPixmap())
        , m_title(title)
        , m_sheet(sheet)
    {
    }
    QString title() const override { return m_title; }
    QWidget* sheet() const override { return m_sheet; }

private:
    QString m_title;
    QWidget* m_sheet;
};

class SubPage : public TMphActivity_sublay
{
public:
    SubPage(QString const& title, QWidget* sheet)
        : m_title(title)
        , m_sheet(sheet)
    {
    }
    QString title() const override { return m_title; }
    QWidget* sheet() const override { return m_sheet; }

private:
    QString m_title;
    QWidget* m_sheet;
};

// Its kind has no menus or tool bars, so only the pages fill the window.
class PageWindow : public TMphWnd
{
public:
    using TMphWnd::TMphWnd;
    TCFrmMeta* makeCFrmMeta() override { return new TCFrmMeta(this); }
};

// The pages are locals whose addresses the window keeps. This is safe only because app.exec() runs
// inside this function, so they outlive the event loop.
int runPages(TApplication& app, QCommandLineParser const& parser, QCommandLineOption const& colour,
             QCommandLineOption const& shot)
{
    PageWindow window(&app);
    window.resize(480, 560);
    TopPage trace(QStringLiteral("Trace"), new demo::Docking(nullptr));
    TopPage settings(QStringLiteral("Settings"), new QLabel(QStringLiteral("Settings")));
    SubPage detail(QStringLiteral("Frame detail"), new QLabel(QStringLiteral("0x18FEF100")));
    window.appendActivity(&trace);
    window.appendActivity(&settings);
    // The top pages are appended first and then the window is told they are finished; the sub page
    // is only appended later from the timer.
    window.notifyActivityAppendFinished();
    window.show();
    // After 50 ms the window is on screen. A --colour value that is not a number gives toInt() 0,
    // which is the no-style colour.
    QTimer::singleShot(50, &window, [&] {
        if (parser.isSet(colour))
            window.styleNotify(static_cast<NS_UTLib::ECssColor>(parser.value(colour).toInt()));
        // This shot is taken before the sub page is appended, so the -top picture shows only the
        // top-layer pages.
        if (parser.isSet(shot))
            window.grab().save(parser.value(shot) + QStringLiteral("-top.png"));
        window.appendActivity(&detail);
        if (parser.isSet(shot)) {
            // After 300 ms the sub page has had time to show; closing the window then lets exec()
            // return.
            QTimer::singleShot(300, &window, [&] {
                window.grab().save(parser.value(shot) + QStringLiteral(".png"));
                window.close();
            });
        }
    });
    return app.exec();
}

// Each step runs in its own nested timer, 200 ms or 300 ms after the one before, so the previous
// change is painted before the next grab.
void saveShots(demo::DemoWindow* window, QString const& prefix)
{
    window->grab().save(prefix + QStringLiteral(".png"));
    TMenu* menu = window->getMenuOfChildList();
    // The menu pops up 40 pixels in from the window's top left corner, mapped to screen
    // coordinates.
    menu->popup(window->mapToGlobal(QPoint(40, 40)));
    QTimer::singleShot(200, window, [window, menu, prefix] {
        menu->grab().save(prefix + QStringLiteral("-menu.png"));
        menu->hide();
        window->getCentralFrame()->cascade();
        QTimer::singleShot(200, window, [window, prefix] {
            window->grab().save(prefix + QStringLiteral("-cascade.png"));
            // This timer is started before the message box is shown, so when it fires it can find
            // the box as the active modal widget, grab it and close it.
            QTimer::singleShot(300, window, [prefix] {
                if (QWidget* box = QApplication::activeModalWidget()) {
                    box->grab().save(prefix + QStringLiteral("-box.png"));
                    box->close();
                }
            });
            TMsgBox::message(QStringLiteral("The adapter is connected."), window);
            // The window closes only after the message call returns.
            window->close();
        });
    });
}

} // namespace

int main(int argc, char** argv)
{
    TApplication app(argc, argv, 0, QStringLiteral("demo"));
    QCoreApplication::setApplicationName(QStringLiteral("GvxDemo"));
    QApplication::setWindowIcon(demo::icon("computer"));

    QCommandLineParser parser;
    QCommandLineOption style(QStringLiteral("colour"), QStringLiteral("style colour 0 to 4"), QStringLiteral("N"));
    QCommandLineOption shot(QStringLiteral("shot"), QStringLiteral("save screenshots and end"),
                            QStringLiteral("PREFIX"));
    QCommandLineOption pages(QStringLiteral("pages"), QStringLiteral("show the page-host window"));
    parser.addOptions({style, shot, pages});
    // process() handles --help and bad options by itself before any window is built.
    parser.process(app);
    // The page host replaces the demo window entirely; the --shot prefix is passed on to it.
    if (parser.isSet(pages))
        return runPages(app, parser, style, shot);

    demo::DemoWindow window(&app);
    window.resize(1000, 640);
    window.show();

    // Everything after showing waits 50 ms, so the window already has its size when the views are
    // tiled.
    QTimer::singleShot(50, &window, [&] {
        if (parser.isSet(style))
            window.styleNotify(static_cast<NS_UTLib::ECssColor>(parser.value(style).toInt()));
        window.openViews();
        window.getCentralFrame()->tileHorizontal();
        // The trace view is made the visual one after tiling, so the shots show its menu and tool
        // bar.
        window.trace->makeVisual();
        app.statusMsghint(QStringLiteral("Ready"));
        app.startPrgDisplay(0, 200, QStringLiteral("Loading"));
        app.updatePrgDisplay(50, false);
        if (parser.isSet(shot))
            QTimer::singleShot(400, &window, [&] { saveShots(&window, parser.value(shot)); });
    });
    return app.exec();
}
