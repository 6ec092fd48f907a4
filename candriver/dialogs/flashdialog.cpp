/*
 * Writes and checks device firmware over a TComMng connection. A firmware file is chosen by suffix
 * as application or bootloader, decrypted, and parsed into m_fwApp or m_fwBoot. The device's own
 * information record is read into the matching devInfo, and both must name the selected target
 * before anything is written. To flash, a device running its application is moved into the
 * bootloader by clearing the repro flag and rebooting; after waiting m_rebootWaitMs behind a
 * progress dialog, the record is read again and sectors, image, record and flag are written in
 * packages. Device steps throw TEptTask, which the flash procedures turn into a warning;
 * verification reads flash back word by word and compares it with the image.
 */
#include <bexwall/flashdialog.h>

#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>

#include <gvxclass/application.h>
#include <gvxclass/filedialog.h>
#include <gvxclass/stddialogs.h>
#include <pandrel/uxtsk.h>
#include <quillon/msgbox.h>
#include <quillon/xmlio.h>

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "ui_UIFlashDialog.h"

namespace NS_CANDriver {

namespace {

// Task codes sent to the device; kTskRecord reads the information record with argument 1 and the
// clock with argument 6.
constexpr quint8 kTskRecord = 6;
constexpr quint8 kTskReboot = 9;
constexpr quint8 kTskErase = 17;
// A sector erase takes the device far longer than any other task: the task
// carries its own answer wait, in seconds, in place of the core's default.
constexpr qint32 kEraseWaitSeconds = 60;
constexpr quint8 kTskSetClock = 20;
// Set in a file's hardware word when it holds a bootloader, clear for an application.
constexpr unsigned int kBootloaderBit = 0x80000000u;
// Applications up to 1.1.255 need the bootloader that came with 1.2.0.
constexpr unsigned int kLastOldVersion = 0x0101FF;
// Length of an information record in the device's answer after its first byte; the progress bar
// also counts one record per write.
constexpr int kRecordBytes = 32;
// No firmware file comes near this; larger files are not read.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Display name and target code of each entry in the target combo; the code is what m_nTarget
// holds.
struct RModel
{
    char const* text;
    int code;
};
const RModel kModels[] = {{"Brastel-C1", 16}, {"Guldrin", 17},  {"NuMOR", 19},     {"PORVA", 18},  {"Merlask", 2},
                          {"Doskary", 7},     {"TRAMSOLT", 20}, {"Vosti202", 216}, {"BESOLK", 217}};

QVector<unsigned char> bytesOf(QByteArray const& bytes)
{
    // Copies the bytes into the vector type that writeOnchipFlash takes.
    return QVector<unsigned char>(bytes.constBegin(), bytes.constEnd());
}

} // namespace

TFlashDialog::TFlashDialog(TComMng* comMng, QWidget* parent)
    : TFlessDialog(parent)
    , m_pUi(new Ui_UIFlashDialog)
    , m_pComMng(comMng)
    , m_pPrcsDialog(new NS_GvxClass::TPrcsDialog(this))
{
    m_pUi->setupUi(this);
    for (RModel const& model : kModels)
        m_pUi->m_pCBDevTarget->addItem(QString::fromLatin1(model.text), model.code);
    m_pUi->m_pCBDevTarget->setCurrentIndex(0);
    connect(m_pUi->m_pBNOpen, &QToolButton::clicked, this, &TFlashDialog::slotOpen);
    connect(m_pUi->m_pBNFlash, &QPushButton::clicked, this, &TFlashDialog::slotFlash);
    connect(m_pUi->m_pBNVerify, &QPushButton::clicked, this, &TFlashDialog::slotVerify);
    // Re-reads the file named in the path field.
    connect(m_pUi->m_pBNFrshNew, &QPushButton::clicked, this, [this] { loadFwDataFrmUserInput(true); });
    connect(m_pUi->m_pBNFrshOld, &QPushButton::clicked, this, [this] {
        // Called first so the target and the connection config follow the combo before the record
        // is read.
        adjustFlashProperty();
        loadFwDataFrmFlashRecord();
    });
}

TFlashDialog::TFlashDialog(int target, TComMng* comMng, QWidget* parent)
    : TFlashDialog(comMng, parent)
{
    // An unknown target finds no item and leaves the combo with nothing selected; the combo is
    // locked either way.
    m_pUi->m_pCBDevTarget->setCurrentIndex(m_pUi->m_pCBDevTarget->findData(target));
    m_pUi->m_pCBDevTarget->setEnabled(false);
}

TFlashDialog::~TFlashDialog()
{
    delete m_pUi;
}

unsigned int TFlashDialog::formatVerToNumber(unsigned int version)
{
    // Reorders the three low bytes so versions compare numerically: 0x000201 becomes 0x010200,
    // which is above kLastOldVersion (0x0101FF).
    return (version & 0xFF) * 65536 + ((version >> 8) & 0xFF) * 256 + ((version >> 16) & 0xFF);
}

QString TFlashDialog::versionText(unsigned int version)
{
    // Uses the same byte order as formatVerToNumber; 0x000201 shows as "1.20".
    return QStringLiteral("%1.%2%3").arg(version & 0xFF).arg((version >> 8) & 0xFF).arg((version >> 16) & 0xFF);
}

bool TFlashDialog::namesType(int target, unsigned int type)
{
    // A type names the target when it equals it; targets 216 and 217 also accept type 2.
    return type == unsigned(target) || ((target == 216 || target == 217) && type == 2);
}

void TFlashDialog::updateForward(int step)
{
    m_pUi->m_pPBForward->setValue(m_pUi->m_pPBForward->value() + step);
    // Events are processed without user input, so the bar repaints during blocking loops while
    // clicks wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFlashDialog::warn(QString const& text)
{
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(text, this, NS_UTLib::TMsgBox::MSG_PLAIN);
}

void TFlashDialog::inform(QString const& text)
{
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showInfMsg(text, this);
}

void TFlashDialog::showMsgOfFailCommand()
{
    warn(tr("Command failed,please check connection!"));
}

// --- the file

void TFlashDialog::slotOpen()
{
    // The target is taken before parsing, because parsing checks the file against it.
    m_nTarget = m_pUi->m_pCBDevTarget->currentData().toInt();
    NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst();
    const QString path = NS_GvxClass::TFileDialog::getOpenFileName(
        this, tr("Open firmware file"), app ? app->getCurPath() : QString(),
        QStringLiteral("%1(*.lqafws;*.lqafwu;*.qzfwb)").arg(tr("firmware file")));
    if (path.isEmpty())
        return;
    m_pUi->m_pLEPath->setText(path);
    loadFwDataFrmUserInput(true);
}

bool TFlashDialog::loadFwDataFrmUserInput(bool fromUser)
{
    // With fromUser false, loads the target's built-in bootloader from resources instead of the
    // path field; the result sets m_nFileKind and fills m_fwApp or m_fwBoot.
    const QString path =
        fromUser
            ? m_pUi->m_pLEPath->text().trimmed()
            : QStringLiteral(":program/bootloader/BT_%1.qzfwb").arg(RHardParameter::getDrvLink(unsigned(m_nTarget)));
    // Resource paths (leading ':') are kept as they are; other paths become absolute.
    QFile file(path.startsWith(QLatin1Char(':')) ? path : QFileInfo(path).absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        if (NS_UTLib::TMsgBox::s_inst)
            NS_UTLib::TMsgBox::s_inst->showErrMsg(path, this, NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        return false;
    }
    const QByteArray envelope = file.size() <= kMaxFileBytes ? file.readAll() : QByteArray();
    file.close();

    const QString suffix = QFileInfo(path).suffix();
    QByteArray decoded;
    RFwData* data = nullptr;
    // The suffix picks kind and decryption: kinds 0 and 1 are application files, kind 2 a
    // bootloader; an unknown suffix leaves data null and fails below.
    if (suffix == QLatin1String("lqafws")) {
        m_nFileKind = 0;
        decoded = NS_UTLib::TXmlLoader::decryptHiLevel(envelope);
        data = &m_fwApp;
    } else if (suffix == QLatin1String("lqafwu")) {
        m_nFileKind = 1;
        decoded = NS_UTLib::TXmlLoader::decryptNmLevel(envelope);
        data = &m_fwApp;
    } else if (suffix == QLatin1String("qzfwb")) {
        m_nFileKind = 2;
        decoded = NS_UTLib::TXmlLoader::decryptHiLevel(envelope);
        data = &m_fwBoot;
    }
    bool isApplication = false;
    // The file's bootloader bit must agree with its suffix.
    if (!data || decoded.isEmpty() || !retvFwDataFrmUnsecByteArray(isApplication, *data, decoded) ||
        isApplication != (m_nFileKind != 2)) {
        warn(tr("fw file is invalid!"));
        return false;
    }
    const unsigned int shownType =
        m_nTarget == 216 || m_nTarget == 217 ? unsigned(m_nTarget) : data->fileInfo.getHwType();
    m_pUi->m_pLEHwTypeNew->setText(RHardParameter::getHardDescription(int(shownType)));
    m_pUi->m_pLEVerNew->setText(versionText(data->fileInfo.getVersion()));
    // The shown fields are filled before the version check, so a refused old application still
    // appears in the form.
    if (isApplication && formatVerToNumber(data->fileInfo.getVersion()) <= kLastOldVersion) {
        warn(tr("firwar must be %1.%2%3 and newest version!").arg(1).arg(2).arg(0));
        return false;
    }
    return true;
}

bool TFlashDialog::retvFwDataFrmUnsecByteArray(bool& isApplication, RFwData& data, QByteArray const& decoded)
{
    // Fields are read in fixed order: tag, image, hardware word, version, checksum. A short or
    // malformed stream fails the status check. data is written only after every check passes, so a
    // rejected file leaves its previous contents.
    QDataStream in(decoded);
    QString tag;
    QByteArray image;
    qint32 hardware = 0;
    qint32 version = 0;
    quint16 checksum = 0;
    in >> tag >> image >> hardware >> version >> checksum;
    if (in.status() != QDataStream::Ok)
        return false;
    // The top bit marks a bootloader; the remaining bits are the hardware type.
    const unsigned int type = unsigned(hardware) & ~kBootloaderBit;
    isApplication = (unsigned(hardware) & kBootloaderBit) == 0;
    const QString product = m_nTarget == 216 || m_nTarget == 217 ? QStringLiteral("Merlask")
                                                                 : RHardParameter::getHardDescription(m_nTarget);
    // The tag must equal the target's description (or a fixed name for 216 and 217), and the type
    // must name the target.
    if (tag != product || !namesType(m_nTarget, type))
        return false;
    // qChecksum is Qt's 16-bit CRC over the image bytes.
    if (checksum != qChecksum(image.constData(), uint(image.size())))
        return false;
    // An image longer than its area is refused: a cut image cannot boot.
    const unsigned int area = isApplication ? NS_UTLib::THwFixinfo::maxByteLengthOfApplication(type)
                                            : NS_UTLib::THwFixinfo::maxByteLengthOfBootloader(type);
    if (unsigned(image.size()) > area)
        return false;
    data.image = image;
    data.fileInfo.setHwType(type);
    data.fileInfo.setVersion(unsigned(version));
    data.fileInfo.setByteLength(unsigned(image.size()));
    return true;
}

// --- the device

void TFlashDialog::adjustFlashProperty()
{
    // Sets m_nTarget and configures the connection for it, then splits sectors 0..appEnd: up to
    // bootEnd are boot sectors, the rest application sectors.
    m_nTarget = m_pUi->m_pCBDevTarget->currentData().toInt();
    RCfgData cfg;
    cfg.hardParameter.type = m_nTarget;
    m_pComMng->config(cfg);
    m_lstBootSectors.clear();
    m_lstAppSectors.clear();
    int bootEnd = 15;
    int appEnd = 127;
    // The default gives 0–15 boot and 16–127 application; the first group gives 0–1 and 2–5; 18
    // and 19 give 0–2 and 3–5.
    switch (m_nTarget) {
    case 1:
    case 2:
    case 7:
    case 16:
    case 216:
    case 217:
        bootEnd = 1;
        appEnd = 5;
        break;
    case 18:
    case 19:
        bootEnd = 2;
        appEnd = 5;
        break;
    default: break;
    }
    for (int sector = 0; sector <= appEnd; ++sector)
        (sector <= bootEnd ? m_lstBootSectors : m_lstAppSectors) << static_cast<unsigned char>(sector);
}

bool TFlashDialog::loadFwDataFrmFlashRecord()
{
    RCfgData cfg;
    cfg.hardParameter.type = m_nTarget;
    m_pComMng->config(cfg);
    if (!m_pComMng->forceDevcnnt(nullptr)) {
        warn(tr("No hardware connect,please check connection!"));
        return false;
    }
    return doLoadHwFixinfoFrmDevRecord();
}

bool TFlashDialog::doLoadHwFixinfoFrmDevRecord()
{
    NS_Pandrel::TUxTsk task(kTskRecord, QVector<unsigned char>{1}, true);
    // The answer must hold 1 + 32 bytes; its first byte is skipped below.
    if (!m_pComMng->newUxTskDoblocked(&task) || task.response.size() < 1 + kRecordBytes) {
        warn(tr("No hardware connect,please check connection!"));
        return false;
    }
    NS_UTLib::THwFixinfo record;
    bool isApplication = false;
    // disassembly reports whether the device runs its application; the record goes into that
    // side's devInfo, which sameHardware and the verify checks read.
    record.disassembly(&isApplication, task.response.mid(1));
    m_bDevInApp = isApplication;
    const unsigned int shownType = m_nTarget == 216 || m_nTarget == 217 ? unsigned(m_nTarget) : record.getHwType();
    m_pUi->m_pLEHwTypeOld->setText(RHardParameter::getHardDescription(int(shownType)));
    m_pUi->m_pLEVerOld->setText(versionText(record.getVersion()));
    m_pUi->m_pLELastUpdateOld->setText(NS_UTLib::getDateDescOfApplication(record.getDate()));
    (m_bDevInApp ? m_fwApp : m_fwBoot).devInfo = record;
    return true;
}

bool TFlashDialog::sameHardware()
{
    // Uses the type from the record read last, on whichever side the device reports.
    const unsigned int device = (m_bDevInApp ? m_fwApp : m_fwBoot).devInfo.getHwType();
    if (namesType(m_nTarget, device))
        return true;
    warn(tr("The device reports hardware %1, the model is %2: nothing was written!")
             .arg(RHardParameter::getHardDescription(int(device)))
             .arg(RHardParameter::getHardDescription(m_nTarget)));
    return false;
}

// --- commands

void TFlashDialog::slotFlash()
{
    adjustFlashProperty();
    // Order matters: target and sectors, then file, then device record, then hardware match, all
    // before the confirmation; nothing is written if any step fails.
    if (!loadFwDataFrmUserInput(true) || !loadFwDataFrmFlashRecord() || !sameHardware())
        return;
    NS_UTLib::TMsgBox* box = NS_UTLib::TMsgBox::s_inst;
    const bool bootloader = m_nFileKind == 2;
    if (!box ||
        !box->showCfmMsg(
            bootloader ? tr("Are you sure to flash bootloader?") : tr("Are you sure to flash application?"), this))
        return;
    // A device already in its bootloader needs no reboot, so flashing continues at once.
    if (!m_bDevInApp) {
        continueAfterReboot();
        return;
    }
    // An old bootloader is assumed only on targets 2, 216 and 217 whose running application is
    // 1.1.255 or earlier.
    const bool oldBootloader = (m_nTarget == 2 || m_nTarget == 216 || m_nTarget == 217) &&
                               formatVerToNumber(m_fwApp.devInfo.getVersion()) <= kLastOldVersion;
    if (!bootloader && oldBootloader) {
        // The bootloader of 1.2.0 first, checked before anything else is
        // written; the application follows from the new bootloader.
        if (!loadFwDataFrmUserInput(false))
            return;
        // The built-in bootloader is written without messages or reboot, then read back; the
        // reboot follows only when both succeed.
        if (!flashBootloaderImage(false, false) || !verify_bootloader(true))
            return;
        m_pComMng->newUxTskUnblocked(NS_Pandrel::TUxTsk(kTskReboot, false));
        // Reloading the user's file last restores m_nFileKind and m_fwApp, so continueAfterReboot
        // writes the application rather than the bootloader again.
        if (!loadFwDataFrmUserInput(true))
            return;
    } else if (!doReproFlagAndReboot()) {
        return;
    }
    // Queued so slotFlash returns before the progress dialog starts; the timer below closes it
    // after m_rebootWaitMs and resumes.
    QTimer::singleShot(0, m_pPrcsDialog, &NS_GvxClass::TPrcsDialog::startModel);
    QTimer::singleShot(m_rebootWaitMs, this, [this] {
        m_pPrcsDialog->accept();
        continueAfterReboot();
    });
}

void TFlashDialog::continueAfterReboot()
{
    // Re-reads the record, since the device must now report its bootloader.
    if (!loadFwDataFrmFlashRecord())
        return;
    if (m_bDevInApp) {
        warn(tr("error occurred ,please do not disnnt device,and try again,till ok!"));
        // A device still in its application queues the whole command again, confirmation included.
        QTimer::singleShot(0, this, &TFlashDialog::slotFlash);
        return;
    }
    // A bootloader file is written with messages and the checkbox's reboot choice.
    if (m_nFileKind == 2)
        flash_bootloader(true);
    else
        flash_application();
}

void TFlashDialog::slotVerify()
{
    adjustFlashProperty();
    m_pUi->m_pPBForward->setValue(0);
    if (!loadFwDataFrmUserInput(true) || !loadFwDataFrmFlashRecord() || !sameHardware())
        return;
    // A bootloader file is verified in either device state; an application only while the device
    // runs it.
    if (m_nFileKind == 2)
        verify_bootloader(true);
    else if (m_bDevInApp)
        verify_application();
    else
        warn(tr("current is bootloader model,can not verify application!"));
}

// --- procedures

void TFlashDialog::runTask(NS_Pandrel::TUxTsk& task, int minResponse)
{
    // A minResponse of 0 accepts any answer; failure or a short answer throws TEptTask.
    if (!m_pComMng->newUxTskDoblocked(&task) || task.response.size() < minResponse)
        throw TEptTask();
}

void TFlashDialog::doFlash(QByteArray const& bytes, unsigned int address, unsigned int packageSize, bool progress)
{
    // A zero package size would never advance the loop below.
    if (packageSize == 0)
        throw TEptTask();
    // Example: 1000 bytes in 256-byte packages are written at offsets 0, 256, 512 and 768, the
    // last package 232 bytes long.
    for (int offset = 0; offset < bytes.size(); offset += int(packageSize)) {
        const QByteArray package = bytes.mid(offset, int(packageSize));
        // One package per call: staged in RAM, programmed, its CRC checked.
        if (!m_pComMng->writeOnchipFlash(bytesOf(package), address + unsigned(offset)))
            throw TEptTask();
        if (progress)
            updateForward(package.size());
    }
}

void TFlashDialog::doBlankFsector(unsigned char sector)
{
    NS_Pandrel::TUxTsk task(kTskErase, QVector<unsigned char>{sector}, true);
    // Replaces the core's default answer wait for this one task.
    task.aux = kEraseWaitSeconds;
    runTask(task, 0);
}

bool TFlashDialog::doReproFlagAndReboot()
{
    // The type comes from whichever file kind is loaded.
    const unsigned int type = (m_nFileKind == 2 ? m_fwBoot : m_fwApp).fileInfo.getHwType();
    try {
        // Four zero bytes clear the flag; flash_application writes it as four 0xEB bytes only
        // after image and record, so the flag stays cleared until a write completes.
        doFlash(QByteArray(4, '\0'), NS_UTLib::THwFixinfo::addrAtFlashOfReproflag(type),
                NS_UTLib::THwFixinfo::byteLengthOfEachProgPackage(type), false);
    } catch (TEptTask const&) {
        warn(tr("Failed to do flash task!"));
        return false;
    }
    // The reboot is sent without waiting for an answer.
    m_pComMng->newUxTskUnblocked(NS_Pandrel::TUxTsk(kTskReboot, false));
    return true;
}

bool TFlashDialog::flash_application()
{
    using NS_UTLib::THwFixinfo;
    const unsigned int type = m_fwApp.fileInfo.getHwType();
    const unsigned int package = THwFixinfo::byteLengthOfEachProgPackage(type);
    QProgressBar* bar = m_pUi->m_pPBForward;
    bar->setValue(0);
    // Bar units: one per erased sector plus one per written byte of image and record; the flag
    // write is not counted.
    bar->setMaximum(m_fwApp.image.size() + kRecordBytes + m_lstAppSectors.size());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        for (unsigned char const sector : m_lstAppSectors) {
            doBlankFsector(sector);
            updateForward(1);
        }
        doFlash(m_fwApp.image, THwFixinfo::addrAtFlashOfApplication(type), package, true);
        // The record is dated just before it is written.
        m_fwApp.fileInfo.setDate(NS_UTLib::formatDateOfApplication(QDateTime::currentDateTime()));
        doFlash(m_fwApp.fileInfo.assembly(true), THwFixinfo::addrAtFlashOfFixinfoApplication(type), package, true);
        doFlash(QByteArray(4, char(0xEB)), THwFixinfo::addrAtFlashOfReproflag(type), package, false);
        // Types 18 and 19 check the device clock; a failed clock write throws and is reported as a
        // flash failure.
        if (type == 18 || type == 19)
            doCheckDateTime();
        if (m_pUi->m_pBNRebootAfterFlash->isChecked()) {
            inform(tr("Flash OK,hardware will reset!"));
            m_pComMng->newUxTskUnblocked(NS_Pandrel::TUxTsk(kTskReboot, false));
        } else {
            inform(tr("Flash OK,do not reset!"));
        }
    } catch (TEptTask const&) {
        warn(tr("Failed to do flash task!"));
        bar->setValue(0);
        return false;
    }
    return true;
}

bool TFlashDialog::flash_bootloader(bool messages)
{
    // The reboot choice comes from the checkbox.
    return flashBootloaderImage(messages, m_pUi->m_pBNRebootAfterFlash->isChecked());
}

bool TFlashDialog::flashBootloaderImage(bool messages, bool reboot)
{
    using NS_UTLib::THwFixinfo;
    const unsigned int type = m_fwBoot.fileInfo.getHwType();
    const unsigned int package = THwFixinfo::byteLengthOfEachProgPackage(type);
    QProgressBar* bar = m_pUi->m_pPBForward;
    bar->setValue(0);
    bar->setMaximum(m_lstBootSectors.size() + m_fwBoot.image.size() + kRecordBytes + m_lstAppSectors.size());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        // Application sectors are erased too, so after a bootloader write the device holds no
        // application.
        for (unsigned char const sector : m_lstBootSectors + m_lstAppSectors) {
            doBlankFsector(sector);
            updateForward(1);
        }
        doFlash(m_fwBoot.image, THwFixinfo::addrAtFlashOfBootloader(type), package, true);
        m_fwBoot.fileInfo.setDate(NS_UTLib::formatDateOfApplication(QDateTime::currentDateTime()));
        doFlash(m_fwBoot.fileInfo.assembly(false), THwFixinfo::addrAtFlashOfFixinfoBootloader(type), package, true);
        // Types 18 and 19 get their clock set outright.
        if (type == 18 || type == 19)
            doAdjDateTime();
        if (messages)
            inform(reboot ? tr("Flash OK,hardware will reset!") : tr("Flash OK,hardware do not reset!"));
        if (reboot)
            m_pComMng->newUxTskUnblocked(NS_Pandrel::TUxTsk(kTskReboot, false));
    } catch (TEptTask const&) {
        // A silent update says so too: the command stops here.
        warn(tr("Failed to do flash task!"));
        bar->setValue(0);
        return false;
    }
    return true;
}

bool TFlashDialog::verify(RFwData& data, unsigned int address, bool messages)
{
    const unsigned int length = data.fileInfo.getByteLength();
    QProgressBar* bar = m_pUi->m_pPBForward;
    bar->setMaximum(int(length));
    // Reads the length rounded up to whole 4-byte words: 1001 bytes become 1004, or 251 reads;
    // only the first length bytes are compared.
    data.readBack = QByteArray(int((length + 3) / 4 * 4), '\0');
    for (int offset = 0; offset < data.readBack.size(); offset += 4) {
        const QVector<unsigned char> word = m_pComMng->uploadOnchipMemory(address + unsigned(offset), 4);
        // A short answer stops verification with a connection warning.
        if (word.size() < 4) {
            bar->setValue(0);
            warn(tr("No hardware connect,please check connection!"));
            return false;
        }
        for (int i = 0; i < 4; ++i)
            data.readBack[offset + i] = char(word[i]);
        updateForward(4);
    }
    if (data.readBack.left(int(length)) != data.image.left(int(length))) {
        warn(tr("verified unmatched!"));
        return false;
    }
    if (messages)
        inform(&data == &m_fwApp ? tr("application verified full matched!") : tr("bootloader verified full matched!"));
    return true;
}

bool TFlashDialog::verify_application()
{
    using NS_UTLib::THwFixinfo;
    NS_UTLib::THwFixinfo const& file = m_fwApp.fileInfo;
    const unsigned int type = file.getHwType();
    if (file.getByteLength() > THwFixinfo::maxByteLengthOfApplication(type)) {
        warn(tr("fw info is invlaid,can not do verify!"));
        return false;
    }
    NS_UTLib::THwFixinfo const& device = m_fwApp.devInfo;
    // The device record must match the file in version, type and length before anything is read
    // back.
    if (device.getVersion() != file.getVersion() || device.getHwType() != type ||
        device.getByteLength() != file.getByteLength()) {
        warn(tr("verified unmatched!"));
        return false;
    }
    return verify(m_fwApp, THwFixinfo::addrAtFlashOfApplication(type), true);
}

bool TFlashDialog::verify_bootloader(bool messages)
{
    using NS_UTLib::THwFixinfo;
    NS_UTLib::THwFixinfo const& file = m_fwBoot.fileInfo;
    const unsigned int type = file.getHwType();
    if (file.getByteLength() > THwFixinfo::maxByteLengthOfBootloader(type)) {
        warn(tr("fw info is invlaid,can not do verify!"));
        return false;
    }
    // In the application only its record's type is compared; in the bootloader, the low 24 bits of
    // its version and its type must equal the file's.
    const bool matches = m_bDevInApp ? m_fwApp.devInfo.getHwType() == type
                                     : (m_fwBoot.devInfo.getVersion() & 0xFFFFFFu) == file.getVersion() &&
                                           m_fwBoot.devInfo.getHwType() == type;
    if (!matches) {
        warn(tr("verified unmatched!"));
        return false;
    }
    return verify(m_fwBoot, THwFixinfo::addrAtFlashOfBootloader(type), messages);
}

void TFlashDialog::doAdjDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Payload: a leading 0, then year minus 2000, month, day, hour, minute, second.
    NS_Pandrel::TUxTsk task(
        kTskSetClock,
        QVector<unsigned char>{
            0, static_cast<unsigned char>(now.date().year() - 2000), static_cast<unsigned char>(now.date().month()),
            static_cast<unsigned char>(now.date().day()), static_cast<unsigned char>(now.time().hour()),
            static_cast<unsigned char>(now.time().minute()), static_cast<unsigned char>(now.time().second())},
        true);
    // Failure throws TEptTask through runTask.
    runTask(task, 0);
}

bool TFlashDialog::checkDateTime()
{
    // Turns a thrown TEptTask into the failed-command message and false, for callers that do not
    // catch it themselves.
    try {
        doCheckDateTime();
    } catch (TEptTask const&) {
        showMsgOfFailCommand();
        return false;
    }
    return true;
}

void TFlashDialog::doCheckDateTime()
{
    NS_Pandrel::TUxTsk task(kTskRecord, QVector<unsigned char>{6}, true);
    // A failed read only warns and does not throw, since, as the message says, the flash itself is
    // done.
    if (!m_pComMng->newUxTskDoblocked(&task) || task.response.size() < 7) {
        warn(tr("Failed to read datetime,although flash is ok, bue you need to chechk the rtc!"));
        return;
    }
    QVector<unsigned char> const& r = task.response;
    // Answer bytes 1–6 hold year from 2000, month, day, hour, minute, second, in the layout
    // doAdjDateTime writes.
    const QDateTime device(QDate(r[1] + 2000, r[2], r[3]), QTime(r[4], r[5], r[6]));
    // The device counts whole seconds: so does the comparison.
    QDateTime now = QDateTime::currentDateTime();
    now = now.addMSecs(-now.time().msec());
    // Clocks up to 10 seconds apart are accepted; an invalid device date counts as a mismatch.
    if (device.isValid() && qAbs(now.secsTo(device)) <= 10)
        return;
    NS_UTLib::TMsgBox* box = NS_UTLib::TMsgBox::s_inst;
    // If the user agrees, the clock is set; a failure there throws to the caller.
    if (box &&
        box->showCfmMsg(
            tr("dev date time is not match the current,press ok to adjust time,or you need to check the rtc"), this))
        doAdjDateTime();
}

} // namespace NS_CANDriver
