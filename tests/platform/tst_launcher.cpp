// The launcher: programs beside ours by path, arguments passed as they are
// (no shell sees them), documents opened through the desktop's opener.

#include <platformlauncher/launcher.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_Launcher;

namespace {

// A program that writes its arguments, one a line, to `out`.
QString recorder(QTemporaryDir const& dir, QString const& name, QString const& out)
{
    QString const path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + QFile::encodeName(out) + "'; done\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList linesOf(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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

    void documentsOpenTheDesktopWay()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString const out = dir.filePath(QStringLiteral("opened.txt"));
        recorder(dir, QStringLiteral("xdg-open"), out);
        QByteArray const path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
        QString const document = dir.filePath(QStringLiteral("help page.html"));
        QVERIFY(openWithDesktop(document));
        QTRY_COMPARE(linesOf(out), QStringList{document});
        qputenv("PATH", path);
        QVERIFY(!openWithDesktop(QString()));
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
