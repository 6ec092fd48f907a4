#pragma once

// The role of one signal in its message's multiplexing: ordinary, the
// message's switch with its unique id, or a target of one switch with the
// switch value ranges for which it is present. The dialog changes signal
// and message only when accepted.

#include <bexwall/bexwall_global.h>

#include <gvxclass/flessdialog.h>
#include <quillon/multiplexer.h>

#include "ui_UICANdbMultipDialog.h"

namespace NS_CANDriver {
namespace N_CANdb {

class BEXWALL_EXPORT TCANdbMultipDialog : public NS_GvxClass::TFlessDialog, public Ui::UICANdbMultipDialog
{
    Q_OBJECT

public:
    TCANdbMultipDialog(NS_UTLib::IDataDetail_multiplexer* signal, NS_UTLib::IDetailGroup_multiplexer* message,
                       QWidget* parent = nullptr);

    // The range dialog: true when the user accepted a valid range, which is
    // then in `condition`.
    bool doEditMswCondition(NS_UTLib::RMswCondition& condition, QString const& text);

public slots:
    void accept() override;
    void slotDataDetailTypeChanged(int position);
    void slotAddMswCondition();
    void slotDelMswCondition();
    void slotEditMswCondition();

private:
    static NS_UTLib::RMswCondition conditionAt(QComboBox const* box, int index);

    NS_UTLib::IDataDetail_multiplexer* m_signal;
    NS_UTLib::IDetailGroup_multiplexer* m_message;
};

} // namespace N_CANdb
} // namespace NS_CANDriver
