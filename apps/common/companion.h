#pragma once

// What the database editor and the curve viewer share: their start-up,
// their menu entries and tool bars, the child-frame kinds made on first
// use, the help page beside the program, and save dialogs that open in a
// document's folder.

#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

#include <functional>
#include <initializer_list>
#include <vector>

namespace NS_GvxClass {
class TMenu;
class TToolBar;
} // namespace NS_GvxClass

namespace NS_Companion {

// The application object of a companion program: program kind 0, no name.
class TCompanionApp : public NS_GvxClass::TApplication
{
public:
    TCompanionApp(int& argc, char** argv);
};

// The start-up arguments after the program name: the files to open, in
// order.
QStringList startupFiles();

// One menu entry: the command, its text and its icon from the utility
// library's images (none for a null name).
void insertEntry(NS_GvxClass::TMenu* menu, unsigned int cmdID, QString const& text, char const* icon = nullptr);
// The quit action at the end of a File menu, with its icon.
void insertQuit(NS_GvxClass::TMenu* menu);
// The commands' actions in order; 0 stands for a separator.
void fillToolBar(NS_GvxClass::TToolBar* toolBar, std::initializer_list<unsigned int> cmdIDs);

// "document/<program>/index.html" beside the program, opened the desktop
// way; a page that is not there is reported as "No file existed: " with its
// path, and one the desktop could not open as "Could not open ...", over
// `parent`.
void openHelpPage(QString const& program, QWidget* parent);

// The "About" text: the application name and its formatted version.
QString aboutText();

// Runs `save`, whose file dialogs open in the program's current folder, so
// that they open in `folder` instead (an empty one: the current folder).
// Afterwards the current folder is that of a file chosen in them, else the
// one it was: a cancelled dialog moves nothing.
void saveFromFolder(QString const& folder, std::function<void()> const& save);

// The kind of a child-frame class, made on first use. Its tool bars live on
// the main frame, so the kind goes with that frame (a program has one) and
// a later main frame gets a kind of its own.
template <class TKind>
TKind* kindOf()
{
    static QPointer<TKind> s_kind;
    static QPointer<QWidget> s_frame;
    NS_GvxClass::TApplication* const app = NS_GvxClass::TApplication::inst();
    QWidget* const frame = app->getMainFrame();
    if (!s_kind || s_frame != frame) {
        s_frame = frame;
        s_kind = new TKind(frame ? static_cast<QObject*>(frame) : app);
    }
    return s_kind;
}

// How a companion program starts.
struct RStartup
{
    char const* icon;                      // the window icon's resource
    std::vector<char const*> translations; // resource names, in installing order
    char const* nameContext;               // the program name and its context
    char const* name;
    unsigned char major;
    unsigned char minor;
};

// The application name (translated) and version of the program.
void applyNameAndVersion(RStartup const& startup);

// High-DPI scaling, the application object, icon, translators, name and
// version, then the main window titled with the name, shown; runs the
// event loop and returns its result. The main window goes first, then the
// translators, then the application object (which writes the option file).
template <class TApp, class TWnd>
int runCompanion(int& argc, char** argv, RStartup const& startup)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    TApp app(argc, argv);
    app.setWindowIcon(QIcon(QLatin1String(startup.icon)));
    std::vector<QTranslator> translators(startup.translations.size());
    for (size_t i = 0; i < translators.size(); ++i) {
        // A missing translation leaves the English texts.
        (void)translators[i].load(QLatin1String(startup.translations[i]));
        app.installTranslator(&translators[i]);
    }
    applyNameAndVersion(startup);
    int result = 0;
    {
        TWnd window(&app);
        window.setWindowTitle(QCoreApplication::applicationName());
        window.show();
        result = app.exec();
    }
    return result;
}

} // namespace NS_Companion
