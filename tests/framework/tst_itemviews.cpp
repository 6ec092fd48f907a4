/*
 * Exercises the item view classes with small models that override the view-to-model hooks. The
 * view passes current changes, clicks, mouse presses and releases, Delete keys, sorts and drag
 * entries to its model. The model sends expand, change-index and visibility requests back to the
 * view. TableModel and TreeModel count what reaches them. Most tests drive a shown view with Qt
 * Test events or signals, then check the counts, the model's currentIndex and the resets it emits.
 */
#include <gvxclass/itemviews.h>

#include <gvxclass/application.h>

#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

// Three rows of two columns; records what the view told it.
class TableModel : public TTableModel
{
public:
    using TTableModel::TTableModel;
    // Plain field read by rowCount, so a test can grow the table before setting the model; each
    // cell's display value is row times 10 plus column.
    int rows = 3;
    int rowCount(QModelIndex const& parent) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(QModelIndex const& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(QModelIndex const& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.row() * 10 + index.column()) : QVariant();
    }

    // Each hook only records that it was called, so a test can check how often the view forwarded
    // each event.
    void currentChanged(QModelIndex const& current) override { currents.append(current); }
    void clicked(QMouseEvent*, QWidget*) override { ++clicks; }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void keyPressDel(QKeyEvent*) override { ++deletes; }

    QList<QModelIndex> currents;
    int clicks = 0;
    int presses = 0;
    int releases = 0;
    int deletes = 0;
};

// Two top-level nodes, the first with two children.
class TreeModel : public TTreeModel
{
public:
    using TTreeModel::TTreeModel;
    bool permitted = false;
    int sorted = -1;
    int deletes = 0;

    QModelIndex index(int row, int column, QModelIndex const& parent) const override
    {
        if (row < 0 || column != 0 || row >= rowCount(parent))
            return QModelIndex();
        // The internal id marks the level: 0 for a top-level node, 1 for a child. Only top-level
        // row 0 has children, so every child's parent is (0, 0).
        return createIndex(row, column, parent.isValid() ? quintptr(1) : quintptr(0));
    }
    QModelIndex parent(QModelIndex const& child) const override
    {
        return child.isValid() && child.internalId() == 1 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    }
    int rowCount(QModelIndex const& parent) const override
    {
        if (!parent.isValid())
            return 2;
        return parent.internalId() == 0 && parent.row() == 0 ? 2 : 0;
    }
    int columnCount(QModelIndex const&) const override { return 1; }
    QVariant data(QModelIndex const& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("node %1").arg(index.row())) : QVariant();
    }
    Qt::ItemFlags flags(QModelIndex const& index) const override
    {
        // Adding ItemIsDropEnabled makes every node a drop target, so a drag move over a node can
        // be accepted.
        return TTreeModel::flags(index) | Qt::ItemIsDropEnabled;
    }
    // The tests flip permitted to choose whether a drag may enter.
    bool isDragEnterPermitted(QDragEnterEvent*) const override { return permitted; }
    void sort(int column, Qt::SortOrder) override { sorted = column; }
    void keyPressDel(QKeyEvent*, TTreeView*) override { ++deletes; }
};

QPoint below(TTableView const& view, TableModel const& model)
{
    // Ten pixels below the last row's bottom edge, which is empty viewport space when the view is
    // taller than its rows.
    const QRect last = view.visualRect(model.index(model.rows - 1, 0));
    return QPoint(last.center().x(), last.bottom() + 10);
}

} // namespace

class TestItemViews : public QObject
{
    Q_OBJECT

private slots:
    void viewForwarding()
    {
        TTableView view;
        auto* model = new TableModel(&view);
        view.setModel(model);
        QCOMPARE(model->view(), static_cast<QAbstractItemView*>(&view));
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QPoint cell = view.visualRect(model->index(1, 1)).center();
        // One click reaches the model as a current change, a click, a press and a release, each
        // counted once.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QCOMPARE(model->currentIndex(), model->index(1, 1));
        QCOMPARE(model->currents.last(), model->index(1, 1));
        QCOMPARE(model->clicks, 1);
        QCOMPARE(model->presses, 1);
        QCOMPARE(model->releases, 1);

        // Below the last row: nothing is current and the model hears so.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, below(view, *model));
        QVERIFY(!model->currentIndex().isValid());
        QVERIFY(!model->currents.last().isValid());
        QCOMPARE(model->clicks, 2);

        // A row is made current again before Delete, which the model receives through keyPressDel.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(model->deletes, 1);
    }

    void doubleClickEmitsOnce()
    {
        TTableView view;
        auto* model = new TableModel(&view);
        view.setModel(model);
        // With no edit triggers the double click opens no editor, so only the signal is checked.
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy doubles(model, &TTableModel::sgnlMsDblClicked);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                           view.visualRect(model->index(0, 0)).center());
        // The whole double click is counted once.
        QCOMPARE(doubles.count(), 1);
    }

    void freshRequests_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("valid");
        QTest::newRow("(-1, -1)") << -1 << -1 << false;
        QTest::newRow("(2, 1)") << 2 << 1 << true;
        QTest::newRow("row below the last") << 3 << 0 << false;
    }
    void freshRequests()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, valid);
        TTableView view;
        auto* model = new TableModel(&view);
        view.setModel(model);
        // Row 1 is current before each fresh call, so the checks see fresh either move or clear
        // the current cell.
        view.setCurrentIndex(1, 0);
        QCOMPARE(model->currentIndex(), model->index(1, 0));
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        // Cleared so the checks see only what fresh reports.
        model->currents.clear();
        // fresh resets the model once. It then makes (row, column) current when that names a cell
        // and leaves nothing current otherwise, telling the model either way.
        model->fresh(row, column);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model->currentIndex().isValid(), valid);
        QVERIFY(!model->currents.isEmpty());
        QCOMPARE(model->currents.last().isValid(), valid);
        if (valid)
            QCOMPARE(model->currentIndex(), model->index(row, column));
    }

    void validity_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("valid");
        QTest::newRow("first") << 0 << 0 << true;
        QTest::newRow("last") << 2 << 1 << true;
        QTest::newRow("below") << 3 << 0 << false;
        QTest::newRow("negative") << -1 << 0 << false;
    }
    void validity()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, valid);
        TTableView view;
        // Works without setModel; the row and index forms agree and are valid only for rows 0 to
        // 2.
        TableModel model(&view);
        QCOMPARE(model.isValid(row), valid);
        QCOMPARE(model.isValid(model.index(row, column)), valid);
    }

    void updateRedrawsEveryCell()
    {
        TTableView view;
        auto* model = new TableModel(&view);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // One dataChanged covers the whole table, from (0, 0) to the last cell (2, 1).
        model->update();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(0, 0));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model->index(2, 1));
    }

    void visibilityRequest()
    {
        TTableView view;
        auto* model = new TableModel(&view);
        // 200 rows in a 150-pixel view put row 150 far below the visible part.
        model->rows = 200;
        view.setModel(model);
        view.resize(200, 150);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The request both makes the cell current and scrolls it into the viewport.
        emit model->sgnlVslRequest(model->index(150, 1));
        QCOMPARE(model->currentIndex(), model->index(150, 1));
        QVERIFY(view.viewport()->rect().intersects(view.visualRect(model->index(150, 1))));
    }

    void treeRequestsAndDrags()
    {
        // The second argument turns sorting on; the default view in freshTreeResets leaves it off.
        TTreeView view(nullptr, true);
        auto* model = new TreeModel(&view);
        view.setModel(model);
        view.setAcceptDrops(true);
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.isSortingEnabled());

        const QModelIndex first = model->index(0, 0, QModelIndex());
        // Requests from the model act on the view: expanding opens the first node, and the
        // change-index request makes its second child current.
        emit model->sgnlExpandRequest(first, true);
        QVERIFY(view.isExpanded(first));
        const QModelIndex child = model->index(1, 0, first);
        emit model->sgnlChgIndexRequest(child);
        QCOMPARE(model->currentIndex(), child);
        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(model->deletes, 1);

        // A click on the first header section sorts by column 0 through the model's sort.
        QTest::mouseClick(view.header()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(view.header()->sectionViewportPosition(0) + 5, view.header()->height() / 2));
        QCOMPARE(model->sorted, 0);

        QSignalSpy doubles(model, &TTreeModel::sgnlMsDblClicked);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(child).center());
        QCOMPARE(doubles.count(), 1);

        // Drags enter only when the model permits; a drag move makes the
        // row under it current.
        QMimeData mime;
        mime.setText(QStringLiteral("x"));
        const QPoint over = view.visualRect(model->index(1, 0, QModelIndex())).center();
        // Each event is ignored first so that its final accepted state comes only from the view;
        // entry follows isDragEnterPermitted, false and then true.
        for (bool permitted : {false, true}) {
            model->permitted = permitted;
            QDragEnterEvent enter(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            enter.ignore();
            QApplication::sendEvent(view.viewport(), &enter);
            QCOMPARE(enter.isAccepted(), permitted);
        }
        QDragMoveEvent move(over, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        QApplication::sendEvent(view.viewport(), &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(model->currentIndex(), model->index(1, 0, QModelIndex()));

        // A click on empty space clears the current node.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, view.viewport()->height() - 5));
        QVERIFY(!model->currentIndex().isValid());
    }

    void freshTreeResets()
    {
        TTreeView view;
        auto* model = new TreeModel(&view);
        view.setModel(model);
        QVERIFY(!view.isSortingEnabled());
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        // fresh and do_reset_action each emit one modelReset.
        model->fresh();
        model->do_reset_action();
        QCOMPARE(resets.count(), 2);
    }

    void dropActions()
    {
        TTreeWidget tree;
        // Both widgets accept no drop actions until setAcceptedDropActions sets them.
        QCOMPARE(tree.supportedDropActions(), Qt::DropActions());
        tree.setAcceptedDropActions(Qt::MoveAction | Qt::CopyAction);
        QCOMPARE(tree.supportedDropActions(), Qt::MoveAction | Qt::CopyAction);
        TListWidget list;
        QCOMPARE(list.supportedDropActions(), Qt::DropActions());
        list.setAcceptedDropActions(Qt::LinkAction);
        QCOMPARE(list.supportedDropActions(), Qt::LinkAction);
    }

    // 12 pixels high: 12 * 1.6 = 19.2, truncated to 19.
    void headerHeight()
    {
        QWidget probe;
        QFont font = probe.font();
        int pixels = 6;
        // Searches pixel sizes 6 to 19 for one whose font height is 12, since the pixel size alone
        // does not fix the line height.
        for (; pixels < 20; ++pixels) {
            font.setPixelSize(pixels);
            if (QFontMetrics(font).height() == 12)
                break;
        }
        if (pixels == 20)
            QSKIP("no font size here gives a 12-pixel-high font");
        probe.setFont(font);
        QCOMPARE(TTreeWidget::unifyHeadHeight(&probe), 19);

        QFont appFont = QApplication::font();
        // The views read the application font while being built and keep the header height they
        // set then, so restoring the font afterwards still leaves 19.
        QApplication::setFont(font);
        TTableView table;
        TTreeView tree;
        TTreeWidget widget;
        QApplication::setFont(appFont);
        QCOMPARE(table.horizontalHeader()->maximumHeight(), 19);
        QCOMPARE(table.horizontalHeader()->minimumHeight(), 19);
        QCOMPARE(tree.header()->maximumHeight(), 19);
        QCOMPARE(widget.header()->maximumHeight(), 19);
        // The compared value is the raw edit-trigger flags that the table view sets.
        QCOMPARE(int(table.editTriggers()), 2 | 16);
    }
};

int main(int argc, char** argv)
{
    // Created before the test object so the views have an application to run in.
    TApplication application(argc, argv, 0, QStringLiteral("itemviews"));
    TestItemViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_itemviews.moc"
