/*
 * Tests the list-selection widgets, which show opaque void* items through a text callback. They
 * cover a filterable list view and display, a two-list widget that moves items between an
 * available list and a final list, and a data model whose clear depends on a delete handler. Items
 * live in an Items fixture, and deleteItem only counts calls because the fixture owns the memory.
 * TAskApp answers confirmation questions with a preset value and records each question. main
 * constructs TAskApp, so app() can downcast the global instance.
 */
#include <gvxclass/lstselview.h>
#include <gvxclass/mulsel.h>

#include "catchapp.h"

#include <QItemSelectionModel>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

struct Item
{
    QString text;
    // Points at the owning fixture's shared counter, so deleteItem can report how many deletions
    // happened.
    int* deletions;
};

QString itemText(void const* item)
{
    return static_cast<Item const*>(item)->text;
}

// Only counts, because the item's storage belongs to the Items fixture.
void deleteItem(void* item)
{
    auto* it = static_cast<Item*>(item);
    ++*it->deletions;
}

// The application object answers questions as told and records them.
class TAskApp : public TCatchApp
{
public:
    using TCatchApp::TCatchApp;
    // Records the question and returns the preset answer without showing anything; the using
    // declaration below keeps the base's other overloads visible.
    bool showCfmMsg(QString const& message, QWidget*) override
    {
        questions.append(message);
        return answer;
    }
    using TCatchApp::showCfmMsg;
    bool answer = false;
    QStringList questions;
};

TAskApp* app()
{
    return static_cast<TAskApp*>(NS_GvxClass::TApplication::inst());
}

// Items "i0".."i<n-1>" (or the given texts), owned by the fixture.
struct Items
{
    explicit Items(QStringList const& texts)
    {
        for (QString const& text : texts)
            store.append(Item{text, &deletions});
    }
    explicit Items(int n)
    {
        for (int i = 0; i < n; ++i)
            store.append(Item{QStringLiteral("i%1").arg(i), &deletions});
    }
    // The pointers aim into store, so they stay valid only while store is not resized; tests call
    // this after construction only.
    QList<void*> pointers()
    {
        QList<void*> result;
        for (Item& item : store)
            result.append(&item);
        return result;
    }
    QVector<Item> store;
    int deletions = 0;
};

QStringList texts(QList<void*> const& items)
{
    QStringList result;
    for (void const* item : items)
        result << itemText(item);
    return result;
}

// Reads the view's model, so only rows that pass the current filter appear.
QStringList shown(TLstselFilterView const* view)
{
    QStringList result;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        result << view->model()->index(row, 0).data().toString();
    return result;
}

// An empty string gives an empty list; QString::split would otherwise return one empty entry.
QStringList strs(const char* joined)
{
    return joined[0] ? QString::fromLatin1(joined).split(QLatin1Char(',')) : QStringList();
}

// Adds each row to the selection in the given order; takeoutRowsOneAndThree relies on that order.
void selectRows(TLstselFilterView* view, QList<int> const& rows)
{
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select);
}

} // namespace

class TstLstsel : public QObject
{
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
    void doselAllMovesOnlyShown();
    void takeoutRowsOneAndThree();
    void selrvt();
    void upDown_data();
    void upDown();
    void upDownWithFilter();
    void emptySelection();
    void clearQuestion_data();
    void clearQuestion();
    void clearWithoutHandlerKeepsItems();
    void clearButtonFollowsHandler();
    void editButton();
    void doubleClickMoves();
};

// Per the rows, the keyword is trimmed, case matters only when the toggle is checked, an empty
// keyword shows everything, and "?" matches the blank in "a b".
void TstLstsel::filter_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case off") << QStringLiteral("ab") << false << strs("xABy,ab");
    QTest::newRow("case on") << QStringLiteral("ab") << true << strs("ab");
    QTest::newRow("blanks trimmed") << QStringLiteral("  ab ") << false << strs("xABy,ab");
    QTest::newRow("empty shows all") << QString() << false << strs("xABy,ab,a b");
    QTest::newRow("wildcard kept") << QStringLiteral("a?b") << false << strs("a b");
    QTest::newRow("no match") << QStringLiteral("zz") << false << QStringList();
}

void TstLstsel::filter()
{
    QFETCH(QString, keyword);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, expected);
    Items items(strs("xABy,ab,a b"));
    TLstselFilterDisplay display;
    display.initial(itemText, true);
    display.append(items.pointers());
    display.m_pBNCaseSensitive->setChecked(caseSensitive);
    display.m_pLEKeyword->setText(keyword);
    QCOMPARE(shown(display.view()), expected);
    // Filtering hides rows but all() still returns every appended item.
    QCOMPARE(display.all().size(), 3);
}

// With the filter "SPEED", DoselAll moves only the shown speed and speed2; the available view then
// shows nothing, because gear and door do not match.
void TstLstsel::doselAllMovesOnlyShown()
{
    Items items(strs("speed,gear,speed2,door"));
    TMulselWidget widget;
    widget.initial(itemText, items.pointers(), {});
    widget.m_pLVAvail->m_pLEKeyword->setText(QStringLiteral("SPEED"));
    QTest::mouseClick(widget.m_pBNDoselAll, Qt::LeftButton);
    QCOMPARE(texts(widget.selected()), strs("speed,speed2"));
    QCOMPARE(texts(widget.leftunsel()), strs("gear,door"));
    QCOMPARE(widget.m_pLVAvail->view()->model()->rowCount(), 0);
}

// Rows 3 and 1 move in selection order; of i0, i2 and i4 left behind, the current row becomes 2,
// which is i4, the item after the highest removed row.
void TstLstsel::takeoutRowsOneAndThree()
{
    Items items(5);
    TMulselWidget widget;
    widget.initial(itemText, items.pointers(), {});
    TLstselFilterView* view = widget.m_pLVAvail->view();
    selectRows(view, {3, 1});
    QTest::mouseClick(widget.m_pBNDosel, Qt::LeftButton);
    QCOMPARE(texts(widget.selected()), strs("i3,i1"));
    QCOMPARE(texts(widget.leftunsel()), strs("i0,i2,i4"));
    QCOMPARE(view->currentIndex().row(), 2);
    QCOMPARE(itemText(view->selected()), QStringLiteral("i4"));
}

// After inverting, only rows 1 and 3 are selected, and the current index is cleared, so selected()
// returns null.
void TstLstsel::selrvt()
{
    Items items(4);
    TLstselFilterView view;
    view.initial(itemText, true);
    view.append(items.pointers());
    view.setCurrentIndex(view.model()->index(2, 0));
    selectRows(&view, {0});
    view.selrvt();
    QCOMPARE(texts(view.usersel()).size(), 2);
    QVERIFY(view.selectionModel()->isRowSelected(1, QModelIndex()));
    QVERIFY(view.selectionModel()->isRowSelected(3, QModelIndex()));
    QVERIFY(!view.selectionModel()->isRowSelected(0, QModelIndex()));
    QVERIFY(!view.selectionModel()->isRowSelected(2, QModelIndex()));
    QVERIFY(!view.currentIndex().isValid());
    QCOMPARE(view.selected(), nullptr);
}

// Moves within the final list: at either edge nothing changes, otherwise the current item swaps
// with its neighbour and the current row follows it.
void TstLstsel::upDown_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("goUp");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("currentAfter");
    QTest::newRow("up at first") << 0 << true << strs("i0,i1,i2") << 0;
    QTest::newRow("down at last") << 2 << false << strs("i0,i1,i2") << 2;
    QTest::newRow("up") << 1 << true << strs("i1,i0,i2") << 0;
    QTest::newRow("down") << 1 << false << strs("i0,i2,i1") << 2;
}

void TstLstsel::upDown()
{
    QFETCH(int, current);
    QFETCH(bool, goUp);
    QFETCH(QStringList, expected);
    QFETCH(int, currentAfter);
    Items items(3);
    TMulselWidget widget;
    widget.initial(itemText, {}, items.pointers());
    TLstselFilterView* view = widget.m_pLVFinal->view();
    view->setCurrentIndex(view->model()->index(current, 0));
    QTest::mouseClick(goUp ? widget.m_pBNUp : widget.m_pBNDown, Qt::LeftButton);
    QCOMPARE(texts(widget.selected()), expected);
    QCOMPARE(shown(view), expected);
    QCOMPARE(view->currentIndex().row(), currentAfter);
    // selected() still returns the item that was current before the move.
    QCOMPARE(itemText(view->selected()), texts(items.pointers()).at(current));
}

void TstLstsel::upDownWithFilter()
{
    Items items(strs("a1,b,a2"));
    TLstselFilterDisplay display;
    display.initial(itemText, true);
    display.append(items.pointers());
    // The filter shows a1 and a2, so row 1 is a2 and up() swaps it with a1 while b keeps index 1.
    display.m_pLEKeyword->setText(QStringLiteral("a"));
    display.view()->setCurrentIndex(display.view()->model()->index(1, 0));
    display.up();
    // Neighbours in the shown order exchange; the hidden item keeps its place.
    QCOMPARE(texts(display.all()), strs("a2,b,a1"));
    QCOMPARE(shown(display.view()), strs("a2,a1"));
    QCOMPARE(itemText(display.selected()), QStringLiteral("a2"));
}

// With nothing selected, Dosel, Unsel and Up leave both lists as they were.
void TstLstsel::emptySelection()
{
    Items items(2);
    TMulselWidget widget;
    widget.initial(itemText, items.pointers(), {});
    QTest::mouseClick(widget.m_pBNDosel, Qt::LeftButton);
    QTest::mouseClick(widget.m_pBNUnsel, Qt::LeftButton);
    QTest::mouseClick(widget.m_pBNUp, Qt::LeftButton);
    QCOMPARE(widget.leftunsel().size(), 2);
    QVERIFY(widget.selected().isEmpty());
    QCOMPARE(widget.m_pLVAvail->selected(), nullptr);
}

void TstLstsel::clearQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

// Clear asks exactly once; a yes deletes all three items even though the filter shows only x1 and
// x2, and a no keeps them all.
void TstLstsel::clearQuestion()
{
    QFETCH(bool, answer);
    Items items(strs("x1,y,x2"));
    TMulselWidget widget;
    widget.initial(itemText, items.pointers(), {});
    widget.setDelobjPermitted(deleteItem);
    widget.m_pLVAvail->m_pLEKeyword->setText(QStringLiteral("x"));
    app()->answer = answer;
    app()->questions.clear();
    QTest::mouseClick(widget.m_pBNClear, Qt::LeftButton);
    QCOMPARE(app()->questions, QStringList(QStringLiteral("Are you sure clear the items? del is not select!")));
    QCOMPARE(items.deletions, answer ? 3 : 0);
    QCOMPARE(widget.leftunsel().size(), answer ? 0 : 3);
}

// Without a delete handler, clear keeps every row; once a handler is set, clear empties the model
// and calls the handler once per item.
void TstLstsel::clearWithoutHandlerKeepsItems()
{
    Items items(3);
    TLstselDataModel model(itemText, nullptr);
    model.append(items.pointers());
    model.clear();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(items.deletions, 0);
    model.setDelHandler(deleteItem);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(items.deletions, 3);
}

// A handler set before initial does not show the Clear button afterwards; setting it again shows
// the button, and null hides it.
void TstLstsel::clearButtonFollowsHandler()
{
    TMulselWidget widget;
    widget.setDelobjPermitted(deleteItem);
    widget.initial(itemText, {}, {});
    QVERIFY(widget.m_pBNClear->isHidden());
    widget.setDelobjPermitted(deleteItem);
    QVERIFY(!widget.m_pBNClear->isHidden());
    widget.setDelobjPermitted(nullptr);
    QVERIFY(widget.m_pBNClear->isHidden());
    QVERIFY(widget.m_pBNEditEx->isHidden());
}

namespace {
// Record the last call to editItems; tests reset g_edited before clicking.
QList<void*> g_edited;
void* g_editUser = nullptr;
void editItems(QList<void*> const& items, void* user, QWidget*)
{
    g_edited = items;
    g_editUser = user;
}
} // namespace

void TstLstsel::editButton()
{
    Items items(3);
    TMulselWidget widget;
    widget.initial(itemText, {}, items.pointers());
    int user = 7;
    widget.setEditobjPermitted(editItems, &user, QStringLiteral("edit them"));
    QVERIFY(!widget.m_pBNEditEx->isHidden());
    QCOMPARE(widget.m_pBNEditEx->text(), QStringLiteral("edit them"));
    g_edited.clear();
    app()->take();
    // With nothing selected in the final list, the click reports one error containing "select item
    // first" with the widget as parent and never calls editItems.
    QTest::mouseClick(widget.m_pBNEditEx, Qt::LeftButton);
    QCOMPARE(app()->parents, QList<QWidget*>({&widget}));
    const QStringList errors = app()->take();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("select item first")), qPrintable(errors.first()));
    QVERIFY(g_edited.isEmpty());

    // Selecting row 2 makes the next click pass exactly i2 along with the user pointer given at
    // registration.
    selectRows(widget.m_pLVFinal->view(), {2});
    QTest::mouseClick(widget.m_pBNEditEx, Qt::LeftButton);
    QVERIFY(app()->take().isEmpty());
    QCOMPARE(texts(g_edited), strs("i2"));
    QCOMPARE(g_editUser, static_cast<void*>(&user));

    widget.setEditobjPermitted(nullptr, nullptr, QString());
    QVERIFY(widget.m_pBNEditEx->isHidden());
}

void TstLstsel::doubleClickMoves()
{
    Items items(3);
    TMulselWidget widget;
    // The widget gets a size and is shown so visualRect gives a real point for the clicks.
    widget.resize(950, 400);
    widget.initial(itemText, items.pointers(), {});
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    TLstselFilterView* view = widget.m_pLVAvail->view();
    const QPoint at = view->visualRect(view->model()->index(1, 0)).center();
    // A double click as a mouse delivers it: press, release, then the double click.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The double click on row 1 moves i1 from the available list to the final list.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(texts(widget.selected()), strs("i1"));
    QCOMPARE(texts(widget.leftunsel()), strs("i0,i2"));
}

int main(int argc, char** argv)
{
    // TAskApp must be the application object, because app() downcasts the global instance to it.
    TAskApp application(argc, argv, 0, QStringLiteral("lstsel"));
    TstLstsel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lstsel.moc"
