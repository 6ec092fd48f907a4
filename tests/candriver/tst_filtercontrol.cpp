// The acceptance-filter editor: the list of at most 12 entries, the entry
// dialog with its ranges per format, and the working copy it hands back.

#include "dialogtestutil.h"
#include "msgcatcher.h"

#include <bexwall/filtercontrol.h>

#include <QHeaderView>

using namespace NS_CANDriver;
using NS_Pandrel::RBscanPssID;
using NS_Pandrel::RBscanPssProperty;

namespace {

// Builds a filter set with the given method and `entries` heap-allocated entries, each standard,
// list mode, full 11-bit mask 0x7FF, and identifiers counting up from 0x100. For example, setOf(3)
// holds 0x100, 0x101 and 0x102, which the control shows as "0x100s", "0x101s" and "0x102s".
RBscanPssProperty setOf(int entries, quint32 method = 1)
{
    RBscanPssProperty set;
    set.method = method;
    for (int i = 0; i < entries; ++i) {
        auto* entry = new RBscanPssID;
        // Distinct identifiers let the move and delete tests tell rows apart by the first column's
        // text alone.
        entry->id = quint32(0x100 + i);
        entry->msk = 0x7FF;
        entry->format = false;
        entry->mode = false;
        set.entries << entry;
    }
    return set;
}

// Reads the display text of a row's first three columns: identifier, mask and mode, as in
// "0x7E0s", "0x7FFs", "list mode".
QStringList rowTexts(TFilterControl const& control, int row)
{
    QStringList texts;
    for (int c = 0; c < 3; ++c)
        texts << control.model()->index(row, c).data().toString();
    return texts;
}

// Gives -1 when the view has no valid current index, so "nothing selected" can be compared as a
// plain int.
int currentRow(TFilterControl const& control)
{
    return control.m_pTVView->currentIndex().isValid() ? control.m_pTVView->currentIndex().row() : -1;
}

// Answers the entry dialog: identifier, mask, format (0 standard) and mode
// (0 list), then OK.
std::function<void(QWidget*)> answer(QString const& id, QString const& msk, int format, int mode)
{
    // Captures by value, because the handler runs later, when the modal dialog opens, after answer
    // has returned.
    return [=](QWidget* dialog) {
        const QList<QComboBox*> choices = choiceRows(dialog);
        // The entry dialog must offer exactly two combo boxes: the first chooses the format and
        // the second chooses the mode.
        QCOMPARE(choices.size(), 2);
        choices.at(0)->setCurrentIndex(format);
        choices.at(1)->setCurrentIndex(mode);
        // The text rows are filled in order, identifier first and mask second, before the dialog
        // is confirmed.
        confirmRows(dialog, {id, msk});
    };
}

} // namespace

// Drives TFilterControl through its own members (view, buttons, method combo), so a renamed member
// breaks these tests at compile time.
class TstFilterControl : public QObject
{
    Q_OBJECT

private slots:
    void form()
    {
        TFilterControl control;
        // The method combo has three items, and each item's data is the method number kept in the
        // set; item 2 carries 2.
        QCOMPARE(control.m_pCBMethod->count(), 3);
        QCOMPARE(control.m_pCBMethod->itemText(0), QStringLiteral("forbiden"));
        QCOMPARE(control.m_pCBMethod->itemData(2).toInt(), 2);
        QCOMPARE(control.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("filter id"));
        QCOMPARE(control.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("filter msk"));
        QCOMPARE(control.model()->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("filter mode"));
        // Vertical header sections count from one, so section 2 reads 3.
        QCOMPARE(control.model()->headerData(2, Qt::Vertical, Qt::DisplayRole).toInt(), 3);
    }

    // The suffix "s" marks standard and "x" marks extended. Standard identifiers print in three
    // hex digits and extended ones are padded to eight. The second entry has only its identifier
    // set, and the test expects it to show as extended with a zero mask in mask mode.
    void rowTextsByFormat()
    {
        RBscanPssProperty set = setOf(1);
        set.entries[0]->id = 0x7E0;
        auto* extended = new RBscanPssID;
        extended->id = 0x18A0C805;
        set.entries << extended;
        TFilterControl control;
        control.initial(set);
        QCOMPARE(rowTexts(control, 0), (QStringList{"0x7E0s", "0x7FFs", "list mode"}));
        QCOMPARE(rowTexts(control, 1), (QStringList{"0x18A0C805x", "0x00000000x", "mask mode"}));
        // Cells cannot be edited in place; changes come through the Edit button's dialog.
        QVERIFY(!(control.model()->flags(control.model()->index(0, 0)) & Qt::ItemIsEditable));
    }

    void methodOutOfRange_data()
    {
        QTest::addColumn<quint32>("method");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<quint32>("returned");
        QTest::newRow("block") << 2u << "block" << 2u;
        // A method of 5 is past the three items, so the combo shows item 0 and getPssProperty
        // reports 0, while both entries still come through.
        QTest::newRow("5") << 5u << "forbiden" << 0u;
    }
    void methodOutOfRange()
    {
        QFETCH(quint32, method);
        QFETCH(QString, shown);
        QFETCH(quint32, returned);
        TFilterControl control;
        // freshDisplay loads the entries as well as the method, as the entry count below shows.
        control.freshDisplay(setOf(2, method));
        QCOMPARE(control.m_pCBMethod->currentText(), shown);
        QCOMPARE(control.getPssProperty().method, returned);
        QCOMPARE(control.getPssProperty().entries.size(), 2);
    }

    // The caller's set is a copy: nothing reaches it but through
    // getPssProperty.
    void workingCopy()
    {
        RBscanPssProperty set = setOf(2);
        TFilterControl control;
        control.initial(set);
        // Row 0 is made current so that Delete has a target; with no current row, Delete only
        // warns, as withoutCurrentRow shows.
        control.m_pTVView->setCurrentIndex(control.model()->index(0, 0));
        control.m_pBNDel->click();
        // The set passed to initial still holds two entries after the delete, while the control's
        // own copy holds one.
        QCOMPARE(set.entries.size(), 2);
        QCOMPARE(control.getPssProperty().entries.size(), 1);
    }

    void atMostTwelve_data()
    {
        QTest::addColumn<int>("present");
        QTest::newRow("11") << 11;
        QTest::newRow("12") << 12;
    }
    void atMostTwelve()
    {
        QFETCH(int, present);
        TMsgCatcher catcher;
        TFilterControl control;
        control.initial(setOf(present));
        bool asked = false;
        // A dialog handler is armed only for 11 entries. With 12, Add refuses before any dialog
        // opens, so `asked` must stay false.
        if (present < 12)
            onNextModal([&](QWidget* dialog) {
                asked = true;
                answer("0x10", "0x7FF", 0, 0)(dialog);
            });
        control.m_pBNAdd->click();
        QCOMPARE(asked, present < 12);
        // The count is 12 either way: 11 plus the added entry, or 12 left unchanged after the
        // refusal.
        QCOMPARE(control.getPssProperty().entries.size(), 12);
        QCOMPARE(catcher.errors, present < 12 ? QStringList() : QStringList{"only permitted 12 filter at most!"});
    }

    void insertionRow_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("inserted");
        // The new entry goes right after the current row, so current row 3 gives row 4. With no
        // current row it is appended after the five rows, at index 5.
        QTest::newRow("after row 3") << 3 << 4;
        QTest::newRow("no current row") << -1 << 5;
    }
    void insertionRow()
    {
        QFETCH(int, current);
        QFETCH(int, inserted);
        TFilterControl control;
        control.initial(setOf(5));
        if (current >= 0)
            control.m_pTVView->setCurrentIndex(control.model()->index(current, 0));
        // Format 1 and mode 1 choose extended and mask mode, shown as the "x" suffix and "mask
        // mode".
        onNextModal(answer("0x18A0C805", "0x1FFFFFFF", 1, 1));
        control.m_pBNAdd->click();
        QCOMPARE(rowTexts(control, inserted), (QStringList{"0x18A0C805x", "0x1FFFFFFFx", "mask mode"}));
        // The inserted row becomes current in both cases.
        QCOMPARE(currentRow(control), inserted);
    }

    void defaultEntry()
    {
        TFilterControl control;
        // OK with nothing changed takes the dialog's defaults: zero identifier and mask, extended,
        // mask mode.
        onNextModal([](QWidget* dialog) { pressOk(dialog); });
        control.m_pBNAdd->click();
        QCOMPARE(rowTexts(control, 0), (QStringList{"0x00000000x", "0x00000000x", "mask mode"}));
        QCOMPARE(currentRow(control), 0);
    }

    void cancelledDialogs()
    {
        TFilterControl control;
        control.initial(setOf(1));
        // Cancel on Add leaves the row count at 1.
        onNextModal(rejectModal);
        control.m_pBNAdd->click();
        QCOMPARE(control.model()->rowCount(), 1);
        control.m_pTVView->setCurrentIndex(control.model()->index(0, 0));
        // Text typed into the edit dialog is dropped on Cancel, so the entry still reads "0x100s".
        onNextModal([](QWidget* dialog) {
            textRows(dialog).at(0)->setText("0x123");
            rejectModal(dialog);
        });
        control.m_pBNEdit->click();
        QCOMPARE(rowTexts(control, 0).at(0), QStringLiteral("0x100s"));
    }

    // Out of range: the warning, then the same dialog again with what was
    // typed; the entry changes only when values fit.
    void ranges_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("msk");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("message"); // empty: accepted
        // For standard format 0x7FF is the largest identifier accepted, and 0x800 is one past it.
        QTest::newRow("standard 0x7FF") << "0x7FF"
                                        << "0x7FF" << 0 << "";
        QTest::newRow("standard 0x800") << "0x800"
                                        << "0x7FF" << 0 << "id exceed the range!";
        QTest::newRow("extended 0x1FFFFFFF") << "0x1FFFFFFF"
                                             << "0x0" << 1 << "";
        // Messages beginning "CAN ID" come from the identifier row itself while the dialog is
        // still open. The other messages follow OK and reopen the dialog.
        QTest::newRow("extended 0x20000000")
            << "0x20000000"
            << "0x0" << 1 << "CAN ID Must between 0x000~0x1FFFFFFF,0x20000000 is invalid";
        // The identifier fits, but a mask wider than 11 bits is refused in standard format.
        QTest::newRow("standard mask too wide") << "0x100"
                                                << "0x1FFFFFFF" << 0 << "msk exceed the range!";
        // Switching a 29-bit identifier to standard makes it out of range even though the text is
        // unchanged.
        QTest::newRow("extended turned standard") << "0x18A0C805"
                                                  << "0x0" << 0 << "id exceed the range!";
        // A value past 32 bits gets the row's own message rather than being cut to 32 bits, where
        // 0x100000000 would become 0.
        QTest::newRow("past 32 bits") << "0x100000000"
                                      << "0x0" << 1 << "CAN ID Must between 0x000~0x1FFFFFFF,0x100000000 is invalid";
    }
    void ranges()
    {
        QFETCH(QString, id);
        QFETCH(QString, msk);
        QFETCH(int, format);
        QFETCH(QString, message);
        TMsgCatcher catcher;
        TFilterControl control;
        control.initial(setOf(1));
        control.m_pTVView->setCurrentIndex(control.model()->index(0, 0));
        if (message.isEmpty()) {
            onNextModal(answer(id, msk, format, 0));
            control.m_pBNEdit->click();
            QVERIFY(catcher.errors.isEmpty());
            // An accepted edit stores the hex value of the typed text and the chosen format flag.
            QCOMPARE(control.getPssProperty().entries[0]->id, id.toUInt(nullptr, 16));
            QCOMPARE(bool(control.getPssProperty().entries[0]->format), format == 1);
            return;
        }
        // Collects the texts of the dialog still open, or of the reopened one, to show that what
        // was typed is offered again.
        QStringList reopened;
        auto readAndClose = [&](QWidget* dialog) {
            for (QLineEdit* row : textRows(dialog))
                reopened << row->text();
            rejectModal(dialog);
        };
        if (message.startsWith("CAN ID")) {
            // The row itself refuses: the dialog stays open.
            onNextModal([&](QWidget* dialog) {
                answer(id, msk, format, 0)(dialog);
                QVERIFY(dialog->isVisible());
                readAndClose(dialog);
            });
        } else {
            // The first modal gets the bad values; after the warning, the second modal is read and
            // cancelled.
            onEachModal({answer(id, msk, format, 0), readAndClose});
        }
        control.m_pBNEdit->click();
        QCOMPARE(catcher.errors, QStringList{message});
        QCOMPARE(reopened, (QStringList{id, msk}));
        // After the cancel the entry is still the one setOf built.
        QCOMPARE(rowTexts(control, 0), (QStringList{"0x100s", "0x7FFs", "list mode"}));
    }

    void withoutCurrentRow()
    {
        TMsgCatcher catcher;
        TFilterControl control;
        control.m_pBNEdit->click();
        control.m_pBNDel->click();
        control.m_pBNMoveUp->click();
        control.m_pBNMoveDown->click();
        // Edit and Delete warn in that order; the move buttons do nothing and send no message.
        QCOMPARE(catcher.errors,
                 (QStringList{"please select edit target first!", "please select delete target first!"}));
    }

    void deleteMakesNeighbourCurrent_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("shown");
        // Removing the last of five rows makes the new last row current (row 3, "0x103s").
        // Removing row 1 makes the row that moves up into place current (row 1, formerly row 2,
        // "0x102s").
        QTest::newRow("last of five") << 4 << 3 << "0x103s";
        QTest::newRow("row 1 of five") << 1 << 1 << "0x102s";
    }
    void deleteMakesNeighbourCurrent()
    {
        QFETCH(int, removed);
        QFETCH(int, current);
        QFETCH(QString, shown);
        TFilterControl control;
        control.initial(setOf(5));
        control.m_pTVView->setCurrentIndex(control.model()->index(removed, 0));
        // The Delete key on the view removes the current row.
        QTest::keyClick(control.m_pTVView, Qt::Key_Delete);
        QCOMPARE(control.model()->rowCount(), 4);
        QCOMPARE(currentRow(control), current);
        QCOMPARE(rowTexts(control, current).at(0), shown);
    }

    void moves()
    {
        TFilterControl control;
        control.initial(setOf(3));
        control.m_pTVView->setCurrentIndex(control.model()->index(0, 0));
        // Moving up at row 0 leaves the order and the current row as they are.
        control.m_pBNMoveUp->click();
        QCOMPARE(currentRow(control), 0);
        // Moving down swaps with the next row and the current row follows the entry, giving
        // [0x101, 0x100, 0x102] with row 1 current.
        control.m_pBNMoveDown->click();
        QCOMPARE(currentRow(control), 1);
        QCOMPARE(rowTexts(control, 1).at(0), QStringLiteral("0x100s"));
        QCOMPARE(rowTexts(control, 0).at(0), QStringLiteral("0x101s"));
        control.m_pBNMoveDown->click();
        // The first of these clicks moves the entry to row 2; the second, at the last row, leaves
        // it there.
        control.m_pBNMoveDown->click();
        QCOMPARE(currentRow(control), 2);
        QCOMPARE(rowTexts(control, 2).at(0), QStringLiteral("0x100s"));
        // Moving up gives [0x101, 0x100, 0x102] again, with row 1 current.
        control.m_pBNMoveUp->click();
        QCOMPARE(currentRow(control), 1);
        QCOMPARE(rowTexts(control, 1).at(0), QStringLiteral("0x100s"));
    }

    void editsheetForwards()
    {
        TFilterEditsheet sheet;
        // The editsheet passes initial, freshDisplay and getPssProperty through to its filter
        // control: method 2 with two entries, then an empty set with method 1 replaces both.
        sheet.initial(setOf(2, 2));
        QCOMPARE(sheet.getPssProperty().method, 2u);
        QCOMPARE(sheet.getPssProperty().entries.size(), 2);
        sheet.freshDisplay(setOf(0, 1));
        QCOMPARE(sheet.getPssProperty().entries.size(), 0);
        QCOMPARE(sheet.getPssProperty().method, 1u);
    }
};

int main(int argc, char** argv)
{
    return runWithProgramKind<TstFilterControl>(argc, argv, 6);
}

#include "tst_filtercontrol.moc"
