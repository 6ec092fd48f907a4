// The identifier pass dialog: its rows and editors, the refusal of repeated
// rows and of identifiers their format cannot carry, and the two options it
// writes only when accepted.

#include "dialogtestutil.h"
#include "msgcatcher.h"

#include <bexwall/canidkey.h>
#include <bexwall/canidpassdialog.h>

#include <QSignalSpy>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_CANidPassDialog;

namespace {

// Key of one dialog row, built by the same function that keys the options hash; transmitted picks
// the direction.
unsigned long long keyOf(quint32 id, bool extended, int channel, bool transmitted)
{
    return formatCANidWithDrctAndChannelAndType(id, extended, unsigned(channel),
                                                transmitted ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX);
}

// Display texts of every column of one row, in column order.
QStringList rowTexts(TTMdataID const* model, int row)
{
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->index(row, c).data().toString();
    return texts;
}

// Commits an editor's value to a cell through the view's delegate.
void editCell(TCANidPassDialog& dialog, int row, int column, std::function<void(QWidget*)> const& type)
{
    QModelIndex const index = dialog.model()->index(row, column);
    QAbstractItemDelegate* delegate = dialog.m_pTVdata->itemDelegate();
    QWidget* editor = delegate->createEditor(dialog.m_pTVdata->viewport(), QStyleOptionViewItem(), index);
    QVERIFY(editor);
    // setEditorData runs first, so the editor starts from the cell's current value. type then
    // changes it, and setModelData hands it to the model, which may refuse it.
    delegate->setEditorData(editor, index);
    type(editor);
    delegate->setModelData(editor, dialog.model(), index);
    delete editor;
}

// Column 0 holds the identifier, and its editor is a line edit.
void typeId(TCANidPassDialog& dialog, int row, QString const& text)
{
    editCell(dialog, row, 0, [&](QWidget* editor) { static_cast<QLineEdit*>(editor)->setText(text); });
}

} // namespace

class TstCANidPassDialog : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndHeaders()
    {
        TOptionHash options;
        options.insert(keyOf(0x7E0, false, 0, false), RCANidOption(Qt::red, false));
        EDispType disp = DISP_ONLY_UPPER_ITEM;
        EPlusErrpack errpack = ERRPACK_NONE;
        // The first argument is 2 here, and channelEditor shows the channel editor offering two
        // entries.
        TCANidPassDialog dialog(2, options, disp, errpack, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("CAN ID Pass setting dialog"));
        TTMdataID const* model = dialog.model();
        QCOMPARE(model->columnCount(), 6);
        // Channel 0 shows as CAN 1 and received as recv. The colour column shows no text but
        // paints its background. An option created with false shows invalid and is unchecked.
        QCOMPARE(rowTexts(model, 0), (QStringList{"0x000007E0", "standard", "CAN 1", "recv", "", "invalid"}));
        QCOMPARE(model->index(0, 4).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(model->index(0, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QStringList headers;
        for (int c = 0; c < 6; ++c)
            headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers, (QStringList{"CAN ID", "FORMAT", "CAN CHANNEL", "DRCT", "DATA COLOR", "VALID SETTTING"}));
        // Column 6 lies past the last column and gives an invalid header; vertical headers number
        // rows from 1.
        QVERIFY(!model->headerData(6, Qt::Horizontal, Qt::DisplayRole).isValid());
        QCOMPARE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).toInt(), 1);
        // The validity column is toggled through its check box and is not edited as text, while
        // the identifier column is editable.
        QVERIFY(model->flags(model->index(0, 5)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(model->flags(model->index(0, 5)) & Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);

        QSet<unsigned long long> keys{keyOf(0x100, true, 1, true)};
        // A model built from a key set alone has only the four key columns. Extended shows as
        // extend, transmit as trst, and channel 1 as CAN 2.
        TTMdataID keysOnly(keys, dialog.m_pTVdata);
        QCOMPARE(keysOnly.columnCount(), 4);
        QCOMPARE(rowTexts(&keysOnly, 0), (QStringList{"0x00000100", "extend", "CAN 2", "trst"}));
    }

    void optionBoxes_data()
    {
        QTest::addColumn<int>("disp");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2") << 2 << "Plus CH2 id";
        // The display box lists four modes with item data 0 to 3. A value outside them, such as 7,
        // selects Only Upper Item.
        QTest::newRow("7 unknown") << 7 << "Only Upper Item";
    }
    void optionBoxes()
    {
        QFETCH(int, disp);
        QFETCH(QString, shown);
        EDispType dispType = EDispType(disp);
        EPlusErrpack errpack = ERRPACK_PLUS_ALL;
        TCANidPassDialog dialog(2, TOptionHash(), dispType, errpack, nullptr);
        QStringList items;
        for (int i = 0; i < dialog.m_pCBDisplay->count(); ++i)
            items << dialog.m_pCBDisplay->itemText(i) + "=" + dialog.m_pCBDisplay->itemData(i).toString();
        QCOMPARE(items, (QStringList{"Only Upper Item=0", "Plus CH1 id=1", "Plus CH2 id=2", "Plus All id=3"}));
        QCOMPARE(dialog.m_pCBDisplay->currentText(), shown);
        // ERRPACK_PLUS_ALL, passed in by reference, selects Plus All errpack in the second box.
        QCOMPARE(dialog.m_pCBVslErrpack->currentText(), QStringLiteral("Plus All errpack"));
    }

    void okWritesOptionsCancelDoesNot_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    // disp and errpack are held by reference and written only when OK is accepted. Index 1 of the
    // display box becomes DISP_PLUS_CH0_ID and index 2 of the errpack box ERRPACK_PLUS_CH1. Cancel
    // leaves both values as given.
    void okWritesOptionsCancelDoesNot()
    {
        QFETCH(bool, accept);
        TOptionHash options;
        options.insert(keyOf(0x123, false, 0, false), RCANidOption(Qt::blue, true));
        EDispType disp = DISP_PLUS_ALL_ID;
        EPlusErrpack errpack = ERRPACK_NONE;
        TCANidPassDialog dialog(2, options, disp, errpack, nullptr);
        dialog.m_pCBDisplay->setCurrentIndex(1);
        dialog.m_pCBVslErrpack->setCurrentIndex(2);
        // Add appends a row with identifier 0, extended, which does not clash with 0x123 standard,
        // so an accepted result holds two options.
        dialog.m_pBNAdd->click();
        dialog.show();
        if (accept)
            pressOk(&dialog);
        else
            dialog.reject();
        QCOMPARE(disp, accept ? DISP_PLUS_CH0_ID : DISP_PLUS_ALL_ID);
        QCOMPARE(errpack, accept ? ERRPACK_PLUS_CH1 : ERRPACK_NONE);
        if (accept)
            QCOMPARE(dialog.result().size(), 2);
    }

    // Two rows of one key stop OK with the later row named; a different
    // direction lets it pass, and so does another format.
    void repeatedRows()
    {
        TMsgCatcher catcher;
        EDispType disp = DISP_PLUS_ALL_ID;
        EPlusErrpack errpack = ERRPACK_NONE;
        TCANidPassDialog dialog(2, TOptionHash(), disp, errpack, nullptr);
        dialog.m_pBNAdd->click();
        dialog.m_pBNAdd->click();
        typeId(dialog, 0, "0x100");
        typeId(dialog, 1, "0x100");
        // After two adds, the current row is the one added last.
        QCOMPARE(dialog.m_pTVdata->currentIndex().row(), 1);
        dialog.show();
        dialog.m_pCBDisplay->setCurrentIndex(0);
        // OK is refused. The dialog stays visible, the error names the repeated identifier in
        // eight-digit form, and disp keeps its value although the display box was moved to index
        // 0.
        pressOk(&dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(catcher.errors, QStringList{"[ 0x00000100 ] ID REPEATED!"});
        QCOMPARE(disp, DISP_PLUS_ALL_ID);
        // Standard and extended with one identifier differ.
        editCell(dialog, 1, 1, [](QWidget* editor) { static_cast<QComboBox*>(editor)->setCurrentIndex(1); });
        // Index 1 of the format editor turns row 1 standard, so the two rows' keys now differ and
        // OK closes the dialog.
        QCOMPARE(rowTexts(dialog.model(), 1).at(1), QStringLiteral("standard"));
        pressOk(&dialog);
        QVERIFY(!dialog.isVisible());
        const TOptionHash result = dialog.result();
        QCOMPARE(result.size(), 2);
        QVERIFY(result.contains(keyOf(0x100, true, 0, false)));
        QVERIFY(result.contains(keyOf(0x100, false, 0, false)));
        // Row 0 kept what Add gave it: black and valid.
        QCOMPARE(result.value(keyOf(0x100, true, 0, false)), RCANidOption(Qt::black, true));
    }

    void identifierColumn_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // empty: refused, the former stays
        // Refused forms include a missing prefix, a capital X and, on an extended row, 0x800,
        // while 0x0800 passes. Values above 29 bits are refused on extended rows, and values above
        // 0x7FF on standard rows.
        QTest::newRow("0x0800 extended") << true << "0x0800"
                                         << "0x00000800";
        QTest::newRow("0x800 pattern") << true << "0x800"
                                       << "";
        QTest::newRow("7E0 no prefix") << true << "7E0"
                                       << "";
        QTest::newRow("0X7E0 capital") << true << "0X7E0"
                                       << "";
        QTest::newRow("0x20000000") << true << "0x20000000"
                                    << "";
        QTest::newRow("0x1FFFFFFF extended") << true << "0x1FFFFFFF"
                                             << "0x1FFFFFFF";
        QTest::newRow("0x7FF standard") << false << "0x7FF"
                                        << "0x000007FF";
        QTest::newRow("0x0800 standard") << false << "0x0800"
                                         << "";
        QTest::newRow("0x1FFFFFFF standard") << false << "0x1FFFFFFF"
                                             << "";
    }
    void identifierColumn()
    {
        QFETCH(bool, extended);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TMsgCatcher catcher;
        TOptionHash options;
        options.insert(keyOf(0x123, extended, 0, false), RCANidOption(Qt::black, true));
        EDispType disp = DISP_PLUS_ALL_ID;
        EPlusErrpack errpack = ERRPACK_NONE;
        TCANidPassDialog dialog(2, options, disp, errpack, nullptr);
        typeId(dialog, 0, typed);
        // A refused entry leaves the former 0x123 in the row and reports one error. An accepted
        // one is shown padded to eight hex digits.
        QCOMPARE(rowTexts(dialog.model(), 0).at(0), shown.isEmpty() ? QStringLiteral("0x00000123") : shown);
        QCOMPARE(catcher.errors, shown.isEmpty() ? QStringList{"ID is invalid!"} : QStringList());
    }

    // A row turning standard keeps its format while its identifier is too
    // large for it.
    void rowTurningStandard()
    {
        TMsgCatcher catcher;
        TOptionHash options;
        options.insert(keyOf(0x18A0C805, true, 0, false), RCANidOption(Qt::black, true));
        EDispType disp = DISP_PLUS_ALL_ID;
        EPlusErrpack errpack = ERRPACK_NONE;
        TCANidPassDialog dialog(2, options, disp, errpack, nullptr);
        // Index 1 asks for standard, but 0x18A0C805 needs more than 11 bits. The format therefore
        // stays extend and one error is reported.
        editCell(dialog, 0, 1, [](QWidget* editor) { static_cast<QComboBox*>(editor)->setCurrentIndex(1); });
        QCOMPARE(rowTexts(dialog.model(), 0).at(1), QStringLiteral("extend"));
        QCOMPARE(catcher.errors, QStringList{"ID is invalid!"});
    }

    void setDataReports_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("stored");
        QTest::newRow("id") << 0 << QVariant("0x7E0") << int(Qt::EditRole) << true;
        QTest::newRow("id not hex") << 0 << QVariant("xyz") << int(Qt::EditRole) << false;
        // The row is standard, so 0x800 is above its range and setData refuses it.
        QTest::newRow("id above standard") << 0 << QVariant("0x800") << int(Qt::EditRole) << false;
        // The identifier column accepts only EditRole, and the validity column only
        // CheckStateRole.
        QTest::newRow("id as check state") << 0 << QVariant("0x7E0") << int(Qt::CheckStateRole) << false;
        QTest::newRow("channel") << 2 << QVariant(1) << int(Qt::EditRole) << true;
        QTest::newRow("direction") << 3 << QVariant(1) << int(Qt::EditRole) << true;
        QTest::newRow("colour") << 4 << QVariant(QColor(Qt::green)) << int(Qt::EditRole) << true;
        QTest::newRow("valid") << 5 << QVariant(int(Qt::Unchecked)) << int(Qt::CheckStateRole) << true;
        QTest::newRow("valid as text") << 5 << QVariant("x") << int(Qt::EditRole) << false;
    }
    void setDataReports()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(int, role);
        QFETCH(bool, stored);
        TOptionHash options;
        options.insert(keyOf(0x123, false, 0, false), RCANidOption(Qt::black, true));
        EDispType disp = DISP_PLUS_ALL_ID;
        EPlusErrpack errpack = ERRPACK_NONE;
        TCANidPassDialog dialog(2, options, disp, errpack, nullptr);
        TTMdataID* model = dialog.model();
        const QStringList before = rowTexts(model, 0);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // setData returns true only when it stores the value, and exactly then dataChanged is
        // emitted once.
        QCOMPARE(model->setData(model->index(0, column), value, role), stored);
        QCOMPARE(changed.count(), stored ? 1 : 0);
        // A stored colour changes no text, because the colour column shows none. Every other
        // stored value changes some text of the row.
        QCOMPARE(rowTexts(model, 0) != before || column == 4, stored);
        // An invalid index is refused whatever the value and role.
        QVERIFY(!model->setData(QModelIndex(), value, role));
    }

    void addDeleteClear()
    {
        EDispType disp = DISP_PLUS_ALL_ID;
        EPlusErrpack errpack = ERRPACK_NONE;
        TCANidPassDialog dialog(2, TOptionHash(), disp, errpack, nullptr);
        TTMdataID* model = dialog.model();
        // Delete with no rows leaves the model empty.
        dialog.m_pBNDel->click();
        QCOMPARE(model->rowCount(), 0);
        dialog.m_pBNAdd->click();
        QCOMPARE(rowTexts(model, 0), (QStringList{"0x00000000", "extend", "CAN 1", "recv", "", "valid"}));
        QCOMPARE(dialog.m_pTVdata->currentIndex().row(), 0);
        dialog.m_pBNDel->click();
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(!dialog.m_pTVdata->currentIndex().isValid());
        dialog.m_pBNAdd->click();
        dialog.m_pBNAdd->click();
        // Clear removes every row at once.
        dialog.m_pBNClear->click();
        QCOMPARE(model->rowCount(), 0);
        dialog.show();
        // OK on an empty table is accepted and yields an empty result.
        pressOk(&dialog);
        QVERIFY(dialog.result().isEmpty());
    }

    void channelEditor()
    {
        TOptionHash options;
        options.insert(keyOf(0x123, false, 1, true), RCANidOption(Qt::black, true));
        EDispType disp = DISP_PLUS_ALL_ID;
        EPlusErrpack errpack = ERRPACK_NONE;
        TCANidPassDialog dialog(2, options, disp, errpack, nullptr);
        // The row's key is channel 1, transmit, so the channel editor opens on CAN 2 of its two
        // entries. Choosing index 0 moves the row to CAN 1, while the direction editor still shows
        // trst.
        editCell(dialog, 0, 2, [](QWidget* editor) {
            auto* box = static_cast<QComboBox*>(editor);
            QCOMPARE(box->count(), 2);
            QCOMPARE(box->currentText(), QStringLiteral("CAN 2"));
            box->setCurrentIndex(0);
        });
        editCell(dialog, 0, 3, [](QWidget* editor) {
            QCOMPARE(static_cast<QComboBox*>(editor)->currentText(), QStringLiteral("trst"));
        });
        QCOMPARE(rowTexts(dialog.model(), 0).mid(2, 2), (QStringList{"CAN 1", "trst"}));
    }
};

int main(int argc, char** argv)
{
    return runWithProgramKind<TstCANidPassDialog>(argc, argv, 6);
}

#include "tst_canidpassdialog.moc"
