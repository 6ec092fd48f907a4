#pragma once

// The dialogs that pick CAN database signals:
// - TAppcanDetailMulselDialog moves the caller's monitored items between an
//   available and a selected list, saves the selected ones to a monitor
//   selection file (".mscs") and loads such files back, can import every
//   signal of another database file and can let the user clear the
//   available list;
// - TAppcanDetailMulselDialogEx offers every signal of a database for
//   multiple selection, with a channel per chosen signal, and returns new
//   real-time value items; it is what the oscilloscope control runs
//   (installApvSelector);
// - TAppcanDetailOneselDialog picks one signal of a database with a channel.
//
// Items reach the framework's list widgets as untyped pointers with a text
// function. The caller's lists change only on accept: items the dialog made
// (read from a file, imported) pass into them then, and items the user
// cleared are deleted then; a rejected dialog deletes only what it made
// itself. GUI thread only.

#include <bexwall/apvdetail.h>
#include <bexwall/bexwall_global.h>

#include <gvxclass/flessdialog.h>

#include <QList>

#include "ui_UIAppcanDetailMulselDialog.h"
#include "ui_UIAppcanDetailMulselDialogEx.h"
#include "ui_UIAppcanDetailOneselDialog.h"

namespace NS_CANDriver {

class TCANdataDetail;
class TCANdataID;
class TMntDetail;
class TPoolPhyvalDetail;

class BEXWALL_EXPORT TAppcanDetailMulselDialog : public NS_GvxClass::TFlessDialog, public Ui::UIAppcanDetailMulselDialog
{
    Q_OBJECT

public:
    // The caller's lists, held for the dialog's lifetime.
    TAppcanDetailMulselDialog(QList<TMntDetail*>& avail, QList<TMntDetail*>& selected, QWidget* parent = nullptr);
    // Deletes the items it made when it was not accepted.
    ~TAppcanDetailMulselDialog() override;

    // Shows the clear button of the available list.
    void setClearPermitted(bool permitted);
    void setLoadCANdbPermitted(bool permitted);

    // "name [CH=n, ID =comment]".
    static QString getDisplayTextual(void const* item);
    static void delobj(void* item);

public slots:
    void saveDoselConfig();
    void loadDoselConfig();
    void loadCANdb();
    void accept() override;

private:
    QList<TMntDetail*>& m_avail;
    QList<TMntDetail*>& m_selected;
    QList<void*> m_made;
};

class BEXWALL_EXPORT TAppcanDetailMulselDialogEx : public NS_GvxClass::TFlessDialog,
                                                   public Ui::UIAppcanDetailMulselDialogEx
{
    Q_OBJECT

public:
    // One signal of the database; channel -1 follows the message's.
    struct ROneVal
    {
        ROneVal(TCANdataID const* message, TCANdataDetail const* signal)
            : message(message)
            , signal(signal)
        {
        }
        int channel = -1;
        TCANdataID const* message;
        TCANdataDetail const* signal;

        int effectiveChannel() const;
    };

    // The database must outlive the dialog; with `extendedOnly` messages of
    // a standard identifier are left out.
    TAppcanDetailMulselDialogEx(TPoolPhyvalDetail const* database, bool extendedOnly, QWidget* parent = nullptr);
    ~TAppcanDetailMulselDialogEx() override;

    void setChannelEditingPermitted(bool permitted);
    // New items of the selected signals, in list order (the caller owns
    // them); none after a rejected dialog.
    QList<TApvDetail*> getResult() const;

    // "signal < ID =message - id, CH=n >".
    static QString getDisplayTextual(void const* item);
    static void doEditChannel(QList<void*> const& items, void* user, QWidget* parent);

    // Runs the dialog for the oscilloscope control; installApvSelector makes
    // it the control's way to pick items.
    static QList<TApvDetail*> selectApvDetail(TPoolPhyvalDetail const* database, QWidget* parent);
    static void installApvSelector();

public slots:
    void accept() override;

private:
    QList<ROneVal*> m_avail;
    QList<ROneVal*> m_selected;
};

class BEXWALL_EXPORT TAppcanDetailOneselDialog : public NS_GvxClass::TFlessDialog, public Ui::UIAppcanDetailOneselDialog
{
    Q_OBJECT

public:
    // One signal of the database with its channel (the message's at first).
    struct ROneVal
    {
        ROneVal(TCANdataID const* message, TCANdataDetail const* signal);
        TCANdataID const* message;
        TCANdataDetail const* signal;
        int channel;
    };

    TAppcanDetailOneselDialog(TPoolPhyvalDetail const* database, bool extendedOnly, QWidget* parent = nullptr);
    ~TAppcanDetailOneselDialog() override;

    void setEditChannelPermitted(bool permitted);
    // The current record's fields; meaningful after an accepted exec().
    TCANdataID const* getRsltOfCANdataID() const;
    TCANdataDetail const* getRsltOfCANdataDetail() const;
    int getRsltOfChannel() const;

    // "signal [CH=n, ID =message - id]".
    static QString displayTextual(void const* item);

public slots:
    void slotEditChannel();
    void accept() override;

private:
    ROneVal const* current() const;

    QList<ROneVal*> m_records;
};

} // namespace NS_CANDriver
