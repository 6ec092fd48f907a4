/*
 * Runs the analyser's main window. It maps command ids to handlers and enable-state updaters, and
 * owns one work context: configuration, device control, view options, transmit items and logging.
 * Each view is opened as a single child frame bound to that context. A project is either the
 * default project under the application folder or the .vqz file in m_strPath; readConfig checks a
 * file before applyConfig fills the context, and saveConfig writes each section back. Replacing
 * the project frees and rebuilds the whole context, but only after mayReplaceProject agrees; on
 * close, the option file records which project hasReady reloads.
 */
#include "shell/mainwnd.h"

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/leftdocking.h"
#include "shell/projectfile.h"
#include "shell/topdocking.h"
#include "views/brvaldetectdialog.h"
#include "views/candbview.h"
#include "views/configview.h"
#include "views/dataflowoption.h"
#include "views/dataflowview.h"
#include "views/datatxdata.h"
#include "views/datatxview.h"
#include "views/logging.h"
#include "views/obdclientdata.h"
#include "views/obdclientview.h"
#include "views/oscrtvalcontrol.h"
#include "views/oscrtvalview.h"
#include "views/phyvaloption.h"
#include "views/phyvalview.h"
#include "views/utilityview.h"

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <gvxclass/filedialog.h>

#include <bexwall/apvdetail.h>
#include <bexwall/bitoption.h>
#include <bexwall/brval.h>
#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/logunifycontrol.h>
#include <bexwall/poolphyval.h>

#include <platformlauncher/launcher.h>
#include <quillon/conversions.h>
#include <quillon/fileactions.h>
#include <quillon/msgobj.h>
#include <quillon/safesave.h>
#include <quillon/xmlio.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.analyser.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.analyser", QtInfoMsg)
} // namespace

using NS_GvxClass::TAction;
using NS_GvxClass::TApplication;
using NS_UTLib::TMsgBox;

namespace NS_Brastel {

namespace {

// The analyser's group in the option file and its keys.
const QString kOptGroup = QStringLiteral("Brastel");
// Greater than zero when the window last closed on the default project; hasReady then loads the
// default file instead of lastconfig.
const QString kOptDefault = QStringLiteral("default");
// The path of the named project open at the last close, or empty.
const QString kOptLastconfig = QStringLiteral("lastconfig");
// Name of the log viewer program; when it is empty, logViewerProgram falls back to a fixed name.
const QString kOptLogviewer = QStringLiteral("logviewer");

// Hardware type set in every new configuration; OnDevStart and the bit-rate detection dialog pass
// the configuration's type on.
constexpr unsigned int kVirtualHardware = 224;

TApplication* app()
{
    return TApplication::inst();
}

// A save of `path` that failed, with why.
void showSaveFailed(QString const& path, QString const& reason, QWidget* parent)
{
    app()->showErrMsg(TMsgBox::errMsgText(path, TMsgBox::MSG_SAVE_FAILED, reason), parent, TMsgBox::MSG_PLAIN);
}

// The analyser's views: each opens through its command, from its launcher
// button and its menu entry. A view with `withProject` opens at start-up and
// after every project command.
struct RView
{
    unsigned int cmdID;
    // Member handler that opens the view or brings it forward; openProjectViews calls it with a
    // null action.
    void (TMainWnd::*open)(TAction*);
    bool withProject;
};

// Every entry gets a message mapping and a visible left-docking button; only the physical value
// view opens with each project.
const RView kViews[] = {
    {CMD_VIEW_PHYVAL, &TMainWnd::OnShowPhyvalDetail, true}, {CMD_VIEW_DATAFLOW, &TMainWnd::OnShowDataFlow, false},
    {CMD_VIEW_DATATX, &TMainWnd::OnShowDataTx, false},      {CMD_VIEW_OSCRTVAL, &TMainWnd::OnShowOscRTVal, false},
    {CMD_VIEW_CANDB, &TMainWnd::OnShowCANdb, false},        {CMD_VIEW_CONFIG, &TMainWnd::OnShowConfig, false},
    {CMD_VIEW_UTILITY, &TMainWnd::OnShowUtility, false},    {CMD_VIEW_OBDCLIENT, &TMainWnd::OnShowOBDClient, false},
};

} // namespace

GVX_IMPLEMENT_MSGMAP(TMainWnd, NS_GvxClass::TMainWindow)

TMainWnd::TMsgHandlerTable const& TMainWnd::_init_msg_handlers()
{
    // Each command gets a handler and an updater that sets the action's enabled state; a null
    // entry gives the command no handler or no updater here.
    mapMsg(CMD_DEV_START, &TMainWnd::OnDevStart, &TMainWnd::OnDevStopped_update);
    mapMsg(CMD_ABOUT, &TMainWnd::OnAbout, &TMainWnd::OnActionEnable_update);
    mapMsg(CMD_DEV_STOP, &TMainWnd::OnDevStop, &TMainWnd::OnDevStarted_update);
    mapMsg(CMD_IMPORT_CANDB, &TMainWnd::OnImportCandb, &TMainWnd::OnDevStopped_update);
    mapMsg(CMD_NEW_CONFIG, &TMainWnd::OnNewConfig, &TMainWnd::OnWithoutProject_update);
    mapMsg(CMD_OPEN_CONFIG, &TMainWnd::OnOpenConfig, &TMainWnd::OnWithoutProject_update);
    mapMsg(CMD_SAVE_CONFIG, &TMainWnd::OnSaveConfig, &TMainWnd::OnActionEnable_update);
    mapMsg(CMD_SAVE_CONFIG_AS, &TMainWnd::OnSaveConfigAs, &TMainWnd::OnActionEnable_update);
    mapMsg(CMD_CLOSE_CONFIG, &TMainWnd::OnCloseConfig, &TMainWnd::OnWithProject_update);
    mapMsg(CMD_SYNC_SAVE_CANDB, &TMainWnd::OnSyncSaveCandb, &TMainWnd::OnActionDisable_update);
    mapMsg(CMD_SAVE_CANDB_AS, nullptr, &TMainWnd::OnActionDisable_update);
    mapMsg(CMD_INSTALL_DRIVER, &TMainWnd::OnInstallDriver, &TMainWnd::OnDevStopped_update);
    mapMsg(CMD_HELP_DOCUMENT, &TMainWnd::OnHelpDocument, &TMainWnd::OnActionEnable_update);
    mapMsg(CMD_OPEN_MONITOR_DATA, &TMainWnd::OnOpenMonitorData, nullptr);
    mapMsg(CMD_OPEN_LOG_FILE, &TMainWnd::OnOpenLogFile, nullptr);
    mapMsg(CMD_BRVAL_DETECT, &TMainWnd::OnBrvalDetect, nullptr);
    mapMsg(CMD_EXPLORER, &TMainWnd::OnExplorer, nullptr);
    // The view commands come from kViews, so the message map and the docking buttons use the same
    // list.
    for (RView const& view : kViews)
        mapMsg(view.cmdID, view.open, nullptr);
    mapMsg(CMD_ADD_TO_FLOWVIEW, &TMainWnd::OnAddToFlowview, nullptr);
    mapMsg(CMD_ADD_TO_OSCRTVAL, &TMainWnd::OnAddToOscRTVal, nullptr);
    return msgHandlers();
}

TMainWnd::TMainWnd(TApplication* application)
    : TMainWindow(application, NS_GvxClass::POS_DRCT_TOP)
{
    // The top docking must exist before makeWorkContext, which binds it to the new context.
    m_pTopToolDocking = new TTopToolDocking(nullptr);
    addTopToolDocking(m_pTopToolDocking);
    m_pLeftToolDocking = new TLeftToolDocking(nullptr);
    setLeftToolDocking(m_pLeftToolDocking);
    for (RView const& view : kViews)
        m_pLeftToolDocking->showView(view.cmdID);
    makeWorkContext();
}

TMainWnd::~TMainWnd()
{
    // Stops the device and deletes the context's records.
    freeWorkContext();
    qCDebug(lcDebug) << "TMainWnd::~TMainWnd";
}

void TMainWnd::makeWorkContext()
{
    m_pCfgData = new NS_CANDriver::RCfgData();
    // A new configuration starts with the fixed hardware type.
    m_pCfgData->hardParameter.type = kVirtualHardware;
    m_pDevControl = new TDevControl(this);
    m_pPhyvalDetailOption = new N_PhyvalDetail::RDispOption;
    m_pDataFlowOption = new N_DataFlow::RDataFlowOption;
    m_pTrstItemList = new N_DataTx::RTrstItemList;
    m_pOscControl = new N_OscRTVal::TOscControl(m_pDevControl, nullptr);
    // Logging and the top docking are bound only after the device control exists, since both take
    // its pointer.
    m_pLogging = new TLogging(this, this);
    m_pLogging->bind(m_pDevControl);
    m_pTopToolDocking->bind(m_pCfgData, m_pLogging, m_pDevControl);
    // A fresh context has no database save pending.
    m_bCandbUnsaved = false;
}

void TMainWnd::freeWorkContext()
{
    // The check lets this run when no device control exists.
    if (m_pDevControl)
        m_pDevControl->devinav();
    removeChildFrame(nullptr);
    // The top docking is unbound before the records it was bound to are deleted.
    m_pTopToolDocking->unbind();
    delete m_pPhyvalDetailOption;
    m_pPhyvalDetailOption = nullptr;
    delete m_pDataFlowOption;
    m_pDataFlowOption = nullptr;
    delete m_pTrstItemList;
    m_pTrstItemList = nullptr;
    // The OBD client record exists only once a project or the OBD view has created it; deleting a
    // null pointer does nothing.
    delete m_pOBDClientData;
    m_pOBDClientData = nullptr;
    delete m_pOscControl;
    m_pOscControl = nullptr;
    delete m_pLogging;
    m_pLogging = nullptr;
    // Device control is deleted after the oscilloscope control and the logging, both of which were
    // given its pointer.
    delete m_pDevControl;
    m_pDevControl = nullptr;
    delete m_pCfgData;
    m_pCfgData = nullptr;
    // An empty path means the default project; callers that open a named project set the path
    // again afterwards.
    m_strPath.clear();
}

void TMainWnd::renewWorkContext()
{
    freeWorkContext();
    makeWorkContext();
}

void TMainWnd::hasReady()
{
    TMainWindow::hasReady();
    // If the default file is missing, LOAD_MISSING leaves the flag false, so closing writes the
    // file; if it fails to read, the flag is set, so the unread file is not overwritten.
    if (app()->option(kOptGroup, kOptDefault).toInt() > 0) {
        m_bDefaultConfigUnread = loadConfig(defaultConfigPath()) == LOAD_FAILED;
    } else {
        const QString last = app()->option(kOptGroup, kOptLastconfig).toString();
        if (!last.isEmpty()) {
            m_strPath = last;
            // A project that cannot be read is not taken: the window stays
            // on a fresh default project, which the default project file,
            // not read either, is not replaced with.
            if (loadConfig(last) == LOAD_FAILED) {
                m_strPath.clear();
                m_bDefaultConfigUnread = QFileInfo::exists(defaultConfigPath());
            }
        }
    }
    updateTitle();
    // The top docking shows the loaded configuration before the project views open.
    m_pTopToolDocking->syncFromConfig();
    openProjectViews();
}

void TMainWnd::openProjectViews()
{
    for (RView const& view : kViews) {
        if (view.withProject)
            (this->*view.open)(nullptr);
    }
}

bool TMainWnd::isDevStarted() const
{
    // Returns false when no device control exists.
    return m_pDevControl && m_pDevControl->comMng()->isStarted();
}

void TMainWnd::updateTitle()
{
    // With application name A and no path, the title reads "A < default project >".
    setWindowTitle(
        QStringLiteral("%1 < %2 >")
            .arg(QCoreApplication::applicationName(), m_strPath.isEmpty() ? tr("default project") : m_strPath));
}

QString TMainWnd::getLogDir() const
{
    const QString file = m_strPath.isEmpty() ? defaultConfigPath() : m_strPath;
    // For the project /p/x.vqz the log folder is /p/RECORD; the default project uses the folder of
    // its file under the application directory.
    return QStringLiteral("%1/%2").arg(QFileInfo(file).absolutePath(), QStringLiteral("RECORD"));
}

NS_CANDriver::TBrVal TMainWnd::getBrVal() const
{
    return NS_CANDriver::TBrVal(m_pCfgData);
}

QString TMainWnd::defaultConfigPath()
{
    // Yields <application dir>/localconfig/config.vqz.
    return QStringLiteral("%1/localconfig/config%2")
        .arg(QCoreApplication::applicationDirPath(), QStringLiteral(".vqz"));
}

QString TMainWnd::candbPath()
{
    // A bare file name (db.kdq); callers place it in the project file's folder.
    return QStringLiteral("db%1").arg(QStringLiteral(".kdq"));
}

bool TMainWnd::saveConfig(QString const& path, bool withCandb)
{
    QString reason;
    // The folder is made first, so a new project folder or a first run can be written.
    if (!NS_UTLib::mkpath(QDir(QFileInfo(path).absolutePath()), &reason)) {
        showSaveFailed(path, reason, this);
        return false;
    }

    // The top docking's edits go into the configuration before it is written.
    m_pTopToolDocking->syncToConfig();
    NS_UTLib::TXmlWriter writer(QStringLiteral("BRASTEL"));
    m_pDevControl->save(writer, QStringLiteral("config"));
    writer.entry(QStringLiteral("vq_hwopt"));
    m_pCfgData->save(writer);
    writer.exit();
    // The transmit items come before the view options; their payloads go
    // into the blob list ahead of the OBD client's.
    RProjectFile file;
    writer.entry(QStringLiteral("data_tx"));
    m_pTrstItemList->save(writer, file.blobs);
    writer.exit();
    // An open physical value view writes its current state into the option record first, so the
    // file holds what is shown.
    if (TPhyvalDetailViewdisplay* view = phyvalDetailView())
        view->fillOption(*m_pPhyvalDetailOption);
    writer.entry(QStringLiteral("phyvaldetail"));
    m_pPhyvalDetailOption->save(writer);
    writer.exit();
    writer.entry(QStringLiteral("dataflow"));
    m_pDataFlowOption->save(writer);
    writer.exit();
    writer.entry(QStringLiteral("lumacet"));
    m_pOscControl->save(writer);
    writer.exit();
    // The section is written only when a record exists; applyConfig drops the record when the
    // section is absent.
    if (m_pOBDClientData) {
        writer.entry(QStringLiteral("obdclient"));
        m_pOBDClientData->save(writer, file.blobs);
        writer.exit();
    }
    m_pLogging->save(writer, QStringLiteral("logging"));

    // The XML text and the blobs are written together; a failure comes back with a reason, which
    // is shown.
    writer.save(file.xml);
    if (!NS_UTLib::saveFileSafely(
            path, [&file](QIODevice& device) { return file.write(device); }, &reason)) {
        showSaveFailed(path, reason, this);
        return false;
    }
    // The database save reports its own failure and sets m_bCandbUnsaved; the return value covers
    // only the project file.
    if (withCandb)
        saveCandbToProject();
    return true;
}

TMainWnd::ELoadResult TMainWnd::loadConfig(QString const& path)
{
    RProjectFile file;
    // Reading and applying are split, so OnOpenConfig can check a file before giving up the
    // current project.
    const ELoadResult result = readConfig(path, file);
    if (result == LOAD_OK)
        applyConfig(path, file);
    return result;
}

TMainWnd::ELoadResult TMainWnd::readConfig(QString const& path, RProjectFile& file)
{
    QFile device(path);
    // A missing file shows no message; the callers treat it as a new, empty project.
    if (!device.exists())
        return LOAD_MISSING;
    if (!device.open(QIODevice::ReadOnly)) {
        app()->showErrMsg(path, this, TMsgBox::MSG_OPEN_FAILED);
        return LOAD_FAILED;
    }
    const RProjectFile::EReadResult read = file.read(device);
    // A version mismatch gets its own message; any other read failure, or XML that does not parse,
    // is reported as an open failure.
    if (read == RProjectFile::READ_VERSION) {
        app()->showErrMsg(path, this, TMsgBox::MSG_VERSION_UNMATCH);
        return LOAD_FAILED;
    }
    if (read != RProjectFile::READ_OK || !NS_UTLib::TXmlLoader(file.xml).isValid()) {
        app()->showErrMsg(path, this, TMsgBox::MSG_OPEN_FAILED);
        return LOAD_FAILED;
    }
    return LOAD_OK;
}

void TMainWnd::applyConfig(QString const& path, RProjectFile const& file)
{
    NS_UTLib::TXmlLoader loader(file.xml);

    // Every section is optional; one that is missing leaves its record as
    // it is.
    m_pDevControl->load(loader, QStringLiteral("config"));
    if (loader.entry(QStringLiteral("vq_hwopt"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        m_pCfgData->load(loader);
        loader.exit();
    }
    if (loader.entry(QStringLiteral("data_tx"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        m_pTrstItemList->load(loader, file.blobs);
        loader.exit();
    }
    if (loader.entry(QStringLiteral("phyvaldetail"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        m_pPhyvalDetailOption->load(loader);
        loader.exit();
    }
    if (loader.entry(QStringLiteral("dataflow"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        m_pDataFlowOption->load(loader);
        loader.exit();
    }
    if (loader.entry(QStringLiteral("lumacet"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        m_pOscControl->load(loader);
        loader.exit();
    }
    // The OBD client record exists exactly when the project has one; the
    // view that shows a record goes with it.
    if (loader.entry(QStringLiteral("obdclient"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        if (!m_pOBDClientData)
            m_pOBDClientData = new N_OBDClient::ROBDClientData;
        m_pOBDClientData->load(loader, file.blobs);
        loader.exit();
    } else if (m_pOBDClientData) {
        // The open view is deleted before the record it was bound to.
        delete m_pOBDClientView;
        delete m_pOBDClientData;
        m_pOBDClientData = nullptr;
    }
    m_pLogging->load(loader, QStringLiteral("logging"));

    // For /p/x.vqz the database is looked for at /p/db.kdq.
    const QString candb = QStringLiteral("%1/%2").arg(QFileInfo(path).absolutePath(), candbPath());
    if (QFileInfo::exists(candb))
        m_pDevControl->loadAsEncrypt(candb, this);
    // The transmit items find their messages in the database just loaded.
    m_pTrstItemList->bindPool(m_pDevControl->poolPhyvalDetail());
}

bool TMainWnd::saveCandbToProject()
{
    // The database sits beside the current project file, or beside the default file when no
    // project is named.
    const QString file = m_strPath.isEmpty() ? defaultConfigPath() : m_strPath;
    const QString folder = QFileInfo(file).absolutePath();
    const QString path = QStringLiteral("%1/%2").arg(folder, candbPath());
    // A first run has no configuration folder yet: it is made as for the
    // project file.
    QString reason;
    if (!NS_UTLib::mkpath(QDir(folder), &reason)) {
        showSaveFailed(path, reason, this);
        m_bCandbUnsaved = true;
        return false;
    }
    // A failed save keeps the flag set, so mayReplaceProject asks before the project is replaced.
    m_bCandbUnsaved = !m_pDevControl->saveAsEncrypt(path, this);
    return !m_bCandbUnsaved;
}

QString TMainWnd::selectConfigSavePath()
{
    const QString folder = NS_GvxClass::TFileDialog::getExistingDirectory(
        this, tr("select config save path"), app()->getCurPath(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return QString();
    // cleanPath drops a trailing separator so the last folder name is found; a root folder has no
    // name and is refused.
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    if (name.isEmpty()) {
        app()->showErrMsg(tr("please select a folder,project name is save as the folder name"), this,
                          TMsgBox::MSG_PLAIN);
        return QString();
    }
    // For the folder /home/u/proj the result is /home/u/proj/proj.vqz, in native form.
    return NS_UTLib::unifyNativePath(QStringLiteral("%1%2").arg(QDir(folder).filePath(name), QStringLiteral(".vqz")));
}

NS_GvxClass::TCFrmMeta* TMainWnd::makeCFrmMeta()
{
    return N_MainWnd::TCFrmMeta::instance();
}

NS_GvxClass::TMsgTarget* TMainWnd::getMsgTargetForEmptyWorkspace() const
{
    // The window itself is the message target when no child frame is in the workspace.
    return const_cast<TMainWnd*>(this);
}

void TMainWnd::OnDevStart(TAction*)
{
    // The top docking's settings are taken first, so the check sees the chosen bit rates.
    m_pTopToolDocking->syncToConfig();
    const auto& channels = m_pCfgData->bscanConfigs;
    if (std::none_of(channels.begin(), channels.end(), [](auto const& channel) { return channel.valid; })) {
        app()->showErrMsg(tr("no CAN channel is in use: choose a bit rate for at least one channel"), this,
                          TMsgBox::MSG_PLAIN);
        return;
    }
    for (NS_CANDriver::RBscanConfig& channel : m_pCfgData->bscanConfigs) {
        if (!channel.valid)
            continue;
        // Each used channel gets its settings from its bit rate and the hardware type; the first
        // rate that fails stops the start before anything is sent to the device.
        if (!NS_CANDriver::RBitOption::fillBscanConfig(channel, channel.baudrate, m_pCfgData->hardParameter.type)) {
            app()->showErrMsg(tr("brval %1 is not valid!").arg(channel.baudrate), this, TMsgBox::MSG_PLAIN);
            return;
        }
    }
    m_pDevControl->config(*m_pCfgData);
    m_pDevControl->devactv(this);
    NS_GvxClass::gvx_update_tool_factors(false);
}

void TMainWnd::OnDevStop(TAction*)
{
    m_pDevControl->devinav();
}

void TMainWnd::OnImportCandb(TAction*)
{
    const QString path = NS_CANDriver::TPoolPhyvalDetail::showOpenDialog(this);
    if (path.isEmpty())
        return;
    // The imported database is saved into the project folder at once; a failed save leaves
    // m_bCandbUnsaved set.
    m_pDevControl->loadAutoFormat(path);
    saveCandbToProject();
    if (TCANdbViewdisplay* view = candbView())
        view->syncToCurrent();
}

void TMainWnd::OnSyncSaveCandb(TAction*)
{
    // A failed save has said so; it is not reported as done.
    if (saveCandbToProject())
        app()->showInfMsg(tr("db has sync to config"), this);
}

void TMainWnd::OnAbout(TAction*)
{
    app()->showInfMsg(QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), app()->getVersionOfFormatted()),
                      this);
}

void TMainWnd::OnNewConfig(TAction*)
{
    const QString path = selectConfigSavePath();
    // The folder is chosen before the current project is given up; cancelling at either step
    // changes nothing.
    if (path.isEmpty() || !mayReplaceProject())
        return;
    // The new project starts from a fresh context, and nothing is written here.
    renewWorkContext();
    m_strPath = path;
    updateTitle();
    m_pTopToolDocking->syncFromConfig();
    openProjectViews();
}

void TMainWnd::OnOpenConfig(TAction*)
{
    const QString path = NS_GvxClass::TFileDialog::getOpenFileName(
        this, tr("open config"), app()->getCurPath(),
        QStringLiteral("%1 (*%2)").arg(tr("config file"), QStringLiteral(".vqz")));
    if (path.isEmpty())
        return;
    // The file is read and checked before the current project goes: one
    // that cannot be read is reported and leaves the current project open.
    const QString chosen = NS_UTLib::unifyNativePath(path);
    RProjectFile file;
    const ELoadResult read = readConfig(chosen, file);
    if (read == LOAD_FAILED || !mayReplaceProject())
        return;
    renewWorkContext();
    m_strPath = chosen;
    // A missing file still opens as a new project under that path, with the fresh context.
    if (read == LOAD_OK)
        applyConfig(m_strPath, file);
    updateTitle();
    m_pTopToolDocking->syncFromConfig();
    openProjectViews();
}

void TMainWnd::OnSaveConfig(TAction* action)
{
    // The default project has no path of its own, so a first save goes through Save As.
    if (m_strPath.isEmpty()) {
        OnSaveConfigAs(action);
        return;
    }
    // The database is not rewritten here; it is saved by import, sync and Save As.
    saveConfig(m_strPath, false);
}

void TMainWnd::OnSaveConfigAs(TAction*)
{
    const QString path = selectConfigSavePath();
    if (path.isEmpty())
        return;
    // The database goes beside the new project file, so the path is set
    // for the save; a save that failed (and said so) gives the former
    // path back, so the title never names a project that was not written.
    const QString former = m_strPath;
    m_strPath = path;
    if (!saveConfig(m_strPath, true))
        m_strPath = former;
    updateTitle();
}

bool TMainWnd::mayReplaceProject()
{
    // Only the default project with no pending database save is replaced without asking; a named
    // project always gets the question.
    return (m_strPath.isEmpty() && !m_bCandbUnsaved) || askSaveBeforeClose();
}

bool TMainWnd::askSaveBeforeClose()
{
    const TMsgBox::ECfmResult answer = app()->showCfmMsg(tr("SAVE PROJECT BEFORE CLOSE?"), TMsgBox::CFM_YES, this);
    if (answer == TMsgBox::CFM_CANCEL)
        return false;
    // Any answer but cancel stops the device before the project goes.
    m_pDevControl->devinav();
    if (answer != TMsgBox::CFM_YES)
        return true;
    // Of the default project only its database is saved here: closing the
    // window writes the default project file itself, a new or opened
    // project leaves it as it was last saved.
    if (m_strPath.isEmpty())
        return saveCandbToProject();
    // A pending database is saved with the project; the result is false if either part failed.
    return saveConfig(m_strPath, m_bCandbUnsaved) && !m_bCandbUnsaved;
}

void TMainWnd::OnCloseConfig(TAction*)
{
    if (!mayReplaceProject())
        return;
    renewWorkContext();
    updateTitle();
    m_pTopToolDocking->syncFromConfig();
    openProjectViews();
}

void TMainWnd::closeEvent(QCloseEvent* event)
{
    // A save that failed after "yes" keeps the window open, so nothing is
    // lost.
    if (!mayReplaceProject()) {
        event->ignore();
        return;
    }
    if (!m_strPath.isEmpty()) {
        // A named project is remembered, so hasReady reopens it next time.
        app()->setOpt(kOptGroup, kOptDefault, 0);
        app()->setOpt(kOptGroup, kOptLastconfig, m_strPath);
    } else {
        // The default project file is written only when it was read or did not exist, so a file
        // that failed to load is kept.
        if (!m_bDefaultConfigUnread)
            saveConfig(defaultConfigPath(), false);
        app()->setOpt(kOptGroup, kOptDefault, 1);
        app()->setOpt(kOptGroup, kOptLastconfig, QString());
    }
    TMainWindow::closeEvent(event);
}

void TMainWnd::OnHelpDocument(TAction*)
{
    const QString path = QStringLiteral("%1/document/Trevonix/help.pdf").arg(QCoreApplication::applicationDirPath());
    // A missing help file is reported with its full path.
    if (!QFileInfo::exists(path)) {
        app()->showErrMsg(path, this, TMsgBox::MSG_NO_FILE);
        return;
    }
    NS_UTLib::openWithDesktop(path, this);
}

void TMainWnd::OnInstallDriver(TAction*)
{
    NS_UTLib::startInstallDriver(this);
}

void TMainWnd::OnExplorer(TAction*)
{
    const QString folder = getLogDir();
    // The folder is made if missing, so the desktop opens a folder that exists; a failure ends
    // silently.
    if (!NS_UTLib::mkpath(QDir(folder)))
        return;
    NS_UTLib::openWithDesktop(folder, this);
}

TDataFlowViewdisplay* TMainWnd::dataFlowView() const
{
    // The stored frame pointer is cast to the concrete type it was created as; the same holds for
    // the other view getters.
    return static_cast<TDataFlowViewdisplay*>(m_pDataFlowView);
}

void TMainWnd::OnShowDataFlow(TAction*)
{
    if (m_pDataFlowView) {
        m_pDataFlowView->makeVisual();
        return;
    }
    // The view receives the address of the member that holds it, as every view below does.
    auto* view = new TDataFlowViewdisplay(m_pDataFlowOption, &m_pDataFlowView, nullptr);
    m_pDataFlowView = view;
    insertChildFrame(view);
    view->bind(m_pDevControl);
    view->makeVisual();
}

TDataTxViewdisplay* TMainWnd::dataTxView() const
{
    return static_cast<TDataTxViewdisplay*>(m_pDataTxView);
}

void TMainWnd::OnShowDataTx(TAction*)
{
    if (m_pDataTxView) {
        m_pDataTxView->makeVisual();
        return;
    }
    auto* view = new TDataTxViewdisplay(m_pDevControl, m_pTrstItemList, &m_pDataTxView, nullptr);
    m_pDataTxView = view;
    insertChildFrame(view);
    view->makeVisual();
}

TPhyvalDetailViewdisplay* TMainWnd::phyvalDetailView() const
{
    return static_cast<TPhyvalDetailViewdisplay*>(m_pPhyvalDetailView);
}

void TMainWnd::OnShowPhyvalDetail(TAction*)
{
    if (m_pPhyvalDetailView) {
        m_pPhyvalDetailView->makeVisual();
        return;
    }
    auto* view = new TPhyvalDetailViewdisplay(m_pPhyvalDetailOption, &m_pPhyvalDetailView, nullptr);
    m_pPhyvalDetailView = view;
    insertChildFrame(view);
    view->bind(m_pDevControl);
    view->makeVisual();
}

TOBDClientViewdisplay* TMainWnd::obdClientView() const
{
    return static_cast<TOBDClientViewdisplay*>(m_pOBDClientView);
}

void TMainWnd::OnShowOBDClient(TAction*)
{
    // The record is made before the view, so the view always has one to bind to.
    if (!m_pOBDClientData)
        m_pOBDClientData = new N_OBDClient::ROBDClientData;
    if (m_pOBDClientView) {
        m_pOBDClientView->makeVisual();
        return;
    }
    auto* view = new TOBDClientViewdisplay(&m_pOBDClientView, nullptr);
    m_pOBDClientView = view;
    insertChildFrame(view);
    view->bind(m_pOBDClientData, m_pDevControl);
    view->makeVisual();
}

void TMainWnd::OnAddToFlowview(TAction* action)
{
    // The action carries the message key as its user object; an action without one does nothing.
    auto const* key = static_cast<NS_UTLib::TMsgObj_uint64 const*>(action ? action->getUserObject() : nullptr);
    if (!key)
        return;
    // The key goes into the option record even when the view is closed; an open view also gets the
    // new line at once.
    m_pDataFlowOption->monitorKey(key->m_value, TApplication::unifyColorOfForeground());
    if (TDataFlowViewdisplay* view = dataFlowView())
        view->appendMonitorIdLine(key->m_value);
}

TOscRTValViewdisplay* TMainWnd::oscRTValView() const
{
    return static_cast<TOscRTValViewdisplay*>(m_pOscRTValView);
}

void TMainWnd::OnShowOscRTVal(TAction*)
{
    if (m_pOscRTValView) {
        m_pOscRTValView->makeVisual();
        return;
    }
    auto* view = new TOscRTValViewdisplay(m_pOscControl, &m_pOscRTValView, nullptr);
    m_pOscRTValView = view;
    insertChildFrame(view);
    view->bind(m_pDevControl);
    view->makeVisual();
}

TCANdbViewdisplay* TMainWnd::candbView() const
{
    return static_cast<TCANdbViewdisplay*>(m_pCANdbView);
}

void TMainWnd::OnShowCANdb(TAction*)
{
    if (m_pCANdbView) {
        m_pCANdbView->makeVisual();
        return;
    }
    auto* view = new TCANdbViewdisplay(&m_pCANdbView, nullptr);
    m_pCANdbView = view;
    insertChildFrame(view);
    view->initial(m_pDevControl->poolPhyvalDetail());
    view->makeVisual();
}

void TMainWnd::OnShowConfig(TAction*)
{
    if (m_pConfigView) {
        m_pConfigView->makeVisual();
        return;
    }
    auto* view = new TConfigViewdisplay(&m_pConfigView, nullptr);
    m_pConfigView = view;
    insertChildFrame(view);
    view->bind(m_pLogging, m_pPhyvalDetailOption, m_pDevControl);
    view->makeVisual();
}

void TMainWnd::OnShowUtility(TAction*)
{
    if (m_pUtilityView) {
        m_pUtilityView->makeVisual();
        return;
    }
    auto* view = new TUtilityViewdisplay(&m_pUtilityView, nullptr);
    m_pUtilityView = view;
    insertChildFrame(view);
    view->bind(m_pDevControl);
    view->makeVisual();
}

QString TMainWnd::logViewerProgram()
{
    QString const name = app()->option(kOptGroup, kOptLogviewer).toString();
    // An empty option falls back to the default viewer name.
    return name.isEmpty() ? QStringLiteral("Harnweld") : name;
}

QString TMainWnd::curveViewerProgram()
{
    return QStringLiteral("Lumacet");
}

bool TMainWnd::startProgram(QString const& name, QStringList const& arguments)
{
    // Shows an error and returns false when the program is not found or does not start.
    QString const program = NS_Launcher::findProgram(name);
    if (program.isEmpty()) {
        app()->showErrMsg(tr("cannot find the program %1 in %2 or on PATH")
                              .arg(name, QDir::toNativeSeparators(NS_Launcher::programFolder())),
                          TMsgBox::MSG_PLAIN);
        return false;
    }
    if (!NS_Launcher::startDetached(program, arguments)) {
        app()->showErrMsg(tr("Failed to start program %1!").arg(QDir::toNativeSeparators(program)), TMsgBox::MSG_PLAIN);
        return false;
    }
    return true;
}

void TMainWnd::OnOpenMonitorData(TAction*)
{
    QString const path = NS_GvxClass::TFileDialog::getOpenFileName(
        this, tr("Open monitor data..."), app()->getCurPath(),
        QStringLiteral("%1 (*.osc *.vykosc);;%2 (*.csv)").arg(tr("monitor data"), tr("csv file")));
    if (path.isEmpty())
        return;
    startProgram(curveViewerProgram(), {QDir::toNativeSeparators(path)});
}

void TMainWnd::OnOpenLogFile(TAction*)
{
    QString const path = NS_CANDriver::TLogUnifyControl::showOpenDialog(tr("open can log file"), QString(), this);
    if (path.isEmpty())
        return;
    startProgram(logViewerProgram(), {QDir::toNativeSeparators(path)});
}

void TMainWnd::OnBrvalDetect(TAction*)
{
    m_pTopToolDocking->syncToConfig();
    // The dialog runs modally with the hardware type the top docking has just set.
    TBrvalDetectDialog dialog(m_pCfgData->hardParameter.type, this);
    dialog.exec();
}

void TMainWnd::OnAddToOscRTVal(TAction* action)
{
    // The action's user object is a signal detail that passes to this handler: it is deleted when
    // already plotted, otherwise handed to the oscilloscope control.
    auto* item = static_cast<NS_CANDriver::TApvDetail*>(action ? action->getUserObject() : nullptr);
    if (!item)
        return;
    // The view is opened or brought forward first, so the new or selected curve is in sight.
    OnShowOscRTVal(nullptr);
    // A signal already plotted keeps its one curve, which becomes the
    // current one; a curve not drawn is named in a message instead.
    if (NS_GvxClass::N_OscilloView::RMntdata const* curve = m_pOscControl->findPlotted(item)) {
        delete item;
        TOscRTValViewdisplay* view = oscRTValView();
        if (!view || !view->canvas()->m_pMntsgnlNavn->selectCurve(curve))
            app()->showInfMsg(
                N_OscRTVal::TOscControl::alreadyPlottedText({m_pOscControl->getOscData()->curveTitle(curve)}), this);
        return;
    }
    m_pOscControl->appendApvDetail(item);
}

void TMainWnd::OnDevStopped_update(TAction* action)
{
    // Enabled only while the device is stopped, as for the start, import and driver commands.
    action->setEnabled(!isDevStarted());
}

void TMainWnd::OnDevStarted_update(TAction* action)
{
    action->setEnabled(isDevStarted());
}

void TMainWnd::OnWithoutProject_update(TAction* action)
{
    // New and Open are offered only on the default project, and Close only on a named one.
    action->setEnabled(m_strPath.isEmpty());
}

void TMainWnd::OnWithProject_update(TAction* action)
{
    action->setEnabled(!m_strPath.isEmpty());
}

} // namespace NS_Brastel
