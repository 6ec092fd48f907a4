#include <quillon/optassembly.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_UTLib;

class TestOptAssembly : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(QString const& name) const { return m_dir.filePath(name); }

    static void writeFile(QString const& path, QByteArray const& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void defaults()
    {
        TOptAssembly store;
        QCOMPARE(store.value("PROGRAM", "STYLE", "blue").toString(), QStringLiteral("blue"));
        store.setVal("PROGRAM", "PATH", "/home/user");
        QCOMPARE(store.value("PROGRAM", "STYLE", "blue").toString(), QStringLiteral("blue"));
        QVERIFY(!store.value("OTHER", "PATH").isValid());
    }

    // Numbers come back as a JSON number; the caller converts.
    void numbersConvertBack()
    {
        TOptAssembly store;
        store.setVal("g", "n", 5);
        QCOMPARE(store.value("g", "n").toInt(), 5);
        QVERIFY(store.save(path("number.opt")));
        TOptAssembly reread;
        QVERIFY(reread.open(path("number.opt")));
        QCOMPARE(reread.value("g", "n").toInt(), 5);
    }

    void secondKeyKeepsFirst()
    {
        TOptAssembly store;
        store.setVal("g", "a", "one");
        store.setVal("g", "b", "two");
        store.setVal("g", "a", "uno");
        QCOMPARE(store.value("g", "a").toString(), QStringLiteral("uno"));
        QCOMPARE(store.value("g", "b").toString(), QStringLiteral("two"));
    }

    void saveAndReopen()
    {
        TOptAssembly store;
        store.setVal("PROGRAM", "PATH", "/home/user/projects");
        store.setVal("PROGRAM", "STYLE", "green");
        store.setVal("PROGRAM", "GEOMERY", QString::fromLatin1(QByteArray("\x01\x02\xff").toHex()));
        store.setVal("Trevonix", "lastconfig", "/tmp/config.vqz");
        store.setVal("Trevonix", "flag", true);
        store.setVal("Trevonix", "list", QStringList{"a", "b"});
        store.setVal("Trevonix", "real", 0.1);
        store.setVal("Trevonix", "text", QString::fromUtf8("\u4e2d\u6587"));
        QVERIFY(store.save(path("round.opt")));

        TOptAssembly other;
        QVERIFY(other.open(path("round.opt")));
        QCOMPARE(other.value("PROGRAM", "PATH").toString(), QStringLiteral("/home/user/projects"));
        QCOMPARE(other.value("PROGRAM", "STYLE").toString(), QStringLiteral("green"));
        QCOMPARE(other.value("PROGRAM", "GEOMERY").toString(), QStringLiteral("0102ff"));
        QCOMPARE(other.value("Trevonix", "lastconfig").toString(), QStringLiteral("/tmp/config.vqz"));
        QCOMPARE(other.value("Trevonix", "flag").toBool(), true);
        QCOMPARE(other.value("Trevonix", "list").toStringList(), (QStringList{"a", "b"}));
        QCOMPARE(other.value("Trevonix", "real").toDouble(), 0.1);
        QCOMPARE(other.value("Trevonix", "text").toString(), QString::fromUtf8("\u4e2d\u6587"));
    }

    void fileIsBinaryJson()
    {
        TOptAssembly store;
        store.setVal("PROGRAM", "STYLE", "gray");
        QVERIFY(store.save(path("format.opt")));
        QFile file(path("format.opt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Qt's binary JSON documents start with the tag "qbjs" and version 1.
        QCOMPARE(file.read(8), QByteArray("qbjs\x01\x00\x00\x00", 8));
    }

    void openReplacesContent()
    {
        TOptAssembly saved;
        saved.setVal("g", "kept", 1);
        QVERIFY(saved.save(path("replace.opt")));
        TOptAssembly store;
        store.setVal("g", "gone", 2);
        QVERIFY(store.open(path("replace.opt")));
        QVERIFY(!store.value("g", "gone").isValid());
        QCOMPARE(store.value("g", "kept").toInt(), 1);
    }

    void missingFile()
    {
        TOptAssembly store;
        store.setVal("g", "k", "v");
        QVERIFY(!store.open(path("does-not-exist.opt")));
        QCOMPARE(store.value("g", "k").toString(), QStringLiteral("v"));
    }

    // A damaged or foreign file must never stop the program from starting:
    // it opens as an empty store, and the next save writes a good file.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray random(4096, '\0');
        QRandomGenerator generator(1234);
        for (char& c : random)
            c = static_cast<char>(generator.bounded(256));
        QTest::newRow("random bytes") << random;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text json") << QByteArray("{\"PROGRAM\":{\"STYLE\":\"blue\"}}");
        QTest::newRow("tag only") << QByteArray("qbjs\x01\x00\x00\x00", 8);

        TOptAssembly store;
        store.setVal("PROGRAM", "STYLE", "blue");
        store.setVal("PROGRAM", "PATH", "/home/user");
        QVERIFY(store.save(m_dir.filePath("good.opt")));
        QFile good(m_dir.filePath("good.opt"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray bytes = good.readAll();
        QTest::newRow("truncated") << bytes.left(bytes.size() - 7);
        QByteArray flipped = bytes;
        flipped[12] = static_cast<char>(flipped[12] ^ 0x5A);
        QTest::newRow("size field damaged") << flipped;
        QByteArray header = bytes;
        for (int i = 8; i < 20 && i < header.size(); ++i)
            header[i] = '\xff';
        QTest::newRow("header overwritten") << header;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        writeFile(path("damaged.opt"), bytes);
        TOptAssembly store;
        store.setVal("g", "before", 1);
        QVERIFY(store.open(path("damaged.opt")));
        QVERIFY(!store.value("g", "before").isValid());
        QVERIFY(!store.value("PROGRAM", "STYLE").isValid());

        store.setVal("PROGRAM", "STYLE", "purple");
        QVERIFY(store.save(path("damaged.opt")));
        TOptAssembly reread;
        QVERIFY(reread.open(path("damaged.opt")));
        QCOMPARE(reread.value("PROGRAM", "STYLE").toString(), QStringLiteral("purple"));
    }

    void unwritablePath()
    {
        TOptAssembly store;
        QVERIFY(!store.save(path("no/such/folder/x.opt")));
    }
};

QTEST_GUILESS_MAIN(TestOptAssembly)
#include "tst_optassembly.moc"
