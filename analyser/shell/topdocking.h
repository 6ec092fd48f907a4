#pragma once

// The panel along the top of the analyser's main window. On the left the
// user picks the adapter model and, per CAN channel, the bit rate, the
// termination resistor and listen-only mode; in the middle each channel's
// bus load, frame and error counts and three lamps follow the bus
// statistics the adapter reports; on the right a button opens the folder of
// recorded logs and a toggle switches live recording on and off.
//
// The choices reach the work context's driver configuration only through
// syncToConfig (device start, project save, bit-rate detection) and come
// back through syncFromConfig (project new, open, close, start-up). While
// the device runs the hardware controls are disabled. GUI thread only.

#include "ui_UITopToolDocking.h"

#include <bexwall/recvobserver.h>

#include <gvxclass/tooldocking.h>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace NS_CANDriver {
class RCfgData;
}

namespace NS_GvxClass {
class TLampDisplay;
}

namespace NS_Brastel {

class TDevControl;
class TLogging;

class TTopToolDocking : public NS_GvxClass::TToolDocking,
                        public NS_CANDriver::TRecvObserver,
                        public NS_CANDriver::TBscanBusinfoListening,
                        public Ui::UITopToolDocking
{
    Q_OBJECT

public:
    // The widgets of one CAN channel.
    struct RChannelRow
    {
        QComboBox* brval;
        QCheckBox* tres;
        QCheckBox* listenOnly;
        QLineEdit* busload;
        QLineEdit* rawpackCount;
        QLineEdit* errpackCount;
        NS_GvxClass::TLampDisplay* lampRx;
        NS_GvxClass::TLampDisplay* lampTx;
        NS_GvxClass::TLampDisplay* lampErr;
    };

    explicit TTopToolDocking(QWidget* parent = nullptr);
    ~TTopToolDocking() override;

    // Keeps the work context's records (not owned) and registers this
    // panel as frame observer and bus-information listener.
    void bind(NS_CANDriver::RCfgData* cfg, TLogging* logging, TDevControl* devControl);
    // Removes both registrations and forgets the records.
    void unbind();
    // Configuration and recording switch to the widgets.
    void syncFromConfig();
    // The widgets to the configuration (only the first two channels).
    void syncToConfig();

    QSize sizeHint() const override;

    RChannelRow const& channelRow(int channel) const { return m_rows[channel]; }

    using NS_CANDriver::TRecvObserver::retvRecv;
    void initRecv() override;
    void joinRecv() override;
    void tmntForInitFailed() override;
    void tmntRecv(NS_GvxClass::TTskArray* tasks) override;
    void notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const& info, NS_Pandrel::TBscanRawpack const& received,
                            NS_Pandrel::TBscanRawpack const& summary) override;
    void notifyBscanBustracing(NS_Pandrel::RBscanBustracingAll const& counters) override;

private:
    void enableHardware(bool enabled);

    NS_CANDriver::RCfgData* m_cfg = nullptr;
    TLogging* m_logging = nullptr;
    TDevControl* m_devControl = nullptr;
    RChannelRow m_rows[2];
};

} // namespace NS_Brastel
