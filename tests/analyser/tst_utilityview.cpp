// The tool launcher view in the analyser's main window: each button's tool,
// the outside programs started by their path with their arguments as they
// are (recorded by stand-in programs in a folder with a blank in its name),
// a missing program reported, the two buttons that wait while the device
// runs, and the bit-rate detection it fires, run on the simulated board.

#include "shell/commandids.h"
#include "shell/devcontrol.h"
#include "shell/leftdocking.h"
#include "shell/mainwnd.h"
#include "shell/simbench.h"
#include "views/brvaldetectdialog.h"
#include "views/obdclientview.h"
#include "views/utilityview.h"

#include <bexwall/brvaldetect.h>
#include <bexwall/canlogcvtdialog.h>
#include <bexwall/commng.h>
#include <gvxclass/action.h>
#include <gvxclass/dispatch.h>
#include <wiskettsim/simboard.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "mainwndfixture.h"
#include "recorderprogram.h"

using namespace NS_Brastel;
using NS_CANDriver::TBrvalDetectControl;
using NS_CANDriver::N_BrvalDetect::TWM_active;
using NS_GvxClass::gvx_dispatch_message;

namespace {

// Runs one active detection in the dialog on the screen, ending silent
// trials at once, and returns the panel's last line.
QString detectInDialog(QWidget* widget, QPointer<TBrvalDetectControl>* seen)
{
    auto* dialog = qobject_cast<TBrvalDetectDialog*>(widget);
    if (!dialog) {
        static_cast<QDialog*>(widget)->reject();
        return QStringLiteral("no detection dialog");
    }
    TBrvalDetectControl* panel = dialog->m_pBrvalDetectControl;
    *seen = panel;
    panel->m_pCBActvMethod->setCurrentIndex(1);
    panel->m_pBNDetect->click();
    for (int guard = 0; guard < 2000 && panel->m_pBNAbort->isEnabled(); ++guard) {
        if (panel->comMng()->isStarted() && panel->currentRate() > 250)
            TWM_active::instance()->forward(TWM_active::TrialMs, panel);
        else
            QTest::qWait(5);
    }
    QString const last = panel->m_pTBDisplay->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
    dialog->reject();
    return last;
}

} // namespace

class TstUtilityView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TSimBench> m_bench;
    std::unique_ptr<TMainWnd> m_window;
    std::unique_ptr<QTemporaryDir> m_tools;
    QByteArray m_path;

    TUtilityViewdisplay* view() const { return static_cast<TUtilityViewdisplay*>(m_window->utilityView()); }
    QString out(QString const& name) const { return m_tools->filePath(name + QStringLiteral(".txt")); }

    // A stand-in for the outside program `name`, on PATH.
    void tool(QString const& name) const { QVERIFY(!writeRecorderProgram(m_tools->path(), name, out(name)).isEmpty()); }

private slots:
    void initTestCase()
    {
        m_bench = std::make_unique<TSimBench>(QStringLiteral(ZENDRIP_PATH));
        QVERIFY(m_bench->isPlugged());
        m_path = qgetenv("PATH");
    }
    void cleanupTestCase() { m_bench.reset(); }
    void init()
    {
        resetTestApp();
        m_tools = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tool folder XXXXXX"));
        QVERIFY(m_tools->isValid());
        qputenv("PATH", QFile::encodeName(m_tools->path()) + ':' + m_path);
        m_window = readyWindow();
        gvx_dispatch_message(CMD_VIEW_UTILITY, true);
        QVERIFY(view());
    }
    void cleanup()
    {
        closeWindow(m_window);
        qputenv("PATH", m_path);
        m_tools.reset();
    }

    // The "utility" button opens the view once; the captions.
    void launcherButton()
    {
        TLeftToolDocking* docking = m_window->leftToolDocking();
        QVERIFY(docking->m_pBNUtility->isVisibleTo(docking));
        TUtilityViewdisplay* const first = view();
        QTest::mouseClick(docking->m_pBNUtility, Qt::LeftButton);
        QCOMPARE(view(), first);
        QCOMPARE(first->windowTitle(), QStringLiteral("utility"));
        QCOMPARE(
            QStringList({first->label_brval->text(), first->label_candb->text(), first->label_cvtlog->text(),
                         first->label_viewlog->text(), first->label_lumacet->text(), first->label_obd->text()}),
            QStringList({"brval detect", "db edit", "cvt can log", "view can log", "view osc data", "OBD client"}));
        delete first;
        QTest::mouseClick(docking->m_pBNUtility, Qt::LeftButton);
        QVERIFY(view());
    }

    // In a window of a laptop's screen (1366 x 768) every caption lies
    // within the screen's height, whole in the page: the groups keep to
    // the top of the page however far the workspace reaches down.
    void captionsOnLaptopScreen()
    {
        m_window->resize(1366, 768);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCoreApplication::processEvents();
        TUtilityViewdisplay* page = view();
        for (QLabel const* label : {page->label_brval, page->label_candb, page->label_cvtlog, page->label_viewlog,
                                    page->label_lumacet, page->label_obd}) {
            QRect const inWindow(label->mapTo(m_window.get(), QPoint(0, 0)), label->size());
            QVERIFY2(inWindow.bottom() < 768,
                     qPrintable(QStringLiteral("%1 reaches down to %2").arg(label->text()).arg(inWindow.bottom())));
            QCOMPARE(label->visibleRegion().boundingRect(), label->rect());
        }
    }

    void outsidePrograms_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("document"); // empty: no file asked for
        QTest::newRow("db edit") << "m_pBNCANdbEdit"
                                 << "Morsquet" << QString();
        QTest::newRow("view can log") << "m_pBNViewCANRecord"
                                      << "Harnweld"
                                      << "bus log; $(id).asc";
        QTest::newRow("view osc data") << "m_pBNLumacet"
                                       << "Lumacet"
                                       << "curves 1.osc";
    }

    // Each program is started by its path with the chosen file as its one
    // argument, blanks and shell characters included.
    void outsidePrograms()
    {
        QFETCH(QString, button);
        QFETCH(QString, program);
        QFETCH(QString, document);
        tool(program);
        QString const file = document.isEmpty() ? QString() : m_tools->filePath(document);
        if (!file.isEmpty()) {
            writeAll(file, "x");
            chooseInDialog(file);
        }
        QTest::mouseClick(view()->findChild<NS_GvxClass::TPixmapPushButton*>(button), Qt::LeftButton);
        QStringList expected{QStringLiteral("started")};
        if (!file.isEmpty())
            expected << QDir::toNativeSeparators(file);
        QTRY_COMPARE(recordedLines(out(program)), expected);
        QCOMPARE(testApp()->errors, QStringList());
    }

    // A cancelled file choice starts nothing.
    void cancelledChoiceStartsNothing()
    {
        tool(QStringLiteral("Harnweld"));
        chooseInDialog(QString());
        QTest::mouseClick(view()->m_pBNViewCANRecord, Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(out(QStringLiteral("Harnweld"))));
    }

    // The log viewer's name comes from the option file.
    void logViewerFromOptions()
    {
        testApp()->setOpt(QStringLiteral("Brastel"), QStringLiteral("logviewer"), QStringLiteral("canlogviewer"));
        tool(QStringLiteral("canlogviewer"));
        QString const file = m_tools->filePath(QStringLiteral("a.asc"));
        writeAll(file, "x");
        chooseInDialog(file);
        gvx_dispatch_message(CMD_OPEN_LOG_FILE, true);
        QTRY_COMPARE(recordedLines(out(QStringLiteral("canlogviewer"))), QStringList({"started", file}));
        testApp()->setOpt(QStringLiteral("Brastel"), QStringLiteral("logviewer"), QVariant());
        QCOMPARE(TMainWnd::logViewerProgram(), QStringLiteral("Harnweld"));
    }

    // A program that is nowhere is reported with its name.
    void missingProgramReported()
    {
        QTest::mouseClick(view()->m_pBNCANdbEdit, Qt::LeftButton);
        QCOMPARE(testApp()->errors.size(), 1);
        QVERIFY(testApp()->errors.first().contains(QStringLiteral("Morsquet")));
    }

    // The in-program tools: the convert dialog runs modally, the OBD button
    // opens the OBD client view.
    void inProgramTools()
    {
        bool converted = false;
        onNextModal([&](QWidget* widget) {
            converted = qobject_cast<NS_CANDriver::TCANLogCvtDialog*>(widget);
            static_cast<QDialog*>(widget)->reject();
        });
        QTest::mouseClick(view()->m_pBNCvtCANRecord, Qt::LeftButton);
        QVERIFY(converted);
        QVERIFY(!m_window->obdClientView());
        QTest::mouseClick(view()->m_pBNOBDClient, Qt::LeftButton);
        QVERIFY(m_window->obdClientView());
    }

    // Detection and conversion wait while the device runs; a launcher opened
    // during a reception opens with them disabled.
    void twoDisabledWhileRunning()
    {
        auto enabledButtons = [this] {
            QStringList names;
            for (auto* button : view()->findChildren<NS_GvxClass::TPixmapPushButton*>()) {
                if (button->isEnabled())
                    names << button->objectName();
            }
            names.sort();
            return names;
        };
        QStringList const all{"m_pBNBrvalDetect", "m_pBNCANdbEdit", "m_pBNCvtCANRecord",
                              "m_pBNLumacet",     "m_pBNOBDClient", "m_pBNViewCANRecord"};
        QCOMPARE(enabledButtons(), all);
        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(m_window->isDevStarted());
        QStringList const running{"m_pBNCANdbEdit", "m_pBNLumacet", "m_pBNOBDClient", "m_pBNViewCANRecord"};
        QCOMPARE(enabledButtons(), running);
        delete view();
        gvx_dispatch_message(CMD_VIEW_UTILITY, true);
        QTRY_COMPARE(enabledButtons(), running);
        gvx_dispatch_message(CMD_DEV_STOP, true);
        QCOMPARE(enabledButtons(), all);
    }

    // The oscilloscope's Data menu shows with the launcher but its commands
    // reach no one while the launcher is the active view.
    void dataCommandsIdle()
    {
        QTest::qWait(20);
        QCOMPARE(m_window->getActiveChildFrame(), static_cast<NS_GvxClass::TChildFrame*>(view()));
        QVERIFY(N_Utility::TCFrmMeta::getInst()->listOfMenu().contains(TMainWnd::menuOscRTVal()));
        for (unsigned int id : {CMD_OSC_ADJUST_ITEM, CMD_OSC_ADD_ITEM, CMD_OSC_FRESH_WAY, CMD_OSC_AUTO_COLOR,
                                CMD_OSC_DIFF_AXIS_Y, CMD_OSC_EXPAND_AXIS_Y, CMD_OSC_CLEAR}) {
            NS_GvxClass::TAction* action = NS_GvxClass::TAction::getAction(id);
            QVERIFY(action);
            QVERIFY(!view()->handleMessage(action));
            QVERIFY(!m_window->handleMessage(action));
        }
    }

    // "brval detect" runs a fresh dialog for the configured hardware each
    // time; on the board's 250 kbit/s bus it finds 250, also after the
    // analyser's own device ran and stopped.
    void brvalDetect()
    {
        QPointer<TBrvalDetectControl> first;
        QString line;
        onNextModal([&](QWidget* widget) { line = detectInDialog(widget, &first); });
        QTest::mouseClick(view()->m_pBNBrvalDetect, Qt::LeftButton);
        QVERIFY2(line.endsWith(QStringLiteral("detect ok,baudrate = 250 Kbps")), qPrintable(line));
        QVERIFY(!first); // gone with its dialog

        gvx_dispatch_message(CMD_DEV_START, true);
        QVERIFY(m_window->isDevStarted());
        QTest::qWait(100);
        gvx_dispatch_message(CMD_DEV_STOP, true);
        // The stop lets the adapter go in the driver's own thread; the
        // detection opens it for itself, so it waits until that has run.
        auto* probe = new QObject;
        probe->moveToThread(m_window->devControl()->comMng());
        QMetaObject::invokeMethod(
            probe, [probe] { probe->deleteLater(); }, Qt::BlockingQueuedConnection);

        QPointer<TBrvalDetectControl> second;
        line.clear();
        QString title;
        unsigned int hwType = 0;
        onNextModal([&](QWidget* widget) {
            if (auto* dialog = qobject_cast<TBrvalDetectDialog*>(widget)) {
                title = dialog->windowTitle();
                hwType = dialog->m_pBrvalDetectControl->m_pCBHwType->currentData().toUInt();
            }
            line = detectInDialog(widget, &second);
        });
        gvx_dispatch_message(CMD_BRVAL_DETECT, true);
        QCOMPARE(title, QStringLiteral("can brval auto detected"));
        QCOMPARE(hwType, m_window->cfgData()->hardParameter.type);
        QVERIFY2(line.endsWith(QStringLiteral("detect ok,baudrate = 250 Kbps")), qPrintable(line));
        QVERIFY(!second);
        QVERIFY(testApp()->errors.isEmpty());
    }

    // The box that tells the rate found opens centred on the detection
    // dialog, over a progress bar that ended full.
    void brvalResultBox()
    {
        testApp()->showInfoBoxes = true;
        QRect dialogPlace;
        QRect boxPlace;
        QString told;
        int progress = -1;
        int maximum = 0;
        QTimer poll;
        onNextModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<TBrvalDetectDialog*>(widget);
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, [&, dialog] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog || !box || box == dialog || !box->isVisible())
                    return;
                poll.stop();
                dialogPlace = dialog->frameGeometry();
                boxPlace = box->frameGeometry();
                QLabel const* text = box->findChild<QLabel*>(QStringLiteral("m_pLBDisplay"));
                told = text ? text->text() : QString();
                progress = dialog->m_pBrvalDetectControl->m_pPBProgress->value();
                maximum = dialog->m_pBrvalDetectControl->m_pPBProgress->maximum();
                box->accept();
            });
            poll.start();
            QPointer<TBrvalDetectControl> seen;
            detectInDialog(widget, &seen);
        });
        gvx_dispatch_message(CMD_BRVAL_DETECT, true);
        QCOMPARE(told, QStringLiteral("detect ok,baudrate = 250 Kbps"));
        QPoint const off = boxPlace.center() - dialogPlace.center();
        QVERIFY2(off.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("box %1,%2 off the dialog's centre").arg(off.x()).arg(off.y())));
        QCOMPARE(progress, maximum);
    }
};

MAINWND_TEST_MAIN(TstUtilityView, "tst_utilityview")

#include "tst_utilityview.moc"
