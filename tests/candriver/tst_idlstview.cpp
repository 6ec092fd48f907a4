// The message list of the database edit view: row texts, the message
// dialog's checks, re-keying, deletes, the source-address and channel
// edits, sorting and what the view makes current.

#include "candbedittestutil.h"
#include "msgcatcher.h"

#include <bexwall/idlstview.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_CANdb;
using namespace candbedit;

namespace {

// Collects message names in the order `db.values(FND_ALL)` yields them, which the tests treat as
// the saved order. It is unaffected by any sorting the view applies, so it can be compared against
// `rowTexts`.
QStringList savedOrder(TPoolPhyvalDetail const& db)
{
    QStringList names;
    for (TCANdataID const* message : db.values(TPoolPhyvalDetail::FND_ALL))
        names << message->getName();
    return names;
}

// Reads the display text of column 0 for each row, top to bottom, of whatever model the view
// shows. After `sortByName` or `sortByID` this is therefore the sorted order, not the saved one.
QStringList rowTexts(QAbstractItemModel const* model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

} // namespace

// Each slot builds its own pool and model or view, so nothing carries over between tests except
// `m_msgs`. Slots clear its lists before the call whose messages they compare.
class TestIDLstView : public QObject
{
    Q_OBJECT

private slots:
    void rowText_data();
    void rowText();
    void newStartsInLastAcceptedFormat();
    void dialogChecks_data();
    void dialogChecks();
    void editKeepsOwnIdentifier();
    void rekeyMovesToEndOfSavedOrder();
    void channelBeyondDialogKept_data();
    void channelBeyondDialogKept();
    void copyProposesNextIdentifier();
    void deleteSelectedRows();
    void unifySA_data();
    void unifySA();
    void unifyChannel();
    void sortByNameThenId();
    void clearAsks_data();
    void clearAsks();
    void returnEditsEnterDoesNot();
    void rightClickEmptySpace();
    void syncLeavesDocumentUnmodified();

private:
    // Shared across all slots; it records raised error and other messages, and its `confirmAnswer`
    // decides how confirmation prompts are answered (`clearAsks` sets it and puts it back to
    // true).
    TMsgCatcher m_msgs;
};

void TestIDLstView::rowText_data()
{
    QTest::addColumn<unsigned int>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("info");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("text");

    // The expected text is the hex identifier plus "s" or "x", then the byte count padded to two
    // places, then the name or "---". With the info assist on, " -- " is followed by the period,
    // the channel as CH1, and the comment after a comma if present.
    QTest::newRow("standard") << 0x123u << false << "EngineData" << 8 << false << ""
                              << "0x123s ( 8byte, EngineData) ";
    QTest::newRow("extended, no name") << 0x18FEF100u << true << "" << 8 << false << ""
                                       << "0x18FEF100x ( 8byte, ---) ";
    QTest::newRow("info with comment") << 0x123u << false << "" << 8 << true << "abc"
                                       << "0x123s ( 8byte, ---) -- 100ms, CH1 ,abc";
    // An extended identifier is zero-padded to eight hex digits (0x10 becomes 0x00000010x). A
    // 64-byte count fills the two-place field, so no space comes before it.
    QTest::newRow("info, wide") << 0x10u << true << "n" << 64 << true << ""
                                << "0x00000010x (64byte, n) -- 100ms, CH1";
}

void TestIDLstView::rowText()
{
    QFETCH(unsigned int, id);
    QFETCH(bool, extended);
    QFETCH(QString, name);
    QFETCH(int, bytes);
    QFETCH(bool, info);
    QFETCH(QString, comment);
    QFETCH(QString, text);

    TPoolPhyvalDetail db;
    TCANdataID* message = makeMessage(id, extended, name);
    message->setByteCount(bytes);
    message->setPeriod(100);
    message->setComment(comment);
    db.insert(message);
    TIDLstModel model(&db);
    model.showInfAssist(info);
    // Besides the text, each row must carry a non-null icon and map back through `messageOf` to
    // the very object inserted.
    QCOMPARE(model.index(0, 0).data().toString(), text);
    QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
    QCOMPARE(TIDLstModel::messageOf(model.index(0, 0)), message);
}

void TestIDLstView::newStartsInLastAcceptedFormat()
{
    TPoolPhyvalDetail db;
    TIDLstModel model(&db);
    QString shown;
    int format = -1;
    // On an empty pool, the first dialog proposes 0x00000000 in format 1 (extended). Accepting a
    // standard entry in format 0 makes the next dialog open in format 0.
    onNextModal([&](QWidget* dialog) {
        shown = textRows(dialog).at(0)->text();
        format = dialog->findChildren<QComboBox*>().at(0)->currentIndex();
        messageAnswer({"0x100", 0, "first"})(dialog);
    });
    model.newCANid(QModelIndex(), nullptr);
    QCOMPARE(shown, QString("0x00000000"));
    QCOMPARE(format, 1);
    onNextModal([&](QWidget* dialog) {
        format = dialog->findChildren<QComboBox*>().at(0)->currentIndex();
        cancelAnswer()(dialog);
    });
    // The second dialog is cancelled, so only its starting format is checked and the pool keeps
    // the single message.
    model.newCANid(QModelIndex(), nullptr);
    QCOMPARE(format, 0);
    QCOMPARE(savedOrder(db), QStringList({"first"}));
}

void TestIDLstView::dialogChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<bool>("added");
    QTest::addColumn<unsigned int>("stored");

    // An identifier clashes only when both the number and the format match. The same 0x100 in
    // extended format is therefore added rather than refused.
    QTest::newRow("standard above 0x7FF") << "0x800" << 0 << QStringList({"stand ID is 0~0x7FF!"}) << false << 0u;
    // Refused by the form's own identifier row before the dialog closes.
    QTest::newRow("beyond 32 bits") << "0x100000000" << 1 << QStringList() << false << 0u;
    // 0x20000000 is one past the largest 29-bit value 0x1FFFFFFF. It is refused without any error
    // message, like the 33-bit value above.
    QTest::newRow("beyond 29 bits") << "0x20000000" << 1 << QStringList() << false << 0u;
    QTest::newRow("taken") << "0x100" << 0 << QStringList({"same is exists!"}) << false << 0u;
    QTest::newRow("same number, other format") << "0x100" << 1 << QStringList() << true << 0x100u;
    QTest::newRow("lower-case digits") << "0x7fe" << 0 << QStringList() << true << 0x7FEu;
    QTest::newRow("upper-case prefix") << "0X1ABCDEF" << 1 << QStringList() << true << 0x1ABCDEFu;
}

void TestIDLstView::dialogChecks()
{
    QFETCH(QString, typed);
    QFETCH(int, format);
    QFETCH(QStringList, errors);
    QFETCH(bool, added);
    QFETCH(unsigned int, stored);

    TPoolPhyvalDetail db;
    db.insert(makeMessage(0x100, false, "taken"));
    TIDLstModel model(&db);
    QSignalSpy changed(&model, &TIDLstModel::sgnlContentChanged);
    QSignalSpy besel(&model, &TIDLstModel::sgnlBeselNotify);
    m_msgs.errors.clear();
    // A refused input keeps the dialog, or shows it again, with what was
    // typed; the framework's own row check refuses before it closes.
    QString again;
    // Records the identifier row as it stands and cancels. Cancelling ends the dialog loop, so
    // `again` holds what the user would see after a refusal.
    auto capture = [&](QWidget* dialog) {
        again = textRows(dialog).at(0)->text();
        cancelAnswer()(dialog);
    };
    // The first answer fills in and accepts the dialog. If the dialog is still visible afterwards,
    // the input was refused in place, and `capture` reads the same dialog.
    QList<std::function<void(QWidget*)>> answers{[&](QWidget* dialog) {
        messageAnswer({typed, format, "new"})(dialog);
        if (dialog->isVisible())
            capture(dialog);
    }};
    // A refusal that raised an error message shows the dialog anew, so a second handler is queued
    // to capture that fresh dialog.
    if (!added && !errors.isEmpty())
        answers << capture;
    onEachModal(answers);
    // The current index is row 0. An added message goes to the end of the list, which is why the
    // selection notice below points at row 1.
    model.newCANid(model.index(0, 0), nullptr);
    QCOMPARE(m_msgs.errors, errors);
    QCOMPARE(db.count(), added ? 2 : 1);
    QCOMPARE(changed.count(), added ? 1 : 0);
    if (added) {
        QCOMPARE(savedOrder(db).last(), QString("new"));
        QCOMPARE(db.values(TPoolPhyvalDetail::FND_ALL).last()->getID(), stored);
        QCOMPARE(besel.count(), 1);
        // The second signal argument is the model index made current; row 1 is the newly added
        // message.
        QCOMPARE(besel.at(0).at(1).value<QModelIndex>().row(), 1);
    } else {
        QCOMPARE(again, typed);
    }
}

void TestIDLstView::editKeepsOwnIdentifier()
{
    TPoolPhyvalDetail db;
    db.insert(makeMessage(0x100, false, "a"));
    db.insert(makeMessage(0x200, false, "b"));
    TIDLstModel model(&db);
    QSignalSpy edited(&model, &TIDLstModel::sgnlEditedNotify);
    QSignalSpy changed(&model, &TIDLstModel::sgnlContentChanged);
    m_msgs.errors.clear();
    // Editing a message to the identifier it already has is not a clash with itself: no error, and
    // its name changes in place at the front.
    onNextModal(messageAnswer({"0x100", 0, "renamed"}));
    model.editCANid(model.index(0, 0), nullptr);
    QCOMPARE(m_msgs.errors, QStringList());
    QCOMPARE(savedOrder(db), QStringList({"renamed", "b"}));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(changed.count(), 1);
    // Cancelling leaves the message as it was whatever was typed.
    onNextModal([](QWidget* dialog) {
        fillMessageDialog(dialog, {"0x300", 0, "typed"});
        cancelAnswer()(dialog);
    });
    model.editCANid(model.index(0, 0), nullptr);
    QCOMPARE(db.values(TPoolPhyvalDetail::FND_ALL).first()->getID(), 0x100u);
    QCOMPARE(changed.count(), 1);
}

void TestIDLstView::rekeyMovesToEndOfSavedOrder()
{
    TPoolPhyvalDetail db;
    db.insert(makeMessage(0x100, false, "a"));
    db.insert(makeMessage(0x200, false, "b"));
    TIDLstModel model(&db);
    m_msgs.errors.clear();
    // The first answer, 0x200, clashes with "b", so the dialog returns with an error. The second
    // answer re-keys "a" to extended 0x18FEF100, which moves it behind "b" in the saved order
    // while the model's first row still shows it.
    onEachModal({messageAnswer({"0x200", 0}), messageAnswer({"0x18FEF100", 1})});
    model.editCANid(model.index(0, 0), nullptr);
    QCOMPARE(m_msgs.errors, QStringList({"same is exists!"}));
    QCOMPARE(savedOrder(db), QStringList({"b", "a"}));
    QCOMPARE(model.index(0, 0).data().toString(), QString("0x18FEF100x ( 8byte, a) "));
    QVERIFY(db.findByCANid(0x18FEF100, true));
    QVERIFY(!db.exists(0x100, false));
}

void TestIDLstView::channelBeyondDialogKept_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("stored");

    // A picked value of -1 leaves the dialog's channel choice as it opened. A channel the dialog
    // cannot show, such as 2 here, then survives the edit, while an explicit pick overrides it.
    QTest::newRow("CAN3 untouched") << 2 << -1 << 2;
    QTest::newRow("CAN3, CAN2 picked") << 2 << 1 << 1;
    QTest::newRow("CAN2 untouched") << 1 << -1 << 1;
    QTest::newRow("CAN2, CAN1 picked") << 1 << 0 << 0;
}

void TestIDLstView::channelBeyondDialogKept()
{
    QFETCH(int, channel);
    QFETCH(int, picked);
    QFETCH(int, stored);

    TPoolPhyvalDetail db;
    TCANdataID* message = makeMessage(0x100, false, "a");
    message->setChannel(channel);
    db.insert(message);
    TIDLstModel model(&db);
    RMessageInput input;
    input.channel = picked;
    onNextModal(messageAnswer(input));
    model.editCANid(model.index(0, 0), nullptr);
    QCOMPARE(message->getChannel(), stored);
}

void TestIDLstView::copyProposesNextIdentifier()
{
    TPoolPhyvalDetail db;
    // The source carries one detail and a period of 50, so the copy can be checked for a deep copy
    // of its details and for the period it keeps.
    TCANdataID* source = makeMessage(0x18FEF100, true, "src");
    source->insert(new TCANdataDetail);
    source->setPeriod(50);
    db.insert(source);
    TIDLstModel model(&db);
    QString shown;
    onNextModal([&](QWidget* dialog) {
        shown = textRows(dialog).at(0)->text();
        messageAnswer({})(dialog);
    });
    model.copyAndInsCANid(model.index(0, 0), nullptr);
    // The proposed identifier is the source's plus one. The copy owns a distinct detail object
    // rather than sharing the source's pointer.
    QCOMPARE(shown, QString("0x18FEF101"));
    TCANdataID const* copy = db.findByCANid(0x18FEF101, true);
    QVERIFY(copy);
    QCOMPARE(copy->count(), 1);
    QVERIFY(copy->at(0) != source->at(0));
    QCOMPARE(copy->getPeriod(), 50);
    m_msgs.errors.clear();
    // Without a valid index nothing is copied; only the error message appears.
    model.copyAndInsCANid(QModelIndex(), nullptr);
    QCOMPARE(m_msgs.errors, QStringList({"select item first!"}));
}

void TestIDLstView::deleteSelectedRows()
{
    TPoolPhyvalDetail db;
    for (int i = 0; i < 6; ++i)
        db.insert(makeMessage(0x100 + i, false, QString("m%1").arg(i)));
    TIDLstView view;
    view.initial(&db);
    QSignalSpy besel(&view, &TIDLstView::sgnlBeselNotify);
    // Rows 1 and 4 (m1 and m4) are selected. After both are deleted, m5, which followed the last
    // deleted row, becomes current at row 3 and is announced.
    view.selectionModel()->select(view.model()->index(1, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(view.model()->index(4, 0), QItemSelectionModel::Select);
    view.delCANid();
    QCOMPARE(savedOrder(db), QStringList({"m0", "m2", "m3", "m5"}));
    QCOMPARE(view.currentIndex().row(), 3);
    QCOMPARE(besel.last().at(0).value<TCANdataID*>()->getName(), QString("m5"));
    view.selectionModel()->clearSelection();
    m_msgs.errors.clear();
    // With the selection cleared, delete reports an error and the count stays at 4.
    view.delCANid();
    QCOMPARE(m_msgs.errors, QStringList({"select item first!"}));
    QCOMPARE(db.count(), 4);
}

void TestIDLstView::unifySA_data()
{
    QTest::addColumn<QList<unsigned int>>("ids");
    QTest::addColumn<QList<bool>>("extended");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("errors");

    // Re-keying replaces the low byte of each extended identifier with 0x3A. Standard 0x100 cannot
    // take a source address and counts as the one failure. The two re-keyed messages move to the
    // end of the saved order in row order, giving m1, m0, m2.
    QTest::newRow("two re-keyed in row order")
        << QList<unsigned int>({0x18FEF100, 0x100, 0x0CF00400}) << QList<bool>({true, false, true}) << "0x3A"
        << QStringList({"0x18FEF13A", "0x100", "0x0CF0043A"}) << QStringList({"m1", "m0", "m2"})
        << QStringList({"total 3, 1 item can nod modify sa,for it's not ex id,or conflict to other id"});
    // m0 already ends in 0x3A and is counted as a failure. Re-keying m1 would produce m0's
    // 0x18FEF13A, so it fails too. That makes 2 of 2 failures, and the saved order is unchanged.
    QTest::newRow("own address and conflict")
        << QList<unsigned int>({0x18FEF13A, 0x18FEF100}) << QList<bool>({true, true}) << "0x3A"
        << QStringList({"0x18FEF13A", "0x18FEF100"}) << QStringList({"m0", "m1"})
        << QStringList({"total 2, 2 item can nod modify sa,for it's not ex id,or conflict to other id"});
    // With no failures, no message is raised at all.
    QTest::newRow("no failure") << QList<unsigned int>({0x18FEF100}) << QList<bool>({true}) << "0xFF"
                                << QStringList({"0x18FEF1FF"}) << QStringList({"m0"}) << QStringList();
}

void TestIDLstView::unifySA()
{
    QFETCH(QList<unsigned int>, ids);
    QFETCH(QList<bool>, extended);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    QFETCH(QStringList, order);
    QFETCH(QStringList, errors);

    TPoolPhyvalDetail db;
    QList<TCANdataID*> messages;
    for (int i = 0; i < ids.size(); ++i) {
        messages << makeMessage(ids.at(i), extended.at(i), QString("m%1").arg(i));
        db.insert(messages.last());
    }
    TIDLstModel model(&db);
    QSignalSpy changed(&model, &TIDLstModel::sgnlContentChanged);
    QList<QModelIndex> rows;
    for (int i = 0; i < ids.size(); ++i)
        rows << model.index(i, 0);
    m_msgs.errors.clear();
    // The unify dialog has a single text row; the typed source address is entered there and
    // confirmed with OK.
    onNextModal([typed](QWidget* dialog) {
        textRows(dialog).at(0)->setText(typed);
        press(dialog, QDialogButtonBox::Ok);
    });
    model.editUnifySA(rows, nullptr);
    QStringList texts;
    for (TCANdataID const* message : messages)
        texts << message->getTextOfFormatted();
    QCOMPARE(texts, after);
    QCOMPARE(savedOrder(db), order);
    QCOMPARE(m_msgs.errors, errors);
    // Exactly one content change is emitted per call in every row, even the one where nothing was
    // re-keyed.
    QCOMPARE(changed.count(), 1);
    // Looking up each message by its new identifier and format must return the same object, so the
    // pool's keys follow each re-keying.
    for (TCANdataID const* message : messages)
        QCOMPARE(db.findByCANid(message->getID(), message->isExtended()), message);
}

void TestIDLstView::unifyChannel()
{
    TPoolPhyvalDetail db;
    db.insert(makeMessage(0x100, false, "a"));
    db.insert(makeMessage(0x200, false, "b"));
    TIDLstModel model(&db);
    m_msgs.errors.clear();
    // An empty selection only raises the error, with no dialog shown.
    model.editUnifyChannel({}, nullptr);
    QCOMPARE(m_msgs.errors, QStringList({"select CAN ID first!"}));
    onNextModal([](QWidget* dialog) {
        // Choosing combo index 1 must set channel 1 on every selected message.
        dialog->findChild<QComboBox*>()->setCurrentIndex(1);
        press(dialog, QDialogButtonBox::Ok);
    });
    model.editUnifyChannel({model.index(0, 0), model.index(1, 0)}, nullptr);
    for (TCANdataID const* message : db.values(TPoolPhyvalDetail::FND_ALL))
        QCOMPARE(message->getChannel(), 1);
}

void TestIDLstView::sortByNameThenId()
{
    TPoolPhyvalDetail db;
    // Messages are inserted as gamma, alpha, beta. Sorting by ID places both standard identifiers
    // before the extended 0x1, so format counts before the number.
    db.insert(makeMessage(1, true, "gamma"));
    db.insert(makeMessage(0x7FF, false, "alpha"));
    db.insert(makeMessage(0x10, false, "beta"));
    TIDLstView view;
    view.initial(&db);
    view.sortByName();
    QCOMPARE(rowTexts(view.model()),
             QStringList({"0x7FFs ( 8byte, alpha) ", "0x010s ( 8byte, beta) ", "0x00000001x ( 8byte, gamma) "}));
    view.sortByID();
    // 257 is `Qt::UserRole + 1`, the role the proxy sorts on when sorting by ID.
    QCOMPARE(view.proxy()->sortRole(), 257);
    QCOMPARE(rowTexts(view.model()),
             QStringList({"0x010s ( 8byte, beta) ", "0x7FFs ( 8byte, alpha) ", "0x00000001x ( 8byte, gamma) "}));
    // Sorting is a view of the list: the saved order stays.
    QCOMPARE(savedOrder(db), QStringList({"gamma", "alpha", "beta"}));
}

void TestIDLstView::clearAsks_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("left");

    QTest::newRow("yes") << true << 0;
    QTest::newRow("no") << false << 2;
}

void TestIDLstView::clearAsks()
{
    QFETCH(bool, answer);
    QFETCH(int, left);

    TPoolPhyvalDetail db;
    db.insert(makeMessage(0x100, false, "a"));
    db.insert(makeMessage(0x200, false, "b"));
    // A unit list is set so the test can show that clearing removes messages but keeps the units.
    db.unitControl()->units = QStringList({"V"});
    TIDLstView view;
    view.initial(&db);
    // Row 1 is made current so clearing must release the current message; the last selection
    // notice then carries a null message.
    view.setCurrentIndex(view.model()->index(1, 0));
    QSignalSpy besel(&view, &TIDLstView::sgnlBeselNotify);
    QSignalSpy changed(&view, &TIDLstView::sgnlContentChanged);
    m_msgs.all.clear();
    // The answer is restored right after the call, before any check, so a failing comparison
    // cannot leave later tests answering "no".
    m_msgs.confirmAnswer = answer;
    view.clearCANid();
    m_msgs.confirmAnswer = true;
    QCOMPARE(m_msgs.all, QStringList({"Are you sure to all CAN data?"}));
    QCOMPARE(db.count(), left);
    QCOMPARE(view.model()->rowCount(), left);
    QCOMPARE(db.unitControl()->units, QStringList({"V"}));
    // Only a confirmed clear emits a content change. The null notice is checked in both rows,
    // declined included.
    QCOMPARE(changed.count(), answer ? 1 : 0);
    // No follower is left on a message: the current item went first.
    QVERIFY(!besel.isEmpty());
    QCOMPARE(besel.last().at(0).value<TCANdataID*>(), nullptr);
}

void TestIDLstView::returnEditsEnterDoesNot()
{
    TPoolPhyvalDetail db;
    db.insert(makeMessage(0x100, false, "a"));
    TIDLstView view;
    view.initial(&db);
    view.show();
    view.setCurrentIndex(view.model()->index(0, 0));
    bool opened = false;
    onNextModal([&](QWidget* dialog) {
        opened = true;
        cancelAnswer()(dialog);
    });
    // Keypad Enter must not open the editor. The short wait gives any queued handling time to open
    // a dialog before the check.
    QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::qWait(50);
    QVERIFY(!opened);
    // Return opens the edit dialog, and the check follows the key click directly, with no wait.
    QTest::keyClick(&view, Qt::Key_Return);
    QVERIFY(opened);
}

void TestIDLstView::rightClickEmptySpace()
{
    TPoolPhyvalDetail db;
    db.insert(makeMessage(0x100, false, "a"));
    TIDLstView view;
    view.initial(&db);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QStringList enabled;
    auto enabledTexts = [&] {
        enabled.clear();
        for (QAction* action : view.menuActions())
            if (!action->isSeparator() && action->isEnabled())
                enabled << action->text();
    };
    // In a 300×300 view with a single row, the point (150, 280) lies in empty space. The click
    // clears the current index and leaves only the four list-wide actions enabled.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(150, 280));
    enabledTexts();
    QVERIFY(!view.currentIndex().isValid());
    QCOMPARE(enabled, QStringList({"add(&N)", "sort by name(&S)", "sort by ID(&I)", "clear(&X)"}));
    // The popup is closed so it cannot swallow the next click or outlive the test.
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    QRect const first = view.visualRect(view.model()->index(0, 0));
    // Right-clicking the row makes it current and enables seven actions, including the item
    // actions.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, first.center());
    enabledTexts();
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(enabled.size(), 7);
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
}

void TestIDLstView::syncLeavesDocumentUnmodified()
{
    TPoolPhyvalDetail db;
    TIDLstView view;
    view.initial(&db);
    QSignalSpy changed(&view, &TIDLstView::sgnlContentChanged);
    // The message is inserted straight into the pool, as a load would do. `syncToCurrent` must
    // show it without reporting the document as changed.
    db.insert(makeMessage(0x100, false, "loaded"));
    view.syncToCurrent();
    QCOMPARE(view.model()->rowCount(), 1);
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(TestIDLstView)
#include "tst_idlstview.moc"
