// Preloaded into the analyser program (LD_PRELOAD) by analyser_idle.sh: a few
// seconds after the event loop began it sets the scene a user would set by
// hand, then runs "dev start" as a click on the tool bar would, unless
// TREVONIX_DEVSTART is 0. In this order:
// - TREVONIX_HARDWARE: the adapter model chosen in the top panel by its text
//   ("Merlask": the two-channel board, both channels at their rate);
// - TREVONIX_OSC_CURVES: that many curves (up to 4) of slowly changing
//   signals of the simulated boards' traffic added to the real-time
//   oscilloscope, which opens, as "Add to OscRTVal" would;
// - TREVONIX_COMMANDS: command ids, separated by blanks (10112 opens the
//   trace; a view opened later stands in front of the earlier ones).
// TREVONIX_GRAB names a PNG file that receives a picture of the main window
// TREVONIX_GRAB_DELAY_MS (default 10000) after the start, to see the scene.
// The program measured is the one users start; nothing of it is changed.
//
// The module links none of the suite's libraries: the program's own ones
// serve it, so one preload measures builds of other trees as well.

#include "shell/commandids.h"

#include <bexwall/apvdetail.h>
#include <bexwall/candataid.h>
#include <gvxclass/dispatch.h>

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace {

// A signal of the simulated boards' traffic (every frame carries a 32-bit
// counter, least significant byte first): the higher its bits, the slower
// it changes.
struct RSignal
{
    char const* name;
    unsigned int id;
    int bytePos;
    int bitPos;
    int len;
};

constexpr RSignal kSignals[] = {{"cnt120_hi", 0x120, 1, 0, 8},         // steps every 2.56 s
                                {"cnt_fef1", 0x18FEF100, 0, 0, 8},     // steps every 100 ms
                                {"cnt120_mid", 0x120, 0, 4, 8},        // steps every 160 ms
                                {"cnt_fef1_hi", 0x18FEF100, 0, 6, 8}}; // steps every 6.4 s

void chooseHardware(QString const& text)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = top->findChild<QComboBox*>(QStringLiteral("m_pCBHardlink"))) {
            int const index = box->findText(text);
            if (index >= 0)
                box->setCurrentIndex(index);
            return;
        }
    }
}

void addCurves(int count)
{
    for (int i = 0; i < count && i < int(sizeof kSignals / sizeof kSignals[0]); ++i) {
        RSignal const& s = kSignals[i];
        NS_CANDriver::TCANdataDetail signal;
        signal.setName(QString::fromLatin1(s.name));
        signal.setBytePos(s.bytePos);
        signal.setBitPos(s.bitPos);
        signal.setLen(s.len);
        signal.setLsb(1.0);
        signal.setMinActivity(0);
        signal.setMaxActivity(255);
        // The main window takes the item.
        auto* item = new NS_CANDriver::TApvDetail(&signal, s.id, s.id > 0x7FF, QStringLiteral("sim"), 0,
                                                  NS_Pandrel::CANMSG_DRCT_RX, true);
        NS_GvxClass::gvx_dispatch_message_ext(item, NS_Brastel::CMD_ADD_TO_OSCRTVAL);
    }
}

void startDeviceOnceRunning()
{
    const int delayMs = qEnvironmentVariableIntValue("TREVONIX_DEVSTART_DELAY_MS");
    QTimer::singleShot(delayMs > 0 ? delayMs : 2000, [] {
        if (qEnvironmentVariableIsSet("TREVONIX_HARDWARE"))
            chooseHardware(qEnvironmentVariable("TREVONIX_HARDWARE"));
        addCurves(qEnvironmentVariableIntValue("TREVONIX_OSC_CURVES"));
        const QStringList commands = qEnvironmentVariable("TREVONIX_COMMANDS").split(' ', Qt::SkipEmptyParts);
        for (QString const& command : commands)
            NS_GvxClass::gvx_dispatch_message(command.toUInt(), true);
        if (qEnvironmentVariable("TREVONIX_DEVSTART") != QLatin1String("0"))
            NS_GvxClass::gvx_dispatch_message(NS_Brastel::CMD_DEV_START, true);
    });
    if (qEnvironmentVariableIsSet("TREVONIX_GRAB")) {
        const int grabMs = qEnvironmentVariableIntValue("TREVONIX_GRAB_DELAY_MS");
        QTimer::singleShot(grabMs > 0 ? grabMs : 10000, [] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && top->inherits("QMainWindow"))
                    top->grab().save(qEnvironmentVariable("TREVONIX_GRAB"));
            }
        });
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDeviceOnceRunning)
