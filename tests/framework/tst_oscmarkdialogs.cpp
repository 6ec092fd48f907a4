// The mark and delta dialogs of the oscilloscope: the edit dialogs write
// their record only on OK, the overviews work on copies and write them back
// only on OK, the rows' texts, icons and colours, the jumps, the marks a
// delta edit dialog adds at once, and the same dialogs opened by the canvas.

#include <gvxclass/mntsgnlview.h>
#include <gvxclass/oscmarkdialogs.h>

#include <QSignalSpy>
#include <QtTest>

#include "catchapp.h"
#include "modalhelper.h"

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

// Answers the confirmation boxes from a script instead of showing them.
class TAskApp : public TCatchApp
{
public:
    using TCatchApp::showCfmMsg;
    using TCatchApp::TCatchApp;

    // Records each question in order and returns the scripted reply, so a test can check what was
    // asked and choose Yes or No without any box blocking the run.
    bool showCfmMsg(QString const& message, QWidget*) override
    {
        questions << message;
        return answer;
    }

    // Every question asked since the last init(), oldest first; a test reads its size to count how
    // many confirmations were requested.
    QStringList questions;
    // The scripted reply; false stands for No, and init() resets it before each test function.
    bool answer = false;
};

// The cast is valid only because main() constructs a TAskApp as the application object.
TAskApp* app()
{
    return static_cast<TAskApp*>(TApplication::inst());
}

// Exact text of the question the dialogs and the canvas pass to showCfmMsg when a mark already
// sits at the chosen index; tests compare against it character for character.
QString const kExists = QStringLiteral("at this index,mark has existed,would you like to add new one?");
QColor const kCurve(Qt::darkGreen);

// One curve "speed" over `samples` steps 1 ms apart (the first at 1 ms),
// value 0.5 x step, a stopped recording; the canvas over it.
struct RFixture
{
    // The curve is registered and given to the canvas before recording starts. In each step
    // update() sets the value before forward() records it, so step i holds 0.5 i at (i+1) ms; for
    // example, step 10 holds 5 at 11 ms.
    explicit RFixture(int samples = 40, int capacity = 65530)
        : data(capacity, true)
    {
        curve = data.append(QStringLiteral("speed"), 0, 100);
        curve->color = kCurve;
        canvas.init(&data);
        canvas.resize(640, 400);
        canvas.setMntdataCRT(curve);
        data.start();
        canvas.start();
        for (int i = 0; i < samples; ++i) {
            curve->update(0.5 * i);
            data.forward(quint64(i + 1) * 1000);
            canvas.forward();
        }
        data.stop();
        canvas.stop();
    }
    // Marks "index:comment", in order.
    QString marks() const
    {
        QStringList shown;
        for (RMark const& mark : curve->marks)
            shown << QStringLiteral("%1:%2").arg(mark.index).arg(mark.comment);
        return shown.join(QLatin1Char(' '));
    }
    // Passes the index as both constructor arguments, which matches an unwrapped recording where a
    // mark's position equals its index (see absoluteNumberAfterOverflow).
    RMark mark(int index, QString const& comment) const
    {
        RMark made(index, index);
        made.comment = comment;
        return made;
    }

    TOscData data;
    RMntdata* curve;
    TMntsgnlView canvas;
};

// The dialogs are reached through the object name buttonBox; press() depends on that child being
// found.
QDialogButtonBox* boxOf(QWidget* dialog)
{
    return dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
}

// Clicks the real standard button, so the dialog's own accept or reject handling runs instead of a
// direct accept() call.
void press(QWidget* dialog, QDialogButtonBox::StandardButton button)
{
    QTest::mouseClick(boxOf(dialog)->button(button), Qt::LeftButton);
}

// The next modal dialog gets the comment typed (unless null) and is
// confirmed or cancelled.
void answerNext(bool ok, QString const& comment = QString())
{
    // The handler has to be queued before the call that opens the dialog, because exec() blocks. A
    // null comment leaves the text untouched, whereas an empty string would clear it.
    onNextModal([ok, comment](QWidget* dialog) {
        if (!comment.isNull())
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("m_pTEComment"))->setPlainText(comment);
        press(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
}

} // namespace

class TstOscMarkDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void markEditForm();
    void markEdit_data();
    void markEdit();
    void markOverview_data();
    void markOverview();
    void rows_data();
    void rows();
    void jumps_data();
    void jumps();
    void deltaEditForm();
    void addMark_data();
    void addMark();
    void markUnderOverviewSurvivesCancel();
    void absoluteNumberAfterOverflow();
    void canvasMark_data();
    void canvasMark();
    void canvasExistingMark();
    void canvasDelta();
    void canvasOverviewJump_data();
    void canvasOverviewJump();
};

// Runs before each test function; clearing the recorded questions and restoring the No reply keeps
// the counts in one test from leaking into the next.
void TstOscMarkDialogs::init()
{
    app()->take();
    app()->questions.clear();
    app()->answer = false;
}

// Checks the form shown for a default RMark: X and Y shown, comment hidden, original colour
// chosen, and the colour picker black with no label.
void TstOscMarkDialogs::markEditForm()
{
    RFixture f;
    RMark mark;
    TOscilloDataMarkEditDialog dialog(&mark, f.curve);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("edit data mark[speed]"));
    QCOMPARE(dialog.widget->getTitle(), dialog.windowTitle());
    QCOMPARE(dialog.m_pBNColorOriginal->text(), QStringLiteral(" original line color"));
    QCOMPARE(dialog.m_pBNColorUserdef->text(), QStringLiteral("coustumize color"));
    QVERIFY(dialog.m_pBNVslValX->isChecked() && dialog.m_pBNVslValY->isChecked());
    QVERIFY(!dialog.m_pBNVslComment->isChecked());
    QVERIFY(dialog.m_pBNColorOriginal->isChecked());
    QCOMPARE(dialog.m_pBNVslColorDialog->getColor(), QColor(Qt::black));
    QCOMPARE(dialog.m_pBNVslColorDialog->text(), QString());
    QCOMPARE(dialog.size(), QSize(794, 446));
}

// mode indexes the four radio buttons in the order markEdit builds them: 0 original, 1 lighter, 2
// darker, 3 user-defined. checkedMode is the button expected on opening; the stored columns hold
// the record after the dialog closes.
void TstOscMarkDialogs::markEdit_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ownCurveColour");
    QTest::addColumn<int>("chooseMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("checkedMode");
    QTest::addColumn<int>("storedMode");
    QTest::addColumn<QString>("storedComment");
    QTest::addColumn<QColor>("storedColour");
    QColor const black(Qt::black);
    // chooseMode -1 leaves the buttons as shown.
    QTest::newRow("blank comment stored empty") << 0 << false << -1 << " \n\t \n " << true << 0 << 0 << "" << black;
    QTest::newRow("comment trimmed") << 0 << false << -1 << "  peak\n" << true << 0 << 0 << "peak" << black;
    QTest::newRow("own colour never given: black") << 1 << false << 3 << "" << true << 1 << 3 << "" << black;
    QTest::newRow("own colour of a new mark: the curve's") << 0 << true << 3 << "" << true << 0 << 3 << "" << kCurve;
    QTest::newRow("darker") << 3 << false << 2 << "" << true << 3 << 2 << "" << black;
    QTest::newRow("cancel leaves the mark") << 2 << false << 3 << "gone" << false << 2 << 2 << "old" << black;
    // A mode outside 0 to 3 opens with the original button checked. Cancel keeps the 7 in the
    // record, while OK writes the checked button's 0.
    QTest::newRow("edited mode 7 shows the curve's colour, kept on cancel")
        << 7 << false << -1 << "" << false << 0 << 7 << "old" << black;
    QTest::newRow("edited mode 7 rewritten on OK") << 7 << false << -1 << "" << true << 0 << 0 << "" << black;
}

// Each run flips two visibility flags away from their defaults (Y off, comment on). The final
// checks then show whether the dialog wrote its state: vslY stays true only on Cancel, and vslCmmt
// becomes true only on OK.
void TstOscMarkDialogs::markEdit()
{
    QFETCH(int, mode);
    QFETCH(bool, ownCurveColour);
    QFETCH(int, chooseMode);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    RFixture f;
    RMark mark = f.mark(3, QStringLiteral("old"));
    mark.drwColor = mode;
    if (ownCurveColour)
        mark.color = f.curve->color;
    TOscilloDataMarkEditDialog dialog(&mark, f.curve);
    QCOMPARE(dialog.m_pTEComment->toPlainText(), QStringLiteral("old"));
    QList<QRadioButton*> const buttons{dialog.m_pBNColorOriginal, dialog.m_pBNColorLighter, dialog.m_pBNColorDarker,
                                       dialog.m_pBNColorUserdef};
    QFETCH(int, checkedMode);
    QVERIFY(buttons.at(checkedMode)->isChecked());
    // chooseMode -1 skips the click, so the button checked on opening is the one that gets stored.
    if (chooseMode >= 0)
        QTest::mouseClick(buttons.at(chooseMode), Qt::LeftButton);
    dialog.m_pTEComment->setPlainText(typed);
    dialog.m_pBNVslValY->setChecked(false);
    dialog.m_pBNVslComment->setChecked(true);
    // The dialog is shown first so the mouse click reaches a visible button.
    dialog.show();
    press(&dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QTEST(mark.drwColor, "storedMode");
    QTEST(mark.comment, "storedComment");
    QTEST(mark.color, "storedColour");
    QCOMPARE(mark.vslY, !ok);
    QCOMPARE(mark.vslCmmt, ok);
    QVERIFY(mark.vslX);
    // The index is never part of the form, so neither OK nor Cancel may change it.
    QCOMPARE(mark.index, 3);
}

// Each step names a button; a trailing number makes that row current, and without one no row is
// current. rows is what the table shows after all steps, and kept is the curve's marks afterwards.
// For example, deleting then cancelling shows two rows but keeps all three marks, because the
// dialog edits a copy.
void TstOscMarkDialogs::markOverview_data()
{
    QTest::addColumn<int>("marks");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("kept");
    QTest::newRow("empty, OK") << 0 << QStringList{"ok"} << ""
                               << "";
    QTest::newRow("delete the first of three, OK") << 3 << QStringList{"del 0", "ok"} << "2:y 3:z"
                                                   << "2:y 3:z";
    QTest::newRow("delete the first of three, Cancel") << 3 << QStringList{"del 0", "cancel"} << "2:y 3:z"
                                                       << "1:x 2:y 3:z";
    QTest::newRow("Clear, Cancel") << 3 << QStringList{"clear", "cancel"} << ""
                                   << "1:x 2:y 3:z";
    QTest::newRow("Clear, OK") << 3 << QStringList{"clear", "ok"} << ""
                               << "";
    QTest::newRow("an edit, then Cancel") << 3 << QStringList{"edit 1", "cancel"} << "1:x 2:edited 3:z"
                                          << "1:x 2:y 3:z";
    QTest::newRow("an edit, then OK") << 3 << QStringList{"edit 1", "ok"} << "1:x 2:edited 3:z"
                                      << "1:x 2:edited 3:z";
    QTest::newRow("an edit cancelled") << 3 << QStringList{"edit cancelled 2", "ok"} << "1:x 2:y 3:z"
                                       << "1:x 2:y 3:z";
    QTest::newRow("delete and edit without a row") << 3 << QStringList{"del", "edit", "ok"} << "1:x 2:y 3:z"
                                                   << "1:x 2:y 3:z";
}

// Mark k gets index k+1 and comment x, y, z in turn ('x' + k), so with three marks the curve reads
// "1:x 2:y 3:z".
void TstOscMarkDialogs::markOverview()
{
    QFETCH(int, marks);
    QFETCH(QStringList, steps);
    RFixture f;
    for (int k = 0; k < marks; ++k)
        f.curve->marks.append(f.mark(k + 1, QString(QChar('x' + k))));
    TOscilloDataMarkOverviewDialog dialog(f.curve, &f.data);
    dialog.show();
    QCOMPARE(dialog.m_pTWMark->topLevelItemCount(), marks);
    for (QString const& step : steps) {
        QStringList const words = step.split(QLatin1Char(' '));
        // A row is selected only when the last word starts with a digit; "ok", "cancel", "clear"
        // and a bare "del" or "edit" therefore run with no current row.
        bool const withRow = words.last().at(0).isDigit();
        dialog.m_pTWMark->setCurrentItem(withRow ? dialog.m_pTWMark->topLevelItem(words.last().toInt()) : nullptr);
        if (words.first() == "del") {
            QTest::mouseClick(dialog.m_pBNDel, Qt::LeftButton);
        } else if (words.first() == "clear") {
            QTest::mouseClick(dialog.m_pBNClear, Qt::LeftButton);
        } else if (words.first() == "edit") {
            // The mark editor's answer is queued only when a row is selected. With no row, Edit is
            // expected to open nothing, and a dialog left unanswered would block the test.
            if (withRow)
                answerNext(words.at(1) != "cancelled", QStringLiteral("edited"));
            QTest::mouseClick(dialog.m_pBNEdit, Qt::LeftButton);
        } else {
            // Any other step closes the overview: "ok" presses OK and everything else presses
            // Cancel.
            press(&dialog, step == "ok" ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        }
    }
    QStringList rows;
    for (int i = 0; i < dialog.m_pTWMark->topLevelItemCount(); ++i) {
        QTreeWidgetItem const* item = dialog.m_pTWMark->topLevelItem(i);
        // The first column shows index + 1, so subtracting 1 recovers the index (a shown "2" gives
        // "1:x"). Column 3 holds the comment.
        rows << QStringLiteral("%1:%2").arg(item->text(0).toInt() - 1).arg(item->text(3));
    }
    QTEST(rows.join(QLatin1Char(' ')), "rows");
    QTEST(f.marks(), "kept");
}

// Each row builds one record and lists the texts its table row should show and the foreground
// colour of every cell. Mode 3 uses the record's own magenta, and a mode out of range (9) falls
// back to the curve's colour.
void TstOscMarkDialogs::rows_data()
{
    QTest::addColumn<bool>("delta");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QColor>("colour");
    QColor const own(Qt::magenta);
    // Step i lies at (i + 1) ms and holds 0.5 i.
    QTest::newRow("mark on the first sample")
        << false << 0 << 0 << 0 << QStringList{"1", "0.001", "0", "note"} << kCurve;
    // Index 10 shows "11"; step 10 lies at 11 ms, which reads "0.011" s, and holds 0.5 × 10 = 5.
    QTest::newRow("mark, lighter") << false << 10 << 0 << 1 << QStringList{"11", "0.011", "5", "note"}
                                   << kCurve.lighter(150);
    // With only 40 samples held, index 500 has no sample, so x and y both read 0.
    QTest::newRow("mark outside the held samples")
        << false << 500 << 0 << 3 << QStringList{"501", "0", "0", "note"} << own;
    QTest::newRow("mark at a negative index") << false << -4 << 0 << 9 << QStringList{"-3", "0", "0", "note"} << kCurve;
    // A at 4 and B at 20: delta-x = (21 − 5) ms = 0.016 and delta-y = 0.5 × (20 − 4) = 8. Swapping
    // A and B in the next row gives the same positive values.
    QTest::newRow("delta") << true << 4 << 20 << 2 << QStringList{"5", "21", "0.016", "8", "note"}
                           << kCurve.darker(200);
    QTest::newRow("delta, B before A") << true << 20 << 4 << 0 << QStringList{"21", "5", "0.016", "8", "note"}
                                       << kCurve;
    // B at 900 has no sample and counts as 0 time and 0 value, so the differences come from A
    // alone: |0 − 0.005| = 0.005 and |0 − 2| = 2.
    QTest::newRow("delta, B outside the held samples")
        << true << 4 << 900 << 0 << QStringList{"5", "901", "0.005", "2", "note"} << kCurve;
}

void TstOscMarkDialogs::rows()
{
    QFETCH(bool, delta);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, mode);
    QFETCH(QStringList, texts);
    QFETCH(QColor, colour);
    RFixture f;
    // The unique_ptr owns whichever overview is built, so it is destroyed when the test returns;
    // table only borrows that dialog's widget.
    std::unique_ptr<QDialog> dialog;
    QTreeWidget* table;
    if (delta) {
        RDelta record(a, a, b, b);
        record.drwColor = mode;
        record.color = Qt::magenta;
        record.comment = QStringLiteral("note");
        record.vslY = false;
        record.vslCmmt = true;
        f.curve->deltas.append(record);
        auto* overview = new TOscilloDataDeltaOverviewDialog(f.curve, &f.data);
        table = overview->m_pTWDelta;
        dialog.reset(overview);
        QCOMPARE(overview->windowTitle(), QStringLiteral("data delta overview[speed]"));
    } else {
        RMark record = f.mark(a, QStringLiteral("note"));
        record.drwColor = mode;
        record.color = Qt::magenta;
        record.vslY = false;
        record.vslCmmt = true;
        f.curve->marks.append(record);
        auto* overview = new TOscilloDataMarkOverviewDialog(f.curve, &f.data);
        table = overview->m_pTWMark;
        dialog.reset(overview);
        QCOMPARE(overview->windowTitle(), QStringLiteral("data mark overview[speed]"));
    }
    QStringList const headers = delta ? QStringList{"index_a", "index_b", "delta-x", "delta-y", "comment"}
                                      : QStringList{"index", "value-x", "value-y", "comment"};
    QCOMPARE(table->columnCount(), headers.size());
    QTreeWidgetItem const* item = table->topLevelItem(0);
    QStringList shown;
    for (int c = 0; c < headers.size(); ++c) {
        QCOMPARE(table->headerItem()->text(c), headers.at(c));
        QCOMPARE(item->foreground(c), QBrush(colour));
        shown << item->text(c);
    }
    QCOMPARE(shown, texts);
    // Rows are selectable and enabled but not editable in place; changes go through the edit
    // dialogs.
    QCOMPARE(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // Shown x, hidden y, shown comment.
    int const first = headers.size() - 3;
    QImage const sel = QIcon(":menu/res/png/sel_16.png").pixmap(16).toImage();
    QImage const unsel = QIcon(":menu/res/png/unsel_16.png").pixmap(16).toImage();
    // Guards against missing resources; two null images would compare equal and let the icon
    // checks pass without testing anything.
    QVERIFY(!sel.isNull() && !unsel.isNull() && sel != unsel);
    QCOMPARE(item->icon(first).pixmap(16).toImage(), sel);
    QCOMPARE(item->icon(first + 1).pixmap(16).toImage(), unsel);
    QCOMPARE(item->icon(first + 2).pixmap(16).toImage(), sel);
}

// emitted lists the index each signal carried. A delta jumps to the smaller of its two indices: 3
// for (3, 9) and 6 for (30, 6). With no current row nothing is emitted.
void TstOscMarkDialogs::jumps_data()
{
    QTest::addColumn<bool>("delta");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("emitted");
    QTest::newRow("mark, no row") << false << -1 << QList<int>{};
    QTest::newRow("mark, second row") << false << 1 << QList<int>{12};
    QTest::newRow("delta, no row") << true << -1 << QList<int>{};
    QTest::newRow("delta, A first") << true << 0 << QList<int>{3};
    QTest::newRow("delta, B first") << true << 1 << QList<int>{6};
}

void TstOscMarkDialogs::jumps()
{
    QFETCH(bool, delta);
    QFETCH(int, row);
    RFixture f;
    f.curve->marks << f.mark(2, "a") << f.mark(12, "b");
    f.curve->deltas << RDelta(3, 3, 9, 9) << RDelta(30, 30, 6, 6);
    TOscilloDataMarkOverviewDialog marks(f.curve, &f.data);
    TOscilloDataDeltaOverviewDialog deltas(f.curve, &f.data);
    // The cast gives both branches of the conditional the same type.
    QTreeWidget* table = delta ? static_cast<QTreeWidget*>(deltas.m_pTWDelta) : marks.m_pTWMark;
    // The string-based SIGNAL form lets one spy target either class, chosen at run time.
    QSignalSpy spy(delta ? static_cast<QObject*>(&deltas) : &marks,
                   delta ? SIGNAL(sgnlVslDeltaRequest(int)) : SIGNAL(sgnlVslMarkRequest(int)));
    table->setCurrentItem(row < 0 ? nullptr : table->topLevelItem(row));
    QTest::mouseClick(delta ? deltas.m_pBNJmpTo : marks.m_pBNJmpTo, Qt::LeftButton);
    QList<int> emitted;
    for (QList<QVariant> const& call : spy)
        emitted << call.at(0).toInt();
    QTEST(emitted, "emitted");
}

// drwColor 3 must open on the user-defined button. The add-mark buttons use blue text for A and
// red for B when active or inactive, and the same grey for both when disabled.
void TstOscMarkDialogs::deltaEditForm()
{
    RFixture f;
    RDelta delta(1, 1, 5, 5);
    delta.drwColor = 3;
    delta.comment = QStringLiteral("rise");
    TOscilloDataDeltaEditDialog dialog(&delta, f.curve, &f.data);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("edit data delta[speed]"));
    QCOMPARE(dialog.size(), QSize(888, 430));
    QVERIFY(dialog.m_pBNColorUserdef->isChecked());
    QCOMPARE(dialog.m_pTEComment->toPlainText(), QStringLiteral("rise"));
    QPalette const a = dialog.m_pBNAddMarkA->palette();
    QPalette const b = dialog.m_pBNAddMarkB->palette();
    QCOMPARE(a.color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 255));
    QCOMPARE(a.color(QPalette::Inactive, QPalette::ButtonText), QColor(0, 0, 255));
    QCOMPARE(a.color(QPalette::Disabled, QPalette::ButtonText), QColor(120, 120, 120));
    QCOMPARE(b.color(QPalette::Active, QPalette::ButtonText), QColor(255, 0, 0));
    QCOMPARE(b.color(QPalette::Disabled, QPalette::ButtonText), QColor(120, 120, 120));
    // OK writes the dialog's state; the add-mark buttons touch only marks.
    dialog.m_pBNVslDeltaX->setChecked(false);
    dialog.m_pTEComment->setPlainText(QStringLiteral("  fall  "));
    dialog.show();
    press(&dialog, QDialogButtonBox::Ok);
    // Only X was switched off, so Y keeps its default on and the comment its default off. The
    // comment is stored trimmed, and the colour fields pass through unchanged.
    QVERIFY(!delta.vslX && delta.vslY && !delta.vslCmmt);
    QCOMPARE(delta.comment, QStringLiteral("fall"));
    QCOMPARE(delta.drwColor, 3);
    QCOMPARE(delta.color, QColor(Qt::black));
}

// onB picks the add button (A at 2, B at 7); existing puts a mark at 2 first. answer replies to
// the confirmation and editOk closes the mark editor. repaints counts sgnlFrshDisplay, which fires
// once per mark actually added.
void TstOscMarkDialogs::addMark_data()
{
    QTest::addColumn<bool>("onB");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("editOk");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<int>("repaints");
    QTest::addColumn<int>("questions");
    QTest::newRow("a, accepted") << false << false << false << true << "2:added" << 1 << 0;
    // An existing mark and the reply No: the question is asked once, no editor opens, nothing is
    // added and nothing is repainted.
    QTest::newRow("a twice, No adds nothing") << false << true << false << true << "2:first" << 0 << 1;
    QTest::newRow("a twice, Yes gives two") << false << true << true << true << "2:first 2:added" << 1 << 1;
    QTest::newRow("b, then Cancel") << true << false << false << false << "" << 0 << 0;
    QTest::newRow("b, accepted") << true << false << false << true << "7:added" << 1 << 0;
}

void TstOscMarkDialogs::addMark()
{
    QFETCH(bool, onB);
    QFETCH(bool, existing);
    QFETCH(bool, answer);
    QFETCH(bool, editOk);
    RFixture f;
    if (existing)
        f.curve->marks.append(f.mark(2, QStringLiteral("first")));
    RDelta delta(2, 2, 7, 7);
    TOscilloDataDeltaEditDialog dialog(&delta, f.curve, &f.data);
    QSignalSpy repaints(&dialog, &TOscilloDataDeltaEditDialog::sgnlFrshDisplay);
    app()->answer = answer;
    QWidget* editorParent = nullptr;
    // An editor is expected only when no mark exists yet or the reply is Yes; in any other case no
    // modal handler is queued.
    if (!existing || answer) {
        onNextModal([&editorParent, editOk](QWidget* shown) {
            // The editor's parent is captured so the test can check that it opened over the delta
            // dialog.
            editorParent = shown->parentWidget();
            shown->findChild<QPlainTextEdit*>(QStringLiteral("m_pTEComment"))->setPlainText(QStringLiteral("added"));
            press(shown, editOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
    }
    dialog.show();
    QTest::mouseClick(onB ? dialog.m_pBNAddMarkB : dialog.m_pBNAddMarkA, Qt::LeftButton);
    QTEST(f.marks(), "marks");
    QTEST(int(repaints.count()), "repaints");
    QTEST(int(app()->questions.size()), "questions");
    if (!app()->questions.isEmpty())
        QCOMPARE(app()->questions.first(), kExists);
    // The mark editor ran over the delta dialog, on a mark in the curve's
    // colour with the other fields at their defaults.
    QCOMPARE(editorParent, !existing || answer ? &dialog : nullptr);
    // The added mark starts from defaults (mode 0, X and Y shown, comment hidden) in the curve's
    // colour, not from the delta's settings.
    if (!repaints.isEmpty()) {
        RMark const& added = f.curve->marks.last();
        QCOMPARE(added.color, kCurve);
        QVERIFY(added.vslX && added.vslY && !added.vslCmmt);
        QCOMPARE(added.drwColor, 0);
    }
    // The delta dialog itself is never confirmed here, so its record's comment must stay empty
    // whatever happens to the marks.
    QCOMPARE(delta.comment, QString());
}

void TstOscMarkDialogs::markUnderOverviewSurvivesCancel()
{
    RFixture f;
    f.curve->deltas << RDelta(2, 2, 7, 7);
    TOscilloDataDeltaOverviewDialog overview(f.curve, &f.data);
    QSignalSpy repaints(&overview, &TOscilloDataDeltaOverviewDialog::sgnlFrshDisplay);
    overview.show();
    overview.m_pTWDelta->setCurrentItem(overview.m_pTWDelta->topLevelItem(0));
    // The mark editor's answer is queued inside the delta editor's handler, before the click that
    // opens it, because that click blocks until the mark editor closes.
    onEachModal({
        [](QWidget* deltaEditor) {
            // "add mark b" and its mark confirmed, then the delta edit
            // changed and confirmed.
            auto* edit = qobject_cast<TOscilloDataDeltaEditDialog*>(deltaEditor);
            onNextModal([](QWidget* markEditor) { press(markEditor, QDialogButtonBox::Ok); });
            QTest::mouseClick(edit->m_pBNAddMarkB, Qt::LeftButton);
            edit->m_pTEComment->setPlainText(QStringLiteral("changed"));
            press(edit, QDialogButtonBox::Ok);
        },
    });
    QTest::mouseClick(overview.m_pBNEdit, Qt::LeftButton);
    // The overview's table already shows the confirmed delta edit, and one repaint was requested
    // for the added mark.
    QCOMPARE(overview.m_pTWDelta->topLevelItem(0)->text(4), QStringLiteral("changed"));
    QCOMPARE(repaints.count(), 1);
    press(&overview, QDialogButtonBox::Cancel);
    // Cancelling the overview drops its copy of the delta, so the comment stays empty. The mark
    // added through "add mark b" remains, because it went straight to the curve.
    QCOMPARE(f.marks(), QStringLiteral("7:"));
    QCOMPARE(f.curve->deltas.size(), 1);
    QCOMPARE(f.curve->deltas.first().comment, QString());
}

void TstOscMarkDialogs::absoluteNumberAfterOverflow()
{
    // 10 steps into 6 slots: index 0 holds step 4.
    RFixture f(10, 6);
    // Ten steps in six slots: the oldest 10 − 6 = 4 steps are gone, so index i holds step i + 4.
    QCOMPARE(f.data.total(), 10LL);
    QCOMPARE(f.data.capacity(), 6);
    RDelta delta(0, 4, 3, 7);
    TOscilloDataDeltaEditDialog dialog(&delta, f.curve, &f.data);
    answerNext(true);
    // Each added mark records the absolute step: index 0 gives 0 + 4 = 4 and index 3 gives 3 + 4 =
    // 7.
    dialog.doAddMark(0);
    answerNext(true);
    dialog.doAddMark(3);
    QCOMPARE(f.curve->marks.size(), 2);
    QCOMPARE(f.curve->marks.at(0).position, 4LL);
    QCOMPARE(f.curve->marks.at(1).position, 7LL);
    // Without overflow the position is the index.
    RFixture g(10);
    TOscilloDataDeltaEditDialog other(&delta, g.curve, &g.data);
    answerNext(true);
    other.doAddMark(3);
    QCOMPARE(g.curve->marks.first().position, 3LL);
}

// ---- through the canvas

void TstOscMarkDialogs::canvasMark_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void TstOscMarkDialogs::canvasMark()
{
    QFETCH(bool, ok);
    RFixture f;
    // The absolute index under cursor B, where the canvas is expected to place the new mark.
    int const index = f.canvas.axisX().firstIndex + f.canvas.axisX().cursorB;
    QString title;
    onNextModal([ok, &title](QWidget* dialog) {
        title = dialog->windowTitle();
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("m_pTEComment"))->setPlainText(QStringLiteral("at B"));
        press(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
    f.canvas.addMarkToMntdata(MARK_B, f.curve);
    QCOMPARE(title, QStringLiteral("edit data mark[speed]"));
    QCOMPARE(f.marks(), ok ? QStringLiteral("%1:at B").arg(index) : QString());
    if (ok)
        QCOMPARE(f.curve->marks.first().color, kCurve);
    // The curve had no marks, so no confirmation may be asked before the editor opens.
    QVERIFY(app()->questions.isEmpty());
}

void TstOscMarkDialogs::canvasExistingMark()
{
    RFixture f;
    int const index = f.canvas.axisX().firstIndex + f.canvas.axisX().cursorA;
    f.curve->marks.append(f.mark(index, QStringLiteral("first")));
    // No: no dialog, no mark.
    f.canvas.addMarkToMntdata(MARK_A, f.curve);
    QCOMPARE(app()->questions, QStringList{kExists});
    QCOMPARE(f.curve->marks.size(), 1);
    // Yes: the edit dialog, and a second mark at the same index.
    app()->answer = true;
    answerNext(true, QStringLiteral("second"));
    f.canvas.addMarkToMntdata(MARK_A, f.curve);
    QCOMPARE(f.marks(), QStringLiteral("%1:first %1:second").arg(index));
}

// Counts the paints of a widget.
class TPaintCounter : public QObject
{
public:
    // Returns false so every event, paint included, still reaches the canvas; only the count
    // changes.
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};

void TstOscMarkDialogs::canvasDelta()
{
    RFixture f;
    f.canvas.show();
    // Waiting until the window is exposed ensures paint events can arrive for the counter to see.
    QVERIFY(QTest::qWaitForWindowExposed(&f.canvas));
    TPaintCounter counter;
    f.canvas.installEventFilter(&counter);
    int const a = f.canvas.axisX().firstIndex + f.canvas.axisX().cursorA;
    int const b = f.canvas.axisX().firstIndex + f.canvas.axisX().cursorB;
    int paintsAfterMark = -1;
    // One handler for the delta editor the canvas opens. Inside it, the mark editor is answered
    // OK, and QTRY_VERIFY spins the event loop until the canvas has painted while the delta dialog
    // is still open.
    onEachModal({
        [&](QWidget* deltaEditor) {
            auto* edit = qobject_cast<TOscilloDataDeltaEditDialog*>(deltaEditor);
            QCOMPARE(edit->windowTitle(), QStringLiteral("edit data delta[speed]"));
            counter.paints = 0;
            onNextModal([](QWidget* markEditor) { press(markEditor, QDialogButtonBox::Ok); });
            QTest::mouseClick(edit->m_pBNAddMarkA, Qt::LeftButton);
            // The mark is on the curve and on the canvas while the delta
            // dialog is still open.
            QTRY_VERIFY(counter.paints > 0);
            // Holds the number of marks at that moment, taken while the delta dialog is still
            // open.
            paintsAfterMark = f.curve->marks.size();
            edit->m_pTEComment->setPlainText(QStringLiteral("rise"));
            press(edit, QDialogButtonBox::Ok);
        },
    });
    f.canvas.addDeltaToMntdata(f.curve);
    QCOMPARE(paintsAfterMark, 1);
    // The mark lies under cursor A with an empty comment, since its editor was confirmed without
    // typing.
    QCOMPARE(f.marks(), QStringLiteral("%1:").arg(a));
    QCOMPARE(f.curve->deltas.size(), 1);
    // The new delta's B comes from cursor B, and its comment from the confirmed delta editor.
    QCOMPARE(f.curve->deltas.first().indexB, b);
    QCOMPARE(f.curve->deltas.first().comment, QStringLiteral("rise"));
    // After the delta is stored, the canvas has to paint again.
    counter.paints = 0;
    QTRY_VERIFY(counter.paints > 0);
}

void TstOscMarkDialogs::canvasOverviewJump_data()
{
    QTest::addColumn<bool>("delta");
    QTest::addColumn<int>("index");
    // 200 and 150 lie inside the 400 steps held; 5000 lies beyond them.
    QTest::newRow("mark") << false << 200;
    QTest::newRow("delta") << true << 150;
    QTest::newRow("mark outside the held samples") << false << 5000;
}

void TstOscMarkDialogs::canvasOverviewJump()
{
    QFETCH(bool, delta);
    QFETCH(int, index);
    RFixture f(400);
    f.canvas.setPointCountOfEachGrid(4);
    f.canvas.stepMoveDisplay(0);
    // Read after the grid and display settings, because the expected first index is derived from
    // it.
    int const span = f.canvas.axisX().span();
    f.curve->marks.append(f.mark(index, QStringLiteral("m")));
    // A is 30 steps after B, so a delta jump goes to the smaller index, B = index, the same place
    // as the mark.
    f.curve->deltas.append(RDelta(index + 30, index + 30, index, index));
    QString title;
    onNextModal([&title](QWidget* dialog) {
        title = dialog->windowTitle();
        // Relies on the overview's table being the first QTreeWidget found among the dialog's
        // children.
        auto* table = dialog->findChild<QTreeWidget*>();
        table->setCurrentItem(table->topLevelItem(0));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("m_pBNJmpTo")), Qt::LeftButton);
        // The dialog stays open after a jump.
        QVERIFY(dialog->isVisible());
        press(dialog, QDialogButtonBox::Cancel);
    });
    if (delta)
        f.canvas.overviewMntdataDelta(f.curve);
    else
        f.canvas.overviewMntdataMark(f.curve);
    QCOMPARE(title, delta ? QStringLiteral("data delta overview[speed]") : QStringLiteral("data mark overview[speed]"));
    int const first = f.canvas.axisX().firstIndex;
    if (index < f.data.count()) {
        // The jump centres the index. For example, with a span of 100, index 200 gives a first
        // index of 200 − 101/2 = 150.
        QCOMPARE(first, index - (span + 1) / 2);
    } else {
        // A mark beyond the samples (an edited file) jumps to the end of
        // the data, not past it.
        QCOMPARE(first, f.data.count() - 1);
        QVERIFY(first + f.canvas.axisX().lastOffset <= f.data.count() - 1);
    }
    QCOMPARE(f.curve->marks.size(), 1);
}

int main(int argc, char** argv)
{
    // The TAskApp has to exist before the tests run, because app() casts the application instance
    // to this type.
    TAskApp application(argc, argv, 0, QStringLiteral("oscmarkdialogs"));
    TstOscMarkDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_oscmarkdialogs.moc"
