#pragma once

// One shown data file: the read-only oscilloscope view over the curves it
// holds. The frame keeps only the file's folder, where its save dialogs
// open, and closes without a question.

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>

namespace NS_GvxClass {
class TMenu;
class TOscilloViewReadOnly;
} // namespace NS_GvxClass

namespace NS_Lumacet {

namespace N_CurveViewdisplay {

// The kind of every curve frame.
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    explicit TCFrmMeta(QObject* parent);
    static TCFrmMeta* instance();
};

} // namespace N_CurveViewdisplay

class TCurveViewdisplay : public NS_GvxClass::TChildFrame
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TCurveViewdisplay)

public:
    // Loads the file into the view and takes its native path as title.
    TCurveViewdisplay(QString const& path, NS_GvxClass::TChildFrame** backRef, QWidget* parent);

    bool isTitleAsFilepath() const override { return true; }
    // False when the view refused the file (and said why).
    bool isLoaded() const { return m_loaded; }

    NS_GvxClass::TOscilloViewReadOnly* view() const { return m_pView; }

    // The Data menu of the curve frames.
    static NS_GvxClass::TMenu* dataMenu();

    void OnFileSave(NS_GvxClass::TAction* action);
    void OnAutoColor(NS_GvxClass::TAction* action);
    void OnDiffAxisY(NS_GvxClass::TAction* action);
    void OnExpandAxisY(NS_GvxClass::TAction* action);
    void OnAdjustItem(NS_GvxClass::TAction* action);

private:
    NS_GvxClass::TOscilloViewReadOnly* m_pView;
    bool m_loaded = false;
    QString m_folder; // of the data file
};

} // namespace NS_Lumacet
