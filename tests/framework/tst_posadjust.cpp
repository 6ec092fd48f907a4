/*
 * Tests the position adjust dialog, which edits one TAdjData through a bit grid (TTMGrid) and a
 * table (TTMPosAdjust). A Payload builds test signals and wraps each in a TPosData; the data's
 * occupancy maps each absolute bit to the items covering it. Drags are sent as raw mouse events to
 * the grid's viewport, moving its state from TATN_NONE to TATN_MOVE and back, and refused moves
 * show up as messages read back through app()->take(). Other tests paint grid cells directly and
 * drive the table's delegate editors. They also check when changes reach the signals: during a
 * drag, on accept, or never on reject.
 */
#include <gvxclass/posadjust.h>

#include "../utility/testsignal_p.h"
#include "catchapp.h"

#include <quillon/color.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_PosAdjust;
using NS_UTLib::EBO_LSB;
using NS_UTLib::EBO_MSB;

namespace {

TCatchApp* app()
{
    return static_cast<TCatchApp*>(NS_GvxClass::TApplication::inst());
}

// Signals and the item set over them; the signals outlive the items.
struct Payload
{
    // The TAdjData is built for the given number of payload bytes.
    explicit Payload(int bytes)
        : data(bytes, false)
    {
    }
    TTestSignal* add(NS_UTLib::EByteOrder order, int byte, int bit, int len)
    {
        // Signals are named s0, s1, ... in order of addition, and the returned pointer stays owned
        // by the vector.
        signals_.emplace_back(new TTestSignal(order, BS_UINT, byte, bit, len));
        TTestSignal* signal = signals_.back().get();
        signal->setName(QStringLiteral("s%1").arg(signals_.size() - 1));
        data.append(new TPosData(signal));
        return signal;
    }
    std::vector<std::unique_ptr<TTestSignal>> signals_;
    TAdjData data;
};

// Returns every absolute bit whose occupancy list holds the item's index. It is meaningful only
// once occupancy is filled, as placement does with hashAdjust.
QSet<int> bitsOf(TAdjData const& data, int item)
{
    QSet<int> bits;
    for (auto it = data.occupancy.cbegin(); it != data.occupancy.cend(); ++it)
        if (it.value().contains(item))
            bits.insert(it.key());
    return bits;
}

// The event goes straight to the widget through sendEvent and is handled before the call returns.
// `button` is the button that changed and `buttons` the set held after it, so a left release
// passes LeftButton with NoButton.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint const& at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Cell (row, column) of the grid's view.
QPoint cellAt(TPosAdjustDialog& dialog, int row, int column)
{
    return dialog.m_pTVGrid->visualRect(dialog.grid()->index(row, column)).center();
}

// A press, a single move and a release, all with the left button.
void drag(TPosAdjustDialog& dialog, QPoint from, QPoint to)
{
    QWidget* viewport = dialog.m_pTVGrid->viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Waits for the window to be exposed so visualRect returns real cell geometry; pending events are
// processed after the minimum height changes so the new layout is in place.
void showDialog(TPosAdjustDialog& dialog)
{
    dialog.resize(640, 520);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.m_pTVGrid->setMinimumHeight(260);
    QCoreApplication::processEvents();
}

// Item colours cycle through the palette by index modulo its size.
QColor colorOf(int item)
{
    return NS_UTLib::TColor::sc_listOfColor.at(item % NS_UTLib::TColor::sc_listOfColor.size());
}

} // namespace

class TstPosAdjust : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void dragResult_data();
    void dragResult();
    void rightButtonCancels();
    void overlapNeedsCurrentItem();
    void stripes();
    void applyAtOnceVersusOk();
    void tableFollowsDrag();
    void editorsCommitOnlyChanges();
    void tableEditMovesGrid();
    void headers();
};

// Worked: Intel at byte 0 bit 6 with 4 bits covers 6 and 7, then continues into byte 1 as 8 and 9.
// Motorola at byte 1 bit 6 covers 14 and 15, then carries into byte 0 as bits 0 and 1.
void TstPosAdjust::placement_data()
{
    QTest::addColumn<bool>("motorola");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QList<int>>("bits");
    QTest::newRow("intel 0/6/4") << false << 0 << 6 << QList<int>({6, 7, 8, 9});
    QTest::newRow("motorola 1/6/4") << true << 1 << 6 << QList<int>({14, 15, 0, 1});
}

void TstPosAdjust::placement()
{
    QFETCH(bool, motorola);
    QFETCH(int, byte);
    QFETCH(int, bit);
    QFETCH(QList<int>, bits);
    Payload payload(2);
    payload.add(motorola ? EBO_MSB : EBO_LSB, byte, bit, 4);
    payload.data.hashAdjust();
    QCOMPARE(bitsOf(payload.data, 0), QSet<int>(bits.begin(), bits.end()));
    // Cell (row, column) shows absolute bit row * 8 + 7 - column.
    Payload empty(2);
    TPosAdjustDialog dialog(&payload.data);
    for (int b : bits)
        QCOMPARE(TTMGrid::getAbsPos(dialog.grid()->index(b / 8, 7 - b % 8)), b);
}

// from and to are (column, row), and each drag moves the item by the bit distance between the two
// cells. Worked: bits 0..3 grabbed at column 6 and dropped at column 4 shift up two bits to bit 2,
// and an 8-bit item moved one row down lands at byte 1 bit 0. Moving 16 bits down a row in a
// 2-byte payload, or moving bits 0..3 right past bit 0, is refused and the item stays in place.
void TstPosAdjust::dragResult_data()
{
    QTest::addColumn<bool>("motorola");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("bit");
    QTest::addColumn<int>("len");
    QTest::addColumn<QPoint>("from"); // (column, row) of the grid
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("newByte");
    QTest::addColumn<int>("newBit");
    QTest::addColumn<QString>("error");
    // Bit 8 (row 1, column 7) one column to the left.
    QTest::newRow("intel bit 7 carries up")
        << false << 2 << 0 << 7 << 2 << QPoint(7, 1) << QPoint(6, 1) << 1 << 0 << QString();
    // Bit 0 (row 0, column 7) one column to the left.
    QTest::newRow("motorola bit 7 carries down")
        << true << 2 << 1 << 7 << 2 << QPoint(7, 0) << QPoint(6, 0) << 0 << 0 << QString();
    QTest::newRow("16 bits a row down refused") << false << 2 << 0 << 0 << 16 << QPoint(3, 0) << QPoint(3, 1) << 0 << 0
                                                << QStringLiteral("Layout has excced the byte highest pos!");
    QTest::newRow("8 bits a row down") << false << 2 << 0 << 0 << 8 << QPoint(3, 0) << QPoint(3, 1) << 1 << 0
                                       << QString();
    QTest::newRow("right of bit 0 refused") << false << 2 << 0 << 0 << 4 << QPoint(5, 0) << QPoint(6, 0) << 0 << 0
                                            << QStringLiteral("Layout has excced the byte lowest pos!");
    QTest::newRow("two columns left") << false << 2 << 0 << 0 << 4 << QPoint(6, 0) << QPoint(4, 0) << 0 << 2
                                      << QString();
}

void TstPosAdjust::dragResult()
{
    QFETCH(bool, motorola);
    QFETCH(int, bytes);
    QFETCH(int, byte);
    QFETCH(int, bit);
    QFETCH(int, len);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, newByte);
    QFETCH(int, newBit);
    QFETCH(QString, error);
    Payload payload(bytes);
    payload.add(motorola ? EBO_MSB : EBO_LSB, byte, bit, len);
    TPosAdjustDialog dialog(&payload.data);
    showDialog(dialog);
    // take() is called first so the check below sees only this drag's messages.
    app()->take();
    QSignalSpy moved(dialog.grid(), &TTMGrid::sgnlPosChanged);
    drag(dialog, cellAt(dialog, from.y(), from.x()), cellAt(dialog, to.y(), to.x()));
    // Whether the drag was refused or applied, the grid ends back in its idle state.
    QCOMPARE(dialog.grid()->state(), static_cast<TMsATN*>(TATN_NONE::getInst()));
    const QStringList errors = app()->take();
    if (error.isEmpty()) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(moved.size(), 1);
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
        QCOMPARE(moved.size(), 0);
    }
    // In the refused rows the expected position equals the start, which shows nothing was written.
    QCOMPARE(payload.data.at(0)->bytePos, newByte);
    QCOMPARE(payload.data.at(0)->bitPos, newBit);
    // The grid's current cell returns to where the drag started.
    QCOMPARE(dialog.m_pTVGrid->currentIndex().row(), from.y());
    QCOMPARE(dialog.m_pTVGrid->currentIndex().column(), from.x());
}

void TstPosAdjust::rightButtonCancels()
{
    Payload payload(2);
    payload.add(EBO_LSB, 0, 0, 4);
    TPosAdjustDialog dialog(&payload.data);
    showDialog(dialog);
    QWidget* viewport = dialog.m_pTVGrid->viewport();
    // Cell (0, 7) holds bit 0, the item's first bit, and the press there starts a move.
    sendMouse(viewport, QEvent::MouseButtonPress, cellAt(dialog, 0, 7), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(dialog.grid()->state(), static_cast<TMsATN*>(TATN_MOVE::getInst()));
    sendMouse(viewport, QEvent::MouseMove, cellAt(dialog, 1, 7), Qt::NoButton, Qt::LeftButton);
    // One row down is +8, so the preview shows bits 8..11.
    QCOMPARE(TATN_MOVE::getInst()->preview(), QSet<int>({8, 9, 10, 11}));
    sendMouse(viewport, QEvent::MouseButtonPress, cellAt(dialog, 1, 7), Qt::RightButton,
              Qt::LeftButton | Qt::RightButton);
    // The right press drops the move at once; the releases that follow must not apply the preview,
    // as the unchanged 0/0 shows.
    QCOMPARE(dialog.grid()->state(), static_cast<TMsATN*>(TATN_NONE::getInst()));
    sendMouse(viewport, QEvent::MouseButtonRelease, cellAt(dialog, 1, 7), Qt::LeftButton, Qt::RightButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, cellAt(dialog, 1, 7), Qt::RightButton, Qt::NoButton);
    QCOMPARE(payload.data.at(0)->bytePos, 0);
    QCOMPARE(payload.data.at(0)->bitPos, 0);
}

void TstPosAdjust::overlapNeedsCurrentItem()
{
    Payload payload(2);
    payload.add(EBO_LSB, 0, 0, 4);
    payload.add(EBO_LSB, 0, 2, 4);
    payload.add(EBO_LSB, 1, 0, 8);
    TPosAdjustDialog dialog(&payload.data);
    showDialog(dialog);
    // Item 2 (bits 8..15) is current, which does not help at bit 3, since that bit is shared by
    // items 0 (bits 0..3) and 1 (bits 2..5).
    dialog.m_pTVPosAdjust->setCurrentIndex(2, 0);
    QCOMPARE(dialog.grid()->emphasized(), 2);
    app()->take();
    QWidget* viewport = dialog.m_pTVGrid->viewport();
    // Bit 3 is covered by items 0 and 1.
    sendMouse(viewport, QEvent::MouseButtonPress, cellAt(dialog, 0, 4), Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, cellAt(dialog, 0, 4), Qt::LeftButton, Qt::NoButton);
    const QStringList errors = app()->take();
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(QStringLiteral(
        "more than 1 item overlap,if you what to adjust the postion,please select the item on the view above as "
        "current item!")));
    QCOMPARE(dialog.grid()->state(), static_cast<TMsATN*>(TATN_NONE::getInst()));

    // Once one of the overlapping items is current, the same press drags that item.
    dialog.m_pTVPosAdjust->setCurrentIndex(1, 0);
    sendMouse(viewport, QEvent::MouseButtonPress, cellAt(dialog, 0, 4), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(dialog.grid()->state(), static_cast<TMsATN*>(TATN_MOVE::getInst()));
    QCOMPARE(TATN_MOVE::getInst()->draggedItem(), 1);
    sendMouse(viewport, QEvent::MouseButtonRelease, cellAt(dialog, 0, 4), Qt::LeftButton, Qt::NoButton);
    QVERIFY(app()->take().isEmpty());
}

void TstPosAdjust::stripes()
{
    Payload payload(2);
    payload.add(EBO_LSB, 0, 0, 4); // bits 0..3
    payload.add(EBO_LSB, 0, 1, 4); // bits 1..4
    payload.add(EBO_LSB, 0, 2, 4); // bits 2..5
    TPosAdjustDialog dialog(&payload.data);
    showDialog(dialog);
    TTMGrid* grid = dialog.grid();
    // Paints one cell through the grid's paint() into a 30×30 white image, with no view involved,
    // so colours can be read exactly.
    auto paintCell = [&](int absBit) {
        QImage image(30, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 30, 30);
        grid->paint(&painter, option, grid->index(absBit / 8, 7 - absBit % 8));
        return image;
    };
    // Bit 2: three stripes of 10 rows, in ascending item order.
    QImage three = paintCell(2);
    for (int l = 0; l < 3; ++l)
        QCOMPARE(three.pixelColor(3, l * 10 + 5), colorOf(l));

    // Drag item 1 (current in the table, grabbed at bit 4 which it shares with
    // item 2) one row down: its stripe stays empty, the preview cells carry
    // the raised frame.
    dialog.m_pTVPosAdjust->setCurrentIndex(1, 0);
    app()->take();
    QWidget* viewport = grid->view()->viewport();
    // Cell (0, 3) is bit 4 and cell (1, 3) is bit 12, a shift of +8, so item 1 moves from 1..4 to
    // 9..12.
    sendMouse(viewport, QEvent::MouseButtonPress, cellAt(dialog, 0, 3), Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, cellAt(dialog, 1, 3), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(grid->state(), static_cast<TMsATN*>(TATN_MOVE::getInst()));
    QCOMPARE(TATN_MOVE::getInst()->draggedItem(), 1);
    QVERIFY(app()->take().isEmpty());
    three = paintCell(2);
    QCOMPARE(three.pixelColor(3, 5), colorOf(0));
    QCOMPARE(three.pixelColor(3, 15), QColor(Qt::white));
    QCOMPARE(three.pixelColor(3, 25), colorOf(2));
    const QImage preview = paintCell(9); // item 1 would cover 9..12
    // This is a raised frame: the left edge is the item colour lightened and the right edge the
    // same colour darkened.
    QCOMPARE(preview.pixelColor(0, 15).rgb(), colorOf(1).lighter(150).rgb());
    QCOMPARE(preview.pixelColor(29, 15).rgb(), colorOf(1).darker(200).rgb());
    // Bit 14 lies outside the preview and stays white.
    QCOMPARE(paintCell(14).pixelColor(0, 15), QColor(Qt::white));
    sendMouse(viewport, QEvent::MouseButtonRelease, cellAt(dialog, 1, 3), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(bitsOf(payload.data, 1), QSet<int>({9, 10, 11, 12}));
    QImage gridShot = dialog.grab().toImage();
    QVERIFY(!gridShot.isNull());
}

void TstPosAdjust::applyAtOnceVersusOk()
{
    // The same drag moves an 8-bit signal from byte 0 to byte 1. With applyAtOnce the signal
    // changes during the drag; without it only accept writes it. Either way, accept leaves byte 1,
    // bit 0.
    for (bool atOnce : {true, false}) {
        Payload payload(2);
        TTestSignal* signal = payload.add(EBO_LSB, 0, 0, 8);
        payload.data.applyAtOnce = atOnce;
        TPosAdjustDialog dialog(&payload.data);
        showDialog(dialog);
        drag(dialog, cellAt(dialog, 0, 3), cellAt(dialog, 1, 3));
        QCOMPARE(signal->getBytePos(), atOnce ? 1 : 0);
        dialog.m_pTVPosAdjust->setCurrentIndex(0, 0);
        dialog.accept();
        QCOMPARE(signal->getBytePos(), 1);
        QCOMPARE(signal->getBitPos(), 0);
    }
    // Cancel writes nothing.
    Payload payload(2);
    TTestSignal* signal = payload.add(EBO_LSB, 0, 0, 8);
    TPosAdjustDialog dialog(&payload.data);
    showDialog(dialog);
    drag(dialog, cellAt(dialog, 0, 3), cellAt(dialog, 1, 3));
    // Rejecting after a drag leaves the signal at byte 0.
    dialog.reject();
    QCOMPARE(signal->getBytePos(), 0);
}

void TstPosAdjust::tableFollowsDrag()
{
    Payload payload(2);
    payload.add(EBO_LSB, 0, 0, 8);
    TPosAdjustDialog dialog(&payload.data);
    showDialog(dialog);
    QSignalSpy changed(dialog.table(), &QAbstractItemModel::dataChanged);
    drag(dialog, cellAt(dialog, 0, 3), cellAt(dialog, 1, 3));
    // One drag yields exactly one dataChanged, after which column 1 of row 0 shows byte 1.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(dialog.table()->index(0, 1).data().toInt(), 1);
}

void TstPosAdjust::editorsCommitOnlyChanges()
{
    Payload payload(8);
    TTestSignal* signal = payload.add(EBO_LSB, 0, 0, 40);
    TPosAdjustDialog dialog(&payload.data);
    TTMPosAdjust* table = dialog.table();
    TIDPosAdjust delegate(nullptr);
    QSignalSpy notified(table, &TTMPosAdjust::sgnlChgNotify);
    QStyleOptionViewItem option;

    // Opening and closing the length cell of a 40-bit signal keeps 40.
    const QModelIndex lenCell = table->index(0, 3);
    std::unique_ptr<QWidget> editor(delegate.createEditor(nullptr, option, lenCell));
    delegate.setEditorData(editor.get(), lenCell);
    // For a 40-bit item the length editor shows 32, yet committing it untouched keeps 40 and
    // announces nothing; only a value changed in the editor is written.
    QCOMPARE(static_cast<QSpinBox*>(editor.get())->value(), 32);
    delegate.setModelData(editor.get(), table, lenCell);
    QCOMPARE(payload.data.at(0)->len, 40);
    QCOMPARE(notified.size(), 0);
    // Accepting writes the unchanged 40 to the signal.
    dialog.accept();
    QCOMPARE(signal->getLen(), 40);

    // A changed value is committed and announced.
    static_cast<QSpinBox*>(editor.get())->setValue(12);
    delegate.setModelData(editor.get(), table, lenCell);
    QCOMPARE(payload.data.at(0)->len, 12);
    // A changed length is written and sgnlChgNotify fires once.
    QCOMPARE(notified.size(), 1);

    const QModelIndex nameCell = table->index(0, 0);
    std::unique_ptr<QWidget> line(delegate.createEditor(nullptr, option, nameCell));
    delegate.setEditorData(line.get(), nameCell);
    static_cast<QLineEdit*>(line.get())->setText(QStringLiteral("  speed "));
    delegate.setModelData(line.get(), table, nameCell);
    // The name is trimmed before it is stored. The notification count stays at 1, so the rename is
    // not announced through sgnlChgNotify.
    QCOMPARE(payload.data.at(0)->name, QStringLiteral("speed"));
    QCOMPARE(notified.size(), 1);
}

void TstPosAdjust::tableEditMovesGrid()
{
    Payload payload(2);
    payload.add(EBO_LSB, 0, 0, 4);
    TPosAdjustDialog dialog(&payload.data);
    // Writing 1 into the byte column with EditRole moves bits 0..3 to 8..11; the same write with
    // DisplayRole is refused.
    QVERIFY(dialog.table()->setData(dialog.table()->index(0, 1), 1, Qt::EditRole));
    QCOMPARE(bitsOf(payload.data, 0), QSet<int>({8, 9, 10, 11}));
    QVERIFY(!dialog.table()->setData(dialog.table()->index(0, 1), 0, Qt::DisplayRole));
}

void TstPosAdjust::headers()
{
    Payload payload(3);
    payload.add(EBO_LSB, 0, 0, 4);
    payload.data.byteLengthFixed = true;
    TPosAdjustDialog dialog(&payload.data);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Item pos adjust"));
    // With a fixed byte length, the byte count spin box is disabled.
    QVERIFY(!dialog.m_pSBLenByte->isEnabled());
    TTMGrid* grid = dialog.grid();
    QCOMPARE(grid->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("byte 0"));
    QCOMPARE(grid->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("bit 7"));
    QSignalSpy headerChanged(grid, &QAbstractItemModel::headerDataChanged);
    // One-based numbering shifts every row label up by one and is announced by a single
    // headerDataChanged.
    grid->setBytePosZeroBasing(false);
    QCOMPARE(headerChanged.size(), 1);
    QCOMPARE(grid->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("byte 1"));
    QCOMPARE(grid->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("byte 3"));
    QCOMPARE(dialog.table()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("BytePos(0~1023"));
    // The table's row header is drawn in its item's colour.
    QCOMPARE(dialog.table()->headerData(0, Qt::Vertical, Qt::ForegroundRole).value<QColor>(), colorOf(0));
    // slotLenByte resizes the grid to the given number of byte rows.
    dialog.slotLenByte(5);
    QCOMPARE(grid->rowCount(), 5);
}

int main(int argc, char** argv)
{
    // The application object must exist before the tests run, since app() and the dialogs depend
    // on it.
    TCatchApp application(argc, argv, 0, QStringLiteral("posadjust"));
    TstPosAdjust test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_posadjust.moc"
