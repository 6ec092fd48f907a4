#pragma once

// The bit-rate detection dialog: the analyser's frame around the
// communication core's detection panel, which detects with a connection of
// its own to the adapter. The main window runs a fresh one modally for each
// detection.

#include <gvxclass/flessdialog.h>

class QVBoxLayout;

namespace NS_CANDriver {
class TBrvalDetectControl;
}

namespace NS_Brastel {

class TBrvalDetectDialog : public NS_GvxClass::TFlessDialog
{
    Q_OBJECT

public:
    // `hwType` is the configured hardware type code; the panel offers that
    // adapter's channels in its own combo.
    TBrvalDetectDialog(unsigned int hwType, QWidget* parent);
    ~TBrvalDetectDialog() override;

    QVBoxLayout* verticalLayout;
    NS_GvxClass::TFlessTextheading* widget;
    NS_CANDriver::TBrvalDetectControl* m_pBrvalDetectControl;
};

} // namespace NS_Brastel
