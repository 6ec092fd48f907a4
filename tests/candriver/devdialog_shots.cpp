// Writes pictures of the device configuration dialogs (hardware options
// with a CAN and a serial tab and the filter list, the bit-timing choice,
// the identifier pass dialog and the condition dialog) into the folder given
// as the first argument, to look at by eye:
//   xvfb-run devdialog_shots /tmp/shots

#include <bexwall/canbitoptionavaildialog.h>
#include <bexwall/canidkey.h>
#include <bexwall/canidpassdialog.h>
#include <bexwall/hwoptdialog.h>
#include <bexwall/mntdetail.h>
#include <bexwall/qualifydialog.h>

#include "../framework/catchapp.h"
#include "shots.h"

#include <QDir>

using namespace NS_CANDriver;
using namespace NS_GvxClass::N_LogicEditor;

namespace {

// The `extended` flag becomes the entry's format and `mask` becomes its mode. The three entries
// below use this to give one extended and two standard identifiers, with the last one in the other
// mode.
NS_Pandrel::RBscanPssID* entry(quint32 id, quint32 msk, bool extended, bool mask)
{
    auto* filter = new NS_Pandrel::RBscanPssID;
    filter->id = id;
    filter->msk = msk;
    filter->format = extended;
    filter->mode = mask;
    return filter;
}

} // namespace

int main(int argc, char** argv)
{
    TCatchApp app(argc, argv, 6, QStringLiteral("devdialog_shots"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(folder);

    // A single profile and configuration feed the hardware dialog. Only the fields set below
    // differ from their defaults.
    RAppProfile profile;
    profile.kind = 15;
    RCfgData cfg(profile);
    cfg.hardParameter.type = 16;
    // The first CAN channel runs at 500000 baud with prescaler 4 and filter method 1. The three
    // filter entries give the filter list rows to show.
    cfg.bscanConfigs[0].baudrate = 500000;
    cfg.bscanConfigs[0].brp = 4;
    cfg.bscanConfigs[0].pss_property.method = 1;
    cfg.bscanConfigs[0].pss_property.entries << entry(0x7E0, 0x7FF, false, true)
                                             << entry(0x18A0C805, 0x1FFFFFFF, true, true)
                                             << entry(0x100, 0x1FF, false, false);
    // The first serial port is enabled with three addresses, and count 3 matches the three addr
    // slots that are filled.
    cfg.usartRS232[0].valid = true;
    cfg.usartRS232[0].protocol = 1;
    cfg.usartRS232[0].count = 3;
    cfg.usartRS232[0].addr[0] = 5;
    cfg.usartRS232[0].addr[1] = 20;
    cfg.usartRS232[0].addr[2] = 200;
    {
        THwoptDialog dialog(cfg, profile, nullptr);
        dialog.resize(720, 560);
        shoot(dialog, folder + "/hwopt_can.png");
        // Tab index 2 is the one this file saves as the serial picture.
        dialog.control()->m_pTabGroup->setCurrentIndex(2);
        shoot(dialog, folder + "/hwopt_rs232.png");
    }
    {
        unsigned int bitrate = 500000;
        RBitOption option;
        // The dialog is given the 500000 bitrate target together with an empty option.
        TCANBitOptionAvailDialog dialog(bitrate, option, 36000000, nullptr);
        dialog.resize(520, 420);
        shoot(dialog, folder + "/bitoption.png");
    }
    {
        N_CANidPassDialog::TOptionHash options;
        // The hash is keyed by the formatted identifier string. Here there is one standard receive
        // identifier on channel 0 shown in red, and one extended transmit identifier on channel 1
        // shown in dark green with the flag false.
        options.insert(formatCANidWithDrctAndChannelAndType(0x7E0, false, 0, NS_Pandrel::CANMSG_DRCT_RX),
                       N_CANidPassDialog::RCANidOption(Qt::red, true));
        options.insert(formatCANidWithDrctAndChannelAndType(0x18FEF100, true, 1, NS_Pandrel::CANMSG_DRCT_TX),
                       N_CANidPassDialog::RCANidOption(Qt::darkGreen, false));
        N_CANidPassDialog::EDispType disp = N_CANidPassDialog::DISP_PLUS_CH0_ID;
        N_CANidPassDialog::EPlusErrpack errpack = N_CANidPassDialog::ERRPACK_PLUS_ALL;
        TCANidPassDialog dialog(2, options, disp, errpack, nullptr);
        shoot(dialog, folder + "/canidpass.png");
    }
    {
        TCANdataDetail signal;
        signal.setName(QStringLiteral("EngineSpeed"));
        signal.setLen(16);
        TCANdataID message(0x0CF00400, true, QStringLiteral("EEC1"));
        // The one monitor item, a 16-bit receive signal of an extended message on channel 0, is
        // both the only choosable left value and the left side of the relation below.
        N_QualifyDialog::TLeftVal value(new TMntDetail_normal(&signal, &message, 0, NS_Pandrel::CANMSG_DRCT_RX, true));
        QList<TValLeft const*> values{&value};
        TCellLogic node(nullptr);
        // The condition tree is an AND node with two children. The first is a relation comparing
        // the signal with 1500.0 and the second is an empty logic node, so the tree view has more
        // than one row.
        node.setOpType(TOpAND::getInst());
        auto* relation = new TCellRelation(&node);
        relation->setLeftValue(value.clone());
        relation->rightValue() = NS_GvxClass::TFmtVal(NS_GvxClass::F64, 1500.0);
        new TCellLogic(&node);
        TQualifyDialog dialog(values, &node, nullptr);
        // A user action with a callback that does nothing is registered, so the dialog's action
        // button appears in the picture.
        dialog.actvUserAction(QStringLiteral("Monitor items"), nullptr, [](void*, QWidget*) {});
        // All tree nodes are expanded so the picture shows the relation and the empty child.
        static_cast<QTreeView*>(dialog.m_pTVLogic)->expandAll();
        shoot(dialog, folder + "/qualify.png");
    }
    return 0;
}
