#include <quillon/safesave.h>

#include "limitedchild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace NS_UTLib;

class TestSafeSave : public QObject
{
    Q_OBJECT

private:
    static QByteArray readFile(QString const& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    static void writeFile(QString const& path, QByteArray const& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

private slots:
    void replacesContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.xml");
        writeFile(path, "old content");
        QString reason = "stale";
        QVERIFY(saveFileSafely(path, QByteArray("new"), &reason));
        QCOMPARE(readFile(path), QByteArray("new"));
        QVERIFY(saveFileSafely(dir.filePath("fresh.xml"), QByteArray("made")));
        QCOMPARE(readFile(dir.filePath("fresh.xml")), QByteArray("made"));
    }

    // Content that fits the file's buffer reaches the disk only when the
    // buffer is flushed at commit; a disk that is full then must fail the
    // save and leave the old file whole, not empty.
    void failedFlushKeepsOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("in the buffer") << 4000;
        QTest::newRow("past the buffer") << 40000;
    }
    void failedFlushKeepsOldFile()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.xml");
        writeFile(path, "old content");
        const QByteArray bytes(size, 'n');
        const int result = runLimitedChild({100, false}, [&] {
            QString reason;
            return !saveFileSafely(path, bytes, &reason) && reason.contains("doc.xml");
        });
        QCOMPARE(result, 1);
        QCOMPARE(readFile(path), QByteArray("old content"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.xml"});
    }

    // A folder that forbids new files: the file is never written in place
    // (a failed write would then cut it); the save fails and says why.
    void folderNotWritable()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("ro");
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + "/doc.xml";
        writeFile(path, "old content");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        const int result = runLimitedChild({100, true}, [&] {
            QString reason;
            return !saveFileSafely(path, QByteArray(4000, 'n'), &reason) && reason.contains("not writable");
        });
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QCOMPARE(result, 1);
        QCOMPARE(readFile(path), QByteArray("old content"));
    }

    void missingFolder()
    {
        QTemporaryDir dir;
        QString reason;
        QVERIFY(!saveFileSafely(dir.filePath("no/such/doc.xml"), QByteArray("x"), &reason));
        QVERIFY(reason.contains("does not exist"));
    }

    // A folder of the file's name cannot be replaced, and the reason says
    // so rather than blame the folder it is in.
    void folderInFilePlace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.xml");
        QVERIFY(QDir().mkdir(path));
        QString reason;
        QVERIFY(!saveFileSafely(path, QByteArray("x"), &reason));
        QCOMPARE(reason, "A folder stands where the file should be: " + QDir::toNativeSeparators(path));
        QVERIFY(QFileInfo(path).isDir());
    }

    // A writer that gives up leaves the target alone.
    void writerGivesUp()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("doc.xml");
        writeFile(path, "old content");
        QVERIFY(!saveFileSafely(path, [](QIODevice& device) {
            device.write("half");
            return false;
        }));
        QCOMPARE(readFile(path), QByteArray("old content"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.xml"});
    }
};

QTEST_GUILESS_MAIN(TestSafeSave)
#include "tst_safesave.moc"
