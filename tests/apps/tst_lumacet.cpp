// The curve viewer in process: the data files of its command line shown in
// order, the commands, menus and tool bar of each kind, the same file shown
// twice, the data commands reaching the frame's view, frames and program
// closing without a question, save dialogs opening beside the data file,
// About, the help page that is not there and what it says of the analyser,
// files of more curves than a view can show refused at once, a refused file
// opening no frame, a text file cut inside its last row shown up to the
// cut, and a curve above its range drawn inside its plot.

#include "companion.h"
#include "curveviewdisplay.h"
#include "mainwnd.h"

#include <gvxclass/curpath.h>
#include <gvxclass/mntsgnlproperty.h>
#include <gvxclass/mntsgnlview.h>
#include <gvxclass/oscilloview.h>

#include <QTemporaryDir>
#include <QtTest>

#include <curvefiles.h>
#include <paintlog.h>
#include <timelabels.h>

#include "../framework/modalhelper.h"
#include "companionfixture.h"

using NS_Lumacet::TCurveViewdisplay;
using NS_Lumacet::TMainWnd;

namespace {

const QString kCurves = QStringLiteral(CANSUITE_SOURCE "/tests/apps/fixtures/curves.csv");
const QString kMissing = QStringLiteral(CANSUITE_SOURCE "/tests/apps/fixtures/no such file.csv");
const QString kLongStamps = QStringLiteral(CANSUITE_SOURCE "/tests/apps/fixtures/time_labels_wider_than_grid.csv");
const QString kCut = QStringLiteral(CANSUITE_SOURCE "/tests/apps/fixtures/curves_cut_in_last_row.csv");
// Cut inside the last row's temperature, 26.000 left as 2.
const QString kCutNumber = QStringLiteral(CANSUITE_SOURCE "/tests/apps/fixtures/curves_cut_inside_last_number.csv");

TCatchApp* app()
{
    return static_cast<TCatchApp*>(NS_GvxClass::TApplication::inst());
}

QList<TCurveViewdisplay*> frames(TMainWnd const& window)
{
    return ::frames<TCurveViewdisplay>(window);
}

std::unique_ptr<TMainWnd> emptyWindow()
{
    return ::emptyWindow<TMainWnd, TCurveViewdisplay>();
}

} // namespace

class TstLumacet : public QObject
{
    Q_OBJECT

    std::unique_ptr<TMainWnd> m_window;

private slots:
    void init()
    {
        app()->take();
        app()->infos.clear();
    }

    // The command line's files in its order, each titled with its native
    // path; a file that is not there is named in a message and gets no
    // frame. The window is not maximised.
    void commandLine()
    {
        auto window = readyWindow<TMainWnd>();
        const QList<TCurveViewdisplay*> shown = frames(*window);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0)->windowTitle().remove("[*]"), QDir::toNativeSeparators(kCurves));
        QCOMPARE(shown.at(0)->view()->getCurveCount(), 2);
        QCOMPARE(shown.at(1)->windowTitle().remove("[*]"), QDir::toNativeSeparators(kCurves));
        QCOMPARE(window->listOfChildFrameAll().size(), 2);
        QCOMPARE(app()->take(), QStringList("Can not open the file:" + kMissing));
        QVERIFY(!window->isAppearAsMaxwnd());
    }

    void commandsPerKind_data()
    {
        QTest::addColumn<bool>("withFrame");
        QTest::addColumn<QString>("toolBar");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QList<unsigned int>>("toolBarCommands");
        QTest::newRow("empty workspace") << false << "main_toolbar" << QStringList{"File(&F)", "WINDOW(&W)", "Help(&H)"}
                                         << QList<unsigned int>{TMainWnd::CMD_FILE_OPEN, TMainWnd::CMD_FILE_SAVE};
        QTest::newRow("curve frame active")
            << true << "edit_toolbar" << QStringList{"File(&F)", "Data(&D)", "WINDOW(&W)", "Help(&H)"}
            << QList<unsigned int>{TMainWnd::CMD_FILE_OPEN,
                                   TMainWnd::CMD_FILE_SAVE,
                                   0,
                                   TMainWnd::CMD_ADJUST_ITEM,
                                   0,
                                   TMainWnd::CMD_AUTO_COLOR,
                                   TMainWnd::CMD_DIFF_AXIS_Y,
                                   TMainWnd::CMD_EXPAND_AXIS_Y};
    }

    // Open, help and About always; save and the Data menu only while a
    // curve frame is active.
    void commandsPerKind()
    {
        QFETCH(bool, withFrame);
        QFETCH(QString, toolBar);
        QFETCH(QStringList, menus);
        QFETCH(QList<unsigned int>, toolBarCommands);
        auto window = emptyWindow();
        if (withFrame)
            window->openCurveView(kCurves);
        QTRY_COMPARE(shownToolBar(*window).first, toolBar);
        QCOMPARE(shownToolBar(*window).second, toolBarCommands);
        QCOMPARE(menuTitles(*window), menus);
        for (unsigned int id : {TMainWnd::CMD_FILE_OPEN, TMainWnd::CMD_HELP_DOCUMENT, TMainWnd::CMD_ABOUT})
            QVERIFY(enabled(*window, id));
        QCOMPARE(enabled(*window, TMainWnd::CMD_FILE_SAVE), withFrame);
    }

    // Two frames over two sets of curves: deleting from one leaves the
    // other.
    void sameFileTwice()
    {
        auto window = emptyWindow();
        TCurveViewdisplay* first = window->openCurveView(kCurves);
        TCurveViewdisplay* second = window->openCurveView(kCurves);
        QVERIFY(first->view() != second->view());
        first->view()->openOscDocument(QFileInfo(kMissing));
        QCOMPARE(first->view()->getCurveCount(), 0);
        QCOMPARE(second->view()->getCurveCount(), 2);
    }

    // The file commands reach the active frame's view: save asks what to
    // save (a dialog, cancelled here), the curve choice opens its dialog.
    void dialogCommands_data()
    {
        QTest::addColumn<unsigned int>("id");
        QTest::newRow("save") << unsigned(TMainWnd::CMD_FILE_SAVE);
        QTest::newRow("adjust item") << unsigned(TMainWnd::CMD_ADJUST_ITEM);
    }

    void dialogCommands()
    {
        QFETCH(unsigned int, id);
        auto window = emptyWindow();
        window->openCurveView(kCurves);
        bool asked = false;
        onNextModal([&asked](QWidget* dialog) {
            asked = true;
            static_cast<QDialog*>(dialog)->reject();
        });
        NS_GvxClass::TAction::getAction(id)->trigger();
        QVERIFY(asked);
        QVERIFY(app()->take().isEmpty());
    }

    // The save dialogs open in the folder of the frame's data file; one
    // cancelled leaves the program's current folder where it was.
    void saveStartsInDataFolder()
    {
        auto window = emptyWindow();
        window->openCurveView(kCurves);
        NS_GvxClass::ICurPathKeeper* keeper = NS_GvxClass::ICurPathKeeper::instance();
        const QString former = QCoreApplication::applicationDirPath() + '/';
        keeper->setCurPath(former);
        QString shown;
        onEachModal({// What to save: all data, as preset.
                     [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); },
                     [&shown](QWidget* widget) {
                         if (auto* dialog = qobject_cast<QFileDialog*>(widget))
                             shown = dialog->directory().absolutePath();
                         chooseFile(widget, QString());
                     }});
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_SAVE)->trigger();
        QCOMPARE(shown, QFileInfo(kCurves).absolutePath());
        QCOMPARE(keeper->getCurPath(), former);
    }

    void tooManyCurves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const int past = NS_GvxClass::TOscData::sc_nMaxFileCurves + 1;
        QTest::newRow("text file one past the bound") << "past.csv" << csvOfCurves(past);
        QTest::newRow("text file of 2 million columns") << "columns.csv" << csvOfCurves(2000000, true);
        QTest::newRow("data file one past the bound") << "past.osc" << dataFileOfCurves(past);
        QTest::newRow("data file of 200,000 curves") << "curves.osc" << dataFileOfCurves(200000);
    }

    // A file of more curves than the view can tell apart gets no frame and
    // one message naming the bound and the file. The rows share one window.
    void tooManyCurves()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();
        if (!m_window) {
            m_window = emptyWindow();
            m_window->openCurveView(kCurves);
        }
        QVERIFY(!m_window->openCurveView(path));
        QCOMPARE(frames(*m_window).size(), 1);
        QCOMPARE(app()->take(), QStringList(QStringLiteral("More curves than can be shown (at most %1):%2")
                                                .arg(NS_GvxClass::TOscData::sc_nMaxFileCurves)
                                                .arg(path)));
    }

    void refusedFileOpensNoFrame_data()
    {
        QTest::addColumn<bool>("byDialog"); // the open command's dialog, else the command line's road
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // none: the file is not there
        QTest::addColumn<QString>("message");
        for (bool byDialog : {false, true}) {
            const QString road = byDialog ? QStringLiteral("open dialog, ") : QStringLiteral("command line, ");
            // The open dialog takes only a file that is there.
            if (!byDialog)
                QTest::newRow(qPrintable(road + "no such file"))
                    << byDialog << "gone.csv" << QByteArray() << "Can not open the file:%1";
            QTest::newRow(qPrintable(road + "text file of no curve"))
                << byDialog << "empty.csv" << QByteArray("\n\n") << "Not valid monitor file:%1";
            QTest::newRow(qPrintable(road + "damaged data file"))
                << byDialog << "damaged.osc" << QByteArray("\0\0\0\7", 4) << "File is not correct!!!%1";
        }
    }

    // A file the view refuses is named in its message and leaves the tabs
    // as they were: no empty frame titled after it.
    void refusedFileOpensNoFrame()
    {
        QFETCH(bool, byDialog);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (!bytes.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        auto window = emptyWindow();
        window->openCurveView(kCurves);
        if (byDialog) {
            chooseInDialog(path);
            NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_OPEN)->trigger();
        } else {
            // The command line's files take the same road.
            QVERIFY(!window->openCurveView(path));
        }
        QCOMPARE(app()->take(), QStringList(message.arg(path)));
        QCOMPARE(frames(*window).size(), 1);
        QCOMPARE(window->listOfChildFrameAll().size(), 1);
        QCOMPARE(frames(*window).first()->view()->getCurveCount(), 2);
    }

    // A text file cut inside its last row shows every whole row before the
    // cut, and the user is told the file is cut.
    void cutFileShowsItsWholeRows()
    {
        auto window = emptyWindow();
        chooseInDialog(kCut);
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_OPEN)->trigger();
        QCOMPARE(app()->take(), QStringList("Monitor file is cut short, every row before the cut is read: " + kCut));
        const QList<TCurveViewdisplay*> shown = frames(*window);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->windowTitle().remove("[*]"), QDir::toNativeSeparators(kCut));
        NS_GvxClass::TOscData const* data = shown.first()->view()->getOscData();
        QCOMPARE(data->getCurveCount(), 2);
        QCOMPARE(data->count(), 2);
        QCOMPARE(data->curve(0)->oneval(1).value, 51.2);
        QCOMPARE(data->curve(1)->oneval(1).value, 20.2);
    }

    // A curve whose values lie above the Y maximum the user set stays in
    // its plot area, under the curve's title and the cursor texts.
    void curveAboveItsRangeStaysInThePlot()
    {
        auto window = emptyWindow();
        TCurveViewdisplay* frame = window->openCurveView(kCurves);
        QVERIFY(frame);
        NS_GvxClass::TOscilloViewReadOnly* view = frame->view();
        NS_GvxClass::N_OscilloView::TMntsgnlView* canvas = view->m_pMntsgnlView;
        NS_GvxClass::N_OscilloView::RMntdata const* curve = canvas->getMntdataCRT();
        QVERIFY(curve);
        // Speed runs from 50 upwards: a maximum of 60 puts nearly every
        // value above it.
        view->m_pMntsgnlProperty->m_pSBMax->setValue(60.0);
        QCOMPARE(curve->max, 60.0);
        canvas->resize(640, 400);
        TPaintLog log(canvas->size());
        canvas->render(&log);
        int const fh = QFontMetrics(canvas->font()).height();
        double const plotTop = fh / 2 + 20 + 2 * fh;
        int drawn = 0;
        for (TPaintLog::RPath const& path : log.paths) {
            if (path.pen.color() != curve->color)
                continue;
            ++drawn;
            QVERIFY2(path.shown().top() >= plotTop - path.pen.widthF() / 2 - 0.5,
                     qPrintable(
                         QStringLiteral("drawn from %1, the plot begins at %2").arg(path.shown().top()).arg(plotTop)));
        }
        QCOMPARE(drawn, 1);
        // The title and the cursor texts stand above the plot.
        int titles = 0;
        for (int i = 0; i < log.texts.size(); ++i) {
            bool const title = log.texts.at(i) == curve->name && log.boxes.at(i).top() < plotTop;
            if (title || log.texts.at(i).contains(QLatin1String("[ "))) {
                ++titles;
                QVERIFY(log.boxes.at(i).bottom() <= plotTop);
            }
        }
        QCOMPARE(titles, 3);
    }

    void timeLabelsApart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("axisDisplay");
        QTest::newRow("time stamps") << kCurves << 0;
        QTest::newRow("elapsed time") << kCurves << 1;
        QTest::newRow("time of day") << kCurves << 2;
        QTest::newRow("time stamps past a day") << kLongStamps << 0;
    }

    // In a window of the size the program opens with (925 x 518), the time
    // labels under the plot stay apart and inside the canvas, also when
    // each is wider than a grid step.
    void timeLabelsApart()
    {
        QFETCH(QString, file);
        QFETCH(int, axisDisplay);
        auto window = emptyWindow();
        window->resize(925, 518);
        window->openCurveView(file);
        const QList<TCurveViewdisplay*> shown = frames(*window);
        QCOMPARE(shown.size(), 1);
        QTRY_VERIFY(shown.first()->isVisible());
        auto* canvas = shown.first()->view()->findChild<NS_GvxClass::N_OscilloView::TMntsgnlView*>();
        QVERIFY(canvas);
        NS_GvxClass::TOscData* data = shown.first()->view()->getOscData();
        data->option()->axisDisplayX = axisDisplay;
        const QString fault = timeLabelFault(timeLabelBoxes(canvas, data), canvas->width());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A text file cut inside the last number of its last row is cut all
    // the same: the shortened number is no sample, and the user is told.
    void cutInsideTheLastNumber()
    {
        auto window = emptyWindow();
        chooseInDialog(kCutNumber);
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_FILE_OPEN)->trigger();
        QCOMPARE(app()->take(),
                 QStringList("Monitor file is cut short, every row before the cut is read: " + kCutNumber));
        const QList<TCurveViewdisplay*> shown = frames(*window);
        QCOMPARE(shown.size(), 1);
        NS_GvxClass::TOscilloView const* view = shown.first()->view();
        NS_GvxClass::TOscData const* data = view->getOscData();
        QCOMPARE(data->count(), 2);
        QCOMPARE(data->curve(1)->oneval(1).value, 26.0);
        // The navigator's minimum and maximum are those of the whole rows.
        view->m_pMntsgnlNavn->frshValue(0, 1, 1);
        auto const* row = view->m_pMntsgnlNavn->rowItem(1);
        QCOMPARE(row->text(NS_GvxClass::N_OscilloView::TMntsgnlNavn::COL_MIN), QStringLiteral("20.00"));
        QCOMPARE(row->text(NS_GvxClass::N_OscilloView::TMntsgnlNavn::COL_MAX), QStringLiteral("26.00"));
    }

    // The data file and the text form of the same curves show the same
    // tabs: curves of one signal on two channels named apart, and a curve
    // added later without a value at the steps before it.
    void bothFormsShowTheSameCurves()
    {
        using NS_GvxClass::N_OscilloView::RMntdata;
        using NS_GvxClass::N_OscilloView::TMntsgnlNavn;
        QTemporaryDir dir;
        NS_GvxClass::TOscData data(16, true);
        data.start();
        RMntdata* first = data.append(QStringLiteral("Speed"), 0, 200);
        first->channel = QStringLiteral("CAN 1");
        for (int k = 0; k < 5; ++k) {
            if (k == 2) {
                RMntdata* late = data.append(QStringLiteral("Speed"), 0, 200);
                late->channel = QStringLiteral("CAN 2");
            }
            first->update(50 + k);
            if (k >= 2)
                data.curve(1)->update(30 + k);
            data.forward(10000ULL * (k + 1));
        }
        data.stop();
        QStringList const paths{dir.filePath(QStringLiteral("speed.osc")), dir.filePath(QStringLiteral("speed.csv"))};
        {
            QFile binary(paths.at(0));
            QVERIFY(binary.open(QIODevice::WriteOnly));
            data.saveAsBin(binary, 0, data.count());
            QFile text(paths.at(1));
            QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Text));
            data.saveAsCsv(text, 0, data.count());
        }
        auto window = emptyWindow();
        for (QString const& path : paths) {
            TCurveViewdisplay* frame = window->openCurveView(path);
            QVERIFY(frame);
            TMntsgnlNavn* navi = frame->view()->m_pMntsgnlNavn;
            navi->frshValue(0, 4, 4);
            QStringList rows;
            for (int row = 0; row < navi->topLevelItemCount(); ++row) {
                QTreeWidgetItem const* item = navi->rowItem(row);
                rows << QStringList{item->text(TMntsgnlNavn::COL_FLAG), item->text(TMntsgnlNavn::COL_DATA1),
                                    item->text(TMntsgnlNavn::COL_MIN), item->text(TMntsgnlNavn::COL_MAX)}
                            .join(QLatin1Char('|'));
            }
            QCOMPARE(rows, (QStringList{"Speed (CAN 1)|50.00|50.00|54.00", "Speed (CAN 2)||32.00|34.00"}));
        }
        QVERIFY(app()->take().isEmpty());
    }

    void cleanupTestCase() { m_window.reset(); }

    // Frames close without a question, and so does the program.
    void closing()
    {
        auto window = emptyWindow();
        TCurveViewdisplay* frame = window->openCurveView(kCurves);
        QVERIFY(frame->isClosePermitted());
        window->openCurveView(kCurves);
        QVERIFY(window->close());
        QVERIFY(app()->take().isEmpty());
    }

    // About shows the name and 1.00.
    void about()
    {
        NS_Companion::applyNameAndVersion(NS_Lumacet::startup());
        auto window = emptyWindow();
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_ABOUT)->trigger();
        QCOMPARE(app()->infos, QStringList("Lumacet 1.00"));
    }

    void helpPageMissing()
    {
        auto window = emptyWindow();
        NS_GvxClass::TAction::getAction(TMainWnd::CMD_HELP_DOCUMENT)->trigger();
        QCOMPARE(app()->take(),
                 QStringList("No file existed: " + QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                                                            "/document/Lumacet/index.html")));
    }

    // The help page tells how the analyser starts the viewer, with the
    // captions the analyser shows: the column's button that opens its tool
    // launcher, and the launcher's button that asks for a data file.
    void helpPageNamesTheAnalysersButtons()
    {
        QFile page(QStringLiteral(CANSUITE_SOURCE "/apps/curveviewer/help/index.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        const QList<QPair<QString, QString>> buttons{{"analyser/shell/UILeftToolDocking.ui", "label_utility"},
                                                     {"analyser/views/UIUtilityViewdisplay.ui", "label_lumacet"}};
        for (auto const& [formPath, label] : buttons) {
            QFile form(QStringLiteral(CANSUITE_SOURCE "/") + formPath);
            QVERIFY(form.open(QIODevice::ReadOnly));
            const QRegularExpressionMatch caption =
                QRegularExpression("name=\"" + label + "\">\\s*<property name=\"text\">\\s*<string>([^<]+)</string>")
                    .match(QString::fromUtf8(form.readAll()));
            QVERIFY2(caption.hasMatch(), qPrintable(label));
            QVERIFY2(text.contains("<b>" + caption.captured(1) + "</b>"), qPrintable(caption.captured(1)));
        }
    }

    // A page the desktop cannot show (no desktop: its opener ends with an
    // error) is named in a message, not passed over in silence.
    void helpPageDesktopFails()
    {
        auto window = emptyWindow();
        auto const [page, shown] = helpWithFailingOpener("Lumacet", TMainWnd::CMD_HELP_DOCUMENT, 3);
        QCOMPARE(shown, QStringList("Could not open " + QDir::toNativeSeparators(page) +
                                    ": the desktop's opener xdg-open ended with error 3 (no desktop, or no program "
                                    "for it)"));
    }
};

int main(int argc, char** argv)
{
    // The program's own command line: a curve file, one that is not there
    // and the curve file again.
    QByteArray first = kCurves.toLocal8Bit();
    QByteArray second = kMissing.toLocal8Bit();
    char* programArgs[] = {argv[0], first.data(), second.data(), first.data(), nullptr};
    int programArgc = 4;
    TCatchApp app(programArgc, programArgs, 0, QString());
    app.setQuitOnLastWindowClosed(false);
    TstLumacet test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lumacet.moc"
