/*
 * Drives the modal prompts of TInputDialog through Qt Test. Callbacks queued with onNextModal or
 * onEachModal find the opened dialog's widgets, type into them and press OK or Cancel. The test
 * then checks the prompt's return value, the variables it was given by reference, and the messages
 * gathered by the TCatchApp behind app(). A prompt that refuses input is expected to report one
 * message and open again, so the callbacks are listed in the order the dialogs should appear. The
 * frame made in initTestCase is the parent for prompts that take one.
 */
#include <gvxclass/inputdialog.h>
#include <gvxclass/stddialogs.h>
#include <gvxclass/textinput.h>
#include <gvxclass/userdialog.h>

#include "catchapp.h"
#include "modalhelper.h"
#include "testframe.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

TCatchApp* app()
{
    // main builds a TCatchApp, so this downcast holds in every test.
    return static_cast<TCatchApp*>(TApplication::inst());
}

void typeInto(QWidget* target, QString const& text)
{
    target->setFocus();
    // Select-all then Delete empties the widget first, so the typed text replaces its content
    // rather than joining it.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    QTest::keyClicks(target, text);
}

// Types the texts into the dialog's text rows, in order, and presses OK.
std::function<void(QWidget*)> typeAndOk(QStringList const& texts)
{
    // The list is captured by value because the callback runs later, when the dialog opens. A null
    // entry skips its row and keeps what that row shows. The shorter of the two lists sets how
    // many rows are touched.
    return [texts](QWidget* widget) {
        const QList<TTextInput*> rows = widget->findChildren<TTextInput*>();
        for (int i = 0; i < texts.size() && i < rows.size(); ++i)
            if (!texts.at(i).isNull())
                typeInto(rows.at(i)->focusProxy(), texts.at(i));
        // Clicking OK takes the user's route, so the prompt's own checks run and may refuse the
        // input and reopen the dialog.
        widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
}

std::function<void(QWidget*)> cancel()
{
    return [](QWidget* widget) { static_cast<QDialog*>(widget)->reject(); };
}

// A single-line dialog of a caller: accepts what matches the pattern.
class LineDialog : public TInputDialog
{
public:
    using TInputDialog::TInputDialog;
    // Closes only when the whole text matches m_regExp; with only a partial match the dialog stays
    // open.
    void accept() override
    {
        if (m_regExp.exactMatch(m_pLEInput->text()))
            QDialog::accept();
    }
};

} // namespace

class TestInputDialog : public QObject
{
    Q_OBJECT

    TestFrame* m_frame = nullptr;

private slots:
    void initTestCase()
    {
        // Parented to the application object; the events posted while it was built are delivered
        // before any test opens a dialog.
        m_frame = new TestFrame(TApplication::inst());
        QCoreApplication::sendPostedEvents();
    }
    // Empties the collected messages so each test's take() sees only what that test reported.
    void init() { app()->take(); }
    void cleanupTestCase() { delete m_frame; }

    void integerPrompt_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("unchangedResult");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("value");
        // number starts at 7. Confirming an unchanged 7 returns unchangedResult, a change to 9
        // returns true and stores 9, and Cancel returns false and keeps 7 whatever was typed.
        QTest::newRow("OK unchanged gives the unchanged result") << 7 << true << true << true << 7;
        QTest::newRow("OK unchanged, false asked for") << 7 << true << false << false << 7;
        QTest::newRow("changed") << 9 << true << false << true << 9;
        QTest::newRow("Cancel after an edit") << 9 << false << true << false << 7;
    }
    void integerPrompt()
    {
        QFETCH(int, typed);
        QFETCH(bool, confirm);
        QFETCH(bool, unchangedResult);
        QFETCH(bool, result);
        QFETCH(int, value);
        int number = 7;
        QString label;
        onNextModal([&](QWidget* widget) {
            auto* spin = widget->findChild<QSpinBox*>();
            // Read while the dialog still exists; the label joins the name and the range.
            label = widget->findChild<QGroupBox*>()->findChild<QLabel*>()->text();
            typeInto(spin, QString::number(typed));
            if (confirm)
                widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            else
                static_cast<QDialog*>(widget)->reject();
        });
        QCOMPARE(TInputDialog::showUserInputDialogForInteger(number, 0, 10, QStringLiteral("count"),
                                                             QStringLiteral("Count"), unchangedResult),
                 result);
        QCOMPARE(number, value);
        QCOMPARE(label, QStringLiteral("count(0~10):"));
    }

    // Out of range: reported, asked again with the typed text, then taken.
    void anyNotationReasks()
    {
        int value = 3;
        QString shownAgain;
        // 11 is above 10, so one message is reported and the prompt reopens showing 11. The second
        // dialog types 0xA, which is read as hexadecimal 10 and taken.
        onEachModal({typeAndOk({"11"}), [&](QWidget* widget) {
                         shownAgain = widget->findChild<TTextInput*>()->text();
                         typeAndOk({"0xA"})(widget);
                     }});
        QVERIFY(TInputDialog::showUserInputDialogForIntegerAll(value, 0, 10, QStringLiteral("n"), QStringLiteral("N")));
        QCOMPARE(value, 10);
        QCOMPARE(shownAgain, QStringLiteral("11"));
        QCOMPARE(app()->take(), QStringList{"n must be 0~10"});

        // The hex view zero-pads to eight hex digits after 0x, so 0x7E0 appears as 0x000007E0.
        unsigned int hex = 0x7E0;
        QString first;
        onEachModal({[&](QWidget* widget) {
            first = widget->findChild<TTextInput*>()->text();
            cancel()(widget);
        }});
        QVERIFY(!TInputDialog::showUserInputDialogForIntegerAll_HEXVIEW(hex, 0, 0xFFFF, QStringLiteral("id"),
                                                                        QStringLiteral("ID"), m_frame));
        QCOMPARE(first, QStringLiteral("0x000007E0"));
        QCOMPARE(hex, 0x7E0u);

        unsigned int count = 5;
        // -1 is refused, then 4000000000, which is above 2147483647, is taken, so this variant
        // reads the whole unsigned range.
        onEachModal({typeAndOk({"-1"}), typeAndOk({"4000000000"})});
        QVERIFY(TInputDialog::showUserInputDialogForIntegerAll2(count, 0, 4000000000u, QStringLiteral("c"),
                                                                QStringLiteral("C"), m_frame));
        QCOMPARE(count, 4000000000u);
        QCOMPARE(app()->take(), QStringList{"c must be 0~4000000000"});
    }

    void integerList()
    {
        // Fields run lower bound, upper bound, starting value and name, as the labels A(0~100):
        // and B(0~10): show.
        QList<TInputDialog::TIntInput> inputs{{0, 100, TFmtVal(I32, 5), "A"}, {0, 10, TFmtVal(I32, 1), "B"}};
        QStringList labels;
        // 50 fits A but 11 is over B's 10, so one message about B comes back and the reopened
        // prompt is then cancelled.
        onEachModal({[&](QWidget* widget) {
                         for (QLabel* label : widget->findChild<QGroupBox*>()->findChildren<QLabel*>())
                             labels << label->text();
                         typeAndOk({"50", "11"})(widget);
                     },
                     cancel()});
        QVERIFY(!TInputDialog::showUserInputDialogForInteger(inputs, QStringLiteral("Numbers")));
        QCOMPARE(labels, (QStringList{"A(0~100):", "B(0~10):"}));
        QCOMPARE(app()->take(), QStringList{"B must be 0~10"});
        // Cancelled: nothing written, not even the row that was in range.
        QCOMPARE(inputs.at(0).number.value_i64(), 5LL);

        // The reopened dialog still holds the 50 typed before, so the null entry keeps it and only
        // B is retyped, as 0x3.
        onEachModal({typeAndOk({"50", "11"}), typeAndOk({QString(), "0x3"})});
        QVERIFY(TInputDialog::showUserInputDialogForInteger(inputs, QStringLiteral("Numbers")));
        QCOMPARE(inputs.at(0).number.value_i64(), 50LL);
        QCOMPARE(inputs.at(1).number.value_i64(), 3LL);
    }

    void patternPrompts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("text");
        // Text equal to the held value returns false; other text is trimmed before being stored,
        // and the call returns true.
        QTest::newRow("same text") << "abc" << false << "abc";
        QTest::newRow("other text, trimmed") << " xyz " << true << "xyz";
    }
    void patternPrompts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, result);
        QFETCH(QString, text);
        QString value = QStringLiteral("abc");
        onNextModal(typeAndOk({typed}));
        QCOMPARE(TInputDialog::showUserInputDialogForRegexp(value, QStringLiteral("[a-z]+"), QStringLiteral("name"),
                                                            QStringLiteral("Name"), true, QString()),
                 result);
        QCOMPARE(value, text);

        QString number = QStringLiteral("12");
        // The typed text is stored as it stands, so 0x1F keeps its hex form.
        onNextModal(typeAndOk({"0x1F"}));
        QVERIFY(TInputDialog::showUserInputDialogForNumberOrFlag(number, QStringLiteral("n"), QStringLiteral("N"),
                                                                 QString()));
        QCOMPARE(number, QStringLiteral("0x1F"));
    }

    void selectionPrompt()
    {
        int index = 1;
        onNextModal(
            [](QWidget* widget) { widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); });
        // With the last argument true, OK on the unchanged index 1 still returns true.
        QVERIFY(TInputDialog::showUserInputDialogForSelection(index, QStringLiteral("pick"), {"a", "b", "c"},
                                                              QStringLiteral("Pick"), true));
        onNextModal([](QWidget* widget) {
            // Down moves the combo from index 1 to 2, which is written back.
            QTest::keyClick(widget->findChild<QComboBox*>(), Qt::Key_Down);
            widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(TInputDialog::showUserInputDialogForSelection(index, QStringLiteral("pick"), {"a", "b", "c"},
                                                              QStringLiteral("Pick"), false));
        QCOMPARE(index, 2);
    }

    void addressAndPort()
    {
        unsigned int address = 0xC0A80001;
        unsigned short port = 80;
        QStringList first;
        // 256 in the last section is refused, then port 65536 is refused, then the kept address
        // with port 65535 is taken; each refusal adds one message.
        onEachModal({[&](QWidget* widget) {
                         for (TTextInput* row : widget->findChildren<TTextInput*>())
                             first << row->text();
                         typeAndOk({"10.0.0.256"})(widget);
                     },
                     typeAndOk({"10.0.0.255", "65536"}), typeAndOk({QString(), "65535"})});
        QVERIFY(TInputDialog::showUserInputDialogForEthIPAndPort(address, port, QStringLiteral("Peer")));
        QCOMPARE(first, (QStringList{"192.168.0.1", "80"}));
        QCOMPARE(app()->take(), (QStringList{"ip sectiion should be 0~255", "port should be 0~65535"}));
        QCOMPARE(address, 0x0A0000FFu);
        QCOMPARE(port, quint16(65535));

        onNextModal(typeAndOk({"1.1.1.1", "1"}));
        QVERIFY(TInputDialog::showUserInputDialogForEthIPAndPort(address, port, QStringLiteral("Peer")));
        QCOMPARE(address, 0x01010101u);
        QCOMPARE(port, quint16(1));
        // Cancel after an edit writes nothing.
        onNextModal([](QWidget* widget) {
            typeInto(widget->findChild<TTextInput*>()->focusProxy(), QStringLiteral("2.2.2.2"));
            cancel()(widget);
        });
        QVERIFY(!TInputDialog::showUserInputDialogForEthIPAndPort(address, port, QStringLiteral("Peer")));
        QCOMPARE(address, 0x01010101u);
    }

    // The local port is range-checked like the target one.
    void fourFieldAddresses()
    {
        unsigned int target = 0x7F000001;
        unsigned short targetPort = 1000;
        unsigned int local = 0x7F000001;
        unsigned short localPort = 2000;
        onEachModal({typeAndOk({"10.0.0.1", "70000", "10.0.0.2", "3000"}),
                     typeAndOk({QString(), "7000", QString(), "65536"}),
                     typeAndOk({QString(), QString(), "10.0.0.300", "3000"}),
                     typeAndOk({QString(), QString(), "10.0.0.3", "3000"})});
        QVERIFY(TInputDialog::showUserInputDialogForEthIPAndPort(target, targetPort, local, localPort,
                                                                 QStringLiteral("Link")));
        // Each message names the side that failed, one message per refused attempt.
        QCOMPARE(app()->take(), (QStringList{"port should be 0~65535(target)", "port should be 0~65535(local)",
                                             "ip sectiion should be 0~255(local)"}));
        QCOMPARE(target, 0x0A000001u);
        QCOMPARE(targetPort, quint16(7000));
        QCOMPARE(local, 0x0A000003u);
        QCOMPARE(localPort, quint16(3000));
    }

    void checkedList()
    {
        QList<int> checked{0, 1, 5};
        QList<bool> states;
        // The states are read before OK, so they show what the prompt checked from the starting
        // list; after OK the list holds the indices of the checked rows.
        onNextModal([&](QWidget* widget) {
            auto* tree = widget->findChild<QTreeWidget*>();
            QCOMPARE(tree->headerItem()->text(0), QStringLiteral("selected item"));
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                states << (tree->topLevelItem(i)->checkState(0) == Qt::Checked);
            widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(
            TInputDialog::showUserInputDialogForChecked({"a", "b", "c", "d"}, checked, true, QStringLiteral("Pick")));
        QCOMPARE(states, (QList<bool>{false, true, true, false}));
        QCOMPARE(checked, (QList<int>{1, 2}));

        QList<int> none;
        // OK with nothing checked is refused with one message and the prompt reopens; the second
        // dialog checks row 3, so the list becomes {3}.
        onEachModal(
            {[](QWidget* widget) { widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); },
             [](QWidget* widget) {
                 auto* tree = widget->findChild<QTreeWidget*>();
                 tree->topLevelItem(3)->setCheckState(0, Qt::Checked);
                 widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
             }});
        QVERIFY(TInputDialog::showUserInputDialogForChecked({"a", "b", "c", "d"}, none, true, QStringLiteral("Pick")));
        QCOMPARE(app()->take(), QStringList{"At least select one item!"});
        QCOMPARE(none, QList<int>{3});
    }

    // Not editable: the path row and its button are off, OK and Cancel work.
    void filePathPrompt_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("editable") << true;
        QTest::newRow("read only") << false;
    }
    void filePathPrompt()
    {
        QFETCH(bool, editable);
        QString path = QStringLiteral("/data/a.qzt");
        bool rowEnabled = true;
        bool okEnabled = false;
        onNextModal([&](QWidget* widget) {
            auto* dialog = static_cast<TFilePathDialog*>(widget);
            // The row counts as enabled only if both the open button and the path label are
            // enabled.
            rowEnabled = dialog->m_pBNOpenPath->isEnabled() && dialog->m_pLBFilePath->isEnabled();
            okEnabled = dialog->dialogButtonBox->button(QDialogButtonBox::Ok)->isEnabled() &&
                        dialog->dialogButtonBox->button(QDialogButtonBox::Cancel)->isEnabled();
            dialog->dialogButtonBox->button(QDialogButtonBox::Ok)->click();
        });
        // OK without a new path returns false in both rows and leaves the path as it was passed.
        QVERIFY(!TInputDialog::showUserInputDialogForFilePath(path, QString(), QStringLiteral("Log"), editable, false));
        QCOMPARE(rowEnabled, editable);
        QVERIFY(okEnabled);
        QCOMPARE(path, QStringLiteral("/data/a.qzt"));
    }

    void textPrompt_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void textPrompt()
    {
        QFETCH(bool, confirm);
        QString text = QStringLiteral("note");
        QString title;
        onNextModal([&](QWidget* widget) {
            title = widget->windowTitle();
            auto* editor = widget->findChild<QPlainTextEdit*>();
            // With the cursor at the end, " added" follows the old text, giving "note added" on
            // OK.
            editor->moveCursor(QTextCursor::End);
            QTest::keyClicks(editor, QStringLiteral(" added"));
            if (confirm)
                widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            else
                static_cast<QDialog*>(widget)->reject();
        });
        QCOMPARE(TInputDialog::showUserInputDialogForTextEdit(m_frame, text, QStringLiteral("Remarks"),
                                                              QStringLiteral("Edit"), false),
                 confirm);
        QCOMPARE(title, QStringLiteral("Edit"));
        QCOMPARE(text, confirm ? QStringLiteral("note added") : QStringLiteral("note"));
    }

    void byteLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QVector<unsigned char>>("bytes");
        QTest::addColumn<QString>("error");
        // Parts are split on any run of blanks or tabs and may be hex, and a maximum of 0 means no
        // limit. Too many parts give an empty result. A part over 255 leaves the entries from that
        // part on at 0, so "1 256 3" gives {1, 0, 0}. Blank text gives nothing and no message.
        QTest::newRow("three parts, at most 2")
            << "1 2 3" << 2 << QVector<unsigned char>() << "Data length should not exeed 2 bytes!";
        QTest::newRow("no maximum") << " 1  0x10\t255 7 8 " << 0 << QVector<unsigned char>{1, 16, 255, 7, 8} << "";
        QTest::newRow("a part above 255") << "1 256 3" << 0 << QVector<unsigned char>{1, 0, 0} << "Data must be 0~255!";
        QTest::newRow("empty") << "   " << 4 << QVector<unsigned char>() << "";
    }
    void byteLists()
    {
        QFETCH(QString, text);
        QFETCH(int, maximum);
        QFETCH(QVector<unsigned char>, bytes);
        QFETCH(QString, error);
        // Starts as "stale" to prove that every call overwrites the message, leaving it empty when
        // nothing is wrong.
        QString message = QStringLiteral("stale");
        QCOMPARE(TInputDialog::getByteArrayDivByWhitespace(text, maximum, message), bytes);
        QCOMPARE(message, error);
    }

    void singleLineBase()
    {
        // Takes the pattern, the title label text and the parent; the base gives it the object
        // name UIInputDialog and a size of 320 by 82.
        LineDialog dialog(QStringLiteral("[0-9]+"), QStringLiteral("number:"), m_frame);
        QCOMPARE(dialog.objectName(), QStringLiteral("UIInputDialog"));
        QCOMPARE(dialog.size(), QSize(320, 82));
        QCOMPARE(dialog.m_pLBTitle->text(), QStringLiteral("number:"));
        // "12" matches [0-9]+, so the OK click closes the dialog and exec returns 1,
        // QDialog::Accepted.
        dialog.setInput(QStringLiteral("12"));
        onNextModal(
            [](QWidget* widget) { QTest::mouseClick(static_cast<LineDialog*>(widget)->m_pBNOK, Qt::LeftButton); });
        QCOMPARE(dialog.exec(), 1);
    }
};

int main(int argc, char** argv)
{
    // Built before the test object so that app() and TApplication::inst() are valid in every slot.
    TCatchApp application(argc, argv, 0, QStringLiteral("inputdialog"));
    TestInputDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inputdialog.moc"
