// The launcher: programs beside ours by path, arguments passed as they are
// (no shell sees them), documents opened through the desktop's opener.

#include <platformlauncher/launcher.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "recorderprogram.h"

using namespace NS_Launcher;

namespace {

QString recorder(QTemporaryDir const& dir, QString const& name, QString const& out)
{
    return writeRecorderProgram(dir.path(), name, out);
}

// The arguments the recorder got, without its "started" line.
QStringList linesOf(QString const& path)
{
    return recordedLines(path).mid(1);
}

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void programPathBesideOurs()
    {
        QCOMPARE(programPath(QStringLiteral("Corvane/Corvane")),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/Corvane/Corvane"));
        QVERIFY(!startDetached(programPath(QStringLiteral("NoSuchProgram"))));
        QVERIFY(!startDetached(QString()));
    }

    void argumentsReachTheProgramAsGiven()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString const out = dir.filePath(QStringLiteral("args.txt"));
        QString const program = recorder(dir, QStringLiteral("rec"), out);
        QStringList const args{QStringLiteral("a b"), QStringLiteral("; touch hacked"), QStringLiteral("$(id)"),
                               QStringLiteral("\u00e9")};
        QVERIFY(startDetached(program, args, dir.path()));
        QTRY_COMPARE(linesOf(out), args);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("hacked"))));
    }

    // Without a path there is nothing to open: the opener is not run and
    // the failure is told at once.
    void noPathOpensNothing()
    {
        TFakeOpener opener;
        int failures = 0;
        QVERIFY(!openLocalWithDesktop(QString(), [&](EOpenFailure, int) { ++failures; }));
        QCOMPARE(failures, 1);
        QTest::qWait(50);
        QCOMPARE(opener.arguments(), QStringList());
    }

    // The opener gets the file URL; a path with '#', '%' and '?' survives.
    void localDocumentsOpenAsFileUrls()
    {
        TFakeOpener opener;
        int failures = 0;
        QString const document = QStringLiteral("/tmp/a#b%c?d/help page.html");
        QVERIFY(openLocalWithDesktop(document, [&](EOpenFailure, int) { ++failures; }));
        QTRY_COMPARE(opener.arguments().size(), 1);
        QCOMPARE(QUrl::fromEncoded(opener.arguments().first().toLatin1()).toLocalFile(), document);
        QTest::qWait(50);
        QCOMPARE(failures, 0);
    }

    void openerFailureIsTold_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("alone");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<int>("why");
        QTest::addColumn<int>("reportedCode");
        QTest::newRow("no opener") << 0 << true << true << int(EOpenFailure::NoOpener) << 0;
        QTest::newRow("no desktop (exit 3)") << 3 << false << false << int(EOpenFailure::Failed) << 3;
        QTest::newRow("action failed (exit 4)") << 4 << false << false << int(EOpenFailure::Failed) << 4;
    }

    // A missing opener is told at once, one that ends with an error when it
    // ends, with its exit code.
    void openerFailureIsTold()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, alone);
        QFETCH(bool, atOnce);
        QFETCH(int, why);
        QFETCH(int, reportedCode);
        TFakeOpener opener(exitCode, alone);
        QList<QPair<int, int>> failures;
        bool const started = openLocalWithDesktop(QStringLiteral("/tmp/page.html"), [&](EOpenFailure what, int code) {
            failures.append({int(what), code});
        });
        QCOMPARE(started, !atOnce);
        QCOMPARE(failures.size(), atOnce ? 1 : 0);
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(failures.first(), qMakePair(why, reportedCode));
    }

    // A program beside ours wins over one of the same name on PATH; one
    // that is only on PATH is found there; a missing one is empty.
    void programsFoundBesideOursThenOnPath()
    {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/with blank XXXXXX"));
        QVERIFY(dir.isValid());
        QString const out = dir.filePath(QStringLiteral("out.txt"));
        QString const onPath = recorder(dir, QStringLiteral("tst_launcher_tool"), out);
        QString const twin = recorder(dir, QFileInfo(QCoreApplication::applicationFilePath()).fileName(), out);
        QByteArray const path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
        QCOMPARE(findProgram(QStringLiteral("tst_launcher_tool")), onPath);
        QCOMPARE(findProgram(QFileInfo(twin).fileName()), QCoreApplication::applicationFilePath());
        QCOMPARE(findProgram(QStringLiteral("tst_launcher_no_such_tool")), QString());
        QCOMPARE(findProgram(QString()), QString());
        qputenv("PATH", path);
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
