// Writes a picture of the analyser's transmit view into the folder given as
// the first argument (default: the current folder), to look at by eye:
// items of every kind while the simulated board runs, one send button held
// down (sunken), one item not valid (flat), a periodic item, and an item
// linked to the project database with its signal rows open; then the view's
// Data menu. Run it on a real display or under Xvfb:
//   xvfb-run -a datatx_shots /tmp/shots

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "views/datatxdata.h"
#include "views/datatxmodel.h"
#include "views/datatxview.h"

#include <bexwall/candataid.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/menu.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QtTest>

using namespace NS_Brastel;
using NS_Brastel::N_DataTx::RTrstData;
using NS_Brastel::N_DataTx::TTMdataDetail;

namespace {

void wait(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void save(QString const& path)
{
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path))
        qWarning() << "could not write" << path;
}

RTrstData* item(unsigned int id, int type, bool valid, QByteArray const& payload, QString const& comment)
{
    auto* result = new RTrstData;
    result->id = id;
    result->extended = id > RTrstData::StdIdMax;
    result->type = type;
    result->valid = valid;
    result->payload = payload;
    result->comment = comment;
    return result;
}

NS_CANDriver::TCANdataDetail* signal(QString const& name, int bytePos, int len, double factor, QString const& unit)
{
    auto* result = new NS_CANDriver::TCANdataDetail;
    result->setName(name);
    result->setBytePos(bytePos);
    result->setLen(len);
    result->setLsb(factor);
    result->setUnit(unit);
    return result;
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
    window.resize(1400, 700);
    window.show();
    wait(300);

    auto* engine = new NS_CANDriver::TCANdataID(0x0CF00400, true, QStringLiteral("EEC1"));
    engine->insert(signal(QStringLiteral("EngSpeed"), 3, 16, 0.125, QStringLiteral("rpm")));
    engine->insert(signal(QStringLiteral("EngTorque"), 2, 8, 1, QStringLiteral("%")));
    window.devControl()->poolPhyvalDetail()->insert(engine);
    QList<RTrstData*>& items = window.trstItemList()->items;
    items << item(0x123, RTrstData::TRST_MANUAL, true, QByteArray::fromHex("0102030405060708"), "held down")
          << item(0x124, RTrstData::TRST_MANUAL, false, QByteArray::fromHex("AABB"), "not valid: flat")
          << item(0x18FF0011, RTrstData::TRST_PERIOD, true, QByteArray::fromHex("1122334455667788"), "every 100 ms")
          << item(0x0CF00400, RTrstData::TRST_MANUAL, true, QByteArray::fromHex("00007D401F000000"), "linked")
          << item(0x321, RTrstData::TRST_ON_CAN_RX, true, QByteArray::fromHex("00"), "loaded on_can_rx");
    items[0]->sendCount = 12;
    window.trstItemList()->bindPool(window.devControl()->poolPhyvalDetail());
    NS_GvxClass::gvx_dispatch_message(CMD_VIEW_DATATX, true);
    NS_GvxClass::gvx_dispatch_message(CMD_DEV_START, true);
    wait(300);
    TDataTxViewdisplay* view = window.dataTxView();
    N_DataTx::TTVdataDetail* tree = view->treeView();
    tree->setExpanded(view->model()->index(3, 0), true);
    wait(200);
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualRect(view->model()->index(0, TTMdataDetail::COL_PROPERTY)).center());
    wait(300);
    save(folder + "/datatx.png");
    // The send buttons of the first two rows, four times as large.
    QRect const buttons = tree->visualRect(view->model()->index(0, TTMdataDetail::COL_PROPERTY))
                              .united(tree->visualRect(view->model()->index(1, TTMdataDetail::COL_PROPERTY)));
    tree->viewport()->grab(buttons).scaled(buttons.size() * 4).save(folder + "/datatx_buttons_pressed.png");
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                        tree->visualRect(view->model()->index(0, TTMdataDetail::COL_PROPERTY)).center());
    wait(200);
    tree->viewport()->grab(buttons).scaled(buttons.size() * 4).save(folder + "/datatx_buttons_released.png");

    QMenu* menu = TMainWnd::menuDataTx();
    menu->popup(tree->viewport()->mapToGlobal(QPoint(200, 150)));
    wait(300);
    save(folder + "/datatx_menu.png");
    menu->hide();
    NS_GvxClass::gvx_dispatch_message(CMD_DEV_STOP, true);
    wait(200);
    return 0;
}
