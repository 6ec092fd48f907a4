#pragma once

// The CAN-database view: hosts the database edit view on the project's CAN
// database, keeps it in step when the main window imports a database, and
// saves the database under a new name and format ("save candb as"). The
// database belongs to the device control.

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>

namespace NS_CANDriver {
class TCANdbEditView;
class TPoolPhyvalDetail;
} // namespace NS_CANDriver

namespace NS_Brastel {

namespace N_CANdb {

// The view's kind: its icon, tool bar and menus.
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    static TCFrmMeta* getInst();

private:
    explicit TCFrmMeta(QObject* parent);
};

} // namespace N_CANdb

class TCANdbViewdisplay : public NS_GvxClass::TChildFrame
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TCANdbViewdisplay)

public:
    TCANdbViewdisplay(NS_GvxClass::TChildFrame** backRef, QWidget* parent);
    ~TCANdbViewdisplay() override;

    // Edits this database (not owned).
    void initial(NS_CANDriver::TPoolPhyvalDetail* db);
    // Shows the database again after the main window replaced its content.
    void syncToCurrent();

    NS_CANDriver::TCANdbEditView* editView() const { return m_editView; }

    // Asks for a file and saves the database there in the format of its
    // suffix; a cancelled choice writes nothing.
    void OnSaveCandbAs(NS_GvxClass::TAction* action);

private:
    NS_CANDriver::TCANdbEditView* m_editView;
    NS_CANDriver::TPoolPhyvalDetail* m_db = nullptr;
};

} // namespace NS_Brastel
