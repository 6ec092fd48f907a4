#pragma once

// The transmit view: the work context's transmit items in a tree over the
// transmit item model, with an editor per column and, in the "Trst
// Property" cell of every manual item, a send button that shows how often
// the item was sent. Every command goes to the model first, so the
// transmit commands act while this view is the active child frame.
// Closing the view keeps its column layout in the item list and stops
// periodic sending with the model.

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>
#include <gvxclass/itemviews.h>
#include <gvxclass/refusededit.h>

#include <QItemDelegate>
#include <QPersistentModelIndex>

namespace NS_Brastel {

class TDevControl;

namespace N_DataTx {

class RTrstItemList;
class TTMdataDetail;

// The transmit view's kind: its icon, tool bar and menus.
class TCFrmMeta : public NS_GvxClass::TCFrmMeta
{
    Q_OBJECT

public:
    static TCFrmMeta* getInst();

private:
    explicit TCFrmMeta(QObject* parent);
};

// The tree: a left press on a send button arms it (drawn sunken), the
// release sends, wherever the mouse is then.
class TTVdataDetail : public NS_GvxClass::TTreeView
{
    Q_OBJECT

public:
    explicit TTVdataDetail(QWidget* parent);

    QModelIndex pressedIndex() const { return m_pressed; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPersistentModelIndex m_pressed;
};

// Editors of the cells and the painting of the send buttons.
class TIDdataDetail : public QItemDelegate
{
    Q_OBJECT

public:
    TIDdataDetail(QObject* parent, QPersistentModelIndex const* pressed);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;

private:
    void paintSendButton(QPainter* painter, QRect const& rect, QModelIndex const& index, bool valid,
                         unsigned int count) const;

    QPersistentModelIndex const* m_pressed;
    // A typed identifier or content the model refused: the cell's next
    // editor starts from it.
    mutable NS_GvxClass::TRefusedEdit m_refused;
};

} // namespace N_DataTx

class TDataTxViewdisplay : public NS_GvxClass::TChildFrame
{
    Q_OBJECT

public:
    TDataTxViewdisplay(TDevControl* devControl, N_DataTx::RTrstItemList* list, NS_GvxClass::TChildFrame** backRef,
                       QWidget* parent);
    ~TDataTxViewdisplay() override;

    // The model answers first; what it does not handle goes on.
    bool handleMessage(NS_GvxClass::TAction* action) override;
    bool updateMessage(NS_GvxClass::TAction* action) override;

    N_DataTx::TTMdataDetail* model() const { return m_model; }
    N_DataTx::TTVdataDetail* treeView() const { return m_view; }
    N_DataTx::RTrstItemList* itemList() const { return m_list; }

private:
    N_DataTx::TTVdataDetail* m_view;
    N_DataTx::TTMdataDetail* m_model;
    N_DataTx::RTrstItemList* m_list;
};

} // namespace NS_Brastel
