#include <quillon/optassembly.h>

#include "limitedchild.h"

#include <QDir>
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

    // An empty list or map is written as a container without a table; it
    // must open again as what was saved, not as a damaged file.
    void emptyContainersReopen()
    {
        TOptAssembly store;
        store.setVal("g", "list", QVariantList());
        store.setVal("g", "map", QVariantMap());
        store.setVal("g", "nested", QVariantMap{{"inner", QVariantList()}});
        QVERIFY(store.save(path("empty.opt")));
        TOptAssembly other;
        QVERIFY(other.open(path("empty.opt")));
        QVERIFY(!other.wasDamaged());
        QCOMPARE(other.value("g", "list", 1), QVariant(QVariantList()));
        QCOMPARE(other.value("g", "map", 1), QVariant(QVariantMap()));
        QCOMPARE(other.value("g", "nested", 1), QVariant(QVariantMap{{"inner", QVariantList()}}));
        QVERIFY(other.save(path("again.opt")));
        TOptAssembly third;
        QVERIFY(third.open(path("again.opt")));
        QVERIFY(!third.wasDamaged());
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
        // Kept aside whole, so the save at exit cannot overwrite it.
        QVERIFY(store.wasDamaged());
        QCOMPARE(store.damagedPath(), path("damaged.opt.damaged"));
        QVERIFY(!QFile::exists(path("damaged.opt")));
        QFile aside(store.damagedPath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), bytes);

        store.setVal("PROGRAM", "STYLE", "purple");
        QVERIFY(store.save(path("damaged.opt")));
        TOptAssembly reread;
        QVERIFY(reread.open(path("damaged.opt")));
        QCOMPARE(reread.value("PROGRAM", "STYLE").toString(), QStringLiteral("purple"));
    }

    // Forged sizes and offsets that Qt's own validation of binary JSON adds
    // up in 32 bits and then follows outside the bytes: each file is the
    // good one with one or two words overwritten, as small as the damage
    // met in the field, and each must open as a damaged file instead of
    // ending the program.
    void forgedBinaryJson_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        TOptAssembly store;
        store.setVal("PROGRAM", "k", 5);
        QVERIFY(store.save(path("forge.opt")));
        QFile file(path("forge.opt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray good = file.readAll();
        QVERIFY(good.size() >= 40);
        auto forged = [&](QVector<QPair<int, quint32>> const& words) {
            QByteArray bytes = good;
            for (auto const& w : words)
                for (int i = 0; i < 4; ++i)
                    bytes[w.first + i] = char((w.second >> (8 * i)) & 0xFF);
            return bytes;
        };
        // The root's size wraps the file length check; its table lies 2 GB away.
        QTest::newRow("root size wraps") << forged({{8, 0xFFFFFFFCu}, {16, 0x7FFFFFF0u}});
        QTest::newRow("root size wraps, table kept") << forged({{8, 0xFFFFFFFCu}});
        // The entry count times four wraps to a small number.
        QTest::newRow("entry count wraps") << forged({{12, (0x40000001u << 1) | 1u}});
        QTest::newRow("table past the end") << forged({{16, 0x7FFFFFF0u}});
        // The group's own container: size and table beyond the root.
        QTest::newRow("nested size") << forged({{36, 0xFFFFFFF0u}});
        QTest::newRow("nested table") << forged({{44, 0x7FFFFFF0u}});
        QTest::newRow("cut by one byte") << good.left(good.size() - 1);
    }
    void forgedBinaryJson()
    {
        QFETCH(QByteArray, bytes);
        writeFile(path("forged.opt"), bytes);
        TOptAssembly store;
        QVERIFY(store.open(path("forged.opt")));
        QVERIFY(store.wasDamaged());
        QVERIFY(!store.value("PROGRAM", "k").isValid());
    }

    // An empty store is written as an empty file; reopening it at the next
    // start must not take it for a damaged one (a box at every start).
    void emptyStoreIsNotDamaged()
    {
        TOptAssembly store;
        QVERIFY(store.save(path("empty.opt")));
        TOptAssembly reread;
        QVERIFY(reread.open(path("empty.opt")));
        QVERIFY(!reread.wasDamaged());
        QVERIFY(QFile::exists(path("empty.opt")));
        QVERIFY(!QFile::exists(path("empty.opt.damaged")));
    }

    void goodFileIsNotDamaged()
    {
        TOptAssembly store;
        QVariantMap nested{{"list", QVariantList{1, "two", QVariantMap{{"x", true}}}},
                           {"s", QStringLiteral("\u00e9t\u00e9")}};
        store.setVal("PROGRAM", "nested", nested);
        QVERIFY(store.save(path("nested.opt")));
        TOptAssembly reread;
        QVERIFY(reread.open(path("nested.opt")));
        QVERIFY(!reread.wasDamaged());
        QCOMPARE(reread.value("PROGRAM", "nested").toMap().value("s").toString(), nested.value("s").toString());
        QCOMPARE(reread.value("PROGRAM", "nested").toMap().value("list").toList().size(), 3);
    }

    // A full disk shows only when the last buffered bytes are written: the
    // save must fail and leave the old file as it was.
    void fullDiskKeepsOldFile()
    {
        TOptAssembly old;
        old.setVal("PROGRAM", "STYLE", "blue");
        QVERIFY(old.save(path("full.opt")));
        QFile file(path("full.opt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        TOptAssembly store;
        store.setVal("PROGRAM", "PATH", QString(2000, QLatin1Char('p')));
        const int result = runLimitedChild({256, false}, [&] {
            QString reason;
            return !store.save(path("full.opt"), &reason) && !reason.isEmpty();
        });
        QCOMPARE(result, 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList{"full.opt*"}, QDir::Files | QDir::Hidden),
                 QStringList{"full.opt"});
    }

    void unwritablePath()
    {
        TOptAssembly store;
        QVERIFY(!store.save(path("no/such/folder/x.opt")));
    }
};

QTEST_GUILESS_MAIN(TestOptAssembly)
#include "tst_optassembly.moc"
