// The three signal pickers: item texts, what each offers of a database,
// channel edits, the single choice, the monitor selection file (".mscs"),
// the import of a database file, and clearing, which deletes the caller's
// items only when the picker is accepted.

#include "pickerfixture.h"

#include <bexwall/apvdetail.h>
#include <bexwall/detailseldialogs.h>
#include <bexwall/mntdetail.h>
#include <bexwall/osccontrol.h>

#include <gvxclass/oscdata.h>
#include <quillon/xmlio.h>

#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace NS_CANDriver;
using namespace pickerfixture;

namespace {

// Gathers each item's getName() in list order, so a list of items can be compared against an
// expected list of names, duplicates included.
QStringList names(QList<TMntDetail*> const& items)
{
    QStringList out;
    for (TMntDetail const* item : items)
        out << item->getName();
    return out;
}

// Clears the view's selection first, so only the given rows end up selected; an empty list leaves
// nothing selected. Only column 0 of each row is selected.
void selectRows(NS_GvxClass::TLstselFilterDisplay* list, QList<int> const& rows)
{
    QItemSelectionModel* selection = list->view()->selectionModel();
    selection->clear();
    for (int row : rows)
        selection->select(list->view()->model()->index(row, 0), QItemSelectionModel::Select);
}

// Items made from the fixture's signals "Pos", "Spd" and "Tmp", owned by the test.
struct RItems
{
    // Builds one TMntDetail_normal per signal of each message in the FND_CANID pool, in pool
    // order, so items 0, 1 and 2 are "Pos", "Spd" and "Tmp". Each item takes its message's
    // channel, narrowed to unsigned char, with receive direction.
    RItems()
    {
        fill(db);
        for (TCANdataID const* m : db.values(TPoolPhyvalDetail::FND_CANID))
            for (TCANdataDetail const* s : m->signalList())
                items.append(new TMntDetail_normal(s, m, static_cast<unsigned char>(m->getChannel()),
                                                   NS_Pandrel::CANMSG_DRCT_RX, true));
    }
    // Deletes whatever is left in items. A test that lets a dialog delete some of them must first
    // drop those from items, or they are deleted twice.
    ~RItems() { qDeleteAll(items); }

    // Database filled by fill() and kept alive, because the items point at its messages and
    // signals.
    TPoolPhyvalDetail db;
    QList<TMntDetail*> items;
};

// Writes a selection file: a root tag named root, a "mntitem_select" list whose count attribute is
// written as given, and one child entry per index in entries holding from.items at that index.
// count need not match the entries written, e.g. count 3 with entries {0, 2} leaves entry 1
// missing.
QByteArray mscsWith(QString const& root, int count, QList<int> const& entries, RItems const& from)
{
    NS_UTLib::TXmlWriter writer(root);
    writer.entry(QStringLiteral("mntitem_select"));
    writer.setAttr(QStringLiteral("count"), count);
    for (int i : entries) {
        writer.entry(i);
        TMntDetail::saveToXml(from.items.at(i), writer);
        writer.exit();
    }
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

// The file's bytes with attributes of entry `entry`'s item replaced: "name=value" pairs, blank-separated.
QByteArray withItemAttrs(QByteArray bytes, int entry, QString const& edits)
{
    // The entry is found by its "<xsi_N>" start tag, the same form as in loadRefused's bytes.
    int const from = bytes.indexOf(QStringLiteral("<xsi_%1>").arg(entry).toUtf8());
    // to stops at the '>' of the first "<mntdetail" tag after the entry, so edits only reach that
    // tag's attributes.
    int const to = bytes.indexOf('>', bytes.indexOf("<mntdetail", from));
    QString item = QString::fromUtf8(bytes.mid(from, to - from));
    // Each "name=value" edit rewrites an existing ` name="..."` attribute in place, e.g.
    // "channel=300" turns channel="1" into channel="300". An attribute the tag lacks is not added,
    // and an empty edits string leaves the bytes unchanged.
    for (QString const& edit : edits.split(' ', Qt::SkipEmptyParts)) {
        QString const name = edit.section('=', 0, 0);
        item.replace(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\"").arg(name)),
                     QStringLiteral(" %1=\"%2\"").arg(name, edit.section('=', 1)));
    }
    // Splices the edited tag back between the untouched head and tail of the file.
    return bytes.left(from) + item.toUtf8() + bytes.mid(to);
}

} // namespace

class TestDetailSelDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void itemTexts();
    void extendedOnly_data();
    void extendedOnly();
    void channelEdits_data();
    void channelEdits();
    void rejectedGivesNothing();
    void oscilloscopePicksThroughDialog();
    void oneSignal();
    void oneSignalRefusals();
    void saveWritesSelected();
    void loadEntries_data();
    void loadEntries();
    void loadRefused_data();
    void loadRefused();
    void loadLeavesOutOfRange_data();
    void loadLeavesOutOfRange();
    void saveRefused();
    void fileButtons();
    void importDatabase_data();
    void importDatabase();
    void clearDeletesOnlyOnAccept_data();
    void clearDeletesOnlyOnAccept();
    void buttonsShowWholeTexts();

private:
    // Collects the text and type of each message the dialogs raise, so tests compare messages
    // instead of seeing boxes.
    TMsgCatcher m_msgs;
    // Recreated in init(), so files written by one test or data row never reach another.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls init() before every test function and data row. Clearing the caught messages here
// is what lets each test compare m_msgs.errors and m_msgs.types as a whole.
void TestDetailSelDialogs::init()
{
    m_msgs.errors.clear();
    m_msgs.types.clear();
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Each of the three pickers formats an item differently. The channel shown is one above the stored
// one: "Spd" is on stored channel 1 and shows "CH=2".
void TestDetailSelDialogs::itemTexts()
{
    RItems fixture;
    // Only "Spd" is offered, so the list holds a single line.
    QList<TMntDetail*> avail{fixture.items.at(1)}, chosen;
    TAppcanDetailMulselDialog items(avail, chosen);
    QCOMPARE(texts(items.m_pMulselDisplay->m_pLVAvail),
             QStringList({"Spd [CH=2, ID =Eng- " +
                          fixture.db.values(TPoolPhyvalDetail::FND_ALL).at(1)->getTextOfFormatted() + "]"}));

    // With false, every signal is offered, so row 1 is "Spd" and no longer row 0.
    TAppcanDetailMulselDialogEx many(&fixture.db, false);
    QCOMPARE(texts(many.m_pMulselDisplay->m_pLVAvail).at(1), QString("Spd < ID =Eng - 0x18FEF100, CH=2 >"));

    TAppcanDetailOneselDialog one(&fixture.db, false);
    QCOMPARE(texts(one.m_pLVAvail).at(0), QString("Pos [CH=1, ID =Gear - 0x00000100]"));
}

void TestDetailSelDialogs::extendedOnly_data()
{
    // The flag passed to both database pickers and the number of signals each must then list.
    QTest::addColumn<bool>("extendedOnly");
    QTest::addColumn<int>("signalCount");

    // Every signal of every message, "not used as CAN id" ones too.
    QTest::newRow("all") << false << 4;
    QTest::newRow("extended only") << true << 2;
}

// Both the multi-select and the single-select picker must honour the flag the same way.
void TestDetailSelDialogs::extendedOnly()
{
    QFETCH(bool, extendedOnly);
    QFETCH(int, signalCount);

    TPoolPhyvalDetail db;
    fill(db);
    TAppcanDetailMulselDialogEx many(&db, extendedOnly);
    QCOMPARE(texts(many.m_pMulselDisplay->m_pLVAvail).size(), signalCount);
    TAppcanDetailOneselDialog one(&db, extendedOnly);
    QCOMPARE(texts(one.m_pLVAvail).size(), signalCount);
}

void TestDetailSelDialogs::channelEdits_data()
{
    // rows are selected in the final list. choice is the prompt's answer, where -1 ends with the
    // value the prompt preselected. preselected is what the prompt showed. channels holds the
    // expected stored channel of all four rows.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("preselected");
    QTest::addColumn<QList<int>>("channels");

    // Rows 1 and 2 are "Spd" and "Tmp" of "Eng" on channel 1.
    QTest::newRow("one keeps its message's channel") << QList<int>{1} << -1 << 1 << QList<int>{0, 1, 1, 0};
    QTest::newRow("one set") << QList<int>{1} << 0 << 1 << QList<int>{0, 0, 1, 0};
    // With two rows the prompt starts at CAN1 (0), and even left unchanged that value is written
    // to both: "Spd" and "Tmp" go from 1 to 0.
    QTest::newRow("two start at CAN1, unchanged sets both") << QList<int>{1, 2} << -1 << 0 << QList<int>{0, 0, 0, 0};
    // Rows 0 and 2 become channel 1; row 1 already was, and row 3 is untouched.
    QTest::newRow("two set") << QList<int>{0, 2} << 1 << 0 << QList<int>{1, 1, 1, 0};
}

// The channel button stays hidden until channel editing is permitted. All rows are moved to the
// final list, some are selected and the prompt is answered. The shown texts and the accepted
// result must then agree on every row's channel.
void TestDetailSelDialogs::channelEdits()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, choice);
    QFETCH(int, preselected);
    QFETCH(QList<int>, channels);

    TPoolPhyvalDetail db;
    fill(db);
    TAppcanDetailMulselDialogEx dialog(&db, false);
    QVERIFY(dialog.m_pMulselDisplay->m_pBNEditEx->isHidden());
    dialog.setChannelEditingPermitted(true);
    QVERIFY(!dialog.m_pMulselDisplay->m_pBNEditEx->isHidden());
    QCOMPARE(dialog.m_pMulselDisplay->m_pBNEditEx->text(), QString("edit channel"));
    dialog.m_pMulselDisplay->m_pBNDoselAll->click();
    selectRows(dialog.m_pMulselDisplay->m_pLVFinal, rows);
    // -2 matches no preselected value, so a prompt that never opened fails the comparison.
    int seen = -2;
    // The answer is set up before the click, because the prompt opens inside the click.
    answerChannel(choice, &seen);
    dialog.m_pMulselDisplay->m_pBNEditEx->click();
    QCOMPARE(seen, preselected);
    QStringList const shown = texts(dialog.m_pMulselDisplay->m_pLVFinal);
    for (int i = 0; i < channels.size(); ++i)
        QVERIFY2(shown.at(i).endsWith(QString("CH=%1 >").arg(channels.at(i) + 1)), qPrintable(shown.at(i)));
    dialog.m_pBNOK->click();
    // After OK, getResult() returns new items, one per final row, in final-list order.
    QList<TApvDetail*> const result = dialog.getResult();
    QCOMPARE(result.size(), 4);
    for (int i = 0; i < channels.size(); ++i)
        QCOMPARE(int(result.at(i)->getChannel()), channels.at(i));
    QCOMPARE(result.at(1)->getDrct(), NS_Pandrel::CANMSG_DRCT_RX);
    // The caller owns the results: each value display and each item is deleted here.
    for (TApvDetail* item : result) {
        delete item->getValDisplay();
        delete item;
    }
}

// The final list still shows all four rows after Cancel, yet getResult() is empty, so the result
// follows acceptance and not the list's contents.
void TestDetailSelDialogs::rejectedGivesNothing()
{
    TPoolPhyvalDetail db;
    fill(db);
    TAppcanDetailMulselDialogEx dialog(&db, false);
    dialog.m_pMulselDisplay->m_pBNDoselAll->click();
    dialog.m_pBNCancel->click();
    QVERIFY(dialog.getResult().isEmpty());
    QCOMPARE(texts(dialog.m_pMulselDisplay->m_pLVFinal).size(), 4);
}

void TestDetailSelDialogs::oscilloscopePicksThroughDialog()
{
    // Stub control that supplies the filled pool and reports the device as not started.
    struct TControl : N_OscRTVal::TOscControl
    {
        TPoolPhyvalDetail db;
        TPoolPhyvalDetail const* getPoolPhyvalDetail() const override { return &db; }
        bool isDevStarted() const override { return false; }
    } control;
    fill(control.db);
    // The handler must be set before selectApvDetail, because the picker is modal and the call
    // returns only after it closes. The handler checks that channel editing is offered, moves only
    // "Tmp" (row 2) and accepts.
    onNextModal([](QWidget* w) {
        auto* dialog = qobject_cast<TAppcanDetailMulselDialogEx*>(w);
        QVERIFY(dialog);
        QVERIFY(!dialog->m_pMulselDisplay->m_pBNEditEx->isHidden());
        selectRows(dialog->m_pMulselDisplay->m_pLVAvail, {2});
        dialog->m_pMulselDisplay->m_pBNDosel->click();
        dialog->m_pBNOK->click();
    });
    // Accepting the picker leaves one group with one curve, and that curve's item is "Tmp".
    control.selectApvDetail(nullptr);
    QCOMPARE(control.groups().size(), 1);
    QCOMPARE(control.getOscData()->curves().size(), 1);
    QCOMPARE(N_OscRTVal::TOscControl::itemOf(control.getOscData()->curves().first())->getName(), QString("Tmp"));
}

void TestDetailSelDialogs::oneSignal()
{
    TPoolPhyvalDetail db;
    fill(db);
    TAppcanDetailOneselDialog dialog(&db, false);
    QCOMPARE(dialog.windowTitle(), QString("select detail item"));
    QVERIFY(dialog.m_pBNEditChannel->isHidden());
    dialog.setEditChannelPermitted(true);
    QVERIFY(!dialog.m_pBNEditChannel->isHidden());
    QListView* list = dialog.m_pLVAvail->view();
    // Row 2 is "Tmp" on stored channel 1; the prompt must preselect that channel (seen 1) before
    // the answer sets it to 0.
    list->setCurrentIndex(list->model()->index(2, 0));
    int seen = -1;
    answerChannel(0, &seen);
    dialog.m_pBNEditChannel->click();
    QCOMPARE(seen, 1);
    QCOMPARE(texts(dialog.m_pLVAvail).at(2), QString("Tmp [CH=1, ID =Eng - 0x18FEF100]"));
    // The dialog must be shown and exposed before the double-click, or the events never reach the
    // view.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    doubleClickRow(list, 2);
    // A double-click on a row accepts the dialog. The results report the message, the signal and
    // the edited channel 0, not the message's own channel.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.getRsltOfCANdataID()->getName(), QString("Eng"));
    QCOMPARE(dialog.getRsltOfCANdataDetail()->getName(), QString("Tmp"));
    QCOMPARE(dialog.getRsltOfChannel(), 0);
}

// With no row selected, both the channel button and OK refuse, one message each in that order. The
// dialog is never accepted and keeps QDialog's default result, Rejected.
void TestDetailSelDialogs::oneSignalRefusals()
{
    TPoolPhyvalDetail db;
    fill(db);
    TAppcanDetailOneselDialog dialog(&db, false);
    dialog.setEditChannelPermitted(true);
    dialog.m_pBNEditChannel->click();
    dialog.m_pBNOK->click();
    QCOMPARE(m_msgs.errors, QStringList({"please select one first!", "please select one item"}));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// "Pos" and "Tmp" are moved to the final list and saved. The file must hold root "MNTITEM_S",
// count 2 and entries 0 and 1 in final-list order.
void TestDetailSelDialogs::saveWritesSelected()
{
    RItems fixture;
    QList<TMntDetail*> avail = fixture.items, chosen;
    TAppcanDetailMulselDialog dialog(avail, chosen);
    selectRows(dialog.m_pMulselDisplay->m_pLVAvail, {0, 2});
    dialog.m_pMulselDisplay->m_pBNDosel->click();
    QString const path = m_dir->filePath("sel.mscs");
    // Set up before the click, since the save button opens its file dialog inside the click.
    chooseInDialog(path);
    dialog.m_pBNDsavConfig->click();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    NS_UTLib::TXmlLoader loader(&file);
    QCOMPARE(loader.getTag(), QString("MNTITEM_S"));
    QVERIFY(loader.entry("mntitem_select", NS_UTLib::TXmlLoader::HINT_SILENT));
    QCOMPARE(loader.getAttr("count", ""), QString("2"));
    QStringList stored;
    for (int i = 0; i < 2; ++i) {
        QVERIFY(loader.entry(i, NS_UTLib::TXmlLoader::HINT_SILENT));
        // Each stored item is read back as a new object, which unique_ptr then deletes.
        std::unique_ptr<TMntDetail> item(TMntDetail::loadFrmXml(loader));
        stored << item->getName();
        loader.exit();
    }
    QCOMPARE(stored, QStringList({"Pos", "Tmp"}));
    // Saving leaves the caller's lists alone: avail still has three items and chosen stays empty.
    QVERIFY(avail.size() == 3 && chosen.isEmpty());
}

void TestDetailSelDialogs::loadEntries_data()
{
    // root, count and entries shape the file; loads is how often it is loaded; selected is the
    // expected chosen list after OK.
    QTest::addColumn<QString>("root");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<int>("loads");
    QTest::addColumn<QStringList>("selected");

    // Missing entry 1 is skipped and the present ones load.
    QTest::newRow("count 3, entries 0 and 2")
        << "MNTITEM_S" << 3 << QList<int>{0, 2} << 1 << QStringList({"Pos", "Tmp"});
    // The root tag's name is not checked.
    QTest::newRow("another root") << "OTHER" << 2 << QList<int>{0, 1} << 1 << QStringList({"Pos", "Spd"});
    // Loading twice appends, so the same item appears twice.
    QTest::newRow("loaded twice") << "MNTITEM_S" << 1 << QList<int>{0} << 2 << QStringList({"Pos", "Pos"});
    // A count far above the entries present still loads entry 1.
    QTest::newRow("huge count") << "MNTITEM_S" << 2000000000 << QList<int>{1} << 1 << QStringList({"Spd"});
}

// The file holds copies of fixture items. live is read after RItems exists, so the fixture's own
// items are already counted.
void TestDetailSelDialogs::loadEntries()
{
    QFETCH(QString, root);
    QFETCH(int, count);
    QFETCH(QList<int>, entries);
    QFETCH(int, loads);
    QFETCH(QStringList, selected);

    RItems fixture;
    QString const path = m_dir->filePath("in.mscs");
    writeFile(path, mscsWith(root, count, entries, fixture));
    // st_ilCount is used as the number of live TMntDetail objects. It must grow by exactly the
    // chosen items, so any other item the dialog made is gone once it is destroyed.
    int const live = TMntDetail::st_ilCount;
    QList<TMntDetail*> avail, chosen;
    {
        TAppcanDetailMulselDialog dialog(avail, chosen);
        for (int i = 0; i < loads; ++i) {
            chooseInDialog(path);
            dialog.m_pBNLoadConfig->click();
        }
        // Loading fills only the dialog's list; chosen changes only when OK is clicked.
        QVERIFY(chosen.isEmpty());
        dialog.m_pBNOK->click();
    }
    QVERIFY(m_msgs.errors.isEmpty());
    QCOMPARE(names(chosen), selected);
    QCOMPARE(TMntDetail::st_ilCount, live + selected.size());
    // After OK the caller owns every chosen item.
    qDeleteAll(chosen);
}

void TestDetailSelDialogs::loadRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Neither bytes that are not XML nor XML whose list tag is "select" and not "mntitem_select"
    // may load.
    QTest::newRow("no XML") << QByteArray("count=3 not xml <<");
    QTest::newRow("no list") << QByteArray("<MNTITEM_S><select count=\"1\"><xsi_0/></select></MNTITEM_S>");
}

// The refusal must be a single MSG_OPEN_FAILED message whose text is the path, and the final list
// must stay empty.
void TestDetailSelDialogs::loadRefused()
{
    QFETCH(QByteArray, bytes);

    QString const path = m_dir->filePath("bad.mscs");
    writeFile(path, bytes);
    QList<TMntDetail*> avail, chosen;
    TAppcanDetailMulselDialog dialog(avail, chosen);
    chooseInDialog(path);
    dialog.loadDoselConfig();
    QCOMPARE(m_msgs.errors, QStringList({path}));
    QCOMPARE(m_msgs.types, QList<int>({int(NS_UTLib::TMsgBox::MSG_OPEN_FAILED)}));
    QVERIFY(texts(dialog.m_pMulselDisplay->m_pLVFinal).isEmpty());
}

// An item whose identifier does not fit its format or whose channel is no
// CAN channel is left out, never moved onto another identifier or channel
// (channel 300 kept in a byte would be 44); one message tells how many were
// left out, by reason, and the other items load.
void TestDetailSelDialogs::loadLeavesOutOfRange_data()
{
    // first edits entry 1 ("Spd") and second entry 2 ("Tmp"). An empty edit leaves its entry
    // valid, and "Pos" is never edited, so it always loads.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("message");

    QString const channel = QStringLiteral("1 item(s) left out: CAN channel beyond CAN4");
    QString const id = QStringLiteral("1 item(s) left out: CAN id beyond its format");
    QTest::newRow("channel 300") << "channel=300"
                                 << "" << QStringList({"Pos", "Tmp"}) << channel;
    QTest::newRow("channel 4") << "channel=4"
                               << "" << QStringList({"Pos", "Tmp"}) << channel;
    QTest::newRow("channel -1") << "channel=-1"
                                << "" << QStringList({"Pos", "Tmp"}) << channel;
    // Channel 3 is the highest accepted: stored channels 0 to 3 stand for CAN1 to CAN4.
    QTest::newRow("channel 3") << "channel=3"
                               << "" << QStringList({"Pos", "Spd", "Tmp"}) << "";
    QTest::newRow("identifier 2^32") << "canid=4294967296 ext=1"
                                     << "" << QStringList({"Pos", "Tmp"}) << id;
    QTest::newRow("extended 0x20000000") << "canid=536870912 ext=1"
                                         << "" << QStringList({"Pos", "Tmp"}) << id;
    // 0x1FFFFFFF is the largest 29-bit extended identifier and loads; one more is refused.
    QTest::newRow("extended 0x1FFFFFFF") << "canid=536870911 ext=1"
                                         << "" << QStringList({"Pos", "Spd", "Tmp"}) << "";
    QTest::newRow("standard 0x800") << "canid=2048 ext=0"
                                    << "" << QStringList({"Pos", "Tmp"}) << id;
    // 0x7FF is the largest 11-bit standard identifier and loads; 0x800 is refused.
    QTest::newRow("standard 0x7FF") << "canid=2047 ext=0"
                                    << "" << QStringList({"Pos", "Spd", "Tmp"}) << "";
    // Two items left out for one reason share a single line with the count 2.
    QTest::newRow("two of a kind") << "channel=300"
                                   << "channel=8" << QStringList({"Pos"})
                                   << "2 item(s) left out: CAN channel beyond CAN4";
    // Two reasons give one line each, joined by a newline, the channel line first.
    QTest::newRow("two kinds") << "channel=300"
                               << "canid=2048 ext=0" << QStringList({"Pos"}) << channel + "\n" + id;
}

void TestDetailSelDialogs::loadLeavesOutOfRange()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, selected);
    QFETCH(QString, message);

    RItems fixture;
    QString const path = m_dir->filePath("range.mscs");
    QByteArray bytes = mscsWith("MNTITEM_S", 3, {0, 1, 2}, fixture);
    // The inner call edits entry 1 first. The outer call searches the edited bytes afresh, so
    // entry 1 growing or shrinking does not shift entry 2's edit.
    bytes = withItemAttrs(withItemAttrs(bytes, 1, first), 2, second);
    writeFile(path, bytes);
    int const live = TMntDetail::st_ilCount;
    QList<TMntDetail*> avail, chosen;
    {
        TAppcanDetailMulselDialog dialog(avail, chosen);
        chooseInDialog(path);
        dialog.m_pBNLoadConfig->click();
        dialog.m_pBNOK->click();
    }
    QCOMPARE(names(chosen), selected);
    QCOMPARE(m_msgs.errors, message.isEmpty() ? QStringList() : QStringList{message});
    // Guards against a channel being wrapped into range instead of left out.
    for (TMntDetail const* item : qAsConst(chosen))
        QVERIFY(item->getChannel() < 4);
    // Items left out must not stay alive.
    QCOMPARE(TMntDetail::st_ilCount, live + selected.size());
    qDeleteAll(chosen);
}

void TestDetailSelDialogs::saveRefused()
{
    RItems fixture;
    QList<TMntDetail*> avail = fixture.items, chosen;
    TAppcanDetailMulselDialog dialog(avail, chosen);
    // With an empty final list, saving reports "no item selected".
    dialog.saveDoselConfig();
    QCOMPARE(m_msgs.errors, QStringList({"no item selected"}));

    dialog.m_pMulselDisplay->m_pBNDoselAll->click();
    // A plain file stands where the folder would be: the save fails and says so.
    writeFile(m_dir->filePath("plain"), "kept");
    QString const path = m_dir->filePath("plain/sel.mscs");
    // Cleared so the next comparison sees only the failed save.
    m_msgs.errors.clear();
    m_msgs.types.clear();
    chooseInDialog(path);
    dialog.saveDoselConfig();
    QCOMPARE(m_msgs.errors, QStringList({path}));
    QCOMPARE(m_msgs.types, QList<int>({int(NS_UTLib::TMsgBox::MSG_SAVE_FAILED)}));
    QFile kept(m_dir->filePath("plain"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The failed save must leave the plain file's contents as they were.
    QCOMPARE(kept.readAll(), QByteArray("kept"));
}

// The import and clear buttons start hidden, and each setter shows or hides its button.
void TestDetailSelDialogs::fileButtons()
{
    QList<TMntDetail*> avail, chosen;
    TAppcanDetailMulselDialog dialog(avail, chosen);
    QCOMPARE(dialog.windowTitle(), QString("select monitor items"));
    QVERIFY(dialog.m_pBNLoadFrmDB->isHidden());
    QVERIFY(dialog.m_pMulselDisplay->m_pBNClear->isHidden());
    dialog.setLoadCANdbPermitted(true);
    dialog.setClearPermitted(true);
    QVERIFY(!dialog.m_pBNLoadFrmDB->isHidden());
    QVERIFY(!dialog.m_pMulselDisplay->m_pBNClear->isHidden());
    dialog.setClearPermitted(false);
    QVERIFY(dialog.m_pMulselDisplay->m_pBNClear->isHidden());
}

void TestDetailSelDialogs::importDatabase_data()
{
    // Supplies the bool column "accepted" read by the test.
    addEndings();
}

// The database is written to a file and imported into a picker offering only the fixture's "Pos".
// On OK the imports are appended to avail after the item already there. On Cancel avail is left as
// it was and the dialog's imports are gone.
void TestDetailSelDialogs::importDatabase()
{
    QFETCH(bool, accepted);

    // A database in the editor's own form, which the dialog offers with
    // every other form of a database file.
    QString const path = m_dir->filePath("other.qzd");
    {
        TPoolPhyvalDetail db;
        fill(db);
        QVERIFY(static_cast<NS_UTLib::TDOCContent&>(db).save(path));
    }
    // live is read before RItems, so the three fixture items account for the final "+ 3".
    int const live = TMntDetail::st_ilCount;
    RItems fixture;
    QList<TMntDetail*> avail{fixture.items.at(0)}, chosen;
    {
        TAppcanDetailMulselDialog dialog(avail, chosen);
        dialog.setLoadCANdbPermitted(true);
        QStringList filters;
        // The handler records the file dialog's name filters, then answers with path. If another
        // widget opens, filters stays empty and the comparison fails.
        onNextModal([&](QWidget* widget) {
            if (auto* files = qobject_cast<QFileDialog*>(widget))
                filters = files->nameFilters();
            chooseFile(widget, path);
        });
        dialog.m_pBNLoadFrmDB->click();
        QCOMPARE(filters, QStringList{"CAN database(*.qzd *.vykcandb *.dbc *.xlsx)"});
        // Messages that are no CAN identifier give no items.
        QCOMPARE(texts(dialog.m_pMulselDisplay->m_pLVAvail).size(), 4);
        (accepted ? dialog.m_pBNOK : dialog.m_pBNCancel)->click();
    }
    QCOMPARE(avail.size(), accepted ? 4 : 1);
    QCOMPARE(names(avail), accepted ? QStringList({"Pos", "Pos", "Spd", "Tmp"}) : QStringList({"Pos"}));
    if (accepted) {
        // The imported "Spd" keeps its message's stored channel 1, the receive direction and the
        // extended identifier 0x18FEF100.
        QCOMPARE(int(avail.at(2)->getChannel()), 1);
        QCOMPARE(avail.at(2)->getDrct(), NS_Pandrel::CANMSG_DRCT_RX);
        QCOMPARE(avail.at(2)->getCANid(), 0x18FEF100u);
        // avail.at(0) belongs to the fixture, so only the imported items are deleted here.
        qDeleteAll(avail.mid(1));
    }
    QCOMPARE(TMntDetail::st_ilCount, live + 3);
}

void TestDetailSelDialogs::clearDeletesOnlyOnAccept_data()
{
    addEndings();
}

// The fixture is on the heap so its item list can be changed before it is deleted. Clear empties
// the available list but deletes nothing until OK. On OK the two available items are deleted and
// avail is emptied; on Cancel nothing is deleted. chosen keeps "Tmp" either way.
void TestDetailSelDialogs::clearDeletesOnlyOnAccept()
{
    QFETCH(bool, accepted);

    auto* fixture = new RItems;
    QList<TMntDetail*> avail = fixture->items.mid(0, 2), chosen{fixture->items.at(2)};
    // Read after RItems exists, so all three fixture items are counted.
    int const live = TMntDetail::st_ilCount;
    {
        TAppcanDetailMulselDialog dialog(avail, chosen);
        dialog.setClearPermitted(true);
        dialog.m_pMulselDisplay->m_pBNClear->click();
        QVERIFY(texts(dialog.m_pMulselDisplay->m_pLVAvail).isEmpty());
        // Nothing the caller holds is gone while the dialog runs.
        QCOMPARE(TMntDetail::st_ilCount, live);
        QCOMPARE(avail.at(0)->getName(), QString("Pos"));
        (accepted ? dialog.m_pBNOK : dialog.m_pBNCancel)->click();
    }
    QCOMPARE(TMntDetail::st_ilCount, accepted ? live - 2 : live);
    QCOMPARE(avail.size(), accepted ? 0 : 2);
    QCOMPARE(names(chosen), QStringList({"Tmp"}));
    // On OK, items is narrowed to what survives, so deleting the fixture does not delete the two
    // freed items again.
    if (accepted)
        fixture->items = chosen;
    delete fixture;
}

// In the programs' style sheet, at the dialog's own size, every button is
// wide enough for its text and icon.
void TestDetailSelDialogs::buttonsShowWholeTexts()
{
    QFile sheet(QStringLiteral(":style/style/blue.css"));
    QVERIFY(sheet.open(QIODevice::ReadOnly | QIODevice::Text));
    // Applied to the whole application so the dialog's buttons are laid out under this sheet.
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    RItems fixture;
    TAppcanDetailMulselDialogEx dialog(&fixture.db, false);
    dialog.setChannelEditingPermitted(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    int checked = 0;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // The width needed counts the text's advance plus the icon's width when there is an icon;
        // padding is not counted.
        int const icon = button->icon().isNull() ? 0 : button->iconSize().width();
        int const text = button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(button->width() >= text + icon, qPrintable(button->text()));
        ++checked;
    }
    qApp->setStyleSheet(QString());
    // At least eight buttons must have been checked, so the test cannot pass by finding no visible
    // buttons.
    QVERIFY(checked >= 8);
}

int main(int argc, char** argv)
{
    return pickerfixture::run<TestDetailSelDialogs>(argc, argv);
}

#include "tst_detailseldialogs.moc"
