#pragma once

// The dialogs the user measures a recording with: the edit dialogs of one
// mark (a pinned sample) and of one delta (the time and value differences
// between samples A and B), and the overviews that list a curve's marks or
// deltas, edit, delete or clear them and centre the canvas on one. The
// overviews work on copies and write them back to the curve only on OK;
// the edit dialogs change their record only on OK. Marks that a delta edit
// dialog adds reach the curve at once. The canvas's add-mark, add-delta
// and overview commands open these dialogs.

#include <gvxclass/flessdialog.h>
#include <gvxclass/oscdata.h>

#include "ui_UIOscilloDataDeltaEditDialog.h"
#include "ui_UIOscilloDataDeltaOverviewDialog.h"
#include "ui_UIOscilloDataMarkEditDialog.h"
#include "ui_UIOscilloDataMarkOverviewDialog.h"

#include <QList>

class QButtonGroup;
class QTreeWidgetItem;

namespace NS_GvxClass {
namespace N_OscilloView {

class TOscilloDataMarkEditDialog : public TFlessDialog, public Ui::UIOscilloDataMarkEditDialog
{
    Q_OBJECT

public:
    // The mark is not owned and outlives the dialog; the curve gives only
    // the name in the title.
    TOscilloDataMarkEditDialog(RMark* mark, RMntdata const* curve, QWidget* parent = nullptr);

public slots:
    void accept() override;

private:
    RMark* m_mark;
    QButtonGroup* m_colors;
};

class TOscilloDataMarkOverviewDialog : public TFlessDialog, public Ui::UIOscilloDataMarkOverviewDialog
{
    Q_OBJECT

public:
    TOscilloDataMarkOverviewDialog(RMntdata* curve, TOscData const* data, QWidget* parent = nullptr);
    ~TOscilloDataMarkOverviewDialog() override;

    // The row drawn again from its copy.
    void freshMarkDisplay(QTreeWidgetItem* item);

signals:
    // Show the sample of this index.
    void sgnlVslMarkRequest(int index);

public slots:
    // The curve's marks become the remaining copies, in row order.
    void accept() override;
    void slotEdit();
    void slotJmpTo();
    void slotDel();
    void slotClear();
    void slotItemDoubleClicked(QTreeWidgetItem* item, int column);

private:
    RMntdata* m_curve;
    TOscData const* m_data;
    QList<RMark*> m_marks;
};

class TOscilloDataDeltaEditDialog : public TFlessDialog, public Ui::UIOscilloDataDeltaEditDialog
{
    Q_OBJECT

public:
    // The delta is not owned and outlives the dialog; the add-mark buttons
    // extend the curve's marks.
    TOscilloDataDeltaEditDialog(RDelta* delta, RMntdata* curve, TOscData const* data, QWidget* parent = nullptr);

    // Offers a new mark at the sample index; appended at once when its edit
    // dialog is accepted.
    void doAddMark(int index);

signals:
    // A mark was added: the canvas should repaint.
    void sgnlFrshDisplay();

public slots:
    void accept() override;
    void slotAddMarkA();
    void slotAddMarkB();

private:
    RDelta* m_delta;
    RMntdata* m_curve;
    TOscData const* m_data;
    QButtonGroup* m_colors;
};

class TOscilloDataDeltaOverviewDialog : public TFlessDialog, public Ui::UIOscilloDataDeltaOverviewDialog
{
    Q_OBJECT

public:
    TOscilloDataDeltaOverviewDialog(RMntdata* curve, TOscData const* data, QWidget* parent = nullptr);
    ~TOscilloDataDeltaOverviewDialog() override;

    void freshDeltaDisplay(QTreeWidgetItem* item);

signals:
    // Show the sample of this index (the earlier end of a delta).
    void sgnlVslDeltaRequest(int index);
    void sgnlFrshDisplay();

public slots:
    void accept() override;
    void slotEdit();
    void slotJmpTo();
    void slotDel();
    void slotClear();
    void slotItemDoubleClicked(QTreeWidgetItem* item, int column);

private:
    RMntdata* m_curve;
    TOscData const* m_data;
    QList<RDelta*> m_deltas;
};

} // namespace N_OscilloView
} // namespace NS_GvxClass
