#pragma once

// The trace view ("data flow"): one line per received frame that the
// current display method lets through, one red line per chosen error frame,
// and banners when reception starts and stops. A frame observer of the
// communication manager while bound to the device control.
//
// Frames and error frames that arrive while no reception has been opened
// with a start banner (a view bound while running gets its start from a
// zero-delay timer, queued frames may come first) are dropped.

#include <bexwall/recvobserver.h>
#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>

#include <QColor>

namespace NS_GvxClass {
class TTextDisplay;
}

namespace NS_Brastel {

class TDevControl;

namespace N_DataFlow {

struct RDataFlowOption;
class TDispMethod;

// The trace view's kind: its icon, tool bar and menus.
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    static TCFrmMeta* getInst();

private:
    explicit TCFrmMeta(QObject* parent);
};

} // namespace N_DataFlow

class TDataFlowViewdisplay : public NS_GvxClass::TChildFrame, public NS_CANDriver::TRecvObserver
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TDataFlowViewdisplay)

public:
    // Command ids of the trace's Data menu.
    enum ECmdID : unsigned int {
        CMD_CLEAR = 10600,
        CMD_FREEZE = 10602,
        CMD_MONITOR_ID_SETTING = 10604,
        CMD_BUF_SETTING = 10606,
        CMD_ABS_TIME = 10608,
        CMD_RELATIVE_TIME = 10610,
        CMD_SHOW_ASCII = 10612,
    };

    TDataFlowViewdisplay(N_DataFlow::RDataFlowOption* option, NS_GvxClass::TChildFrame** backRef, QWidget* parent);
    ~TDataFlowViewdisplay() override;

    // Registers the view as a frame observer through the device control.
    void bind(TDevControl* devControl);

    // The head line of a key just added to the monitored identifiers.
    void appendMonitorIdLine(quint64 key);

    void initRecv() override;
    void joinRecv() override;
    void tmntForInitFailed() override;
    void tmntRecv(NS_GvxClass::TTskArray* tasks) override;
    using NS_CANDriver::TRecvObserver::retvRecv;
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame) override;
    void retvRecv(NS_Pandrel::RCANCstsEvent const& status, NS_Pandrel::TBscanRawpack const& frame) override;
    void retvRecv(NS_Pandrel::RBscanErrpack const& error, NS_Pandrel::TBscanRawpack const& frame) override;

    // For the display methods and the tests.
    N_DataFlow::RDataFlowOption* option() const { return m_option; }
    NS_GvxClass::TTextDisplay* display() const { return m_pDisplay; }
    N_DataFlow::TDispMethod const* dispMethod() const { return m_dispMethod; }
    qint64 lineCounter() const { return m_lineCounter; }
    // Appends a line in a colour, or in the display's default colour.
    void appendLine(QString const& text, QColor const& color);
    void appendLine(QString const& text);

    // The buffer dialog's result in lines: a new size clears the trace and
    // resizes the display, the same size changes nothing.
    void applyBufCount(int lines);

    void OnClear(NS_GvxClass::TAction* action);
    void OnFreeze(NS_GvxClass::TAction* action);
    void OnFreeze_update(NS_GvxClass::TAction* action);
    // The identifier pass dialog over the monitored identifiers, the display
    // method and the error frames; a running trace takes them at once.
    void OnMonitorIdSetting(NS_GvxClass::TAction* action);
    void OnBufSetting(NS_GvxClass::TAction* action);
    void OnAbsTime(NS_GvxClass::TAction* action);
    void OnAbsTime_update(NS_GvxClass::TAction* action);
    void OnRelativeTime(NS_GvxClass::TAction* action);
    void OnRelativeTime_update(NS_GvxClass::TAction* action);
    void OnShowAscii(NS_GvxClass::TAction* action);
    void OnShowAscii_update(NS_GvxClass::TAction* action);

private:
    bool isDeviceStarted() const;
    // Steps of the start banner: the method, its lines, its head.
    void printStartBanner();
    void appendFrameLine(NS_Pandrel::TBscanRawpack const& frame, QColor const& color);

    NS_GvxClass::TTextDisplay* m_pDisplay;
    N_DataFlow::RDataFlowOption* m_option;
    TDevControl* m_devControl = nullptr;
    N_DataFlow::TDispMethod const* m_dispMethod = nullptr;
    qint64 m_prevFrameUs = 0; // time of the previous line, microseconds
    qint64 m_lineCounter = 0; // 64-bit: at bus rate 2^31 lines pass in hours
};

} // namespace NS_Brastel
