#pragma once

// Runs the calling test program once more on a real X server: under
// `xvfb-run` (Debian package xvfb), with "--scenario" (or the given mode) as
// its argument, a 1280 x 1024 screen (or the given one) and the environment
// of this run without the offscreen platform. The caller skips when
// xvfbRunPath() is empty.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

inline QString xvfbRunPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
}

// True when the scenario ran and passed; `output` gets what it printed.
inline bool runScenarioUnderXvfb(QString* output, QString const& mode = QStringLiteral("--scenario"),
                                 QString const& screen = QStringLiteral("1280x1024x24"))
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRunPath(), {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 ") + screen,
                                QCoreApplication::applicationFilePath(), mode});
    const bool finished = child.waitForFinished(180000);
    *output = QString::fromLocal8Bit(child.readAll());
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// The folder the pictures of a scenario land in, made when missing: the one
// SHOTS_DIR names, else `folder` beside the test program.
inline QString xvfbShotsDir(QString const& folder)
{
    QString const dir = qEnvironmentVariable("SHOTS_DIR", QCoreApplication::applicationDirPath() + "/" + folder);
    QDir().mkpath(dir);
    return dir;
}

// The test program that runs itself again under Xvfb: `TScenario` when
// started with "--scenario", else `TRunner`, which starts that run.
template <class TScenario, class TRunner>
int execXvfbTest(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--scenario") == 0) {
        TScenario test;
        return QTest::qExec(&test, 1, argv);
    }
    TRunner test;
    return QTest::qExec(&test, argc, argv);
}
