#pragma once

// The firmware update dialog: picks a device model, loads an enciphered
// firmware file (application ".lqafws", ".lqafwu" or bootloader ".qzfwb"),
// compares it with the record the device reports, and flashes or verifies
// it through the device's bootloader. A device running its application is
// switched to its bootloader first (reprogramming flag cleared, reboot,
// reconnect).
//
// Nothing is erased unless the file, the device record and the chosen model
// name one hardware type, the file's product tag and CRC-16 are right and
// its image fits its area (a longer image is refused, never cut). A failed
// step stops the procedure with one message; no exception leaves the
// dialog. GUI thread only.

#include <bexwall/bexwall_global.h>

#include <gvxclass/flessdialog.h>
#include <quillon/hwfixinfo.h>

#include <QByteArray>
#include <QList>

class Ui_UIFlashDialog;

namespace NS_GvxClass {
class TPrcsDialog;
}

namespace NS_Pandrel {
class TUxTsk;
}

namespace NS_CANDriver {

class TComMng;

class BEXWALL_EXPORT TFlashDialog : public NS_GvxClass::TFlessDialog
{
    Q_OBJECT

public:
    struct RFwData
    {
        QByteArray image;
        NS_UTLib::THwFixinfo fileInfo;
        QByteArray readBack;
        NS_UTLib::THwFixinfo devInfo;
    };

    TFlashDialog(TComMng* comMng, QWidget* parent);
    // For a fixed model: the choice shows it and cannot be changed.
    TFlashDialog(int target, TComMng* comMng, QWidget* parent);
    ~TFlashDialog() override;

    int target() const { return m_nTarget; }
    static unsigned int formatVerToNumber(unsigned int version);
    // "%1.%2%3" of the version word's bytes 0 to 2.
    static QString versionText(unsigned int version);
    // The hardware type a model's firmware names: 216 and 217 carry the
    // images of type 2 (same layout).
    static bool namesType(int target, unsigned int type);

    void updateForward(int step);
    void showMsgOfFailCommand();

    // The wait for a rebooting device, 3000 ms unless set.
    void setRebootWaitMs(int ms) { m_rebootWaitMs = ms; }

    Ui_UIFlashDialog* ui() const { return m_pUi; }
    RFwData const& fwApp() const { return m_fwApp; }
    RFwData const& fwBoot() const { return m_fwBoot; }
    bool isDevInApp() const { return m_bDevInApp; }

    // The steps, for the tests as for the commands.
    bool loadFwDataFrmUserInput(bool fromUser);
    bool loadFwDataFrmFlashRecord();
    void adjustFlashProperty();
    bool doReproFlagAndReboot();
    bool flash_application();
    bool flash_bootloader(bool messages);
    bool verify_application();
    bool verify_bootloader(bool messages = true);
    // The device clock against this computer's; more than 10 s apart, the
    // user is asked whether to set it. False when it could not be set.
    bool checkDateTime();

public slots:
    void slotOpen();
    void slotFlash();
    void slotVerify();

private:
    struct TEptTask
    {};

    bool retvFwDataFrmUnsecByteArray(bool& isApplication, RFwData& data, QByteArray const& decoded);
    bool doLoadHwFixinfoFrmDevRecord();
    // The device record names the chosen model; else told, and false.
    bool sameHardware();
    void continueAfterReboot();
    // Steps that throw TEptTask on failure.
    void doFlash(QByteArray const& bytes, unsigned int address, unsigned int packageSize, bool progress);
    void doBlankFsector(unsigned char sector);
    void doAdjDateTime();
    void doCheckDateTime();
    void runTask(NS_Pandrel::TUxTsk& task, int minResponse);
    bool verify(RFwData& data, unsigned int address, bool messages);
    bool flashBootloaderImage(bool messages, bool reboot);
    void warn(QString const& text);
    void inform(QString const& text);

    Ui_UIFlashDialog* m_pUi;
    TComMng* m_pComMng;
    RFwData m_fwApp;
    RFwData m_fwBoot;
    bool m_bDevInApp = false;
    int m_nFileKind = -1;
    int m_nTarget = 0;
    QList<unsigned char> m_lstAppSectors;
    QList<unsigned char> m_lstBootSectors;
    NS_GvxClass::TPrcsDialog* m_pPrcsDialog;
    int m_rebootWaitMs = 3000;
};

} // namespace NS_CANDriver
