// The unit list editor: new names, renames, sort, deletes, clear and the
// filter, all on the bound list itself.

#include "msgcatcher.h"

#include <bexwall/unitlsteditview.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_UnitEdit;

// Data-driven tests of the unit list widgets, each bound to an RPoolPhyvalUnitControl whose units
// list is edited in place.
class TestUnitLstEditView : public QObject
{
    Q_OBJECT

private slots:
    void addTakesFirstFreeName_data();
    void addTakesFirstFreeName();
    void rename_data();
    void rename();
    void sortReordersStoredList();
    void deleteRows_data();
    void deleteRows();
    void clearAsks_data();
    void clearAsks();
    void filter_data();
    void filter();

private:
    // Records the error and confirmation messages the views raise and supplies the confirmation
    // answer; one instance serves every test, so tests clear it before checking.
    TMsgCatcher m_msgs;
};

void TestUnitLstEditView::addTakesFirstFreeName_data()
{
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<QStringList>("after");

    // A new name is unit-N with the smallest free N: an empty list gives unit-1, a gap at 2 is
    // filled, and Unit-1 does not block unit-1 since names compare case-sensitively.
    QTest::newRow("empty") << QStringList() << QStringList({"unit-1"});
    QTest::newRow("gap") << QStringList({"unit-1", "unit-3"}) << QStringList({"unit-1", "unit-3", "unit-2"});
    QTest::newRow("case-sensitive") << QStringList({"Unit-1"}) << QStringList({"Unit-1", "unit-1"});
}

void TestUnitLstEditView::addTakesFirstFreeName()
{
    QFETCH(QStringList, units);
    QFETCH(QStringList, after);

    RPoolPhyvalUnitControl list{units};
    TUnitLstEditView view;
    view.initial(&list);
    QSignalSpy changed(&view, &TUnitLstEditView::sgnlContentChanged);
    // Emitting clicked() runs the Add button's slot directly, without a mouse event.
    emit view.m_pBNAdd->clicked();
    QCOMPARE(list.units, after);
    // One add raises exactly one content-changed signal.
    QCOMPARE(changed.count(), 1);
    // No row is left current after an add.
    QVERIFY(!view.m_pLVUnitLstEdit->currentIndex().isValid());
}

void TestUnitLstEditView::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("errors");

    QStringList const kept{"V", "km"};
    // Typed text is trimmed; a name differing only in case is allowed; retyping the row's own text
    // is no duplicate; an existing or blank name is refused with its message and the list kept.
    QTest::newRow("blanks stripped") << "  kW  " << QStringList({"V", "kW"}) << QStringList();
    QTest::newRow("other case") << "v" << QStringList({"V", "v"}) << QStringList();
    QTest::newRow("own text") << "km" << kept << QStringList();
    QTest::newRow("duplicate") << "V" << kept << QStringList({"unit has exists!"});
    QTest::newRow("empty") << "   " << kept << QStringList({"unit should not be empty!"});
}

void TestUnitLstEditView::rename()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    QFETCH(QStringList, errors);

    RPoolPhyvalUnitControl list{{"V", "km"}};
    TUnitLstView view;
    view.initial(&list);
    view.show();
    QModelIndex const cell = view.model()->index(1, 0);
    view.edit(cell);
    // The in-place editor is the QLineEdit that the delegate created under the view.
    auto* editor = view.findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString("km"));
    editor->setText(typed);
    // Drops errors left over from earlier rows.
    m_msgs.errors.clear();
    // Committing through the delegate runs its checks at once, as closing the editor would.
    view.itemDelegate()->setModelData(editor, view.model(), cell);
    QCOMPARE(list.units, after);
    QCOMPARE(m_msgs.errors, errors);
}

void TestUnitLstEditView::sortReordersStoredList()
{
    RPoolPhyvalUnitControl list{{"b", "A", "a"}};
    TUnitLstEditView view;
    view.initial(&list);
    emit view.m_pBNCsort->clicked();
    // The bound list itself is reordered, not just what the view shows.
    QCOMPARE(list.units, QStringList({"A", "a", "b"}));
}

void TestUnitLstEditView::deleteRows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("current");

    // Removes the second and fourth of u0..u6; the current row afterwards is 3, which now holds
    // u5.
    QTest::newRow("rows 2 and 4 of seven")
        << 7 << QList<int>({1, 3}) << QStringList({"u0", "u2", "u4", "u5", "u6"}) << 3;
    QTest::newRow("every unit") << 2 << QList<int>({0, 1}) << QStringList() << -1;
    // With nothing selected the list stays and the error below is raised.
    QTest::newRow("no selection") << 2 << QList<int>() << QStringList({"u0", "u1"}) << -1;
}

void TestUnitLstEditView::deleteRows()
{
    QFETCH(int, count);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, left);
    QFETCH(int, current);

    RPoolPhyvalUnitControl list;
    for (int i = 0; i < count; ++i)
        list.units << QString("u%1").arg(i);
    TUnitLstView view;
    view.initial(&list);
    for (int row : rows)
        view.selectionModel()->select(view.model()->index(row, 0), QItemSelectionModel::Select);
    m_msgs.errors.clear();
    // del works on the selection set above.
    view.del();
    QCOMPARE(list.units, left);
    QCOMPARE(view.currentIndex().isValid() ? view.currentIndex().row() : -1, current);
    QCOMPARE(m_msgs.errors, rows.isEmpty() ? QStringList({"select item first!"}) : QStringList());
}

void TestUnitLstEditView::clearAsks_data()
{
    QTest::addColumn<QStringList>("units");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("asked");

    // Clearing asks first; answering no keeps both units, and an empty list is cleared without
    // asking.
    QTest::newRow("yes") << QStringList({"V", "A"}) << true << 0 << true;
    QTest::newRow("no") << QStringList({"V", "A"}) << false << 2 << true;
    QTest::newRow("empty") << QStringList() << true << 0 << false;
}

void TestUnitLstEditView::clearAsks()
{
    QFETCH(QStringList, units);
    QFETCH(bool, answer);
    QFETCH(int, left);
    QFETCH(bool, asked);

    RPoolPhyvalUnitControl list{units};
    TUnitLstEditView view;
    view.initial(&list);
    m_msgs.all.clear();
    // The catcher's reply to the confirmation; set back to true afterwards so later tests meet the
    // default.
    m_msgs.confirmAnswer = answer;
    emit view.m_pBNClear->clicked();
    m_msgs.confirmAnswer = true;
    QCOMPARE(list.units.size(), left);
    QCOMPARE(m_msgs.all.contains("Are you sure to all unit?"), asked);
}

void TestUnitLstEditView::filter_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("shown");

    // The keyword is trimmed: " v " ignoring case matches V and mv, "v" with case on matches only
    // mv, and an empty keyword shows all three.
    QTest::newRow("any case") << " v " << false << 2;
    QTest::newRow("case-sensitive") << "v" << true << 1;
    QTest::newRow("none") << "" << false << 3;
}

void TestUnitLstEditView::filter()
{
    QFETCH(QString, keyword);
    QFETCH(bool, caseSensitive);
    QFETCH(int, shown);

    RPoolPhyvalUnitControl list{{"V", "mv", "km"}};
    TUnitLstEditView view;
    view.initial(&list);
    view.m_pBNCaseSensitive->setChecked(caseSensitive);
    // The clear button's fade-in lives until an event loop runs it to its end,
    // which this test has not: it would outlive the view.
    view.m_pLEKeyword->setClearButtonEnabled(false);
    view.m_pLEKeyword->setText(keyword);
    // The view shows only matching rows while the bound list keeps all three.
    QCOMPARE(view.m_pLVUnitLstEdit->model()->rowCount(), shown);
    QCOMPARE(list.units.size(), 3);
}

// Builds main with a full application object, which the widgets need.
QTEST_MAIN(TestUnitLstEditView)
#include "tst_unitlsteditview.moc"
