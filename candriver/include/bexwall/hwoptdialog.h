#pragma once

// The hardware option dialog: the hardware type of a driver configuration
// and one tab per channel the configuration holds (CAN, RS485, RS232, LIN,
// K-line), each tab a channel panel over one channel record. The panels hold
// pointers into the configuration and write into it only when the dialog is
// accepted; Cancel, Escape or closing the window leave every record as it
// was.
//
// Accepting refuses, with a message naming the channel and nothing written,
// a CAN channel whose bit rate the controller clock cannot reach with its
// timing (prescaler 0, above 1024, or off the rate by more than the bit
// timing choice tolerates). A hardware type the program does not offer shows
// no current type and is kept on accept; its clock serves the prescaler.
// GUI thread only.

#include <bexwall/bexwall_global.h>
#include <bexwall/cfgdata.h>

#include <gvxclass/flessdialog.h>

#include <QFrame>
#include <QList>
#include <QWidget>

#include "ui_UIBscanConfig.h"
#include "ui_UIHwoptControl.h"
#include "ui_UIHwoptDialog.h"
#include "ui_UIUsartConfig.h"

class QComboBox;

namespace NS_CANDriver {

namespace N_HwoptDialog {

// The base of every channel panel.
class BEXWALL_EXPORT THwoptPanel : public QFrame
{
    Q_OBJECT

public:
    explicit THwoptPanel(QWidget* parent);

    // Shows the channel record.
    virtual void freshDisplay() = 0;
    // Writes the widgets into the channel record.
    virtual void accept() = 0;
    virtual void setReadOnly() = 0;
    // The record's enable flag.
    virtual bool isDevValid() const = 0;
    // Whether accept() may write what the panel shows; otherwise the reason,
    // for a message box. Panels that refuse nothing keep this.
    virtual bool checkAccept(QString& reason) const;

signals:
    // The user clicked the enable box: its new state and the panel.
    void sgnlValidNotify(bool valid, NS_CANDriver::N_HwoptDialog::THwoptPanel* panel);
};

// The hardware type a panel computes with: that of the choice box's current
// item, or, while none is current, the type the configuration holds.
BEXWALL_EXPORT unsigned int hwTypeOfChoice(QComboBox const* choice);

// One CAN channel: enable, termination, bit rate and timing, controller
// options, transceiver speed and the acceptance filter. The prescaler is
// derived on accept from the bit rate, the timing and the controller clock of
// the hardware type chosen at that moment.
class BEXWALL_EXPORT THwoptPanel_bscan : public THwoptPanel, public Ui::UIBscanConfig
{
    Q_OBJECT

public:
    // `hwTypes` is the dialog's hardware-type choice; `profile` the program
    // the panel is shown in (the running one unless a test says otherwise).
    THwoptPanel_bscan(int channel, RBscanConfig& record, QComboBox const* hwTypes, QWidget* parent,
                      RAppProfile const& profile = RAppProfile::current());

    void freshDisplay() override;
    void accept() override;
    void setReadOnly() override;
    bool isDevValid() const override;
    // Refused when no prescaler from 1 to 1024 reaches the shown bit rate
    // with the shown timing on the current clock.
    bool checkAccept(QString& reason) const override;

    // The prescaler accept() would store, 0 when none fits.
    quint32 prescaler() const;

signals:
    void sgnlTResActvNotify(bool on);

public slots:
    void actvTResControl(bool on);
    void slotAutoOption();
    void slotAvailOption();

private:
    unsigned int clock() const;

    RBscanConfig* m_record;
    int m_channel;
    QComboBox const* m_hwTypes;
    RAppProfile m_profile;
};

// One serial channel; the variants below add their protocols.
class BEXWALL_EXPORT THwoptPanel_usart : public THwoptPanel, public Ui::UIUsartConfig
{
    Q_OBJECT

public:
    static constexpr int MaxFilterAddr = 8;

    THwoptPanel_usart(NS_Pandrel::RUsartConfig& record, QWidget* parent);

    void freshDisplay() override;
    // A parity, stop-bit or data-bit value that no item lists is kept.
    void accept() override;
    void setReadOnly() override;
    bool isDevValid() const override;

    // Inserts the address in ascending order.
    void doAddMbusFilerAddress(int address);

public slots:
    void slotMBusAddFilterAddress();
    void slotMBusDelFilterAddress();
    void slotProtocol();

protected:
    // Hides the termination box and appends the two protocol items.
    void addProtocols(QString const& raw, QString const& other, int otherCode);
    // Selects the item of the record's protocol, the first when none fits.
    void showProtocol();

    NS_Pandrel::RUsartConfig* m_record;
};

class BEXWALL_EXPORT THwoptPanel_usart_rs485 : public THwoptPanel_usart
{
    Q_OBJECT

public:
    THwoptPanel_usart_rs485(NS_Pandrel::RUsartConfig& record, QWidget* parent);
    void freshDisplay() override;

signals:
    void sgnlTResActvNotify(bool on);

public slots:
    void actvTResControl(bool on);
};

class BEXWALL_EXPORT THwoptPanel_usart_rs232 : public THwoptPanel_usart
{
    Q_OBJECT

public:
    THwoptPanel_usart_rs232(NS_Pandrel::RUsartConfig& record, QWidget* parent);
    void freshDisplay() override;
};

// LIN and K-line run the raw protocol only: the protocol box is locked on
// "Raw protocol", which accept() writes.
class BEXWALL_EXPORT THwoptPanel_usart_rslin : public THwoptPanel_usart
{
    Q_OBJECT

public:
    THwoptPanel_usart_rslin(NS_Pandrel::RUsartConfig& record, QWidget* parent);
    void freshDisplay() override;
};

class BEXWALL_EXPORT THwoptPanel_usart_rskln : public THwoptPanel_usart
{
    Q_OBJECT

public:
    THwoptPanel_usart_rskln(NS_Pandrel::RUsartConfig& record, QWidget* parent);
    void freshDisplay() override;
};

} // namespace N_HwoptDialog

class BEXWALL_EXPORT THwoptControl : public QWidget, public Ui::UIHwoptControl
{
    Q_OBJECT

public:
    explicit THwoptControl(QWidget* parent);

    // Fills the type list and the tabs for the running program, or for the
    // given one.
    void initial(RCfgData* cfg);
    void initial(RCfgData* cfg, RAppProfile const& profile);
    void freshDisplay();
    // The first refusal of a panel, with the tab named; empty when every
    // panel may be written.
    QString checkAccept() const;
    void accept();
    void setReadOnly();

    // The hardware types a program kind offers, in order, and whether it
    // couples CAN and RS485 terminations.
    static QList<int> offeredHwTypes(unsigned int programKind);
    static bool isTResWired(unsigned int programKind);

    N_HwoptDialog::THwoptPanel* panel(int tab) const;

signals:
    void sgnlUsartTResActvNotify(bool on);
    void sgnlBscanTResActvNotify(bool on);

public slots:
    void slotDevValidNotify(bool valid, NS_CANDriver::N_HwoptDialog::THwoptPanel* panel);

private:
    void addTab(N_HwoptDialog::THwoptPanel* panel, char const* kind, int number, bool valid);

    RCfgData* m_cfg = nullptr;
};

class BEXWALL_EXPORT THwoptDialog : public NS_GvxClass::TFlessDialog, public Ui::UIHwoptDialog
{
    Q_OBJECT

public:
    THwoptDialog(RCfgData& cfg, QWidget* parent);
    // For a program other than the running one.
    THwoptDialog(RCfgData& cfg, RAppProfile const& profile, QWidget* parent);

    // Writes back and closes as accepted, unless a panel refuses: then its
    // message is shown and nothing is written.
    void accept() override;
    void setReadOnly();

    THwoptControl* control() const { return m_control; }

private:
    THwoptControl* m_control;
};

} // namespace NS_CANDriver
