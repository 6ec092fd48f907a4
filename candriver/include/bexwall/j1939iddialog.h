#pragma once

// The J1939 identifier dialog: shows the identifier (or the pair of
// transport identifiers) of a parameter group as the user edits priority,
// source and target address, and makes a monitored item for one SPN of the
// group. An address that is no whole number from 0 to 255 is refused with a
// message box; the identifier field keeps the last valid identifier and OK
// does not close the dialog.

#include <bexwall/bexwall_global.h>

#include <quillon/fmtval.h>

#include <QDialog>

#include "ui_UIj1939IDDialog.h"

namespace NS_CANDriver {

class TMntDetail;

namespace N_j1939 {

class TPDUnit;
class TPUitem;

class BEXWALL_EXPORT Tj1939IDDialog : public QDialog, public Ui::UIj1939IDDialog
{
    Q_OBJECT

public:
    // `unit` is not owned and outlives the dialog.
    Tj1939IDDialog(TPDUnit const* unit, QString const& title, QWidget* parent);
    ~Tj1939IDDialog() override;

    // A new item, owned by the caller, for `item` of the dialog's group on
    // the shown identifier, channel and direction: a multi-packet item when
    // "As j1939 mul frame" is chosen.
    TMntDetail* makeMntDetail(TPUitem const* item) const;
    // Reads both addresses and shows the identifier; false, with the reason
    // shown and the field focused, when an address is refused.
    bool freshCANid();

public slots:
    void accept() override;
    void slotTarget();
    void slotSource();
    void slotPriority();
    // The target belongs to the PGN of a PDU2 group as a single frame.
    void slotFrmNormal();
    void slotFrmMul();

private:
    bool parseAddress(QLineEdit* edit, NS_GvxClass::TFmtVal& value, QString const& refusal);

    TPDUnit const* m_unit;
    NS_GvxClass::TFmtVal m_source;
    NS_GvxClass::TFmtVal m_target;
    quint32 m_id = 0;
    // A refusal is being shown.
    bool m_refusing = false;
};

} // namespace N_j1939
} // namespace NS_CANDriver
