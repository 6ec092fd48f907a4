#pragma once

// The bit timings that reach a bit rate exactly on a controller clock: the
// list the bit-timing choice offers, and from which the automatic choice and
// the bit-rate detection pick; and the dialog in which the user picks one.
// The dialog writes the caller's bit rate and option only when a row is
// chosen and the dialog accepted. GUI thread only.

#include <bexwall/bexwall_global.h>
#include <bexwall/bitoption.h>

#include <gvxclass/flessdialog.h>

#include <QList>

#include "ui_UICANBitOptionAvailDialog.h"

namespace NS_CANDriver {

class BEXWALL_EXPORT TCANBitOptionAvailDialog : public NS_GvxClass::TFlessDialog, public Ui::UICANBitOptionAvailDialog
{
    Q_OBJECT

public:
    // Packed options (see bitoption.h) for a bit rate in bit/s and a clock
    // in Hz: for 4 to 25 quanta per bit, those of every quanta count whose
    // prescaler is a whole number from 1 to 1024 (within 0.0001 above it),
    // ordered by quanta count, then tseg1, tseg2 and jump width. Empty for a
    // bit rate or clock of 0, a negative or not finite bit rate.
    static QList<unsigned int> getAvailOption(double bitrate, unsigned int clock);
    // The prescaler that reaches the bit rate with that many quanta on the
    // clock within the same tolerance; 0 when none from 1 to 1024 does.
    static unsigned int exactPrescaler(double bitrate, unsigned int clock, int quanta);

    // `bitrate` (bit/s) is shown first; it and `option` are written when the
    // dialog is accepted.
    TCANBitOptionAvailDialog(unsigned int& bitrate, RBitOption& option, unsigned int clock, QWidget* parent);

    // Copies the current row into the caller's variables; false without one.
    bool retvCurrent();

public slots:
    void accept() override;
    void tryCalBitOption();

private:
    unsigned int& m_bitrate;
    RBitOption& m_option;
    unsigned int m_clock;
};

} // namespace NS_CANDriver
