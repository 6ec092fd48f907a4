#pragma once

// One open CAN database: its document, the edit view over it, the file it
// came from and its modified mark. The first save over a DBC file that
// holds what the database does not keep asks first.

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>

#include <bexwall/poolphyval.h>

#include <quillon/msgbox.h>

namespace NS_CANDriver {
class TCANdbEditView;
}

namespace NS_Morsquet {

namespace N_EditViewdisplay {

// The kind of every edit frame.
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    explicit TCFrmMeta(QObject* parent);
    static TCFrmMeta* instance();
};

} // namespace N_EditViewdisplay

class TEditViewdisplay : public NS_GvxClass::TChildFrame
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TEditViewdisplay)

public:
    TEditViewdisplay(NS_GvxClass::TChildFrame** backRef, QWidget* parent);

    // Asks before a modified frame closes; saves nothing.
    bool isClosePermitted() override;
    bool isTitleAsFilepath() const override { return true; }

    // Loads the file into the (empty) document. A load that leaves the
    // document empty has failed (the loaders have said why): the frame then
    // shows the path in its title but does not keep it, so Save asks where
    // to save instead of overwriting the file it could not read. A DBC file
    // that holds what the database does not keep is remembered: the first
    // save over it asks before it loses that.
    void loadFile(QString const& path);
    // The native path, or "New CAN db" while there is none.
    void updateWndTitle();

    QString path() const { return m_path; }
    NS_CANDriver::TPoolPhyvalDetail* document() { return &m_document; }
    NS_CANDriver::TCANdbEditView* editView() const { return m_pEditView; }

    void OnFileImport(NS_GvxClass::TAction* action);
    void OnFileSave(NS_GvxClass::TAction* action);
    void OnFileSaveAs(NS_GvxClass::TAction* action);

private slots:
    void slotContentChanged();

private:
    bool isDocumentEmpty() const;
    // Whether a save may write `path`: yes, unless it is the loaded file
    // that holds what the database does not keep, and the user, asked
    // once, answers no (save as another file) or cancel.
    NS_UTLib::TMsgBox::ECfmResult permitsSaveOver(QString const& path);

    QString m_path;
    // The loaded file that a save would cut short and what it would lose,
    // in one line; empty once the user agreed or when nothing is lost.
    QString m_notKeptFile;
    QString m_notKept;
    NS_CANDriver::TPoolPhyvalDetail m_document;
    NS_CANDriver::TCANdbEditView* m_pEditView;
};

} // namespace NS_Morsquet
