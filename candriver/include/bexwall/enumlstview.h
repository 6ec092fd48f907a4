/*
 * Declares the enumeration list editor's three layers. The list model works on a grouping's
 * enumeration properties. The proxy orders rows by its own lessThan override. The list view holds
 * both of them and its context menu. The view's row actions (add, copy, edit, delete, clear, sync,
 * external append) match model methods that take an index and, where they may open dialogs, a
 * parent widget. The model and the view declare the same three signals, but the view's selection
 * signal drops the index.
 */
#pragma once

// The parts of the enumeration list editor: the model that makes every
// change to the database's enumeration grouping and asks every question,
// the name-sorting filter proxy, and the list view with its menu, mouse and
// keys.

#include <bexwall/bexwall_global.h>

#include <gvxclass/enumgrouping.h>
#include <quillon/textdisplay.h>

#include <QAbstractItemModel>
#include <QIcon>
#include <QListView>
#include <QSortFilterProxyModel>

class QAction;
class QMenu;

namespace NS_CANDriver {
namespace N_EnumEdit {

using NS_UTLib::N_TextDisplay::REnumProperty;

class BEXWALL_EXPORT TEnumLstModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    TEnumLstModel(NS_GvxClass::TEnumGrouping* grouping, QObject* parent = nullptr);

    // The row text: "[ name ] ", each entry in ascending key order, then the default text.
    static QString displayText(REnumProperty const& property);

    // The list's operations; each one that may show a dialog or message box takes the widget to
    // parent it.
    void syncToCurrent();
    bool clear(QWidget* parent);
    void appendEnumPropertyExternal(REnumProperty const& property);
    QModelIndex del(QModelIndexList const& indexes, QWidget* parent);
    void edit(QModelIndex const& index, QWidget* parent);
    void add(QModelIndex const& index, QWidget* parent);
    void copyAndInsert(QModelIndex const& index, QWidget* parent);
    // Takes the property: inserted when its dialog is accepted, deleted otherwise.
    void doAddEnumProperty(QModelIndex const& index, REnumProperty* property, QWidget* parent);
    bool doEditEnumProperty(bool adding, REnumProperty* property, QWidget* parent);

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;

signals:
    void sgnlBeselNotify(NS_UTLib::N_TextDisplay::REnumProperty* property, QModelIndex const& index);
    void sgnlEditedNotify(NS_UTLib::N_TextDisplay::REnumProperty* property);
    void sgnlContentChanged();

private:
    // The grouping every change is made to; it is set only through the constructor.
    NS_GvxClass::TEnumGrouping* m_grouping;
    // One pointer per row, in model order; the proxy sorts and filters these rows.
    QList<REnumProperty*> m_rows;
    QIcon m_icon;
};

class BEXWALL_EXPORT TEnumLstProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TEnumLstProxy(QObject* parent = nullptr);

protected:
    // Replaces the default comparison, so the proxy's order is what this override decides.
    bool lessThan(QModelIndex const& left, QModelIndex const& right) const override;
};

class BEXWALL_EXPORT TEnumLstView : public QListView
{
    Q_OBJECT

public:
    explicit TEnumLstView(QWidget* parent = nullptr);

    // Builds the proxy and the source model over the grouping and keeps the read-only flag in
    // m_readOnly.
    void initial(NS_GvxClass::TEnumGrouping* grouping, bool readOnly);
    TEnumLstProxy* proxy() const { return m_proxy; }
    TEnumLstModel* source() const { return m_model; }
    // The rows the user has selected, as the view's own indexes.
    QModelIndexList usersel() const;
    REnumProperty* getEnumPropertyCurrent() const;
    void setFilterWildcard(QString const& pattern, bool caseSensitive);
    QMenu* contextMenu() const { return m_menu; }

    void sort();
    void add();
    void copyAndInsert();
    void edit();
    void del();
    void clear();
    void syncToCurrent();
    void appendEnumPropertyExternal(REnumProperty const& property);

signals:
    void sgnlBeselNotify(NS_UTLib::N_TextDisplay::REnumProperty* property);
    void sgnlEditedNotify(NS_UTLib::N_TextDisplay::REnumProperty* property);
    void sgnlContentChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(QModelIndex const& current, QModelIndex const& previous) override;

private:
    // The view's current index, turned into an index of the source model, which is the kind
    // TEnumLstModel's methods take.
    QModelIndex currentSource() const;

    TEnumLstProxy* m_proxy = nullptr;
    TEnumLstModel* m_model = nullptr;
    bool m_readOnly = false;
    QMenu* m_menu;
    // The context menu's three actions that concern one existing row; add, sort and clear have no
    // member of their own.
    QAction* m_actCopy;
    QAction* m_actEdit;
    QAction* m_actDel;
};

} // namespace N_EnumEdit
} // namespace NS_CANDriver
