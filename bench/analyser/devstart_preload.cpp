// Preloaded into the analyser program (LD_PRELOAD) by analyser_idle.sh: once
// the application object exists, it runs "dev start" a few seconds after
// the event loop began, as a click on the tool bar would. The program
// measured is the one users start; nothing of it is changed.

#include "shell/commandids.h"

#include <gvxclass/dispatch.h>

#include <QCoreApplication>
#include <QTimer>

namespace {

void startDeviceOnceRunning()
{
    const int delayMs = qEnvironmentVariableIntValue("TREVONIX_DEVSTART_DELAY_MS");
    QTimer::singleShot(delayMs > 0 ? delayMs : 2000,
                       [] { NS_GvxClass::gvx_dispatch_message(NS_Brastel::CMD_DEV_START, true); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDeviceOnceRunning)
