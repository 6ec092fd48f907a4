// Writes pictures of the CAN database edit view into the folder given as
// the first argument, to look at by eye: the view on a multiplexed message,
// its layout grid, the message dialog and the multiplexer dialog.
//   xvfb-run -a candbedit_shots /tmp/shots

#include "candbfixture.h"
#include "shots.h"

#include "../framework/modalhelper.h"

#include <bexwall/candbeditview.h>
#include <bexwall/candbmultipdialog.h>

#include <QApplication>
#include <QDialog>
#include <QDir>

using namespace NS_CANDriver;
using candbfixture::signal;

namespace {

// Grabs the next modal dialog 200 ms after it appears, giving it time to lay out and paint, then
// rejects it so the call that opened it returns. The timer has the dialog as its context, so it
// does not fire if the dialog is destroyed first.
void shootNext(QString const& path)
{
    onNextModal([path](QWidget* dialog) {
        QTimer::singleShot(200, dialog, [dialog, path] {
            dialog->grab().save(path);
            static_cast<QDialog*>(dialog)->reject();
        });
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDir const dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    dir.mkpath(QStringLiteral("."));

    // The units are set first so that rpm, given to speed below, is among them.
    TPoolPhyvalDetail db;
    db.unitControl()->units = QStringList({"rpm", "degC", "V"});
    // at(0) to at(3) are used below as mode, speed, temp and pressure. temp and pressure both
    // start at byte 3 and are told apart by the switch.
    auto* engine = new TCANdataID(0x18FEF100, true, QStringLiteral("EngineData"));
    engine->setPeriod(100);
    engine->setComment(QStringLiteral("engine state"));
    engine->insert(signal(QStringLiteral("mode"), 0, 0, 4, BS_UINT));
    engine->insert(signal(QStringLiteral("speed"), 1, 0, 16, BS_UINT));
    engine->insert(signal(QStringLiteral("temp"), 3, 0, 8, BS_SINT));
    engine->insert(signal(QStringLiteral("pressure"), 3, 0, 12, BS_UINT, NS_UTLib::EBO_MSB));
    engine->insert(signal(QStringLiteral("ratio"), 4, 0, 32, BS_FLOAT32));
    engine->at(1)->setUnit(QStringLiteral("rpm"));
    engine->at(1)->setLsb(0.125);
    // mode becomes the switch with ID 3; temp is used for switch values 1 and 4 to 6, pressure for
    // 2.
    engine->setDataDetailTypeToMultiplexer_switch(engine->at(0));
    engine->setMswID(3, engine->at(0));
    engine->at(2)->setMswCondition(QList<NS_UTLib::RMswCondition>{{1, 1}, {4, 6}});
    engine->setDataDetailTypeToMultiplexer_target(engine->at(2), engine->at(0));
    engine->at(3)->setMswCondition(QList<NS_UTLib::RMswCondition>{{2, 2}});
    engine->setDataDetailTypeToMultiplexer_target(engine->at(3), engine->at(0));
    db.insert(engine);
    // Two more messages, one with an empty name, so the list shows three rows.
    db.insert(new TCANdataID(0x123, false, QStringLiteral("BodyStatus")));
    db.insert(new TCANdataID(0x7DF, false, QString()));

    TCANdbEditView view;
    view.initial(&db);
    view.resize(1280, 720);
    // Selecting the first message fills the detail table, in which row 2 is selected and the
    // columns are sized to their contents.
    view.m_pLVCANid->setCurrentIndex(view.m_pLVCANid->model()->index(0, 0));
    view.m_pTVCANdetail->setCurrentIndex(view.m_pTVCANdetail->model()->index(2, 0));
    view.m_pTVCANdetail->resizeColumnsToContents();
    shoot(view, dir.filePath(QStringLiteral("candbedit_view.png")));
    view.grid()->grab().save(dir.filePath(QStringLiteral("candbedit_grid.png")));

    shootNext(dir.filePath(QStringLiteral("candbedit_message_dialog.png")));
    // Opens the message dialog for the selected message; shootNext was set up just before.
    view.m_pLVCANid->editCANid();

    shootNext(dir.filePath(QStringLiteral("candbedit_multiplexer_dialog.png")));
    // The multiplexer dialog for temp within engine; exec blocks until shootNext rejects it.
    N_CANdb::TCANdbMultipDialog multip(engine->at(2), engine, &view);
    multip.exec();
    return 0;
}
