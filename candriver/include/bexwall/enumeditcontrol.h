#pragma once

// Editing one enumeration property: its name, default text and table of
// entries (raw value and text). The control works on copies of the entries
// and writes them into a property only when told to; the dialog hosts it and
// writes on OK only.

#include <bexwall/bexwall_global.h>

#include <gvxclass/flessdialog.h>
#include <quillon/textdisplay.h>

#include <QAbstractTableModel>
#include <QItemDelegate>
#include <QList>
#include <QTableView>
#include <QWidget>

#include "ui_UIEnumEditControl.h"
#include "ui_UIEnumEditDialog.h"

class QPixmap;

namespace NS_GvxClass {
class TPixmapPushButton;
}

namespace NS_CANDriver {

// Gives an editor icon button its three pictures of one base name and the
// suite's highlight colour.
BEXWALL_EXPORT void decorateIconButton(NS_GvxClass::TPixmapPushButton* button, QString const& icon);

namespace N_EnumEditDialog {

using NS_UTLib::N_TextDisplay::REnumProperty;
using NS_UTLib::N_TextDisplay::RValData;

// The entries as rows: column 0 the key, column 1 the text. The rows are the
// model's own copies.
class BEXWALL_EXPORT TTMdata : public QAbstractTableModel
{
    Q_OBJECT

public:
    TTMdata(REnumProperty const& property, QObject* parent = nullptr);
    ~TTMdata() override;

    void syncTo(REnumProperty const& property, QWidget* parent);
    void accept(REnumProperty* property, QWidget* parent) const;
    QModelIndex add(QModelIndex const& current, QWidget* parent);
    QModelIndex del(QModelIndexList const& indexes, QWidget* parent);
    void sort(QWidget* parent);
    bool clear(QWidget* parent);

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

private:
    void deleteRows();

    QList<RValData*> m_rows;
};

class BEXWALL_EXPORT TIDdata : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TIDdata(QObject* parent = nullptr);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;
};

class BEXWALL_EXPORT TTVdata : public QTableView
{
    Q_OBJECT

public:
    TTVdata(REnumProperty const& property, QWidget* parent = nullptr);

    TTMdata* dataModel() const { return m_model; }

    void add();
    void del();
    void sort();
    void clear();
    void syncTo(REnumProperty const& property);
    void accept(REnumProperty* property);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TTMdata* m_model;
};

} // namespace N_EnumEditDialog

class BEXWALL_EXPORT TEnumEditControl : public QWidget, public Ui::UIEnumEditControl
{
    Q_OBJECT

public:
    explicit TEnumEditControl(QWidget* parent = nullptr);

    // Called once before anything else: builds the form and the table on a
    // copy of the property's entries.
    void initial(NS_UTLib::N_TextDisplay::REnumProperty const& property);
    void syncTo(NS_UTLib::N_TextDisplay::REnumProperty const& property);
    // Writes the table, the name and the default text (trimmed) into the property.
    void accept(NS_UTLib::N_TextDisplay::REnumProperty* property);

    N_EnumEditDialog::TTVdata* table() const { return m_table; }

private:
    N_EnumEditDialog::TTVdata* m_table = nullptr;
};

class BEXWALL_EXPORT TEnumEditDialog : public NS_GvxClass::TFlessDialog, public Ui::UIEnumEditDialog
{
    Q_OBJECT

public:
    TEnumEditDialog(NS_UTLib::N_TextDisplay::REnumProperty* property, QWidget* parent = nullptr);

    TEnumEditControl* control() const { return m_control; }

public slots:
    void accept() override;

private:
    NS_UTLib::N_TextDisplay::REnumProperty* m_property;
    TEnumEditControl* m_control;
};

} // namespace NS_CANDriver
