// Writes pictures of the log configuration view, the tool launcher view,
// the bit-rate detection dialog during a detection, the real-time
// oscilloscope with live curves of the simulated board and the
// CAN-database view, into the folder given as the first argument (default:
// the current folder), to look at by eye:
//   xvfb-run -a views_shots /tmp/shots

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "shell/topdocking.h"
#include "views/brvaldetectdialog.h"
#include "views/oscrtvalcontrol.h"

#include <bexwall/apvdetail.h>
#include <bexwall/brvaldetect.h>
#include <bexwall/candataid.h>
#include <bexwall/cfgdata.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "screenshots.h"

using namespace NS_Brastel;
using NS_GvxClass::gvx_dispatch_message;

int main(int argc, char** argv)
{
    NS_GvxClass::TApplication app(argc, argv, 6, QStringLiteral("Trevonix"));
    QString const folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    TSimBench bench(QStringLiteral(ZENDRIP_PATH));
    if (!bench.isPlugged())
        return 1;
    QTemporaryDir dir;
    QString const dbc = dir.filePath(QStringLiteral("board.dbc"));
    {
        QFile file(dbc);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // Names no nodes: the import shows no note over the window.
        file.write("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_:\n\n"
                   "BO_ 288 Counter: 8 Vector__XXX\n"
                   " SG_ Low : 0|8@1+ (1,0) [0|255] \"\" Vector__XXX\n"
                   " SG_ High : 8|8@1+ (1,0) [0|255] \"\" Vector__XXX\n\n"
                   "BO_ 2364539904 Engine: 8 Vector__XXX\n"
                   " SG_ Count : 0|16@1+ (1,0) [0|65535] \"n\" Vector__XXX\n");
    }
    TMainWnd window(&app);
    window.resize(1200, 760);
    // The bench's two-channel adapter, so that both channels show traffic.
    window.cfgData()->hardParameter.type = 2;
    window.topToolDocking()->syncFromConfig();
    window.show();
    settle(1500);
    window.devControl()->loadAutoFormat(dbc);
    bool ok = true;

    gvx_dispatch_message(CMD_VIEW_CONFIG, true);
    settle(300);
    ok = saveScreen(folder, QStringLiteral("config_view.png")) && ok;

    gvx_dispatch_message(CMD_VIEW_UTILITY, true);
    settle(300);
    ok = saveScreen(folder, QStringLiteral("utility_view.png")) && ok;

    // A detection on the board's bus, pictured once it found the rate.
    QTimer::singleShot(300, [] {
        if (auto* dialog = qobject_cast<TBrvalDetectDialog*>(QApplication::activeModalWidget()))
            dialog->m_pBrvalDetectControl->m_pBNDetect->click();
    });
    QTimer::singleShot(15000, [&] {
        ok = saveScreen(folder, QStringLiteral("brval_detect.png")) && ok;
        // The box that tells the rate found, then the dialog.
        for (int i = 0; i < 3; ++i) {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        }
    });
    gvx_dispatch_message(CMD_BRVAL_DETECT, true);

    // Live curves: two signals of the first channel's counter frame and one
    // of the second channel's extended frame.
    NS_CANDriver::TPoolPhyvalDetail* db = window.devControl()->poolPhyvalDetail();
    for (auto [id, extended, channel] : {std::tuple{0x120u, false, 0}, std::tuple{0x0CF00400u, true, 1}}) {
        NS_CANDriver::TCANdataID const* message = db->findByCANid(id, extended);
        for (int i = 0; message && i < message->count(); ++i)
            NS_GvxClass::gvx_dispatch_message_ext(
                new NS_CANDriver::TApvDetail(message->at(i), message, channel, NS_Pandrel::CANMSG_DRCT_RX, true),
                CMD_ADD_TO_OSCRTVAL);
    }
    gvx_dispatch_message(CMD_DEV_START, true);
    settle(4000);
    ok = saveScreen(folder, QStringLiteral("oscrtval_view.png")) && ok;
    gvx_dispatch_message(CMD_DEV_STOP, true);

    gvx_dispatch_message(CMD_VIEW_CANDB, true);
    settle(500);
    ok = saveScreen(folder, QStringLiteral("candb_view.png")) && ok;
    return ok ? 0 : 1;
}
