#pragma once

// The dialogs that pick CAN database messages:
// - TAppcanGroupMulselDialog moves messages between the caller's available
//   and selected lists, optionally filling the available list from a
//   database first, saves the selected messages to a message selection file
//   (".acgms") and loads such files back, can import every message of
//   another database file and can let the user clear the available list;
// - TAppcanGroupOneselDialog picks one message of a database.
//
// The caller's lists change only on accept (besides the database
// constructor's filling): messages the dialog made pass into them then, and
// messages the user cleared are deleted then, except the database's own,
// which are only taken off the list. A rejected dialog deletes only what it
// made itself. GUI thread only.

#include <bexwall/bexwall_global.h>

#include <gvxclass/flessdialog.h>

#include <QList>
#include <QSet>

#include "ui_UIAppcanGroupMulselDialog.h"
#include "ui_UIAppcanGroupOneselDialog.h"

namespace NS_CANDriver {

class TCANdataID;
class TPoolPhyvalDetail;

class BEXWALL_EXPORT TAppcanGroupMulselDialog : public NS_GvxClass::TFlessDialog, public Ui::UIAppcanGroupMulselDialog
{
    Q_OBJECT

public:
    TAppcanGroupMulselDialog(QList<TCANdataID const*>& avail, QList<TCANdataID const*>& selected,
                             QWidget* parent = nullptr);
    // Appends the database's messages (with `extendedOnly` only those of an
    // extended identifier) to the available list first.
    TAppcanGroupMulselDialog(TPoolPhyvalDetail const* database, bool extendedOnly, QList<TCANdataID const*>& avail,
                             QList<TCANdataID const*>& selected, QWidget* parent = nullptr);
    // Deletes the messages it made when it was not accepted.
    ~TAppcanGroupMulselDialog() override;

    // Enables the two selection-file buttons when permitted, disables them
    // otherwise.
    void setLoadConfigPermitted(bool permitted);
    void setClearPermitted(bool permitted);
    void setLoadCANdbPermitted(bool permitted);

    // "name, id < CHn[,period ms] >".
    static QString getDisplayTextual(void const* item);
    static void delobj(void* item);

public slots:
    void saveDoselConfig();
    void loadDoselConfig();
    void loadCANdb();
    void accept() override;

private:
    void __initial__(QList<void*> const& avail, QList<void*> const& selected);

    QList<TCANdataID const*>& m_avail;
    QList<TCANdataID const*>& m_selected;
    QList<void*> m_made;
    // The database's own messages: never deleted here.
    QSet<void const*> m_spared;
};

class BEXWALL_EXPORT TAppcanGroupOneselDialog : public NS_GvxClass::TFlessDialog, public Ui::UIAppcanGroupOneselDialog
{
    Q_OBJECT

public:
    TAppcanGroupOneselDialog(TPoolPhyvalDetail const* database, bool extendedOnly, QWidget* parent = nullptr);

    // The current message; meaningful after an accepted exec().
    TCANdataID const* getRsltOfCANdataID() const;

    static QString displayTextual(void const* item);

public slots:
    void accept() override;
};

} // namespace NS_CANDriver
