/*
 * Implements the program launcher over Qt. programFolder and programPath build paths under the
 * running program's folder, findProgram prefers that folder over PATH, and startDetached runs a
 * program with a list of arguments and no shell. openLocalWithDesktop starts xdg-open on a file
 * URL and returns at once. A failure to start is reported through the callback before it returns.
 * A later failed exit is reported from the process's finished signal, after which the process
 * object deletes itself.
 */
#include <platformlauncher/launcher.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace NS_Launcher {

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString programPath(QString const& relative)
{
    return QStringLiteral("%1/%2").arg(programFolder(), relative);
}

QString findProgram(QString const& name)
{
    if (name.isEmpty())
        return QString();
    // The first call searches only the program folder; the second, with no folders given, searches
    // PATH.
    QString const beside = QStandardPaths::findExecutable(name, {programFolder()});
    return beside.isEmpty() ? QStandardPaths::findExecutable(name) : beside;
}

bool startDetached(QString const& program, QStringList const& arguments, QString const& workingFolder)
{
    if (program.isEmpty())
        return false;
    // The QProcess only carries the settings: startDetached leaves the started program independent
    // of it, so the object can end with this function.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    return process.startDetached();
}

bool openLocalWithDesktop(QString const& path, std::function<void(EOpenFailure, int)> failed)
{
    // Failures found before the opener runs pass exit code 0 to the callback and make the function
    // return false; an empty path is reported as NoOpener too.
    auto const fail = [&failed](EOpenFailure why) {
        if (failed)
            failed(why, 0);
        return false;
    };
    QString const opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (path.isEmpty() || opener.isEmpty())
        return fail(EOpenFailure::NoOpener);
    // Not parented and not deleted before it ends: destroying a running
    // QProcess kills it, and with it a viewer the opener waits for. It
    // shares our output channels, so it writes nowhere that closes with us.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The opener reads from the null device and never from our standard input.
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    // Blocks until the opener has started or failed to start, for up to QProcess's default 30
    // seconds.
    if (!process->waitForStarted()) {
        delete process;
        return fail(EOpenFailure::NotStarted);
    }
    // The process is the connection's context object, so the connection ends when the process is
    // deleted. The lambda holds its own copy of `failed`, because it runs after this function has
    // returned.
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         // deleteLater rather than delete, since the process is still emitting the
                         // signal that called this lambda.
                         process->deleteLater();
                         if (failed && (status != QProcess::NormalExit || exitCode != 0))
                             failed(EOpenFailure::Failed, status == QProcess::NormalExit ? exitCode : -1);
                     });
    return true;
}

} // namespace NS_Launcher
