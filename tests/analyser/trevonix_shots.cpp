// Writes pictures of the analyser's main window into the folder given as
// the first argument (default: the current folder), to look at by eye: the
// window with its dockings while the simulated board's traffic runs
// (decoded through a small database), the physical-value view grouped by
// channel with a masked row and bus rows, and each of the menus. Run it on a real display or under Xvfb:
//   xvfb-run -a trevonix_shots /tmp/shots

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "shell/topdocking.h"
#include "views/phyvalitems.h"
#include "views/phyvalview.h"

#include <bexwall/canidkey.h>
#include <bexwall/cfgdata.h>

#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/menu.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>

#include "simframes.h"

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
    // The bench's two-channel adapter, so that both channels show traffic.
    window.cfgData()->hardParameter.type = 2;
    window.topToolDocking()->syncFromConfig();
    window.show();
    wait(300);
    QTemporaryDir dir;
    QFile dbc(dir.filePath("board.dbc"));
    if (dbc.open(QIODevice::WriteOnly)) {
        // Names no nodes: the import shows no note over the window.
        dbc.write("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_:\n\n"
                  "BO_ 288 Counter: 8 Vector__XXX\n SG_ Low : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX\n"
                  " SG_ High : 8|8@1+ (0.5,-10) [-10|117.5] \"degC\" Vector__XXX\n\n"
                  "BO_ 2364539904 Engine: 8 Vector__XXX\n SG_ Count : 0|16@1+ (1,0) [0|65535] \"n\" Vector__XXX\n"
                  " SG_ Mode : 16|2@1+ (1,0) [0|3] \"\" Vector__XXX\n"
                  "VAL_ 2364539904 Mode 0 \"idle\" 1 \"run\" 2 \"fault\" ;\n");
        dbc.close();
        window.devControl()->loadAutoFormat(dbc.fileName());
    }
    NS_GvxClass::gvx_dispatch_message(CMD_DEV_START, true);
    wait(2500);
    save(folder + "/window.png");

    // Grouped by channel, one key masked, bus rows of both channels.
    if (TPhyvalDetailViewdisplay* view = window.phyvalDetailView()) {
        NS_GvxClass::gvx_dispatch_message(TPhyvalDetailViewdisplay::CMD_GROUP_BY_CHANNEL, true);
        view->maskKeys(
            {NS_CANDriver::formatCANidWithDrctAndChannelAndType(0x3A5, false, 1, NS_Pandrel::CANMSG_DRCT_RX)});
        for (int second = 0; second < 3; ++second) {
            bench.twoChannelBoard()->injectFrames(
                {statisticsFrame(0, 480 + second, 20, 0, 23), statisticsFrame(1, 30, 0, 3, 2)});
            wait(400);
        }
        NS_GvxClass::gvx_dispatch_message(TPhyvalDetailViewdisplay::CMD_INC_SORT, true);
        NS_GvxClass::gvx_dispatch_message(TPhyvalDetailViewdisplay::CMD_EXPAND_ITEMS, true);
        if (view->maskItem())
            view->maskItem()->setExpanded(true);
        wait(600);
        save(folder + "/phyval.png");
    }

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
