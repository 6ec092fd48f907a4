/*
 * Drives the curve selection dialog and the save option dialog against a model of three curves A,
 * B and C. Each dialog test builds its dialog through dialog(), passing handlings whose callbacks
 * write to m_calls.log and change the model directly. A test can then compare the tree rows, the
 * log and the model after each click. init rebuilds the model and Calls before every test run, and
 * cleanup deletes the dialog before the model, so no dialog outlives the data it was given.
 */
#include <gvxclass/oscdialogs.h>

#include <QHeaderView>
#include <QRadioButton>
#include <QtTest>

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

// Display whose object description is the text it was built with and which has no value
// description; a curve that points at one shows that text in column 1 of its row.
class Described : public TMntdataDisplay
{
public:
    explicit Described(QString const& text)
        : m_text(text)
    {
    }
    QString getValueDescription(double) const override { return QString(); }
    bool hasValueDescription() const override { return false; }
    QString getObjectDescription() const override { return m_text; }

private:
    QString m_text;
};

// What the handlings were called with, and the model at the time.
struct Calls
{
    // The model the callbacks change; init sets it only after Calls has been reset, since the
    // reset clears it.
    TOscData* data = nullptr;
    QStringList log;
    // Returned by chooseEverySecond; choiceHandling sets it to see whether the dialog applies the
    // handling's ticks only on true.
    bool choiceAnswer = true;
    // One display shared by every curve addCurve makes and by curve C in rowsAndButtons; it lives
    // inside the test object's Calls, so its address stays the same across init.
    Described display{QStringLiteral("from 0x123")};
};

// Joins curve names with single spaces, so the model A, B, C reads "A B C" and a whole order fits
// in one comparison.
QString namesOf(QList<RMntdata*> const& curves)
{
    QStringList names;
    for (RMntdata const* curve : curves)
        names << curve->name;
    return names.join(QLatin1Char(' '));
}

// Appends a curve "N" with range 0 to 1 and gives it the shared display, so its row can show "from
// 0x123" once the dialog fills in descriptions.
void addCurve(void* context, QWidget*)
{
    auto* calls = static_cast<Calls*>(context);
    calls->log << QStringLiteral("add");
    calls->data->append(QStringLiteral("N"), 0, 1)->display = &calls->display;
}

// Logs the curve's name together with the model's curve names as they stand during the call, then
// removes the curve. In deleteThenRejectOrAccept the expected log is "delete B from [A C]": when
// the handling runs, the model already lists only A and C.
void deleteCurve(RMntdata const* curve, void* context, QWidget*)
{
    auto* calls = static_cast<Calls*>(context);
    calls->log << QStringLiteral("delete %1 from [%2]").arg(curve->name, namesOf(calls->data->curves()));
    calls->data->remove(const_cast<RMntdata*>(curve));
}

// Appends '*' to the name so a test can see whether the dialog rebuilt the row from the renamed
// curve; a second edit gives "B**".
void editCurve(RMntdata* curve, void* context, QWidget*)
{
    static_cast<Calls*>(context)->log << QStringLiteral("edit ") + curve->name;
    curve->name += QLatin1Char('*');
}

// Records every factor as "name=chosen" before changing it, then chooses only odd positions. For
// A, B, C the result is A off, B on, C off, which is the "A- B+ C-" the choice test expects. The
// return value says whether the dialog should take the new choice.
bool chooseEverySecond(QList<TOscDoselFactor*>* factors, void* context, QWidget*)
{
    auto* calls = static_cast<Calls*>(context);
    QStringList seen;
    for (int i = 0; i < factors->size(); ++i) {
        seen << QStringLiteral("%1=%2").arg(factors->at(i)->curve->name).arg(factors->at(i)->chosen);
        factors->at(i)->chosen = i % 2 == 1;
    }
    calls->log << seen.join(QLatin1Char(' '));
    return calls->choiceAnswer;
}

} // namespace

class TstOscDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsAndButtons();
    void moves_data();
    void moves();
    void untickAndAccept();
    void deleteThenRejectOrAccept_data();
    void deleteThenRejectOrAccept();
    void editRebuildsTheRow();
    void choiceHandling_data();
    void choiceHandling();
    void selectAndUnselectAll();
    void addedRowDescribedLater();
    void closedBeforeTheRefresh();
    void saveOptionUnchanged();
    void saveOptionChoice();
    void forms();

private:
    // Makes the dialog under test and keeps it in m_dialog for cleanup; withChoice decides whether
    // the choice handling is passed, and order is handed on unchanged.
    TOscilloDoselDialog* dialog(bool withChoice = false, bool order = true);
    // Reads the tree's top-level rows as name plus "+" when ticked or "-" when not, e.g. {"A+",
    // "B-", "C+"}.
    QStringList rows() const;
    // First row whose column 0 matches name exactly, or null when none does.
    QTreeWidgetItem* row(QString const& name) const;

    // Owned here; cleanup resets it only after the dialog is deleted.
    std::unique_ptr<TOscData> m_data;
    Calls m_calls;
    // Each handling pairs a callback with &m_calls as its context; init fills all four.
    ROscAddHandling m_add{};
    ROscDelHandling m_del{};
    ROscEditHandling m_edit{};
    ROscDoselHandling m_choice{};
    // Last dialog made; cleanup deletes it, and tests that delete it earlier either set it to null
    // or replace it.
    TOscilloDoselDialog* m_dialog = nullptr;
};

void TstOscDialogs::init()
{
    // Fresh model for each test run, holding curves A, B and C with range 0 to 1.
    m_data = std::make_unique<TOscData>(4, true);
    for (char const* name : {"A", "B", "C"})
        m_data->append(QString::fromLatin1(name), 0, 1);
    // Reset first, then point at the new model; the other order would leave data null.
    m_calls = Calls();
    m_calls.data = m_data.get();
    m_add = {addCurve, &m_calls};
    m_del = {deleteCurve, &m_calls};
    m_edit = {editCurve, &m_calls};
    m_choice = {chooseEverySecond, &m_calls, QStringLiteral("by message")};
}

void TstOscDialogs::cleanup()
{
    // The dialog goes before the model because it was given the model's pointer.
    delete m_dialog;
    m_dialog = nullptr;
    m_data.reset();
}

TOscilloDoselDialog* TstOscDialogs::dialog(bool withChoice, bool order)
{
    m_dialog = new TOscilloDoselDialog(m_data.get(), &m_add, &m_del, &m_edit, withChoice ? &m_choice : nullptr, order);
    return m_dialog;
}

QStringList TstOscDialogs::rows() const
{
    QStringList names;
    QTreeWidget* tree = m_dialog->m_pTWDosel;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        names << item->text(0) + (item->checkState(0) == Qt::Checked ? "+" : "-");
    }
    return names;
}

QTreeWidgetItem* TstOscDialogs::row(QString const& name) const
{
    QList<QTreeWidgetItem*> found = m_dialog->m_pTWDosel->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

void TstOscDialogs::rowsAndButtons()
{
    // B not drawing must show as an unticked row, and C with a display must show its description
    // in column 1.
    m_data->curve(1)->drawing = false;
    m_data->curve(2)->display = &m_calls.display;
    // Without ordering (order false), both move buttons must be disabled.
    TOscilloDoselDialog* d = dialog(false, false);
    QCOMPARE(d->windowTitle(), QStringLiteral("osc item adjust dialog(check means drawing"));
    QCOMPARE(rows(), (QStringList{"A+", "B-", "C+"}));
    QCOMPARE(row("C")->text(1), QStringLiteral("from 0x123"));
    QCOMPARE(row("A")->text(1), QString());
    QCOMPARE(TOscilloDoselDialog::getMntData(row("B")), m_data->curve(1));
    QCOMPARE(row("A")->flags(), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QVERIFY(d->m_pBNAdd->isEnabled() && d->m_pBNDel->isEnabled() && d->m_pBNEdit->isEnabled());
    QVERIFY(!d->m_pBNMoveUp->isEnabled() && !d->m_pBNMoveDown->isEnabled());
    QVERIFY(d->m_pBNDoselOther->isHidden());
    QCOMPARE(d->sizeHint().height(), 300);
    // Expected width is the header's length plus the delete button's width plus 20, with a fixed
    // height of 300.
    QCOMPARE(d->sizeHint().width(), d->m_pTWDosel->header()->length() + d->m_pBNDel->width() + 20);

    delete m_dialog;
    // Without handlings, add, delete and edit are disabled; with order true the move buttons are
    // enabled.
    m_dialog = new TOscilloDoselDialog(m_data.get(), nullptr, nullptr, nullptr, nullptr, true);
    QVERIFY(!m_dialog->m_pBNAdd->isEnabled() && !m_dialog->m_pBNDel->isEnabled());
    QVERIFY(!m_dialog->m_pBNEdit->isEnabled() && m_dialog->m_pBNMoveUp->isEnabled());
}

void TstOscDialogs::moves_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("order");
    QTest::newRow("C up") << "C" << true << "A C B";
    QTest::newRow("A up") << "A" << true << "A B C";
    QTest::newRow("A down") << "A" << false << "B A C";
    QTest::newRow("C down") << "C" << false << "A B C";
    QTest::newRow("none current") << QString() << true << "A B C";
}

void TstOscDialogs::moves()
{
    QFETCH(QString, current);
    QFETCH(bool, up);
    QFETCH(QString, order);
    TOscilloDoselDialog* d = dialog();
    if (!current.isEmpty())
        d->m_pTWDosel->setCurrentItem(row(current));
    QTest::mouseClick(up ? d->m_pBNMoveUp : d->m_pBNMoveDown, Qt::LeftButton);
    QStringList names = rows();
    // Strips the tick marks so only the order is compared.
    names.replaceInStrings(QStringLiteral("+"), QString());
    QCOMPARE(names.join(' '), order);
    if (!current.isEmpty())
        QCOMPARE(d->m_pTWDosel->currentItem(), row(current));
    // Moves reorder only the tree; the model keeps A B C until the dialog is accepted.
    QCOMPARE(namesOf(m_data->curves()), QStringLiteral("A B C"));
}

void TstOscDialogs::untickAndAccept()
{
    TOscilloDoselDialog* d = dialog();
    d->m_pTWDosel->setCurrentItem(row("A"));
    // After A moves down and B is unticked, OK must write both the tree order (B A C) and the
    // ticks into the model, with no handling called.
    d->slotMoveDown();
    row("B")->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(namesOf(m_data->curves()), QStringLiteral("B A C"));
    QCOMPARE(m_data->curve(0)->drawing, false);
    QCOMPARE(m_data->curve(1)->drawing, true);
    QVERIFY(m_calls.log.isEmpty());
}

void TstOscDialogs::deleteThenRejectOrAccept_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("curves");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("reject") << false << "A B C" << QStringList{};
    QTest::newRow("accept") << true << "A C" << QStringList{"delete B from [A C]"};
}

void TstOscDialogs::deleteThenRejectOrAccept()
{
    QFETCH(bool, accept);
    QFETCH(QString, curves);
    QFETCH(QStringList, log);
    TOscilloDoselDialog* d = dialog();
    // Deleting B removes its row at once, while the model keeps B until OK, when the delete
    // handling runs. On Cancel the untick of A is dropped as well, so A, first in both cases,
    // draws only when the dialog was rejected.
    d->m_pTWDosel->setCurrentItem(row("B"));
    row("A")->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(d->m_pBNDel, Qt::LeftButton);
    QCOMPARE(rows(), (QStringList{"A-", "C+"}));
    QCOMPARE(namesOf(m_data->curves()), QStringLiteral("A B C"));
    QTest::mouseClick(d->buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(namesOf(m_data->curves()), curves);
    QCOMPARE(m_calls.log, log);
    QCOMPARE(m_data->curve(0)->drawing, !accept);
}

void TstOscDialogs::editRebuildsTheRow()
{
    TOscilloDoselDialog* d = dialog();
    // Edit with no current row must not call the handling.
    QTest::mouseClick(d->m_pBNEdit, Qt::LeftButton); // no current row
    QVERIFY(m_calls.log.isEmpty());
    QTreeWidgetItem* b = row("B");
    d->m_pTWDosel->setCurrentItem(b);
    QTest::mouseClick(d->m_pBNEdit, Qt::LeftButton);
    QCOMPARE(b->text(0), QStringLiteral("B*"));
    // A double click edits just as the button does, and the same tree item is rebuilt with the new
    // name each time.
    emit d->m_pTWDosel->itemDoubleClicked(b, 0);
    QCOMPARE(m_calls.log, (QStringList{"edit B", "edit B*"}));
    QCOMPARE(b->text(0), QStringLiteral("B**"));
}

void TstOscDialogs::choiceHandling_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("ticks");
    QTest::newRow("changed") << true << QStringList{"A-", "B+", "C-"};
    QTest::newRow("not changed") << false << QStringList{"A+", "B-", "C+"};
}

void TstOscDialogs::choiceHandling()
{
    QFETCH(bool, answer);
    QFETCH(QStringList, ticks);
    m_calls.choiceAnswer = answer;
    // B starts not drawing, so the handling must see "A=1 B=0 C=1"; the rows take its ticks only
    // when it returns true.
    m_data->curve(1)->drawing = false;
    TOscilloDoselDialog* d = dialog(true);
    QVERIFY(!d->m_pBNDoselOther->isHidden());
    QCOMPARE(d->m_pBNDoselOther->text(), QStringLiteral("by message"));
    QTest::mouseClick(d->m_pBNDoselOther, Qt::LeftButton);
    QCOMPARE(m_calls.log, QStringList{"A=1 B=0 C=1"});
    QCOMPARE(rows(), ticks);
}

void TstOscDialogs::selectAndUnselectAll()
{
    TOscilloDoselDialog* d = dialog();
    // Unselect all clears every tick and select all sets every one, whatever the ticks were
    // before.
    QTest::mouseClick(d->m_pBNUnselAll, Qt::LeftButton);
    QCOMPARE(rows(), (QStringList{"A-", "B-", "C-"}));
    QTest::mouseClick(d->m_pBNDoselAll, Qt::LeftButton);
    QCOMPARE(rows(), (QStringList{"A+", "B+", "C+"}));
}

void TstOscDialogs::addedRowDescribedLater()
{
    TOscilloDoselDialog* d = dialog();
    // Two adds give two rows "N" appended after A B C.
    QTest::mouseClick(d->m_pBNAdd, Qt::LeftButton);
    QTest::mouseClick(d->m_pBNAdd, Qt::LeftButton);
    QCOMPARE(rows(), (QStringList{"A+", "B+", "C+", "N+", "N+"}));
    QTreeWidgetItem* added = d->m_pTWDosel->topLevelItem(3);
    // The row is built with its description; blank it to see the refresh.
    added->setText(1, QString());
    QCoreApplication::processEvents();
    QCOMPARE(added->text(1), QStringLiteral("from 0x123"));
    QCOMPARE(d->m_pTWDosel->topLevelItem(0)->text(1), QString());
    // Rejecting keeps the added curves.
    d->reject();
    QCOMPARE(namesOf(m_data->curves()), QStringLiteral("A B C N N"));
}

void TstOscDialogs::closedBeforeTheRefresh()
{
    dialog();
    // slotAdd appends "N" and queues a refresh; deleting the dialog right after must cancel that
    // refresh and its observation of the model.
    m_dialog->slotAdd();
    delete m_dialog;
    m_dialog = nullptr;
    QCoreApplication::processEvents();            // the refresh must not run on the deleted dialog
    m_data->append(QStringLiteral("late"), 0, 1); // nor is the dialog still an observer
    // Five curves: A, B, C, the added "N" and "late".
    QCOMPARE(m_data->getCurveCount(), 5);
}

void TstOscDialogs::saveOptionUnchanged()
{
    TOscilloDataSaveOptionDialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("osc data save option dialog"));
    // The dialog starts with save all checked, which saveOption reports as 0.
    QVERIFY(d.m_pBNSaveAll->isChecked());
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.saveOption(), 0);
}

void TstOscDialogs::saveOptionChoice()
{
    TOscilloDataSaveOptionDialog d;
    QList<QRadioButton*> const buttons{d.m_pBNSaveAll, d.m_pBNSaveCurrent, d.m_pBNSaveBetweenCursor,
                                       d.m_pBNSaveScreenShotToFile, d.m_pBNSaveScreenShotToClipboard};
    d.show();
    // Clicking from the last button back to the first makes every click change the checked button.
    // saveOption must return that button's position in the list.
    for (int id = 4; id >= 0; --id) {
        // On the indicator: the rest of the row is not the button's.
        QTest::mouseClick(buttons.at(id), Qt::LeftButton, Qt::NoModifier, QPoint(8, buttons.at(id)->height() / 2));
        QCOMPARE(d.saveOption(), id);
    }
}

void TstOscDialogs::forms()
{
    QWidget bare;
    Ui::UIOscilloDataSaveOptionDialog save;
    // The raw form leaves the default title "Form" and every radio button unchecked; checking save
    // all is the dialog's own step.
    save.setupUi(&bare);
    QCOMPARE(bare.objectName(), QStringLiteral("UIOscilloDataSaveOptionDialog"));
    QCOMPARE(bare.size(), QSize(411, 196));
    QCOMPARE(bare.windowTitle(), QStringLiteral("Form"));
    QStringList texts;
    for (QRadioButton* b : bare.findChildren<QRadioButton*>()) {
        QVERIFY(!b->isChecked());
        QVERIFY(b->autoExclusive());
        texts << b->text();
    }
    QCOMPARE(texts, (QStringList{"1.save all", "2.save current display", "3.save between cursor",
                                 "4.save screen shot to file", "5.save current shot to clipboard"}));
    QCOMPARE(save.label->text(), QStringLiteral("save option"));

    QWidget named;
    named.setObjectName(QStringLiteral("kept"));
    Ui::UIOscilloDoselDialog dosel;
    // setupUi keeps an object name the widget already has, as "kept" shows, and sets it only on
    // the unnamed widget above.
    dosel.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("kept"));
    QCOMPARE(named.size(), QSize(574, 307));
    QCOMPARE(dosel.m_pTWDosel->columnCount(), 2);
    QCOMPARE(dosel.m_pTWDosel->headerItem()->text(0), QStringLiteral("draw curve"));
    QCOMPARE(dosel.m_pTWDosel->headerItem()->text(1), QStringLiteral("comment"));
    QStringList buttons;
    for (QPushButton* b : {dosel.m_pBNMoveUp, dosel.m_pBNMoveDown, dosel.m_pBNAdd, dosel.m_pBNEdit, dosel.m_pBNDel,
                           dosel.m_pBNDoselAll, dosel.m_pBNUnselAll, dosel.m_pBNDoselOther})
        buttons << b->text();
    QCOMPARE(buttons,
             (QStringList{"Move Up", "Move Down", "Add", "edit", "delete", "select all", "unsel all", "other sel"}));
    QCOMPARE(dosel.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

QTEST_MAIN(TstOscDialogs)
#include "tst_oscdialogs.moc"
