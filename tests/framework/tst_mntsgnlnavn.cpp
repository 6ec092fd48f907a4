// The oscilloscope view's curve navigator and property panel: rows and their
// values, the current curve, look-up, deletion requests, the range boxes with
// and without Ctrl, moving, zooming and fitting a curve, and the panel's
// form.

#include <gvxclass/mntsgnlnavn.h>
#include <gvxclass/mntsgnlproperty.h>

#include <QSignalSpy>
#include <QtTest>

#include "catchapp.h"
#include "headertitles.h"
#include "oscviewfixture.h"
#include "paintcounter.h"

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

// A navigator that follows its model, as the view wires it.
struct RNavi : TOscDataObserver
{
    // The navigator is initialised over the model before the fixture registers as the model's
    // observer, so notifications are only forwarded to a navigator that already has its model.
    RNavi()
        : data(100, true)
    {
        navi.init(&data);
        data.appendObserver(this);
    }
    // Unregistering runs in the destructor body, before the members are destroyed, so the model
    // never calls back into a fixture whose navigator is gone.
    ~RNavi() override { data.removeObserver(this); }
    // Each override hands the model's notification to the navigator method of the same name, which
    // is how rows follow appended, changed and adjusted curves and the running state.
    void append(RMntdata* curve) override { navi.append(curve); }
    void update(RMntdata const* curve) override { navi.update(curve); }
    void adjust() override { navi.adjust(); }
    void start() override { navi.start(); }
    void stop() override { navi.stop(); }

    // Declared before the navigator, so the model is built first and destroyed last.
    TOscData data;
    TMntsgnlNavn navi;
};

// A panel on a stopped canvas over the model.
struct RPanel
{
    // The canvas is initialised and sized before the panel, because the panel is given both the
    // model and this canvas.
    RPanel()
        : data(100, true)
    {
        canvas.init(&data);
        canvas.resize(400, 300);
        panel.init(&data, &canvas);
    }
    // Records one curve named "c" with the given rows and range, stops the canvas, then makes that
    // curve the panel's current one. Tests call this before they touch the panel's widgets.
    void record(QList<QList<double>> const& rows, double min, double max)
    {
        recordSteps(data, {QStringLiteral("c")}, rows, min, max);
        canvas.stop();
        panel.setMntdataCRT(data.curve(0));
    }
    // The first curve is the one that record created.
    RMntdata* curve() const { return data.curve(0); }

    TOscData data;
    TMntsgnlView canvas;
    TMntsgnlProperty panel;
};

} // namespace

class TstMntsgnlNavn : public QObject
{
    Q_OBJECT

private slots:
    // Registering the pointer type lets QSignalSpy keep signal arguments of that type, so tests
    // can read them back with value<RMntdata const*>().
    void initTestCase() { qRegisterMetaType<RMntdata const*>(); }
    void unnamedCurveIsNamedByItsRow();
    void siblingOnDelete_data();
    void siblingOnDelete();
    void lookup_data();
    void lookup();
    void cursorColumnsWithoutValue();
    void curveNotDrawnHasNoRow();
    void channelsApart();
    void deleteKey();
    void toggleAndNewestColumn();
    void changedValuePaintsItsCellOnly();
    void titlesWhole_data();
    void titlesWhole();

    void maximumBelowMinimumIsReverted();
    void ctrlShiftsTheRange();
    void moveCurveUp_data();
    void moveCurveUp();
    void expandAndNarrow();
    void fillCanvasTwice();
    void findMinmaxPutsTheCursors();
    void nullCurveKeepsTheWidgets();
    void formDefaults();
    void rangeBoxesShowWholeValues_data();
    void rangeBoxesShowWholeValues();
};

// The third curve has an empty name, so its row takes the name "channel-#3" from its 1-based
// position, and its text is drawn in the curve's colour.
void TstMntsgnlNavn::unnamedCurveIsNamedByItsRow()
{
    RNavi fixture;
    fixture.data.append(QStringLiteral("a"), 0, 1);
    fixture.data.append(QStringLiteral("b"), 0, 1);
    fixture.data.append(QString(), 0, 1)->color = Qt::darkRed;
    fixture.navi.frshAllColor();
    QCOMPARE(fixture.navi.topLevelItemCount(), 3);
    QCOMPARE(fixture.navi.rowItem(2)->text(0), QStringLiteral("channel-#3"));
    QCOMPARE(fixture.navi.rowItem(2)->foreground(0).color(), QColor(Qt::darkRed));
    // The new row became current.
    QCOMPARE(fixture.navi.currentRow(), fixture.navi.rowItem(2));
    QCOMPARE(fixture.navi.headerItem()->text(TMntsgnlNavn::COL_DATA2), QStringLiteral("data2"));
    QVERIFY(fixture.navi.isColumnHidden(TMntsgnlNavn::COL_NEWEST));
}

// The expected sibling depends on where the deleted row is. Deleting index 3 of four gives 2, the
// row before it. Deleting index 1 gives 1, the row that moves up into its place. Deleting the only
// row gives -1, meaning there is none.
void TstMntsgnlNavn::siblingOnDelete_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("sibling");
    QTest::newRow("last of four") << 4 << 3 << 2;
    QTest::newRow("second of four") << 4 << 1 << 1;
    QTest::newRow("only row") << 1 << 0 << -1;
}

void TstMntsgnlNavn::siblingOnDelete()
{
    QFETCH(int, rows);
    QFETCH(int, deleted);
    QFETCH(int, sibling);
    RNavi fixture;
    for (int i = 0; i < rows; ++i)
        fixture.data.append(QStringLiteral("c%1").arg(i), 0, 1);
    RMntdata* curve = fixture.data.curve(deleted);
    // The sibling is asked for while the curve is still in the model; after removal that index
    // must name the curve now at that position.
    QCOMPARE(fixture.navi.siblingIndexOnDel(curve), sibling);
    fixture.data.remove(curve);
    QCOMPARE(fixture.navi.topLevelItemCount(), rows - 1);
    fixture.navi.select(sibling);
    if (sibling >= 0)
        QCOMPARE(fixture.navi.currentRow()->getMntdata(), fixture.data.curve(sibling));
    else
        QVERIFY(!fixture.navi.currentRow());
}

// "spd" finds "VehSPD" regardless of case. "wheel*front" needs the wildcard to cover "Spd ". When
// nothing matches, including the empty text, the row selected beforehand (row 0) stays current.
void TstMntsgnlNavn::lookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::newRow("any case") << "spd" << 1;
    QTest::newRow("wildcards inside") << "wheel*front" << 2;
    QTest::newRow("no match") << "rpm" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TstMntsgnlNavn::lookup()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    RNavi fixture;
    for (char const* name : {"Engine", "VehSPD", "WheelSpd front"})
        fixture.data.append(QLatin1String(name), 0, 1);
    // Row 0 is selected before the spy exists, so that selection's signal is not counted.
    fixture.navi.select(0);
    QSignalSpy current(&fixture.navi, &TMntsgnlNavn::sgnlCurrentMntdataChangedNotify);
    fixture.navi.lookup(text);
    QCOMPARE(fixture.navi.currentRow(), fixture.navi.rowItem(row));
    // A signal is expected only when the current row actually changes. Since a miss leaves row 0
    // current, the count is 0 for row 0.
    QCOMPARE(current.count(), row == 0 ? 0 : 1);
}

void TstMntsgnlNavn::cursorColumnsWithoutValue()
{
    RNavi fixture;
    // A NaN marks a step at which "late" has no value.
    const double none = qQNaN();
    recordSteps(fixture.data, {QStringLiteral("early"), QStringLiteral("late")},
                {{1.5, none}, {2.5, none}, {3.5, 7.25}, {4.5, 8.5}});
    // The expected texts match the first and fourth recorded rows. For "early" the difference is
    // 4.50 - 1.50 = 3.00, and the minimum and maximum of 1.50..4.50 appear. "late" has no value at
    // the first step, so its first cursor and difference cells stay empty.
    fixture.navi.frshValue(0, 3, 3);
    TMntsgnlNavn::Titem* early = fixture.navi.rowItem(0);
    TMntsgnlNavn::Titem* late = fixture.navi.rowItem(1);
    QCOMPARE(early->text(TMntsgnlNavn::COL_DATA1), QStringLiteral("1.50"));
    QCOMPARE(early->text(TMntsgnlNavn::COL_DATA2), QStringLiteral("4.50"));
    QCOMPARE(early->text(TMntsgnlNavn::COL_DIFF), QStringLiteral("3.00"));
    QCOMPARE(early->text(TMntsgnlNavn::COL_MIN), QStringLiteral("1.50"));
    QCOMPARE(early->text(TMntsgnlNavn::COL_MAX), QStringLiteral("4.50"));
    QCOMPARE(late->text(TMntsgnlNavn::COL_DATA1), QString());
    QCOMPARE(late->text(TMntsgnlNavn::COL_DIFF), QString());
    QCOMPARE(late->text(TMntsgnlNavn::COL_DATA2), QStringLiteral("8.50"));
    // Not working: the newest column keeps its text.
    QCOMPARE(late->text(TMntsgnlNavn::COL_NEWEST), QString());
}

void TstMntsgnlNavn::curveNotDrawnHasNoRow()
{
    RNavi fixture;
    fixture.data.append(QStringLiteral("a"), 0, 1);
    // Curve "b" is not drawn, so after adjust only "a" and "c" get rows, and "c" moves up to row
    // 1.
    fixture.data.append(QStringLiteral("b"), 0, 1)->drawing = false;
    fixture.data.append(QStringLiteral("c"), 0, 1);
    QSignalSpy current(&fixture.navi, &TMntsgnlNavn::sgnlCurrentMntdataChangedNotify);
    fixture.navi.adjust();
    QCOMPARE(fixture.navi.topLevelItemCount(), 2);
    QCOMPARE(fixture.navi.rowItem(1)->text(0), QStringLiteral("c"));
    // Adjust makes the first drawn curve current, which emits exactly one change.
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.at(0).at(0).value<RMntdata const*>(), fixture.data.curve(0));
    // Calling the navigator directly for the undrawn curve adds no row and emits nothing more.
    fixture.navi.append(fixture.data.curve(1));
    fixture.navi.update(fixture.data.curve(1));
    QCOMPARE(fixture.navi.topLevelItemCount(), 2);
    QCOMPARE(current.count(), 1);
}

// Curves of one name on several channels are named apart by their
// channels, as the data file and the text form head them, also when the
// second one comes later or a curve's channel changes.
void TstMntsgnlNavn::channelsApart()
{
    RNavi fixture;
    // Collects the flag column text of every row, top to bottom.
    auto const titles = [&fixture]() {
        QStringList shown;
        for (int row = 0; row < fixture.navi.topLevelItemCount(); ++row)
            shown << fixture.navi.rowItem(row)->text(TMntsgnlNavn::COL_FLAG);
        return shown;
    };
    // A producer sets the channel once the curve is added, then tells.
    auto const add = [&fixture](char const* name, char const* channel) {
        RMntdata* curve = fixture.data.append(QLatin1String(name), 0, 1);
        curve->channel = QLatin1String(channel);
        fixture.data.update(curve);
        return curve;
    };
    add("Speed", "CAN 1");
    add("Temp", "CAN 1");
    // Each name occurs once, so no channel is added to either title.
    QCOMPARE(titles(), (QStringList{"Speed", "Temp"}));
    RMntdata* second = add("Speed", "CAN 2");
    // Once "Speed" exists on two channels, both of its rows gain their channel in parentheses;
    // "Temp" stays bare.
    QCOMPARE(titles(), (QStringList{"Speed (CAN 1)", "Temp", "Speed (CAN 2)"}));
    // The look-up finds a curve by its channel too.
    fixture.navi.lookup(QStringLiteral("can 1)"));
    QCOMPARE(fixture.navi.currentRow(), fixture.navi.rowItem(0));
    QVERIFY(fixture.navi.selectCurve(second));
    QCOMPARE(fixture.navi.currentRow(), fixture.navi.rowItem(2));
    // With both "Speed" curves on the same channel, the channel no longer tells them apart, so
    // both titles lose it.
    second->channel = QStringLiteral("CAN 1");
    fixture.data.update(second);
    QCOMPARE(titles(), (QStringList{"Speed", "Temp", "Speed"}));
    // Renamed to "Temp" on another channel, the second curve now shares a name with "Temp", so
    // those two carry channels and "Speed" is bare again.
    second->name = QStringLiteral("Temp");
    second->channel = QStringLiteral("CAN 2");
    fixture.data.update(second);
    QCOMPARE(titles(), (QStringList{"Speed", "Temp (CAN 1)", "Temp (CAN 2)"}));
    fixture.data.remove(second);
    QCOMPARE(titles(), (QStringList{"Speed", "Temp"}));
}

void TstMntsgnlNavn::deleteKey()
{
    RNavi fixture;
    QSignalSpy removal(&fixture.navi, &TMntsgnlNavn::sgnlRmvRequest);
    // Delete with no rows requests nothing.
    QTest::keyClick(&fixture.navi, Qt::Key_Delete);
    QCOMPARE(removal.count(), 0);
    fixture.data.append(QStringLiteral("a"), 0, 1);
    // Down makes the only row current, so the following Delete has a curve to request.
    QTest::keyClick(&fixture.navi, Qt::Key_Down);
    QTest::keyClick(&fixture.navi, Qt::Key_Delete);
    QCOMPARE(removal.count(), 1);
    // The request carries the current row's curve.
    QCOMPARE(removal.at(0).at(0).value<RMntdata const*>(), fixture.data.curve(0));
}

void TstMntsgnlNavn::changedValuePaintsItsCellOnly()
{
    // As in the view: the list on a panel, under the suite's kind of style
    // sheet (which takes the list's ground from its viewport).
    QWidget panel;
    // The sheet gives the list a white ground and a border, as the suite's sheets do.
    panel.setStyleSheet(QStringLiteral("QAbstractItemView { background-color: white; border: 1px solid gray; }"));
    RNavi fixture;
    fixture.navi.setParent(&panel);
    fixture.navi.setGeometry(10, 10, 400, 200);
    panel.resize(420, 220);
    fixture.data.append(QStringLiteral("a"), 0, 100);
    fixture.data.append(QStringLiteral("b"), 0, 100);
    // Three steps, each with values 0, 1 and 2 for both curves, at times 1000, 2000 and 3000.
    fixture.data.start();
    for (int i = 0; i < 3; ++i) {
        fixture.data.curve(0)->update(i);
        fixture.data.curve(1)->update(i);
        fixture.data.forward(quint64(i + 1) * 1000);
    }
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The first refresh and its paints happen before the counters exist, so only the paints caused
    // by the change below are counted.
    fixture.navi.frshValue(0, 1, 2);
    QCoreApplication::processEvents();
    PaintCounter beneath(&panel);
    PaintCounter list(fixture.navi.viewport());
    // Only curve "a" gets a new value, 50 at time 4000, so only its cells have new text.
    fixture.data.curve(0)->update(50);
    fixture.data.forward(4000);
    fixture.navi.frshValue(0, 1, 3);
    QCoreApplication::processEvents();
    QCOMPARE(fixture.navi.rowItem(0)->text(TMntsgnlNavn::COL_NEWEST), QStringLiteral("50.00"));
    // The list repainted the changed cells; nothing beneath it was painted.
    QVERIFY(list.count > 0);
    QCOMPARE(beneath.count, 0);
    // The ground the style sheet gives the list is there, beside the rows too.
    QImage const shot = fixture.navi.viewport()->grab().toImage();
    // Two rows fill only the top of the 200-pixel list, so the pixel near the viewport's
    // bottom-right corner lies beside the rows and must show the sheet's white.
    QCOMPARE(shot.pixelColor(shot.width() - 2, shot.height() - 2), QColor(Qt::white));
}

void TstMntsgnlNavn::toggleAndNewestColumn()
{
    RNavi fixture;
    fixture.data.append(QStringLiteral("a"), 0, 1);
    // Hiding the current curve greys the background of column 3 of its row.
    fixture.navi.toggleVisibilityCurrent();
    QVERIFY(!fixture.data.curve(0)->visible);
    QCOMPARE(fixture.navi.rowItem(0)->background(3).color(), QColor(Qt::gray));
    fixture.data.start();
    // Starting the model shows the newest column, and the first cursor cell stays empty while
    // running.
    QVERIFY(!fixture.navi.isColumnHidden(TMntsgnlNavn::COL_NEWEST));
    QCOMPARE(fixture.navi.rowItem(0)->text(TMntsgnlNavn::COL_DATA1), QString());
    // Freezing hides the newest column even while running. Stopping afterwards leaves it hidden.
    fixture.navi.freeze(true);
    QVERIFY(fixture.navi.isColumnHidden(TMntsgnlNavn::COL_NEWEST));
    fixture.navi.freeze(false);
    fixture.data.stop();
    QVERIFY(fixture.navi.isColumnHidden(TMntsgnlNavn::COL_NEWEST));
}

void TstMntsgnlNavn::titlesWhole_data()
{
    QTest::addColumn<bool>("styleSheet");
    QTest::newRow("plain style") << false;
    QTest::newRow("programs' style sheet") << true;
}

// While running no column title is cut, the bold "newest" among them.
void TstMntsgnlNavn::titlesWhole()
{
    QFETCH(bool, styleSheet);
    QVERIFY(useProgramStyleSheet(styleSheet));
    RNavi fixture;
    fixture.data.append(QStringLiteral("a"), 0, 1);
    fixture.data.start();
    fixture.navi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.navi));
    // Titles are read while running, since only then is the bold newest column shown.
    QStringList const cut = cutTitles(fixture.navi.header());
    fixture.data.stop();
    // The sheet is reset before the comparison, so a failed row does not leave it set for the next
    // one.
    useProgramStyleSheet(false);
    QCOMPARE(cut, QStringList());
}

void TstMntsgnlNavn::maximumBelowMinimumIsReverted()
{
    RPanel fixture;
    fixture.record(rampOf(3), -100, 100);
    QSignalSpy changed(&fixture.panel, &TMntsgnlProperty::sgnlMntdataCRTpropertyChangedNotify);
    // -150 is below the minimum of -100, so the box reverts to 100, the curve keeps it, and no
    // change is announced.
    fixture.panel.m_pSBMax->setValue(-150);
    QCOMPARE(fixture.curve()->max, 100.0);
    QCOMPARE(fixture.panel.m_pSBMax->value(), 100.0);
    QCOMPARE(changed.count(), 0);
    // A minimum of 100 equals the maximum and is refused in the same way, so a minimum must stay
    // below the maximum.
    fixture.panel.m_pSBMin->setValue(100);
    QCOMPARE(fixture.curve()->min, -100.0);
    QCOMPARE(fixture.panel.m_pSBMin->value(), -100.0);
    QCOMPARE(changed.count(), 0);
    fixture.panel.m_pSBMax->setValue(50);
    QCOMPARE(fixture.curve()->max, 50.0);
    QCOMPARE(changed.count(), 1);
}

void TstMntsgnlNavn::ctrlShiftsTheRange()
{
    RPanel fixture;
    fixture.record(rampOf(3), -100, 100);
    QTest::keyPress(fixture.panel.m_pSBMax, Qt::Key_Control, Qt::ControlModifier);
    // This checks that the press reached the application's modifier state, which the spin box
    // change is judged by.
    QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::ControlModifier);
    fixture.panel.m_pSBMax->setValue(101);
    QTest::keyRelease(fixture.panel.m_pSBMax, Qt::Key_Control, Qt::NoModifier);
    QCOMPARE(fixture.curve()->max, 101.0);
    // With Ctrl, raising the maximum from 100 to 101 moves the minimum by the same +1, from -100
    // to -99, keeping the width of 200.
    QCOMPARE(fixture.curve()->min, -99.0);
    QCOMPARE(fixture.panel.m_pSBMin->value(), -99.0);
    // Without Ctrl only the maximum moves.
    fixture.panel.m_pSBMax->setValue(120);
    QCOMPARE(fixture.curve()->min, -99.0);
}

void TstMntsgnlNavn::moveCurveUp_data()
{
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("dy");
    // A range of 200 moves by a twentieth, 10. A range of 0.01 would move by 0.0005, which is
    // below the two shown decimals, so it moves by 0.01 instead. Moving up lowers both ends.
    QTest::newRow("a twentieth") << 100.0 << -100.0 << -10.0;
    QTest::newRow("at least the last decimal") << 0.01 << 0.0 << -0.01;
}

void TstMntsgnlNavn::moveCurveUp()
{
    QFETCH(double, max);
    QFETCH(double, min);
    QFETCH(double, dy);
    RPanel fixture;
    fixture.record(rampOf(3), min, max);
    QSignalSpy repaint(&fixture.panel, &TMntsgnlProperty::sgnlFrshDisplay);
    // One click shifts both ends by dy and asks once for a repaint; the down button undoes it
    // exactly.
    fixture.panel.m_pBNCurveMoveUp->click();
    QCOMPARE(fixture.curve()->max, max + dy);
    QCOMPARE(fixture.curve()->min, min + dy);
    QCOMPARE(repaint.count(), 1);
    fixture.panel.m_pBNCurveMoveDown->click();
    QCOMPARE(fixture.curve()->max, max);
    QCOMPARE(fixture.curve()->min, min);
}

void TstMntsgnlNavn::expandAndNarrow()
{
    RPanel fixture;
    fixture.record({{50}, {60}, {70}}, -100, 100);
    fixture.panel.m_pBNCurveExpand->click();
    // Expanding takes 20, a tenth of 200, from the range: 15 off the bottom and 5 off the top.
    QCOMPARE(fixture.curve()->min, -85.0);
    QCOMPARE(fixture.curve()->max, 95.0);
    // Narrowing from the new range widens it by a tenth of it again.
    fixture.panel.slotCurveNarrow();
    // From the width of 180, narrowing adds 18 in the same three-to-one split: 13.5 below and 4.5
    // above.
    QCOMPARE(fixture.curve()->min, -85.0 - 13.5);
    QCOMPARE(fixture.curve()->max, 95.0 + 4.5);
}

void TstMntsgnlNavn::fillCanvasTwice()
{
    RPanel fixture;
    fixture.record({{10}, {50}, {30}}, 100, 200);
    fixture.panel.fillCanvas();
    // The maximum 50 is refused against the old minimum, the minimum taken.
    QCOMPARE(fixture.curve()->max, 200.0);
    QCOMPARE(fixture.curve()->min, 10.0);
    // The minimum is now 10, so the maximum of 50 is accepted this time.
    fixture.panel.fillCanvas();
    QCOMPARE(fixture.curve()->max, 50.0);
    QCOMPARE(fixture.curve()->min, 10.0);
}

void TstMntsgnlNavn::findMinmaxPutsTheCursors()
{
    RPanel fixture;
    fixture.record({{10}, {50}, {5}, {50}}, 0, 100);
    QSignalSpy index(&fixture.canvas, &TMntsgnlView::sgnlFrshIndex);
    fixture.panel.findMinmax();
    // The first maximum, 50, is at step 1 and goes to cursor A. The minimum, 5, is at step 2 and
    // goes to cursor B; the canvas announces an index twice.
    QCOMPARE(fixture.canvas.axisX().cursorA, 1);
    QCOMPARE(fixture.canvas.axisX().cursorB, 2);
    QCOMPARE(index.count(), 2);
}

void TstMntsgnlNavn::nullCurveKeepsTheWidgets()
{
    RPanel fixture;
    fixture.record(rampOf(3), -20, 30);
    fixture.curve()->thickness = 4;
    // Setting the curve again makes the panel read the new thickness of 4.
    fixture.panel.setMntdataCRT(fixture.curve());
    // Without a curve the boxes keep showing the last curve's values.
    fixture.panel.setMntdataCRT(nullptr);
    QCOMPARE(fixture.panel.m_pSBMax->value(), 30.0);
    QCOMPARE(fixture.panel.m_pSBMin->value(), -20.0);
    QCOMPARE(fixture.panel.m_pSBThickness->value(), 4);
    // Nothing is written anywhere without a curve.
    fixture.panel.m_pSBThickness->setValue(7);
    fixture.panel.slotMoveCurveUp();
    fixture.panel.fillCanvas();
    QCOMPARE(fixture.curve()->thickness, 4);
    QCOMPARE(fixture.curve()->max, 30.0);
}

void TstMntsgnlNavn::formDefaults()
{
    TMntsgnlProperty panel;
    QCOMPARE(panel.objectName(), QStringLiteral("UIMntsgnlProperty"));
    // The decimals box shows its prefix and the loss limit box its " ms" suffix.
    QCOMPARE(panel.m_pSBDecimals->text(), QStringLiteral("decimals:2"));
    QCOMPARE(panel.m_pSBPacklostLimitter->text(), QStringLiteral("50 ms"));
    QCOMPARE(panel.m_pSBThickness->value(), 1);
    QCOMPARE(panel.m_pSBPacklostLimitter->minimum(), 5);
    QCOMPARE(panel.m_pSBPacklostLimitter->maximum(), 10000);
    QCOMPARE(panel.m_pSBThickness->minimum(), 1);
    QCOMPARE(panel.m_pSBThickness->maximum(), 20);
    QCOMPARE(panel.m_pSBMin->decimals(), 2);
    QCOMPARE(panel.m_pSBMax->maximum(), 99999999.99);
    QVERIFY(!panel.m_pBNCurveExpand->icon().isNull());
    QVERIFY(!panel.m_pBNCurveNarrow->icon().isNull());
    QWidget named;
    named.setObjectName(QStringLiteral("mine"));
    // Applying the form to another widget keeps that widget's own object name.
    Ui::UIMntsgnlProperty form;
    form.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("mine"));
}

void TstMntsgnlNavn::rangeBoxesShowWholeValues_data()
{
    QTest::addColumn<bool>("styleSheet");
    QTest::newRow("plain style") << false;
    QTest::newRow("programs' style sheet") << true;
}

// The range of a 16-bit value with three decimals shows whole in both
// range boxes of the panel at its own size.
void TstMntsgnlNavn::rangeBoxesShowWholeValues()
{
    QFETCH(bool, styleSheet);
    QVERIFY(useProgramStyleSheet(styleSheet));
    RPanel fixture;
    // -65535..65535 with three decimals is the widest text the boxes must fit, such as
    // "65535.000".
    fixture.record(rampOf(3), -65535, 65535);
    fixture.curve()->decimals = 3;
    fixture.panel.setMntdataCRT(fixture.curve());
    fixture.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.panel));
    QStringList cut;
    for (QDoubleSpinBox* box : {fixture.panel.m_pSBMax, fixture.panel.m_pSBMin}) {
        // The check runs on each spin box's line edit, and the texts of any cut boxes are
        // collected so a failure shows them.
        if (!showsWholeText(box->findChild<QLineEdit*>()))
            cut << box->text();
    }
    // The sheet is reset before the comparisons, so a failure does not carry it into the next row.
    useProgramStyleSheet(false);
    QCOMPARE(fixture.panel.m_pSBMax->text(), QStringLiteral("65535.000"));
    QCOMPARE(cut, QStringList());
}

int main(int argc, char** argv)
{
    // The application object is built before the test runs, and qExec runs every private slot with
    // the command-line arguments.
    TCatchApp application(argc, argv, 0, QStringLiteral("mntsgnlnavn"));
    TstMntsgnlNavn test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mntsgnlnavn.moc"
