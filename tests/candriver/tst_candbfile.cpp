/*
 * Tests that a CAN database pool saves and loads by file suffix. Each test fills a pool with the
 * shared fixture and writes it through saveAutoFormat, saveChosenFile or the encrypted writer. It
 * then checks the bytes on disk, the messages the catcher collected, and a reload. Dialogs the
 * code opens, such as the DBC/XLSX order question and the file dialogs, are answered ahead of time
 * through onNextModal, so the answer must be registered before the call that opens them.
 */
#include "candbfixture.h"
#include "limitedchild.h"
#include "msgcatcher.h"

#include "../framework/modalhelper.h"

#include <quillon/xmlio.h>

#include <QDialog>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace NS_CANDriver;

namespace {

// Keeps what the user would read: the message with its kind's prefix.
class TShownCatcher : public TMsgCatcher
{
public:
    // errMsgText joins the message with its kind's prefix; both overloads ignore the parent
    // widget, so tests compare only the shown text.
    void showErrMsg(QString const& message, EMsgType type) override { errors.append(errMsgText(message, type)); }
    void showErrMsg(QString const& message, QWidget*, EMsgType type) override
    {
        errors.append(errMsgText(message, type));
    }
};

QByteArray readAll(QString const& path)
{
    QFile file(path);
    // An unopenable file yields an empty array, so a later comparison fails instead of the test
    // crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    // QVERIFY only returns from this helper on failure; the caller still runs its own checks.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The save-order question of the DBC export, answered with its preset.
void acceptOrder()
{
    // Accepting the question keeps its preset order; it must be registered before the save that
    // asks it.
    onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
}

QStringList names(TPoolPhyvalDetail const& db)
{
    QStringList out;
    // FND_ALL gives every message in the pool's own order, which the tests compare.
    for (TCANdataID const* m : db.values(TPoolPhyvalDetail::FND_ALL))
        out << m->getName();
    return out;
}

} // namespace

class TstCandbFile : public QObject
{
    Q_OBJECT

private slots:
    void dispatch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        // Mixed-case rows show the suffix is matched regardless of case; .txt and no suffix must
        // write nothing.
        QTest::newRow("qzd") << "db.qzd" << true;
        QTest::newRow("vykcandb") << "db.VykCandb" << true;
        QTest::newRow("kdq") << "db.kdq" << true;
        QTest::newRow("dbc") << "db.dbc" << true;
        QTest::newRow("DBC") << "db.DBC" << true;
        QTest::newRow("xlsx") << "db.XLSX" << true;
        QTest::newRow("txt") << "db.txt" << false;
        QTest::newRow("no suffix") << "db" << false;
    }
    void dispatch()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        TShownCatcher catcher;
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        TPoolPhyvalDetail db;
        candbfixture::fill(db);
        // Case-insensitive, so "db.DBC" and "db.XLSX" count too; both ask the order question on
        // every save.
        bool const dbc = name.endsWith(".dbc", Qt::CaseInsensitive);
        bool const xlsx = name.endsWith(".xlsx", Qt::CaseInsensitive);
        if (dbc || xlsx)
            acceptOrder();
        QCOMPARE(db.saveAutoFormat(path, nullptr), written);
        QCOMPARE(QFileInfo::exists(path), written);
        QVERIFY(catcher.errors.isEmpty());
        // A name the user chose is saved in the same forms; one of any other
        // suffix saves nothing and says so.
        QString const chosen = dir.filePath("chosen-" + name);
        if (dbc || xlsx)
            acceptOrder();
        QCOMPARE(db.saveChosenFile(chosen, nullptr), written);
        QCOMPARE(QFileInfo::exists(chosen), written);
        // The refusal lists four suffixes, although .kdq is also written.
        QCOMPARE(catcher.errors,
                 written ? QStringList()
                         : QStringList("no database format has the suffix of " + QDir::toNativeSeparators(chosen) +
                                       " (choose .qzd, .vykcandb, .dbc or .xlsx)"));
        if (!written)
            return;
        QByteArray const bytes = readAll(path);
        // DBC is text opening with VERSION, XLSX is a zip container opening with "PK", and .kdq is
        // encrypted, so only .qzd and .vykcandb show the XML root tag.
        QCOMPARE(bytes.startsWith("VERSION"), dbc);
        QCOMPARE(bytes.startsWith("PK"), xlsx);
        QCOMPARE(bytes.contains("<can_db"), !dbc && !xlsx && !name.endsWith(".kdq"));
        TPoolPhyvalDetail back;
        // An empty result from loadAutoFormat means the load succeeded.
        QVERIFY(back.loadAutoFormat(path).isEmpty());
        QVERIFY(catcher.errors.isEmpty());
        if (dbc || xlsx) {
            // Sorted by identifier key on the way out: standard before extended.
            QCOMPARE(names(back), (QStringList{"mux", "wide", "floats", "engine", "empty"}));
        } else {
            // The XML and encrypted forms must reload to exactly the same saved XML.
            QCOMPARE(back.save(), db.save());
        }
    }

    // Any other suffix is read as XML.
    void otherSuffixReadAsXml()
    {
        QTemporaryDir dir;
        TPoolPhyvalDetail db;
        candbfixture::fill(db);
        // Plain XML under a .txt name, read back through the XML fallback.
        writeAll(dir.filePath("db.txt"), db.save());
        TPoolPhyvalDetail back;
        QVERIFY(back.loadAutoFormat(dir.filePath("db.txt")).isEmpty());
        QCOMPARE(back.save(), db.save());
    }

    // A damaged or missing file: the failure is shown, nothing is added.
    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("damage"); // 0 missing, 1 flipped byte, 2 not XML, 3 truncated
        QTest::newRow("kdq missing") << "p.kdq" << 0;
        QTest::newRow("kdq flipped byte") << "p.kdq" << 1;
        QTest::newRow("kdq truncated") << "p.kdq" << 3;
        QTest::newRow("kdq of no XML") << "p.kdq" << 2;
        QTest::newRow("qzd missing") << "p.qzd" << 0;
        QTest::newRow("qzd not XML") << "p.qzd" << 2;
    }
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(int, damage);
        TShownCatcher catcher;
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        bool const kdq = name.endsWith(".kdq");
        TPoolPhyvalDetail source;
        candbfixture::fill(source);
        // Flip and truncate start from a valid encrypted file; "not XML" writes text cut off after
        // its opening tags, encrypted for .kdq so only the XML inside is bad; "missing" writes
        // nothing.
        if (damage == 1 || damage == 3) {
            QVERIFY(source.saveAsEncrypt(path, nullptr));
            QByteArray bytes = readAll(path);
            if (damage == 1)
                bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x01);
            else
                bytes.chop(1);
            writeAll(path, bytes);
        } else if (damage == 2) {
            QByteArray const text("<can_db count=\"1\"><d_0><t_can_data_id id=\"9\"/>");
            writeAll(path, kdq ? NS_UTLib::TXmlWriter::encryptHiLevel(text) : text);
        }
        TPoolPhyvalDetail db;
        // A message already in the pool lets the test show a failed load leaves it as it was.
        db.insert(new TCANdataID(1, false, QStringLiteral("keep")));
        QByteArray const before = db.save();
        QVERIFY(db.loadAutoFormat(path).isEmpty());
        // The same single message is expected for every kind of damage.
        QCOMPARE(catcher.errors, QStringList{"Failed to open file: " + path});
        QCOMPARE(db.save(), before);
        if (kdq)
            QVERIFY(!db.loadAsEncrypt(path, nullptr));
    }

    void kdqIsNoPlainText()
    {
        QTemporaryDir dir;
        TPoolPhyvalDetail db;
        candbfixture::fill(db);
        QString const path = dir.filePath("p.kdq");
        QVERIFY(db.saveAsEncrypt(path, nullptr));
        QByteArray const bytes = readAll(path);
        // Neither the root tag nor a fixture message name may appear in the encrypted bytes.
        QVERIFY(!bytes.contains("can_db"));
        QVERIFY(!bytes.contains("engine"));
        // Decrypting must give back exactly the XML that save() produces.
        QCOMPARE(NS_UTLib::TXmlLoader::decryptHiLevel(bytes), db.save());
        TPoolPhyvalDetail back;
        QVERIFY(back.loadAsEncrypt(path, nullptr));
        QCOMPARE(back.save(), db.save());
    }

    // A folder that forbids new files: every form fails, says so and keeps
    // the old file. Run as an unprivileged user so permissions hold for root.
    void saveIntoReadOnlyFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saysWhy");
        QTest::newRow("qzd") << "db.qzd" << false;
        // Only the encrypted form adds a second line naming the unwritable folder.
        QTest::newRow("kdq") << "db.kdq" << true;
        QTest::newRow("dbc") << "db.dbc" << false;
    }
    void saveIntoReadOnlyFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, saysWhy);
        QTemporaryDir dir;
        QString const folder = dir.filePath("ro");
        QVERIFY(QDir().mkdir(folder));
        QString const path = folder + "/" + name;
        writeAll(path, "old content");
        // The old file itself stays writable, so the refusal comes from the folder alone.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        // Read and execute only: the existing file can still be opened, but no file can be created
        // in the folder.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        bool const dbc = name.endsWith(".dbc");
        int const result = runLimitedChild({-1, true}, [&] {
            TShownCatcher catcher;
            TPoolPhyvalDetail db;
            candbfixture::fill(db);
            if (dbc)
                acceptOrder();
            QString const shown = "Failed to save file: " + path +
                                  (saysWhy ? "\nThe folder is not writable: " + folder + " (Permission denied)" : "");
            return !db.saveAutoFormat(path, nullptr) && catcher.errors == QStringList{shown};
        });
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        // The child's result must be 1: the save failed and exactly the expected message was
        // shown.
        QCOMPARE(result, 1);
        QCOMPARE(readAll(path), QByteArray("old content"));
        // No temporary or partial file is left beside the old one.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    void dialogs_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("filters");
        // Filters are compared as exact strings, including the space before ")" in the second one.
        QTest::newRow("open") << true << "open CAN database"
                              << QStringList{"all support database(*.qzd *.vykcandb *.dbc *.xlsx)",
                                             "zeltr format database(*.qzd *.vykcandb )", "zeltr excel database(*.xlsx)",
                                             "vector format database(*.dbc)"};
        QTest::newRow("save") << false << "save CAN database"
                              << QStringList{"zeltr format database(*.qzd)", "zeltr format database(*.vykcandb)",
                                             "vector format database(*.dbc)", "zeltr excel database(*.xlsx)"};
    }
    void dialogs()
    {
        QFETCH(bool, open);
        QFETCH(QString, title);
        QFETCH(QStringList, filters);
        QString seenTitle;
        QStringList seenFilters;
        // Rejecting the dialog makes both show functions return an empty name, while the handler
        // records what the dialog displayed.
        onNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            seenTitle = dialog->windowTitle();
            seenFilters = dialog->nameFilters();
            dialog->reject();
        });
        QString const chosen =
            open ? TPoolPhyvalDetail::showOpenDialog(nullptr) : TPoolPhyvalDetail::showCsavDialog(nullptr);
        QVERIFY(chosen.isEmpty());
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenFilters, filters);
    }
};

QTEST_MAIN(TstCandbFile)
#include "tst_candbfile.moc"
