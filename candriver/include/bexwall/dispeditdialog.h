#pragma once

// Chooses how one signal's value is shown: automatically, decimal, value
// with hexadecimal form, ASCII, trouble code, or an enumeration table edited
// in place, loaded from the database's enumeration list or offered to it.
// The dialog opens on the signal's display as it is: a signal without one
// shows "AUTO", a decimal one "DEC"; a display of a kind the list does not
// offer appears as one more choice under its own name and is kept as it is
// unless the user picks another. The dialog never changes the list nor the
// display it was given; the host installs getResult() on acceptance.

#include <bexwall/bexwall_global.h>

#include <gvxclass/flessdialog.h>
#include <quillon/textdisplay.h>

#include <memory>

#include "ui_UIDispEditDialog.h"

namespace NS_GvxClass {
class TEnumGrouping;
}

namespace NS_CANDriver {

class TEnumEditControl;

class BEXWALL_EXPORT TDispEditDialog : public NS_GvxClass::TFlessDialog, public Ui::UIDispEditDialog
{
    Q_OBJECT

public:
    // The display is only read (may be null); the list may be null.
    TDispEditDialog(NS_UTLib::TTextDisplay* display, QString const& name, NS_GvxClass::TEnumGrouping const* grouping,
                    QWidget* parent = nullptr);
    ~TDispEditDialog() override;

    // A new display of the chosen kind (the caller owns it), null for "AUTO".
    NS_UTLib::TTextDisplay* getResult() const;
    // The editor follows the flag; the two list buttons need a list as well.
    void setEnumUIEnabled(bool enabled);

    TEnumEditControl* enumEditor() const { return m_editor; }

signals:
    void sgnlAddEnumPropertyRequest(NS_UTLib::N_TextDisplay::REnumProperty const& property);

public slots:
    void slotTypeChanged(int position);
    void slotLoadEnumProperty();
    void slotCsavEnumProperty();
    void accept() override;

private:
    NS_GvxClass::TEnumGrouping const* m_grouping;
    TEnumEditControl* m_editor;
    NS_UTLib::N_TextDisplay::REnumProperty* m_property;
    // The given display when no choice of the list stands for it.
    std::unique_ptr<NS_UTLib::TTextDisplay> m_kept;
};

} // namespace NS_CANDriver
