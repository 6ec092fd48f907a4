/*
 * Drives TUserDialog and TFontAndColorButton through real modal runs. A test inserts input
 * records, then onNextModal registers a callback that acts on the dialog once it is shown, typing
 * into rows and clicking OK while exec() blocks. Messages the dialog reports are collected by the
 * TCatchApp application, and take() returns and clears them. Results are read back with getInput,
 * given a row index and an input kind, or from the records themselves. OK checks rows in order and
 * stops at the first failing one, and records before it keep what they stored.
 */
#include <gvxclass/colorwidgets.h>
#include <gvxclass/pathpanel.h>
#include <gvxclass/textinput.h>
#include <gvxclass/userdialog.h>

#include "catchapp.h"
#include "modalhelper.h"
#include "testframe.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

TCatchApp* app()
{
    // Valid only because main creates a TCatchApp as the application instance.
    return static_cast<TCatchApp*>(TApplication::inst());
}

QPushButton* okButton(QWidget* dialog)
{
    // Assumes the widget handed to the modal callback is a TUserDialog, so its button box is
    // reachable.
    return static_cast<TUserDialog*>(dialog)->buttonBox->button(QDialogButtonBox::Ok);
}

// The row widgets of a kind, in order.
QList<TTextInput*> textRows(QWidget* dialog)
{
    // Combo rows are included, since TTIComboBox is a TTextInput.
    return dialog->findChildren<TTextInput*>();
}

// Types into a row as a user does: select all, then type.
void typeInto(TTextInput* row, QString const& text)
{
    // The focus proxy is the inner edit, so keys must go there rather than to the row wrapper.
    QWidget* target = row->focusProxy();
    target->setFocus();
    // Ctrl+A then Delete clears the old text, so the typed text replaces it instead of being
    // appended.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    QTest::keyClicks(target, text);
}

} // namespace

class TestUserDialog : public QObject
{
    Q_OBJECT

    TestFrame* m_frame = nullptr;

private slots:
    void initTestCase()
    {
        m_frame = new TestFrame(TApplication::inst());
        // Delivers events posted while the frame was built, before any test runs.
        QCoreApplication::sendPostedEvents();
    }
    // Runs before each test so that messages left by an earlier test cannot leak into a
    // comparison.
    void init() { app()->take(); }
    void cleanupTestCase() { delete m_frame; }

    void form()
    {
        // An empty title falls back to the default window title checked below.
        TUserDialog untitled(m_frame, QString());
        QCOMPARE(untitled.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(untitled.objectName(), QStringLiteral("UIUserDialog"));
        QCOMPARE(untitled.size(), QSize(400, 90));
        QCOMPARE(untitled.m_pGBInputContainer->title(), QStringLiteral("Input box"));
        QCOMPARE(untitled.verticalLayout->contentsMargins(), QMargins(4, 4, 4, 8));
        QCOMPARE(untitled.m_pGBInputContainer->layout()->contentsMargins(), QMargins(2, 2, 2, 2));
        // This constructor takes the title first and puts it into the heading as well as the
        // window title.
        TUserDialog titled(QStringLiteral("Settings"), m_frame);
        QCOMPARE(titled.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(titled.m_pFlessHeading->getTitle(), QStringLiteral("Settings"));
        QCOMPARE(titled.parentWidget(), static_cast<QWidget*>(m_frame));
    }

    // No line before the first row; one before every later row, whatever
    // its kind.
    void rowSeparators()
    {
        TUserDialog dialog(m_frame, QStringLiteral("rows"));
        // Index 1 into two items, with the last flag false leaving the combo enabled.
        TUserDialog::RSelData sel(1, {"a", "b"}, false);
        TUserDialog::RIntData integer(5, 0, 10, QStringLiteral("n="));
        TUserDialog::RColorData color(Qt::red);
        dialog.insert(&sel, QStringLiteral("choice"));
        dialog.insert(&integer, QStringLiteral("count"));
        dialog.insert(&color, QStringLiteral("colour"));
        QLayout* rows = dialog.m_pGBInputContainer->layout();
        QStringList kinds;
        // Classifies each layout item as a separator line, a label with its text, or the widget's
        // class name.
        for (int i = 0; i < rows->count(); ++i) {
            QWidget* widget = rows->itemAt(i)->widget();
            auto* frame = qobject_cast<QFrame*>(widget);
            if (frame && frame->frameShape() == QFrame::HLine)
                kinds << "line";
            else if (auto* label = qobject_cast<QLabel*>(widget))
                kinds << "label:" + label->text();
            else
                kinds << widget->metaObject()->className();
        }
        // Labels gain a colon, and the integer label also shows its range as (min~max).
        QCOMPARE(kinds, (QStringList{"label:choice:", "QComboBox", "line", "label:count(0~10):", "QSpinBox", "line",
                                     "label:colour:", "NS_GvxClass::TColorButton"}));
        auto* spin = dialog.findChild<QSpinBox*>();
        QCOMPARE(spin->prefix(), QStringLiteral("n="));
        QCOMPARE(spin->value(), 5);
    }

    void selectionIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("shown");
        // An index of -1 or past the last item leaves the combo on its first entry.
        QTest::newRow("-1 keeps the default") << -1 << 0;
        QTest::newRow("beyond keeps the default") << 5 << 0;
        QTest::newRow("2") << 2 << 2;
    }
    void selectionIndex()
    {
        QFETCH(int, index);
        QFETCH(int, shown);
        TUserDialog dialog(m_frame, QString());
        // The true flag disables the combo, as checked below.
        TUserDialog::RSelData sel(index, {"a", "b", "c"}, true);
        dialog.insert(&sel, QStringLiteral("choice"));
        QCOMPARE(dialog.getInput(0, TUserDialog::INP_SEL).toInt(), shown);
        QVERIFY(!dialog.findChild<QComboBox*>()->isEnabled());
    }

    void choiceWithValues()
    {
        TUserDialog dialog(m_frame, QString());
        const QList<TUserDialog::TDoselFactor> choices{{7, "seven"}, {9, "nine"}};
        // A value that matches a choice reads back as that value; 3 matches none, so row 1 reads
        // as an invalid QVariant.
        TUserDialog::RDoselDataEx matching(9, choices, false);
        TUserDialog::RDoselDataEx none(3, choices, false);
        dialog.insert(&matching, QStringLiteral("a"));
        dialog.insert(&none, QStringLiteral("b"));
        QCOMPARE(dialog.getInput(0, TUserDialog::INP_DOSEL_EX).toULongLong(), 9ULL);
        QVERIFY(!dialog.getInput(1, TUserDialog::INP_DOSEL_EX).isValid());
    }

    // Kinds or rows never inserted read as nothing.
    void readingOutsideTheRows()
    {
        TUserDialog dialog(m_frame, QString());
        TUserDialog::RIntData integer(5, 0, 10, QString());
        dialog.insert(&integer, QStringLiteral("count"));
        QCOMPARE(dialog.getInput(0, TUserDialog::INP_INT).toInt(), 5);
        // A row past the end, a negative row, a kind that was not inserted, an unknown kind value
        // and a null record all give an invalid QVariant.
        QVERIFY(!dialog.getInput(1, TUserDialog::INP_INT).isValid());
        QVERIFY(!dialog.getInput(-1, TUserDialog::INP_INT).isValid());
        QVERIFY(!dialog.getInput(0, TUserDialog::INP_REG).isValid());
        QVERIFY(!dialog.getInput(0, static_cast<TUserDialog::EInpType>(13)).isValid());
        dialog.insert(TUserDialog::INP_INT_TEXT, nullptr, QStringLiteral("nothing"));
        QVERIFY(!dialog.getInput(0, TUserDialog::INP_INT_TEXT).isValid());
    }

    void identifierRow_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("anyAllowed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // With any ID allowed, -1 is accepted and shown as is; without it, OK reports it as
        // invalid.
        QTest::newRow("-1 with any allowed") << -1 << true << QString() << "-1"
                                             << "";
        QTest::newRow("-1 without") << -1 << false << QString() << "-1"
                                    << "Input is invalid -1";
        // The id is shown as eight hex digits; 0x1FFFFFFF is the largest accepted value, one more
        // is refused with a range message.
        QTest::newRow("0x1FFFFFFF kept") << 0x7E0 << false << "0x1FFFFFFF"
                                         << "0x000007E0"
                                         << "";
        QTest::newRow("0x20000000 refused") << 0x7E0 << false << "0x20000000"
                                            << "0x000007E0"
                                            << "CAN ID Must between 0x000~0x1FFFFFFF,0x20000000 is invalid";
        QTest::newRow("not hexadecimal") << 0x7E0 << false << "7E0"
                                         << "0x000007E0"
                                         << "Input is invalid 7E0";
    }
    void identifierRow()
    {
        QFETCH(int, id);
        QFETCH(bool, anyAllowed);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        TUserDialog dialog(m_frame, QStringLiteral("id"));
        TUserDialog::RCANID record(id, anyAllowed);
        dialog.insert(&record, QString());
        auto* caption = dialog.m_pGBInputContainer->findChild<QLabel*>();
        QCOMPARE(caption->text(), anyAllowed ? QStringLiteral("Input CAN ID,like 0x7E0,ox18A0C805,for any ID,input -1")
                                             : QStringLiteral("Input CAN ID,like 0x7E0,ox18A0C805"));
        QString seen;
        bool stayedOpen = false;
        // A null typed value leaves the shown text untouched; stayedOpen records whether a failed
        // OK kept the dialog up, and reject then ends exec.
        onNextModal([&](QWidget* widget) {
            TTextInput* row = textRows(widget).value(0);
            seen = row->text();
            if (!typed.isNull())
                typeInto(row, typed);
            QTest::mouseClick(okButton(widget), Qt::LeftButton);
            stayedOpen = widget->isVisible();
            if (stayedOpen)
                static_cast<QDialog*>(widget)->reject();
        });
        // Blocks until the callback accepts or rejects; the result is 1 for accept, 0 for reject.
        const int result = dialog.exec();
        QCOMPARE(seen, shown);
        QCOMPARE(app()->take(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(stayedOpen, !message.isEmpty());
        QCOMPARE(result, message.isEmpty() ? 1 : 0);
        if (message.isEmpty())
            QCOMPARE(dialog.getInput(0, TUserDialog::INP_CANID).toString(), typed.isNull() ? shown : typed);
    }

    // A row out of range is reported with its name; rows before it keep
    // what they stored, and OK works once it is corrected.
    void integerRowsInRange()
    {
        TUserDialog dialog(m_frame, QStringLiteral("numbers"));
        TInputDialog::TIntInput first(0, 100, TFmtVal(I32, 5), QStringLiteral("A"));
        TInputDialog::TIntInput second(0, 10, TFmtVal(I32, 1), QStringLiteral("B"));
        TUserDialog::RIntFmtVal third(-5, 5, TFmtVal(I32, 0), QStringLiteral("C"));
        dialog.insert(&first);
        dialog.insert(&second);
        dialog.insert(&third);
        // The text field is empty until OK writes the rows back.
        QCOMPARE(dialog.getInput(0, TUserDialog::INP_INT_TEXT).toString(), QString());

        QStringList messages;
        onNextModal([&](QWidget* widget) {
            const QList<TTextInput*> rows = textRows(widget);
            // Row A gets 32 (in 0~100), B gets 11 (above 10) and C gets -6 (below -5); the first
            // OK reports only B.
            typeInto(rows.at(0), QStringLiteral("0x20"));
            typeInto(rows.at(1), QStringLiteral("11"));
            typeInto(rows.at(2), QStringLiteral("-6"));
            QTest::mouseClick(okButton(widget), Qt::LeftButton);
            messages += app()->take();
            TFmtVal typed;
            // Parses the typed text the same way the row does, so the stored text is compared in
            // its formatted form.
            typed.retvInfoFrmText(QStringLiteral("0x20"));
            QCOMPARE(first.text, typed.getValText());
            // The check stopped at B, so B stored nothing while A had already stored its text.
            QVERIFY(second.text.isEmpty());
            typeInto(rows.at(1), QStringLiteral("10"));
            QTest::mouseClick(okButton(widget), Qt::LeftButton);
            messages += app()->take();
            typeInto(rows.at(2), QStringLiteral("0x5"));
            QTest::mouseClick(okButton(widget), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(messages, (QStringList{"B must be 0~10", "C must be -5~5"}));
        QCOMPARE(dialog.getInput(0, TUserDialog::INP_INT_INPUT).toLongLong(), 32LL);
        QCOMPARE(dialog.getInput(1, TUserDialog::INP_INT_INPUT).toLongLong(), 10LL);
        QCOMPARE(dialog.getInput(1, TUserDialog::INP_INT_TEXT).toString(), QStringLiteral("10"));
        // INP_INT_FMTVAL returns the TFmtVal the row was built with, holding 5, not the typed 32.
        const QVariant fmt = dialog.getInput(0, TUserDialog::INP_INT_FMTVAL);
        QCOMPARE(QString::fromLatin1(fmt.typeName()), QStringLiteral("NS_GvxClass::TFmtVal"));
        QCOMPARE(fmt.value<TFmtVal>().value_i64(), 5LL);
        // For RIntFmtVal the accepted value goes to result, while number keeps its initial 0.
        QCOMPARE(third.result.value_i64(), 5LL);
        QCOMPARE(third.number.value_i64(), 0LL);
    }

    void patternRowAndFocus()
    {
        TUserDialog dialog(m_frame, QStringLiteral("text"));
        // The hint text appears in the caption as Name:[ letters ].
        TUserDialog::RRegData plain(QStringLiteral("abc"), QStringLiteral("[a-z]+"), QStringLiteral("letters"));
        // Passing a list of items makes this row a combo row.
        TUserDialog::RRegData choices(QStringLiteral("x"), QStringLiteral("[a-z]"), {"p", "q"}, QString());
        dialog.insert(&plain, QStringLiteral("Name"));
        dialog.insert(&choices, QStringLiteral("Pick"));
        QCOMPARE(dialog.m_pGBInputContainer->findChild<QLabel*>()->text(), QStringLiteral("Name:[ letters ]"));
        QVERIFY(qobject_cast<TTIComboBox*>(textRows(&dialog).at(1)));
        QWidget* focused = nullptr;
        QStringList messages;
        onNextModal([&](QWidget* widget) {
            // On showing, focus is on the first row's inner edit.
            focused = widget->focusWidget();
            typeInto(textRows(widget).at(0), QStringLiteral("ab1"));
            QTest::mouseClick(okButton(widget), Qt::LeftButton);
            // The row name is prefixed to the message with no separator.
            messages = app()->take();
            // Surrounding blanks are dropped before the pattern check and before storing, giving
            // abd.
            typeInto(textRows(widget).at(0), QStringLiteral("  abd "));
            QTest::mouseClick(okButton(widget), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(focused, static_cast<QWidget*>(textRows(&dialog).at(0)->focusProxy()));
        QCOMPARE(messages, QStringList{"NameInput is invalid ab1"});
        QCOMPARE(dialog.getInput(0, TUserDialog::INP_REG).toString(), QStringLiteral("abd"));
        // An untouched row keeps its initial text.
        QCOMPARE(dialog.getInput(1, TUserDialog::INP_REG).toString(), QStringLiteral("x"));
    }

    void folderRowMustNotBeEmpty()
    {
        TUserDialog dialog(m_frame, QStringLiteral("folder"));
        // An empty folder path makes OK fail with the message below.
        TUserDialog::RAbsDirpath folder{QString()};
        TUserDialog::RAbsFilepath file(QStringLiteral("/tmp/a.dbc"), QStringLiteral("database"),
                                       QStringLiteral("*.dbc"));
        TUserDialog::RPixmap picture(QPixmap(), 100);
        dialog.insert(&folder, QStringLiteral("logs"));
        dialog.insert(&file, QStringLiteral("file"));
        dialog.insert(&picture, QStringLiteral("picture"));
        QCOMPARE(dialog.findChild<TPixmapDoselPanel*>()->sizeLimit(), 100);
        // The file type description is shown with a trailing space.
        QCOMPARE(dialog.findChild<TFilePathPanel*>()->m_pLBFileType->text(), QStringLiteral("database "));
        QVERIFY(!dialog.findChild<TFilePathPanel*>()->isSaveMode());
        QStringList messages;
        onNextModal([&](QWidget* widget) {
            QTest::mouseClick(okButton(widget), Qt::LeftButton);
            messages = app()->take();
            // Sets the path straight into the panel's edit, bypassing any browse dialog.
            widget->findChild<TDirPathPanel*>()->m_pLEFullPath->setText(QStringLiteral("/tmp"));
            QTest::mouseClick(okButton(widget), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(messages, QStringList{"dir can not be empty!"});
        QCOMPARE(dialog.getInput(0, TUserDialog::INP_DIRPATH).toString(), QStringLiteral("/tmp"));
        QCOMPARE(dialog.getInput(0, TUserDialog::INP_FILEPATH).toString(), QStringLiteral("/tmp/a.dbc"));
        // A null pixmap reads back as null.
        QVERIFY(dialog.getInput(0, TUserDialog::INP_PIXMAP).value<QPixmap>().isNull());
    }

    // The font and colour button asks through the user input dialog.
    void fontAndColorButton_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void fontAndColorButton()
    {
        QFETCH(bool, confirm);
        // The click opens the dialog titled below; OK applies the new font and colour and emits
        // one notification, while cancel changes nothing and emits none.
        TFontAndColorButton button;
        const QFont start(QStringLiteral("Serif"), 11);
        button.setFontAndColor(RFontAndColor(start, Qt::blue));
        QSignalSpy notified(&button, &TFontAndColorButton::sgnlDoselNotify);
        QString title;
        onNextModal([&](QWidget* widget) {
            title = widget->windowTitle();
            widget->findChild<TColorButton*>()->setColor(Qt::green);
            QFont chosen(QStringLiteral("Monospace"), 15);
            widget->findChild<TFontButton*>()->setFont(chosen);
            if (confirm)
                QTest::mouseClick(okButton(widget), Qt::LeftButton);
            else
                static_cast<QDialog*>(widget)->reject();
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Font And Color setup"));
        QCOMPARE(notified.count(), confirm ? 1 : 0);
        QCOMPARE(button.getFontAndColor().color, confirm ? QColor(Qt::green) : QColor(Qt::blue));
        QCOMPARE(button.getFontAndColor().font.pointSize(), confirm ? 15 : 11);
        if (confirm)
            QCOMPARE(notified.at(0).at(0).value<RFontAndColor>().color, QColor(Qt::green));
    }
};

int main(int argc, char** argv)
{
    // Must be created before the test object runs, because app() casts the application instance to
    // TCatchApp.
    TCatchApp application(argc, argv, 0, QStringLiteral("userdialog"));
    TestUserDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_userdialog.moc"
