#pragma once

// A boolean condition over values the caller supplies, as a tree: logic
// cells (AND, OR, NOT) over relations (a left value compared with a
// constant). The caller owns the root logic cell, shows it in a TTVLogic,
// checks it with validCheck (which throws the reason as a QString) and
// evaluates it with result. A relation without a left value and a NOT
// without a child evaluate to false. Trees are stored under "toplevel";
// loading refuses trees nested deeper than TCell::sc_maxDepth and then adds
// nothing. GUI thread only.

#include <gvxclass/itemviews.h>
#include <quillon/fmtval.h>

#include <QDialog>
#include <QItemDelegate>
#include <QList>

#include "ui_UILogicRelDialog.h"

class QMenu;
class QAction;

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_GvxClass {
namespace N_LogicEditor {

class TValLeft
{
public:
    virtual ~TValLeft();
    virtual QString getName() const = 0;
    // Compare as 64-bit integers for "==" and "!=".
    virtual bool isIntType() const = 0;
    virtual double value() const = 0;
    virtual qint64 value_i64() const = 0;
    virtual TValLeft* clone() const = 0;
    // The value's identity, into the writer's current element.
    virtual void save(NS_UTLib::TXmlWriter& writer) const = 0;
    // A value is available for evaluation.
    virtual bool isNewVal() const = 0;
    virtual void initToDefault() = 0;
};

// Builds one left value from the loader's current element.
using TValLeftFactory = TValLeft* (*)(NS_UTLib::TXmlLoader& loader);

class TOpLogic
{
public:
    virtual QString getDispText() const = 0;
    virtual int getOrder() const = 0;
    virtual ~TOpLogic();
};

class TOpAND : public TOpLogic
{
public:
    static TOpAND const* getInst();
    QString getDispText() const override;
    int getOrder() const override;
};

class TOpOR : public TOpLogic
{
public:
    static TOpOR const* getInst();
    QString getDispText() const override;
    int getOrder() const override;
};

class TOpNOT : public TOpLogic
{
public:
    static TOpNOT const* getInst();
    QString getDispText() const override;
    int getOrder() const override;
};

class TCell
{
public:
    // Deepest nesting a loaded tree may have, the root counting as 1.
    static const int sc_maxDepth = 64;

    // A cell with a parent appends itself to it.
    explicit TCell(TCell* parent);

    virtual void save(NS_UTLib::TXmlWriter& writer) const = 0;
    virtual void load(NS_UTLib::TXmlLoader& loader, TValLeftFactory factory) = 0;
    virtual ~TCell();
    virtual TCell* clone(TCell* parent) const = 0;
    virtual int getCellMethod() const = 0;
    virtual QString getDispText() const = 0;
    virtual int getChildCount() const = 0;
    virtual TCell* getChild(int index) const = 0;
    virtual bool isNewLogicPermitted() const = 0;
    virtual bool isNewRelationPermitted() const = 0;
    virtual bool isDelPermitted() const = 0;
    virtual QWidget* createEditor(QWidget* parent) const = 0;
    virtual void setEditorData(QWidget* editor) const = 0;
    virtual void retvEditData(QWidget* editor) = 0;
    virtual int indexOfChild(TCell* child) const = 0;
    virtual void delChild(int index) = 0;
    virtual bool isEditable() const = 0;
    virtual bool doubleClicked(QList<TValLeft const*> const& values) = 0;
    // Throws the reason as a translated QString.
    virtual void validCheck() const = 0;
    virtual bool result() const = 0;
    virtual void retvRelCellLeftVal(QList<TValLeft*>& values) const = 0;
    virtual void clear() = 0;
    virtual void newChild(TCell* child) = 0;

    TCell* parent() const { return m_parent; }

    // The whole tree under "toplevel".
    static void save(NS_UTLib::TXmlWriter& writer, TCell const* root);
    // Nothing happens without "toplevel". False, with the root unchanged,
    // when the tree is nested deeper than sc_maxDepth.
    static bool load(NS_UTLib::TXmlLoader& loader, TValLeftFactory factory, TCell* root);

protected:
    TCell* m_parent;

private:
    TCell(TCell const&) = delete;
    TCell& operator=(TCell const&) = delete;
    // Re-parents children it takes over.
    friend class TCellLogic;
};

class TCellLogic : public TCell
{
public:
    explicit TCellLogic(TCell* parent);
    // Appends itself to the new parent, shares the operator, clones the children.
    TCellLogic(TCellLogic const& source, TCell* parent);

    void save(NS_UTLib::TXmlWriter& writer) const override;
    void load(NS_UTLib::TXmlLoader& loader, TValLeftFactory factory) override;
    ~TCellLogic() override;
    TCell* clone(TCell* parent) const override;
    int getCellMethod() const override { return 1; }
    QString getDispText() const override;
    int getChildCount() const override;
    TCell* getChild(int index) const override;
    bool isNewLogicPermitted() const override { return true; }
    bool isNewRelationPermitted() const override { return true; }
    bool isDelPermitted() const override { return m_parent != nullptr; }
    QWidget* createEditor(QWidget* parent) const override;
    void setEditorData(QWidget* editor) const override;
    void retvEditData(QWidget* editor) override;
    int indexOfChild(TCell* child) const override;
    void delChild(int index) override;
    bool isEditable() const override { return true; }
    bool doubleClicked(QList<TValLeft const*> const& values) override;
    void validCheck() const override;
    bool result() const override;
    void retvRelCellLeftVal(QList<TValLeft*>& values) const override;
    void clear() override;
    void newChild(TCell* child) override;

    TOpLogic const* opType() const { return m_op; }
    void setOpType(TOpLogic const* op);
    // Moves the operator and every child to the target, which should have none.
    void transferTo(TCellLogic* target);

private:
    // False when the subtree is nested deeper than allowed.
    bool loadAt(NS_UTLib::TXmlLoader& loader, TValLeftFactory factory, int depth);

    TOpLogic const* m_op;
    QList<TCell*> m_children;

    friend class TCell;
};

class TCellRelation : public TCell
{
public:
    explicit TCellRelation(TCell* parent);
    TCellRelation(TCellRelation const& source, TCell* parent);

    void save(NS_UTLib::TXmlWriter& writer) const override;
    void load(NS_UTLib::TXmlLoader& loader, TValLeftFactory factory) override;
    ~TCellRelation() override;
    TCell* clone(TCell* parent) const override;
    int getCellMethod() const override { return 0; }
    QString getDispText() const override;
    int getChildCount() const override { return 0; }
    TCell* getChild(int) const override { return nullptr; }
    bool isNewLogicPermitted() const override { return false; }
    bool isNewRelationPermitted() const override { return false; }
    bool isDelPermitted() const override { return true; }
    QWidget* createEditor(QWidget*) const override { return nullptr; }
    void setEditorData(QWidget*) const override {}
    void retvEditData(QWidget*) override {}
    int indexOfChild(TCell*) const override { return 0; }
    void delChild(int) override {}
    bool isEditable() const override { return false; }
    // Runs the relation dialog; true when it was accepted.
    bool doubleClicked(QList<TValLeft const*> const& values) override;
    void validCheck() const override;
    bool result() const override;
    void retvRelCellLeftVal(QList<TValLeft*>& values) const override;
    void clear() override;
    void newChild(TCell*) override {}

    TValLeft* leftValue() const { return m_left; }
    // Takes ownership; the former left value is deleted.
    void setLeftValue(TValLeft* value);
    TFmtVal const& rightValue() const { return m_right; }
    TFmtVal& rightValue() { return m_right; }
    int relType() const { return m_type; }
    void setRelType(int type) { m_type = type; }

private:
    TValLeft* m_left;
    TFmtVal m_right;
    int m_type;
};

class TTMLogic : public TTreeModel
{
    Q_OBJECT

public:
    // The list must live as long as the model.
    TTMLogic(QList<TValLeft const*> const& values, TCell* root, TTreeView* view);
    ~TTMLogic() override;

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role) override;

    void clicked(QMouseEvent* event, QWidget* view) override;
    void doubleClicked(QMouseEvent* event, QWidget* view) override;

    static TCell* cellOf(QModelIndex const& index);
    QMenu* contextMenu() const { return m_menu; }

public slots:
    void logic();
    void relation();
    void del();

private:
    void insertChild(bool logicCell);
    QModelIndex indexOfCell(TCell* cell) const;

    QList<TValLeft const*> const& m_values;
    TCell* m_root;
    QMenu* m_menu;
    QAction* m_actLogic;
    QAction* m_actRelation;
    QAction* m_actDel;
};

class TIDLogic : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TIDLogic(QObject* parent);

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;
};

class TRelDialog : public QDialog, public Ui::UILogicRelDialog
{
    Q_OBJECT

public:
    TRelDialog(TCellRelation* relation, QList<TValLeft const*> const& values, QWidget* parent);

public slots:
    // Keeps the dialog open when the right value is not a number.
    void accept() override;

private:
    TCellRelation* m_relation;
    QList<TValLeft const*> const& m_values;
};

} // namespace N_LogicEditor

class TTVLogic : public TTreeView
{
    Q_OBJECT

public:
    explicit TTVLogic(QWidget* parent = nullptr);

    // The list must live as long as the view.
    void init(QList<N_LogicEditor::TValLeft const*> const& values, N_LogicEditor::TCell* root);
};

} // namespace NS_GvxClass
