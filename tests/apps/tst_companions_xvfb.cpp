// The companion programs on a real X server (Xvfb), shot with ImageMagick's
// import: each program binary started as a user starts it (the database
// editor with two databases, the curve viewer with a CSV curve file), and
// the driver installer after a good and after a failed run. The test runs this
// program once more under `xvfb-run` in its scenario mode and skips when
// Xvfb or ImageMagick is missing. The pictures land in the folder named by
// SHOTS_DIR (default: the test's own folder under the build tree).

#include "drvinsdisplay.h"
#include "mainwnd.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "../framework/catchapp.h"
#include "xvfbscenario.h"

namespace {

QString shotsDir()
{
    return qEnvironmentVariable("SHOTS_DIR", QCoreApplication::applicationDirPath() + "/shots-companions");
}

// The whole screen into `name`, again until the picture shows more than the
// empty (black) screen at the point: a busy machine may take its time to
// draw.
void shoot(QString const& name, QPoint const& inside)
{
    QDir().mkpath(shotsDir());
    const QString path = shotsDir() + "/" + name;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QProcess import;
        import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
        QVERIFY(import.waitForFinished(30000));
        QCOMPARE(import.exitCode(), 0);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        if (image.pixelColor(inside) != QColor(Qt::black))
            return;
        QVERIFY2(waited.elapsed() < 30000, qPrintable(name + " shows nothing"));
        QTest::qWait(500);
    }
}

// Starts a program binary as a user does, waits until it has drawn, shoots
// the screen and ends it; it must still be running then.
void shootProgram(QString const& program, QStringList const& arguments, QString const& name, QPoint const& inside)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, arguments);
    QVERIFY2(child.waitForStarted(10000), qPrintable(program));
    QTest::qWait(2500);
    QCOMPARE(child.state(), QProcess::Running);
    shoot(name, inside);
    child.terminate();
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(10000);
    }
}

} // namespace

// Runs under Xvfb, in the child.
class TstScenario : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
    }

    // Morsquet with two databases of its command line.
    void morsquetStarted()
    {
        const QString fixtures = QStringLiteral(CANSUITE_SOURCE "/tests/apps/fixtures/");
        shootProgram(QStringLiteral(MORSQUET_PATH), {fixtures + "engine.dbc", fixtures + "body.dbc"}, "morsquet.png",
                     {300, 300});
    }

    // Lumacet with a CSV curve file.
    void lumacetStarted()
    {
        shootProgram(QStringLiteral(LUMACET_PATH), {QStringLiteral(CANSUITE_SOURCE "/tests/apps/fixtures/curves.csv")},
                     "lumacet.png", {300, 300});
    }

    void feldrakeStarted() { shootProgram(QStringLiteral(FELDRAKE_PATH), {}, "feldrake-start.png", {250, 25}); }

    void feldrakeRuns()
    {
        auto* app = static_cast<TCatchApp*>(NS_GvxClass::TApplication::inst());
        {
            NS_Drvinstall::TMainWnd window(app, QStringLiteral(ZENDRIP_PACKAGE));
            window.move(0, 0);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTest::mouseClick(window.display()->m_pBNInstall, Qt::LeftButton);
            QVERIFY(app->take().isEmpty());
            QVERIFY(!window.display()->m_pBNInstall->isEnabled());
            QTest::qWait(300);
            shoot("feldrake-good.png", {250, 25});
        }
        {
            // The same package, but the store cannot be made: a file
            // stands where its folder would go.
            QFile blocker(m_dir.filePath("blocked"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName()));
            NS_Drvinstall::TMainWnd window(app, QStringLiteral(ZENDRIP_PACKAGE));
            window.move(0, 0);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTest::mouseClick(window.display()->m_pBNInstall, Qt::LeftButton);
            QCOMPARE(app->take(), QStringList("---failed,please retry or abort and install manual"));
            QVERIFY(window.display()->m_pBNInstall->isEnabled());
            QTest::qWait(300);
            shoot("feldrake-failed.png", {250, 25});
        }
    }
};

// Runs the scenario under Xvfb.
class TstCompanionsXvfb : public QObject
{
    Q_OBJECT

private slots:
    void underXvfb()
    {
        if (xvfbRunPath().isEmpty())
            QSKIP("xvfb-run is missing (Debian package xvfb): the programs are not shot on a real X server");
        if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
            QSKIP("import is missing (Debian package imagemagick): the programs are not shot");
        QString output;
        QVERIFY2(runScenarioUnderXvfb(&output), qPrintable(output));
        for (char const* shot :
             {"morsquet.png", "lumacet.png", "feldrake-start.png", "feldrake-good.png", "feldrake-failed.png"})
            QVERIFY(QFileInfo::exists(shotsDir() + "/" + shot));
    }
};

int main(int argc, char** argv)
{
    const bool scenario = argc > 1 && qstrcmp(argv[1], "--scenario") == 0;
    TCatchApp app(argc, argv, 0, QStringLiteral("Drvinstall"));
    app.setQuitOnLastWindowClosed(false);
    if (scenario) {
        TstScenario test;
        return QTest::qExec(&test, 1, argv);
    }
    TstCompanionsXvfb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_companions_xvfb.moc"
