// A small program built on the application object, started by the tests
// where a behaviour needs a process of its own: the option file named after
// the program, the fatal-error exit and the single-instance guard.

#include "testframe.h"

#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

using NS_GvxClass::TApplication;

namespace {

// Prints each box's text as it is shown, to stdout at once.
class PrintingBoxWatcher : public BoxWatcher
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const int before = boxes.size();
        const bool result = BoxWatcher::eventFilter(watched, event);
        if (boxes.size() > before) {
            std::cout << "box: " << boxes.last().text.toStdString() << std::endl;
        }
        return result;
    }
};

} // namespace

int main(int argc, char** argv)
{
    TApplication app(argc, argv, 0, QStringLiteral("helper"));
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    QTextStream out(stdout);

    if (mode == QLatin1String("optfile")) {
        app.setOpt(QStringLiteral("TEST"), QStringLiteral("VALUE"), 42);
        return 0;
    }
    if (mode == QLatin1String("damagedopt")) {
        // The damaged option file is reported once the event loop runs.
        BoxWatcher watcher;
        for (int i = 0; i < 200 && watcher.boxes.isEmpty(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        for (QString const& text : watcher.texts())
            out << "box: " << text << Qt::endl;
        app.setOpt(QStringLiteral("TEST"), QStringLiteral("VALUE"), 9);
        return 0;
    }
    if (mode == QLatin1String("optsavefail")) {
        // The option file is saved when the application object goes: a
        // watcher that outlives it prints the box shown then.
        auto* watcher = new PrintingBoxWatcher;
        Q_UNUSED(watcher);
        app.setOpt(QStringLiteral("TEST"), QStringLiteral("VALUE"), 3);
        return 0;
    }
    if (mode == QLatin1String("fatal")) {
        app.setOpt(QStringLiteral("TEST"), QStringLiteral("VALUE"), 7);
        BoxWatcher watcher;
        app.showFatalMsg(QStringLiteral("disk gone"), true);
        // Not reached when the fatal error ends the program.
        out << "returned\n";
        return 0;
    }
    if (mode == QLatin1String("instance")) {
        const bool first = app.forceOnlyOneInstance(args.value(2), false);
        out << (first ? "first" : "second") << Qt::endl;
        if (args.value(3) == QLatin1String("hold")) {
            // Keep the guard until told to go (or killed).
            std::string line;
            std::getline(std::cin, line);
        }
        return 0;
    }
    return 2;
}
