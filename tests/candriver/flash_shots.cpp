// Writes a picture of the firmware update dialog in the middle of an
// application flash on the simulated adapter into the folder given as the
// first argument, to look at by eye:
//   xvfb-run flash_shots /tmp/shots

#include "firmwarefile.h"

#include <bexwall/commng.h>
#include <bexwall/flashdialog.h>

#include "../framework/catchapp.h"

#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <quillon/hwfixinfo.h>
#include <wiskettsim/simboard.h>

#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    TCatchApp app(argc, argv, 6, QStringLiteral("flash_shots"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(folder);
    // The library at the build-time path ZENDRIP_PATH is loaded through the platform layer before
    // the simulated adapter is created.
    NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str());
    // The adapter is plugged in before the board is attached to it.
    auto adapter = NS_UsbSim::TSimAdapter::create(0x0002);
    adapter->plug();
    {
        NS_HardDriver::TSimBoard board(adapter);
        board.setHwType(2);
        // The board starts in its bootloader.
        board.setInBootloader(true);
        NS_UTLib::THwFixinfo boot;
        boot.setHwType(2);
        boot.setVersion(0x000201);
        boot.setByteLength(0x4000);
        boot.setDate(NS_UTLib::formatDateOfApplication(QDateTime(QDate(2024, 5, 6), QTime(9, 30))));
        // A boot record for hardware type 2 is assembled and placed in the board's flash at
        // 0x08007C00. loadFwDataFrmFlashRecord reads it from there further down.
        const QByteArray record = boot.assembly(false);
        board.loadFlash(0x08007C00, NS_HardDriver::TSimBoard::Bytes(record.begin(), record.end()));
        NS_CANDriver::TComMng mng;
        NS_CANDriver::TFlashDialog dialog(2, &mng, nullptr);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("app.lqafws"));
        // This writes a 60000-byte firmware file for hardware type 2 with version 0x000301. The
        // dialog gets its path through its path field.
        writeFirmwareFile(path, QStringLiteral("Merlask"), QByteArray(60000, '\x5A'), 2, false, 0x000301);
        dialog.findChild<QLineEdit*>(QStringLiteral("m_pLEPath"))->setText(path);
        auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("m_pPBForward"));
        bool shot = false;
        // The picture is grabbed once, the first time progress passes half the bar's maximum. With
        // a maximum of 100, that is the first value of 51 or more. The shot flag keeps later
        // values from grabbing again.
        QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
            if (!shot && value > bar->maximum() / 2) {
                shot = true;
                dialog.grab().save(folder + "/flash_midway.png");
            }
        });
        dialog.show();
        // Twenty passes of the event loop let the shown dialog lay itself out before flashing
        // starts.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // The steps run in this order: set the flash properties, read the firmware file from the
        // path field, read the board's flash record, and then flash.
        dialog.adjustFlashProperty();
        dialog.loadFwDataFrmUserInput(true);
        dialog.loadFwDataFrmFlashRecord();
        dialog.flash_application();
    }
    // The adapter is unplugged only after the block, once the board, manager and dialog have been
    // destroyed.
    adapter->unplug();
    return 0;
}
