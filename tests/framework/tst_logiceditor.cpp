/*
 * Qt Test suite for a logic tree of cells, where logic cells (AND, OR, NOT) hold relation cells
 * that compare a left value with a right number. Helpers in the anonymous namespace attach
 * relations to a parent, turn validCheck's thrown message into a return value, save a tree to XML
 * text, and flatten a tree into a comparable shape string. The tests cover plain evaluation and
 * validation, XML round trips with depth limits and damaged counts, and the tree view model with
 * its context menu. They also cover in-place operator editing and the relation dialog. main builds
 * a TCatchApp before running the tests, so app() can reach it through TApplication::inst().
 */
#include <gvxclass/logiceditor.h>

#include "catchapp.h"

#include <quillon/xmlio.h>

#include <QAction>
#include <QMenu>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_LogicEditor;

namespace {

// A named value the test sets by hand.
class TestVal : public TValLeft
{
public:
    // isNewVal reports fresh, which defaults to true; missingPiecesAreFalse relies on a value
    // built with fresh set to false making every relation false.
    TestVal(QString const& name, double value, bool isInt = false, bool fresh = true)
        : name(name)
        , val(value)
        , intType(isInt)
        , fresh(fresh)
    {
    }
    // Lets tests pass string literals; the name is converted as Latin-1 and forwarded to the
    // QString constructor.
    TestVal(char const* name, double value, bool isInt = false, bool fresh = true)
        : TestVal(QString::fromLatin1(name), value, isInt, fresh)
    {
    }
    QString getName() const override { return name; }
    bool isIntType() const override { return intType; }
    double value() const override { return val; }
    // Uses the exact integer behind i64 when one is set, otherwise rounds val; integerEquality
    // needs this because 2^60+1 stored as a double reads back as 2^60.
    qint64 value_i64() const override { return i64 ? *i64 : qint64(std::llround(val)); }
    // The copy keeps the same i64 pointer, so it still reads the same external integer.
    TValLeft* clone() const override { return new TestVal(*this); }
    // Only the name is written, so a value rebuilt by makeVal after loading has its name but a
    // value of 0.
    void save(NS_UTLib::TXmlWriter& writer) const override { writer.setAttr(QStringLiteral("name"), name); }
    bool isNewVal() const override { return fresh; }
    void initToDefault() override
    {
        val = 0;
        fresh = false;
    }

    QString name;
    double val;
    bool intType;
    bool fresh;
    // Non-owning pointer to an exact 64-bit value; null means value_i64 falls back to rounding
    // val, and the pointee must outlive this object.
    const qint64* i64 = nullptr;
};

// Callback for TCell::load: rebuilds a left value from its "name" attribute alone, empty when
// absent, with value 0.
TValLeft* makeVal(NS_UTLib::TXmlLoader& loader)
{
    return new TestVal(loader.getAttr(QStringLiteral("name"), QString()), 0);
}

// The cell is constructed with its parent, and later tests find it among the parent's children, so
// callers never insert it themselves; the right value is always stored as F64.
TCellRelation* relation(TCell* parent, TValLeft* left, int type, double right)
{
    auto* cell = new TCellRelation(parent);
    cell->setLeftValue(left);
    cell->setRelType(type);
    cell->rightValue() = TFmtVal(F64, right);
    return cell;
}

// validCheck reports a problem by throwing a QString; this returns that message, or an empty
// string when nothing is thrown.
QString checkMessage(TCell const& root)
{
    try {
        root.validCheck();
    } catch (QString const& message) {
        return message;
    }
    return QString();
}

// Saves the tree under a "doc" root element and returns the text, which the load tests feed to
// TXmlLoader.
QString saved(TCell const& root)
{
    NS_UTLib::TXmlWriter writer(QStringLiteral("doc"));
    TCell::save(writer, &root);
    QString text;
    writer.save(text);
    return text;
}

// The shape of a tree, e.g. "NOT(OR(a<1,b>=2))".
QString shape(TCell const* cell)
{
    // Method 0 is cast to a relation and rendered as name#type#right, with "-" when there is no
    // left value; a relation r1 <= 12.5 (type 1) gives "r1#1#12.5".
    if (cell->getCellMethod() == 0) {
        auto const* rel = static_cast<TCellRelation const*>(cell);
        return QStringLiteral("%1#%2#%3")
            .arg(rel->leftValue() ? rel->leftValue()->getName() : QStringLiteral("-"))
            .arg(rel->relType())
            .arg(double(rel->rightValue().value()));
    }
    // Logic cells render as their display text with the children's shapes comma-joined in
    // parentheses, so a childless AND gives "AND()".
    QStringList children;
    for (int i = 0; i < cell->getChildCount(); ++i)
        children << shape(cell->getChild(i));
    return QStringLiteral("%1(%2)").arg(cell->getDispText(), children.join(QLatin1Char(',')));
}

// The downcast holds only because main constructs a TCatchApp before any test runs.
TCatchApp* app()
{
    return static_cast<TCatchApp*>(NS_GvxClass::TApplication::inst());
}

} // namespace

class TstLogicEditor : public QObject
{
    Q_OBJECT

private slots:
    void validCheck_data();
    void validCheck();
    void evaluation_data();
    void evaluation();
    void missingPiecesAreFalse();
    void integerEquality();
    void displayText();
    void roundTripNotOverOr();
    void loadKeepsEarlierChildren();
    void deepTreeRefused_data();
    void deepTreeRefused();
    void deepestTreeTaken();
    void damagedCounts();
    void cloneIsDeep();
    void contextMenu();
    void insertAndDelete();
    void inPlaceOperator();
    void relationDialog_data();
    void relationDialog();
    void relationDialogRefusesBadNumber();
};

// shapeKind picks the tree that validCheck builds, and expected is the message it must throw,
// empty for a valid tree; kind 0 leaves the default root without children.
void TstLogicEditor::validCheck_data()
{
    QTest::addColumn<int>("shapeKind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty AND") << 0 << QStringLiteral("logic op must has cal object!");
    QTest::newRow("NOT with two") << 1 << QStringLiteral("logic not can only has one cal!");
    QTest::newRow("relation without left") << 2 << QStringLiteral("relation item has not set the left-value!");
    QTest::newRow("empty inner OR") << 3 << QStringLiteral("logic op must has cal object!");
    QTest::newRow("valid") << 4 << QString();
}

void TstLogicEditor::validCheck()
{
    QFETCH(int, shapeKind);
    QFETCH(QString, expected);
    // The root starts as AND; case 3 puts the error in an empty inner logic cell, so validation
    // must descend into children.
    TCellLogic root(nullptr);
    switch (shapeKind) {
    case 1:
        root.setOpType(TOpNOT::getInst());
        relation(&root, new TestVal("a", 1), 0, 2);
        relation(&root, new TestVal("b", 1), 0, 2);
        break;
    case 2: relation(&root, nullptr, 0, 2); break;
    case 3:
        relation(&root, new TestVal("a", 1), 0, 2);
        new TCellLogic(&root);
        break;
    case 4: relation(&root, new TestVal("a", 1), 0, 2); break;
    default: break;
    }
    QCOMPARE(checkMessage(root), expected);
}

// Types 0 to 5 are <, <=, ==, !=, >, >= as the row names state; type 9 with 1 against 2 must give
// false, and with a NaN left only != holds.
void TstLogicEditor::evaluation_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1 < 2") << 0 << 1.0 << 2.0 << true;
    QTest::newRow("2 < 2") << 0 << 2.0 << 2.0 << false;
    QTest::newRow("2 <= 2") << 1 << 2.0 << 2.0 << true;
    QTest::newRow("2.5 == 2.5") << 2 << 2.5 << 2.5 << true;
    QTest::newRow("2.5 != 2.5") << 3 << 2.5 << 2.5 << false;
    QTest::newRow("3 > 2") << 4 << 3.0 << 2.0 << true;
    QTest::newRow("2 >= 2") << 5 << 2.0 << 2.0 << true;
    QTest::newRow("type 9 is >=") << 9 << 1.0 << 2.0 << false;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("nan == 1") << 2 << nan << 1.0 << false;
    QTest::newRow("nan != 1") << 3 << nan << 1.0 << true;
    QTest::newRow("nan < 1") << 0 << nan << 1.0 << false;
    QTest::newRow("nan >= 1") << 5 << nan << 1.0 << false;
}

// Checks the relation alone, then the root AND over it, then NOT, which must invert.
void TstLogicEditor::evaluation()
{
    QFETCH(int, type);
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(bool, expected);
    TCellLogic root(nullptr);
    TCellRelation* rel = relation(&root, new TestVal("v", left), type, right);
    QCOMPARE(rel->result(), expected);
    QCOMPARE(root.result(), expected);
    root.setOpType(TOpNOT::getInst());
    QCOMPARE(root.result(), !expected);

    // AND and OR with a second relation that is always true.
    root.setOpType(TOpAND::getInst());
    // w == 0 compares 0 with 0, which is true, so AND keeps the first relation's result and OR
    // becomes true.
    relation(&root, new TestVal("w", 0), 2, 0);
    QCOMPARE(root.result(), expected);
    root.setOpType(TOpOR::getInst());
    QVERIFY(root.result());
}

// Missing pieces count as false: an empty AND is true, an empty OR false, a childless NOT false,
// and a relation without a left value false, so NOT over it is true.
void TstLogicEditor::missingPiecesAreFalse()
{
    TCellLogic root(nullptr);
    QVERIFY(root.result()); // an empty AND
    root.setOpType(TOpOR::getInst());
    QVERIFY(!root.result());
    root.setOpType(TOpNOT::getInst());
    QVERIFY(!root.result()); // a NOT without a child
    TCellRelation* bare = relation(&root, nullptr, 5, 0);
    QVERIFY(!bare->result()); // no left value
    QVERIFY(root.result());   // NOT over false
    // A left value that is not new makes every type false; for example, type 5 with 10 >= 0 would
    // otherwise hold.
    bare->setLeftValue(new TestVal("stale", 10, false, false));
    for (int type = 0; type <= 5; ++type) {
        bare->setRelType(type);
        QVERIFY2(!bare->result(), qPrintable(QString::number(type)));
    }
}

// 2^60+1 and 2^60 map to the same double, so only an exact I64 comparison can tell them apart
// under == and !=.
void TstLogicEditor::integerEquality()
{
    // Two 64-bit values a double cannot tell apart.
    const qint64 big = (qint64(1) << 60) + 1;
    TCellLogic root(nullptr);
    auto* left = new TestVal("id", double(big), true);
    left->i64 = &big;
    TCellRelation* rel = relation(&root, left, 2, 0);
    rel->rightValue() = TFmtVal(I64, (long double)(big - 1));
    // Confirms the I64 right value kept big - 1 exactly before the comparisons rely on it.
    QCOMPARE(rel->rightValue().value_i64(), big - 1);
    QVERIFY(!rel->result());
    rel->setRelType(3);
    QVERIFY(rel->result());
    rel->rightValue() = TFmtVal(I64, (long double)big);
    QVERIFY(rel->result() == false);
    rel->setRelType(2);
    QVERIFY(rel->result());
}

// The display text is "left op right" with "- -" in place of a missing left value; an I32 right
// value of 100 shows no decimals.
void TstLogicEditor::displayText()
{
    TCellLogic root(nullptr);
    TCellRelation* rel = relation(&root, new TestVal("Speed", 0), 4, 0);
    rel->rightValue() = TFmtVal(I32, 100);
    QCOMPARE(rel->getDispText(), QStringLiteral("Speed > 100"));
    rel->setLeftValue(nullptr);
    rel->setRelType(3);
    QCOMPARE(rel->getDispText(), QStringLiteral("- - != 100"));
    QCOMPARE(root.getDispText(), QStringLiteral("AND"));
}

// Right values survive the round trip because they appear in the expected shape, while left values
// come back from makeVal with names only.
void TstLogicEditor::roundTripNotOverOr()
{
    TCellLogic root(nullptr);
    root.setOpType(TOpNOT::getInst());
    auto* orCell = new TCellLogic(&root);
    orCell->setOpType(TOpOR::getInst());
    relation(orCell, new TestVal("r1", 0), 1, 12.5);
    relation(orCell, new TestVal("r2", 0), 3, -7);
    const QString text = saved(root);

    NS_UTLib::TXmlLoader loader(text);
    TCellLogic loaded(nullptr);
    QVERIFY(TCell::load(loader, makeVal, &loaded));
    QCOMPARE(shape(&loaded), shape(&root));
    QCOMPARE(shape(&loaded), QStringLiteral("NOT(OR(r1#1#12.5,r2#3#-7))"));
    // Loaded cells must point at their new parents, including the second relation nested under OR.
    QCOMPARE(loaded.getChild(0)->parent(), &loaded);
    QCOMPARE(loaded.getChild(0)->getChild(1)->parent(), loaded.getChild(0));
    QList<TValLeft*> lefts;
    // retvRelCellLeftVal gathers left values through the nested OR, one per relation.
    loaded.retvRelCellLeftVal(lefts);
    QCOMPARE(lefts.size(), 2);
}

// Loading appends to the target's existing children: "old" stays at row 0 and the loaded "new"
// follows at row 1.
void TstLogicEditor::loadKeepsEarlierChildren()
{
    TCellLogic source(nullptr);
    relation(&source, new TestVal("new", 0), 0, 1);
    NS_UTLib::TXmlLoader loader(saved(source));
    TCellLogic root(nullptr);
    relation(&root, new TestVal("old", 0), 0, 1);
    QVERIFY(TCell::load(loader, makeVal, &root));
    QCOMPARE(root.getChildCount(), 2);
    QCOMPARE(static_cast<TCellRelation*>(root.getChild(0))->leftValue()->getName(), QStringLiteral("old"));
    QCOMPARE(static_cast<TCellRelation*>(root.getChild(1))->leftValue()->getName(), QStringLiteral("new"));

    // A document with no tree element still loads successfully and adds nothing.
    NS_UTLib::TXmlLoader none(QStringLiteral("<doc><other/></doc>"));
    QVERIFY(TCell::load(none, makeVal, &root));
    QCOMPARE(root.getChildCount(), 2);
}

// At 100 levels the XML text stays readable, as asserted below 200 levels; at 10000 levels the
// reader may refuse it before the tree loader sees it.
void TstLogicEditor::deepTreeRefused_data()
{
    QTest::addColumn<int>("levels");
    QTest::newRow("100 levels") << 100;
    QTest::newRow("10000 levels") << 10000;
}

void TstLogicEditor::deepTreeRefused()
{
    QFETCH(int, levels);
    QString text = QStringLiteral("<doc><toplevel type=\"1\" op=\"1\" count=\"1\">");
    for (int i = 0; i < levels; ++i)
        text += QStringLiteral("<xsi_0 type=\"1\" op=\"0\" count=\"1\">");
    text += QStringLiteral("<xsi_0 type=\"0\" op=\"2\"/>");
    for (int i = 0; i < levels; ++i)
        text += QStringLiteral("</xsi_0>");
    text += QStringLiteral("</toplevel></doc>");
    NS_UTLib::TXmlLoader loader(text);
    TCellLogic root(nullptr);
    // The existing child lets the test prove that a refused load leaves the target untouched.
    relation(&root, new TestVal("kept", 0), 0, 1);
    // Refused by the tree loader, or already by the XML reader's own limit.
    if (levels < 200)
        QVERIFY(loader.isValid());
    // Either refusal passes, but afterwards the root must still hold only "kept" and still show
    // AND, whatever op the document carried.
    QVERIFY(!loader.isValid() || !TCell::load(loader, makeVal, &root));
    QCOMPARE(root.getChildCount(), 1);
    QCOMPARE(root.getDispText(), QStringLiteral("AND"));
}

// The toplevel element maps onto the target itself, so it plus sc_maxDepth-1 nested elements makes
// a chain of exactly sc_maxDepth cells.
void TstLogicEditor::deepestTreeTaken()
{
    // The deepest tree still taken.
    QString fits = QStringLiteral("<doc><toplevel type=\"1\" count=\"1\">");
    for (int i = 1; i < TCell::sc_maxDepth; ++i)
        fits += QStringLiteral("<xsi_0 type=\"1\" count=\"1\">");
    for (int i = 1; i < TCell::sc_maxDepth; ++i)
        fits += QStringLiteral("</xsi_0>");
    fits += QStringLiteral("</toplevel></doc>");
    NS_UTLib::TXmlLoader fitting(fits);
    TCellLogic other(nullptr);
    QVERIFY(TCell::load(fitting, makeVal, &other));
    // depth starts at 1 to count the target; the loop walks first children and stops when
    // getChild(0) yields null.
    int depth = 1;
    for (TCell const* cell = other.getChild(0); cell; cell = cell->getChild(0))
        ++depth;
    QCOMPARE(depth, TCell::sc_maxDepth);
}

// Per the expected shape, children are placed by the number in their element names rather than by
// document order, and counts of 2000000000 and -5 do not stop loading.
void TstLogicEditor::damagedCounts()
{
    NS_UTLib::TXmlLoader loader(QStringLiteral(
        "<doc><toplevel op=\"7\" count=\"2000000000\"><xsi_2 type=\"0\" op=\"4\"><left name=\"x\"/></xsi_2>"
        "<xsi_0 type=\"1\" op=\"2\" count=\"-5\"/></toplevel></doc>"));
    TCellLogic root(nullptr);
    QVERIFY(TCell::load(loader, makeVal, &root));
    // The target stays AND despite op 7; the relation gets type 4 and a right value of 0, since
    // the document has none.
    QCOMPARE(shape(&root), QStringLiteral("AND(NOT(),x#4#0)"));
}

// clone(&holder) attaches the copy under holder, and relations get their own left value objects
// rather than sharing the source's.
void TstLogicEditor::cloneIsDeep()
{
    TCellLogic root(nullptr);
    auto* orCell = new TCellLogic(&root);
    orCell->setOpType(TOpOR::getInst());
    relation(orCell, new TestVal("a", 1), 0, 2);
    TCellLogic holder(nullptr);
    TCell* copy = root.clone(&holder);
    QCOMPARE(holder.getChild(0), copy);
    QCOMPARE(shape(copy), shape(&root));
    auto const* copied = static_cast<TCellRelation const*>(copy->getChild(0)->getChild(0));
    QVERIFY(copied->leftValue() != static_cast<TCellRelation const*>(orCell->getChild(0))->leftValue());

    TCellLogic target(nullptr);
    // transferTo moves the children and the OR operator to target, empties orCell, and reparents
    // the moved cells.
    orCell->transferTo(&target);
    QCOMPARE(orCell->getChildCount(), 0);
    QCOMPARE(target.getDispText(), QStringLiteral("OR"));
    QCOMPARE(target.getChild(0)->parent(), &target);
}

// The view must be shown and exposed so visualRect gives real positions for the simulated clicks.
void TstLogicEditor::contextMenu()
{
    QList<TValLeft const*> values;
    TCellLogic root(nullptr);
    relation(&root, new TestVal("a", 1), 0, 2);
    TTVLogic view;
    view.init(values, &root);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.expandAll();
    auto* model = static_cast<TTMLogic*>(view.model());
    QMenu* menu = model->contextMenu();
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("New logic node(&L)"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("New relation node(&R)"));
    QVERIFY(actions.at(2)->isSeparator());
    QCOMPARE(actions.at(3)->text(), QStringLiteral("Del(&D)"));

    const QModelIndex rootIndex = model->index(0, 0);
    // The left click makes the row current first; the action states checked next follow the
    // current row when the menu opens.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(rootIndex).center());
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, view.visualRect(rootIndex).center());
    QVERIFY(menu->isVisible());
    QVERIFY(actions.at(0)->isEnabled());
    QVERIFY(actions.at(1)->isEnabled());
    QVERIFY(!actions.at(3)->isEnabled()); // the root cannot be deleted
    menu->hide();

    const QModelIndex relIndex = model->index(0, 0, rootIndex);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(relIndex).center());
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, view.visualRect(relIndex).center());
    // On a relation row the insert actions are disabled and Del is enabled, the reverse of the
    // root.
    QVERIFY(!actions.at(0)->isEnabled());
    QVERIFY(!actions.at(1)->isEnabled());
    QVERIFY(actions.at(3)->isEnabled());
    menu->hide();
}

// logic() and relation() insert under the current index and each emits one expand request; a new
// logic cell is AND and a new relation is "-#0#0".
void TstLogicEditor::insertAndDelete()
{
    QList<TValLeft const*> values;
    TCellLogic root(nullptr);
    TTVLogic view;
    view.init(values, &root);
    auto* model = static_cast<TTMLogic*>(view.model());
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("node"));
    QSignalSpy expands(model, &TTreeModel::sgnlExpandRequest);
    const QModelIndex rootIndex = model->index(0, 0);
    view.setCurrentIndex(rootIndex);
    model->logic();
    model->relation();
    QCOMPARE(expands.size(), 2);
    QCOMPARE(shape(&root), QStringLiteral("AND(AND(),-#0#0)"));
    QCOMPARE(model->rowCount(rootIndex), 2);
    QCOMPARE(model->parent(model->index(1, 0, rootIndex)), rootIndex);
    // Only logic cells are editable in place; relations are edited through the dialog.
    QVERIFY(!(model->flags(model->index(1, 0, rootIndex)) & Qt::ItemIsEditable));
    QVERIFY(model->flags(rootIndex) & Qt::ItemIsEditable);

    // The root stays whatever Del is asked.
    model->del();
    QCOMPARE(model->rowCount(), 1);
    view.setCurrentIndex(model->index(0, 0, rootIndex));
    model->del();
    QCOMPARE(shape(&root), QStringLiteral("AND(-#0#0)"));
    // Relations take no children.
    view.setCurrentIndex(model->index(0, 0, rootIndex));
    // With a relation current, logic() adds nothing.
    model->logic();
    QCOMPARE(shape(&root), QStringLiteral("AND(-#0#0)"));
}

// The editor has no parent, so QScopedPointer frees it; the combo entries are AND, OR and NOT at
// indices 0, 1 and 2, as the assertions show.
void TstLogicEditor::inPlaceOperator()
{
    TCellLogic cell(nullptr);
    QScopedPointer<QWidget> editor(cell.createEditor(nullptr));
    auto* combo = qobject_cast<QComboBox*>(editor.data());
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    cell.setOpType(TOpOR::getInst());
    cell.setEditorData(combo);
    QCOMPARE(combo->currentIndex(), 1);
    combo->setCurrentIndex(2);
    cell.retvEditData(combo);
    QCOMPARE(cell.getDispText(), QStringLiteral("NOT"));
    combo->setCurrentIndex(0);
    cell.retvEditData(combo);
    QCOMPARE(cell.getDispText(), QStringLiteral("AND"));
}

// The left combo lists "- -", then the relation's own value when it has one, then each listed
// value; with "old" that makes 4 entries and choice 3 is rpm, without it choice 1 is speed.
void TstLogicEditor::relationDialog_data()
{
    QTest::addColumn<bool>("hasLeft");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("expectedLeft");
    QTest::newRow("- - keeps the left value") << true << 0 << QStringLiteral("old");
    QTest::newRow("own entry keeps it") << true << 1 << QStringLiteral("old");
    QTest::newRow("list entry replaces") << true << 3 << QStringLiteral("rpm");
    QTest::newRow("- - without one") << false << 0 << QString();
    QTest::newRow("list entry without one") << false << 1 << QStringLiteral("speed");
}

void TstLogicEditor::relationDialog()
{
    QFETCH(bool, hasLeft);
    QFETCH(int, choice);
    QFETCH(QString, expectedLeft);
    TestVal speed("speed", 0);
    TestVal rpm("rpm", 0);
    QList<TValLeft const*> values{&speed, &rpm};
    TCellLogic root(nullptr);
    TCellRelation* rel = relation(&root, hasLeft ? new TestVal("old", 0) : nullptr, 4, 5);
    TValLeft* before = rel->leftValue();
    TRelDialog dialog(rel, values, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("compare setting"));
    // The combo starts on the relation's own value (index 1) when it has one, else on "- -"; the
    // operator combo shows the current type 4.
    QCOMPARE(dialog.m_pCBValLeft->count(), hasLeft ? 4 : 3);
    QCOMPARE(dialog.m_pCBValLeft->currentIndex(), hasLeft ? 1 : 0);
    QCOMPARE(dialog.m_pCBOpType->currentIndex(), 4);
    dialog.m_pCBValLeft->setCurrentIndex(choice);
    dialog.m_pCBOpType->setCurrentIndex(1);
    // The surrounding blanks are accepted and the text is read as 42.
    dialog.m_pLEValRight->setText(QStringLiteral("  42 "));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(rel->leftValue() ? rel->leftValue()->getName() : QString(), expectedLeft);
    if (expectedLeft == QStringLiteral("old"))
        QCOMPARE(rel->leftValue(), before);
    // A chosen list entry is stored as a clone, never as the caller's object.
    QVERIFY(rel->leftValue() != &speed && rel->leftValue() != &rpm); // a clone
    QCOMPARE(rel->relType(), 1);
    QCOMPARE(double(rel->rightValue().value()), 42.0);
}

// A non-numeric right value makes accept report one message through the application, keep the
// dialog open, and leave the type at 0 despite the combo showing 3.
void TstLogicEditor::relationDialogRefusesBadNumber()
{
    QList<TValLeft const*> values;
    TCellLogic root(nullptr);
    TCellRelation* rel = relation(&root, nullptr, 0, 5);
    TRelDialog dialog(rel, values, nullptr);
    dialog.show();
    dialog.m_pCBOpType->setCurrentIndex(3);
    dialog.m_pLEValRight->setText(QStringLiteral("fast"));
    // Drains earlier messages so the next take() counts only what accept reports.
    app()->take();
    dialog.accept();
    QCOMPARE(app()->take().size(), 1);
    QVERIFY(dialog.isVisible());
    QCOMPARE(rel->relType(), 0);
    dialog.reject();
}

int main(int argc, char** argv)
{
    // The application object must exist before the tests, since app() and the widgets reach it
    // through TApplication::inst().
    TCatchApp application(argc, argv, 0, QStringLiteral("logiceditor"));
    TstLogicEditor test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logiceditor.moc"
