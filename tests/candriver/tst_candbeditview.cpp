// The CAN database edit view: the summary line, the keyword filter, the
// edit-assist choices, the candidate builds, the import, the modified mark
// each of them raises, and that no follower is left on a deleted message or
// signal.

#include "candbedittestutil.h"
#include "candbfixture.h"
#include "headertitles.h"
#include "msgcatcher.h"

#include <bexwall/candbeditview.h>
#include <bexwall/candbimportdialog.h>

#include <gvxclass/enumgrouping.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_CANdb;
using namespace candbedit;
using candbfixture::signal;

namespace {

// A signal shown through a value table; tables carry no name of their own
// in a signal, so each is named after its signal.
TCANdataDetail* enumSignal(QString const& name)
{
    TCANdataDetail* s = signal(name, 0, 0, 8, BS_UINT);
    s->setTextDisplay(candbfixture::enumDisplay({{0, "off"}, {1, "on"}}, "?"));
    return s;
}

QStringList enumNames(TPoolPhyvalDetail const& db)
{
    QStringList names;
    for (auto const* property : db.enumGrouping()->values())
        names << property->name;
    return names;
}

// Every signal the table and the grid point at belongs to a message the
// document holds, and the grid shows the table's message.
void checkFollowers(TCANdbEditView& view, TPoolPhyvalDetail& db)
{
    // Reads the message the signal table currently shows, which may be null when no message is
    // current; the grid and the table's row count are checked against that one message.
    TCANdataID* shown = view.m_pTVCANdetail->source()->message();
    QList<TCANdataID*> const messages = db.values(TPoolPhyvalDetail::FND_ALL);
    QVERIFY(!shown || messages.contains(shown));
    auto const* items = view.grid()->source()->adjData();
    // With no message shown the grid must be empty, so the loop below never reaches shown->at.
    QCOMPARE(items->size(), shown ? shown->count() : 0);
    // The grid's items must point at the shown message's signals in the same order, so a grid
    // entry left on a deleted or re-sorted signal fails here.
    for (int i = 0; i < items->size(); ++i)
        QCOMPARE(items->at(i)->signal, static_cast<NS_UTLib::IDataDetail*>(shown->at(i)));
    QCOMPARE(view.m_pTVCANdetail->model()->rowCount(), shown ? shown->count() : 0);
    // Paint both, so a stale pointer is used now rather than later.
    view.repaint();
    QCoreApplication::processEvents();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestCANdbEditView : public QObject
{
    Q_OBJECT

private slots:
    void formAndTabs();
    void summary_data();
    void summary();
    void keywordFilter_data();
    void keywordFilter();
    void bindingLeavesUnmodified();
    void editAssistChoices_data();
    void editAssistChoices();
    void enumCandidates();
    void unitCandidates();
    void importMerges_data();
    void importMerges();
    void followersNeverOnDeleted_data();
    void followersNeverOnDeleted();
    void gridMoveRefreshesTable();
    void signalTitlesWhole_data();
    void signalTitlesWhole();
    void signalNamesWhole_data();
    void signalNamesWhole();

private:
    TMsgCatcher m_msgs;
};

void TestCANdbEditView::formAndTabs()
{
    TPoolPhyvalDetail db;
    db.insert(makeMessage(0x100, false, "m"));
    TCANdbEditView view;
    view.initial(&db);
    QCOMPARE(view.db(), &db);
    // The three assist tabs are checked by their titles exactly as the view spells them.
    QCOMPARE(view.m_pTabAssist->count(), 3);
    QCOMPARE(view.m_pTabAssist->tabText(0), QString("layout"));
    QCOMPARE(view.m_pTabAssist->tabText(1), QString("enum candicate"));
    QCOMPARE(view.m_pTabAssist->tabText(2), QString("unit candicate"));
    QCOMPARE(view.m_pBNIDSortID->toolTip(), QString("sort inc by id and format"));
    QCOMPARE(view.m_pBNMsgAdd->size(), QSize(24, 24));
    QCOMPARE(view.m_pLECANidHint->text(), QString("---"));
    QVERIFY(!view.m_pLECANidHint->isEnabled());
    // A button runs its list operation: add a signal to the current message.
    view.m_pLVCANid->setCurrentIndex(view.m_pLVCANid->model()->index(0, 0));
    emit view.m_pBNMsgAdd->clicked();
    QCOMPARE(db.values(TPoolPhyvalDetail::FND_ALL).first()->count(), 1);
}

void TestCANdbEditView::summary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<unsigned int>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("text");

    // Channel 0 is expected to show as CH1, and a standard id is printed as three hex digits with
    // "st".
    QTest::newRow("standard") << "EngineData" << 0x123u << false << 0 << ""
                              << "EngineData,0x123 st, frame length = 8byte, period = 100ms, channel = CH1";
    // With an empty name the summary begins at the id, and an extended id is marked "ex".
    QTest::newRow("no name, extended") << "" << 0x18FEF100u << true << 0 << ""
                                       << "0x18FEF100 ex, frame length = 8byte, period = 100ms, channel = CH1";
    // Channel 1 shows as CH2, id 7 is padded to 0x007, and a non-empty comment is appended after a
    // comma.
    QTest::newRow("comment") << "n" << 0x7u << false << 1 << "x"
                             << "n,0x007 st, frame length = 8byte, period = 100ms, channel = CH2, x";
}

void TestCANdbEditView::summary()
{
    QFETCH(QString, name);
    QFETCH(unsigned int, id);
    QFETCH(bool, extended);
    QFETCH(int, channel);
    QFETCH(QString, comment);
    QFETCH(QString, text);

    TPoolPhyvalDetail db;
    TCANdataID* message = makeMessage(id, extended, name);
    message->setPeriod(100);
    message->setChannel(channel);
    message->setComment(comment);
    db.insert(message);
    TCANdbEditView view;
    view.initial(&db);
    view.m_pLVCANid->setCurrentIndex(view.m_pLVCANid->model()->index(0, 0));
    QCOMPARE(view.m_pLECANidHint->text(), text);
    QCOMPARE(view.m_pTVCANdetail->source()->message(), message);
    // Clearing the current index must reset the summary to "---" and empty the grid, not leave the
    // previous message's text.
    view.m_pLVCANid->setCurrentIndex(QModelIndex());
    QCOMPARE(view.m_pLECANidHint->text(), QString("---"));
    QCOMPARE(view.grid()->model()->rowCount(), 0);
}

void TestCANdbEditView::keywordFilter_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("rows");

    // The keyword is trimmed and wrapped in asterisks; case-insensitive " ab " matches "abc" and
    // "xAB", giving 2 rows.
    QTest::newRow("blanks around") << " ab " << false << "*ab*" << 2;
    // Case-sensitive "*ab*" matches only "abc", so 1 row remains.
    QTest::newRow("case-sensitive") << " ab " << true << "*ab*" << 1;
    // An empty keyword becomes "**", which lets all 3 messages through.
    QTest::newRow("empty") << "" << false << "**" << 3;
    // An asterisk typed by the user stays a wildcard: "*a*c*" matches "abc" but neither "xAB" nor
    // "other".
    QTest::newRow("wildcard kept") << "a*c" << false << "*a*c*" << 1;
}

void TestCANdbEditView::keywordFilter()
{
    QFETCH(QString, keyword);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, pattern);
    QFETCH(int, rows);

    TPoolPhyvalDetail db;
    db.insert(makeMessage(1, false, "abc"));
    db.insert(makeMessage(2, false, "xAB"));
    db.insert(makeMessage(3, false, "other"));
    TCANdbEditView view;
    view.initial(&db);
    // Setting "zz" first makes the next setText a real change, so the filter reacts even when the
    // row's keyword is empty.
    view.m_pLEKeyword->setText("zz");
    view.m_pLEKeyword->setText(keyword);
    // Ticking the box filters again at once with the same text.
    view.m_pBNCaseSensitive->setChecked(caseSensitive);
    QCOMPARE(view.m_pLVCANid->proxy()->filterRegExp().pattern(), pattern);
    QCOMPARE(view.m_pLVCANid->model()->rowCount(), rows);
    // Clearing the field must lift the filter and show all 3 messages again.
    view.m_pLEKeyword->clear();
    QCOMPARE(view.m_pLVCANid->model()->rowCount(), 3);
}

void TestCANdbEditView::bindingLeavesUnmodified()
{
    TPoolPhyvalDetail db;
    // Both assist flags are set to false before the view is bound, so the combo boxes must read
    // them rather than show their defaults.
    db.editAssist()->zerobase = false;
    db.editAssist()->lsbDefault = false;
    db.insert(makeMessage(1, false, "a", {signal("s", 0, 0, 8, BS_UINT)}));
    TCANdbEditView view;
    // The spy is attached before initial(), so the binding itself would be counted if it raised
    // the modified signal.
    QSignalSpy changed(&view, &TCANdbEditView::sgnlContentChanged);
    view.initial(&db);
    QCOMPARE(view.m_pCBBytePosZeroBasing->currentText(), QString("byte pos start from 1"));
    QCOMPARE(view.m_pCBLsbAsDefault->currentText(), QString("default as msb"));
    // A reload behind the view's back, then the owner's refresh.
    db.clear();
    db.editAssist()->zerobase = true;
    db.insert(makeMessage(2, false, "b"));
    // syncToCurrent has to pick up both the new flag and the new message list, still without
    // counting as a change.
    view.syncToCurrent();
    QCOMPARE(view.m_pCBBytePosZeroBasing->currentText(), QString("byte pos start from 0"));
    QCOMPARE(view.m_pLVCANid->model()->rowCount(), 1);
    QCOMPARE(changed.count(), 0);
}

void TestCANdbEditView::editAssistChoices_data()
{
    QTest::addColumn<bool>("byteBase");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<int>("changes");

    // Index 1 turns the flag off and raises one change; index 0 is the current choice, so
    // selecting it again changes nothing and emits nothing.
    QTest::newRow("byte pos from 1") << true << 1 << false << 1;
    QTest::newRow("byte pos from 0 again") << true << 0 << true << 0;
    QTest::newRow("default as msb") << false << 1 << false << 1;
    QTest::newRow("default as lsb again") << false << 0 << true << 0;
}

void TestCANdbEditView::editAssistChoices()
{
    QFETCH(bool, byteBase);
    QFETCH(int, choice);
    QFETCH(bool, flag);
    QFETCH(int, changes);

    TPoolPhyvalDetail db;
    db.insert(makeMessage(1, false, "a", {signal("s", 0, 0, 8, BS_UINT)}));
    TCANdbEditView view;
    view.initial(&db);
    view.m_pLVCANid->setCurrentIndex(view.m_pLVCANid->model()->index(0, 0));
    // The spy starts after the message is selected, so only the combo box change is counted.
    QSignalSpy changed(&view, &TCANdbEditView::sgnlContentChanged);
    (byteBase ? view.m_pCBBytePosZeroBasing : view.m_pCBLsbAsDefault)->setCurrentIndex(choice);
    QCOMPARE(byteBase ? db.editAssist()->zerobase : db.editAssist()->lsbDefault, flag);
    QCOMPARE(changed.count(), changes);
    if (byteBase) {
        // The grid's first row title follows the base: "byte 0" when zero-based, "byte 1"
        // otherwise.
        QString const first = flag ? "byte 0" : "byte 1";
        QCOMPARE(view.grid()->model()->headerData(0, Qt::Vertical).toString(), first);
        QCOMPARE(view.m_pTVCANdetail->model()->headerData(1, Qt::Horizontal).toString(),
                 flag ? QString("BYTE_POS(0~#)") : QString("BYTE_POS(1~#)"));
        // The signal placed at byte 0 is shown as 0 or 1 depending on the base, so the stored
        // position stays the same and only its display shifts.
        QCOMPARE(view.m_pTVCANdetail->model()->index(0, 1).data().toInt(), flag ? 0 : 1);
    }
}

void TestCANdbEditView::enumCandidates()
{
    TPoolPhyvalDetail db;
    db.insert(
        makeMessage(1, false, "a",
                    {enumSignal("gear"), enumSignal("lamp"), enumSignal("lamp"), signal("plain", 1, 0, 8, BS_UINT)}));
    TCANdbEditView view;
    view.initial(&db);
    QSignalSpy changed(&view, &TCANdbEditView::sgnlContentChanged);
    // With true, same names are merged: the two "lamp" signals give one entry, so the list is gear
    // and lamp.
    view.slotBuildEnumLstFrmCANdb(true);
    QCOMPARE(enumNames(db), QStringList({"gear", "lamp"}));
    QCOMPARE(changed.count(), 1);
    // A second merged build finds every name already present, adds nothing and raises no change.
    view.slotBuildEnumLstFrmCANdb(true);
    QCOMPARE(enumNames(db).size(), 2);
    QCOMPARE(changed.count(), 1);
    // With false every value-table signal is appended again, after the existing entries: gear,
    // lamp, then gear, lamp, lamp.
    view.slotBuildEnumLstFrmCANdb(false);
    QCOMPARE(enumNames(db), QStringList({"gear", "lamp", "gear", "lamp", "lamp"}));
    QCOMPARE(changed.count(), 2);
    // The editor's own button asks for the build without same names.
    emit view.enumEditor()->sgnlBuildEnumLstRequest(true);
    QCOMPARE(enumNames(db).size(), 5);
    QCOMPARE(view.enumEditor()->m_pLVEnumLstEdit->model()->rowCount(), 5);
}

void TestCANdbEditView::unitCandidates()
{
    TPoolPhyvalDetail db;
    db.unitControl()->units = QStringList({"km"});
    QList<TCANdataDetail*> fields;
    // The units mix case variants, an empty unit, one already listed and a repeat, to show which
    // of them become candidates.
    for (QString const& unit : {"V", "v", "", "km", "V"}) {
        fields << signal("s", 0, 0, 8, BS_UINT);
        fields.last()->setUnit(unit);
    }
    db.insert(makeMessage(1, false, "a", fields));
    TCANdbEditView view;
    view.initial(&db);
    QSignalSpy changed(&view, &TCANdbEditView::sgnlContentChanged);
    emit view.unitEditor()->sgnlBuildUnitLstRequest();
    // Starting from "km", only "V" and "v" are appended: case counts as a difference, the empty
    // unit is skipped and repeats are dropped.
    QCOMPARE(db.unitControl()->units, QStringList({"km", "V", "v"}));
    QCOMPARE(changed.count(), 1);
    // Running the build again adds nothing and raises no change.
    view.slotBuildUnitLstFrmCANdb();
    QCOMPARE(db.unitControl()->units.size(), 3);
    QCOMPARE(changed.count(), 1);
}

void TestCANdbEditView::importMerges_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("ids");
    QTest::addColumn<bool>("units");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QStringList>("unitList");
    QTest::addColumn<int>("changes");

    // A cancelled dialog leaves both the messages and the units untouched.
    QTest::newRow("cancelled") << false << true << true << 1 << QStringList({"A"}) << 0;
    // Accepting with every option off also changes nothing and raises no change.
    QTest::newRow("every option off") << true << false << false << 1 << QStringList({"A"}) << 0;
    QTest::newRow("messages") << true << true << false << 2 << QStringList({"A"}) << 1;
    // Imported units are appended after the existing ones, giving "A", "rpm".
    QTest::newRow("units") << true << false << true << 1 << QStringList({"A", "rpm"}) << 1;
}

void TestCANdbEditView::importMerges()
{
    QFETCH(bool, accept);
    QFETCH(bool, ids);
    QFETCH(bool, units);
    QFETCH(int, messages);
    QFETCH(QStringList, unitList);
    QFETCH(int, changes);

    QTemporaryDir dir;
    QString const path = dir.filePath("other.qzd");
    {
        TPoolPhyvalDetail other;
        other.insert(makeMessage(0x200, false, "imported"));
        other.unitControl()->units = QStringList({"rpm"});
        QVERIFY(other.saveAutoFormat(path, nullptr));
    }
    TPoolPhyvalDetail db;
    db.insert(makeMessage(0x100, false, "own"));
    db.unitControl()->units = QStringList({"A"});
    TCANdbEditView view;
    view.initial(&db);
    QSignalSpy changed(&view, &TCANdbEditView::sgnlContentChanged);
    // The handler runs when the import dialog opens and captures the row's values by copy, then
    // sets the two options and accepts or cancels.
    onNextModal([=](QWidget* w) {
        auto* dialog = qobject_cast<TCANdbImportDialog*>(w);
        QVERIFY(dialog);
        dialog->m_pBNLoadCANdataID->setChecked(ids);
        dialog->m_pBNLoadUnit->setChecked(units);
        press(dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
    view.import(path);
    QCOMPARE(db.count(), messages);
    QCOMPARE(view.m_pLVCANid->model()->rowCount(), messages);
    QCOMPARE(db.unitControl()->units, unitList);
    QCOMPARE(changed.count(), changes);
}

void TestCANdbEditView::followersNeverOnDeleted_data()
{
    QTest::addColumn<QString>("step");

    QTest::newRow("delete current message") << "delete";
    QTest::newRow("delete the only message") << "delete only";
    QTest::newRow("clear messages") << "clear";
    QTest::newRow("sort messages") << "sort";
    QTest::newRow("re-key current by SA") << "sa";
    QTest::newRow("delete current signal") << "delete signal";
    QTest::newRow("clear signals") << "clear signals";
    QTest::newRow("sort signals") << "sort signals";
    QTest::newRow("reload behind the view") << "reload";
}

void TestCANdbEditView::followersNeverOnDeleted()
{
    QFETCH(QString, step);

    TPoolPhyvalDetail db;
    // "delete only" builds a database with a single message, so deleting it leaves none to fall
    // back to.
    bool const only = step == "delete only";
    db.insert(makeMessage(0x18FEF100, true, "b", {signal("b1", 2, 0, 8, BS_UINT), signal("b2", 0, 0, 8, BS_UINT)}));
    if (!only)
        db.insert(makeMessage(0x100, false, "a", {signal("a1", 0, 0, 8, BS_UINT)}));
    TCANdbEditView view;
    view.initial(&db);
    // The view is shown and exposed, so checkFollowers' repaint actually paints the table and
    // grid.
    view.resize(1000, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.m_pLVCANid->setCurrentIndex(view.m_pLVCANid->model()->index(0, 0));
    // Row 1 of the signal table is made current, so the signal-level steps act on a signal other
    // than the first.
    view.m_pTVCANdetail->setCurrentIndex(view.m_pTVCANdetail->model()->index(1, 0));
    checkFollowers(view, db);
    // This matches "delete" and "delete only"; "delete signal" ends with "signal" and falls
    // through to its own branch below.
    if (step.startsWith("delete") && !step.endsWith("signal")) {
        // The current row is also added to the selection before the list operation runs.
        view.m_pLVCANid->selectionModel()->select(view.m_pLVCANid->currentIndex(), QItemSelectionModel::Select);
        view.m_pLVCANid->delCANid();
    } else if (step == "clear") {
        view.m_pLVCANid->clearCANid();
    } else if (step == "sort") {
        view.m_pLVCANid->sortByID();
    } else if (step == "sa") {
        view.m_pLVCANid->selectionModel()->select(view.m_pLVCANid->currentIndex(), QItemSelectionModel::Select);
        onNextModal([](QWidget* dialog) {
            // The test expects only the id's low byte to change: 0x18FEF100 with 0x3A entered
            // becomes 0x18FEF13A.
            textRows(dialog).at(0)->setText("0x3A");
            press(dialog, QDialogButtonBox::Ok);
        });
        view.m_pLVCANid->editUnifySA();
        QVERIFY(db.exists(0x18FEF13A, true));
    } else if (step == "delete signal") {
        view.m_pTVCANdetail->delCANMsg();
    } else if (step == "clear signals") {
        view.m_pTVCANdetail->clearCANMsg();
    } else if (step == "sort signals") {
        view.m_pTVCANdetail->sortCANMsg();
        // b2 sits at byte 0 and b1 at byte 2, so b2 coming first shows the order does not follow
        // the names.
        QCOMPARE(view.m_pTVCANdetail->source()->message()->at(0)->getName(), QString("b2"));
    } else if (step == "reload") {
        db.clear();
        db.insert(makeMessage(0x300, false, "c", {signal("c1", 0, 0, 8, BS_UINT)}));
        view.syncToCurrent();
        // After the reload no message is current, so the summary falls back to "---".
        QCOMPARE(view.m_pLECANidHint->text(), QString("---"));
    }
    // Every step ends with the same check: the table and grid may only point at messages and
    // signals that still exist.
    checkFollowers(view, db);
}

void TestCANdbEditView::gridMoveRefreshesTable()
{
    TPoolPhyvalDetail db;
    db.insert(makeMessage(0x100, false, "a", {signal("a1", 0, 0, 4, BS_UINT)}));
    TCANdbEditView view;
    view.initial(&db);
    view.m_pLVCANid->setCurrentIndex(view.m_pLVCANid->model()->index(0, 0));
    QSignalSpy changed(&view, &TCANdbEditView::sgnlContentChanged);
    QSignalSpy rows(view.m_pTVCANdetail->model(), &QAbstractItemModel::dataChanged);
    auto* grid = view.grid()->source();
    // Moving the grid's first item writes the new byte position into the signal itself, as the
    // next line reads back.
    grid->setAdjResult(3, 2, grid->adjData()->at(0));
    QCOMPARE(db.values(TPoolPhyvalDetail::FND_ALL).first()->at(0)->getBytePos(), 3);
    QCOMPARE(view.m_pTVCANdetail->model()->index(0, 3).data().toInt(), 26);
    // One move must refresh the signal table exactly once and raise exactly one change.
    QCOMPARE(rows.count(), 1);
    QCOMPARE(changed.count(), 1);
}

void TestCANdbEditView::signalTitlesWhole_data()
{
    QTest::addColumn<bool>("styleSheet");
    QTest::newRow("plain style") << false;
    QTest::newRow("programs' style sheet") << true;
}

// At the view's default size no title of the signal table is cut
// ("BYTE_POS(0~#)", "BIT_POS(0~totalbit-1)", "LEN(1~64 BITS)").
void TestCANdbEditView::signalTitlesWhole()
{
    QFETCH(bool, styleSheet);
    QVERIFY(useProgramStyleSheet(styleSheet));
    TPoolPhyvalDetail db;
    TCANdbEditView view(nullptr);
    view.initial(&db);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QStringList const cut = cutTitles(view.m_pTVCANdetail->horizontalHeader());
    // The style sheet is switched off before comparing, since a failing QCOMPARE leaves the
    // function and would otherwise leave the sheet on for later tests.
    useProgramStyleSheet(false);
    QCOMPARE(cut, QStringList());
}

void TestCANdbEditView::signalNamesWhole_data()
{
    QTest::addColumn<bool>("styleSheet");
    QTest::addColumn<int>("message");
    for (bool const styleSheet : {false, true}) {
        char const* const style = styleSheet ? "programs' style sheet" : "plain style";
        // Each of the two messages is checked under both the plain style and the program's style
        // sheet.
        QTest::addRow("chime, %s", style) << styleSheet << 0;
        QTest::addRow("steering, %s", style) << styleSheet << 1;
    }
}

// Each message of a database whose signal names are longer than the name
// column's title shows every name whole ("ChimeDuration", not
// "ChimeDurati..."), also after a name is made longer.
void TestCANdbEditView::signalNamesWhole()
{
    QFETCH(bool, styleSheet);
    QFETCH(int, message);
    QVERIFY(useProgramStyleSheet(styleSheet));
    TPoolPhyvalDetail db;
    // The run needs CANSUITE_SOURCE_DIR pointing at the source tree, and the load is expected to
    // return an empty list.
    QCOMPARE(db.loadAutoFormat(qEnvironmentVariable("CANSUITE_SOURCE_DIR") +
                               QStringLiteral("/tests/candriver/dbcfixtures/signal_names_wider_than_columns.dbc")),
             QStringList());
    TCANdbEditView view(nullptr);
    view.initial(&db);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.m_pLVCANid->setCurrentIndex(view.m_pLVCANid->model()->index(message, 0));
    TMsgTableView* table = view.m_pTVCANdetail;
    QAbstractItemModel* model = table->model();
    QVERIFY(model->rowCount() >= 2);
    // The item text, its margins as the delegate draws them, the grid line.
    int const margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 1;
    // A name is counted as cut when the column is narrower than its text advance plus the margins
    // computed above.
    auto const cutNames = [&] {
        QStringList cut;
        for (int row = 0; row < model->rowCount(); ++row) {
            QString const name = model->index(row, TMsgTableModel::COL_NAME).data().toString();
            if (table->columnWidth(TMsgTableModel::COL_NAME) < table->fontMetrics().horizontalAdvance(name) + margins)
                cut << name;
        }
        return cut;
    };
    QStringList const cut = cutNames();
    // The first name is lengthened through the model, so the column must widen after an edit as
    // well as on first display.
    model->setData(model->index(0, TMsgTableModel::COL_NAME), QStringLiteral("AMuchLongerNameThanAnyBefore_Signal"),
                   Qt::EditRole);
    QStringList const cutAfterEdit = cutNames();
    // As in the title test, the style sheet is reset before any comparison can leave the function.
    useProgramStyleSheet(false);
    QCOMPARE(cut, QStringList());
    QCOMPARE(cutAfterEdit, QStringList());
}

// QTEST_MAIN builds the application object that the widget tests need and runs the slots in
// declaration order.
QTEST_MAIN(TestCANdbEditView)
#include "tst_candbeditview.moc"
