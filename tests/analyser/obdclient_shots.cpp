// Writes pictures of the OBD client view after requests to the simulated
// board's ECU (coloured lines of every kind) and of its network options
// dialog, into the folder given as the first argument (default: the
// current folder), to look at by eye:
//   xvfb-run -a obdclient_shots /tmp/shots

#include "shell/commandids.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "views/obdclientdata.h"
#include "views/obdclienttable.h"
#include "views/obdclientview.h"

#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/pixmapbutton.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>

#include "screenshots.h"

using namespace NS_Brastel;

namespace {

N_OBDClient::ROBDClientTask* task(int sid, QByteArray const& optval, QString const& comment, bool functional = false,
                                  bool wanted = true)
{
    auto* out = new N_OBDClient::ROBDClientTask;
    out->sid = quint8(sid);
    out->optval = optval;
    out->comment = comment;
    out->usefid = functional;
    out->rspwant = wanted;
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    NS_GvxClass::TApplication app(argc, argv, 6, QStringLiteral("Trevonix"));
    QString const folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    TSimBench bench(QStringLiteral(ZENDRIP_PATH));
    if (!bench.isPlugged())
        return 1;
    TMainWnd window(&app);
    window.resize(1100, 720);
    window.show();
    // The window's activation gives the trace its focus back: wait for it.
    settle(1500);

    NS_GvxClass::gvx_dispatch_message(CMD_VIEW_OBDCLIENT, true);
    N_OBDClient::ROBDClientData* data = window.obdClientData();
    TOBDClientViewdisplay* view = window.obdClientView();
    data->format = false;
    data->hstid = 0x7E0;
    data->devid = 0x7E8;
    view->refreshOptval();
    // Added through the table, as the user adds them.
    for (N_OBDClient::ROBDClientTask* one :
         {task(0x01, QByteArray::fromHex("00"), QStringLiteral("supported PIDs")),
          task(0x22, QByteArray::fromHex("F190"), QStringLiteral("read VIN by identifier")),
          task(0x04, QByteArray(), QStringLiteral("clear codes")),
          task(0x09, QByteArray::fromHex("02"), QStringLiteral("VIN")),
          task(0x01, QByteArray::fromHex("00"), QStringLiteral("functional"), true),
          task(0x01, QByteArray::fromHex("0C"), QStringLiteral("no answer wanted"), false, false),
          task(0x01, QByteArray::fromHex("60"), QStringLiteral("unsupported PID"))}) {
        view->m_pTVdata->addTask();
        *data->tsklist.last() = *one;
        delete one;
    }
    settle(200);
    NS_GvxClass::gvx_dispatch_message(CMD_DEV_START, true);
    settle(300);
    view->m_pTVdata->selectAll();
    view->slotRequest();
    settle(2500);
    view->makeVisual();
    settle(200);
    bool ok = saveScreen(folder, QStringLiteral("obdclient_view.png"));

    N_OBDClient::TNetoptDialog dialog(data, view);
    dialog.show();
    settle(200);
    ok = saveScreen(folder, QStringLiteral("obdclient_netopt.png")) && ok;
    dialog.close();
    NS_GvxClass::gvx_dispatch_message(CMD_DEV_STOP, true);
    return ok ? 0 : 1;
}
