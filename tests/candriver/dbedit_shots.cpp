// Writes pictures of the database editors' dialogs (import choice,
// enumeration item dialog, enumeration and unit list editors, the
// enumeration choice, the display-format dialog, the three signal pickers
// and the two message pickers) into the folder given as the first
// argument, in the programs' style sheet, to look at by eye:
//   xvfb-run dbedit_shots /tmp/shots

#include <bexwall/candbimportdialog.h>
#include <bexwall/detailseldialogs.h>
#include <bexwall/dispeditdialog.h>
#include <bexwall/enumeditcontrol.h>
#include <bexwall/enumlsteditview.h>
#include <bexwall/enumoneseldialog.h>
#include <bexwall/groupseldialogs.h>
#include <bexwall/mntdetail.h>
#include <bexwall/poolphyval.h>
#include <bexwall/unitlsteditview.h>

#include <gvxclass/enumgrouping.h>

#include "../framework/catchapp.h"
#include "shots.h"

#include <QDir>
#include <QFile>

using namespace NS_CANDriver;
using NS_UTLib::N_TextDisplay::REnumProperty;
using NS_UTLib::N_TextDisplay::RValData;

namespace {

// Returns a new property whose entry keys start at -1: the texts {"rev", "P", "R", "N", "D"} get
// the keys -1, 0, 1, 2 and 3, so the first text always takes the key -1. Each entry carries its
// key and its text.
REnumProperty* property(QString const& name, QStringList const& texts)
{
    auto* p = new REnumProperty;
    p->name = name;
    p->defaultText = QStringLiteral("none");
    for (int i = 0; i < texts.size(); ++i)
        p->entries.insert(i - 1, new RValData(i - 1, texts.at(i)));
    return p;
}

// Gives the message one 8-bit signal per name, with signal i at byte position i. For example, the
// three names of "EngineSpeed" fill bytes 0, 1 and 2. The message is returned on the heap for the
// caller to insert.
TCANdataID* message(unsigned int id, bool extended, QString const& name, QStringList const& signalNames, int channel,
                    int period)
{
    auto* m = new TCANdataID(id, extended, name);
    m->setChannel(channel);
    m->setPeriod(period);
    for (int i = 0; i < signalNames.size(); ++i) {
        auto* s = new TCANdataDetail;
        s->setName(signalNames.at(i));
        s->setBytePos(i);
        s->setLen(8);
        m->insert(s);
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    TCatchApp app(argc, argv, 6, QStringLiteral("dbedit_shots"));
    // With no folder argument, the pictures go to /tmp/shots.
    QString const folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    // mkpath also creates any missing parent folders, and it succeeds when the folder already
    // exists.
    QDir().mkpath(folder);
    // The programs' own look: the style sheet their main frame applies
    // (blue unless the user chose another).
    QFile sheet(QStringLiteral(":style/style/blue.css"));
    // When the resource cannot be opened, the pictures are taken in the default Qt look and no
    // error is reported.
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));

    // This is the one sample database that every dialog below reads. It holds standard and
    // extended identifiers on channels 0 and 1, two enumerations and five units. The message with
    // period 0 shows a non-periodic entry.
    TPoolPhyvalDetail db;
    db.insert(message(0x100, false, "GearBox", {"GearPos", "Clutch"}, 0, 100));
    db.insert(message(0x18FEF100, true, "EngineSpeed", {"EngSpd", "EngTorque", "EngTemp"}, 1, 250));
    db.insert(message(0x7E8, false, "DiagAnswer", {"Pid"}, 0, 0));
    db.enumGrouping()->insert(property("GEAR", {"rev", "P", "R", "N", "D"}));
    db.enumGrouping()->insert(property("SWITCH", {"fault", "off", "on"}));
    db.unitControl()->units = QStringList{"A", "V", "km/h", "rpm", "degC"};

    {
        TCANdbImportDialog dialog;
        shoot(dialog, folder + "/candb_import.png");
    }
    {
        // The dialog edits a copy of whichever property values() lists first, so the database's
        // own property is left unchanged.
        REnumProperty gear(*db.enumGrouping()->values().first());
        TEnumEditDialog dialog(&gear);
        dialog.resize(420, 360);
        shoot(dialog, folder + "/enum_edit.png");
    }
    {
        TEnumLstEditView view;
        // The second argument is passed as false for this picture.
        view.initial(db.enumGrouping(), false);
        view.resize(760, 360);
        shoot(view, folder + "/enum_list_editor.png");
    }
    {
        TEnumOneselDialog dialog(db.enumGrouping());
        shoot(dialog, folder + "/enum_onesel.png");
    }
    {
        TUnitLstEditView view;
        view.initial(db.unitControl());
        view.resize(620, 360);
        shoot(view, folder + "/unit_list_editor.png");
    }
    {
        // The enumeration display is built from the same first property, so the dialog's
        // enumeration view has entries to show.
        NS_UTLib::TTextDisplay_enum display(*db.enumGrouping()->values().first());
        TDispEditDialog dialog(&display, QStringLiteral("GearPos"), db.enumGrouping());
        shoot(dialog, folder + "/disp_edit_enum.png");
        // The dialog is shot a second time after its display-type choice is set to index 2, which
        // this file saves as the hex picture.
        dialog.m_pCBDispType->setCurrentIndex(2);
        shoot(dialog, folder + "/disp_edit_hex.png");
    }
    {
        NS_UTLib::TTextDisplay_bin display;
        // With no enumeration grouping, the dialog shows a bit display.
        TDispEditDialog dialog(&display, QStringLiteral("Flags"), nullptr);
        shoot(dialog, folder + "/disp_edit_bits.png");
    }
    {
        QList<TMntDetail*> avail, chosen;
        // Every signal of every message is wrapped in a receive-direction monitor item on its
        // message's channel. The first two items go to the chosen list and the rest to the
        // available list. The six sample signals therefore give two chosen items and four
        // available ones, in the order values() returns.
        for (TCANdataID const* m : db.values(TPoolPhyvalDetail::FND_CANID))
            for (TCANdataDetail const* s : m->signalList())
                (chosen.size() < 2 ? chosen : avail)
                    .append(new TMntDetail_normal(s, m, static_cast<unsigned char>(m->getChannel()),
                                                  NS_Pandrel::CANMSG_DRCT_RX, true));
        TAppcanDetailMulselDialog dialog(avail, chosen);
        dialog.setClearPermitted(true);
        dialog.setLoadCANdbPermitted(true);
        shoot(dialog, folder + "/signal_mulsel.png");
        // The monitor items were created with new in this block, so they are deleted here.
        qDeleteAll(avail);
        qDeleteAll(chosen);
    }
    {
        TAppcanDetailMulselDialogEx dialog(&db, false);
        dialog.setChannelEditingPermitted(true);
        // Row 2 of the available list is selected and the choose button is pressed before the
        // shot, so the picture shows a chosen signal beside its channel column.
        dialog.m_pMulselDisplay->m_pLVAvail->view()->setCurrentIndex(
            dialog.m_pMulselDisplay->m_pLVAvail->view()->model()->index(2, 0));
        dialog.m_pMulselDisplay->m_pBNDosel->click();
        shoot(dialog, folder + "/signal_mulsel_channels.png");
    }
    {
        TAppcanDetailOneselDialog dialog(&db, false);
        dialog.setEditChannelPermitted(true);
        shoot(dialog, folder + "/signal_onesel.png");
    }
    {
        QList<TCANdataID const*> avail, chosen;
        // Both lists start empty. The choose-all click below moves every message into the chosen
        // side before the picture is taken.
        TAppcanGroupMulselDialog dialog(&db, false, avail, chosen);
        dialog.setLoadConfigPermitted(true);
        dialog.setClearPermitted(true);
        dialog.setLoadCANdbPermitted(true);
        dialog.m_pMulselDisplay->m_pBNDoselAll->click();
        shoot(dialog, folder + "/message_mulsel.png");
    }
    {
        TAppcanGroupOneselDialog dialog(&db, false);
        shoot(dialog, folder + "/message_onesel.png");
    }
    return 0;
}
