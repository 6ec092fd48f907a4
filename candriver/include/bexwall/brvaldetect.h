#pragma once

// Bit-rate detection: a panel that finds the bit rate of a CAN bus on one
// channel of an adapter by trying bit rates from 1000 kbit/s downwards until
// frames are seen. It runs a communication manager of its own, beside the
// analyser's device. Two methods: the passive one only listens, with
// acknowledgement off, and succeeds on the third received frame; the active
// one acknowledges and sends one empty frame 0x7DF and succeeds when the
// adapter reports it sent.
//
// Everything runs in the GUI thread. A trial that sees nothing ends after
// 1 s (active) or 3 s (passive); rates without a timing option for the
// adapter's clock are skipped at once. When the rate falls below 5 kbit/s
// the detection fails with a red line and an error box.

#include <bexwall/bexwall_global.h>
#include <bexwall/bitoption.h>
#include <bexwall/cfgdata.h>
#include <bexwall/recvobserver.h>

#include <QWidget>

#include "ui_UIBrvalDetectControl.h"

class QTimer;

namespace NS_CANDriver {

class TBrvalDetectControl;
class TComMng;

namespace N_BrvalDetect {

// One detection method: stateless, one shared object per method; the panel
// keeps the trial's state.
class BEXWALL_EXPORT TWorkMethod
{
public:
    virtual ~TWorkMethod();
    // Begins a detection at 1000 kbit/s.
    virtual void initial(TBrvalDetectControl* panel) const = 0;
    // The device started for a trial.
    virtual void started(TBrvalDetectControl* panel) const = 0;
    // A data frame arrived during a trial.
    virtual void arrived(NS_Pandrel::TBscanRawpack const& frame, TBrvalDetectControl* panel) const = 0;
    // `ms` milliseconds passed; moves to the next rate once the trial's time
    // is up.
    virtual void forward(int ms, TBrvalDetectControl* panel) const = 0;

protected:
    // Stops, reports `text` (the current rate as found) and returns to idle.
    static void succeed(TBrvalDetectControl* panel, QString const& text);
};

class BEXWALL_EXPORT TWM_active : public TWorkMethod
{
public:
    static TWM_active const* instance();
    void initial(TBrvalDetectControl* panel) const override;
    void started(TBrvalDetectControl* panel) const override;
    void arrived(NS_Pandrel::TBscanRawpack const& frame, TBrvalDetectControl* panel) const override;
    void forward(int ms, TBrvalDetectControl* panel) const override;

    // The frame the method sends and waits for.
    static constexpr unsigned int ProbeId = 0x7DF;
    static constexpr int TrialMs = 1000;
};

class BEXWALL_EXPORT TWM_passive : public TWorkMethod
{
public:
    static TWM_passive const* instance();
    void initial(TBrvalDetectControl* panel) const override;
    void started(TBrvalDetectControl* panel) const override;
    void arrived(NS_Pandrel::TBscanRawpack const& frame, TBrvalDetectControl* panel) const override;
    void forward(int ms, TBrvalDetectControl* panel) const override;

    static constexpr int TrialMs = 3000;
    // Received frames that end a trial with success.
    static constexpr int FramesNeeded = 3;
};

} // namespace N_BrvalDetect

class BEXWALL_EXPORT TBrvalDetectControl : public QWidget, public TRecvObserver, public Ui::UIBrvalDetectControl
{
    Q_OBJECT

public:
    enum EMsgType { MSG_PLAIN = 0, MSG_SUCCESS = 1, MSG_FAILURE = 2 };

    // Rates are tried down to this one, in kbit/s.
    static constexpr int LowestRate = 5;
    static constexpr int HighestRate = 1000;

    explicit TBrvalDetectControl(QWidget* parent = nullptr);
    // Stops the device if a trial runs.
    ~TBrvalDetectControl() override;

    // Prepares the panel for an adapter of the hardware type `hwType`: its
    // channels in the channel combo, the first selected, idle.
    void initial(int hwType);

    // One trial at the current rate: stop, pick a timing, configure and
    // start; a rate without a timing is skipped on the next turn of the
    // event loop.
    void configBrval();
    // Stops the timer and the device.
    void doCstop();
    // Appends one numbered line to the display.
    void message(QString const& text, EMsgType type);
    // true: running, only the stop button enabled; false: idle.
    void updateUICstatus(bool running);

    // What tests and the embedding dialog read.
    int currentRate() const { return m_rate; }
    N_BrvalDetect::TWorkMethod const* workMethod() const { return m_method; }
    TComMng* comMng() const { return m_mng; }

    // Frame observer.
    using TRecvObserver::retvRecv;
    void initRecv() override;
    void tmntRecv(NS_GvxClass::TTskArray* tasks) override;
    void retvRecv(NS_Pandrel::TBscanRawpack const& frame) override;
    void retvRecv(NS_Pandrel::RCANCstsEvent const& status, NS_Pandrel::TBscanRawpack const& frame) override;

public slots:
    void slotDetect();
    void slotAbort();
    void slotForward();

private:
    friend class N_BrvalDetect::TWorkMethod;
    friend class N_BrvalDetect::TWM_active;
    friend class N_BrvalDetect::TWM_passive;

    int selectedChannel() const;
    // The error box and information box of the application object.
    void showError(QString const& text);
    void showInformation(QString const& text);

    RCfgData m_cfg;
    TComMng* m_mng = nullptr;
    QTimer* m_timer = nullptr;
    // The step past a rate without a timing, on the next turn of the event
    // loop; stopped with the device, so that no step outlives an abort or
    // the panel.
    QTimer* m_skip = nullptr;
    N_BrvalDetect::TWorkMethod const* m_method = nullptr;
    qint32 m_elapsed = 0;
    qint32 m_frames = 0;
    qint32 m_step = 0;
    qint32 m_rate = 0;
    RBitOption m_option;
    qint32 m_msgNumber = 0;
};

} // namespace NS_CANDriver
