/*
 * Helpers shared by the companion programs: reading start-up files, filling menus and tool bars,
 * opening the help page, naming the program, and running a save with its dialogs redirected to a
 * folder. saveFromFolder temporarily registers TChoiceNoter as the current-folder keeper for the
 * length of the save, so it can tell whether a dialog stored a choice.
 */
#include "companion.h"

#include <gvxclass/action.h>
#include <gvxclass/curpath.h>
#include <gvxclass/menu.h>
#include <gvxclass/toolbar.h>
#include <quillon/fileactions.h>
#include <quillon/imgconvert.h>
#include <quillon/msgbox.h>

#include <QFileInfo>

namespace NS_Companion {

TCompanionApp::TCompanionApp(int& argc, char** argv)
    : NS_GvxClass::TApplication(argc, argv, 0, QString())
{
}

QStringList startupFiles()
{
    // Drops the program name: ["prog", "a.dat", "b.dat"] gives ["a.dat", "b.dat"], and a bare
    // program name gives an empty list.
    return NS_GvxClass::TApplication::inst()->getCstartupArguments().mid(1);
}

void insertEntry(NS_GvxClass::TMenu* menu, unsigned int cmdID, QString const& text, char const* icon)
{
    QAction* action = menu->insertAction(cmdID, text);
    if (icon)
        action->setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC(QLatin1String(icon)));
}

void insertQuit(NS_GvxClass::TMenu* menu)
{
    NS_GvxClass::TAction* quit = NS_GvxClass::TAction::getQuitAction();
    quit->setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC(QStringLiteral("exit")));
    menu->insertAction(quit);
}

void fillToolBar(NS_GvxClass::TToolBar* toolBar, std::initializer_list<unsigned int> cmdIDs)
{
    for (unsigned int const id : cmdIDs) {
        // An id that has no action is skipped without notice; 0 never reaches getAction.
        if (id == 0)
            toolBar->insertSeparator();
        else if (NS_GvxClass::TAction* action = NS_GvxClass::TAction::getAction(id))
            toolBar->insertAction(action);
    }
}

void openHelpPage(QString const& program, QWidget* parent)
{
    const QString page =
        QStringLiteral("%1/document/%2/index.html").arg(QCoreApplication::applicationDirPath(), program);
    // isFile also fails for a directory with that name, which is then reported as missing.
    if (!QFileInfo(page).isFile()) {
        NS_GvxClass::TApplication::inst()->showErrMsg(page, parent, NS_UTLib::TMsgBox::MSG_NO_FILE);
        return;
    }
    // A desktop that cannot show the page is reported over `parent`.
    NS_UTLib::openWithDesktop(page, parent);
}

void applyNameAndVersion(RStartup const& startup)
{
    // The name is translated in its context, so translators must already be installed when this
    // runs, as runCompanion ensures.
    QCoreApplication::setApplicationName(QCoreApplication::translate(startup.nameContext, startup.name));
    NS_GvxClass::TApplication::inst()->setVersion(startup.major, startup.minor, 0, 0);
}

QString aboutText()
{
    return QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(),
                                       NS_GvxClass::TApplication::inst()->getVersionOfFormatted());
}

namespace {

// Stands in for the keeper of the current folder while a save runs, and
// notes whether a file dialog stored a choice.
class TChoiceNoter : public NS_GvxClass::ICurPathKeeper
{
public:
    explicit TChoiceNoter(NS_GvxClass::ICurPathKeeper* keeper)
        : m_keeper(keeper)
    {
        NS_GvxClass::ICurPathKeeper::registerKeeper(this);
    }
    // Puts the former keeper back, so the redirection ends with the noter's scope.
    ~TChoiceNoter() override { NS_GvxClass::ICurPathKeeper::registerKeeper(m_keeper); }

    QString getCurPath() const override { return m_keeper->getCurPath(); }
    void setCurPath(QString const& path) override
    {
        // Any store made during the save counts as a choice, and it is still passed through.
        chosen = true;
        m_keeper->setCurPath(path);
    }

    bool chosen = false;

private:
    NS_GvxClass::ICurPathKeeper* const m_keeper;
};

} // namespace

void saveFromFolder(QString const& folder, std::function<void()> const& save)
{
    if (folder.isEmpty()) {
        // With no folder, the save runs unchanged and the current folder is left to it.
        save();
        return;
    }
    NS_GvxClass::ICurPathKeeper* const keeper = NS_GvxClass::ICurPathKeeper::instance();
    QString const former = keeper->getCurPath();
    // This is set before the noter exists, so this move does not count as a choice.
    keeper->setCurPath(folder);
    bool chosen = false;
    {
        TChoiceNoter noter(keeper);
        save();
        // Read inside the scope; the noter's destructor re-registers the keeper before the restore
        // below.
        chosen = noter.chosen;
    }
    if (!chosen)
        keeper->setCurPath(former);
}

} // namespace NS_Companion
