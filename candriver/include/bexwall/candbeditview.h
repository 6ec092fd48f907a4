#pragma once

// The widget in which one CAN database document is edited: the message list
// with its keyword filter on the left; on the right the signals of the
// current message, its one-line summary and three assist tabs (the
// byte-by-bit layout grid, the enumeration tables and the unit texts), with
// the two edit-assist choices (byte positions from 0 or 1, new signals LSB
// or MSB first). The view edits the bound document in place and never
// copies, saves or frees it; every change made through it is reported once
// as sgnlContentChanged. The owner calls initial once, and syncToCurrent
// after it changed the document behind the view's back.

#include <bexwall/bexwall_global.h>
#include <bexwall/enumlsteditview.h>
#include <bexwall/idlstview.h>
#include <bexwall/msgtableview.h>
#include <bexwall/unitlsteditview.h>

#include <QWidget>

#include "ui_UICANdbEditView.h"

namespace NS_CANDriver {

class BEXWALL_EXPORT TCANdbEditView : public QWidget, public Ui::UICANdbEditView
{
    Q_OBJECT

public:
    explicit TCANdbEditView(QWidget* parent = nullptr);
    ~TCANdbEditView() override;

    void initial(TPoolPhyvalDetail* db);
    void syncToCurrent();
    // The summary line and the layout grid of the message (null: none).
    void updateAsCurrent(TCANdataID* message);
    TPoolPhyvalDetail* db() const { return m_db; }
    // Asks what to import from the file and merges it into the document.
    void import(QString const& path);

    N_CANdb::TPosAdjTableView* grid() const { return m_grid; }
    TEnumLstEditView* enumEditor() const { return m_enumEditor; }
    TUnitLstEditView* unitEditor() const { return m_unitEditor; }

signals:
    void sgnlContentChanged();

public slots:
    void slotBuildEnumLstFrmCANdb(bool excludeSameName);
    void slotBuildUnitLstFrmCANdb();

private:
    void applyKeywordFilter();
    void selectChoice(QComboBox* box, bool flag);

    TPoolPhyvalDetail* m_db = nullptr;
    N_CANdb::TPosAdjTableView* m_grid;
    TEnumLstEditView* m_enumEditor;
    TUnitLstEditView* m_unitEditor;
};

} // namespace NS_CANDriver
