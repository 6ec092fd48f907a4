/*
 * Runs the installer panel's installation. slotInstall works through a fixed list of numbered
 * steps: make a private temporary folder, empty it, copy the package's regular files into it, and
 * register the package's .inf from there with the driver store. Each step writes its numbered line
 * to the log before it runs. The first step that reports an error logs it in red, shows an error
 * box and ends the run. The temporary folder is removed when slotInstall returns, whether the run
 * succeeded or failed. Only a run in which all four steps succeed disables the install button.
 */
#include "drvinsdisplay.h"

#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>
#include <platformdriverstore/driverstore.h>
#include <platformlauncher/launcher.h>
#include <quillon/color.h>
#include <quillon/fileactions.h>
#include <quillon/imgconvert.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace NS_Drvinstall {

namespace {

// One numbered step of the installation: its text and its work, which
// answers an empty text on success and what went wrong otherwise.
struct RStep
{
    char const* text;
    std::function<QString()> run;
};

} // namespace

QString TDrvinsDisplay::defaultPackageFolder()
{
    return NS_Launcher::programPath(QStringLiteral("driver/zendrip"));
}

TDrvinsDisplay::TDrvinsDisplay(QWidget* parent, QString const& packageFolder)
    : QWidget(parent)
    , m_packageFolder(packageFolder)
{
    setupUi(this);
    m_pBNClose->setPixmapActvNormal(NS_UTLib::TImgConvert::buildPixmapFrmQRC(QStringLiteral("exit")));
    m_pBNClose->setPixmapInavUnify(NS_UTLib::TImgConvert::buildPixmapFrmQRC(QStringLiteral("exit_dis")));
    m_pBNClose->setBackground(QColor(Qt::transparent));
    m_pBNClose->setHighlight(QColor(54, 111, 196));
    // The close button closes the main frame when there is one and does nothing otherwise.
    connect(m_pBNClose, &NS_GvxClass::TPixmapPushButton::clicked, this, [] {
        if (NS_GvxClass::TMainFrame* frame = NS_GvxClass::TApplication::inst()->getMainFrame())
            frame->close();
    });
    connect(m_pBNInstall, &QPushButton::clicked, this, &TDrvinsDisplay::slotInstall);
    m_pTVDisplay->appendLine(
        tr("if first using hardware,press install button to install driver,else click close button to exit!"),
        NS_UTLib::TColor::s_red);
}

void TDrvinsDisplay::slotInstall()
{
    // A separator marks the start of each run, since the log keeps the output of earlier runs.
    m_pTVDisplay->appendLine(QStringLiteral("+++++++++++++++++++"));
    // The package goes through a private folder of its own, made for this
    // run and removed after it: no folder a user may keep is touched.
    std::unique_ptr<QTemporaryDir> work;
    // work lives until slotInstall returns, so the folder outlives every step and is removed
    // afterwards by QTemporaryDir's destructor.
    const RStep steps[] = {
        {QT_TR_NOOP("make tmp dir"),
         [&work] {
             // QTemporaryDir replaces the trailing XXXXXX with random characters, giving a new
             // folder name in the system temp folder on each run.
             work = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("feldrake-XXXXXX")));
             return work->isValid() ? QString() : work->errorString();
         }},
        {QT_TR_NOOP("clear tmp dir content"),
         [&work] {
             // The later steps dereference work. They are reached only after step one made a valid
             // folder, because any failure ends the loop.
             return NS_UTLib::delDir(work->path(), false) ? QString()
                                                          : QStringLiteral("%1 cannot be emptied").arg(work->path());
         }},
        {QT_TR_NOOP("copy driver files"),
         [this, &work] {
             // Only the package's own files go on: a link would bring a file
             // from wherever it points into the store.
             QString refused;
             // refused names a file that was left out. It is empty when the copy failed for
             // another reason, and that case gets the general message.
             if (NS_UTLib::dircopyRegular(m_packageFolder, work->path(), &refused))
                 return QString();
             if (!refused.isEmpty())
                 return QStringLiteral("%1 is not a regular file of the package").arg(refused);
             return QStringLiteral("%1 cannot be copied to %2").arg(m_packageFolder, work->path());
         }},
        {QT_TR_NOOP("register information"),
         [&work] {
             // The driver store is given the .inf inside the work folder, with native separators
             // and as a wide string.
             const std::wstring inf =
                 QDir::toNativeSeparators(work->filePath(QStringLiteral("zendrip.inf"))).toStdWString();
             if (NS_DrvStore::SetupCopyOEMInfW(inf.c_str(), nullptr, NS_DrvStore::SPOST_PATH,
                                               NS_DrvStore::SP_COPY_NEWER, nullptr, 0, nullptr, nullptr))
                 return QString();
             // The failure text carries the numeric last error and its description.
             return QStringLiteral("ERROR = %1 (%2)").arg(NS_Win32::GetLastError()).arg(NS_DrvStore::lastErrorText());
         }},
    };
    int number = 0;
    for (RStep const& step : steps) {
        ++number;
        // Example: the third step logs "3.copy driver files". QT_TR_NOOP only marked the texts for
        // translation; tr translates them here.
        const QString line = QStringLiteral("%1.%2").arg(number).arg(tr(step.text));
        m_pTVDisplay->appendLine(line);
        const QString error = step.run();
        if (error.isEmpty())
            continue;
        const QString failed = QStringLiteral("---%1").arg(tr("failed,please retry or abort and install manual"));
        // The failed step's line is repeated in red with its error, followed by the retry advice,
        // both in the log and in a message box.
        m_pTVDisplay->appendLine(QStringLiteral("%1: %2").arg(line, error), NS_UTLib::TColor::s_red);
        m_pTVDisplay->appendLine(failed, NS_UTLib::TColor::s_red);
        NS_GvxClass::TApplication::inst()->showErrMsg(failed, this, NS_UTLib::TMsgBox::MSG_PLAIN);
        // Returning ends the run, so the later steps never work with a folder that the failed step
        // left unusable.
        return;
    }
    const QString finished = tr("drv install finished,press button to exit! if dev has cnnted,please re-insrt device");
    // The closing line is numbered 5, following the four steps.
    m_pTVDisplay->appendLine(QStringLiteral("5.%1").arg(finished), NS_UTLib::TColor::s_blue);
    // The button stays disabled, so a finished installation cannot be run again from this panel.
    m_pBNInstall->setEnabled(false);
    NS_GvxClass::TApplication::inst()->showInfMsg(finished, nullptr);
}

} // namespace NS_Drvinstall
