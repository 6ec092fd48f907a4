/*
 * Starts the installer. runFeldrake sets up the application object, drops Qt's log messages,
 * installs the translations, and shows a main window whose size hint is 500 by 300 and whose
 * central widget is the install panel. The window closes without asking and has no commands of its
 * own.
 */
#include "mainwnd.h"

#include "drvinsdisplay.h"

#include <gvxclass/wndmvctl.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTranslator>

#include <array>

namespace NS_Drvinstall {

namespace {

constexpr unsigned int kProgramKind = 0;

// Qt's own first, the program's last: the one installed last is asked
// first.
constexpr std::array<char const*, 4> kTranslations = {
    ":lang/qt_%1",
    ":lang/UTLib_%1",
    ":lang/GvxClass_%1",
    ":lang/Feldrake_%1",
};

// The installer shows everything it has to say in its log.
void discardMessage(QtMsgType, QMessageLogContext const&, QString const&) {}

} // namespace

TApplication::TApplication(int& argc, char** argv, unsigned int programKind, QString const& programName)
    : NS_GvxClass::TApplication(argc, argv, programKind, programName)
{
}

GVX_IMPLEMENT_MSGMAP(TMainWnd, NS_GvxClass::TMainToplevel)

TMainWnd::TMsgHandlerTable const& TMainWnd::_init_msg_handlers()
{
    // The map is empty; the panel's buttons work through signals instead.
    return msgHandlers();
}

// An empty package folder selects the default one beside the program.
TMainWnd::TMainWnd(NS_GvxClass::TApplication* app, QString const& packageFolder)
    : TMainToplevel(app)
    , m_pDisplay(
          new TDrvinsDisplay(nullptr, packageFolder.isEmpty() ? TDrvinsDisplay::defaultPackageFolder() : packageFolder))
{
    setCentralWidget(m_pDisplay);
    NS_GvxClass::TWndMvctl::ACTV_MOVING(this, this, {m_pDisplay});
}

QSize TMainWnd::sizeHint() const
{
    return QSize(500, 300);
}

void TMainWnd::closeEvent(QCloseEvent* event)
{
    // Close is always accepted; nothing is asked.
    event->accept();
}

int runFeldrake(int& argc, char** argv)
{
    // This must be set before the application object is built, because Qt reads it at
    // construction.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // Every Qt debug, warning and critical message is discarded from here on.
    qInstallMessageHandler(&discardMessage);
    TApplication app(argc, argv, kProgramKind, QStringLiteral("Drvinstall"));
    const QString title = QCoreApplication::translate("NS_GvxClass::TApplication", "ZELTR Drv install Wizard");

    const QString language = QStringLiteral("chs");
    // The translators live in this function until exec returns, because installing a translator
    // does not hand ownership to the application.
    std::array<QTranslator, kTranslations.size()> translators;
    // Example: ":lang/qt_%1" with "chs" loads ":lang/qt_chs".
    for (size_t i = 0; i < kTranslations.size(); ++i) {
        // A missing translation leaves the English texts.
        (void)translators[i].load(QString::fromLatin1(kTranslations[i]).arg(language));
        app.installTranslator(&translators[i]);
    }
    app.setApplicationName(title);
    app.setVersion(1, 0, 0, 0);

    QCoreApplication::processEvents();
    TMainWnd window(&app);
    // The title becomes "<title> [x64 Build]".
    window.setWindowTitle(QStringLiteral("%1 [%2 Build]").arg(title, QStringLiteral("x64")));
    window.show();
    return app.exec();
}

} // namespace NS_Drvinstall
