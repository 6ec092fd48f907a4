#pragma once

// Small dialogs of the oscilloscope view: the curve choice, in which the user
// ticks the curves to draw, orders them and adds, edits or deletes curves
// through handlings the view supplies, and the choice of what to save.

#include <gvxclass/flessdialog.h>
#include <gvxclass/oscdata.h>

#include "ui_UIOscilloDataSaveOptionDialog.h"
#include "ui_UIOscilloDoselDialog.h"

#include <QList>

class QButtonGroup;
class QTreeWidgetItem;

namespace NS_GvxClass {
namespace N_OscilloView {

// What the view lets the dialog do; a null handling disables the action.
// Each calls its function with the context passed back.
struct ROscAddHandling
{
    void (*func)(void* context, QWidget* parent);
    void* context;
};

struct ROscDelHandling
{
    void (*func)(RMntdata const* curve, void* context, QWidget* parent);
    void* context;
};

struct ROscEditHandling
{
    void (*func)(RMntdata* curve, void* context, QWidget* parent);
    void* context;
};

class TOscDoselFactor;

// Choosing the curves some other way; true when the choice changed.
struct ROscDoselHandling
{
    bool (*func)(QList<TOscDoselFactor*>* factors, void* context, QWidget* parent);
    void* context;
    QString caption;
};

// One row of a choice.
class TOscDoselFactor
{
public:
    TOscDoselFactor() = default;
    TOscDoselFactor(bool chosen, RMntdata const* curve)
        : curve(curve)
        , chosen(chosen)
    {
    }

    void* getUserObject() const { return curve ? curve->userObject : nullptr; }

    RMntdata const* curve = nullptr;
    bool chosen = false;
};

class TOscilloDoselDialog : public TFlessDialog, public TOscDataObserver, public Ui::UIOscilloDoselDialog
{
    Q_OBJECT

public:
    // The handlings and the model are not owned and outlive the dialog.
    TOscilloDoselDialog(TOscData* data, ROscAddHandling const* add, ROscDelHandling const* del,
                        ROscEditHandling const* edit, ROscDoselHandling const* dosel, bool orderPermitted,
                        QWidget* parent = nullptr);
    ~TOscilloDoselDialog() override;

    QSize sizeHint() const override;
    // A new row for a curve added while the dialog is open.
    void append(RMntdata* curve) override;

    static void setMntData(RMntdata const* curve, QTreeWidgetItem* item);
    static RMntdata* getMntData(QTreeWidgetItem const* item);

public slots:
    // The model's curve list becomes the rows in their order, each drawn
    // when ticked; curves deleted here go to the delete handling.
    void accept() override;
    void slotAdd();
    void slotEdit();
    void slotDel();
    void slotMoveUp();
    void slotMoveDown();
    void doselAll(bool on);

private:
    void doselOther();
    void refreshDescriptions();
    // Every row named by its curve's title, which depends on the others'.
    void frshTitles();

    TOscData* m_data;
    QList<RMntdata const*> m_deleted;
    ROscAddHandling const* m_add;
    ROscDelHandling const* m_del;
    ROscEditHandling const* m_edit;
    ROscDoselHandling const* m_dosel;
    bool m_refreshPending = false;
};

class TOscilloDataSaveOptionDialog : public TFlessDialog, public Ui::UIOscilloDataSaveOptionDialog
{
    Q_OBJECT

public:
    explicit TOscilloDataSaveOptionDialog(QWidget* parent = nullptr);

    // 0 all, 1 current display, 2 between the cursors, 3 screenshot to a
    // file, 4 screenshot to the clipboard.
    int saveOption() const;

private:
    QButtonGroup* m_group;
};

} // namespace N_OscilloView
} // namespace NS_GvxClass
