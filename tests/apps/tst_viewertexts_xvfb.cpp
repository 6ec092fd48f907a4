// The curve viewer and the database editor's view on a laptop's screen
// (1366 x 768) of a real X server (Xvfb): the viewer's time labels, each
// wider than a grid step, stay apart and inside the canvas at the size the
// program opens with, and the signal table shows the longest signal names
// whole. The test runs this program once more under `xvfb-run` in its
// scenario mode and skips when Xvfb is missing. The pictures land in the
// folder named by SHOTS_DIR (default: the test's own folder under the build
// tree).

#include "curveviewdisplay.h"
#include "mainwnd.h"

#include <bexwall/candbeditview.h>
#include <bexwall/msgtableview.h>
#include <bexwall/poolphyval.h>
#include <gvxclass/oscilloview.h>

#include <QScreen>
#include <QtTest>

#include <timelabels.h>

#include "../framework/catchapp.h"
#include "companionfixture.h"
#include "screenshots.h"
#include "xvfbscenario.h"

using NS_Lumacet::TCurveViewdisplay;
using NS_Lumacet::TMainWnd;

namespace {

QString shotsDir()
{
    return xvfbShotsDir(QStringLiteral("shots-viewertexts"));
}

} // namespace

// Runs under Xvfb, in the child.
class TstScenario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
    }

    // The viewer as the program shows it, with a file of time stamps past
    // a day.
    void curveLabelsApart()
    {
        auto window = readyWindow<TMainWnd>();
        window->move(0, 0);
        TCurveViewdisplay* frame = window->openCurveView(
            QStringLiteral(CANSUITE_SOURCE "/tests/apps/fixtures/time_labels_wider_than_grid.csv"));
        QVERIFY(frame);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(500);
        QVERIFY(saveScreen(shotsDir(), QStringLiteral("lumacet.png")));
        auto* canvas = frame->view()->findChild<NS_GvxClass::N_OscilloView::TMntsgnlView*>();
        QVERIFY(canvas);
        const QString fault = timeLabelFault(timeLabelBoxes(canvas, frame->view()->getOscData()), canvas->width());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The database editor's view on a message whose names are longer than
    // the name column's title.
    void signalNamesWhole()
    {
        NS_CANDriver::TPoolPhyvalDetail db;
        QCOMPARE(db.loadAutoFormat(QStringLiteral(CANSUITE_SOURCE
                                                  "/tests/candriver/dbcfixtures/signal_names_wider_than_columns.dbc")),
                 QStringList());
        NS_CANDriver::TCANdbEditView view(nullptr);
        view.initial(&db);
        view.move(0, 0);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.m_pLVCANid->setCurrentIndex(view.m_pLVCANid->model()->index(0, 0));
        QTest::qWait(300);
        QVERIFY(saveScreen(shotsDir(), QStringLiteral("candbedit.png")));
        NS_CANDriver::N_CANdb::TMsgTableView* table = view.m_pTVCANdetail;
        QAbstractItemModel* model = table->model();
        QVERIFY(model->rowCount() >= 2);
        int const margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 1;
        for (int row = 0; row < model->rowCount(); ++row) {
            QString const name = model->index(row, 0).data().toString();
            QVERIFY2(table->columnWidth(0) >= table->fontMetrics().horizontalAdvance(name) + margins, qPrintable(name));
        }
    }
};

// Runs the scenario under Xvfb.
class TstViewerTextsXvfb : public QObject
{
    Q_OBJECT

private slots:
    void underXvfb()
    {
        if (xvfbRunPath().isEmpty())
            QSKIP("xvfb-run is missing (Debian package xvfb): the views are not shown on a real X server");
        QString output;
        QVERIFY2(runScenarioUnderXvfb(&output, QStringLiteral("--scenario"), QStringLiteral("1366x768x24")),
                 qPrintable(output));
        for (char const* shot : {"lumacet.png", "candbedit.png"})
            QVERIFY(QFileInfo::exists(shotsDir() + "/" + shot));
    }
};

int main(int argc, char** argv)
{
    int programArgc = 1;
    TCatchApp app(programArgc, argv, 0, QString());
    app.setQuitOnLastWindowClosed(false);
    return execXvfbTest<TstScenario, TstViewerTextsXvfb>(argc, argv);
}

#include "tst_viewertexts_xvfb.moc"
