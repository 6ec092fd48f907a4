#pragma once

// Two item lists side by side: the available items on the left, the chosen
// ones on the right, with buttons that move items between them, reorder and
// invert selections, delete available items (only while a delete handler is
// set) and hand chosen items to an edit callback. Items are the caller's
// untyped pointers (see lstselview.h). Call initial after the constructor
// and before the two permission calls. GUI thread only.

#include <gvxclass/lstselview.h>

#include "ui_UIMulselWidget.h"

namespace NS_GvxClass {

using TMulselEditFn = void (*)(QList<void*> const& items, void* user, QWidget* widget);

class TMulselWidget : public QWidget, public Ui::UIMulselWidget
{
    Q_OBJECT

public:
    explicit TMulselWidget(QWidget* parent = nullptr);

    void initial(TLstselTextFn toText, QList<void*> const& avail, QList<void*> const& chosen);
    // Shows "clear" while a handler is set.
    void setDelobjPermitted(TLstselDelFn handler);
    // Shows "edit" with the text while a callback is set.
    void setEditobjPermitted(TMulselEditFn edit, void* user, QString const& text);
    void appendAsDosel(QList<void*> const& items);
    void appendAsAvail(QList<void*> const& items);
    QList<void*> leftunsel() const;
    QList<void*> selected() const;

public slots:
    void slotDosel();
    void slotDoselAll();
    void slotUnsel();
    void slotUnselAll();
    void slotDoselRevert();
    void slotUnselRevert();
    void slotUp();
    void slotDown();
    void slotClear();

private slots:
    void slotEdit();

private:
    TMulselEditFn m_edit;
    void* m_user;
};

} // namespace NS_GvxClass
