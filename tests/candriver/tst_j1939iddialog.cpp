// The J1939 identifier dialog with its form, and the transmission dialog.

#include "msgcatcher.h"

#include "../framework/modalhelper.h"

#include <bexwall/j1939iddialog.h>
#include <bexwall/mntdetail.h>
#include <bexwall/pdunit.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_j1939;

namespace {

// Tests the J1939 identifier form, the identifier dialog and the transmission input dialog.
// Tj1939IDDialog shows a group's PGN and rebuilds the CAN identifier from priority, target, source
// and frame kind whenever an address edit finishes. It refuses out-of-range addresses with a
// message box and builds TMntDetail monitor items for a group's items.
// TPDUnit::showUserDialogForTrsConfig runs a framework input dialog, reruns it while an address is
// refused, and fills RTrsConfig only on acceptance. onNextModal and onEachModal act on each modal
// dialog as it opens.
void typeInto(QLineEdit* edit, QString const& text)
{
    edit->setText(text);
    // setText() alone emits no editingFinished, and the tests below expect the identifier to
    // update only once this signal has been emitted.
    emit edit->editingFinished();
}

// The editors of the text rows of the framework's input dialog, in order
// (the spin box's own editor left out).
QList<QLineEdit*> textRows(QWidget* dialog)
{
    QList<QLineEdit*> rows;
    // findChildren keeps creation order, and editors inside a spin box are left out, so row 0 is
    // the target and row 1 the source.
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            rows << edit;
    return rows;
}

} // namespace

class TstJ1939IDDialog : public QObject
{
    Q_OBJECT

private slots:
    void formDefaults()
    {
        QWidget host;
        Ui_UIj1939IDDialog form;
        form.setupUi(&host);
        QCOMPARE(host.objectName(), QStringLiteral("UIj1939IDDialog"));
        QCOMPARE(host.windowTitle(), QStringLiteral("Form"));
        QVERIFY(form.m_pBNFrmNormal->isChecked());
        QVERIFY(!form.m_pBNFrmMul->isChecked());
        QCOMPARE(form.m_pSBPriority->value(), 6);
        form.m_pSBPriority->setValue(9);
        // The priority box clamps to 7, so 9 reads as 7.
        QCOMPARE(form.m_pSBPriority->value(), 7);
        QCOMPARE(form.m_pLETarget->text(), QStringLiteral("0x00"));
        QCOMPARE(form.m_pLESource->text(), QStringLiteral("0x00"));
        QVERIFY(!form.m_pLEPGN->isEnabled());
        QVERIFY(!form.m_pLECANid->isEnabled());
        QCOMPARE(form.m_pCBChannel->count(), 2);
        QCOMPARE(form.m_pCBChannel->itemText(1), QStringLiteral("CAN 2"));
        QCOMPARE(form.m_pCBDrct->count(), 0);
        QCOMPARE(form.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // Retranslation resets both address fields.
        form.m_pLETarget->setText(QStringLiteral("0x21"));
        // Retranslation writes "0x00" back into both address fields, discarding any entry.
        form.retranslateUi(&host);
        QCOMPARE(form.m_pLETarget->text(), QStringLiteral("0x00"));
        // Tab order.
        QCOMPARE(form.m_pLETarget->nextInFocusChain(), static_cast<QWidget*>(form.m_pLESource));
    }

    void dialogSetup()
    {
        TPDUnit unit(0xFEF1, QStringLiteral("CCVS"));
        Tj1939IDDialog dialog(&unit, QStringLiteral("watch CCVS"), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("watch CCVS"));
        QCOMPARE(dialog.m_pLEPGN->text(), QStringLiteral("65265 [ 0xFEF1 ] CCVS"));
        QCOMPARE(dialog.m_pCBDrct->count(), 2);
        QCOMPARE(dialog.m_pCBDrct->itemText(0), QStringLiteral("RECV"));
        QCOMPARE(dialog.m_pCBDrct->itemText(1), QStringLiteral("TRST"));
        // Priority 6 shifted left by 26 gives 0x18000000; with PGN 0xFEF1 shifted by 8 and source
        // 0 this makes 0x18FEF100.
        QCOMPARE(dialog.m_pLECANid->text(), QStringLiteral("0x18FEF100"));
    }

    // PDU2: the target belongs to the PGN.
    void pdu2SingleFrame()
    {
        TMsgCatcher catcher;
        TPDUnit unit(0xFEF1, QStringLiteral("CCVS"));
        TDataDetail def(84);
        TPUitem* spn = unit.insert(&def);
        Tj1939IDDialog dialog(&unit, QString(), nullptr);
        dialog.m_pSBPriority->setValue(6);
        // Source 0x80 fills the low byte, giving 0x18FEF180.
        typeInto(dialog.m_pLESource, QStringLiteral("0x80"));
        dialog.m_pBNFrmNormal->click();
        QCOMPARE(dialog.m_pLECANid->text(), QStringLiteral("0x18FEF180"));
        // For a PDU2 PGN the target field stays disabled.
        QVERIFY(!dialog.m_pLETarget->isEnabled());
        dialog.m_pCBChannel->setCurrentIndex(1);
        // Index 1 is TRST, which becomes a transmit item on channel index 1.
        dialog.m_pCBDrct->setCurrentIndex(1);
        std::unique_ptr<TMntDetail> item(dialog.makeMntDetail(spn));
        // Type 1 is the single-frame item. Type 2, in pdu1MultiFrame, is the multi-frame item.
        QCOMPARE(item->type(), 1);
        QCOMPARE(item->getCANid(), 0x18FEF180u);
        QCOMPARE(int(item->getChannel()), 1);
        QCOMPARE(item->getDrct(), NS_Pandrel::CANMSG_DRCT_TX);
        QVERIFY(item->isTakeval());
        QVERIFY(catcher.errors.isEmpty());
    }

    void pdu1MultiFrame()
    {
        TMsgCatcher catcher;
        TPDUnit unit(0xEF00, QStringLiteral("PropA"));
        TDataDetail def(3000);
        TPUitem* spn = unit.insert(&def);
        Tj1939IDDialog dialog(&unit, QString(), nullptr);
        QVERIFY(dialog.m_pLETarget->isEnabled());
        dialog.m_pSBPriority->setValue(3);
        typeInto(dialog.m_pLETarget, QStringLiteral("0x21"));
        typeInto(dialog.m_pLESource, QStringLiteral("128"));
        dialog.m_pBNFrmMul->click();
        // Priority 3 gives 0x0C000000. Target 0x21 takes the byte under the PGN's low byte, and
        // the decimal source 128 is 0x80. The multi-frame form shows two identifiers, with 0xEC
        // and 0xEB in place of the PGN's 0xEF.
        QCOMPARE(dialog.m_pLECANid->text(), QStringLiteral("0x0CEC2180 / 0x0CEB2180"));
        QVERIFY(dialog.m_pLETarget->isEnabled());
        std::unique_ptr<TMntDetail> item(dialog.makeMntDetail(spn));
        QCOMPARE(item->type(), 2);
        // The item takes the first of the two identifiers and keeps the group's own PGN 0xEF00
        // separately.
        QCOMPARE(item->getCANid(), 0x0CEC2180u);
        QCOMPARE(static_cast<TMntDetail_j1939_mul*>(item.get())->getMulPGN(), 0xEF00u);
        // The direction box is left at RECV, so the item receives.
        QCOMPARE(item->getDrct(), NS_Pandrel::CANMSG_DRCT_RX);
        // Back to a single frame: PDU1 keeps the target.
        dialog.m_pBNFrmNormal->click();
        // The single frame keeps the same target and source under the group's own 0xEF.
        QCOMPARE(dialog.m_pLECANid->text(), QStringLiteral("0x0CEF2180"));
        QVERIFY(dialog.m_pLETarget->isEnabled());
        QVERIFY(catcher.errors.isEmpty());
    }

    void refusedAddress_data()
    {
        QTest::addColumn<bool>("target");
        QTest::addColumn<QString>("text");
        // Rows with an empty message compare with the number parser's own error text for that
        // input.
        QTest::addColumn<QString>("message"); // empty: the number parser's
        QTest::newRow("target 256") << true << "256"
                                    << "target must be 0~255";
        QTest::newRow("target -1") << true << "-1"
                                   << "target must be 0~255";
        QTest::newRow("target 0x100") << true << "0x100"
                                      << "target must be 0~255";
        QTest::newRow("target 1.5") << true << "1.5"
                                    << "target must be 0~255";
        QTest::newRow("target text") << true << "abc"
                                     << "";
        QTest::newRow("source 300") << false << "300"
                                    << "source must be 0~255";
        QTest::newRow("source empty") << false << ""
                                      << "";
    }
    void refusedAddress()
    {
        QFETCH(bool, target);
        QFETCH(QString, text);
        QFETCH(QString, message);
        if (message.isEmpty()) {
            NS_GvxClass::TFmtVal parser;
            // Takes the expected text from TFmtVal, so these rows do not fix the parser's wording.
            message = parser.retvInfoFrmText(text);
            QVERIFY(!message.isEmpty());
        }
        TMsgCatcher catcher;
        TPDUnit unit(0xEF00, QStringLiteral("PropA"));
        Tj1939IDDialog dialog(&unit, QString(), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        typeInto(dialog.m_pLETarget, QStringLiteral("0x21"));
        QString const valid = dialog.m_pLECANid->text();
        // Default priority 6 and source 0 with target 0x21 give 0x18EF2100.
        QCOMPARE(valid, QStringLiteral("0x18EF2100"));
        QLineEdit* edit = target ? dialog.m_pLETarget : dialog.m_pLESource;
        typeInto(edit, text);
        QCOMPARE(catcher.errors, QStringList{message});
        QCOMPARE(catcher.types, QList<int>{int(NS_UTLib::TMsgBox::MSG_PLAIN)});
        // The last valid identifier stays; the field has the focus.
        QCOMPARE(dialog.m_pLECANid->text(), valid);
        // QTRY_COMPARE waits, so the focus may return to the refused field after the event loop
        // runs.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    }

    void okWithInvalidSourceKeepsOpen()
    {
        TMsgCatcher catcher;
        TPDUnit unit(0xEF00, QStringLiteral("PropA"));
        Tj1939IDDialog dialog(&unit, QString(), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // setText() without editingFinished leaves the check to the OK button.
        dialog.m_pLESource->setText(QStringLiteral("0x1FF"));
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog.isVisible());
        // The refused OK leaves the dialog open with result Rejected; only a valid source lets OK
        // close it with Accepted.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(catcher.errors, QStringList{"source must be 0~255"});
        dialog.m_pLESource->setText(QStringLiteral("0x01"));
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void transmissionDefaults()
    {
        TMsgCatcher catcher;
        RTrsConfig answer;
        // Every field starts at 0x55, so each compared value below must come from the dialog and
        // not from the answer.
        answer.source = answer.target = answer.channel = answer.priority = 0x55;
        QStringList labels;
        onNextModal([&labels](QWidget* dialog) {
            for (QLabel const* label : dialog->findChildren<QLabel*>())
                labels << label->text();
            static_cast<QDialog*>(dialog)->accept();
        });
        QVERIFY(TPDUnit::showUserDialogForTrsConfig(QStringLiteral("target address"), QStringLiteral("source address"),
                                                    QStringLiteral("send"), answer));
        QCOMPARE(int(answer.source), 0x00);
        // Accepting without edits gives source 0, target 0xFF, channel 0 and priority 0.
        QCOMPARE(int(answer.target), 0xFF);
        QCOMPARE(int(answer.channel), 0);
        QCOMPARE(int(answer.priority), 0);
        QCOMPARE(labels, (QStringList{"target address:[ 0~255 int type ]", "source address:[ 0~255 int type ]",
                                      "set channel:", "set proirity(0~7):"}));
        QVERIFY(catcher.errors.isEmpty());
    }

    // A refused address shows the message and runs the dialog again with
    // the user's entries; cancelling then leaves the answer alone.
    void transmissionRepeatsOnBadAddress()
    {
        TMsgCatcher catcher;
        RTrsConfig answer;
        QStringList seen;
        // The three handlers run for the three runs in turn.
        onEachModal({[](QWidget* dialog) {
                         QList<QLineEdit*> rows = textRows(dialog);
                         // The first run sets target 300, which is refused, together with source
                         // 0x21, channel index 1 and priority 5.
                         rows.at(0)->setText(QStringLiteral("300"));
                         rows.at(1)->setText(QStringLiteral("0x21"));
                         dialog->findChild<QComboBox*>()->setCurrentIndex(1);
                         dialog->findChild<QSpinBox*>()->setValue(5);
                         static_cast<QDialog*>(dialog)->accept();
                     },
                     [&seen](QWidget* dialog) {
                         QList<QLineEdit*> rows = textRows(dialog);
                         // The second run must open with the user's previous entries, not with
                         // defaults.
                         seen << rows.at(0)->text() << rows.at(1)->text();
                         rows.at(0)->setText(QStringLiteral("0x10"));
                         // Target 0x10 passes and source 256 is refused, so a third run follows.
                         rows.at(1)->setText(QStringLiteral("256"));
                         static_cast<QDialog*>(dialog)->accept();
                     },
                     [](QWidget* dialog) {
                         // The third run changes only the source. Channel 1 and priority 5 carry
                         // over from the first run.
                         textRows(dialog).at(1)->setText(QStringLiteral("33"));
                         static_cast<QDialog*>(dialog)->accept();
                     }});
        QVERIFY(TPDUnit::showUserDialogForTrsConfig(QStringLiteral("target"), QStringLiteral("source"),
                                                    QStringLiteral("send"), answer));
        QCOMPARE(seen, (QStringList{"300", "0x21"}));
        // One message per refusal, in the order the runs refused them.
        QCOMPARE(catcher.errors, (QStringList{"target must be 0~255", "source must be 0~255"}));
        QCOMPARE(int(answer.target), 0x10);
        QCOMPARE(int(answer.source), 33);
        QCOMPARE(int(answer.channel), 1);
        QCOMPARE(int(answer.priority), 5);

        RTrsConfig untouched;
        untouched.source = 7;
        // Rejecting returns false and leaves the answer's source at 7.
        onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        QVERIFY(!TPDUnit::showUserDialogForTrsConfig(QStringLiteral("target"), QStringLiteral("source"),
                                                     QStringLiteral("send"), untouched));
        QCOMPARE(int(untouched.source), 7);
    }
};

QTEST_MAIN(TstJ1939IDDialog)
#include "tst_j1939iddialog.moc"
