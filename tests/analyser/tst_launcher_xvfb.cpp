// The analyser on a laptop's screen (1366 x 768) of a real X server (Xvfb):
// every caption of the tool launcher page lies on the screen and in the
// page's visible part, the OBD client's option editor shows its whole text,
// and refused option bytes and a refused transmit identifier stay typed; at
// the size the window first opens with there (910 x 512) every control of
// every view can be reached, and a wheel notch over a field of a view's
// scrolling panel scrolls the panel and changes no field. The test runs this program once more under
// `xvfb-run` in its scenario mode and skips when Xvfb is missing. Pictures of the launcher, of the editors and of the
// scrolled oscilloscope land in the folder named by SHOTS_DIR (default: the test's own folder under the build tree).

#include "shell/commandids.h"
#include "shell/mainwnd.h"
#include "views/datatxmodel.h"
#include "views/datatxview.h"
#include "views/obdclientdata.h"
#include "views/obdclienttable.h"
#include "views/obdclientview.h"
#include "views/utilityview.h"

#include <gvxclass/dispatch.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "headertitles.h"
#include "laptopfit.h"
#include "mainwndfixture.h"
#include "screenshots.h"
#include "wheelturn.h"
#include "xvfbscenario.h"

using namespace NS_Brastel;
using NS_GvxClass::gvx_dispatch_message;

namespace {

QString shotsDir()
{
    return xvfbShotsDir(QStringLiteral("shots-launcher"));
}

} // namespace

// Runs under Xvfb, in the child.
class TstScenario : public QObject
{
    Q_OBJECT

    std::unique_ptr<TMainWnd> m_window;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
        resetTestApp();
        // As the program shows it.
        m_window = readyWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanupTestCase() { closeWindow(m_window); }

    void launcherCaptionsInSight()
    {
        gvx_dispatch_message(CMD_VIEW_UTILITY, true);
        auto* view = static_cast<TUtilityViewdisplay*>(m_window->utilityView());
        QVERIFY(view);
        QTest::qWait(500);
        QVERIFY(saveScreen(shotsDir(), QStringLiteral("launcher.png")));
        QRect const screen = QGuiApplication::primaryScreen()->geometry();
        for (QLabel const* label : {view->label_brval, view->label_candb, view->label_cvtlog, view->label_viewlog,
                                    view->label_lumacet, view->label_obd}) {
            QRect const global(label->mapToGlobal(QPoint(0, 0)), label->size());
            QVERIFY2(screen.contains(global), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                             .arg(label->text())
                                                             .arg(global.x())
                                                             .arg(global.y())
                                                             .arg(global.width())
                                                             .arg(global.height())));
            QVERIFY2(label->visibleRegion().boundingRect() == label->rect(), qPrintable(label->text()));
        }
    }

    void optionEditorWhole()
    {
        gvx_dispatch_message(CMD_VIEW_OBDCLIENT, true);
        auto* view = static_cast<TOBDClientViewdisplay*>(m_window->obdClientView());
        QVERIFY(view);
        N_OBDClient::TTVdata* table = view->m_pTVdata;
        if (table->model()->rowCount() == 0)
            table->addTask();
        QModelIndex const cell = table->model()->index(0, N_OBDClient::TTMdata::COL_OPTVAL);
        table->setCurrentIndex(cell);
        table->edit(cell);
        auto* line = qobject_cast<QLineEdit*>(table->indexWidget(cell));
        QVERIFY(line);
        QTest::qWait(300);
        QVERIFY(saveScreen(shotsDir(), QStringLiteral("obd-option-editor.png")));
        QVERIFY2(showsWholeText(line), qPrintable(QStringLiteral("%1 px for %2").arg(line->width()).arg(line->text())));
    }

    // Option bytes with one above 255: refused, and kept in the editor.
    void refusedOptionsKept()
    {
        auto* view = static_cast<TOBDClientViewdisplay*>(m_window->obdClientView());
        QVERIFY(view);
        N_OBDClient::TTVdata* table = view->m_pTVdata;
        QModelIndex const cell = table->model()->index(0, N_OBDClient::TTMdata::COL_OPTVAL);
        testApp()->errors.clear();
        auto* line = qobject_cast<QLineEdit*>(table->indexWidget(cell));
        QVERIFY(line);
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("0x22 0xF1 0x900"));
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(testApp()->errors, QStringList{"Data must be 0~255!"});
        QTest::qWait(300);
        QVERIFY(saveScreen(shotsDir(), QStringLiteral("obd-option-refused.png")));
        line = qobject_cast<QLineEdit*>(table->indexWidget(cell));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("0x22 0xF1 0x900"));
        // Escape gives the typing up.
        QTest::keyClick(line, Qt::Key_Escape);
        QTRY_VERIFY(!table->indexWidget(cell));
        QCOMPARE(testApp()->errors.size(), 1);
    }

    // A standard identifier past 0x7FF: refused, and kept in the editor.
    void refusedIdentifierKept()
    {
        testApp()->errors.clear();
        gvx_dispatch_message(CMD_VIEW_DATATX, true);
        TDataTxViewdisplay* view = m_window->dataTxView();
        QVERIFY(view);
        if (view->model()->rowCount() == 0)
            gvx_dispatch_message(N_DataTx::TTMdataDetail::CMD_NEW, true);
        QModelIndex const cell = view->model()->index(0, N_DataTx::TTMdataDetail::COL_ID);
        view->treeView()->setCurrentIndex(cell);
        view->treeView()->edit(cell);
        auto* box = qobject_cast<QComboBox*>(view->treeView()->indexWidget(cell));
        QVERIFY(box);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("0x7F10"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(testApp()->errors, QStringList{"Data must be 0~2047!"});
        QTest::qWait(300);
        QVERIFY(saveScreen(shotsDir(), QStringLiteral("transmit-identifier-refused.png")));
        box = qobject_cast<QComboBox*>(view->treeView()->indexWidget(cell));
        QVERIFY(box);
        QCOMPARE(box->currentText(), QStringLiteral("0x7F10"));
    }

    // The window as it first opens on this screen: every control of every
    // view can be reached, scrolled to where a view scrolls. Pictures of the
    // oscilloscope as it opens and scrolled to its lower corners.
    void everyControlAtDefaultSize()
    {
        QCOMPARE(m_window->size(), defaultWindowSize());
        reachEveryView(*m_window, QGuiApplication::primaryScreen()->availableGeometry(), [this](QString const& button) {
            if (button != QLatin1String("m_pBNLumacet"))
                return;
            auto* content = m_window->oscRTValView()->findChild<QScrollArea*>(QStringLiteral("m_pSAContent"));
            QVERIFY(content);
            QScrollBar* across = content->horizontalScrollBar();
            QScrollBar* down = content->verticalScrollBar();
            QVERIFY(down->isVisible());
            const QList<std::tuple<int, int, QString>> places = {
                {across->minimum(), down->minimum(), QStringLiteral("default-oscilloscope.png")},
                {across->minimum(), down->maximum(), QStringLiteral("default-oscilloscope-scrolled.png")},
                {across->maximum(), down->maximum(), QStringLiteral("default-oscilloscope-scrolled-right.png")},
            };
            for (auto const& [x, y, shot] : places) {
                across->setValue(x);
                down->setValue(y);
                QTest::qWait(300);
                QVERIFY(saveScreen(shotsDir(), shot));
            }
        });
    }

    // At that size the panels of the oscilloscope and the database view
    // scroll (the configuration view's too where the fonts need it): a wheel
    // notch over one of their fields scrolls the panel, leaves every field of
    // the view as it was and moves no focus. A picture of the oscilloscope
    // after a turn over the lower end of a curve's range.
    void wheelOverFieldsScrollsPanels()
    {
        QCOMPARE(m_window->size(), defaultWindowSize());
        struct RViewFields
        {
            unsigned int command;
            std::function<QWidget*()> view;
            QStringList fields;
        };
        const QList<RViewFields> views = {
            {CMD_VIEW_OSCRTVAL,
             [this]() -> QWidget* { return m_window->oscRTValView(); },
             {"m_pSBMax", "m_pSBMin", "m_pSBDecimals", "m_pCBCursorStyle"}},
            {CMD_VIEW_CANDB,
             [this]() -> QWidget* { return m_window->candbView(); },
             {"m_pCBBytePosZeroBasing", "m_pCBLsbAsDefault"}},
            {CMD_VIEW_CONFIG,
             [this]() -> QWidget* { return m_window->configView(); },
             {"m_pCBGantrel", "m_pSBLogTimeMX"}},
        };
        for (RViewFields const& entry : views) {
            gvx_dispatch_message(entry.command, true);
            QWidget* view = entry.view();
            QVERIFY(view);
            QList<QWidget*> fields;
            for (QString const& name : entry.fields) {
                auto* field = view->findChild<QWidget*>(name);
                QVERIFY2(field && field->isVisible() && field->isEnabled(), qPrintable(name));
                fields << field;
            }
            auto const values = [&fields] {
                QStringList shown;
                for (QWidget const* field : fields)
                    shown << field->property(qobject_cast<QComboBox const*>(field) ? "currentText" : "text").toString();
                return shown;
            };
            for (QWidget* field : fields) {
                const QString name = field->objectName();
                QScrollArea* panel = nullptr;
                for (QWidget* up = field->parentWidget(); up && !panel; up = up->parentWidget())
                    panel = qobject_cast<QScrollArea*>(up);
                QVERIFY2(panel, qPrintable(name));
                panel->ensureWidgetVisible(field);
                QCoreApplication::processEvents();
                // Down where the panel goes further down, else up; sideways
                // where it only scrolls sideways. A panel that fits (the
                // configuration view with this screen's fonts) has nothing
                // to scroll, and the wheel still changes no field there.
                const bool sideways =
                    panel->verticalScrollBar()->maximum() == 0 && panel->horizontalScrollBar()->maximum() > 0;
                QScrollBar* bar = sideways ? panel->horizontalScrollBar() : panel->verticalScrollBar();
                const bool scrolls = bar->maximum() > 0;
                const int notch = scrolls && bar->value() == bar->maximum() ? 120 : -120;
                const QPoint at = field->mapToGlobal(field->rect().center());
                QWidget* under = widgetUnderPointer(m_window.get(), at);
                QVERIFY2(under == field || field->isAncestorOf(under), qPrintable(name));
                const QStringList before = values();
                const int place = bar->value();
                QWidget* const focus = QApplication::focusWidget();
                turnWheel(m_window.get(), at, sideways ? QPoint(notch, 0) : QPoint(0, notch));
                QVERIFY2(!scrolls || bar->value() != place,
                         qPrintable(name + QStringLiteral(": the panel did not scroll")));
                QCOMPARE(values(), before);
                QVERIFY2(QApplication::focusWidget() == focus, qPrintable(name));
                if (name == QLatin1String("m_pSBMin")) {
                    QTest::qWait(300);
                    QVERIFY(saveScreen(shotsDir(), QStringLiteral("default-oscilloscope-wheel.png")));
                }
            }
        }
    }
};

// Runs the scenario under Xvfb.
class TstLauncherXvfb : public QObject
{
    Q_OBJECT

private slots:
    void underXvfb()
    {
        if (xvfbRunPath().isEmpty())
            QSKIP("xvfb-run is missing (Debian package xvfb): the analyser is not shown on a real X server");
        QString output;
        QVERIFY2(runScenarioUnderXvfb(&output, QStringLiteral("--scenario"), QStringLiteral("1366x768x24")),
                 qPrintable(output));
        for (char const* shot :
             {"launcher.png", "obd-option-editor.png", "obd-option-refused.png", "transmit-identifier-refused.png",
              "default-oscilloscope.png", "default-oscilloscope-scrolled.png",
              "default-oscilloscope-scrolled-right.png", "default-oscilloscope-wheel.png"})
            QVERIFY(QFileInfo::exists(shotsDir() + "/" + shot));
    }
};

int main(int argc, char** argv)
{
    TTestApp app(argc, argv, 6, QStringLiteral("Trevonix"));
    app.setApplicationName(QStringLiteral("Trevonix"));
    app.setVersion(1, 1, 0, 0);
    return execXvfbTest<TstScenario, TstLauncherXvfb>(argc, argv);
}

#include "tst_launcher_xvfb.moc"
