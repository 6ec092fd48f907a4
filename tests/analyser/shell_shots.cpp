// Writes pictures of the analyser's dockings while the simulated adapter
// carries traffic, and of the text display with coloured lines and a
// selection, into the folder given as the first argument (default: the
// current folder), to look at by eye:
//   xvfb-run -a shell_shots /tmp/shots     (or QT_QPA_PLATFORM=offscreen)

#include "shell/devcontrol.h"
#include "shell/leftdocking.h"
#include "shell/textdisplay.h"
#include "shell/textdisplay_p.h"
#include "shell/topdocking.h"
#include "views/logging.h"

#include <bexwall/brval.h>
#include <bexwall/cfgdata.h>
#include <bexwall/logwriter.h>

#include <gvxclass/application.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <wiskettsim/simboard.h>

#include "simframes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

using NS_HardDriver::TSimBoard;

namespace {

// Gives the logging object a log folder inside the temporary folder and a default rate value.
class TProvider : public NS_CANDriver::TLoginfProvider
{
public:
    QString getLogDir() const override { return dir; }
    NS_CANDriver::TBrVal getBrVal() const override { return NS_CANDriver::TBrVal(); }
    QString dir;
};

// Keeps the event loop running for ms milliseconds instead of sleeping, so timers and repaints
// happen. Each processEvents call is capped at 10 ms so the clock is checked often.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Renders the widget itself rather than the screen, so it also works on an offscreen platform.
// Callers write ok = save(...) && ok, so the save still runs after an earlier failure and any
// failure makes the exit code 1.
bool save(QWidget* widget, QString const& folder, QString const& name)
{
    const QString path = QDir(folder).filePath(name);
    if (!widget->grab().save(path)) {
        qWarning("cannot write %s", qPrintable(path));
        return false;
    }
    qInfo("%s", qPrintable(path));
    return true;
}

// Sends a synthetic left-button event at x 40 straight to the drawing widget. Press and move
// report the button held in the buttons field while release reports none, and a move names no
// button of its own.
void mouse(NS_GvxClass::N_TextDisplay::TDrwDisplay* drw, QEvent::Type type, int y)
{
    const QPoint at(40, y);
    QMouseEvent event(type, at, drw->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(drw, &event);
}

} // namespace

int main(int argc, char** argv)
{
    NS_GvxClass::TApplication app(argc, argv, 6, QStringLiteral("shell_shots"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    // Without the driver library the run stops with exit code 1 before any picture is taken.
    if (!NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str())) {
        qWarning("cannot load the kernel driver");
        return 1;
    }
    bool ok = true;

    // Both dockings around a workspace, the adapter started with traffic.
    auto adapter = NS_UsbSim::TSimAdapter::create(0x0002);
    adapter->plug();
    {
        TSimBoard board(adapter);
        QTemporaryDir records;
        TProvider provider;
        provider.dir = records.filePath(QStringLiteral("RECORD"));
        NS_CANDriver::RCfgData cfg;
        cfg.bscanConfigs[0].baudrate = 500000;
        cfg.bscanConfigs[1].baudrate = 83333;
        cfg.bscanConfigs[1].mark_ack = false;
        cfg.bscanConfigs[0].actv_tres = true;
        NS_Brastel::TDevControl devControl(nullptr);
        NS_Brastel::TLogging logging(&provider, nullptr);
        logging.bind(&devControl);

        QWidget window;
        auto* top = new NS_Brastel::TTopToolDocking;
        auto* left = new NS_Brastel::TLeftToolDocking;
        auto* workspace = new QWidget;
        workspace->setAutoFillBackground(true);
        workspace->setPalette(QPalette(QColor(160, 160, 160)));
        auto* rows = new QVBoxLayout(&window);
        auto* columns = new QHBoxLayout;
        rows->addWidget(top);
        rows->addLayout(columns, 1);
        columns->addWidget(left, 1);
        columns->addWidget(workspace, 19);
        window.resize(1280, 720);
        top->bind(&cfg, &logging, &devControl);
        top->syncFromConfig();
        window.show();
        settle(200);
        // The docking's controls are copied into cfg first and the hardware type is set
        // afterwards, so the copy cannot replace it.
        top->syncToConfig();
        cfg.hardParameter.type = 2; // the simulated adapter's type
        devControl.config(cfg);
        if (!devControl.devactv(nullptr)) {
            qWarning("the simulated adapter did not start");
            return 1;
        }
        top->m_pBNActvLogging->setToggled(true);
        board.startTraffic(0, 0x123, 2);
        // Three statistics injections 300 ms apart, with events pumped between them so the docking
        // takes up each one before the picture.
        for (int second = 0; second < 3; ++second) {
            board.injectFrames({statisticsFrame(0, 480 + second, 20, 0, 23), statisticsFrame(1, 0, 0, 3, 0)});
            settle(300);
        }
        ok = save(&window, folder, QStringLiteral("dockings_traffic.png")) && ok;
        ok = save(top, folder, QStringLiteral("topdocking_traffic.png")) && ok;
        // The launcher's form with every button, as it is once the views exist.
        NS_Brastel::TLeftToolDocking all;
        // Every child is shown by hand and the launcher given a tall narrow size, so each button
        // appears in the picture.
        for (QWidget* child : all.findChildren<QWidget*>())
            child->setVisible(true);
        all.resize(96, 720);
        all.show();
        settle(100);
        ok = save(&all, folder, QStringLiteral("leftdocking_all_buttons.png")) && ok;
        board.stopTraffic();
        devControl.devinav();
        settle(100);
        ok = save(top, folder, QStringLiteral("topdocking_stopped.png")) && ok;
        top->unbind();
    }
    adapter->unplug();

    // The text display: coloured lines, lines 3 to 7 selected.
    {
        NS_GvxClass::TTextDisplay display;
        display.resize(760, 420);
        display.setLineCapacity(200);
        const QColor colors[] = {Qt::black, Qt::darkBlue, Qt::darkGreen, Qt::darkRed, Qt::darkMagenta};
        for (int i = 0; i < 60; ++i) {
            // For i = 0 this gives 000012.000000  CH1  Rx  0x18FEF100  d 8  00 00 00 FF 10 EE 20
            // 5A. For i = 1 the time becomes 000012.004713, the channel CH2 and the identifier
            // 0x18FEF103. toUpper capitalises the hex digits, and the replace turns the prefix
            // back into 0x.
            const QString line = QStringLiteral("%1.%2  CH%3  Rx  0x%4  d 8  %5")
                                     .arg(12 + i / 100, 6, 10, QLatin1Char('0'))
                                     .arg((i * 4713) % 1000000, 6, 10, QLatin1Char('0'))
                                     .arg(i % 2 + 1)
                                     .arg(0x18FEF100 + i * 3, 8, 16, QLatin1Char('0'))
                                     .arg(QStringLiteral("%1 %2 00 FF 10 EE 20 5A")
                                              .arg(i, 2, 16, QLatin1Char('0'))
                                              .arg(i * 3 & 0xFF, 2, 16, QLatin1Char('0')))
                                     .toUpper()
                                     .replace(QStringLiteral("0X"), QStringLiteral("0x"));
            display.appendLine(line, colors[i % 5], 0);
        }
        display.show();
        settle(150);
        display.setFreeze(true);
        display.verticalScrollBar()->setValue(display.drwDisplay()->linePitch() * 20);
        settle(50);
        auto* drw = display.drwDisplay();
        const int top = drw->topMargin();
        const int pitch = drw->linePitch();
        // Rows are placed from the drawing widget's own margin and pitch, so the press lands on
        // row 3 and the drag ends on row 7, counted from zero, whatever the font.
        mouse(drw, QEvent::MouseButtonPress, top + 3 * pitch);
        // The move between press and release carries the held button, which extends the selection
        // as a drag does.
        mouse(drw, QEvent::MouseMove, top + 7 * pitch);
        mouse(drw, QEvent::MouseButtonRelease, top + 7 * pitch);
        settle(100);
        ok = save(&display, folder, QStringLiteral("textdisplay_selection.png")) && ok;
    }
    return ok ? 0 : 1;
}
