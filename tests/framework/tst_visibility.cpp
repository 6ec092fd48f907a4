/*
 * Checks the per-column visibility records. TTreeWidgetVisibility writes each column as an xsi_N
 * element with vsl and width attributes, and loading clamps and defaults those values and ignores
 * absent or extra columns. The tests also cover how out-of-range indexes read back. A record is
 * moved into a TTreeWidget or TTreeView with loadVisibility and read back with fillVisibility.
 * TVisibilityDialog is checked to keep a read-only row ticked.
 */
#include <gvxclass/visibility.h>

#include <gvxclass/itemviews.h>
#include <quillon/xmlio.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeWidgetItem>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

QString column(char const* attributes)
{
    // Wraps the attributes into a single xsi_0 column under cols, the section name the loads use.
    return QStringLiteral("<doc><cols><xsi_0 %1/></cols></doc>").arg(QString::fromLatin1(attributes));
}

// A flat model of three columns for the tree view.
class ThreeColumns : public TTreeModel
{
public:
    using TTreeModel::TTreeModel;
    // Only row 0 at the top level exists; three columns are all the header needs.
    QModelIndex index(int row, int col, QModelIndex const& parent) const override
    {
        return parent.isValid() || row != 0 ? QModelIndex() : createIndex(row, col);
    }
    QModelIndex parent(QModelIndex const&) const override { return QModelIndex(); }
    int rowCount(QModelIndex const& parent) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(QModelIndex const&) const override { return 3; }
    QVariant data(QModelIndex const&, int) const override { return QVariant(); }
};

} // namespace

class TstVisibility : public QObject
{
    Q_OBJECT

private slots:
    void saveWritesEveryColumn();
    void loadClamps_data();
    void loadClamps();
    void missingElementChangesNothing();
    void onlyFirstColumnPresent();
    void extraColumnsIgnored();
    void outOfRange();
    void treeWidgetLoadAndFill();
    void treeViewLoadAndFill();
    void dialogReadOnlyRowKeepsTick();
};

void TstVisibility::saveWritesEveryColumn()
{
    TTreeWidgetVisibility record(3, 60);
    NS_UTLib::TXmlWriter writer(QStringLiteral("doc"));
    record.save(writer, QStringLiteral("cols"));
    QString text;
    writer.save(text);
    NS_UTLib::TXmlLoader loader(text);
    QVERIFY(loader.entry(QStringLiteral("cols"), NS_UTLib::TXmlLoader::HINT_SILENT));
    for (int i = 0; i < 3; ++i) {
        // entry(i) enters the i-th child and exit returns to cols, so each column is read in turn.
        QVERIFY(loader.entry(i, NS_UTLib::TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr(QStringLiteral("vsl"), QString()), QStringLiteral("1"));
        QCOMPARE(loader.getAttr(QStringLiteral("width"), QString()), QStringLiteral("60"));
        loader.exit();
    }
    // Exactly three columns were written.
    QVERIFY(!loader.entry(3, NS_UTLib::TXmlLoader::HINT_SILENT));
}

void TstVisibility::loadClamps_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("width");
    // Widths are clamped to 10~1000; a missing, non-numeric or negative width reads as 10.
    QTest::newRow("width 5") << column("vsl=\"1\" width=\"5\"") << true << 10;
    QTest::newRow("width 4000") << column("vsl=\"1\" width=\"4000\"") << true << 1000;
    QTest::newRow("width missing") << column("vsl=\"1\"") << true << 10;
    QTest::newRow("width not a number") << column("vsl=\"1\" width=\"wide\"") << true << 10;
    QTest::newRow("width negative") << column("width=\"-70\"") << true << 10;
    // A missing vsl reads as visible, as do 1 and 2; 0 and -1 hide the column.
    QTest::newRow("vsl missing") << column("width=\"200\"") << true << 200;
    QTest::newRow("vsl 0") << column("vsl=\"0\" width=\"200\"") << false << 200;
    QTest::newRow("vsl 2") << column("vsl=\"2\" width=\"200\"") << true << 200;
    QTest::newRow("vsl -1") << column("vsl=\"-1\" width=\"200\"") << false << 200;
}

void TstVisibility::loadClamps()
{
    QFETCH(QString, xml);
    QFETCH(bool, visible);
    QFETCH(int, width);
    TTreeWidgetVisibility record(1, 77);
    // Starts with the opposite visibility and width 77, so the checks prove that load set both.
    record.setVisible(0, !visible);
    NS_UTLib::TXmlLoader loader(xml);
    QVERIFY(record.load(loader, QStringLiteral("cols")));
    QCOMPARE(record.isVisible(0), visible);
    QCOMPARE(record.getWidth(0), width);
}

void TstVisibility::missingElementChangesNothing()
{
    TTreeWidgetVisibility record(2, 50);
    record.setVisible(1, false);
    NS_UTLib::TXmlLoader loader(QStringLiteral("<doc><other><xsi_0 vsl=\"0\" width=\"300\"/></other></doc>"));
    // load returns false without the section and leaves every column as it was.
    QVERIFY(!record.load(loader, QStringLiteral("cols")));
    QCOMPARE(record.getWidth(0), 50);
    QVERIFY(record.isVisible(0));
    QVERIFY(!record.isVisible(1));
}

void TstVisibility::onlyFirstColumnPresent()
{
    TTreeWidgetVisibility record(3, 50);
    record.setVisible(2, false);
    // Only column 0 is present; columns 1 and 2 keep their values, including the hidden column 2.
    NS_UTLib::TXmlLoader loader(column("vsl=\"0\" width=\"300\""));
    QVERIFY(record.load(loader, QStringLiteral("cols")));
    QCOMPARE(record.getWidth(0), 300);
    QVERIFY(!record.isVisible(0));
    QCOMPARE(record.getWidth(1), 50);
    QVERIFY(record.isVisible(1));
    QCOMPARE(record.getWidth(2), 50);
    QVERIFY(!record.isVisible(2));
}

void TstVisibility::extraColumnsIgnored()
{
    TTreeWidgetVisibility record(1, 50);
    NS_UTLib::TXmlLoader loader(QStringLiteral(
        "<doc><cols><xsi_0 width=\"20\"/><xsi_1 width=\"30\"/><xsi_9999999 width=\"40\"/></cols></doc>"));
    // Columns beyond the record's count are skipped, and the count stays 1.
    QVERIFY(record.load(loader, QStringLiteral("cols")));
    QCOMPARE(record.columnCount(), 1);
    QCOMPARE(record.getWidth(0), 20);
}

void TstVisibility::outOfRange()
{
    TTreeWidgetVisibility record(2, 50);
    record.setVisible(-1, false);
    record.setWidth(2, 5);
    // Indexes outside 0~1 read visible with width 80, not the record's 50, and the out-of-range
    // setters above changed nothing.
    for (int column : {-1, 2, 100}) {
        QVERIFY(record.isVisible(column));
        QCOMPARE(record.getWidth(column), 80);
    }
    // Widths set directly are not clamped.
    record.setWidth(1, 5);
    QCOMPARE(record.getWidth(1), 5);
    // A zero or negative count gives no columns.
    QCOMPARE(TTreeWidgetVisibility(0, 50).columnCount(), 0);
    QCOMPARE(TTreeWidgetVisibility(-3, 50).columnCount(), 0);
}

void TstVisibility::treeWidgetLoadAndFill()
{
    TTreeWidget tree;
    tree.setColumnCount(3);
    TTreeWidgetVisibility record(3, 90);
    record.setWidth(1, 140);
    record.setVisible(2, false);
    record.setWidth(2, 33);
    // Applies the stored widths and hides column 2.
    tree.loadVisibility(&record);
    QCOMPARE(tree.columnWidth(1), 140);
    QVERIFY(tree.isColumnHidden(2));
    QVERIFY(!tree.isColumnHidden(0));

    tree.setColumnWidth(0, 120);
    TTreeWidgetVisibility filled(3, 10);
    filled.setWidth(2, 44);
    // Reads widths and visibility from the widget into the record.
    tree.fillVisibility(&filled);
    QCOMPARE(filled.getWidth(0), 120);
    QCOMPARE(filled.getWidth(1), 140);
    QVERIFY(!filled.isVisible(2));
    QCOMPARE(filled.getWidth(2), 44); // a hidden column keeps its stored width
}

void TstVisibility::treeViewLoadAndFill()
{
    TTreeView view;
    auto* model = new ThreeColumns(&view);
    view.setModel(model);
    TTreeViewVisibility record(3, 70);
    record.setVisible(0, false);
    record.setWidth(1, 150);
    view.loadVisibility(&record);
    QVERIFY(view.isColumnHidden(0));
    QCOMPARE(view.columnWidth(1), 150);

    TTreeViewVisibility filled(3, 10);
    view.fillVisibility(&filled);
    QVERIFY(!filled.isVisible(0));
    // A hidden column keeps the width stored in the record, here 10.
    QCOMPARE(filled.getWidth(0), 10);
    QCOMPARE(filled.getWidth(1), 150);
    QVERIFY(filled.isVisible(2));
}

void TstVisibility::dialogReadOnlyRowKeepsTick()
{
    TVisibilityDialog dialog;
    dialog.append(QStringLiteral("time"), true);
    dialog.append(QStringLiteral("id"), false);
    dialog.append(QStringLiteral("data"), true);
    // Row 0 becomes read-only, and its item is disabled, as checked at the end.
    dialog.setReadOnly(0);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("item visibility adjust"));
    dialog.resize(300, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto* tree = dialog.findChild<TTreeWidget*>();
    QVERIFY(tree);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("name"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("visible"));
    // Click the tick of every row once: the read-only row stays ticked.
    for (int row = 0; row < 3; ++row) {
        const QRect cell = tree->visualRect(tree->model()->index(row, 1));
        // Clicks 10 pixels into the visible cell so as to hit the check indicator.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(cell.left() + 10, cell.center().y()));
    }
    // Row 0 stays ticked, row 1 turns on and row 2 turns off; index 7 reads as not visible.
    QVERIFY(dialog.isVisible(0));
    QVERIFY(dialog.isVisible(1));
    QVERIFY(!dialog.isVisible(2));
    QVERIFY(!dialog.isVisible(7));
    QVERIFY(!(tree->topLevelItem(0)->flags() & Qt::ItemIsEnabled));
}

QTEST_MAIN(TstVisibility)
#include "tst_visibility.moc"
