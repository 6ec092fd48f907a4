// Preloaded into the analyser program (LD_PRELOAD) by analyser_idle.sh: once
// the application object exists, it runs the commands that TREVONIX_COMMANDS
// lists (ids, separated by blanks: 10112 opens the trace) a few seconds after
// the event loop began, then "dev start" as a click on the tool bar would,
// unless TREVONIX_DEVSTART is 0. The program measured is the one users start; nothing of it is
// changed.

#include "shell/commandids.h"

#include <gvxclass/dispatch.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

namespace {

void startDeviceOnceRunning()
{
    const int delayMs = qEnvironmentVariableIntValue("TREVONIX_DEVSTART_DELAY_MS");
    QTimer::singleShot(delayMs > 0 ? delayMs : 2000, [] {
        const QStringList commands = qEnvironmentVariable("TREVONIX_COMMANDS").split(' ', Qt::SkipEmptyParts);
        for (QString const& command : commands)
            NS_GvxClass::gvx_dispatch_message(command.toUInt(), true);
        if (qEnvironmentVariable("TREVONIX_DEVSTART") != QLatin1String("0"))
            NS_GvxClass::gvx_dispatch_message(NS_Brastel::CMD_DEV_START, true);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDeviceOnceRunning)
