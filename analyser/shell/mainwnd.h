#pragma once

// The analyser's MDI main window. It owns the work context of the open
// project (the driver configuration, the device control with the project's
// CAN database and communication manager, the logging control, the options
// of the views and the project path), opens the last project once the main
// frame is ready, keeps the project in its file, answers the log writers'
// questions for their folder and bit rates, and handles the analyser's own
// commands.
//
// The project path is empty for the default project, whose file lies in
// "localconfig" beside the program. A project file that exists but cannot
// be read (unreadable, of another version, damaged) is reported and not
// adopted: opened by the user, it leaves the current project open and
// unchanged; at start-up the window stays on a fresh default project. A
// default project file that was not read this run is not saved over when
// the window closes.
//
// Whatever replaces the project (new, open, close, closing the window)
// asks first when a named project is open, or when the project's database
// could not be saved: yes saves (a save that fails again keeps the project),
// no drops the unsaved state, cancel keeps everything. A failed save says
// why.

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/mainwindow.h>

#include <bexwall/logwriter.h>

#include <initializer_list>

class QCloseEvent;

namespace NS_CANDriver {
class RCfgData;
}
namespace NS_GvxClass {
class TMenu;
}

namespace NS_Brastel {

class TDevControl;
class TLeftToolDocking;
class TLogging;
class TTopToolDocking;
class TDataFlowViewdisplay;
class TDataTxViewdisplay;
struct RProjectFile;
namespace N_DataFlow {
struct RDataFlowOption;
}
class TPhyvalDetailViewdisplay;
namespace N_DataTx {
class RTrstItemList;
}
namespace N_PhyvalDetail {
struct RDispOption;
}
class TOBDClientViewdisplay;
class TOscRTValViewdisplay;
class TCANdbViewdisplay;
namespace N_OBDClient {
struct ROBDClientData;
}
namespace N_OscRTVal {
class TOscControl;
}

namespace N_MainWnd {

// The main window's own child-frame kind: the main tool bar and the File,
// system, window and Help menus.
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    // The one kind of the running main frame, made on first use; a later
    // main frame gets a kind of its own.
    static TCFrmMeta* instance();

private:
    explicit TCFrmMeta(QObject* parent);
};

} // namespace N_MainWnd

class TMainWnd : public NS_GvxClass::TMainWindow, public NS_CANDriver::TLoginfProvider
{
    Q_OBJECT

public:
    // How a project file load ended.
    enum ELoadResult {
        LOAD_OK,
        LOAD_MISSING, // no such file: nothing read, no message
        LOAD_FAILED,  // unreadable, another version or damaged: reported, nothing taken
    };

    explicit TMainWnd(NS_GvxClass::TApplication* app);
    ~TMainWnd() override;

    void makeWorkContext();
    // Stops the device, closes the views, frees the context and clears the
    // project path.
    void freeWorkContext();
    void hasReady() override;
    void updateTitle();

    // Log information for the live log writers.
    QString getLogDir() const override;
    NS_CANDriver::TBrVal getBrVal() const override;

    // The project file. saveConfig writes the whole file or nothing (the
    // old file stays) and reports a failure with why; with `withCandb` the
    // project database is saved beside it.
    bool saveConfig(QString const& path, bool withCandb);
    ELoadResult loadConfig(QString const& path);
    // Reads and checks a project file without touching the work context;
    // a failure is reported.
    ELoadResult readConfig(QString const& path, RProjectFile& file);
    // Takes a file read by readConfig into the work context, with the
    // project database beside it.
    void applyConfig(QString const& path, RProjectFile const& file);
    static QString defaultConfigPath();
    static QString candbPath();
    // The folder and file name the user picks for a project: the folder's
    // name followed by ".vqz", inside that folder; empty when cancelled or
    // refused.
    QString selectConfigSavePath();
    // Saves the project's database beside the project file; a failure is
    // reported, and the database counts as not saved until a save succeeds.
    bool saveCandbToProject();

    QString const& projectPath() const { return m_strPath; }
    NS_CANDriver::RCfgData* cfgData() const { return m_pCfgData; }
    TDevControl* devControl() const { return m_pDevControl; }
    TLogging* logging() const { return m_pLogging; }
    TTopToolDocking* topToolDocking() const { return m_pTopToolDocking; }
    TLeftToolDocking* leftToolDocking() const { return m_pLeftToolDocking; }
    N_DataFlow::RDataFlowOption* dataFlowOption() const { return m_pDataFlowOption; }
    N_PhyvalDetail::RDispOption* phyvalDetailOption() const { return m_pPhyvalDetailOption; }
    // The open trace view, or null.
    TDataFlowViewdisplay* dataFlowView() const;
    N_DataTx::RTrstItemList* trstItemList() const { return m_pTrstItemList; }
    // The open transmit view, or null.
    TDataTxViewdisplay* dataTxView() const;
    // The open physical-value view, or null.
    TPhyvalDetailViewdisplay* phyvalDetailView() const;
    // The OBD client record, null until the OBD client view was first
    // shown or a project with one was read; the open OBD client view, or
    // null.
    N_OBDClient::ROBDClientData* obdClientData() const { return m_pOBDClientData; }
    TOBDClientViewdisplay* obdClientView() const;
    // The real-time oscilloscope control of the work context.
    N_OscRTVal::TOscControl* oscControl() const { return m_pOscControl; }
    // The open log configuration view, tool launcher view, or null.
    NS_GvxClass::TChildFrame* configView() const { return m_pConfigView; }
    NS_GvxClass::TChildFrame* utilityView() const { return m_pUtilityView; }
    // The open real-time oscilloscope view, CAN-database view, or null.
    TOscRTValViewdisplay* oscRTValView() const;
    TCANdbViewdisplay* candbView() const;
    // Whether the communication manager runs.
    bool isDevStarted() const;

    // Starts the outside program `name` (the one in the program folder,
    // else the one on PATH) detached, with `arguments` as they are; a
    // program that is missing or does not start is reported.
    static bool startProgram(QString const& name, QStringList const& arguments);
    // The outside log viewer's program name: the option "logviewer" of the
    // group "Brastel", "Harnweld" by default.
    static QString logViewerProgram();
    static QString curveViewerProgram();

    NS_GvxClass::TCFrmMeta* makeCFrmMeta() override;
    NS_GvxClass::TMsgTarget* getMsgTargetForEmptyWorkspace() const override;

    // Menus the analyser's kinds share.
    static NS_GvxClass::TMenu* menuFile();
    static NS_GvxClass::TMenu* menuSystem();
    static NS_GvxClass::TMenu* menuHelp();
    // The trace view's Data menu.
    static NS_GvxClass::TMenu* menuDataFlow();
    // The transmit view's Data menu.
    static NS_GvxClass::TMenu* menuDataTx();
    // The physical-value view's Data menu.
    static NS_GvxClass::TMenu* menuPhyvalDetail();
    // The real-time oscilloscope's Data menu (also shown by the tool
    // launcher's kind).
    static NS_GvxClass::TMenu* menuOscRTVal();
    // A view kind's tool bar `toolBar` with the commands `tools` (0: a
    // separator) and its menus: File, `dataMenu` when there is one, system,
    // the window list and Help.
    static void fillViewKind(NS_GvxClass::TCFrmMeta* kind, QString const& toolBar, NS_GvxClass::TMenu* dataMenu,
                             std::initializer_list<unsigned int> tools);

    // Commands.
    void OnDevStart(NS_GvxClass::TAction* action);
    void OnDevStop(NS_GvxClass::TAction* action);
    void OnImportCandb(NS_GvxClass::TAction* action);
    void OnSyncSaveCandb(NS_GvxClass::TAction* action);
    void OnAbout(NS_GvxClass::TAction* action);
    void OnNewConfig(NS_GvxClass::TAction* action);
    void OnOpenConfig(NS_GvxClass::TAction* action);
    void OnSaveConfig(NS_GvxClass::TAction* action);
    void OnSaveConfigAs(NS_GvxClass::TAction* action);
    void OnCloseConfig(NS_GvxClass::TAction* action);
    void OnHelpDocument(NS_GvxClass::TAction* action);
    // Starts the driver installer from the program folder.
    void OnInstallDriver(NS_GvxClass::TAction* action);
    void OnExplorer(NS_GvxClass::TAction* action);
    // Opens the trace view, or brings the open one forward.
    void OnShowDataFlow(NS_GvxClass::TAction* action);
    // Opens the transmit view, or brings the open one forward.
    void OnShowDataTx(NS_GvxClass::TAction* action);
    // Opens the physical-value view, or brings the open one forward.
    void OnShowPhyvalDetail(NS_GvxClass::TAction* action);
    // Opens the OBD client view (making its record when there is none), or
    // brings the open one forward.
    void OnShowOBDClient(NS_GvxClass::TAction* action);
    // Opens the real-time oscilloscope view, or brings the open one forward.
    void OnShowOscRTVal(NS_GvxClass::TAction* action);
    // Opens the CAN-database view, or brings the open one forward.
    void OnShowCANdb(NS_GvxClass::TAction* action);
    // Opens the log configuration view, or brings the open one forward.
    void OnShowConfig(NS_GvxClass::TAction* action);
    // Opens the tool launcher view, or brings the open one forward.
    void OnShowUtility(NS_GvxClass::TAction* action);
    // Asks for an oscilloscope data file and opens it in the curve viewer.
    void OnOpenMonitorData(NS_GvxClass::TAction* action);
    // Asks for a log file and opens it in the outside log viewer.
    void OnOpenLogFile(NS_GvxClass::TAction* action);
    // Runs a fresh bit-rate detection dialog for the configured hardware.
    void OnBrvalDetect(NS_GvxClass::TAction* action);
    // The user object is a new NS_CANDriver::TApvDetail, which the
    // oscilloscope control takes; the oscilloscope view opens first.
    void OnAddToOscRTVal(NS_GvxClass::TAction* action);
    // The user object is an NS_UTLib::TMsgObj_uint64 holding a message key.
    void OnAddToFlowview(NS_GvxClass::TAction* action);
    // Enabled states.
    void OnDevStopped_update(NS_GvxClass::TAction* action);
    void OnDevStarted_update(NS_GvxClass::TAction* action);
    void OnWithoutProject_update(NS_GvxClass::TAction* action);
    void OnWithProject_update(NS_GvxClass::TAction* action);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Whether the current project may go (closing the window, new, open and
    // close of a project): a named project, or the default project whose
    // database could not be saved, is asked about first.
    bool mayReplaceProject();
    // The three-way close question: stops the device, saves on yes (with
    // the database when it is not saved); false on cancel or when the save
    // failed, which has said why.
    bool askSaveBeforeClose();
    // The work context as a fresh default project.
    void renewWorkContext();
    // The views the project starts with (at start-up and after each
    // project command).
    void openProjectViews();

    TTopToolDocking* m_pTopToolDocking = nullptr;
    TLeftToolDocking* m_pLeftToolDocking = nullptr;
    TDevControl* m_pDevControl = nullptr;
    NS_CANDriver::RCfgData* m_pCfgData = nullptr;
    TLogging* m_pLogging = nullptr;
    N_PhyvalDetail::RDispOption* m_pPhyvalDetailOption = nullptr;
    NS_GvxClass::TChildFrame* m_pPhyvalDetailView = nullptr; // cleared by the view when it goes
    N_DataFlow::RDataFlowOption* m_pDataFlowOption = nullptr;
    NS_GvxClass::TChildFrame* m_pDataFlowView = nullptr; // cleared by the view when it goes
    N_DataTx::RTrstItemList* m_pTrstItemList = nullptr;
    NS_GvxClass::TChildFrame* m_pDataTxView = nullptr; // cleared by the view when it goes
    N_OBDClient::ROBDClientData* m_pOBDClientData = nullptr;
    NS_GvxClass::TChildFrame* m_pOBDClientView = nullptr; // cleared by the view when it goes
    N_OscRTVal::TOscControl* m_pOscControl = nullptr;
    NS_GvxClass::TChildFrame* m_pConfigView = nullptr;   // cleared by the view when it goes
    NS_GvxClass::TChildFrame* m_pUtilityView = nullptr;  // cleared by the view when it goes
    NS_GvxClass::TChildFrame* m_pOscRTValView = nullptr; // cleared by the view when it goes
    NS_GvxClass::TChildFrame* m_pCANdbView = nullptr;    // cleared by the view when it goes
    QString m_strPath;
    // The default project file exists but was not read this run (it failed,
    // or a named project that failed stood in for it): it is kept as it is.
    bool m_bDefaultConfigUnread = false;
    // The last save of the project's database failed.
    bool m_bCandbUnsaved = false;

    GVX_DECLARE_MSGMAP(TMainWnd)
};

} // namespace NS_Brastel
