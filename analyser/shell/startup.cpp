#include "shell/startup.h"

#include "shell/mainwnd.h"
#include "shell/simbench.h"

#include <gvxclass/application.h>

#include <QCoreApplication>
#include <QIcon>
#include <QTranslator>

#include <array>

static void initTrevonixResources()
{
    // The resources of a static library are linked in by name.
    Q_INIT_RESOURCE(Trevonix);
}

namespace NS_Brastel {

namespace {

constexpr unsigned int kProgramKind = 6;

// Qt's own first, the analyser's last: the one installed last is asked
// first, so the analyser's own texts win.
constexpr std::array<char const*, 6> kTranslations = {
    ":lang/qt_zh_CN",    ":lang/UTLib_chs",     ":lang/GvxClass_chs",
    ":lang/Gantrel_chs", ":lang/CANDriver_chs", ":lang/Trevonix_chs",
};

} // namespace

int runTrevonix(int& argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    NS_GvxClass::TApplication app(argc, argv, kProgramKind, QStringLiteral("Trevonix"));
    initTrevonixResources();
    app.setWindowIcon(QIcon(QStringLiteral(":/res/ico/Trevonix.ico")));

    std::array<QTranslator, kTranslations.size()> translators;
    for (size_t i = 0; i < kTranslations.size(); ++i) {
        // A missing translation leaves the English texts.
        (void)translators[i].load(QLatin1String(kTranslations[i]));
        app.installTranslator(&translators[i]);
    }
    app.setApplicationName(QCoreApplication::translate("NS_Brastel::TMainWnd", "Trevonix"));
    app.setVersion(1, 1, 0, 0);

    // No adapter can be attached here: the simulated board stands in.
    TSimBench bench;

    int result = 0;
    {
        TMainWnd window(&app);
        window.setWindowTitle(QCoreApplication::applicationName());
        window.show();
        result = app.exec();
    }
    return result;
}

} // namespace NS_Brastel
