// The log adjust dialog driven headless: which records an acceptance keeps,
// the two lists and their moves, the remapping menu, and the kept settings.

#include <bexwall/canidkey.h>
#include <bexwall/canlogadjustdialog.h>

#include "../framework/catchapp.h"
#include "../framework/modalhelper.h"
#include "logtestutil.h"

#include <pandrel/bscanrawrecord.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_CANLogCvtDialog;
using NS_Pandrel::CANMSG_DRCT_RX;
using NS_Pandrel::CANMSG_DRCT_TX;
using NS_Pandrel::RBscanRawrecord;
using NS_Pandrel::TBscanRawpack;

namespace {

// 0x100 received on both channels, one extended frame sent, and one record
// of each reserved kind.
RBscanRawrecord sampleRecord()
{
    // The start is fixed so that selectChannelTwo can check that acceptance leaves it as it was.
    RBscanRawrecord record;
    record.startTime = QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0));
    // Channel index 0 is shown as CAN1 and index 1 as CAN2. The reserved records sit between the
    // frames, so the acceptance tests can see which of them survive while record order is kept.
    record.frames = {
        makeFrame(0x100, false, 1000000, 0, CANMSG_DRCT_RX, 2, "0102"),
        makeStatisticsRecord(1500000, 0),
        makeFrame(0x100, false, 2000000, 1, CANMSG_DRCT_RX, 1, "03"),
        makeErrorRecord(2500000, 1),
        makeFrame(0x100, false, 3000000, 0, CANMSG_DRCT_RX, 2, "0405"),
        makeRecord(NS_Pandrel::BSCAN_ID_CSTS, "0000000000000000", 8, 0, 3500000),
        makeFrame(0x18FEF100, true, 4000000, 0, CANMSG_DRCT_TX, 8, "1122334455667788"),
        makeFrame(0x100, false, 5000000, 0, CANMSG_DRCT_RX, 1, "06"),
    };
    return record;
}

// Reads one column of every top-level item in list order, so a comparison checks both the contents
// and the order.
QStringList texts(QTreeWidget* list, int column)
{
    QStringList result;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        result << list->topLevelItem(i)->text(column);
    return result;
}

// Joins the identifier, channel and direction columns with '|', so one string per item states all
// three, for example "0x100 [std]|CAN1|rx".
QStringList rows(QTreeWidget* list)
{
    QStringList result;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        result << QStringLiteral("%1|%2|%3").arg(item->text(0), item->text(1), item->text(2));
    }
    return result;
}

// Identifiers in record order; a comparison checks which frames remain and in what order.
QList<quint32> ids(QVector<TBscanRawpack> const& frames)
{
    QList<quint32> result;
    for (TBscanRawpack const& frame : frames)
        result << frame.id;
    return result;
}

// Returns viewport coordinates, because the mouse events go to the viewport. The item rectangle is
// only meaningful once the dialog is shown and laid out.
QPoint centreOf(QTreeWidget* list, int row)
{
    return list->visualItemRect(list->topLevelItem(row)).center();
}

// Builds the packed key that the dialog's mapping uses. The tests pass direction 0 for rx and 1
// for tx, matching the "rx" and "tx" texts the lists show.
unsigned long long key(quint32 id, bool extended, int channel, int direction)
{
    return formatCANidWithDrctAndChannelAndType(id, extended, channel, NS_Pandrel::ECANMsgDrct(direction));
}

} // namespace

// Each slot builds its own dialog on a fresh sampleRecord, and the dialog writes its result back
// into that record. Qt runs the slots in declaration order, and a closed dialog stores its keep
// settings (see cancelKeepsRecordAndSettings). That is why settingsDefaults, running first, still
// sees the defaults.
class TstCANLogAdjust : public QObject
{
    Q_OBJECT

private slots:
    // The keep boxes start as businfo on and errpack off. The two lists get different first-column
    // widths, 150 and 300.
    void settingsDefaults()
    {
        // The option file was removed before the run: the defaults show.
        RBscanRawrecord record = sampleRecord();
        TCANLogAdjustDialog dialog(record);
        QVERIFY(dialog.m_pBNKeepBusinfo->isChecked());
        QVERIFY(!dialog.m_pBNKeepErrpack->isChecked());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("CAN ID Adjust dialog"));
        QCOMPARE(dialog.m_pTWAvail->headerItem()->text(2), QStringLiteral("Drct"));
        QCOMPARE(dialog.m_pTWAvail->columnWidth(0), 150);
        QCOMPARE(dialog.m_pTWFinal->columnWidth(0), 300);
    }

    void availList()
    {
        RBscanRawrecord record = sampleRecord();
        // The order shows that channel ranks above identifier in the key: 0x18FEF100 on CAN1 comes
        // before 0x100 on CAN2.
        TCANLogAdjustDialog dialog(record);
        // One item per key, ascending by key: no reserved records, 0x100
        // once per channel.
        QCOMPARE(rows(dialog.m_pTWAvail),
                 QStringList({"0x100 [std]|CAN1|rx", "0x18FEF100 [ext]|CAN1|tx", "0x100 [std]|CAN2|rx"}));
        // Nothing is picked until an item is moved.
        QCOMPARE(dialog.m_pTWFinal->topLevelItemCount(), 0);
    }

    // Each row pairs the two box states with the reserved kinds expected to survive, in record
    // order: the statistics record comes before the error record in sampleRecord.
    void acceptNothingSelected_data()
    {
        QTest::addColumn<bool>("businfo");
        QTest::addColumn<bool>("errpack");
        QTest::addColumn<QList<quint32>>("kept");
        QTest::newRow("neither") << false << false << QList<quint32>();
        QTest::newRow("businfo") << true << false << QList<quint32>({NS_Pandrel::BSCAN_ID_BUSINFO});
        QTest::newRow("errpack") << false << true << QList<quint32>({NS_Pandrel::BSCAN_ID_ERROR});
        QTest::newRow("both") << true << true
                              << QList<quint32>({NS_Pandrel::BSCAN_ID_BUSINFO, NS_Pandrel::BSCAN_ID_ERROR});
    }

    void acceptNothingSelected()
    {
        QFETCH(bool, businfo);
        QFETCH(bool, errpack);
        QFETCH(QList<quint32>, kept);
        RBscanRawrecord record = sampleRecord();
        TCANLogAdjustDialog dialog(record);
        dialog.m_pBNKeepBusinfo->setChecked(businfo);
        dialog.m_pBNKeepErrpack->setChecked(errpack);
        // The final list is empty, so no data frame is picked and only the kept reserved kinds can
        // remain. The CSTS record is never among them.
        dialog.m_pBNOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QList<quint32> got;
        // The mask keeps only the top three bits, which tell the reserved kinds apart and are zero
        // for the data identifiers used here, so kept reserved kinds can be compared against the
        // BSCAN_ID constants.
        for (TBscanRawpack const& frame : record.frames)
            got << (frame.id & 0xE0000000u);
        QCOMPARE(got, kept);
    }

    void selectChannelTwo()
    {
        RBscanRawrecord record = sampleRecord();
        TCANLogAdjustDialog dialog(record);
        // Moves every item on channel index 1; the two CAN1 items stay offered.
        dialog.m_pBNDoselCH2->click();
        QCOMPARE(rows(dialog.m_pTWFinal), QStringList({"0x100 [std]|CAN2|rx"}));
        QCOMPARE(texts(dialog.m_pTWAvail, 1), QStringList({"CAN1", "CAN1"}));

        // Only the second channel's frames are kept.
        dialog.m_pBNKeepBusinfo->setChecked(false);
        dialog.m_pBNKeepErrpack->setChecked(false);
        // With both boxes off, only the one CAN2 frame survives: the one stamped 2000000.
        dialog.m_pBNOK->click();
        QCOMPARE(record.frames.size(), 1);
        QCOMPARE(record.frames[0].channel, quint8(1));
        QCOMPARE(record.frames[0].timestamp, 2000000);
        // The start is the moment of stamp 0 and the kept frame keeps its
        // stamp: the start stays, so the frame keeps its time.
        QCOMPARE(record.startTime, QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)));
    }

    void selectAllChannelsAndRevert()
    {
        RBscanRawrecord record = sampleRecord();
        TCANLogAdjustDialog dialog(record);
        // Moves both CAN1 items, leaving only the CAN2 item offered.
        dialog.m_pBNDoselCH1->click();
        QCOMPARE(dialog.m_pTWAvail->topLevelItemCount(), 1);
        dialog.m_pBNRvtCsel->click();
        // Swapped: the channel-2 item is picked, the channel-1 items offered
        // again, later items appended in the old order.
        QCOMPARE(rows(dialog.m_pTWFinal), QStringList({"0x100 [std]|CAN2|rx"}));
        QCOMPARE(rows(dialog.m_pTWAvail), QStringList({"0x100 [std]|CAN1|rx", "0x18FEF100 [ext]|CAN1|tx"}));
        // Moves all three items, so the offered list empties.
        dialog.m_pBNDoselAll->click();
        QCOMPARE(dialog.m_pTWAvail->topLevelItemCount(), 0);
        QCOMPARE(dialog.m_pTWFinal->topLevelItemCount(), 3);

        // The list's select-all shortcut returns every item.
        dialog.show();
        dialog.m_pTWFinal->setFocus();
        // The shortcut works only on a shown dialog with focus on the list.
        QTest::keySequence(dialog.m_pTWFinal, QKeySequence::SelectAll);
        QCOMPARE(dialog.m_pTWFinal->topLevelItemCount(), 0);
        QCOMPARE(dialog.m_pTWAvail->topLevelItemCount(), 3);

        // Undoing a full pick puts all three items back on offer.
        dialog.m_pBNDoselAll->click();
        dialog.m_pBNUnselAll->click();
        QCOMPARE(dialog.m_pTWAvail->topLevelItemCount(), 3);
    }

    void moveByButtonsAndDoubleClick()
    {
        RBscanRawrecord record = sampleRecord();
        TCANLogAdjustDialog dialog(record);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTreeWidget* avail = dialog.m_pTWAvail;
        // The press on the viewport is what makes row 1 current; the Dosel button moves the
        // current item.
        QTest::mousePress(avail->viewport(), Qt::LeftButton, {}, centreOf(avail, 1));
        QCOMPARE(avail->currentItem(), avail->topLevelItem(1));
        QTest::mouseRelease(avail->viewport(), Qt::LeftButton, {}, centreOf(avail, 1));
        dialog.m_pBNDosel->click();
        QCOMPARE(rows(dialog.m_pTWFinal), QStringList({"0x18FEF100 [ext]|CAN1|tx"}));

        // After the earlier move, row 0 is 0x100 on CAN1. The double click moves it and appends it
        // after the extended item.
        QTest::mouseDClick(avail->viewport(), Qt::LeftButton, {}, centreOf(avail, 0));
        QCOMPARE(texts(dialog.m_pTWFinal, 1), QStringList({"CAN1", "CAN1"}));
        QCOMPARE(avail->topLevelItemCount(), 1);

        // Back again: the picked item's mapping is forgotten, it is appended.
        QTreeWidget* final = dialog.m_pTWFinal;
        // Row 0 of the final list is the extended item, because the double-clicked item was
        // appended. The check that follows shows it returns at the end of the offered list, not in
        // key order.
        final->setCurrentItem(final->topLevelItem(0));
        dialog.m_pBNUnsel->click();
        QCOMPARE(rows(avail), QStringList({"0x100 [std]|CAN2|rx", "0x18FEF100 [ext]|CAN1|tx"}));

        // Nothing current: the buttons do nothing.
        final->setCurrentItem(nullptr);
        dialog.m_pBNUnsel->click();
        QCOMPARE(final->topLevelItemCount(), 1);
    }

    void remapThroughMenu()
    {
        RBscanRawrecord record = sampleRecord();
        // The untouched copy is the base for building the expected frames after acceptance.
        RBscanRawrecord const before = record;
        TCANLogAdjustDialog dialog(record);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // After a full pick, key order puts 0x100 on CAN1 first.
        dialog.m_pBNDoselAll->click();
        QTreeWidget* final = dialog.m_pTWFinal;
        QCOMPARE(texts(final, 0).first(), QStringLiteral("0x100 [std]"));

        // Right press on the first item: its menu, first action, then the
        // identifier dialog answered with 0x200 on the second channel.
        onNextModal(
            [](QWidget* popup) {
                // The inner handler has to be armed before the action is triggered, because the
                // identifier dialog it opens is modal. It sets the identifier text and chooses
                // index 1 of the last combo box, which the next check shows as CAN2.
                auto* menu = qobject_cast<QMenu*>(popup);
                QVERIFY(menu);
                QCOMPARE(menu->actions().size(), 2);
                QCOMPARE(menu->actions()[0]->text(), QStringLiteral("convert can id and channel"));
                QCOMPARE(menu->actions()[1]->text(), QStringLiteral("convert drct"));
                onNextModal([](QWidget* box) {
                    box->findChild<QLineEdit*>()->setText(QStringLiteral("0x200"));
                    box->findChildren<QComboBox*>().last()->setCurrentIndex(1);
                    static_cast<QDialog*>(box)->accept();
                });
                menu->actions()[0]->trigger();
                menu->close();
            },
            true);
        QTest::mousePress(final->viewport(), Qt::RightButton, {}, centreOf(final, 0));
        // The identifier and channel changed; the direction column still shows rx.
        QCOMPARE(rows(final).first(), QStringLiteral("0x100 [std] -> 0x200 [std]|CAN1->CAN2|rx"));

        onNextModal([](QWidget* box) {
            // The direction box starts on rx (index 0) and offers tx at index 1.
            QComboBox* choice = box->findChild<QComboBox*>();
            QCOMPARE(choice->currentIndex(), 0);
            QCOMPARE(choice->itemText(1), QStringLiteral("tx"));
            choice->setCurrentIndex(1);
            static_cast<QDialog*>(box)->accept();
        });
        // Calls the direction change directly rather than through the menu.
        static_cast<TTWFinal*>(final)->convertDrct();
        QCOMPARE(rows(final).first(), QStringLiteral("0x100 [std] -> 0x200 [std]|CAN1->CAN2|rx->tx"));
        // The mapping is keyed by the source key and holds the target key: 0x100 std CAN1 rx maps
        // to 0x200 std CAN2 tx.
        auto const mapping = static_cast<TTWFinal*>(final)->mapping();
        QCOMPARE(mapping.value(key(0x100, false, 0, 0)), key(0x200, false, 1, 1));

        dialog.m_pBNKeepBusinfo->setChecked(false);
        dialog.m_pBNKeepErrpack->setChecked(false);
        dialog.m_pBNOK->click();
        // Every 0x100 frame of CAN1 became 0x200 sent on CAN2, data and times
        // unchanged; the others are as they were.
        QVector<TBscanRawpack> expected;
        for (TBscanRawpack frame : before.frames) {
            if (frame.kind() != NS_Pandrel::RAWPACK_DATA)
                continue;
            if (frame.id == 0x100 && frame.channel == 0) {
                frame.id = 0x200;
                frame.channel = 1;
                frame.direction = CANMSG_DRCT_TX;
            }
            expected << frame;
        }
        QCOMPARE(record.frames, expected);
        // Frames stay in record order, so the untouched CAN2 frame stays second.
        QCOMPARE(ids(record.frames), QList<quint32>({0x200, 0x100, 0x200, 0x18FEF100, 0x200}));
    }

    void cancelKeepsRecordAndSettings()
    {
        RBscanRawrecord record = sampleRecord();
        RBscanRawrecord const before = record;
        {
            // The block ends the dialog's life before the record and the stored options are
            // checked.
            TCANLogAdjustDialog dialog(record);
            dialog.m_pBNDoselAll->click();
            dialog.m_pBNKeepBusinfo->setChecked(false);
            dialog.m_pBNKeepErrpack->setChecked(true);
            dialog.m_pBNCancel->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        // Rejecting leaves every frame and the start as they were, even after a full pick.
        QCOMPARE(record.frames, before.frames);
        QCOMPARE(record.startTime, before.startTime);
        // The settings are stored as 0 and 1 under the CANLOGADJ group, even though the dialog was
        // cancelled.
        QCOMPARE(NS_GvxClass::TApplication::inst()->option("CANLOGADJ", "keep_businfo").toInt(), 0);
        QCOMPARE(NS_GvxClass::TApplication::inst()->option("CANLOGADJ", "keep_errpack").toInt(), 1);
        // A new dialog reads the stored settings instead of the defaults.
        TCANLogAdjustDialog again(record);
        QVERIFY(!again.m_pBNKeepBusinfo->isChecked());
        QVERIFY(again.m_pBNKeepErrpack->isChecked());
    }

    void updateDisplayFillsBoth()
    {
        RBscanRawrecord record;
        // An empty record gives empty lists, so only updateDisplay fills them.
        TCANLogAdjustDialog dialog(record);
        RCselContent content;
        content.avail = {key(0x300, false, 0, 0), key(0x001, false, 0, 0)};
        content.csel.insert(key(0x7FF, false, 0, 1), key(0x1ABCDEF, true, 0, 1));
        // The offered keys are given out of order, and the list shows them sorted. A mapped entry
        // shows as "source -> target". Channel and direction show no arrow when unchanged.
        // Extended identifiers get eight hex digits and standard ones three.
        dialog.updateDisplay(content);
        QCOMPARE(texts(dialog.m_pTWAvail, 0), QStringList({"0x001 [std]", "0x300 [std]"}));
        QCOMPARE(rows(dialog.m_pTWFinal), QStringList({"0x7FF [std] -> 0x01ABCDEF [ext]|CAN1|tx"}));
    }
};

int main(int argc, char** argv)
{
    // Start from an empty option store, so the defaults show.
    QFileInfo const program(QString::fromLocal8Bit(argv[0]));
    // The option file is named after the program, with .opt beside it. It is removed before the
    // application is built, so the store starts empty.
    QFile::remove(program.absolutePath() + QLatin1Char('/') + program.baseName() + QStringLiteral(".opt"));
    TCatchApp application(argc, argv, 0, QStringLiteral("canlogadjust"));
    TstCANLogAdjust test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_canlogadjust.moc"
