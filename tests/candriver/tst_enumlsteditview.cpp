// The enumeration list editor and the dialog that picks one property: row
// texts, add/copy/edit through the item dialog, deletes, sort, filter,
// read-only mode.

#include "msgcatcher.h"

#include "../framework/modalhelper.h"

#include <bexwall/enumeditcontrol.h>
#include <bexwall/enumoneseldialog.h>

#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_EnumEdit;
using NS_UTLib::N_TextDisplay::RValData;

namespace {

// Returns a new object. Callers either hand it to a grouping or wrap it in unique_ptr.
REnumProperty* makeProperty(QString const& name, QList<QPair<long long, QString>> const& entries,
                            QString const& defaultText = "none")
{
    auto* property = new REnumProperty;
    property->name = name;
    property->defaultText = defaultText;
    for (auto const& e : entries)
        property->entries.insert(e.first, new RValData(e.first, e.second));
    return property;
}

// Adds properties named E0 to E(count-1) with no entries, in that order.
void fill(NS_GvxClass::TEnumGrouping& grouping, int count)
{
    for (int i = 0; i < count; ++i)
        grouping.insert(makeProperty(QString("E%1").arg(i), {}));
}

// Row texts start as "[ NAME ] ,", so the second space-separated field is the name, for example
// "GEAR". An empty name yields "".
QStringList names(QAbstractItemModel const* model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result << model->index(row, 0).data().toString().section(' ', 1, 1);
    return result;
}

// Names in the grouping's own values() order, which may differ from what the view shows.
QStringList stored(NS_GvxClass::TEnumGrouping const& grouping)
{
    QStringList result;
    for (auto* p : grouping.values())
        result << p->name;
    return result;
}

// Runs the item dialog that opens next: renames the property, then OK or Cancel.
void answerItemDialog(QString const& name, bool ok)
{
    // Name and flag are captured by value because the handler runs later, after this function has
    // returned.
    onNextModal([name, ok](QWidget* w) {
        auto* dialog = qobject_cast<TEnumEditDialog*>(w);
        QVERIFY(dialog);
        dialog->control()->m_pLEName->setText(name);
        dialog->buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

} // namespace

class TestEnumLstEditView : public QObject
{
    Q_OBJECT

private slots:
    void rowText_data();
    void rowText();
    void addAndCopy_data();
    void addAndCopy();
    void editOnlyOnOk_data();
    void editOnlyOnOk();
    void deleteRows_data();
    void deleteRows();
    void sortIsProxyOnly();
    void filter_data();
    void filter();
    void clearAsks_data();
    void clearAsks();
    void readOnly();
    void oneselDialog();

private:
    TMsgCatcher m_msgs;
};

void TestEnumLstEditView::rowText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<long long>>("keys");
    QTest::addColumn<QString>("text");

    // Entries appear in ascending key order whatever order they were given in, followed by "<?> =
    // " and the default text.
    QTest::newRow("gear") << "GEAR" << QList<long long>({1, 0}) << "[ GEAR ] ,<0> = P,<1> = R,<?> = none";
    QTest::newRow("no entries") << "E" << QList<long long>() << "[ E ] ,<?> = none";
    // Two spaces remain between the brackets, which names() turns into an empty name.
    QTest::newRow("empty name") << "" << QList<long long>() << "[  ] ,<?> = none";
    QTest::newRow("negative first") << "S" << QList<long long>({5, 0, -1})
                                    << "[ S ] ,<-1> = m,<0> = P,<5> = x,<?> = none";
}

void TestEnumLstEditView::rowText()
{
    QFETCH(QString, name);
    QFETCH(QList<long long>, keys);
    QFETCH(QString, text);

    QMap<long long, QString> const texts{{0, "P"}, {1, "R"}, {-1, "m"}, {5, "x"}};
    QList<QPair<long long, QString>> entries;
    for (long long k : keys)
        entries << qMakePair(k, texts.value(k));
    std::unique_ptr<REnumProperty> property(makeProperty(name, entries));
    QCOMPARE(TEnumLstModel::displayText(*property), text);
}

void TestEnumLstEditView::addAndCopy_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("groupingOrder");

    // Adding with no current row appends in both the view and the grouping.
    QTest::newRow("add, no current") << false << -1 << true << QStringList({"E0", "E1", "E2", "N"})
                                     << QStringList({"E0", "E1", "E2", "N"});
    // Adding after row index 1 shows N at row 2, yet the grouping appends N at its end.
    QTest::newRow("add after row 2") << false << 1 << true << QStringList({"E0", "E1", "N", "E2"})
                                     << QStringList({"E0", "E1", "E2", "N"});
    QTest::newRow("add cancelled") << false << 1 << false << QStringList({"E0", "E1", "E2"})
                                   << QStringList({"E0", "E1", "E2"});
    // Copy inserts after the current row in the view. In the grouping the copy still goes last.
    QTest::newRow("copy") << true << 0 << true << QStringList({"E0", "N", "E1", "E2"})
                          << QStringList({"E0", "E1", "E2", "N"});
}

void TestEnumLstEditView::addAndCopy()
{
    QFETCH(bool, copy);
    QFETCH(int, currentRow);
    QFETCH(bool, ok);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, groupingOrder);

    NS_GvxClass::TEnumGrouping grouping;
    fill(grouping, 3);
    TEnumLstEditView view;
    view.initial(&grouping, false);
    TEnumLstView* list = view.m_pLVEnumLstEdit;
    // index(-1, 0) is invalid and so clears the current row.
    list->setCurrentIndex(list->model()->index(currentRow, 0));
    answerItemDialog("N", ok);
    emit(copy ? view.m_pBNCopyAndInsert : view.m_pBNAdd)->clicked();
    QCOMPARE(names(list->model()), shown);
    QCOMPARE(stored(grouping), groupingOrder);
    if (ok) {
        // The new property becomes the current row where the view shows it.
        QCOMPARE(list->currentIndex().row(), shown.indexOf("N"));
        // syncToCurrent brings the view's order back in line with the grouping's order.
        view.syncToCurrent();
        QCOMPARE(names(list->model()), groupingOrder);
    }
}

void TestEnumLstEditView::editOnlyOnOk_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("ok") << true;
    QTest::newRow("cancel") << false;
}

void TestEnumLstEditView::editOnlyOnOk()
{
    QFETCH(bool, ok);

    NS_GvxClass::TEnumGrouping grouping;
    fill(grouping, 2);
    TEnumLstEditView view;
    view.initial(&grouping, false);
    QSignalSpy edited(view.m_pLVEnumLstEdit, &TEnumLstView::sgnlEditedNotify);
    view.m_pLVEnumLstEdit->setCurrentIndex(view.m_pLVEnumLstEdit->model()->index(1, 0));
    answerItemDialog("X", ok);
    emit view.m_pBNEdit->clicked();
    // OK renames the second property and emits sgnlEditedNotify once; Cancel changes nothing and
    // emits nothing.
    QCOMPARE(stored(grouping), ok ? QStringList({"E0", "X"}) : QStringList({"E0", "E1"}));
    QCOMPARE(edited.count(), ok ? 1 : 0);

    // With no current row, both edit and copy report the selection error.
    view.m_pLVEnumLstEdit->setCurrentIndex(QModelIndex());
    m_msgs.errors.clear();
    emit view.m_pBNEdit->clicked();
    emit view.m_pBNCopyAndInsert->clicked();
    QCOMPARE(m_msgs.errors, QStringList({"select item first!", "select item first!"}));
}

void TestEnumLstEditView::deleteRows_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("current");

    // As with table rows, the new current row is the highest deleted row number kept within the
    // rows left: rows 1 and 3 give row 3 (E5), rows 5 and 6 give row 4, and deleting all gives
    // none.
    QTest::newRow("rows 2 and 4") << QList<int>({1, 3}) << QStringList({"E0", "E2", "E4", "E5", "E6"}) << 3;
    QTest::newRow("last two") << QList<int>({5, 6}) << QStringList({"E0", "E1", "E2", "E3", "E4"}) << 4;
    QTest::newRow("all") << QList<int>({0, 1, 2, 3, 4, 5, 6}) << QStringList() << -1;
}

void TestEnumLstEditView::deleteRows()
{
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, left);
    QFETCH(int, current);

    NS_GvxClass::TEnumGrouping grouping;
    fill(grouping, 7);
    TEnumLstEditView view;
    view.initial(&grouping, false);
    TEnumLstView* list = view.m_pLVEnumLstEdit;
    // Select adds each row to the selection without moving the current index; delete acts on the
    // selection.
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    QSignalSpy changed(&view, &TEnumLstEditView::sgnlContentChanged);
    emit view.m_pBNDel->clicked();
    QCOMPARE(stored(grouping), left);
    QCOMPARE(names(list->model()), left);
    QCOMPARE(list->currentIndex().isValid() ? list->currentIndex().row() : -1, current);
    // One delete of several rows emits sgnlContentChanged only once.
    QCOMPARE(changed.count(), 1);
}

void TestEnumLstEditView::sortIsProxyOnly()
{
    NS_GvxClass::TEnumGrouping grouping;
    for (QString n : {"b", "c", "a"})
        grouping.insert(makeProperty(n, {}));
    TEnumLstEditView view;
    view.initial(&grouping, false);
    // Sorting reorders only what the view shows. The source model and the grouping keep the order
    // b, c, a.
    emit view.m_pBNCsort->clicked();
    QCOMPARE(names(view.m_pLVEnumLstEdit->model()), QStringList({"a", "b", "c"}));
    QCOMPARE(stored(grouping), QStringList({"b", "c", "a"}));
    QCOMPARE(names(view.m_pLVEnumLstEdit->source()), QStringList({"b", "c", "a"}));
}

void TestEnumLstEditView::filter_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("shown");

    // The keyword is trimmed of blanks and by default matched without case.
    QTest::newRow("blanks, any case") << "  gear " << false << QStringList({"GEAR"});
    QTest::newRow("case-sensitive") << "gear" << true << QStringList();
    // Entry texts are searched as well as names: "Reverse" is only in GEAR's entry.
    QTest::newRow("entry text") << "Reverse" << false << QStringList({"GEAR"});
    // An empty keyword shows every property.
    QTest::newRow("empty") << "" << false << QStringList({"GEAR", "MODE"});
}

void TestEnumLstEditView::filter()
{
    QFETCH(QString, keyword);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, shown);

    NS_GvxClass::TEnumGrouping grouping;
    grouping.insert(makeProperty("GEAR", {{1, "Reverse"}}));
    grouping.insert(makeProperty("MODE", {{1, "on"}}));
    TEnumLstEditView view;
    view.initial(&grouping, false);
    view.m_pBNCaseSensitive->setChecked(caseSensitive);
    // The clear button's fade-in lives until an event loop runs it to its end,
    // which this test has not: it would outlive the view.
    view.m_pLEKeyword->setClearButtonEnabled(false);
    view.m_pLEKeyword->setText(keyword);
    QCOMPARE(names(view.m_pLVEnumLstEdit->model()), shown);
}

void TestEnumLstEditView::clearAsks_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("asked");

    QTest::newRow("yes") << 2 << true << 0 << true;
    QTest::newRow("no") << 2 << false << 2 << true;
    QTest::newRow("empty") << 0 << true << 0 << false;
}

void TestEnumLstEditView::clearAsks()
{
    QFETCH(int, count);
    QFETCH(bool, answer);
    QFETCH(int, left);
    QFETCH(bool, asked);

    NS_GvxClass::TEnumGrouping grouping;
    fill(grouping, count);
    TEnumLstEditView view;
    view.initial(&grouping, false);
    m_msgs.all.clear();
    m_msgs.confirmAnswer = answer;
    // As with the item table, clearing asks only when there is something to clear, and removes the
    // properties from both the grouping and the view only on a yes.
    emit view.m_pBNClear->clicked();
    m_msgs.confirmAnswer = true;
    QCOMPARE(grouping.values().size(), left);
    QCOMPARE(view.m_pLVEnumLstEdit->model()->rowCount(), left);
    // The question text differs from the item table's: it ends in "property".
    QCOMPARE(m_msgs.all.contains("Are you sure to all enum property?"), asked);
}

void TestEnumLstEditView::readOnly()
{
    NS_GvxClass::TEnumGrouping grouping;
    fill(grouping, 3);
    TEnumLstEditView view;
    // The second argument puts the view in read-only mode.
    view.initial(&grouping, true);
    view.show();
    // Waits for the window to appear so that visibility checks and row rectangles for mouse clicks
    // are valid.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.m_pBNAdd->isVisible());
    QVERIFY(!view.m_pBNExcludeEnumOfCsameName->isVisible());
    QVERIFY(view.m_pBNCsort->isVisible());
    TEnumLstView* list = view.m_pLVEnumLstEdit;
    QRect const row1 = list->visualRect(list->model()->index(1, 0));
    // In read-only mode a right click still moves the current row but opens no context menu.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, row1.center());
    QCOMPARE(list->currentIndex().row(), 1);
    QVERIFY(!list->contextMenu()->isVisible());

    QSignalSpy doubled(&view, &TEnumLstEditView::sgnlDoubleClicked);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    // A double click still emits sgnlDoubleClicked, and the Delete key removes nothing from the
    // grouping.
    QCOMPARE(doubled.count(), 1);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(grouping.values().size(), 3);
}

void TestEnumLstEditView::oneselDialog()
{
    NS_GvxClass::TEnumGrouping grouping;
    fill(grouping, 2);
    TEnumOneselDialog dialog(&grouping);
    QCOMPARE(dialog.windowTitle(), QString("enum onesel dialog"));
    m_msgs.errors.clear();
    // OK with nothing selected reports the error and leaves result() null.
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(m_msgs.errors, QStringList({"please one item!"}));
    QVERIFY(!dialog.result());
    TEnumLstView* list = dialog.m_pEnumLstEditView->m_pLVEnumLstEdit;
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    // The result is the grouping's own pointer for the selected row, not a copy.
    QCOMPARE(dialog.result(), grouping.values().at(1));
    QCOMPARE(dialog.result()->name, QString("E1"));
}

QTEST_MAIN(TestEnumLstEditView)
#include "tst_enumlsteditview.moc"
