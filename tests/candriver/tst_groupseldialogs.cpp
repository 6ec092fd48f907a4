// The two message pickers: message texts, what each offers of a database,
// the permission setters, the message selection file (".acgms"), the import
// of a database file (also one canmatrix wrote), and clearing, which never
// deletes the database's own messages and deletes the caller's only when
// the picker is accepted.

#include "pickerfixture.h"

#include <bexwall/detailseldialogs.h>
#include <bexwall/groupseldialogs.h>
#include <bexwall/mntdetail.h>

#include "debianpython.h"

#include <quillon/xmlio.h>

#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace NS_CANDriver;
using namespace pickerfixture;

namespace {

// A message that counts the live ones, to see which a picker deleted.
class TCountedID : public TCANdataID
{
public:
    // Builds a standard message with identifier 0x300 and the given name. The constructor and
    // destructor keep `live` equal to the number of instances alive.
    explicit TCountedID(QString const& name)
        : TCANdataID(0x300, false, name)
    {
        ++live;
    }
    ~TCountedID() override { --live; }
    static int live;
};
// clearDeletesOnlyOnAccept compares absolute values, so it relies on every earlier instance being
// gone.
int TCountedID::live = 0;

template <class Message>
QStringList names(QList<Message*> const& messages)
{
    QStringList out;
    for (Message* message : messages)
        out << message->getName();
    return out;
}

// Writes a selection file with the given root tag and a "select" entry carrying `count`. Each
// listed index gets a child entry named by that index, holding the database's message at that
// position. The count is written apart from the entries, so tests can make the two disagree.
QByteArray acgmsWith(QString const& root, int count, QList<int> const& entries, TPoolPhyvalDetail const& db)
{
    NS_UTLib::TXmlWriter writer(root);
    writer.entry(QStringLiteral("select"));
    writer.setAttr(QStringLiteral("count"), count);
    for (int i : entries) {
        writer.entry(i);
        // In FND_ALL order the filled database holds Gear, Eng and Raw, so index 1 is Eng.
        db.values(TPoolPhyvalDetail::FND_ALL).at(i)->save(writer);
        writer.exit();
    }
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

// The file's bytes with attributes of entry `entry`'s message replaced:
// "name=value" pairs, blank-separated.
QByteArray withMessageAttrs(QByteArray bytes, int entry, QString const& edits)
{
    // The slice runs from "<xsi_N>" to the end of the first t_can_data_id opening tag after it, so
    // only that message's own attributes are edited.
    int const from = bytes.indexOf(QStringLiteral("<xsi_%1>").arg(entry).toUtf8());
    int const to = bytes.indexOf('>', bytes.indexOf("<t_can_data_id", from));
    QString message = QString::fromUtf8(bytes.mid(from, to - from));
    for (QString const& edit : edits.split(' ', Qt::SkipEmptyParts)) {
        QString const name = edit.section('=', 0, 0);
        // The leading space anchors the match to a whole attribute name. For example, "id=2048"
        // turns id="…" into id="2048". A name that is not present changes nothing, and empty edits
        // return the bytes unchanged.
        message.replace(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\"").arg(name)),
                        QStringLiteral(" %1=\"%2\"").arg(name, edit.section('=', 1)));
    }
    return bytes.left(from) + message.toUtf8() + bytes.mid(to);
}

// Runs the picker over the file: accepts it and hands back what it selected.
QList<TCANdataID const*> loadedFrom(QString const& path, int loads = 1)
{
    // Starts with empty lists, so everything in `chosen` comes from the file; the caller deletes
    // what is returned.
    QList<TCANdataID const*> avail, chosen;
    TAppcanGroupMulselDialog dialog(avail, chosen);
    dialog.setLoadConfigPermitted(true);
    for (int i = 0; i < loads; ++i) {
        // The file-dialog answer is armed before each click; two loads append the same entries
        // twice.
        chooseInDialog(path);
        dialog.m_pBNLoadConfig->click();
    }
    dialog.m_pBNOK->click();
    return chosen;
}

} // namespace

class TestGroupSelDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void messageText_data();
    void messageText();
    void databaseConstructor_data();
    void databaseConstructor();
    void permissions();
    void roundTripWithSignals();
    void loadEntries_data();
    void loadEntries();
    void loadRefused_data();
    void loadRefused();
    void loadLeavesOutOfRange_data();
    void loadLeavesOutOfRange();
    void clearDeletesOnlyOnAccept_data();
    void clearDeletesOnlyOnAccept();
    void importDatabase_data();
    void importDatabase();
    void oneMessage();
    void canmatrixDatabaseImport();

private:
    // Captures message boxes; init clears it before each test.
    TMsgCatcher m_msgs;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A new temporary directory for each test and data row keeps files from one row out of the next.
void TestGroupSelDialogs::init()
{
    m_msgs.errors.clear();
    m_msgs.types.clear();
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestGroupSelDialogs::messageText_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("text");

    // Text is the name, the identifier in eight hex digits, and the channel counted from one
    // (channel 0 shows as CH1). ",<period>ms" is added only when the period is not zero.
    QTest::newRow("no period") << 0 << 0 << "Gear, 0x00000100 < CH1 >";
    QTest::newRow("100 ms") << 0 << 100 << "Gear, 0x00000100 < CH1,100ms >";
    QTest::newRow("CH2,250ms") << 1 << 250 << "Gear, 0x00000100 < CH2,250ms >";
}

void TestGroupSelDialogs::messageText()
{
    QFETCH(int, channel);
    QFETCH(int, period);
    QFETCH(QString, text);

    std::unique_ptr<TCANdataID> gear(message(0x100, false, "Gear", {}, channel, period));
    QCOMPARE(TAppcanGroupMulselDialog::getDisplayTextual(gear.get()), text);
    // Both pickers format a message the same way.
    QCOMPARE(TAppcanGroupOneselDialog::displayTextual(gear.get()), text);
}

void TestGroupSelDialogs::databaseConstructor_data()
{
    QTest::addColumn<bool>("extendedOnly");
    QTest::addColumn<QStringList>("offered");

    // The caller's entries stay in front; "not used as CAN id" is offered.
    QTest::newRow("all") << false << QStringList({"Mine", "Gear", "Eng", "Raw"});
    QTest::newRow("extended only") << true << QStringList({"Mine", "Eng"});
}

void TestGroupSelDialogs::databaseConstructor()
{
    QFETCH(bool, extendedOnly);
    QFETCH(QStringList, offered);

    TPoolPhyvalDetail db;
    fill(db);
    TCountedID mine("Mine");
    QList<TCANdataID const*> avail{&mine}, chosen;
    {
        TAppcanGroupMulselDialog dialog(&db, extendedOnly, avail, chosen);
        QCOMPARE(dialog.windowTitle(), QString("select monitor items"));
        QCOMPARE(names(avail), offered);
        QCOMPARE(texts(dialog.m_pMulselDisplay->m_pLVAvail).size(), offered.size());
        dialog.m_pMulselDisplay->m_pBNDoselAll->click();
        // Select all, then Cancel: `avail` keeps the offered list and `chosen` stays empty.
        dialog.m_pBNCancel->click();
    }
    QCOMPARE(names(avail), offered);
    QVERIFY(chosen.isEmpty());

    TAppcanGroupOneselDialog one(&db, extendedOnly);
    // The single picker offers the database messages only, one fewer than the multi picker, which
    // also shows "Mine".
    QCOMPARE(texts(one.m_pLVAvail).size(), offered.size() - 1);
}

void TestGroupSelDialogs::permissions()
{
    QList<TCANdataID const*> avail, chosen;
    TAppcanGroupMulselDialog dialog(avail, chosen);
    // By default load and save are disabled, and import and clear are hidden; the config
    // permission switches load and save together.
    QVERIFY(!dialog.m_pBNLoadConfig->isEnabled());
    QVERIFY(!dialog.m_pBNDsavConfig->isEnabled());
    QVERIFY(dialog.m_pBNLoadFrmDB->isHidden());
    QVERIFY(dialog.m_pMulselDisplay->m_pBNClear->isHidden());
    dialog.setLoadConfigPermitted(true);
    QVERIFY(dialog.m_pBNLoadConfig->isEnabled() && dialog.m_pBNDsavConfig->isEnabled());
    dialog.setLoadConfigPermitted(false);
    QVERIFY(!dialog.m_pBNLoadConfig->isEnabled() && !dialog.m_pBNDsavConfig->isEnabled());
    dialog.setLoadCANdbPermitted(true);
    QVERIFY(!dialog.m_pBNLoadFrmDB->isHidden());
    dialog.setClearPermitted(true);
    QVERIFY(!dialog.m_pMulselDisplay->m_pBNClear->isHidden());
}

void TestGroupSelDialogs::roundTripWithSignals()
{
    TPoolPhyvalDetail db;
    fill(db);
    QString const path = m_dir->filePath("sel.acgms");
    QList<TCANdataID const*> avail, chosen;
    {
        TAppcanGroupMulselDialog dialog(&db, false, avail, chosen);
        dialog.setLoadConfigPermitted(true);
        dialog.m_pBNDsavConfig->click();
        // Saving with nothing selected gives the "no item selected" error and writes nothing.
        QCOMPARE(m_msgs.errors, QStringList({"no item selected"}));
        dialog.m_pMulselDisplay->m_pBNDoselAll->click();
        dialog.m_pMulselDisplay->m_pLVFinal->view()->setCurrentIndex(
            dialog.m_pMulselDisplay->m_pLVFinal->view()->model()->index(0, 0));
        // All three are selected, then the first (Gear) is removed, so Eng and Raw are saved and
        // the count reads 2.
        dialog.m_pMulselDisplay->m_pBNUnsel->click();
        chooseInDialog(path);
        dialog.m_pBNDsavConfig->click();
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    NS_UTLib::TXmlLoader loader(&file);
    QCOMPARE(loader.getTag(), QString("CANID_S"));
    QVERIFY(loader.entry("select", NS_UTLib::TXmlLoader::HINT_SILENT));
    QCOMPARE(loader.getAttr("count", ""), QString("2"));

    QList<TCANdataID const*> const loaded = loadedFrom(path);
    QCOMPARE(names(loaded), QStringList({"Eng", "Raw"}));
    TCANdataID const* eng = loaded.at(0);
    // Reloaded messages keep identifier, format, channel, period and signals, and Raw keeps
    // CANID_NOT_USED.
    QCOMPARE(eng->getID(), 0x18FEF100u);
    QVERIFY(eng->isExtended());
    QCOMPARE(eng->getChannel(), 1);
    QCOMPARE(eng->getPeriod(), 250);
    QCOMPARE(eng->count(), 2);
    QCOMPARE(eng->at(1)->getName(), QString("Tmp"));
    QCOMPARE(loaded.at(1)->getIDType(), CANID_NOT_USED);
    // The loaded messages are copies handed to the test, which deletes them.
    qDeleteAll(loaded);
}

void TestGroupSelDialogs::loadEntries_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<int>("loads");
    QTest::addColumn<QStringList>("selected");

    // Count 3 with entries 0 and 2 gives Gear and Raw: the missing entry 1 is skipped without an
    // error.
    QTest::newRow("count 3, entries 0 and 2")
        << "CANID_S" << 3 << QList<int>{0, 2} << 1 << QStringList({"Gear", "Raw"});
    // The root tag is not checked. Count 1 reads only index 0, so entry 1 alone yields nothing and
    // entry 0 yields Gear.
    QTest::newRow("another root") << "ROOT" << 1 << QList<int>{1} << 1 << QStringList();
    QTest::newRow("another root, entry 0") << "ROOT" << 1 << QList<int>{0} << 1 << QStringList({"Gear"});
    QTest::newRow("loaded twice") << "CANID_S" << 1 << QList<int>{0} << 2 << QStringList({"Gear", "Gear"});
    // A count of 2000000000 with only entry 1 still yields Eng, and the missing indices pass
    // without an error.
    QTest::newRow("huge count") << "CANID_S" << 2000000000 << QList<int>{1} << 1 << QStringList({"Eng"});
}

void TestGroupSelDialogs::loadEntries()
{
    QFETCH(QString, root);
    QFETCH(int, count);
    QFETCH(QList<int>, entries);
    QFETCH(int, loads);
    QFETCH(QStringList, selected);

    TPoolPhyvalDetail db;
    fill(db);
    QString const path = m_dir->filePath("in.acgms");
    writeFile(path, acgmsWith(root, count, entries, db));
    QList<TCANdataID const*> const loaded = loadedFrom(path, loads);
    QVERIFY(m_msgs.errors.isEmpty());
    QCOMPARE(names(loaded), selected);
    qDeleteAll(loaded);
}

void TestGroupSelDialogs::loadRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Broken XML and a file with no "select" list are both refused. The error carries the path
    // with type MSG_OPEN_FAILED, and nothing is selected.
    QTest::newRow("no XML") << QByteArray("<CANID_S><select count=\"1\">");
    QTest::newRow("no list") << QByteArray("<CANID_S><mntitem_select count=\"1\"><xsi_0/></mntitem_select></CANID_S>");
}

void TestGroupSelDialogs::loadRefused()
{
    QFETCH(QByteArray, bytes);

    QString const path = m_dir->filePath("bad.acgms");
    writeFile(path, bytes);
    QVERIFY(loadedFrom(path).isEmpty());
    QCOMPARE(m_msgs.errors, QStringList({path}));
    QCOMPARE(m_msgs.types, QList<int>({int(NS_UTLib::TMsgBox::MSG_OPEN_FAILED)}));
}

// A message whose identifier does not fit its format or whose channel is no
// CAN channel is left out, never moved onto another; one message tells how
// many were left out, by reason, and the other messages load.
void TestGroupSelDialogs::loadLeavesOutOfRange_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("message");

    QString const channel = QStringLiteral("1 item(s) left out: CAN channel beyond CAN4");
    QString const id = QStringLiteral("1 item(s) left out: CAN id beyond its format");
    // 2^40 does not even fit in 32 bits.
    QTest::newRow("identifier 2^40") << "id=1099511627776 ex=1"
                                     << "" << QStringList({"Gear", "Raw"}) << id;
    QTest::newRow("extended 0x20000000") << "id=536870912 ex=1"
                                         << "" << QStringList({"Gear", "Raw"}) << id;
    QTest::newRow("extended 0x1FFFFFFF") << "id=536870911 ex=1"
                                         << "" << QStringList({"Gear", "Eng", "Raw"}) << "";
    QTest::newRow("standard 0x800") << "id=2048 ex=0"
                                    << "" << QStringList({"Gear", "Raw"}) << id;
    QTest::newRow("standard 0x7FF") << "id=2047 ex=0"
                                    << "" << QStringList({"Gear", "Eng", "Raw"}) << "";
    // Channels 300 and -1 fall outside 0 to 3, while channel 3 (CH4) loads.
    QTest::newRow("channel 300") << "ch=300"
                                 << "" << QStringList({"Gear", "Raw"}) << channel;
    QTest::newRow("channel -1") << "ch=-1"
                                << "" << QStringList({"Gear", "Raw"}) << channel;
    QTest::newRow("channel 3") << "ch=3"
                               << "" << QStringList({"Gear", "Eng", "Raw"}) << "";
    // Both Eng and Raw are left out, and the one message lists the channel reason, then the
    // identifier reason, each on its own line.
    QTest::newRow("two kinds") << "ch=4"
                               << "id=2048 ex=0" << QStringList({"Gear"}) << channel + "\n" + id;
}

void TestGroupSelDialogs::loadLeavesOutOfRange()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, selected);
    QFETCH(QString, message);

    TPoolPhyvalDetail db;
    fill(db);
    QString const path = m_dir->filePath("range.acgms");
    QByteArray bytes = acgmsWith("CANID_S", 3, {0, 1, 2}, db);
    // Entry 1 (Eng) gets `first` and entry 2 (Raw) gets `second`, while entry 0 (Gear) is
    // untouched.
    bytes = withMessageAttrs(withMessageAttrs(bytes, 1, first), 2, second);
    writeFile(path, bytes);
    QList<TCANdataID const*> const loaded = loadedFrom(path);
    QCOMPARE(names(loaded), selected);
    QCOMPARE(m_msgs.errors, message.isEmpty() ? QStringList() : QStringList{message});
    // Every message kept has a channel from 0 to 3.
    for (TCANdataID const* kept : loaded)
        QVERIFY(kept->getChannel() >= 0 && kept->getChannel() < 4);
    qDeleteAll(loaded);
}

void TestGroupSelDialogs::clearDeletesOnlyOnAccept_data()
{
    // Rows for an accepted and a cancelled picker, read through the "accepted" column.
    addEndings();
}

void TestGroupSelDialogs::clearDeletesOnlyOnAccept()
{
    QFETCH(bool, accepted);

    TPoolPhyvalDetail db;
    fill(db);
    auto* mine = new TCountedID("Mine");
    auto* kept = new TCountedID("Kept");
    QList<TCANdataID const*> avail{mine}, chosen{kept};
    {
        TAppcanGroupMulselDialog dialog(&db, false, avail, chosen);
        dialog.setClearPermitted(true);
        dialog.m_pMulselDisplay->m_pBNClear->click();
        // Clear empties the available list but deletes nothing while the picker is open, so `live`
        // is still 2.
        QVERIFY(texts(dialog.m_pMulselDisplay->m_pLVAvail).isEmpty());
        QCOMPARE(TCountedID::live, 2);
        (accepted ? dialog.m_pBNOK : dialog.m_pBNCancel)->click();
    }
    // The database's messages are only taken off the list.
    QCOMPARE(db.count(), 3);
    QCOMPARE(names(db.values(TPoolPhyvalDetail::FND_ALL)), QStringList({"Gear", "Eng", "Raw"}));
    // On OK the caller's "Mine" is deleted (live drops to 1) and `avail` is emptied. On Cancel,
    // `avail` comes back whole. `chosen` is not touched by Clear.
    QCOMPARE(TCountedID::live, accepted ? 1 : 2);
    QCOMPARE(names(avail), accepted ? QStringList() : QStringList({"Mine", "Gear", "Eng", "Raw"}));
    QCOMPARE(names(chosen), QStringList({"Kept"}));
    // The test deletes whatever the picker left alive.
    if (!accepted)
        delete mine;
    delete kept;
}

void TestGroupSelDialogs::importDatabase_data()
{
    addEndings();
}

void TestGroupSelDialogs::importDatabase()
{
    QFETCH(bool, accepted);

    QString const path = m_dir->filePath("other.vykcandb");
    {
        TPoolPhyvalDetail db;
        fill(db);
        // The database is saved and then destroyed before the import, so anything imported must be
        // a copy.
        QVERIFY(static_cast<NS_UTLib::TDOCContent&>(db).save(path));
    }
    QList<TCANdataID const*> avail, chosen;
    {
        TAppcanGroupMulselDialog dialog(avail, chosen);
        dialog.setLoadCANdbPermitted(true);
        chooseInDialog(path);
        dialog.m_pBNLoadFrmDB->click();
        // An empty choice, like a cancelled file dialog, adds nothing more.
        chooseInDialog(QString());
        dialog.m_pBNLoadFrmDB->click();
        (accepted ? dialog.m_pBNOK : dialog.m_pBNCancel)->click();
    }
    // Every message, "not used as CAN id" too; copies that outlive the
    // database they came from.
    QCOMPARE(names(avail), accepted ? QStringList({"Gear", "Eng", "Raw"}) : QStringList());
    if (accepted)
        QCOMPARE(avail.at(1)->at(0)->getName(), QString("Spd"));
    qDeleteAll(avail);
}

void TestGroupSelDialogs::oneMessage()
{
    TPoolPhyvalDetail db;
    fill(db);
    TAppcanGroupOneselDialog dialog(&db, false);
    QCOMPARE(dialog.windowTitle(), QString("select detail item"));
    dialog.m_pBNOK->click();
    // OK with nothing selected shows an error and leaves the dialog's result Rejected.
    QCOMPARE(m_msgs.errors, QStringList({"please select one item"}));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    doubleClickRow(dialog.m_pLVAvail->view(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // A double-click on row 1 accepts and returns the database's own message at index 1, not a
    // copy.
    QCOMPARE(dialog.getRsltOfCANdataID(), db.values(TPoolPhyvalDetail::FND_ALL).at(1));
}

void TestGroupSelDialogs::canmatrixDatabaseImport()
{
    // Skips when no Python is found or canmatrix cannot be imported.
    if (python().isEmpty() ||
        QProcess::execute(python(), {QStringLiteral("-c"), QStringLiteral("import canmatrix.formats")}) != 0)
        QSKIP("python3-canmatrix is not installed");
    QString const path = m_dir->filePath("canmatrix.dbc");
    QString const script = QStringLiteral(
        "import sys, canmatrix, canmatrix.formats\n"
        "db = canmatrix.CanMatrix()\n"
        "def frame(name, id, ext, sigs):\n"
        "    f = canmatrix.Frame(name, arbitration_id=canmatrix.ArbitrationId(id=id, extended=ext), size=8)\n"
        "    for i, s in enumerate(sigs):\n"
        "        f.add_signal(canmatrix.Signal(s, start_bit=i * 8, size=8, is_little_endian=True))\n"
        "    db.add_frame(f)\n"
        "frame('Alpha', 0x123, False, ['A1'])\n"
        "frame('Beta', 0x18FF0001, True, ['B1'])\n"
        "frame('Gamma', 0x200, False, ['G1', 'G2'])\n"
        "canmatrix.formats.dumpp({'': db}, sys.argv[1], export_type='dbc')\n");
    QProcess writer;
    writer.start(python(), {QStringLiteral("-c"), script, path});
    QVERIFY(writer.waitForFinished(60000));
    // On failure the script's standard error is shown.
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());

    QList<TCANdataID const*> avail, chosen;
    {
        TAppcanGroupMulselDialog dialog(avail, chosen);
        dialog.setLoadCANdbPermitted(true);
        chooseInDialog(path);
        dialog.m_pBNLoadFrmDB->click();
        dialog.m_pBNOK->click();
    }
    QStringList offered;
    for (TCANdataID const* m : avail)
        offered << QStringLiteral("%1 %2 %3").arg(m->getName()).arg(m->getID(), 0, 16).arg(m->isExtended());
    // Identifiers print in hex without leading zeros, and the extended flag prints as 0 or 1.
    QCOMPARE(offered, QStringList({"Alpha 123 0", "Beta 18ff0001 1", "Gamma 200 0"}));
    qDeleteAll(avail);

    QList<TMntDetail*> items, none;
    {
        TAppcanDetailMulselDialog dialog(items, none);
        dialog.setLoadCANdbPermitted(true);
        chooseInDialog(path);
        dialog.m_pBNLoadFrmDB->click();
        dialog.m_pBNOK->click();
    }
    QStringList signalNames;
    for (TMntDetail const* item : items)
        signalNames << QStringLiteral("%1 %2").arg(item->getName()).arg(item->getCANid(), 0, 16);
    // The detail picker yields one item per signal, carrying its frame's identifier, so Gamma's
    // two signals both read 200.
    QCOMPARE(signalNames, QStringList({"A1 123", "B1 18ff0001", "G1 200", "G2 200"}));
    qDeleteAll(items);
}

int main(int argc, char** argv)
{
    return pickerfixture::run<TestGroupSelDialogs>(argc, argv);
}

#include "tst_groupseldialogs.moc"
