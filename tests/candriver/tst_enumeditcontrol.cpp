// The enumeration item table, its control and dialog: keys refused or taken,
// free keys, deletes, sorting, and what reaches the property.

#include "msgcatcher.h"

#include <bexwall/enumeditcontrol.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_EnumEditDialog;
using NS_UTLib::N_TextDisplay::REnumProperty;
using NS_UTLib::N_TextDisplay::RValData;

namespace {

// Each key gets the text "t" followed by the key, so key -1 reads "t-1", which the cancel case of
// dialogWritesOnlyOnOk checks.
REnumProperty makeProperty(QList<long long> const& keys)
{
    REnumProperty property;
    property.name = "GEAR";
    property.defaultText = "none";
    for (long long key : keys)
        property.entries.insert(key, new RValData(key, QString("t%1").arg(key)));
    return property;
}

// Reads the display text of column 0 row by row, so the list follows the model's row order rather
// than key order.
QStringList keyColumn(TTMdata const& model)
{
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys << model.index(row, 0).data().toString();
    return keys;
}

} // namespace

// Most slots drive TTMdata or TTVdata directly. dialogWritesOnlyOnOk goes through TEnumEditDialog.
class TestEnumEditControl : public QObject
{
    Q_OBJECT

private slots:
    void opensInKeyOrder();
    void addTakesSmallestFreeKey_data();
    void addTakesSmallestFreeKey();
    void keyEdit_data();
    void keyEdit();
    void textIsStrippedByEditor();
    void deleteRows_data();
    void deleteRows();
    void sortClearsCurrent();
    void clearAsks_data();
    void clearAsks();
    void dialogWritesOnlyOnOk_data();
    void dialogWritesOnlyOnOk();

private:
    TMsgCatcher m_msgs;
};

void TestEnumEditControl::opensInKeyOrder()
{
    // Keys are given as 3, -7, 0, -1, 12 and must come out as rows in ascending order.
    TTMdata model(makeProperty({3, -7, 0, -1, 12}));
    QCOMPARE(keyColumn(model), QStringList({"-7", "-1", "0", "3", "12"}));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("key"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("display textual"));
    // Vertical headers count from 1, so row index 2 is labelled 3.
    QCOMPARE(model.headerData(2, Qt::Vertical).toInt(), 3);
}

void TestEnumEditControl::addTakesSmallestFreeKey_data()
{
    QTest::addColumn<QList<long long>>("keys");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("newRow");

    // With no current row, add appends. The new key is the first unused one counting up from 0: 0
    // when empty, 2 for {0, 1, 3}, 1 for {-1, 0} (not -2).
    QTest::newRow("empty") << QList<long long>() << -1 << QStringList({"0"}) << 0;
    // With current row 0, the new row is inserted right after it, at row 1, so the rows are no
    // longer in key order.
    QTest::newRow("free 2 after current") << QList<long long>({0, 1, 3}) << 0 << QStringList({"0", "2", "1", "3"}) << 1;
    QTest::newRow("no current appends") << QList<long long>({-1, 0}) << -1 << QStringList({"-1", "0", "1"}) << 2;
}

void TestEnumEditControl::addTakesSmallestFreeKey()
{
    QFETCH(QList<long long>, keys);
    QFETCH(int, currentRow);
    QFETCH(QStringList, after);
    QFETCH(int, newRow);

    TTVdata view(makeProperty(keys));
    // index(-1, 0) is invalid, so a currentRow of -1 clears the current index.
    view.setCurrentIndex(view.model()->index(currentRow, 0));
    view.add();
    QCOMPARE(keyColumn(*view.dataModel()), after);
    // The new row becomes current on its key column.
    QCOMPARE(view.currentIndex().row(), newRow);
    QCOMPARE(view.currentIndex().column(), 0);
}

void TestEnumEditControl::keyEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<long long>>("stored");

    // Every rejected edit leaves row 0 showing key 1 and the stored keys at {1, 3}.
    QList<long long> const kept{1, 3};
    QTest::newRow("fraction") << "1.5"
                              << "1"
                              << "key must be int type!" << kept;
    QTest::newRow("letters") << "abc"
                             << "1"
                             << "[ abc ]is invalid number text!" << kept;
    // Typing 3 in hex duplicates row 1. The message echoes the key in the form it was typed.
    QTest::newRow("duplicate, typed format") << "0x3"
                                             << "1"
                                             << "THE SAME VENUM ITEM HAS EXISTED(0x3)!" << kept;
    // Re-entering a row's own key in another format is accepted and shown as typed; the stored key
    // stays 1.
    QTest::newRow("own key in hex") << "0x1"
                                    << "0x1"
                                    << "" << kept;
    // A free key replaces 1, so the stored keys become {-4, 3}.
    QTest::newRow("free key") << "-4"
                              << "-4"
                              << "" << QList<long long>({-4, 3});
}

void TestEnumEditControl::keyEdit()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    QFETCH(QList<long long>, stored);

    m_msgs.errors.clear();
    TTMdata model(makeProperty({1, 3}));
    QSignalSpy changed(&model, &TTMdata::dataChanged);
    // setData returns true and emits dataChanged exactly once even when it refuses the input and
    // shows an error.
    QVERIFY(model.setData(model.index(0, 0), typed));
    QCOMPARE(model.index(0, 0).data().toString(), shown);
    QCOMPARE(m_msgs.errors, error.isEmpty() ? QStringList() : QStringList({error}));
    QCOMPARE(changed.count(), 1);

    REnumProperty out;
    // accept writes the table into a fresh property. The keys are sorted next so the comparison
    // does not depend on the container's key order.
    model.accept(&out, nullptr);
    QList<long long> keys = out.entries.keys();
    std::sort(keys.begin(), keys.end());
    QCOMPARE(keys, stored);
}

void TestEnumEditControl::textIsStrippedByEditor()
{
    TTVdata view(makeProperty({0}));
    view.show();
    QModelIndex const cell = view.model()->index(0, 1);
    view.edit(cell);
    auto* editor = view.findChild<QLineEdit*>();
    QVERIFY(editor);
    // Text written through the editor and delegate loses surrounding blanks: "  P  " is stored as
    // "P".
    editor->setText("  P  ");
    view.itemDelegate()->setModelData(editor, view.model(), cell);
    QCOMPARE(cell.data().toString(), QString("P"));
    // An empty string set directly on the model clears the text cell.
    view.model()->setData(cell, "");
    QCOMPARE(cell.data().toString(), QString());
}

void TestEnumEditControl::deleteRows_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("current");

    // In these cases the new current row is the highest deleted row number, kept within the rows
    // left: rows 1 and 3 give row 3 (now key 5), row 6 of seven gives 5, and deleting the only row
    // gives an invalid index.
    QTest::newRow("rows 2 and 4 of seven") << QList<int>({1, 3}) << 7 << QStringList({"0", "2", "4", "5", "6"}) << 3;
    QTest::newRow("last row") << QList<int>({6}) << 7 << QStringList({"0", "1", "2", "3", "4", "5"}) << 5;
    QTest::newRow("only row") << QList<int>({0}) << 1 << QStringList() << -1;
}

void TestEnumEditControl::deleteRows()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, count);
    QFETCH(QStringList, left);
    QFETCH(int, current);

    QList<long long> keys;
    for (int k = 0; k < count; ++k)
        keys << k;
    TTMdata model(makeProperty(keys));
    QModelIndexList indexes;
    for (int row : rows)
        indexes << model.index(row, 1);
    QModelIndex const next = model.del(indexes, nullptr);
    QCOMPARE(keyColumn(model), left);
    QCOMPARE(next.isValid() ? next.row() : -1, current);
}

void TestEnumEditControl::sortClearsCurrent()
{
    REnumProperty property;
    TTVdata view(property);
    for (long long key : {5, 3, 4}) {
        // Clearing the current row before each add makes every add append at the end. Each new row
        // gets key 0, then setData on its key cell replaces it with 5, 3 or 4.
        view.setCurrentIndex(QModelIndex());
        view.add();
        view.model()->setData(view.currentIndex(), QString::number(key));
    }
    // Editing keys does not reorder rows; only sort() does.
    QCOMPARE(keyColumn(*view.dataModel()), QStringList({"5", "3", "4"}));
    view.sort();
    QCOMPARE(keyColumn(*view.dataModel()), QStringList({"3", "4", "5"}));
    QVERIFY(!view.currentIndex().isValid());

    m_msgs.errors.clear();
    // sort() left no current row, so del reports the selection error and removes nothing.
    view.del();
    QCOMPARE(m_msgs.errors, QStringList({"select item first!"}));
    QCOMPARE(view.model()->rowCount(), 3);
}

void TestEnumEditControl::clearAsks_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("asked");

    QTest::newRow("yes") << 3 << true << 0 << true;
    QTest::newRow("no") << 3 << false << 3 << true;
    QTest::newRow("empty asks nothing") << 0 << true << 0 << false;
}

void TestEnumEditControl::clearAsks()
{
    QFETCH(int, count);
    QFETCH(bool, answer);
    QFETCH(int, left);
    QFETCH(bool, asked);

    QList<long long> keys;
    for (int k = 0; k < count; ++k)
        keys << k;
    TTMdata model(makeProperty(keys));
    m_msgs.all.clear();
    // confirmAnswer scripts the reply to the question and is reset to true afterwards, so later
    // tests start from a yes.
    m_msgs.confirmAnswer = answer;
    // clear returns true only when it asked and got a yes. An empty table asks nothing, returns
    // false and stays at zero rows.
    QCOMPARE(model.clear(nullptr), asked && answer);
    m_msgs.confirmAnswer = true;
    QCOMPARE(model.rowCount(), left);
    QCOMPARE(m_msgs.all.contains("Are you sure to all enum items?"), asked);
}

void TestEnumEditControl::dialogWritesOnlyOnOk_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("ok") << true;
    QTest::newRow("cancel") << false;
}

void TestEnumEditControl::dialogWritesOnlyOnOk()
{
    QFETCH(bool, ok);

    REnumProperty property = makeProperty({-1, 0, 1});
    TEnumEditDialog dialog(&property);
    QCOMPARE(dialog.windowTitle(), QString("enum item edit dialog"));
    TEnumEditControl* control = dialog.control();
    QCOMPARE(control->m_pLEName->text(), QString("GEAR"));
    // Blanks the name, sets the default to spaces and deletes the key -1 row, all inside the
    // dialog.
    control->m_pLEName->setText("");
    control->m_pLEDefault->setText("  ");
    control->table()->setCurrentIndex(control->table()->model()->index(0, 0));
    control->table()->del();
    // exec blocks in its own event loop. A zero-delay single shot queues the button click so it
    // runs inside that loop.
    QTimer::singleShot(0, &dialog, [&dialog, ok] {
        dialog.buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    QCOMPARE(dialog.exec(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (ok) {
        QCOMPARE(property.name, QString());
        // On OK a default of only spaces is stored as an empty string.
        QCOMPARE(property.defaultText, QString());
        QCOMPARE(property.entries.keys().size(), 2);
        QVERIFY(!property.entries.contains(-1));
    } else {
        // On Cancel the property is untouched: the name, the default and all three entries remain.
        QCOMPARE(property.name, QString("GEAR"));
        QCOMPARE(property.defaultText, QString("none"));
        QCOMPARE(property.entries.size(), 3);
        QCOMPARE(property.entries.value(-1)->text, QString("t-1"));
    }
}

QTEST_MAIN(TestEnumEditControl)
#include "tst_enumeditcontrol.moc"
