#pragma once

// Runs the calling test program once more on a real X server: under
// `xvfb-run` (Debian package xvfb), with "--scenario" (or the given mode) as
// its argument, a 1280 x 1024 screen (or the given one) and the environment
// of this run without the offscreen platform. The caller skips when
// xvfbRunPath() is empty.
//
// Xvfb runs no window manager: nothing there minimises, restores or frames
// a window. A scenario that needs one runs openbox (Debian package openbox)
// on its server with TXvfbWindowManager; the caller skips when
// openboxPath() is empty.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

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

inline QString openboxPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("openbox"));
}

// The window manager openbox on the scenario's X server (DISPLAY), from
// construction until destruction. It is ready when isRunning() is true:
// openbox runs its start-up command once it manages the screen, and the
// constructor waits for that command's mark; error() says why it is not.
class TXvfbWindowManager
{
public:
    TXvfbWindowManager()
    {
        QString const program = openboxPath();
        if (program.isEmpty()) {
            m_error = QStringLiteral("openbox is missing (Debian package openbox)");
            return;
        }
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder for openbox's start-up mark");
            return;
        }
        QString const ready = m_dir.filePath(QStringLiteral("ready"));
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(
            program, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        if (!m_process.waitForStarted(10000)) {
            m_error = QStringLiteral("openbox did not start: ") + m_process.errorString();
            return;
        }
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(ready) && m_process.state() == QProcess::Running && clock.elapsed() < 20000)
            m_process.waitForFinished(50);
        if (!QFileInfo::exists(ready))
            m_error = QStringLiteral("openbox did not get ready: ") + QString::fromLocal8Bit(m_process.readAll());
    }
    ~TXvfbWindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    TXvfbWindowManager(TXvfbWindowManager const&) = delete;
    TXvfbWindowManager& operator=(TXvfbWindowManager const&) = delete;

    bool isRunning() const { return m_error.isEmpty() && m_process.state() == QProcess::Running; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
};

// True once the window manager has minimised the window (Qt knows it
// minimised and the server no longer shows it), or restored it (shown
// again, not minimised), within the time given.
inline bool waitWindowMinimised(QWidget* window, bool minimised, int timeoutMs = 10000)
{
    return QTest::qWaitFor(
        [&] {
            QWindow const* handle = window->windowHandle();
            return handle && window->isMinimized() == minimised && handle->isExposed() != minimised;
        },
        timeoutMs);
}
