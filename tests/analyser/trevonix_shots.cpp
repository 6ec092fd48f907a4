// Writes pictures of the analyser's main window into the folder given as
// the first argument (default: the current folder), to look at by eye: the
// window with its dockings while the simulated board's traffic runs, and
// each of its menus. Run it on a real display or under Xvfb:
//   xvfb-run -a trevonix_shots /tmp/shots

#include "shell/commandids.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"

#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/menu.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QScreen>

using namespace NS_Brastel;

namespace {

void wait(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The whole screen, so that open menus (windows of their own) show too.
void save(QString const& path)
{
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path))
        qWarning() << "could not write" << path;
}

} // namespace

int main(int argc, char** argv)
{
    NS_GvxClass::TApplication app(argc, argv, 6, QStringLiteral("Trevonix"));
    app.setApplicationName(QStringLiteral("Trevonix"));
    app.setVersion(1, 1, 0, 0);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    TSimBench bench(QStringLiteral(ZENDRIP_PATH));
    TMainWnd window(&app);
    window.resize(1280, 800);
    window.show();
    wait(300);
    NS_GvxClass::gvx_dispatch_message(CMD_DEV_START, true);
    wait(2500);
    save(folder + "/window.png");

    int index = 0;
    for (QAction* entry : window.menuBar()->actions()) {
        QMenu* menu = entry->menu();
        if (!menu)
            continue;
        window.menuBar()->setActiveAction(entry);
        menu->popup(window.menuBar()->mapToGlobal(window.menuBar()->actionGeometry(entry).bottomLeft()));
        wait(300);
        save(QStringLiteral("%1/menu%2.png").arg(folder).arg(++index));
        menu->hide();
        wait(100);
    }
    NS_GvxClass::gvx_dispatch_message(CMD_DEV_STOP, true);
    wait(200);
    return 0;
}
