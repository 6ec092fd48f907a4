#include <platformlauncher/launcher.h>

#include <QCoreApplication>
#include <QDesktopServices>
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
    QString const beside = QStandardPaths::findExecutable(name, {programFolder()});
    return beside.isEmpty() ? QStandardPaths::findExecutable(name) : beside;
}

bool startDetached(QString const& program, QStringList const& arguments, QString const& workingFolder)
{
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    return process.startDetached();
}

bool hasDesktopOpener()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

bool openWithDesktop(QString const& pathOrUrl)
{
    if (pathOrUrl.isEmpty())
        return false;
    return startDetached(QStringLiteral("xdg-open"), {pathOrUrl});
}

bool openLocalWithDesktop(QString const& path)
{
    if (path.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace NS_Launcher
