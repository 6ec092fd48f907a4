/*
 * Tests the document layer: the table that maps each document type to a suffix, file filter and
 * description; the reference value that names a document, its type and its view permission, with
 * its XML form and the listeners attached to it; and the base content class that saves and loads a
 * document file. A small XML word list stands in as the content, and a recording listener counts
 * attach and detach calls. The failed-save cases run in a limited child process from the local
 * helper, so the test's own process is never under those limits.
 */
#include <quillon/docbase.h>
#include <quillon/xmlio.h>

#include "limitedchild.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_UTLib;

namespace {

// A document in miniature: a list of words stored as XML. Like every
// document it keeps its content when the bytes are not a document.
class TWordDoc : public TDOCContent
{
public:
    // The content itself; save writes it and load refills it.
    QStringList words;

    // Writes a "words" root whose count attribute says how many xsi_N children follow, one per
    // word, so {"one","two"} becomes count="2" with xsi_0 and xsi_1.
    QByteArray save() const override
    {
        TXmlWriter writer("words");
        writer.setAttr("count", int(words.size()));
        for (int i = 0; i < words.size(); ++i)
            writer.newChildWithVal(QStringLiteral("xsi_%1").arg(i), words.at(i));
        QByteArray bytes;
        writer.save(bytes);
        return bytes;
    }
    // Returns false before clearing when the bytes do not parse, so the old words survive a bad
    // file. A missing count reads as "0" and a missing xsi_N child becomes an empty word.
    bool load(QByteArray const& bytes) override
    {
        TXmlLoader loader(bytes);
        if (!loader.isValid())
            return false;
        words.clear();
        const int count = loader.getAttr("count", "0").toInt();
        for (int i = 0; i < count; ++i)
            words << loader.getChildValue(QStringLiteral("xsi_%1").arg(i), QString());
        return true;
    }
    void clear() override { words.clear(); }
};

// Listener that records each reference it is attached to and counts detach calls, so the tests can
// check how often each notification comes.
class TRecordingListener : public TDOCInfListener
{
public:
    explicit TRecordingListener(QString desc)
        : m_desc(std::move(desc))
    {
    }
    QString getDesc() const override { return m_desc; }
    void onAttached(TDOCInfval const* reference) override { attached << reference; }
    void onDetached() override { ++detached; }

    // One entry per onAttached call, so a duplicate attach would show as a second entry.
    QList<TDOCInfval const*> attached;
    int detached = 0;

private:
    QString m_desc;
};

} // namespace

class TestDocBase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The debug lines it checks are off by default.
        QLoggingCategory::setFilterRules(QStringLiteral("cansuite.*.debug=true"));
    }

    // Rows 8 and -1 lie outside the table and must get the same fallback as 0: an empty suffix,
    // "*" and "---".
    void typeTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("desc");
        QTest::newRow("none") << 0 << ""
                              << "*"
                              << "---";
        QTest::newRow("can database") << 1 << ".vykcandb"
                                      << "*.vykcandb"
                                      << "general can database";
        QTest::newRow("j1939-71") << 2 << ".j1939spn"
                                  << "*.j1939spn"
                                  << "j1939-71 db";
        QTest::newRow("j1939 spn") << 3 << ".j1939dgspn"
                                   << "*.j1939dgspn"
                                   << "j1939-spn db";
        QTest::newRow("pcode") << 4 << ".udsdtc"
                               << "*.udsdtc"
                               << "PCODE";
        QTest::newRow("uds pid") << 5 << ".udspid"
                                 << "*.udspid"
                                 << "UDS PID";
        QTest::newRow("uds vid") << 6 << ".udsvid"
                                 << "*.udsvid"
                                 << "UDS VID";
        QTest::newRow("negative code") << 7 << ".udsngtv"
                                       << "*.udsngtv"
                                       << "UDS Nagative code";
        QTest::newRow("beyond the table") << 8 << ""
                                          << "*"
                                          << "---";
        QTest::newRow("negative") << -1 << ""
                                  << "*"
                                  << "---";
    }
    void typeTable()
    {
        QFETCH(int, type);
        QFETCH(QString, suffix);
        QFETCH(QString, filter);
        QFETCH(QString, desc);
        QCOMPARE(TDOCInfval::suffix(EDOCTyping(type)), suffix);
        QCOMPARE(TDOCInfval::suffixAsFilter(EDOCTyping(type)), filter);
        QCOMPARE(TDOCInfval::desc(EDOCTyping(type)), desc);
        // The reverse lookup is checked only for real types. It drops the leading dot and is tried
        // in upper case too, since lookup ignores case.
        if (type >= 1 && type <= 7) {
            QCOMPARE(int(TDOCInfval::type(suffix.mid(1))), type);
            QCOMPARE(int(TDOCInfval::type(suffix.mid(1).toUpper())), type);
        }
    }

    void typeOfSuffix_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("type");
        QTest::newRow("upper") << "UDSPID" << 5;
        QTest::newRow("lower") << "udspid" << 5;
        // A leading dot is not part of a suffix, so ".udspid" maps to no type.
        QTest::newRow("with dot") << ".udspid" << 0;
        QTest::newRow("xml") << "xml" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void typeOfSuffix()
    {
        QFETCH(QString, suffix);
        QFETCH(int, type);
        QCOMPARE(int(TDOCInfval::type(suffix)), type);
    }

    void referenceFromPath()
    {
        // The name is the file name up to the last dot, so "engine.old.udsdtc" gives "engine.old".
        const TDOCInfval ref(QStringLiteral("C:/db/engine.old.udsdtc"));
        QCOMPARE(ref.getName(), QStringLiteral("engine.old"));
        QCOMPARE(ref.getType(), DOC_PCODE);
        QVERIFY(ref.getViewPermission());
        QVERIFY(!ref.isDefault());
        // The suffix match ignores case: ".VYKCANDB" still gives the CAN database type.
        const TDOCInfval fromInfo(QFileInfo("/data/body.VYKCANDB"));
        QCOMPARE(fromInfo.getName(), QStringLiteral("body"));
        QCOMPARE(fromInfo.getType(), DOC_CAN_DATABASE);

        const TDOCInfval none;
        QVERIFY(none.isDefault());
        QCOMPARE(none.getType(), DOC_NONE);
        QCOMPARE(TDOCInfval::defaultNaming(), QString());
    }

    void xmlForm()
    {
        // DOC_UDS_VID is 6 in the type table, which is why the saved type attribute must read "6".
        TDOCInfval ref(QStringLiteral("engine"), DOC_UDS_VID);
        ref.setViewPermission(false);
        TXmlWriter writer("r");
        ref.save(writer);
        QString text;
        writer.save(text);
        QVERIFY(text.contains("<docinf"));

        TXmlLoader loader(text);
        QVERIFY(loader.entry("docinf", TXmlLoader::HINT_SILENT));
        QCOMPARE(loader.getAttr("name", ""), QStringLiteral("engine"));
        QCOMPARE(loader.getAttr("type", ""), QStringLiteral("6"));
        QCOMPARE(loader.getAttr("viewpmt", ""), QStringLiteral("0"));
        loader.exit();

        // load finds the docinf child itself and must leave the loader back on the "r" element.
        TDOCInfval back;
        back.load(loader);
        QCOMPARE(back.getName(), QStringLiteral("engine"));
        QCOMPARE(back.getType(), DOC_UDS_VID);
        QVERIFY(!back.getViewPermission());
        QCOMPARE(loader.getTag(), QStringLiteral("r"));
    }

    void loadDefaults()
    {
        // Missing attributes reset to their defaults instead of keeping the old values: no type
        // becomes DOC_NONE and no viewpmt becomes true.
        TXmlLoader bare(QString("<r><docinf name=\"n\"/></r>"));
        TDOCInfval ref(QStringLiteral("old"), DOC_PCODE);
        ref.setViewPermission(false);
        ref.load(bare);
        QCOMPARE(ref.getName(), QStringLiteral("n"));
        QCOMPARE(ref.getType(), DOC_NONE);
        QVERIFY(ref.getViewPermission());

        // Without the element nothing changes.
        TXmlLoader without(QString("<r/>"));
        TDOCInfval kept(QStringLiteral("kept"), DOC_UDS_PID);
        kept.load(without);
        QCOMPARE(kept.getName(), QStringLiteral("kept"));
        QCOMPARE(kept.getType(), DOC_UDS_PID);
    }

    void listeners()
    {
        TRecordingListener a("alpha");
        TRecordingListener b("beta");
        {
            // A reference with no listeners reports "no ref object" as its hint.
            TDOCInfval ref(QStringLiteral("x"), DOC_PCODE);
            QCOMPARE(ref.hint(), QStringLiteral("no ref object"));
            a.setDOCInfval(&ref);
            b.setDOCInfval(&ref);
            ref.insertListener(&a); // twice keeps one entry
            QCOMPARE(a.getDOCInfval(), &ref);
            QCOMPARE(a.attached, QList<TDOCInfval const*>{&ref});
            // Each description gets " /"; only the last "/" is cut off.
            QCOMPARE(ref.hint(), QStringLiteral("alpha /beta "));

            // A copy has no listeners; an assigned-to reference keeps its own.
            TDOCInfval copy(ref);
            QCOMPARE(copy.hint(), QStringLiteral("no ref object"));
            // Assignment copies the name but not the listener list, so gamma stays on other and
            // alpha and beta are not added to it.
            TDOCInfval other;
            TRecordingListener c("gamma");
            c.setDOCInfval(&other);
            other = ref;
            QCOMPARE(other.getName(), QStringLiteral("x"));
            QCOMPARE(other.hint(), QStringLiteral("gamma "));
            // Detaching with nullptr notifies the listener once and removes it from the reference.
            c.setDOCInfval(nullptr);
            QCOMPARE(c.detached, 1);
            QCOMPARE(other.hint(), QStringLiteral("no ref object"));
        }
        // The reference died: both listeners detached, each notified once.
        QCOMPARE(a.getDOCInfval(), nullptr);
        QCOMPARE(b.getDOCInfval(), nullptr);
        QCOMPARE(a.detached, 1);
        QCOMPARE(b.detached, 1);
    }

    void listenerLeavesOnDestruction()
    {
        TDOCInfval ref(QStringLiteral("x"), DOC_PCODE);
        {
            // Destroying a listener must take it off the reference, or the reference would keep a
            // dangling entry.
            TRecordingListener a("alpha");
            a.setDOCInfval(&ref);
            QCOMPARE(ref.hint(), QStringLiteral("alpha "));
        }
        QCOMPARE(ref.hint(), QStringLiteral("no ref object"));
    }

    void magic()
    {
        // Checks the exact bytes and the length, so any change to the marker shows up here.
        QCOMPARE(TDOCContent::sc_baMagicArray, QByteArray("--!!!QZDBDOC!!!--"));
        QCOMPARE(TDOCContent::sc_baMagicArray.size(), 17);
    }

    void fileRoundTrip()
    {
        TWordDoc doc;
        doc.words = QStringList{"one", "two"};
        const QString path = m_dir.filePath("words.xml");
        // The base-class name is needed because overriding save() and load() in TWordDoc hides the
        // base overloads that take a path.
        QVERIFY(doc.TDOCContent::save(path));
        TWordDoc back;
        QVERIFY(back.TDOCContent::load(path));
        QCOMPARE(back.words, doc.words);
    }

    void missingFile()
    {
        TWordDoc doc;
        doc.words = QStringList{"kept"};
        // A file that does not exist is a failed load and leaves the content as it was.
        QVERIFY(!doc.TDOCContent::load(m_dir.filePath("absent.xml")));
        QCOMPARE(doc.words, QStringList{"kept"});
    }

    // A damaged file is a failed load, and the document keeps what it held,
    // so a later save cannot write an empty document over the file.
    void damagedFileIsAFailure()
    {
        const QString path = m_dir.filePath("damaged.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text stops inside an element, so the XML cannot parse.
        file.write("<?xml version=\"1.0\"?>\n<words count=\"2\"><xsi_0>one</xsi_0><xsi_1>tw");
        file.close();

        TWordDoc doc;
        doc.words = QStringList{"kept"};
        // The loader writes a debug line starting with "error:". It is visible because of the
        // filter rule in initTestCase, and QtTest fails the test if that message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^error:"));
        QVERIFY(!doc.TDOCContent::load(path));
        QCOMPARE(doc.words, QStringList{"kept"});
    }

    // Through the safe-save helper: a full disk at the last flush and a
    // folder that forbids new files both fail the save and keep the file.
    void failedSaveKeepsFile_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("full disk") << false;
        QTest::newRow("folder forbids new files") << true;
    }
    void failedSaveKeepsFile()
    {
        QFETCH(bool, readOnlyFolder);
        const QString folder = m_dir.filePath(readOnlyFolder ? "ro" : "full");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/words.xml";
        TWordDoc old;
        old.words = QStringList{"kept"};
        // The file to protect must exist with known content before the failing save.
        QVERIFY(old.TDOCContent::save(path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                        QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (readOnlyFolder)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
        TWordDoc doc;
        for (int i = 0; i < 300; ++i)
            doc.words << QStringLiteral("new word");
        // The lambda is true only when the save fails and also gives a reason, so a silent failure
        // does not count.
        const int result = runLimitedChild({100, readOnlyFolder}, [&] {
            QString reason;
            return !doc.TDOCContent::save(path, &reason) && !reason.isEmpty();
        });
        // Write access is restored before any check, because a failing QCOMPARE returns at once
        // and would leave the folder read-only for the temporary directory's cleanup.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(result, 1);
        TWordDoc back;
        // The file must still load as the old single word "kept", not as the 300 new ones.
        QVERIFY(back.TDOCContent::load(path));
        QCOMPARE(back.words, QStringList{"kept"});
    }

    // A document that has no byte form yet gives an empty one: saving it must
    // fail and leave the user's file as it was.
    void emptyFormKeepsFile()
    {
        // Content whose save gives empty bytes, so the base save must treat an empty form as an
        // error.
        struct TNoFormDoc : TDOCContent
        {
            QByteArray save() const override { return {}; }
            bool load(QByteArray const&) override { return false; }
            void clear() override {}
        } doc;
        const QString path = m_dir.filePath("kept.xml");
        TWordDoc old;
        old.words = QStringList{"kept"};
        QVERIFY(old.TDOCContent::save(path));
        QString reason;
        QVERIFY(!doc.TDOCContent::save(path, &reason));
        QVERIFY(!reason.isEmpty());
        TWordDoc back;
        QVERIFY(back.TDOCContent::load(path));
        QCOMPARE(back.words, QStringList{"kept"});
    }

    void unwritableFile()
    {
        TWordDoc doc;
        // The folder does not exist, so the file cannot be created and the save fails.
        QVERIFY(!doc.TDOCContent::save(m_dir.filePath("no-such-dir/words.xml")));
    }
};

// Runs the tests with a QCoreApplication, with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDocBase)
#include "tst_docbase.moc"
