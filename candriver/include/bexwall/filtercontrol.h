#pragma once

// The acceptance-filter editor of one CAN channel: a method ("forbiden",
// "pass", "block") and at most 12 entries, each an identifier with a second
// identifier (list mode) or a mask (mask mode) of one format. The editor
// works on its own copy of the set; the caller takes the copy back with
// getPssProperty() when it wants it. Identifier and mask never exceed the
// range of the entry's format: the entry dialog refuses them and asks
// again. Every refusal is a warning box and changes nothing. GUI thread only.

#include <bexwall/bexwall_global.h>

#include <gvxclass/itemviews.h>

#include <pandrel/bscanpss.h>

#include <QWidget>

#include "ui_UIFilterControl.h"

namespace NS_CANDriver {

namespace N_FilterControl {

// The entries of a filter set as a flat list of three columns (identifier,
// mask, mode). Edits the set's entry list in place; owns nothing.
class BEXWALL_EXPORT TTMdata : public NS_GvxClass::TTreeModel
{
    Q_OBJECT

public:
    static constexpr int MaxEntries = 12;

    TTMdata(NS_Pandrel::RBscanPssProperty& set, NS_GvxClass::TTreeView* view);

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool isDragEnterPermitted(QDragEnterEvent* event) const override;
    void keyPressDel(QKeyEvent* event, NS_GvxClass::TTreeView* view) override;

    // The user's actions; `parent` carries their dialogs and messages.
    void append(QWidget* parent);
    void modify(QWidget* parent);
    void remove(QWidget* parent);
    void moveup(QWidget* parent);
    void movedown(QWidget* parent);
    // Edits one entry in the entry dialog; true when the user confirmed
    // values in range (the entry then holds them).
    static bool doEdit(NS_Pandrel::RBscanPssID* entry, QString const& title, QWidget* parent);

private:
    bool hasCurrent() const;
    void moveCurrent(int step);

    QList<NS_Pandrel::RBscanPssID*>& m_entries;
};

} // namespace N_FilterControl

class BEXWALL_EXPORT TFilterControl : public QWidget, public Ui::UIFilterControl
{
    Q_OBJECT

public:
    explicit TFilterControl(QWidget* parent = nullptr);

    void initial(NS_Pandrel::RBscanPssProperty const& set);
    // Replaces the working copy; a method no item carries shows "forbiden".
    void freshDisplay(NS_Pandrel::RBscanPssProperty const& set);
    // The working copy with the chosen method; valid while the editor lives.
    NS_Pandrel::RBscanPssProperty const& getPssProperty() const;

    N_FilterControl::TTMdata* model() const { return m_model; }

private:
    mutable NS_Pandrel::RBscanPssProperty m_set;
    N_FilterControl::TTMdata* m_model;
};

// One filter editor as a page of its own.
class BEXWALL_EXPORT TFilterEditsheet : public QWidget
{
    Q_OBJECT

public:
    explicit TFilterEditsheet(QWidget* parent = nullptr);

    void initial(NS_Pandrel::RBscanPssProperty const& set);
    void freshDisplay(NS_Pandrel::RBscanPssProperty const& set);
    NS_Pandrel::RBscanPssProperty const& getPssProperty() const;

    TFilterControl* control() const { return m_control; }

private:
    TFilterControl* m_control;
};

} // namespace NS_CANDriver
