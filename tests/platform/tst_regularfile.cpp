// Opening a file that must be a regular file of its own: links are not
// followed, FIFOs are not waited on, and the caller learns what was found.

#include <platformwin32/regularfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace NS_Win32;

// Registers the enum with Qt's meta-type system, which QTest::addColumn needs for a column of this
// type.
Q_DECLARE_METATYPE(NS_Win32::ERegularFile)

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath("plain.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("of the package");
        file.close();
        // Owner read and execute only, so the mode reported for the opened file must be exactly
        // 0500.
        QVERIFY(QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(QDir(m_dir.path()).mkdir("folder"));
        QVERIFY(QFile::link(m_dir.filePath("plain.bin"), m_dir.filePath("to-file")));
        QVERIFY(QFile::link(m_dir.filePath("folder"), m_dir.filePath("to-folder")));
        // The target "gone" is never created, so this link dangles.
        QVERIFY(QFile::link(m_dir.filePath("gone"), m_dir.filePath("broken")));
        // No process opens the write end, so an open that waited for a writer would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath("pipe")).constData(), 0600), 0);
    }

    void whatIsFound_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<ERegularFile>("state");
        QTest::newRow("regular file") << "plain.bin" << ERegularFile::Opened;
        QTest::newRow("missing") << "none" << ERegularFile::Missing;
        // A regular file used as a directory on the way counts as missing, not unreadable.
        QTest::newRow("a file on the way") << "plain.bin/below" << ERegularFile::Missing;
        QTest::newRow("link to a file") << "to-file" << ERegularFile::SymbolicLink;
        QTest::newRow("link to a folder") << "to-folder" << ERegularFile::SymbolicLink;
        QTest::newRow("broken link") << "broken" << ERegularFile::SymbolicLink;
        QTest::newRow("FIFO without a writer") << "pipe" << ERegularFile::NotRegular;
        QTest::newRow("folder") << "folder" << ERegularFile::NotRegular;
        // A 300-character name is longer than one path component may be, which is reported as
        // unreadable.
        QTest::newRow("name too long") << QString(300, QLatin1Char('n')) << ERegularFile::Unreadable;
    }

    // Only a regular file is opened, with its mode; everything else leaves
    // no descriptor behind and says what it is.
    void whatIsFound()
    {
        QFETCH(QString, entry);
        QFETCH(ERegularFile, state);
        // encodeName turns the path into the local 8-bit bytes the function takes.
        RRegularFile const opened = openRegularFile(QFile::encodeName(m_dir.filePath(entry)).constData());
        QCOMPARE(opened.state, state);
        if (state != ERegularFile::Opened) {
            QCOMPARE(opened.fd, -1);
            return;
        }
        QVERIFY(S_ISREG(opened.mode));
        QCOMPARE(opened.mode & 0777, 0500u);
        QFile file;
        // AutoCloseHandle hands the descriptor to QFile, which closes it when the file goes out of
        // scope.
        QVERIFY(file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(file.readAll(), QByteArray("of the package"));
    }

private:
    // One temporary directory for all rows, built once in initTestCase and removed with the test
    // object.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
