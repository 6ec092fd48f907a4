// The display-format dialog: the choice it opens on for each kind of display
// (also one it does not offer), what OK returns, the enumeration editor and
// its two list buttons, the title, and the list requests.

#include "msgcatcher.h"

#include "../framework/modalhelper.h"

#include <bexwall/dispeditdialog.h>
#include <bexwall/enumeditcontrol.h>
#include <bexwall/enumlsteditview.h>
#include <bexwall/enumoneseldialog.h>

#include <gvxclass/enumgrouping.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace NS_CANDriver;
using NS_UTLib::TTextDisplay;
using NS_UTLib::N_TextDisplay::REnumProperty;
using NS_UTLib::N_TextDisplay::RValData;

namespace {

// Builds a property with two entries keyed 0 and 1 plus a default text; the enumeration cases
// check these texts, for example key 1 must read back as "R" and the default as "none".
REnumProperty gear()
{
    REnumProperty property;
    property.name = "GEAR";
    property.defaultText = "none";
    property.entries.insert(0, new RValData(0, "P"));
    property.entries.insert(1, new RValData(1, "R"));
    return property;
}

// -1 stands for no display.
TTextDisplay* displayOf(int kind)
{
    // A negative kind gives null, so the dialog opens with no display. Kind 3 is built directly so
    // that it carries the gear entries. Every other kind comes from makeInst with an empty string.
    if (kind < 0)
        return nullptr;
    if (kind == 3)
        return new NS_UTLib::TTextDisplay_enum(gear());
    return TTextDisplay::makeInst(kind, QString());
}

// Counts the rows in the enumeration editor's table model, which shows whether the dialog loaded
// entries from the display it was given.
int rowsOf(TDispEditDialog const& dialog)
{
    return dialog.enumEditor()->table()->model()->rowCount();
}

// Picks a combo entry by its visible text. A failed QVERIFY returns only from this helper, so the
// calling test records the failure but keeps running.
void choose(TDispEditDialog& dialog, QString const& text)
{
    int const position = dialog.m_pCBDispType->findText(text);
    QVERIFY(position >= 0);
    dialog.m_pCBDispType->setCurrentIndex(position);
}

} // namespace

// QtTest runs each slot once for every row of its matching _data table.
class TestDispEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void opensOnDisplay_data();
    void opensOnDisplay();
    void unofferedKindDroppedOnlyByChoice_data();
    void unofferedKindDroppedOnlyByChoice();
    void enumControls_data();
    void enumControls();
    void title_data();
    void title();
    void enumEditsStayInDialog();
    void emptyEnumResult();
    void saveToList_data();
    void saveToList();
    void loadFromList();

private:
    // Tests clear its errors or all list before an action, compare it afterwards, and set
    // confirmAnswer to script the reply to a question.
    TMsgCatcher m_msgs;
};

void TestDispEditDialog::opensOnDisplay_data()
{
    // Columns: the kind to open on, the combo text expected at start, the kind getResult returns
    // (-1 for null), and the editor row count.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("resultKind");
    QTest::addColumn<int>("enumRows");

    // OK without a change hands back the display the signal had.
    QTest::newRow("none") << -1 << "AUTO" << -1 << 0;
    QTest::newRow("decimal") << 0 << "DEC" << 0 << 0;
    QTest::newRow("hex") << 1 << "HEX" << 1 << 0;
    QTest::newRow("ascii") << 7 << "ASCII" << 7 << 0;
    QTest::newRow("trouble code") << 8 << "PCODE" << 8 << 0;
    // Only the enumeration row expects rows in the editor, two, because gear() has two entries.
    QTest::newRow("enumeration") << 3 << "ENUM" << 3 << 2;
    // Kind 2 opens on its own entry, bin-disp. With that display the combo holds seven entries:
    // the six texts used in enumControls plus bin-disp.
    QTest::newRow("bit pattern") << 2 << "bin-disp" << 2 << 0;
}

void TestDispEditDialog::opensOnDisplay()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    QFETCH(int, resultKind);
    QFETCH(int, enumRows);

    // The display and the grouping are declared before the dialog, so both outlive it; the dialog
    // only gets raw pointers.
    std::unique_ptr<TTextDisplay> display(displayOf(kind));
    NS_GvxClass::TEnumGrouping grouping;
    TDispEditDialog dialog(display.get(), "sig", &grouping);
    QCOMPARE(dialog.m_pCBDispType->currentText(), shown);
    QCOMPARE(rowsOf(dialog), enumRows);
    // Clicking OK without exec still sets the accepted result that the next line checks.
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    std::unique_ptr<TTextDisplay> result(dialog.getResult());
    // A null result maps to -1, matching the "none" row.
    QCOMPARE(result ? result->getDispType() : -1, resultKind);
    if (resultKind == 3) {
        // The kind check above is what lets this static_cast treat the result as an enumeration
        // display.
        auto const* shownEnum = static_cast<NS_UTLib::TTextDisplay_enum const*>(result.get());
        QCOMPARE(shownEnum->getEnumProperty().entries.value(1)->text, QString("R"));
        QCOMPARE(shownEnum->getEnumProperty().defaultText, QString("none"));
    }
}

void TestDispEditDialog::unofferedKindDroppedOnlyByChoice_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("resultKind");

    QTest::newRow("hex") << "HEX" << 1;
    QTest::newRow("auto") << "AUTO" << -1;
    QTest::newRow("back to its own") << "bin-disp" << 2;
}

void TestDispEditDialog::unofferedKindDroppedOnlyByChoice()
{
    QFETCH(QString, choice);
    QFETCH(int, resultKind);

    NS_UTLib::TTextDisplay_bin display;
    TDispEditDialog dialog(&display, QString(), nullptr);
    QCOMPARE(dialog.m_pCBDispType->count(), 7);
    // Moving to DEC first means the final choice is a real change. Picking bin-disp again after
    // leaving it must still give kind 2, so leaving the entry does not remove it.
    choose(dialog, "DEC");
    choose(dialog, choice);
    // No OK click; getResult reflects the current combo choice directly.
    std::unique_ptr<TTextDisplay> result(dialog.getResult());
    QCOMPARE(result ? result->getDispType() : -1, resultKind);
}

void TestDispEditDialog::enumControls_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("withList");
    QTest::addColumn<bool>("editor");
    QTest::addColumn<bool>("buttons");

    // Each of the five non-enum choices, with a grouping present, must disable the editor and both
    // list buttons.
    for (QString const& text : {"AUTO", "DEC", "HEX", "ASCII", "PCODE"})
        QTest::newRow(qPrintable(text)) << text << true << false << false;
    QTest::newRow("ENUM") << "ENUM" << true << true << true;
    // Without a grouping, ENUM enables the editor but leaves load and save disabled.
    QTest::newRow("ENUM without a list") << "ENUM" << false << true << false;
}

void TestDispEditDialog::enumControls()
{
    QFETCH(QString, choice);
    QFETCH(bool, withList);
    QFETCH(bool, editor);
    QFETCH(bool, buttons);

    NS_GvxClass::TEnumGrouping grouping;
    NS_UTLib::TTextDisplay_enum display(gear());
    TDispEditDialog dialog(&display, QString(), withList ? &grouping : nullptr);
    // The display is already an enumeration, so stepping through HEX makes every final choice,
    // ENUM included, arrive as a change.
    choose(dialog, "HEX");
    choose(dialog, choice);
    QCOMPARE(dialog.enumEditor()->isEnabled(), editor);
    QCOMPARE(dialog.m_pBNLoadFromEnumGrouping->isEnabled(), buttons);
    QCOMPARE(dialog.m_pBNCsavToEnumGrouping->isEnabled(), buttons);
}

void TestDispEditDialog::title_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");

    QTest::newRow("no name") << ""
                             << "display text edit dialog";
    QTest::newRow("name") << "EngSpeed"
                          << "display text edit dialog --- EngSpeed";
}

void TestDispEditDialog::title()
{
    QFETCH(QString, name);
    QFETCH(QString, title);

    // The " --- name" suffix appears only when the name is non-empty.
    TDispEditDialog dialog(nullptr, name, nullptr);
    QCOMPARE(dialog.windowTitle(), title);
}

void TestDispEditDialog::enumEditsStayInDialog()
{
    NS_UTLib::TTextDisplay_enum display(gear());
    TDispEditDialog dialog(&display, QString(), nullptr);
    // Adds a row in the editor. The result then has three entries while the passed display keeps
    // two, so the dialog edits its own copy.
    dialog.enumEditor()->table()->add();
    std::unique_ptr<TTextDisplay> result(dialog.getResult());
    auto const& edited = static_cast<NS_UTLib::TTextDisplay_enum const*>(result.get())->getEnumProperty();
    QCOMPARE(edited.entries.size(), 3);
    QCOMPARE(display.getEnumProperty().entries.size(), 2);
}

void TestDispEditDialog::emptyEnumResult()
{
    // With no display the editor starts empty. Choosing ENUM must still return an enumeration
    // display, with an empty property rather than null.
    TDispEditDialog dialog(nullptr, QString(), nullptr);
    QCOMPARE(rowsOf(dialog), 0);
    choose(dialog, "ENUM");
    std::unique_ptr<TTextDisplay> result(dialog.getResult());
    QVERIFY(result);
    QCOMPARE(result->getDispType(), 3);
    QVERIFY(static_cast<NS_UTLib::TTextDisplay_enum const*>(result.get())->getEnumProperty().isEmpty());
}

void TestDispEditDialog::saveToList_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<int>("requests");

    // With no display the table is empty, so pressing save reports the error and sends no request.
    // With gear, one request carries both entries.
    QTest::newRow("empty") << true << QStringList({"enum items has no any content!"}) << 0;
    QTest::newRow("entries") << false << QStringList() << 1;
}

void TestDispEditDialog::saveToList()
{
    QFETCH(bool, empty);
    QFETCH(QStringList, errors);
    QFETCH(int, requests);

    NS_GvxClass::TEnumGrouping grouping;
    NS_UTLib::TTextDisplay_enum display(gear());
    TDispEditDialog dialog(empty ? nullptr : &display, QString(), &grouping);
    choose(dialog, "ENUM");
    QList<int> sizes;
    // Using this as the context ties the connection's lifetime to the test object. The lambda
    // records the entry count of each request.
    connect(&dialog, &TDispEditDialog::sgnlAddEnumPropertyRequest, this,
            [&sizes](REnumProperty const& property) { sizes << property.entries.size(); });
    m_msgs.errors.clear();
    dialog.m_pBNCsavToEnumGrouping->click();
    QCOMPARE(m_msgs.errors, errors);
    QCOMPARE(sizes, requests ? QList<int>({2}) : QList<int>());
    // In both cases the grouping stays empty: the dialog only emits the request and does not
    // insert the property itself.
    QCOMPARE(grouping.values().size(), 0);
}

void TestDispEditDialog::loadFromList()
{
    NS_GvxClass::TEnumGrouping grouping;
    auto* stored = new REnumProperty(gear());
    grouping.insert(stored);
    TDispEditDialog dialog(nullptr, QString(), &grouping);
    choose(dialog, "ENUM");
    // This must be registered before the click. The checks right after the click already see the
    // loaded rows, so the picker is handled while the click runs.
    onNextModal([](QWidget* w) {
        auto* choice = qobject_cast<TEnumOneselDialog*>(w);
        QVERIFY(choice);
        auto* list = choice->m_pEnumLstEditView->m_pLVEnumLstEdit;
        // Makes row 0, the only stored property, current and selected before OK.
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        choice->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    dialog.m_pBNLoadFromEnumGrouping->click();
    QCOMPARE(rowsOf(dialog), 2);
    QCOMPARE(dialog.enumEditor()->m_pLEName->text(), QString("GEAR"));
    // After adding a row in the editor, the grouping still holds the same pointer and its property
    // keeps two entries, so loading copied the entries.
    dialog.enumEditor()->table()->add();
    QCOMPARE(grouping.values(), QList<REnumProperty*>({stored}));
    QCOMPARE(stored->entries.size(), 2);
}

QTEST_MAIN(TestDispEditDialog)
#include "tst_dispeditdialog.moc"
