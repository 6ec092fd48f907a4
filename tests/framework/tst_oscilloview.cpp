// The oscilloscope view: its form, binding and running states, the point
// slider, freezing, the curve choice, jumps and the jump dialog, the buffer
// and assist dialogs, saving and opening data files, screenshots, the
// unify-axis command, the read-only and real-time flavours, what a view
// does when it is closed, destroyed or saving fails, and Tab through it.

#include <gvxclass/oscilloview.h>
#include <gvxclass/oscunifyaxisy.h>
#include <gvxclass/visibility.h>
#include <gvxclass/workspace.h>
#include <quillon/conversions.h>

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "catchapp.h"
#include "modalhelper.h"
#include "oscviewfixture.h"
#include "paintcounter.h"

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

// Answers the confirmations as scripted and counts them.
class TConfirmApp : public TCatchApp
{
public:
    using TCatchApp::TCatchApp;
    // Records every message in the order asked and answers from the front of the scripted queue.
    // Once the queue is empty it answers false, so a confirmation no test scripted is declined.
    // The parent widget is ignored.
    bool showCfmMsg(QString const& message, QWidget*) override
    {
        confirmations.append(message);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    // Every confirmation text asked since the last init, oldest first; tests compare its size and
    // entries.
    QStringList confirmations;
    // One answer is consumed per confirmation, front first; an answer left over is cleared by init
    // before the next test.
    QList<bool> answers;
};

// The cast is unchecked and holds only because main constructs a TConfirmApp before any test runs.
TConfirmApp* app()
{
    return static_cast<TConfirmApp*>(TApplication::inst());
}

// A real-time view that counts what the curve choice tells it.
class TCountingView : public TOscilloViewRTWorking
{
public:
    using TOscilloViewRTWorking::TOscilloViewRTWorking;
    // Each counter starts at zero for every new view and is never reset, so curveChoice can expect
    // exactly one of the two to reach 1.
    void notifyCurveDrawingEditAccepted() override { ++accepted; }
    void notifyCurveDrawingEditCanceled() override { ++canceled; }
    int accepted = 0;
    int canceled = 0;
};

// The widget must really be a QDialog; the static_cast checks nothing.
void acceptDialog(QWidget* dialog)
{
    static_cast<QDialog*>(dialog)->accept();
}

void rejectDialog(QWidget* dialog)
{
    static_cast<QDialog*>(dialog)->reject();
}

// Chooses the file in a file dialog.
std::function<void(QWidget*)> chooseFile(QString const& path)
{
    // The path is captured by value, so the handler stays valid after the caller's string is gone.
    // The qualified call with a widget and a path resolves to the two-argument helper, not to this
    // one-argument factory.
    return [path](QWidget* widget) { ::chooseFile(widget, path); };
}

// Sets the spin box of a one-number dialog and accepts it.
std::function<void(QWidget*)> enterNumber(int value, int* shown = nullptr)
{
    // When shown is given, it receives the spin box's preset before the new value overwrites it,
    // which lets a test check what the dialog proposed. If no spin box is found, QVERIFY returns
    // from this lambda only and leaves the dialog unanswered.
    return [value, shown](QWidget* dialog) {
        auto* spin = dialog->findChild<QSpinBox*>();
        QVERIFY(spin);
        if (shown)
            *shown = spin->value();
        spin->setValue(value);
        acceptDialog(dialog);
    };
}

// Selects the combo boxes' items from the top and accepts.
std::function<void(QWidget*)> choose(QList<int> const& indexes)
{
    // Indexes are applied to the boxes in the top-down order combosTopDown returns. Boxes beyond
    // the list keep their current item, while more indexes than boxes fails the check.
    return [indexes](QWidget* dialog) {
        QList<QComboBox*> const boxes = combosTopDown(dialog);
        QVERIFY(boxes.size() >= indexes.size());
        for (int i = 0; i < indexes.size(); ++i)
            boxes.at(i)->setCurrentIndex(indexes.at(i));
        acceptDialog(dialog);
    };
}

// A file that cannot be opened reads as an empty array, so a missing file compares unequal to any
// expected content instead of stopping the test.
QByteArray contentOf(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates an existing file. Tests use this to plant the contents "older", which a
// refused or failed save must leave untouched.
void writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Counts (and rejects) the modal dialogs shown while it lives.
class TModalCounter
{
public:
    // Polls every 5 ms. Each modal QDialog found is counted and rejected, so a dialog that should
    // not appear cannot block the test. Modal widgets that are not QDialogs are skipped. The timer
    // is a member, so it is destroyed with the counter and the lambda capturing this never runs
    // afterwards.
    TModalCounter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                dialog->reject();
            }
        });
        m_timer.start(5);
    }
    // Tests wait about 30 ms after the commands under check, which spans several polls, before
    // reading this.
    int shown = 0;

private:
    QTimer m_timer;
};

// A stopped model with one curve of n steps, step i taking the value i.
struct RRamp
{
    // The view is bound only after the steps are recorded, so it starts on a stopped model that
    // already holds n points. The resize gives the view a fixed starting size for the tests that
    // paint, save or jump.
    explicit RRamp(int n, int capacity = 65530)
        : data(capacity, true)
    {
        recordSteps(data, {QStringLiteral("ramp")}, rampOf(n), 0, 1000);
        view.initOscData(&data);
        view.resize(800, 500);
    }
    // handleClosing runs before either member is destroyed. The view is declared after the data,
    // so it is also destroyed first and never outlives its model.
    ~RRamp() { view.handleClosing(); }
    // A live reference into the canvas's X axis. Tests read firstIndex, pointsPerGrid and cursorB
    // through it after each command.
    TMntsgnlView::RAxisParameterX& axis() { return view.m_pMntsgnlView->axisX(); }

    TOscData data;
    TCountingView view;
};

} // namespace

// Each private slot is one test. QtTest calls init before every test, and a slot named with _data
// feeds rows to the slot of the same name without it.
class TstOscilloView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void formDefaults();
    void unboundView();
    void runningAtOnce();
    void navigatorCurrentWhileCanvasCovered();
    void slider_data();
    void slider();
    void freezeFollowsTheBuffer_data();
    void freezeFollowsTheBuffer();
    void curveChoice_data();
    void curveChoice();
    void bufferAndSaveWhileWorking();
    void contextMenu_data();
    void contextMenu();
    void jumps_data();
    void jumps();
    void cursorIndexIsOneBased();
    void timestampOutOfRangeAsksAgain();
    void sameBufferLengthOnlySetsTheType();
    void declinedLengthReturnsToTheDialog();
    void bufferUnitsRoundUp();
    void assistOptions();
    void columnDialog();
    void capitalSuffixIsCommaText();
    void nameWithoutSuffixTakesTheFilters_data();
    void nameWithoutSuffixTakesTheFilters();
    void openingByForm();
    void unifyCommandReusesTheDialog();
    void readOnlyFlavour();
    void lastCurveDeleted();
    void handleClosingStoresTheWidgets();
    void deferredPassDiesWithTheView();
    void destroyedWhileBoundDetaches();
    void emptyModelSavesAndJumpsNothing();
    void failedSaveKeepsTheOlderFile();
    void saveBound_data();
    void saveBound();
    void screenshots_data();
    void screenshots();
    void clipboardThroughTheSaveChoice();
    void tabStopsOnFields();
};

// take drains the messages an earlier test left reported, so each test's own take sees only its
// own messages. Clearing answers stops leftover scripted replies from answering the next test's
// confirmations.
void TstOscilloView::init()
{
    app()->take();
    app()->confirmations.clear();
    app()->answers.clear();
}

// Checks the form's initial values. For example, the jump rating box holds 12 entries, from "1%"
// up to a last entry whose data is 1.0, and the axis rating box holds 19, with " 1 : 1" at index
// 9.
void TstOscilloView::formDefaults()
{
    TCountingView view;
    QCOMPARE(view.objectName(), QStringLiteral("UIOscilloView"));
    QCOMPARE(view.tabWidget->tabText(view.tabWidget->currentIndex()), QStringLiteral("cursor"));
    QCOMPARE(view.tabWidget->tabText(2), QStringLiteral("zoom and scroll"));
    QCOMPARE(view.m_pSBCursorWidth->value(), 1);
    QCOMPARE(view.m_pSBCursorOpacity->value(), 100);
    QCOMPARE(view.m_pSBForwardskipPercent->value(), 70);
    QCOMPARE(view.m_pSBForwardskipPercent->text(), QStringLiteral("stable screen percent 70 %"));
    QCOMPARE(view.m_pBNAdjust->size(), QSize(24, 24));
    QCOMPARE(view.m_pCBJmpRating->count(), 12);
    QCOMPARE(view.m_pCBJmpRating->itemText(0), QStringLiteral("1%"));
    QCOMPARE(view.m_pCBJmpRating->itemData(11).toDouble(), 1.0);
    QCOMPARE(view.m_pCBAxisRating->count(), 19);
    QCOMPARE(view.m_pCBAxisRating->itemText(9), QStringLiteral(" 1 : 1"));
    QCOMPARE(view.m_pCBAxisRating->itemData(18).toInt(), 100);
    QCOMPARE(view.m_pCBCursorStyle->itemData(4).toInt(), 5);
    QCOMPARE(view.m_pCBAxisDisplayMethodX->itemText(2), QStringLiteral("RTC)"));
    QVERIFY(!view.m_pBNFrzDisplay->isEnabled());
    // Eight entries, four separators and the two submenus.
    QCOMPARE(view.curveMenu()->actions().size(), 13);

    // setupUi is run on a widget that already has a name, to show the form keeps that name instead
    // of imposing its own.
    QWidget named;
    named.setObjectName(QStringLiteral("mine"));
    Ui::UIOscilloView form;
    form.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("mine"));
}

// A view that initOscData never bound to a model: no curves, and the add and delete buttons stay
// off.
void TstOscilloView::unboundView()
{
    TCountingView view;
    // Runs the pass the constructor posts, so the states checked below are the ones left after it.
    QCoreApplication::processEvents();
    QCOMPARE(view.getCurveCount(), 0);
    QCOMPARE(view.maxAvailCount(), 0);
    QVERIFY(view.m_pBNAdjust->isEnabled());
    QVERIFY(!view.m_pBNAdd->isEnabled());
    QVERIFY(!view.m_pBNDel->isEnabled());
    QCOMPARE(view.m_pMntsgnlNavn->topLevelItemCount(), 0);
    // Commands on no model do nothing.
    view.jmping(1.0, OSC_JMP_RIGHT);
    view.slotJmping();
    view.autoColorAdjust();
    view.diffAxisY();
    view.unifyAxisY();
    QVERIFY(!view.unifyDialog());
    QVERIFY(!view.saveAsCsv(QFileInfo(QStringLiteral("unused.csv")), TOscilloView::CSAV_ALL));
    // final is called on the unbound view to check that it is accepted without a model.
    view.final();
}

// The model is started before the view binds to it, so the controls must take their running state
// at bind time, not on a later start notification.
void TstOscilloView::runningAtOnce()
{
    TOscData data(1000, true);
    data.append(QStringLiteral("a"), 0, 1);
    data.option()->bfm = BFM_LINE;
    data.start();
    TCountingView view;
    view.initOscData(&data);
    QVERIFY(!view.m_pBNJmpTo->isEnabled());
    QVERIFY(!view.m_pSCBMoving->isEnabled());
    QVERIFY(!view.m_pBNCsaving->isEnabled());
    QVERIFY(!view.m_pBNBuffer->isEnabled());
    QVERIFY(view.m_pBNFrzDisplay->isEnabled());
    QVERIFY(!view.m_pMntsgnlNavn->isColumnHidden(TMntsgnlNavn::COL_NEWEST));
    QCoreApplication::processEvents();
    // The deferred pass keeps the buffer button off while working.
    QVERIFY(!view.m_pBNBuffer->isEnabled());
    // The checks follow stop without processing events, so the stop must reach the view directly.
    data.stop();
    QVERIFY(view.m_pBNJmpTo->isEnabled());
    QVERIFY(view.m_pBNBuffer->isEnabled());
    view.handleClosing();
}

// Another view over the canvas but not over the navigator beside it: the
// navigator's values follow the samples, the canvas paints nothing. Over
// both, the refresh stops; the navigator uncovered again resumes it.
void TstOscilloView::navigatorCurrentWhileCanvasCovered()
{
    // The view is placed in an MDI area so that a second subwindow can cover part of it.
    TOscData data(65530, true);
    data.append(QStringLiteral("a"), 0, 100000);
    QMdiArea area;
    // Without this option, activating the front window could maximise it and cover the navigator
    // as well.
    area.setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    area.resize(1000, 600);
    auto* view = new TCountingView;
    view->initOscData(&data);
    QMdiSubWindow* back = area.addSubWindow(view);
    QMdiSubWindow* front = area.addSubWindow(new QWidget);
    front->setAutoFillBackground(true);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // The back window fills the viewport, so the canvas and the navigator both lie inside it.
    back->setGeometry(QRect(QPoint(), area.viewport()->size()));
    QCoreApplication::processEvents();
    TMntsgnlView* canvas = view->m_pMntsgnlView;
    TMntsgnlNavn* navi = view->m_pMntsgnlNavn;
    // The rectangle is grown by 4 pixels on each side so the front window covers the canvas
    // completely. The next check confirms it still leaves the navigator clear.
    QRect const overCanvas = QRect(canvas->mapTo(area.viewport(), QPoint()), canvas->size()).adjusted(-4, -4, 4, 4);
    QVERIFY(!overCanvas.intersects(QRect(navi->mapTo(area.viewport(), QPoint()), navi->size())));
    front->setGeometry(overCanvas);
    area.setActiveSubWindow(front);
    QCoreApplication::processEvents();
    QVERIFY(!isWidgetExposed(canvas));
    QVERIFY(isWidgetExposed(navi));

    data.start();
    // Each sample first writes the current total as the value, then forwards time by 1000 per
    // sample. After the first 100 samples the total is 100 and the last value written is 99, which
    // is why latest formats total - 1 with the curve's decimals.
    auto const add = [&](int samples) {
        for (int i = 0; i < samples; ++i) {
            data.curve(0)->update(double(data.total()));
            data.forward(quint64(data.total() + 1) * 1000);
        }
    };
    auto const newest = [&] { return navi->topLevelItem(0)->text(TMntsgnlNavn::COL_NEWEST); };
    auto const latest = [&] { return NS_UTLib::double2Text(double(data.total() - 1), data.curve(0)->decimals); };
    add(100);
    QTRY_COMPARE(newest(), latest());
    // Counts only the paints from here on, so a count of zero shows the covered canvas was not
    // painted while the navigator kept up.
    PaintCounter counter(canvas);
    add(300);
    QTRY_COMPARE(newest(), latest());
    QVERIFY(canvas->isRefreshing());
    QCOMPARE(counter.count, 0);

    // With the whole viewport covered, the navigator is hidden too. The refresh must stop, and 150
    // ms after 200 more samples the newest column still lags.
    front->setGeometry(QRect(QPoint(), area.viewport()->size()));
    QTRY_VERIFY(!canvas->isRefreshing());
    add(200);
    QTest::qWait(150);
    QVERIFY(newest() != latest());
    // The count is reset so that only paints after the navigator is uncovered again are measured.
    counter.count = 0;
    front->setGeometry(overCanvas);
    QTRY_COMPARE(newest(), latest());
    QVERIFY(canvas->isRefreshing());
    QCOMPARE(counter.count, 0);
    data.stop();
    view->handleClosing();
}

// Expected slider maximum by curve count and run state. While running, it is 20000 for up to 20
// curves and 1000 per curve above that, so 25 curves give 25000. When stopped, it is the point
// count, or 1 for no points.
void TstOscilloView::slider_data()
{
    QTest::addColumn<int>("curves");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("maximum");
    QTest::newRow("20000 for few curves") << 20 << true << 0 << 20000;
    QTest::newRow("1000 per curve above") << 25 << true << 0 << 25000;
    QTest::newRow("1 when stopped empty") << 2 << false << 0 << 1;
    QTest::newRow("point count when stopped") << 1 << false << 300 << 300;
}

// The slider's starting value is the axis's points per grid, capped at the slider maximum.
void TstOscilloView::slider()
{
    QFETCH(int, curves);
    QFETCH(bool, running);
    QFETCH(int, points);
    QFETCH(int, maximum);
    TOscData data(1000, true);
    QStringList names;
    for (int i = 0; i < curves; ++i)
        names << QStringLiteral("c%1").arg(i);
    recordSteps(data, names, rampOf(points));
    if (running)
        data.start();
    TCountingView view;
    view.initOscData(&data);
    QCOMPARE(view.m_pSLDVslPointCount->maximum(), maximum);
    // For instance, a stopped model of 300 points can show at most 300 points, whatever the axis
    // holds.
    QCOMPARE(view.m_pSLDVslPointCount->value(), std::min(maximum, view.m_pMntsgnlView->axisX().pointsPerGrid));
    view.handleClosing();
}

// Freezing is offered only for the line buffer type; the loop type leaves its button off.
void TstOscilloView::freezeFollowsTheBuffer_data()
{
    QTest::addColumn<int>("bfm");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("line buffer") << int(BFM_LINE) << true;
    QTest::newRow("loop buffer") << int(BFM_LOOP) << false;
}

void TstOscilloView::freezeFollowsTheBuffer()
{
    QFETCH(int, bfm);
    QFETCH(bool, enabled);
    TOscData data(1000, true);
    recordSteps(data, {QStringLiteral("a")}, {});
    data.option()->bfm = bfm;
    TCountingView view;
    view.initOscData(&data);
    data.start();
    // Ten samples are recorded after start, at values 0 to 9. While frozen, the moving scroll bar
    // runs up to 9, the index of the last of the ten samples.
    for (int i = 0; i < 10; ++i) {
        data.curve(0)->update(i);
        data.forward(quint64(i + 1) * 1000);
    }
    QCOMPARE(view.m_pBNFrzDisplay->isEnabled(), enabled);
    if (enabled) {
        view.m_pBNFrzDisplay->click();
        QVERIFY(data.isFrzDisplay());
        QVERIFY(view.m_pSCBMoving->isEnabled());
        QCOMPARE(view.m_pSCBMoving->maximum(), 9);
        QVERIFY(view.m_pMntsgnlNavn->isColumnHidden(TMntsgnlNavn::COL_NEWEST));
        view.m_pBNFrzDisplay->click();
        QVERIFY(!data.isFrzDisplay());
        QVERIFY(!view.m_pSCBMoving->isEnabled());
    }
    // Stopping must turn the freeze button off and also uncheck it, whether or not it was used.
    data.stop();
    QVERIFY(!view.m_pBNFrzDisplay->isEnabled());
    QVERIFY(!view.m_pBNFrzDisplay->isChecked());
    view.handleClosing();
}

void TstOscilloView::curveChoice_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("rejected") << false;
    QTest::newRow("accepted") << true;
}

// The envelope is switched on first so the effect of the choice can be seen: accepting the dialog
// turns it off, while rejecting leaves it on. Exactly one of the two notifications must arrive.
void TstOscilloView::curveChoice()
{
    QFETCH(bool, accept);
    RRamp fixture(50);
    fixture.view.m_pMntsgnlView->setViewEnvelope(true);
    onNextModal([accept](QWidget* dialog) {
        QVERIFY(qobject_cast<TOscilloDoselDialog*>(dialog));
        accept ? acceptDialog(dialog) : rejectDialog(dialog);
    });
    // The clicked signal is emitted directly, with no mouse event, so the slot runs whatever the
    // button's state.
    fixture.view.m_pBNAdjust->clicked();
    QCOMPARE(fixture.view.accepted, accept ? 1 : 0);
    QCOMPARE(fixture.view.canceled, accept ? 0 : 1);
    QCOMPARE(fixture.view.m_pMntsgnlView->shouldViewEnvelope(), !accept);
}

// Both buttons are off while the model runs. Emitting their clicked signals directly gets past
// that, so this checks that the slots themselves open no dialog. The direct buffer call must
// report the message and keep the capacity at 1000.
void TstOscilloView::bufferAndSaveWhileWorking()
{
    TOscData data(1000, true);
    recordSteps(data, {QStringLiteral("a")}, rampOf(3));
    data.start();
    TCountingView view;
    view.initOscData(&data);
    TModalCounter modals;
    view.m_pBNBuffer->clicked();
    view.m_pBNCsaving->clicked();
    QTest::qWait(30);
    QCOMPARE(modals.shown, 0);
    view.slotBufFullMethod();
    QCOMPARE(app()->take(), QStringList{QStringLiteral("buf setup must be done when not working")});
    QCOMPARE(data.capacity(), 1000);
    data.stop();
    view.handleClosing();
}

// Each row lists the enabled, non-separator entries of the popup in menu order, joined by single
// spaces.
void TstOscilloView::contextMenu_data()
{
    QTest::addColumn<bool>("withCurve");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("enabled");
    QTest::newRow("no curve") << false << false << "signal adjust(&A) adjust column visibility(&V) all curve";
    QTest::newRow("curve, stopped")
        << true << false
        << "signal adjust(&A) show/hide curve(&H) adjust column visibility(&V) maxinmum curve(&M) "
           "location min max val(&L) mark and delta all curve";
    QTest::newRow("curve, running") << true << true
                                    << "signal adjust(&A) show/hide curve(&H) adjust column visibility(&V) "
                                       "maxinmum curve(&M) all curve";
}

// The mark flag is cleared before the popup opens. The submenu of nine entries must then show its
// eighth entry unticked.
void TstOscilloView::contextMenu()
{
    QFETCH(bool, withCurve);
    QFETCH(bool, running);
    QFETCH(QString, enabled);
    RRamp fixture(20);
    if (running)
        fixture.data.start();
    fixture.data.curve(0)->vslMark = false;
    QStringList seen;
    // This starts true, so the check fails if no nine-entry submenu is found when a stopped curve
    // is shown.
    bool marksTicked = true;
    onNextModal(
        [&](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            QVERIFY(menu);
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->isEnabled())
                    seen << action->text();
                if (action->menu() && action->menu()->actions().size() == 9)
                    marksTicked = action->menu()->actions().at(7)->isChecked();
            }
            menu->close();
        },
        true);
    // Passing nullptr opens the menu for no curve, which enables only the entries of the first
    // row.
    fixture.view.slotOscValMenuContext(withCurve ? fixture.data.curve(0) : nullptr, QPoint(10, 10));
    QCOMPARE(seen.join(QLatin1Char(' ')), enabled);
    if (withCurve && !running)
        QVERIFY(!marksTicked);
    if (running)
        fixture.data.stop();
}

// On 100 points, with two points per grid, rating index 0 (1%) moves one point and index 11 (100%)
// moves eleven. A left jump from 3 stops at 0, and a right jump from 95 stops at 99.
void TstOscilloView::jumps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("rating");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("first");
    QTest::newRow("1% moves one point") << 20 << 0 << int(OSC_JMP_RIGHT) << 21;
    QTest::newRow("100% moves eleven") << 20 << 11 << int(OSC_JMP_RIGHT) << 31;
    QTest::newRow("left at the start") << 3 << 11 << int(OSC_JMP_LEFT) << 0;
    QTest::newRow("right at the end") << 95 << 11 << int(OSC_JMP_RIGHT) << 99;
}

void TstOscilloView::jumps()
{
    QFETCH(int, start);
    QFETCH(int, rating);
    QFETCH(int, direction);
    QFETCH(int, first);
    RRamp fixture(100);
    // Two points per grid are set first so that the jump distance comes from a known width.
    fixture.view.m_pSLDVslPointCount->setValue(2);
    QCOMPARE(fixture.axis().pointsPerGrid, 2);
    fixture.view.m_pMntsgnlView->stepMoveDisplay(start);
    QCOMPARE(fixture.axis().firstIndex, start);
    fixture.view.m_pCBJmpRating->setCurrentIndex(rating);
    (direction == OSC_JMP_RIGHT ? fixture.view.m_pBNJmpRight : fixture.view.m_pBNJmpLeft)->click();
    QCOMPARE(fixture.axis().firstIndex, first);
    // The moving scroll bar must follow the jump to the same first index.
    QCOMPARE(fixture.view.m_pSCBMoving->value(), first);
}

// The canvas starts at index 10, and the combo choices pick target 2 against reference 1. Entering
// 16 (10 + 5 + 1) is one-based, giving cursorB 5 and an absolute cursor index of 15, with low at
// 10. The dialog's preset was 61, which is 10 + 50 + 1.
void TstOscilloView::cursorIndexIsOneBased()
{
    RRamp fixture(100);
    fixture.view.m_pSLDVslPointCount->setValue(10);
    fixture.view.m_pMntsgnlView->stepMoveDisplay(10);
    int preset = 0;
    onEachModal({choose({2, 1}), enterNumber(10 + 5 + 1, &preset)});
    fixture.view.m_pBNJmpTo->click();
    QCOMPARE(fixture.view.jumpTarget(), 2);
    QCOMPARE(fixture.view.jumpReference(), 1);
    QCOMPARE(fixture.axis().cursorB, 5);
    QCOMPARE(preset, 10 + 50 + 1);
    int low = 0;
    int high = 0;
    QCOMPARE(fixture.view.retvAbsActvCursorIndex(low, high), 15);
    QCOMPARE(low, 10);
    // The canvas start by index: the remembered choices preset the dialog.
    onEachModal({[](QWidget* dialog) {
                     QList<QComboBox*> const boxes = combosTopDown(dialog);
                     QCOMPARE(boxes.at(0)->currentIndex(), 2);
                     QCOMPARE(boxes.at(1)->currentIndex(), 1);
                     boxes.at(0)->setCurrentIndex(0);
                     acceptDialog(dialog);
                 },
                 enterNumber(41)});
    fixture.view.slotJmping();
    QCOMPARE(fixture.axis().firstIndex, 40);
}

void TstOscilloView::timestampOutOfRangeAsksAgain()
{
    RRamp fixture(100);
    QStringList seen;
    // Each handler records the text the line edit held before typing, so the test sees what every
    // reopened dialog showed.
    auto type = [&seen](QString const& text) {
        return [&seen, text](QWidget* dialog) {
            auto* line = dialog->findChild<QLineEdit*>();
            QVERIFY(line);
            seen << line->text();
            line->setText(text);
            acceptDialog(dialog);
        };
    };
    // For 100 points the range is 0.001 to 0.100 sec. Typing 5 is refused with a message, and the
    // dialog reopens showing "5". Then 0.050 names the 50th point, which is index 49.
    onEachModal({choose({0, 0}), type(QStringLiteral("5")), type(QStringLiteral("0.050"))});
    fixture.view.slotJmping();
    QCOMPARE(seen, (QStringList{QStringLiteral("0.000"), QStringLiteral("5")}));
    QCOMPARE(app()->take(), QStringList{QStringLiteral("5.000 sec is outof range(0.001 sec ~ 0.100 sec)")});
    QCOMPARE(fixture.axis().firstIndex, 49);
}

// The capacity is already one unit of 65530. Choosing index 0 changes only the buffer type to
// line, and no confirmation is asked because the length stays the same.
void TstOscilloView::sameBufferLengthOnlySetsTheType()
{
    TOscData data(65530, false);
    data.option()->bfm = BFM_LOOP;
    TCountingView view;
    view.initOscData(&data);
    onNextModal(choose({0}));
    view.slotBufFullMethod();
    QVERIFY(app()->confirmations.isEmpty());
    QCOMPARE(data.option()->bfm, int(BFM_LINE));
    QCOMPARE(data.capacity(), 65530);
    view.handleClosing();
}

// The first confirmation is declined, and the dialog comes back. The second is accepted, so two
// units become 131060 and the type becomes line.
void TstOscilloView::declinedLengthReturnsToTheDialog()
{
    TOscData data(65530, false);
    TCountingView view;
    view.initOscData(&data);
    app()->answers = {false, true};
    int runs = 0;
    auto twoUnits = [&runs](QWidget* dialog) {
        ++runs;
        dialog->findChild<QSpinBox*>()->setValue(2);
        dialog->findChild<QComboBox*>()->setCurrentIndex(0);
        acceptDialog(dialog);
    };
    onEachModal({twoUnits, twoUnits});
    view.slotBufFullMethod();
    QCOMPARE(runs, 2);
    QCOMPARE(app()->confirmations.size(), 2);
    QCOMPARE(app()->confirmations.at(0),
             QStringLiteral("reset buffer length will lead data lost ,are you sure do this?"));
    QCOMPARE(data.capacity(), 2 * 65530);
    QCOMPARE(data.option()->bfm, int(BFM_LINE));
    // Cancelled at once: nothing changes.
    onNextModal([](QWidget* dialog) {
        dialog->findChild<QSpinBox*>()->setValue(5);
        dialog->findChild<QComboBox*>()->setCurrentIndex(1);
        rejectDialog(dialog);
    });
    view.slotBufFullMethod();
    QCOMPARE(data.capacity(), 2 * 65530);
    QCOMPARE(data.option()->bfm, int(BFM_LINE));
    view.handleClosing();
}

// 65531 is one unit of 65530 plus one. The dialog rounds up and shows 2 units, with the unit size
// as the spin box prefix. The dialog is rejected, so the capacity stays 65531.
void TstOscilloView::bufferUnitsRoundUp()
{
    TOscData data(65531, true);
    TCountingView view;
    view.initOscData(&data);
    int shown = 0;
    QString prefix;
    onNextModal([&](QWidget* dialog) {
        auto* spin = dialog->findChild<QSpinBox*>();
        shown = spin->value();
        prefix = spin->prefix();
        rejectDialog(dialog);
    });
    view.slotBufFullMethod();
    QCOMPARE(shown, 2);
    QCOMPARE(prefix, QStringLiteral("65530 x "));
    QCOMPARE(data.capacity(), 65531);
    view.handleClosing();
}

// The first spin box starts at 3 and the second allows up to 6. Accepting writes the new values
// into the model's option as the horizontal grid count and the text timestamp decimals.
void TstOscilloView::assistOptions()
{
    RRamp fixture(10);
    onNextModal([](QWidget* dialog) {
        QList<QSpinBox*> const spins = dialog->findChildren<QSpinBox*>();
        QCOMPARE(spins.size(), 2);
        QCOMPARE(spins.at(0)->value(), 3);
        QCOMPARE(spins.at(1)->maximum(), 6);
        spins.at(0)->setValue(5);
        spins.at(1)->setValue(6);
        acceptDialog(dialog);
    });
    fixture.view.m_pBNAssist->clicked();
    QCOMPARE(fixture.data.option()->divCurveHorgridCount, 5);
    QCOMPARE(fixture.data.option()->csvTsDecimal, 6);
}

// The fifth row, "diff", has every checkable column unchecked, which must hide COL_DIFF and
// nothing else.
void TstOscilloView::columnDialog()
{
    RRamp fixture(10);
    TMntsgnlNavn* navi = fixture.view.m_pMntsgnlNavn;
    onNextModal([](QWidget* widget) {
        auto* dialog = qobject_cast<TVisibilityDialog*>(widget);
        QVERIFY(dialog);
        auto* tree = dialog->findChild<QTreeWidget*>();
        QCOMPARE(tree->topLevelItemCount(), 7);
        QCOMPARE(tree->topLevelItem(4)->text(0), QStringLiteral("diff"));
        // The last column is unchecked first, then every column that carries a check state, so the
        // row ends fully unchecked.
        tree->topLevelItem(4)->setCheckState(tree->columnCount() - 1, Qt::Unchecked);
        for (int column = 0; column < tree->columnCount(); ++column) {
            if (tree->topLevelItem(4)->data(column, Qt::CheckStateRole).isValid())
                tree->topLevelItem(4)->setCheckState(column, Qt::Unchecked);
        }
        acceptDialog(dialog);
    });
    fixture.view.slotNaviVisibility();
    QVERIFY(navi->isColumnHidden(TMntsgnlNavn::COL_DIFF));
    QVERIFY(!navi->isColumnHidden(TMntsgnlNavn::COL_DATA1));
    // The newest column still follows the run state.
    QVERIFY(navi->isColumnHidden(TMntsgnlNavn::COL_NEWEST));
}

// An upper-case ".OSC" suffix still yields a comma text file: a header line plus 20 rows, 21
// newlines in all. Reading it back gives 20 points, the last one valued 19 as the ramp makes step
// i equal i.
void TstOscilloView::capitalSuffixIsCommaText()
{
    QTemporaryDir dir;
    RRamp fixture(20);
    const QString path = dir.filePath(QStringLiteral("ramp.OSC"));
    onNextModal(chooseFile(path));
    fixture.view.saveAllToDocument();
    QVERIFY(contentOf(path).startsWith("---index---,"));
    QCOMPARE(contentOf(path).count('\n'), 21);

    TOscilloViewReadOnly reader;
    reader.openOscDocument(QFileInfo(path));
    QCOMPARE(reader.getCurveCount(), 1);
    QCOMPARE(reader.getOscData()->count(), 20);
    QCOMPARE(reader.getOscData()->curve(0)->oneval(19).value, 19.0);
}

// Which filter is picked for a name without a suffix, and the suffix it must add.
void TstOscilloView::nameWithoutSuffixTakesTheFilters_data()
{
    QTest::addColumn<bool>("screenshot");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("data, monitor data filter") << false << 0 << "osc";
    QTest::newRow("data, comma text filter") << false << 1 << "csv";
    QTest::newRow("screenshot, png filter") << true << 0 << "png";
    QTest::newRow("screenshot, bmp filter") << true << 1 << "bmp";
}

// A name typed without a suffix takes the chosen filter's and is saved in
// the form that suffix names.
void TstOscilloView::nameWithoutSuffixTakesTheFilters()
{
    QFETCH(bool, screenshot);
    QFETCH(int, filter);
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    RRamp fixture(20);
    const QString typed = dir.filePath(QStringLiteral("ramp"));
    onNextModal([typed, filter](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        QVERIFY(dialog);
        dialog->selectNameFilter(dialog->nameFilters().value(filter));
        ::chooseFile(widget, typed);
    });
    if (screenshot)
        fixture.view.saveScreenshotToDocument();
    else
        fixture.view.saveAllToDocument();
    QVERIFY(app()->take().isEmpty());
    QVERIFY(!QFileInfo::exists(typed));
    const QString saved = typed + '.' + suffix;
    QVERIFY(QFileInfo(saved).isFile());
    if (screenshot) {
        QCOMPARE(QImageReader(saved).format(), suffix.toLatin1());
        return;
    }
    QCOMPARE(contentOf(saved).startsWith("---index---,"), suffix == "csv");
    TOscilloViewReadOnly reader;
    reader.openOscDocument(QFileInfo(saved));
    QCOMPARE(reader.getOscData()->count(), 20);
}

// Both curves get the same colour before saving. The data file keeps colours and ranges, while the
// text file is recoloured and spread into bands on opening.
void TstOscilloView::openingByForm()
{
    QTemporaryDir dir;
    TOscData data(100, true);
    recordSteps(data, {QStringLiteral("a"), QStringLiteral("b")}, {{1, 100}, {5, 300}, {3, 200}});
    data.curve(0)->color = QColor(10, 20, 30);
    data.curve(1)->color = QColor(10, 20, 30);
    TCountingView view;
    view.initOscData(&data);
    const QString binary = dir.filePath(QStringLiteral("two.osc"));
    const QString text = dir.filePath(QStringLiteral("two.csv"));
    QVERIFY(view.saveAsBin(QFileInfo(binary), TOscilloView::CSAV_ALL));
    QVERIFY(view.saveAsCsv(QFileInfo(text), TOscilloView::CSAV_ALL));
    view.handleClosing();

    TOscilloViewReadOnly reader;
    reader.openOscDocument(QFileInfo(binary));
    // The pointer is taken once and still read after the later opens, so the reader must keep
    // reusing this same model object.
    TOscData const* loaded = reader.getOscData();
    QCOMPARE(loaded->getCurveCount(), 2);
    QCOMPARE(loaded->curve(1)->color, QColor(10, 20, 30));
    QCOMPARE(loaded->curve(1)->max, 100.0);
    QCOMPARE(reader.m_pMntsgnlNavn->topLevelItemCount(), 2);
    QVERIFY(reader.m_pBNJmpTo->isEnabled());

    reader.openOscDocument(QFileInfo(text));
    QCOMPARE(loaded->getCurveCount(), 2);
    QCOMPARE(loaded->count(), 3);
    // Recoloured and spread into bands: the curves no longer share colour
    // or range.
    QVERIFY(loaded->curve(0)->color != loaded->curve(1)->color);
    QVERIFY(loaded->curve(0)->max != loaded->curve(1)->max || loaded->curve(0)->min != loaded->curve(1)->min);

    // Opening a missing file reports it and leaves the model with no curves.
    const QString missing = dir.filePath(QStringLiteral("gone.osc"));
    reader.openOscDocument(QFileInfo(missing));
    QCOMPARE(app()->take(), QStringList{QStringLiteral("Can not open the file:") + missing});
    QCOMPARE(loaded->getCurveCount(), 0);
}

// A second unify command must show the same dialog, not a new one. Closing it clears the view's
// pointer, eventually (hence QTRY), and the next command builds a fresh dialog, which
// handleClosing clears too.
void TstOscilloView::unifyCommandReusesTheDialog()
{
    RRamp fixture(10);
    fixture.view.unifyAxisY();
    TOscilloUnifyAxisYDialog* first = fixture.view.unifyDialog();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    fixture.view.unifyAxisY();
    QCOMPARE(fixture.view.unifyDialog(), first);
    first->close();
    QTRY_VERIFY(!fixture.view.unifyDialog());
    fixture.view.unifyAxisY();
    QVERIFY(fixture.view.unifyDialog());
    fixture.view.handleClosing();
    QVERIFY(!fixture.view.unifyDialog());
}

// The read-only flavour accepts two curves, leaves the buffer button off even after stop, and
// keeps delete on while add stays off. The class name checks pin the meta-object names, namespace
// included.
void TstOscilloView::readOnlyFlavour()
{
    TOscilloViewReadOnly view;
    QCOMPARE(view.maxAvailCount(), 2);
    QCOMPARE(view.getCurveCount(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!view.m_pBNBuffer->isEnabled());
    QVERIFY(!view.m_pBNAdd->isEnabled());
    QVERIFY(view.m_pBNDel->isEnabled());
    QVERIFY(!view.m_pSBForwardskipPercent->isEnabled());
    view.stop();
    QVERIFY(!view.m_pBNBuffer->isEnabled());
    QCOMPARE(QByteArray(view.metaObject()->className()), QByteArray("NS_GvxClass::TOscilloViewReadOnly"));
    TOscilloViewRTWorking realTime;
    QCOMPARE(QByteArray(realTime.metaObject()->className()), QByteArray("NS_GvxClass::TOscilloViewRTWorking"));
}

// Delete on the selected second row removes it, and the current row moves to the first curve. The
// delete button then removes the last curve, leaving the canvas and the property panel with no
// current data.
void TstOscilloView::lastCurveDeleted()
{
    TOscilloViewReadOnly view;
    recordSteps(*view.getOscData(), {QStringLiteral("a"), QStringLiteral("b")}, {});
    view.m_pMntsgnlNavn->select(1);
    view.m_pMntsgnlNavn->setFocus();
    QTest::keyClick(view.m_pMntsgnlNavn, Qt::Key_Delete);
    QCOMPARE(view.getCurveCount(), 1);
    QCOMPARE(view.m_pMntsgnlNavn->currentRow()->getMntdata(), view.getOscData()->curve(0));
    view.m_pBNDel->clicked();
    QCOMPARE(view.getCurveCount(), 0);
    QCOMPARE(view.m_pMntsgnlNavn->topLevelItemCount(), 0);
    QVERIFY(!view.m_pMntsgnlView->getMntdataCRT());
    QVERIFY(!view.m_pMntsgnlProperty->getMntdataCRT());
}

// The view is shown so the splitter has real sizes to save. handleClosing must copy the jump
// rating, the splitter state and the hidden columns into the model's option.
void TstOscilloView::handleClosingStoresTheWidgets()
{
    TOscData data(100, true);
    recordSteps(data, {QStringLiteral("a")}, rampOf(10));
    TCountingView view;
    view.resize(900, 500);
    view.initOscData(&data);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.m_pCBJmpRating->setCurrentIndex(7);
    view.m_pHLaySplitter->setSizes({300, 500});
    view.m_pMntsgnlNavn->setColumnHidden(TMntsgnlNavn::COL_MAX, true);
    const QByteArray state = view.m_pHLaySplitter->saveState();
    view.handleClosing();
    QCOMPARE(data.option()->jmpRating, 7);
    QCOMPARE(data.option()->splitFactor, state);
    QVERIFY(!data.option()->naviProperty->isVisible(TMntsgnlNavn::COL_MAX));
    QVERIFY(data.option()->naviProperty->isVisible(TMntsgnlNavn::COL_MIN));
    // No longer notified.
    data.start();
    QVERIFY(view.m_pBNJmpTo->isEnabled());
    data.stop();
    view.handleClosing();
}

// Deleting the view before events run leaves its posted pass pending. Two rounds of processing
// must then pass without crashing.
void TstOscilloView::deferredPassDiesWithTheView()
{
    auto* view = new TOscilloViewReadOnly;
    delete view;
    // The pass posted by the constructor must not run on the dead view.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Deleting a bound view stores its jump rating as handleClosing does. Running, stopping and
// appending to the model afterwards must not reach the deleted view.
void TstOscilloView::destroyedWhileBoundDetaches()
{
    TOscData data(100, true);
    recordSteps(data, {QStringLiteral("a")}, {});
    auto* view = new TCountingView;
    view->initOscData(&data);
    view->m_pCBJmpRating->setCurrentIndex(4);
    delete view;
    QCOMPARE(data.option()->jmpRating, 4);
    // The model notifies nobody dead.
    data.start();
    data.curve(0)->update(1);
    data.forward(1000);
    data.stop();
    data.append(QStringLiteral("b"), 0, 1);
    QCOMPARE(data.count(), 1);
}

// A model with a curve but no samples: jumps open no dialog within the 30 ms wait. Each save bound
// writes a file of a single line, the header alone.
void TstOscilloView::emptyModelSavesAndJumpsNothing()
{
    QTemporaryDir dir;
    TOscData data(100, true);
    recordSteps(data, {QStringLiteral("a")}, {});
    TCountingView view;
    view.initOscData(&data);
    TModalCounter modals;
    view.slotJmping();
    view.jmping(1.0, OSC_JMP_RIGHT);
    QTest::qWait(30);
    QCOMPARE(modals.shown, 0);
    const QString path = dir.filePath(QStringLiteral("empty.csv"));
    // The same path is rewritten for each bound, so every count reads that bound's own output.
    for (auto bound : {TOscilloView::CSAV_ALL, TOscilloView::CSAV_CURRENT, TOscilloView::CSAV_BETWEEN_CURSOR}) {
        QVERIFY(view.saveAsCsv(QFileInfo(path), bound));
        QCOMPARE(contentOf(path).count('\n'), 1);
    }
    view.handleClosing();
}

// Saving into a folder that does not exist returns false, reports the path and creates nothing.
void TstOscilloView::failedSaveKeepsTheOlderFile()
{
    QTemporaryDir dir;
    RRamp fixture(10);
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/ramp.osc"));
    QVERIFY(!fixture.view.saveAsBin(QFileInfo(missing), TOscilloView::CSAV_ALL));
    QCOMPARE(app()->take(), QStringList{QStringLiteral("Failed to save file: ") + missing});
    QVERIFY(!QFileInfo::exists(missing));

    // The screenshot save over an existing file is confirmed, then fails and reports the path. The
    // earlier contents "older" must survive.
    const QString shot = dir.filePath(QStringLiteral("shot.xyz"));
    writeFile(shot, "older");
    onEachModal({chooseFile(shot), [](QWidget* widget) {
                     // The file dialog asks before replacing.
                     auto* box = qobject_cast<QMessageBox*>(widget);
                     QVERIFY(box);
                     box->button(QMessageBox::Yes)->click();
                 }});
    fixture.view.saveScreenshotToDocument();
    QCOMPARE(app()->take(), QStringList{QStringLiteral("Failed to save file: ") + shot});
    QCOMPARE(contentOf(shot), QByteArray("older"));
}

// Each flavour and form is tried one curve past the file bound, and two cases exactly at it.
void TstOscilloView::saveBound_data()
{
    QTest::addColumn<bool>("viewer"); // the curve viewer's flavour, else the real-time one
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("curves");
    const int bound = TOscData::sc_nMaxFileCurves;
    QTest::newRow("real-time view, data file one past the bound") << false << "many.osc" << bound + 1;
    QTest::newRow("real-time view, text one past the bound") << false << "many.csv" << bound + 1;
    QTest::newRow("curve viewer, data file one past the bound") << true << "many.osc" << bound + 1;
    QTest::newRow("curve viewer, text one past the bound") << true << "many.csv" << bound + 1;
    QTest::newRow("real-time view, data file at the bound") << false << "many.osc" << bound;
    QTest::newRow("curve viewer, text at the bound") << true << "many.csv" << bound;
}

// The suite opens no file of more curves than a view can tell apart, so
// the view's save command writes none: it says why, naming the bound, and
// a file chosen to be replaced stays as it was. At the bound the file is
// saved and opens again.
void TstOscilloView::saveBound()
{
    QFETCH(bool, viewer);
    QFETCH(QString, name);
    QFETCH(int, curves);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeFile(path, "older");

    TOscData shared(2, true);
    // The view is declared after shared, so it is destroyed before the model it may be bound to.
    std::unique_ptr<TOscilloView> view;
    if (viewer) {
        view = std::make_unique<TOscilloViewReadOnly>();
    } else {
        auto* rt = new TCountingView;
        rt->initOscData(&shared);
        view.reset(rt);
    }
    TOscData& data = *view->getOscData();
    QStringList names;
    QList<double> up;
    QList<double> down;
    for (int c = 0; c < curves; ++c) {
        names << QStringLiteral("c%1").arg(c);
        up << c;
        down << -c;
    }
    recordSteps(data, names, {up, down});
    view->resize(800, 500);
    // A real mouse click needs the button enabled, which is checked first.
    QVERIFY(view->m_pBNCsaving->isEnabled());

    // The three handlers answer, in turn, the save choice dialog, the file dialog and the replace
    // confirmation.
    onEachModal({acceptDialog, chooseFile(path), [](QWidget* widget) {
                     auto* box = qobject_cast<QMessageBox*>(widget);
                     QVERIFY(box);
                     box->button(QMessageBox::Yes)->click();
                 }});
    QTest::mouseClick(view->m_pBNCsaving, Qt::LeftButton);
    if (curves > TOscData::sc_nMaxFileCurves) {
        QCOMPARE(app()->take(), QStringList{QStringLiteral("More curves than a file may hold (at most %1), nothing "
                                                           "was saved:%2")
                                                .arg(TOscData::sc_nMaxFileCurves)
                                                .arg(path)});
        QCOMPARE(contentOf(path), QByteArray("older"));
    } else {
        QVERIFY(app()->take().isEmpty());
        TOscilloViewReadOnly reader;
        QVERIFY(reader.openOscDocument(QFileInfo(path)));
        QVERIFY(app()->take().isEmpty());
        TOscData const* back = reader.getOscData();
        QCOMPARE(back->getCurveCount(), curves);
        QCOMPARE(back->count(), 2);
        QCOMPARE(back->curve(curves - 1)->name, names.last());
        QCOMPARE(back->curve(curves - 1)->oneval(1).value, double(1 - curves));
    }
    // Only the real-time view is bound to shared; it must detach before shared goes.
    if (!viewer)
        static_cast<TCountingView*>(view.get())->handleClosing();
}

// Formats whose image plug-in is missing are skipped rather than failed.
void TstOscilloView::screenshots_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("png") << "png";
    QTest::newRow("bmp") << "bmp";
    QTest::newRow("jpg") << "jpg";
    QTest::newRow("tiff") << "tiff";
}

void TstOscilloView::screenshots()
{
    QFETCH(QString, suffix);
    if (!QImageReader::supportedImageFormats().contains(suffix.toLatin1()))
        QSKIP("this Qt has no image plug-in for the format (qt5-image-formats-plugins)");
    QTemporaryDir dir;
    RRamp fixture(30);
    // The canvas is resized so the saved image's size can be checked. The screenshot must match
    // the canvas, not the whole view.
    fixture.view.m_pMntsgnlView->resize(500, 300);
    const QString path = dir.filePath(QStringLiteral("shot.") + suffix);
    onNextModal(chooseFile(path));
    fixture.view.saveScreenshotToDocument();
    QVERIFY(app()->take().isEmpty());
    QImage const image(path);
    QCOMPARE(image.size(), QSize(500, 300));
}

// The save choice dialog holds five radio buttons. Picking the clipboard one must put an image of
// the canvas's 420 x 260 size on the clipboard.
void TstOscilloView::clipboardThroughTheSaveChoice()
{
    RRamp fixture(30);
    fixture.view.m_pMntsgnlView->resize(420, 260);
    QApplication::clipboard()->clear();
    onNextModal([](QWidget* dialog) {
        QList<QRadioButton*> const radios = dialog->findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 5);
        dialog->findChild<QRadioButton*>(QStringLiteral("m_pBNSaveScreenShotToClipboard"))->setChecked(true);
        acceptDialog(dialog);
    });
    fixture.view.m_pBNCsaving->clicked();
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(420, 260));
}

// Tab goes round the view from field to field, through those of its
// scrolled panel, and never stops on the panel itself.
void TstOscilloView::tabStopsOnFields()
{
    RRamp fixture(30);
    // Smaller than its panels need: they scroll.
    fixture.view.resize(500, 300);
    fixture.view.show();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.view));
    auto* panel = fixture.view.findChild<QScrollArea*>(QStringLiteral("m_pSAContent"));
    QVERIFY(panel && panel->verticalScrollBar()->isVisible());
    QWidget* const start = fixture.view.m_pLELookup;
    start->setFocus(Qt::TabFocusReason);
    // The loop stops on returning to the start or after 200 stops, so a focus chain that never
    // comes back fails the comparison instead of looping forever.
    QWidgetList stops;
    do {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    } while (stops.last() != start && stops.size() < 200);
    QCOMPARE(stops.last(), start);
    for (QWidget* stop : stops)
        QVERIFY2(stop != panel, qPrintable(QStringLiteral("stop %1 of %2").arg(stops.indexOf(stop)).arg(stops.size())));
    // A spin box has its focus in its line edit.
    auto const reached = [&stops](QWidget* field) {
        // A field counts as reached if it, or a child such as a spin box's line edit, took the
        // focus.
        return std::any_of(stops.begin(), stops.end(),
                           [field](QWidget* stop) { return stop == field || field->isAncestorOf(stop); });
    };
    QVERIFY(reached(fixture.view.m_pMntsgnlProperty->m_pSBMax));
    QVERIFY(reached(fixture.view.m_pCBCursorStyle));
}

int main(int argc, char** argv)
{
    // The application must be a TConfirmApp and be built before the test object, because app()
    // casts the global instance.
    TConfirmApp application(argc, argv, 0, QStringLiteral("oscilloview"));
    TstOscilloView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_oscilloview.moc"
