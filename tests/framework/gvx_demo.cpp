// The framework's demonstration window, for looking at the style sheets:
//
//     gvx_demo [--colour N] [--shot PREFIX]
//
// N is a style colour (0 none, 1 green, 2 blue, 3 purple, 4 gray). With
// --shot the program saves PREFIX.png (the main window tiled),
// PREFIX-menu.png (its window menu opened), PREFIX-cascade.png (the views
// cascaded) and PREFIX-box.png (a message box) once the views are up, and
// ends.

#include "demowindow.h"

#include <gvxclass/msgbox.h>

#include <QCommandLineParser>
#include <QTimer>

using namespace NS_GvxClass;

namespace {

void saveShots(demo::DemoWindow* window, QString const& prefix)
{
    window->grab().save(prefix + QStringLiteral(".png"));
    TMenu* menu = window->getMenuOfChildList();
    menu->popup(window->mapToGlobal(QPoint(40, 40)));
    QTimer::singleShot(200, window, [window, menu, prefix] {
        menu->grab().save(prefix + QStringLiteral("-menu.png"));
        menu->hide();
        window->getCentralFrame()->cascade();
        QTimer::singleShot(200, window, [window, prefix] {
            window->grab().save(prefix + QStringLiteral("-cascade.png"));
            QTimer::singleShot(300, window, [prefix] {
                if (QWidget* box = QApplication::activeModalWidget()) {
                    box->grab().save(prefix + QStringLiteral("-box.png"));
                    box->close();
                }
            });
            TMsgBox::message(QStringLiteral("The adapter is connected."), window);
            window->close();
        });
    });
}

} // namespace

int main(int argc, char** argv)
{
    TApplication app(argc, argv, 0, QStringLiteral("demo"));
    QCoreApplication::setApplicationName(QStringLiteral("GvxDemo"));
    QApplication::setWindowIcon(demo::icon("computer"));

    QCommandLineParser parser;
    QCommandLineOption style(QStringLiteral("colour"), QStringLiteral("style colour 0 to 4"), QStringLiteral("N"));
    QCommandLineOption shot(QStringLiteral("shot"), QStringLiteral("save screenshots and end"),
                            QStringLiteral("PREFIX"));
    parser.addOptions({style, shot});
    parser.process(app);

    demo::DemoWindow window(&app);
    window.resize(1000, 640);
    window.show();

    QTimer::singleShot(50, &window, [&] {
        if (parser.isSet(style))
            window.styleNotify(static_cast<NS_UTLib::ECssColor>(parser.value(style).toInt()));
        window.openViews();
        window.getCentralFrame()->tileHorizontal();
        window.trace->makeVisual();
        app.statusMsghint(QStringLiteral("Ready"));
        app.startPrgDisplay(0, 200, QStringLiteral("Loading"));
        app.updatePrgDisplay(50, false);
        if (parser.isSet(shot))
            QTimer::singleShot(400, &window, [&] { saveShots(&window, parser.value(shot)); });
    });
    return app.exec();
}
