#pragma once

// The OBD client view: the analyser's diagnostic console. The user keeps
// request tasks in the table, sends the selected ones through the
// communication manager's request machine and reads every request and its
// end as a time-stamped coloured line. The view listens to each request it
// sends and registers no observer; closing it withdraws its requests.

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>
#include <pandrel/kwpobd.h>

#include <QColor>

#include "ui_UIOBDClientViewdisplay.h"

namespace NS_Brastel {

class TDevControl;

namespace N_OBDClient {

struct ROBDClientData;

// The view's kind: its icon, tool bar and menus.
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    static TCFrmMeta* getInst();

private:
    explicit TCFrmMeta(QObject* parent);
};

} // namespace N_OBDClient

class TOBDClientViewdisplay : public NS_GvxClass::TChildFrame,
                              public NS_Pandrel::TObdListener,
                              public Ui::UIOBDClientViewdisplay
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TOBDClientViewdisplay)

public:
    TOBDClientViewdisplay(NS_GvxClass::TChildFrame** backRef, QWidget* parent);
    ~TOBDClientViewdisplay() override;

    // Keeps the record and the device control; the table edits the
    // record's tasks.
    void bind(N_OBDClient::ROBDClientData* data, TDevControl* devControl);
    // The summary of the network options.
    void refreshOptval();
    // One time-stamped line in the message area.
    void appendMsghint(QString const& text, QColor const& color);

    void notifyObdFinished(qint32 result, NS_Pandrel::RObdApppack const* pack) override;
    void notifyObdMessage(QString const& text) override;
    void notifyObdPhsRequest(NS_Pandrel::RObdApppack const* pack) override;

    int requestCounter() const { return m_counter; }

public slots:
    // Sends the selected tasks.
    void slotRequest();
    // Runs the network options dialog.
    void slotOptval();
    // Empties the message area and restarts the numbering.
    void slotClearMsghint();

private:
    TDevControl* m_devControl = nullptr;
    N_OBDClient::ROBDClientData* m_data = nullptr;
    qint32 m_counter = 0;
};

} // namespace NS_Brastel
