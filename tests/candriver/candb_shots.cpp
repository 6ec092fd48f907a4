// Writes pictures of the CAN database's dialogs (identifier entry, save
// order, database open and save) into the folder given as the first
// argument, to look at by eye:
//   xvfb-run candb_shots /tmp/shots

#include <bexwall/poolphyval.h>

#include "shots.h"

#include <QApplication>
#include <QDialog>
#include <QDir>

using namespace NS_CANDriver;

// Each picture is requested with shootNextModal before the call that opens the matching dialog, so
// the request is in place when that dialog appears.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The folder is the first argument, decoded with the local 8-bit encoding, or else the current
    // directory; mkpath creates it with any missing parents.
    QDir const dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    dir.mkpath(QStringLiteral("."));

    // An identifier of 0x18E9A200 needs more than 11 bits, matching the true flag.
    RCANid key(0x18E9A200, true);
    shootNextModal(dir.filePath(QStringLiteral("canid_dialog.png")));
    TCANdataID::showUserDialogForCANidSetting(key, QStringLiteral("set CAN id"));

    unsigned char channel = 1;
    shootNextModal(dir.filePath(QStringLiteral("canid_channel_dialog.png")));
    TCANdataID::showUserDialogForCANidSetting(key, channel, QStringLiteral("set CAN id and channel"));

    QString id = QStringLiteral("0x7A8"), type = QStringLiteral("0"), chan = QStringLiteral("1");
    bool any = false;
    shootNextModal(dir.filePath(QStringLiteral("canid_any_dialog.png")));
    TCANdataID::showUserDialogForCANidSetting(id, type, chan, any, QStringLiteral("CAN id or name"),
                                              QStringLiteral("monitored id"),
                                              TCANdataID::RAvailCandidate({"engine"}, {"fmt"}, {"ch"}));

    shootNextModal(dir.filePath(QStringLiteral("save_order_dialog.png")));
    // The save order dialog is opened with an empty list and no parent.
    TPoolPhyvalDetail::getCANdataIDOfUserOrdered({}, nullptr);

    shootNextModal(dir.filePath(QStringLiteral("open_database_dialog.png")));
    TPoolPhyvalDetail::showOpenDialog(nullptr);
    shootNextModal(dir.filePath(QStringLiteral("save_database_dialog.png")));
    TPoolPhyvalDetail::showCsavDialog(nullptr);
    // No app.exec(): the program ends once the last dialog call returns.
    return 0;
}
