/*
 * Builds, edits and evaluates boolean condition trees shown in a tree view. TCellLogic nodes own
 * their children and combine them with one of three shared operator singletons (AND, OR, NOT);
 * TCellRelation leaves compare an owned left value with a right value using one of six relation
 * types. TTMLogic exposes the tree as a one-column Qt model whose index internal pointers are the
 * cells themselves, with a context menu to add or delete nodes. TIDLogic edits a cell in place,
 * and a double click on a relation opens TRelDialog. Trees are saved to and loaded from XML under
 * a "toplevel" entry, with nesting depth capped by sc_maxDepth.
 */
#include <gvxclass/logiceditor.h>

#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>
#include <quillon/xmlio.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>

namespace NS_GvxClass {
namespace N_LogicEditor {

namespace {

// Uses TTMLogic's translation context, so validCheck messages are translated together with the
// model's strings.
QString checkText(char const* text)
{
    return QCoreApplication::translate("NS_GvxClass::N_LogicEditor::TTMLogic", text);
}

QString relationText(int type)
{
    // The type is clamped to 0..5, so 7 displays as " >= " and -1 as " < ".
    static char const* const texts[] = {" < ", " <= ", " == ", " != ", " > ", " >= "};
    return QLatin1String(texts[qBound(0, type, 5)]);
}

// Follows getOrder: 1 gives OR and 2 gives NOT; any other number, including the 0 of a missing
// attribute, gives AND.
TOpLogic const* opOfOrder(int order)
{
    switch (order) {
    case 1: return TOpOR::getInst();
    case 2: return TOpNOT::getInst();
    default: return TOpAND::getInst();
    }
}

} // namespace

TValLeft::~TValLeft() = default;
TOpLogic::~TOpLogic() = default;

TOpAND const* TOpAND::getInst()
{
    // A function-local static, so there is one shared instance; cells compare operator pointers
    // with these, so operators must always come from getInst.
    static const TOpAND inst;
    return &inst;
}
QString TOpAND::getDispText() const
{
    return QStringLiteral("AND");
}
// The order is what save writes as "op" and also the index of the operator in the editor combo
// box.
int TOpAND::getOrder() const
{
    return 0;
}

TOpOR const* TOpOR::getInst()
{
    static const TOpOR inst;
    return &inst;
}
QString TOpOR::getDispText() const
{
    return QStringLiteral("OR");
}
int TOpOR::getOrder() const
{
    return 1;
}

TOpNOT const* TOpNOT::getInst()
{
    static const TOpNOT inst;
    return &inst;
}
QString TOpNOT::getDispText() const
{
    return QStringLiteral("NOT");
}
int TOpNOT::getOrder() const
{
    return 2;
}

// ---- cells ----

TCell::TCell(TCell* parent)
    : m_parent(parent)
{
}

TCell::~TCell() = default;

void TCell::save(NS_UTLib::TXmlWriter& writer, TCell const* root)
{
    writer.entry(QStringLiteral("toplevel"));
    root->save(writer);
    writer.exit();
}

// A missing "toplevel" entry returns true, leaves root untouched and skips exit, since nothing was
// entered.
bool TCell::load(NS_UTLib::TXmlLoader& loader, TValLeftFactory factory, TCell* root)
{
    if (!loader.entry(QStringLiteral("toplevel"), NS_UTLib::TXmlLoader::HINT_SILENT))
        return true;
    bool ok = true;
    if (auto* logic = dynamic_cast<TCellLogic*>(root)) {
        // Loaded aside first, so a refused tree leaves the root as it was.
        TCellLogic loaded(nullptr);
        // Loading starts at depth 1; if the tree is too deep, the destructor of loaded frees the
        // partial children and root keeps its old state.
        ok = loaded.loadAt(loader, factory, 1);
        if (ok) {
            logic->setOpType(loaded.m_op);
            // The loaded children are appended after any children root already has; they are not
            // replacing them.
            for (TCell* child : qAsConst(loaded.m_children))
                logic->newChild(child);
            // Cleared so that the destructor of loaded does not delete the children now owned by
            // root.
            loaded.m_children.clear();
        }
    } else {
        // A non-logic root is loaded in place and the function reports success.
        root->load(loader, factory);
    }
    loader.exit();
    return ok;
}

TCellLogic::TCellLogic(TCell* parent)
    : TCell(parent)
    , m_op(TOpAND::getInst())
{
    // Attaching through newChild makes the parent own this cell; without a parent the caller owns
    // it.
    if (parent)
        parent->newChild(this);
}

TCellLogic::TCellLogic(TCellLogic const& source, TCell* parent)
    : TCell(parent)
    , m_op(source.m_op)
{
    if (parent)
        parent->newChild(this);
    // Deep copy: each child's clone attaches itself to this node through its constructor.
    for (TCell const* child : source.m_children)
        child->clone(this);
}

TCellLogic::~TCellLogic()
{
    qDeleteAll(m_children);
}

TCell* TCellLogic::clone(TCell* parent) const
{
    return new TCellLogic(*this, parent);
}

// Writes type 1, the operator order and the child count, then each child under an entry numbered
// by its position.
void TCellLogic::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.setAttr(QStringLiteral("type"), 1);
    writer.setAttr(QStringLiteral("op"), m_op->getOrder());
    writer.setAttr(QStringLiteral("count"), int(m_children.size()));
    for (int i = 0; i < m_children.size(); ++i) {
        writer.entry(i);
        m_children.at(i)->save(writer);
        writer.exit();
    }
}

void TCellLogic::load(NS_UTLib::TXmlLoader& loader, TValLeftFactory factory)
{
    loadAt(loader, factory, 1);
}

bool TCellLogic::loadAt(NS_UTLib::TXmlLoader& loader, TValLeftFactory factory, int depth)
{
    // Each nested logic node loads at one more than its parent, so a logic node at depth
    // sc_maxDepth + 1 fails the whole load.
    if (depth > sc_maxDepth)
        return false;
    m_op = opOfOrder(loader.getAttr(QStringLiteral("op"), QString()).toInt());
    const int count = loader.getListCount(QStringLiteral("count"));
    for (int i = 0; i < count; ++i) {
        // A missing numbered entry is skipped silently, so a node can end up with fewer children
        // than count.
        if (!loader.entry(i, NS_UTLib::TXmlLoader::HINT_SILENT))
            continue;
        bool ok = true;
        // A type other than 0 makes a logic node; 0 or a missing type makes a relation.
        if (loader.getAttr(QStringLiteral("type"), QString()).toInt() != 0)
            ok = (new TCellLogic(this))->loadAt(loader, factory, depth + 1);
        else
            (new TCellRelation(this))->load(loader, factory);
        // The entry is left before returning false, so the loader's nesting stays balanced.
        loader.exit();
        if (!ok)
            return false;
    }
    return true;
}

QString TCellLogic::getDispText() const
{
    return m_op->getDispText();
}

int TCellLogic::getChildCount() const
{
    return m_children.size();
}

TCell* TCellLogic::getChild(int index) const
{
    return index >= 0 && index < m_children.size() ? m_children.at(index) : nullptr;
}

QWidget* TCellLogic::createEditor(QWidget* parent) const
{
    auto* combo = new QComboBox(parent);
    // The item order matches getOrder, so setEditorData can select by order.
    combo->addItems({QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT")});
    return combo;
}

void TCellLogic::setEditorData(QWidget* editor) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentIndex(m_op->getOrder());
}

void TCellLogic::retvEditData(QWidget* editor)
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    // Index 2, or any other index including -1, selects NOT.
    switch (combo->currentIndex()) {
    case 0: m_op = TOpAND::getInst(); break;
    case 1: m_op = TOpOR::getInst(); break;
    default: m_op = TOpNOT::getInst(); break;
    }
}

int TCellLogic::indexOfChild(TCell* child) const
{
    return m_children.indexOf(child);
}

void TCellLogic::delChild(int index)
{
    // An out-of-range index is ignored; a removed child is deleted together with its subtree.
    if (index >= 0 && index < m_children.size())
        delete m_children.takeAt(index);
}

bool TCellLogic::doubleClicked(QList<TValLeft const*> const&)
{
    return false;
}

void TCellLogic::validCheck() const
{
    // Errors are thrown as translated QString values, so callers must catch QString; the first
    // failing node in depth-first order wins.
    if (m_children.isEmpty())
        throw checkText("logic op must has cal object!");
    if (m_op == TOpNOT::getInst() && m_children.size() > 1)
        throw checkText("logic not can only has one cal!");
    for (TCell const* child : m_children)
        child->validCheck();
}

bool TCellLogic::result() const
{
    // NOT looks only at its first child; an empty NOT or an empty OR gives false, and an empty AND
    // gives true.
    if (m_op == TOpNOT::getInst())
        return !m_children.isEmpty() && !m_children.first()->result();
    if (m_op == TOpOR::getInst()) {
        for (TCell const* child : m_children)
            if (child->result())
                return true;
        return false;
    }
    for (TCell const* child : m_children)
        if (!child->result())
            return false;
    return true;
}

void TCellLogic::retvRelCellLeftVal(QList<TValLeft*>& values) const
{
    // Left values are collected depth-first; relations without a left value add a null entry.
    for (TCell const* child : m_children)
        child->retvRelCellLeftVal(values);
}

void TCellLogic::clear()
{
    qDeleteAll(m_children);
    m_children.clear();
}

void TCellLogic::newChild(TCell* child)
{
    // Does not remove the child from a previous parent's list; callers that move children clear
    // the old list themselves, as load and transferTo do.
    child->m_parent = this;
    m_children.append(child);
}

void TCellLogic::setOpType(TOpLogic const* op)
{
    if (op)
        m_op = op;
}

// Moves the operator and all children into target, after any children target already has, and
// leaves this node empty.
void TCellLogic::transferTo(TCellLogic* target)
{
    target->m_op = m_op;
    for (TCell* child : qAsConst(m_children))
        target->newChild(child);
    m_children.clear();
}

TCellRelation::TCellRelation(TCell* parent)
    : TCell(parent)
    , m_left(nullptr)
    , m_type(0)
{
    if (parent)
        parent->newChild(this);
}

// The left value is cloned, so each relation owns its own; the right value is copied as a member.
TCellRelation::TCellRelation(TCellRelation const& source, TCell* parent)
    : TCell(parent)
    , m_left(source.m_left ? source.m_left->clone() : nullptr)
    , m_right(source.m_right)
    , m_type(source.m_type)
{
    if (parent)
        parent->newChild(this);
}

TCellRelation::~TCellRelation()
{
    delete m_left;
}

TCell* TCellRelation::clone(TCell* parent) const
{
    return new TCellRelation(*this, parent);
}

// Writes type 0 and the relation type as "op", then the left value under "left" if one is set, and
// the right value under "right".
void TCellRelation::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.setAttr(QStringLiteral("type"), 0);
    writer.setAttr(QStringLiteral("op"), m_type);
    if (m_left) {
        writer.entry(QStringLiteral("left"));
        m_left->save(writer);
        writer.exit();
    }
    m_right.save(writer, QStringLiteral("right"));
}

void TCellRelation::load(NS_UTLib::TXmlLoader& loader, TValLeftFactory factory)
{
    // Without a factory, the "left" entry is skipped and the current left value is kept.
    if (factory && loader.entry(QStringLiteral("left"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        setLeftValue(factory(loader));
        loader.exit();
    }
    m_right.load(loader, QStringLiteral("right"));
    // A missing "op" reads as 0, which compares with less-than.
    m_type = loader.getAttr(QStringLiteral("op"), QStringLiteral("0")).toInt();
}

QString TCellRelation::getDispText() const
{
    const QString left = m_left ? m_left->getName() : QStringLiteral("- -");
    // Example: a left value named x, type 1 and right text 5 display as "x <= 5".
    return QStringLiteral("%1%2").arg(left + relationText(m_type), m_right.getValText());
}

bool TCellRelation::doubleClicked(QList<TValLeft const*> const& values)
{
    TApplication* app = TApplication::inst();
    TRelDialog dialog(this, values, app ? app->getMainFrame() : nullptr);
    // The dialog is modal; only OK returns true, which makes the model repaint the row.
    return dialog.exec() == QDialog::Accepted;
}

void TCellRelation::validCheck() const
{
    if (!m_left)
        throw checkText("relation item has not set the left-value!");
}

bool TCellRelation::result() const
{
    // Evaluates false when there is no left value or its isNewVal reports false.
    if (!m_left || !m_left->isNewVal())
        return false;
    // Equality tests on an integer left value compare as 64-bit integers; as doubles,
    // 9007199254740993 and 9007199254740992 would compare equal.
    if ((m_type == 2 || m_type == 3) && m_left->isIntType()) {
        const qint64 left = m_left->value_i64();
        const qint64 right = m_right.value_i64();
        return m_type == 2 ? left == right : left != right;
    }
    const double left = m_left->value();
    const double right = double(m_right.value());
    switch (m_type) {
    case 0: return left < right;
    case 1: return left <= right;
    case 2: return left == right;
    case 3: return left != right;
    case 4: return left > right;
    // Type 5, or any type outside 0..4, compares with greater-or-equal.
    default: return left >= right;
    }
}

void TCellRelation::retvRelCellLeftVal(QList<TValLeft*>& values) const
{
    values.append(m_left);
}

void TCellRelation::clear()
{
    delete m_left;
    m_left = nullptr;
}

void TCellRelation::setLeftValue(TValLeft* value)
{
    // Passing the current pointer is ignored, so the kept value is not deleted; any other value is
    // taken over and the old one freed.
    if (value == m_left)
        return;
    delete m_left;
    m_left = value;
}

// ---- model ----

TTMLogic::TTMLogic(QList<TValLeft const*> const& values, TCell* root, TTreeView* view)
    : TTreeModel(view)
    , m_values(values)
    , m_root(root)
    , m_menu(new QMenu)
{
    // The actions call the slots below; clicked enables each one for the right-clicked cell.
    m_actLogic = m_menu->addAction(tr("New logic node(&L)"), this, &TTMLogic::logic);
    m_actRelation = m_menu->addAction(tr("New relation node(&R)"), this, &TTMLogic::relation);
    m_menu->addSeparator();
    m_actDel = m_menu->addAction(tr("Del(&D)"), this, &TTMLogic::del);
}

TTMLogic::~TTMLogic()
{
    // The menu was created without a parent, so it is freed here; the cell tree is not deleted by
    // the model.
    delete m_menu;
}

TCell* TTMLogic::cellOf(QModelIndex const& index)
{
    // The internal pointer is the TCell given to createIndex.
    return index.isValid() ? static_cast<TCell*>(index.internalPointer()) : nullptr;
}

QModelIndex TTMLogic::index(int row, int column, QModelIndex const& parent) const
{
    // Only column 0 exists, and without a root there are no rows.
    if (column != 0 || row < 0 || !m_root)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, m_root) : QModelIndex();
    TCell* child = cellOf(parent)->getChild(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex TTMLogic::indexOfCell(TCell* cell) const
{
    if (!cell)
        return QModelIndex();
    if (!cell->parent())
        return createIndex(0, 0, cell);
    // A cell's row is its position in its parent's list; the root is always row 0.
    return createIndex(cell->parent()->indexOfChild(cell), 0, cell);
}

QModelIndex TTMLogic::parent(QModelIndex const& child) const
{
    TCell* cell = cellOf(child);
    return cell ? indexOfCell(cell->parent()) : QModelIndex();
}

int TTMLogic::rowCount(QModelIndex const& parent) const
{
    if (!parent.isValid())
        return m_root ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    return cellOf(parent)->getChildCount();
}

int TTMLogic::columnCount(QModelIndex const&) const
{
    return 1;
}

QVariant TTMLogic::data(QModelIndex const& index, int role) const
{
    TCell* cell = cellOf(index);
    if (!cell || role != Qt::DisplayRole)
        return QVariant();
    return cell->getDispText();
}

Qt::ItemFlags TTMLogic::flags(QModelIndex const& index) const
{
    TCell* cell = cellOf(index);
    if (!cell)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (cell->isEditable())
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant TTMLogic::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // The horizontal header shows "node"; vertical sections are numbered from 1.
    return orientation == Qt::Horizontal ? QVariant(tr("node")) : QVariant(section + 1);
}

bool TTMLogic::setData(QModelIndex const& index, QVariant const&, int)
{
    // The delegate has already written the edit into the cell through retvEditData, so this only
    // announces the change and ignores the value.
    emit dataChanged(index, index);
    return true;
}

void TTMLogic::clicked(QMouseEvent* event, QWidget* view)
{
    TTreeModel::clicked(event, view);
    // The view's base press handling runs before this hook, so currentIndex is already the clicked
    // row.
    TCell* cell = cellOf(currentIndex());
    if (event->button() != Qt::RightButton || !cell)
        return;
    m_actLogic->setEnabled(cell->isNewLogicPermitted());
    m_actRelation->setEnabled(cell->isNewRelationPermitted());
    m_actDel->setEnabled(cell->isDelPermitted());
    // Each action is enabled only if the clicked cell allows that operation.
    m_menu->popup(event->globalPos());
}

void TTMLogic::doubleClicked(QMouseEvent* event, QWidget* view)
{
    TTreeModel::doubleClicked(event, view);
    const QModelIndex current = currentIndex();
    TCell* cell = cellOf(current);
    if (cell && cell->doubleClicked(m_values))
        emit dataChanged(current, current);
}

void TTMLogic::logic()
{
    insertChild(true);
}

void TTMLogic::relation()
{
    insertChild(false);
}

void TTMLogic::insertChild(bool logicCell)
{
    const QModelIndex current = currentIndex();
    TCell* cell = cellOf(current);
    // Permission is checked again here, not only when the menu is built.
    if (!cell || !(logicCell ? cell->isNewLogicPermitted() : cell->isNewRelationPermitted()))
        return;
    // The new child is appended, so its row is the old child count.
    const int row = cell->getChildCount();
    beginInsertRows(current, row, row);
    if (logicCell)
        new TCellLogic(cell);
    else
        new TCellRelation(cell);
    endInsertRows();
    // Expands the parent so the new child is visible.
    emit sgnlExpandRequest(current, true);
}

void TTMLogic::del()
{
    const QModelIndex current = currentIndex();
    TCell* cell = cellOf(current);
    // The root has no parent and so can never be deleted.
    if (!cell || !cell->parent() || !cell->isDelPermitted())
        return;
    TCell* parentCell = cell->parent();
    const int row = parentCell->indexOfChild(cell);
    // The row is removed under the parent's index, which parent() works out from the parent's own
    // position.
    beginRemoveRows(parent(current), row, row);
    parentCell->delChild(row);
    endRemoveRows();
}

// ---- delegate ----

TIDLogic::TIDLogic(QObject* parent)
    : QItemDelegate(parent)
{
}

QWidget* TIDLogic::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const& index) const
{
    TCell* cell = TTMLogic::cellOf(index);
    // An index without a cell gets no editor, so no editing takes place.
    return cell ? cell->createEditor(parent) : nullptr;
}

void TIDLogic::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    if (TCell* cell = TTMLogic::cellOf(index))
        cell->setEditorData(editor);
}

void TIDLogic::setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const
{
    if (TCell* cell = TTMLogic::cellOf(index)) {
        cell->retvEditData(editor);
        // Only signals dataChanged; the value has already been stored by retvEditData.
        model->setData(index, QVariant(), Qt::EditRole);
    }
}

void TIDLogic::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option, QModelIndex const&) const
{
    // The editor is fixed at 100 by 18 pixels at the cell's top-left corner.
    editor->setGeometry(QRect(option.rect.topLeft(), QSize(100, 18)));
}

QSize TIDLogic::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const
{
    return QSize(200, 18);
}

// ---- relation dialog ----

TRelDialog::TRelDialog(TCellRelation* relation, QList<TValLeft const*> const& values, QWidget* parent)
    : QDialog(parent)
    , m_relation(relation)
    , m_values(values)
{
    setupUi(this);
    setWindowTitle(tr("compare setting"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TRelDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TRelDialog::reject);
    if (relation->leftValue())
        m_pCBValLeft->addItem(relation->leftValue()->getName());
    for (TValLeft const* value : values)
        m_pCBValLeft->addItem(value->getName());
    m_pCBValLeft->setCurrentIndex(relation->leftValue() ? 1 : 0);
    // A stored relation type is clamped to the operator combo's range.
    m_pCBOpType->setCurrentIndex(qBound(0, relation->relType(), m_pCBOpType->count() - 1));
    m_pLEValRight->setText(relation->rightValue().getValText());
}

void TRelDialog::accept()
{
    // The right text is checked first; a non-empty message rejects it, keeps the dialog open and
    // changes nothing.
    const QString message = m_relation->rightValue().retvInfoFrmText(m_pLEValRight->text().trimmed());
    if (!message.isEmpty()) {
        if (TApplication* app = TApplication::inst())
            app->showErrMsg(message, this, NS_UTLib::TMsgBox::MSG_PLAIN);
        return;
    }
    const int i = m_pCBValLeft->currentIndex();
    // With a left value set, index i >= 2 picks m_values[i - 2]; without one, i >= 1 picks
    // m_values[i - 1]; lower indices keep the current left value.
    if (m_relation->leftValue()) {
        if (i >= 2 && i - 2 < m_values.size())
            m_relation->setLeftValue(m_values.at(i - 2)->clone());
    } else if (i >= 1 && i - 1 < m_values.size()) {
        m_relation->setLeftValue(m_values.at(i - 1)->clone());
    }
    m_relation->setRelType(m_pCBOpType->currentIndex());
    QDialog::accept();
}

} // namespace N_LogicEditor

TTVLogic::TTVLogic(QWidget* parent)
    : TTreeView(parent)
{
}

void TTVLogic::init(QList<N_LogicEditor::TValLeft const*> const& values, N_LogicEditor::TCell* root)
{
    // Both model and delegate are parented to this view; root remains owned by the caller.
    setModel(new N_LogicEditor::TTMLogic(values, root, this));
    setItemDelegate(new N_LogicEditor::TIDLogic(this));
}

} // namespace NS_GvxClass
