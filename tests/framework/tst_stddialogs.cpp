/*
 * Tests the library's standard dialogs: their fixed forms, the selection and busy dialogs, the
 * overwrite question chain, the loop that asks for a name until one is accepted, the file path
 * dialog with its browse step, and the text edit dialog. Each modal run is driven by handlers
 * given to onNextModal or onEachModal, which act on the dialog once it is shown so that exec or
 * startModel can return. Messages the dialogs report are read back with take() on the TCatchApp
 * that main creates, and init empties that store before every test. One TestFrame, made in
 * initTestCase, serves as the parent the dialogs are checked against.
 */
#include <gvxclass/pixmapbutton.h>
#include <gvxclass/stddialogs.h>
#include <gvxclass/textinput.h>
#include <gvxclass/wbedit.h>

#include "catchapp.h"
#include "modalhelper.h"
#include "testframe.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

// The cast holds only because main builds a TCatchApp before any test runs.
TCatchApp* app()
{
    return static_cast<TCatchApp*>(TApplication::inst());
}

// Gives the frame count from where the arrow starts: each tick moves it 15 places, so an arrow at
// index 30 means 2 frames; at index 0, as in the first text, it means 0.
int framesShown(QString const& text)
{
    return text.indexOf(QStringLiteral("----->>>")) / 15;
}

// The names used by the name tests: "taken" is the only one in use.
bool isFree(void* context, QString const& name)
{
    // Counts each call in the int the context points to, so a test can tell how many names got
    // past the dialog's own checks to this one.
    ++*static_cast<int*>(context);
    return name != QLatin1String("taken");
}

// Refuses every name while still counting calls, so a name loop can only end by a cancel.
bool neverFree(void* context, QString const&)
{
    ++*static_cast<int*>(context);
    return false;
}

// Select-all and Delete empty the field first, so the typed text replaces the proposed name
// instead of adding to it; with an empty text the field is left empty.
void typeName(QWidget* dialog, QString const& text)
{
    TTextInput* row = dialog->findChild<TTextInput*>();
    QWidget* edit = row->focusProxy();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void pressOk(QWidget* dialog)
{
    // Valid only for dialogs that are TUserDialogs, since the OK button is taken from their
    // buttonBox.
    QTest::mouseClick(static_cast<TUserDialog*>(dialog)->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

class TestStdDialogs : public QObject
{
    Q_OBJECT

    TestFrame* m_frame = nullptr;

private slots:
    void initTestCase()
    {
        // The frame hangs off the application object and lives for all tests; posted events are
        // delivered before the first test runs.
        m_frame = new TestFrame(TApplication::inst());
        QCoreApplication::sendPostedEvents();
    }
    // Discards messages left from earlier tests, so each take() below sees only its own test's
    // messages.
    void init() { app()->take(); }
    void cleanupTestCase() { delete m_frame; }

    void forms()
    {
        TPrcsDialog busy;
        QCOMPARE(busy.objectName(), QStringLiteral("UIPrcsDialog"));
        QCOMPARE(busy.minimumWidth(), 400);
        QCOMPARE(busy.maximumWidth(), 400);
        QCOMPARE(busy.minimumHeight(), 80);
        QCOMPARE(busy.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QVERIFY(!busy.m_pBNCancel->isEnabled());
        QCOMPARE(busy.m_pLBTitle->text(), QStringLiteral("Wait..."));
        QCOMPARE(busy.m_pLBAnimation->text(), QStringLiteral("----->>>"));
        QCOMPARE(busy.windowTitle(), QCoreApplication::applicationName());
        QCOMPARE(busy.verticalLayout->contentsMargins(), QMargins(4, 4, 4, 8));
        busy.resize(600, 120);
        // The width stays 400 after the resize, since the minimum and maximum widths are both 400.
        QCOMPARE(busy.width(), 400);

        TOverWriteDialog overwrite(TOverWriteDialog::TYPE_ID, QStringLiteral("0x7E0"));
        QCOMPARE(overwrite.objectName(), QStringLiteral("UIOverWriteDialog"));
        QCOMPARE(overwrite.size(), QSize(437, 109));
        QCOMPARE(overwrite.windowTitle(), QStringLiteral("Question"));
        QVERIFY(!overwrite.m_pLEInfo->isEnabled());
        QCOMPARE(overwrite.m_pLEInfo->text(), QStringLiteral("0x7E0"));
        QCOMPARE(overwrite.m_pLBInfo->text(), QStringLiteral("The ID has existed,what do you want to do?"));
        QStringList buttons;
        for (int i = 0; i < overwrite.horizontalLayout->count(); ++i)
            buttons << static_cast<QPushButton*>(overwrite.horizontalLayout->itemAt(i)->widget())->text();
        // Reads the button texts in layout order, so this checks both the labels and their
        // left-to-right order.
        QCOMPARE(buttons, (QStringList{"Yes", "YesToAll", "No", "NoToAll", "Cancel"}));
        // Before any button is pressed the answer is Cancel.
        QCOMPARE(overwrite.getReulst(), TOverWriteDialog::RESULT_CANCEL);

        TSelDialog sel(1, {"a", "b", "c"}, QStringLiteral("pick"));
        QCOMPARE(sel.objectName(), QStringLiteral("UISelDialog"));
        QCOMPARE(sel.size(), QSize(228, 82));
        QCOMPARE(sel.m_pLBTitle->text(), QStringLiteral("pick"));
        QCOMPARE(sel.getIndex(), 1);
        QCOMPARE(sel.m_pBNOK->text(), QStringLiteral("&OK"));
        // OK, then Cancel, both at the right edge after the spacer.
        QCOMPARE(sel.hboxLayout->indexOf(sel.m_pBNOK), 1);
        QCOMPARE(sel.hboxLayout->indexOf(sel.m_pBNCancel), 2);
        // The spacer at index 0 pushes OK and Cancel to the right edge.
        QVERIFY(sel.hboxLayout->itemAt(0)->spacerItem());

        QString path;
        TFilePathDialog file(m_frame, path, QString(), QStringLiteral("t"), false);
        QCOMPARE(file.objectName(), QStringLiteral("UIFilePathDialog"));
        QCOMPARE(file.size(), QSize(400, 86));
        QCOMPARE(file.groupBox->title(), QStringLiteral("Input box"));
        QCOMPARE(file.label->text(), QStringLiteral("file path:"));
        QCOMPARE(file.m_pLBFilePath->frameShape(), QFrame::Panel);

        QDialog named;
        named.setObjectName(QStringLiteral("mine"));
        Ui::UISelDialog form;
        form.setupUi(&named);
        // setupUi keeps the name the dialog already had.
        QCOMPARE(named.objectName(), QStringLiteral("mine"));
    }

    void selectionChoice()
    {
        TSelDialog sel(0, {"a", "b", "c"}, QStringLiteral("pick"));
        onNextModal([](QWidget* widget) {
            auto* dialog = static_cast<TSelDialog*>(widget);
            // Down moves the combo from index 0 to 1, so OK makes exec return 1 and getIndex 1.
            QTest::keyClick(dialog->m_pCBInput, Qt::Key_Down);
            QTest::mouseClick(dialog->m_pBNOK, Qt::LeftButton);
        });
        QCOMPARE(sel.exec(), 1);
        QCOMPARE(sel.getIndex(), 1);
    }

    // 0, 1, 2, 3, 4, 5, then 0 again, 15 blanks further each tick.
    void busyFrames()
    {
        TPrcsDialog busy;
        QList<int> frames;
        // Seven ticks: six frames from 0 to 5, then the seventh wraps to 0, and the label again
        // reads as it did at the start.
        for (int tick = 0; tick < 7; ++tick) {
            busy.timeout();
            frames << framesShown(busy.m_pLBAnimation->text());
        }
        QCOMPARE(frames, (QList<int>{0, 1, 2, 3, 4, 5, 0}));
        QCOMPARE(busy.m_pLBAnimation->text(), QStringLiteral("----->>>"));
    }

    void busyCancelEndsTheModalRun()
    {
        TPrcsDialog busy;
        busy.setTitle(QStringLiteral("Loading"));
        busy.setCancelEnable(true);
        QSignalSpy cancelled(&busy, &TPrcsDialog::sgnlCancelNotify);
        QString animated;
        onNextModal([&](QWidget* widget) {
            auto* dialog = static_cast<TPrcsDialog*>(widget);
            // Waits up to three seconds for the timer to have advanced at least once before the
            // cancel.
            QTRY_VERIFY_WITH_TIMEOUT(dialog->step() > 0, 3000);
            animated = dialog->m_pLBAnimation->text();
            QTest::mouseClick(dialog->m_pBNCancel, Qt::LeftButton);
        });
        // Cancel ends the modal run with 1 and emits the cancel signal exactly once.
        QCOMPARE(busy.startModel(), 1);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(busy.m_pLBTitle->text(), QStringLiteral("Loading"));
        QCOMPARE(animated, QStringLiteral("----->>>"));
        // Stopped: no more frames.
        const int step = busy.step();
        // The step count holds over 900 ms, showing that the cancel also stopped the animation
        // timer.
        QTest::qWait(900);
        QCOMPARE(busy.step(), step);
    }

    void busyFinishedByTheOwner()
    {
        TPrcsDialog busy;
        QSignalSpy cancelled(&busy, &TPrcsDialog::sgnlCancelNotify);
        // startNormal shows the dialog without a modal run; accept hides it with result 1 and no
        // cancel signal.
        busy.startNormal();
        QVERIFY(busy.isVisible());
        busy.accept();
        QVERIFY(!busy.isVisible());
        QCOMPARE(busy.result(), 1);
        QCOMPARE(cancelled.count(), 0);
    }

    void overwriteChain_data()
    {
        QTest::addColumn<int>("previous");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        // The first three rows pass a previous answer (1, 3, 4) that is returned as is with no
        // dialog; the others ask, and the object name of the pressed control maps to the answer,
        // e.g. pushButton_2 after 0 gives 1.
        QTest::newRow("yes to all is kept") << 1 << "" << 1 << false;
        QTest::newRow("no to all is kept") << 3 << "" << 3 << false;
        QTest::newRow("cancel is kept") << 4 << "" << 4 << false;
        QTest::newRow("after yes: Yes") << 0 << "pushButton" << 0 << true;
        QTest::newRow("after yes: YesToAll") << 0 << "pushButton_2" << 1 << true;
        QTest::newRow("after no: No") << 2 << "pushButton_3" << 2 << true;
        QTest::newRow("after no: NoToAll") << 2 << "pushButton_4" << 3 << true;
        QTest::newRow("after yes: Cancel") << 0 << "pushButton_5" << 4 << true;
        // The close control answers the same as Cancel, 4.
        QTest::newRow("after yes: close control") << 0 << "m_pBNClose" << 4 << true;
    }
    void overwriteChain()
    {
        QFETCH(int, previous);
        QFETCH(QString, press);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        bool shown = false;
        QString text;
        QWidget* parent = nullptr;
        // The handler is only set when a dialog is expected, so shown stays false and proves none
        // appeared in the kept rows.
        if (asked) {
            onNextModal([&](QWidget* widget) {
                shown = true;
                text = widget->findChild<QLabel*>(QStringLiteral("m_pLBInfo"))->text();
                parent = widget->parentWidget();
                QTest::mouseClick(widget->findChild<QWidget*>(press), Qt::LeftButton);
            });
        }
        const auto result = TOverWriteDialog::result(static_cast<TOverWriteDialog::EResult>(previous),
                                                     TOverWriteDialog::TYPE_FILE, QStringLiteral("a.qzd"));
        QCOMPARE(int(result), answer);
        QCOMPARE(shown, asked);
        if (asked) {
            QCOMPARE(text, QStringLiteral("The File has existed,what do you want to do?"));
            // The question is parented to the frame from initTestCase, not to the test's window.
            QCOMPARE(parent, static_cast<QWidget*>(m_frame));
        }
    }

    // Asks again after each refused name, with the text typed.
    void nameLoop()
    {
        int asked = 0;
        // An empty title gives the default "rename dialog" title.
        TNameDialog names(QStringLiteral("old"), isFree, &asked, QString());
        QCOMPARE(names.dialog()->windowTitle(), QStringLiteral("rename dialog"));
        QString shownAgain;
        // Each handler serves one showing of the dialog in turn: the two names with a slash are
        // refused by the dialog itself before isFree is asked, so only "taken" and "fresh " reach
        // it and asked ends at 2.
        onEachModal({
            [](QWidget* widget) {
                typeName(widget, QStringLiteral("a/b"));
                pressOk(widget);
            },
            [](QWidget* widget) {
                typeName(widget, QStringLiteral("a\\b"));
                pressOk(widget);
            },
            [](QWidget* widget) {
                typeName(widget, QStringLiteral("taken"));
                pressOk(widget);
            },
            [&](QWidget* widget) {
                // After a refusal the dialog is shown again with the refused text still in it.
                shownAgain = widget->findChild<TTextInput*>()->text();
                typeName(widget, QStringLiteral("fresh "));
                pressOk(widget);
            },
        });
        // The trailing blank typed in "fresh " is gone from the returned name.
        QCOMPARE(names.exec(), QStringLiteral("fresh"));
        QCOMPARE(shownAgain, QStringLiteral("taken"));
        QCOMPARE(app()->take(), (QStringList{"name should not contain \"\\\" or \"/\"!",
                                             "name should not contain \"\\\" or \"/\"!", "name has exited!"}));
        QCOMPARE(asked, 2);
    }

    void nameLoopUntilCancelled()
    {
        int asked = 0;
        // Two plain OKs keep "old", which neverFree refuses twice; the empty third name is refused
        // before neverFree is called, so asked stays 2.
        TNameDialog names(QStringLiteral("old"), neverFree, &asked, QStringLiteral("Rename"));
        QCOMPARE(names.dialog()->windowTitle(), QStringLiteral("Rename"));
        onEachModal({
            [](QWidget* widget) { pressOk(widget); },
            [](QWidget* widget) { pressOk(widget); },
            [](QWidget* widget) {
                typeName(widget, QString());
                pressOk(widget);
                // The pattern refuses an empty name before the dialog closes.
                static_cast<QDialog*>(widget)->reject();
            },
        });
        // A cancelled loop returns an empty string.
        QCOMPARE(names.exec(), QString());
        QCOMPARE(asked, 2);
        QCOMPARE(app()->take(), (QStringList{"name has exited!", "name has exited!", "new nameInput is invalid "}));
    }

    void filePathDialog_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("browse");
        QTest::newRow("open, typed path kept") << false << false;
        QTest::newRow("open, browsed") << false << true;
        QTest::newRow("save, browsed") << true << true;
    }
    void filePathDialog()
    {
        QFETCH(bool, save);
        QFETCH(bool, browse);
        // A temporary tree with an existing file, so the open case can pick a real file and the
        // save case a new one beside it.
        QTemporaryDir root;
        const QString start = root.filePath("logs/a.qzt");
        QVERIFY(QDir().mkpath(root.filePath("logs")));
        QFile(start).open(QIODevice::WriteOnly);
        // Leading blanks are shown unchanged in the label but are gone from the path written back
        // when OK is pressed without browsing.
        QString path = QStringLiteral("  ") + start;
        const QString chosen = root.filePath(save ? "logs/new.qzt" : "logs/a.qzt");
        TFilePathDialog dialog(m_frame, path, QStringLiteral("Text log (*.qzt)"), QStringLiteral("Log file"), save);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Log file"));
        QCOMPARE(dialog.m_pLBFilePath->text(), QStringLiteral("  ") + start);
        QString opened;
        QString caption;
        // Steps run in order on each modal: the path dialog, then with browsing the file dialog,
        // then the path dialog shown again.
        QList<std::function<void(QWidget*)>> steps{[&](QWidget* widget) {
            auto* d = static_cast<TFilePathDialog*>(widget);
            if (browse)
                QTest::mouseClick(d->m_pBNOpenPath, Qt::LeftButton);
            else
                d->dialogButtonBox->button(QDialogButtonBox::Ok)->click();
        }};
        if (browse) {
            steps << [&](QWidget* widget) {
                auto* files = qobject_cast<QFileDialog*>(widget);
                QVERIFY(files);
                opened = files->directory().absolutePath();
                caption = files->windowTitle();
                QCOMPARE(files->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
                files->selectFile(chosen);
                // The name field is set too when the file dialog has one, so accept uses the
                // chosen name.
                if (auto* nameEdit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    nameEdit->setText(chosen);
                static_cast<QDialog*>(files)->accept();
            };
            steps << [&](QWidget* widget) {
                auto* d = static_cast<TFilePathDialog*>(widget);
                // On return from browsing the label shows the chosen file before OK is pressed.
                QCOMPARE(d->m_pLBFilePath->text(), chosen);
                d->dialogButtonBox->button(QDialogButtonBox::Ok)->click();
            };
        }
        onEachModal(steps);
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(path, browse ? chosen : start);
        if (browse) {
            // The file dialog opened in the folder of the starting path and took the path dialog's
            // title as its caption.
            QCOMPARE(opened, root.filePath("logs"));
            QCOMPARE(caption, QStringLiteral("Log file"));
        }
    }

    void textEditDialog()
    {
        QString text = QStringLiteral("first\nsecond");
        QFont font(QStringLiteral("Monospace"), 12);
        // Text and font are passed by reference and are written back only after OK.
        TTextEditDialog dialog(text, font, m_frame);
        QCOMPARE(dialog.objectName(), QStringLiteral("UITextEditDialog"));
        QCOMPARE(dialog.size(), QSize(597, 349));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Text edit"));
        QCOMPARE(dialog.editor()->m_pTEEdit->toPlainText(), text);
        onNextModal([](QWidget* widget) {
            auto* editor = static_cast<TTextEditDialog*>(widget)->editor();
            editor->m_pTEEdit->moveCursor(QTextCursor::End);
            QTest::keyClicks(editor->m_pTEEdit, QStringLiteral("!"));
            // The pixel spin box sets the font size: 16 here comes back as pointSize 16.
            editor->m_pSBPixel->setValue(16);
            widget->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(text, QStringLiteral("first\nsecond!"));
        QCOMPARE(font.pointSize(), 16);
    }
};

int main(int argc, char** argv)
{
    // The test object is made after the TCatchApp, so app() and the modal helpers find it from the
    // first test on.
    TCatchApp application(argc, argv, 0, QStringLiteral("stddialogs"));
    TestStdDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stddialogs.moc"
