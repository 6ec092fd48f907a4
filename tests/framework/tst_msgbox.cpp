/*
 * Checks the message, warning, confirm and question boxes end to end. Each test hands onNextModal
 * a handler that receives the opened dialog. The handler compares the dialog's title, symbol
 * image, text and button labels, then closes it by a click, a key or the title bar's close button.
 * The value the static TMsgBox call then returns is compared with what that answer should give. A
 * seen flag set inside the handler makes a box that never opened fail the test, and the last test
 * calls makeTextScroll on hand-built widgets instead of a real box.
 */
#include <gvxclass/msgbox.h>

#include "modalhelper.h"
#include "msgbox_p.h"

#include <quillon/imgconvert.h>

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace NS_GvxClass;
using ECfm = NS_UTLib::TMsgBox::ECfmResult;

namespace {
// Both this and resourceSymbol convert to premultiplied ARGB32, so comparing two images turns on
// their pixels and not on the format each was built in.
QImage symbolOf(QLabel const* label)
{
    return label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage resourceSymbol(char const* name)
{
    return NS_UTLib::TImgConvert::buildPixmapFrmQRC(name).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
}

TFlessTextheading* titleBar(QWidget* box)
{
    // The heading is looked up by the object name "widget"; callers use the result at once, so
    // each box is expected to have one.
    return box->findChild<TFlessTextheading*>("widget");
}

// The notes of a long database import: one line per note.
QString longNote(int lines)
{
    QStringList notes;
    // Example: longNote(2) gives two lines naming sig_0 of message 0x100 and sig_1 of message
    // 0x101. The id is 0x100 plus the line number, in three lowercase hex digits, so 300 lines end
    // at 0x22b.
    for (int i = 0; i < lines; ++i)
        notes << QString("signal sig_%1 of message 0x%2: the start bit and length do not fit the frame, skipped")
                     .arg(i)
                     .arg(0x100 + i, 3, 16);
    return notes.join('\n');
}

// The box's button, the default one.
QPushButton* defaultButton(QWidget* box)
{
    // Returns the first default button in findChildren order, or null when none is default;
    // longText turns a null into a failed check and closes the box another way.
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
        if (button->isDefault())
            return button;
    }
    return nullptr;
}

// Where the widget lies on the screen.
QRect onScreen(QWidget const* widget)
{
    // mapToGlobal of the origin gives the widget's top-left on the screen, so the rect covers its
    // client area without any window frame.
    return QRect(widget->mapToGlobal(QPoint()), widget->size());
}

// Kept as int in the data table, so rows and comparisons convert with int().
enum EClose { BY_OK, BY_ESCAPE, BY_TITLE_BAR };

// Answers a question box as a user would; a null button is not offered.
void answer(QWidget* box, QString const& action, QPushButton* yes, QPushButton* no, QPushButton* cancel)
{
    // Actions are matched in this order; any other word, and also "cancel" when cancel is null,
    // falls through to the title bar's close button. The yes and no buttons are used unchecked, so
    // every caller passes both.
    if (action == "yes")
        QTest::mouseClick(yes, Qt::LeftButton);
    else if (action == "no")
        QTest::mouseClick(no, Qt::LeftButton);
    else if (action == "cancel" && cancel)
        QTest::mouseClick(cancel, Qt::LeftButton);
    else if (action == "enter")
        QTest::keyClick(box, Qt::Key_Return);
    else if (action == "escape")
        QTest::keyClick(box, Qt::Key_Escape);
    else
        QTest::mouseClick(titleBar(box)->m_pBNClose, Qt::LeftButton);
}
} // namespace

class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void infoAndWarning_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("closeBy");
        // Messages are titled "message" with the msg_black symbol, warnings "error" with
        // warn_black; across the two kinds the rows use each close path at least once.
        QTest::newRow("message ok") << false << "message"
                                    << "msg_black" << int(BY_OK);
        QTest::newRow("message escape") << false << "message"
                                        << "msg_black" << int(BY_ESCAPE);
        QTest::newRow("warning ok") << true << "error"
                                    << "warn_black" << int(BY_OK);
        QTest::newRow("warning title bar") << true << "error"
                                           << "warn_black" << int(BY_TITLE_BAR);
    }
    void infoAndWarning()
    {
        QFETCH(bool, warning);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(int, closeBy);
        // Set only inside the handler, so if no box opens, QVERIFY(seen) below fails instead of
        // the test passing silently.
        bool seen = false;
        onNextModal([&](QWidget* widget) {
            // A failed QVERIFY or QCOMPARE here returns from the handler only, and the failure is
            // still recorded for the test.
            auto* box = qobject_cast<TMsgBox*>(widget);
            QVERIFY(box);
            seen = true;
            QCOMPARE(box->windowTitle(), title);
            QCOMPARE(titleBar(box)->getTitle(), title);
            QCOMPARE(box->m_pLBDisplay->text(), QString("Bus off on channel 1"));
            QCOMPARE(symbolOf(box->m_pLBPixmap), resourceSymbol(qPrintable(symbol)));
            // The & marks the mnemonic letter, so the button also answers Alt+O.
            QCOMPARE(box->m_pBNOK->text(), QString("OK(&O)"));
            QVERIFY(box->m_pBNOK->isDefault());
            // Each path must close the box so that the static call below can return.
            if (closeBy == BY_OK)
                QTest::mouseClick(box->m_pBNOK, Qt::LeftButton);
            else if (closeBy == BY_ESCAPE)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(titleBar(box)->m_pBNClose, Qt::LeftButton);
        });
        if (warning)
            TMsgBox::warning("Bus off on channel 1");
        else
            TMsgBox::message("Bus off on channel 1");
        QVERIFY(seen);
    }

    // A box of many long notes keeps to the screen's room: the notes scroll,
    // the button is in sight and takes a click.
    void longText_data()
    {
        // kind picks the call: 0 message, 1 warning, 2 confirm, 3 question, the last being confirm
        // with a preset answer. Each kind gets a 300-note row that must scroll and a one-line row
        // that must not, eight rows in all.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        for (int kind = 0; kind < 4; ++kind) {
            char const* name = kind == 0 ? "message" : kind == 1 ? "warning" : kind == 2 ? "confirm" : "question";
            QTest::newRow(qPrintable(QString("%1, 300 notes").arg(name))) << kind << 300 << true;
            QTest::newRow(qPrintable(QString("%1, one line").arg(name))) << kind << 1 << false;
        }
    }
    void longText()
    {
        QFETCH(int, kind);
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        const QString text = lines == 1 ? QString("Bus off on channel 1") : longNote(lines);
        // What the box showed; the box goes by its button whatever it showed.
        QStringList problems;
        // Checks are gathered instead of failing at once, because a failed QVERIFY would leave the
        // handler before the click below; they are reported together once the box is closed.
        auto expect = [&problems](bool good, QString const& what) {
            if (!good)
                problems << what;
        };
        bool seen = false;
        onNextModal([&](QWidget* box) {
            seen = true;
            // availableGeometry leaves out the screen parts taken by panels, so the box must fit
            // what a window can actually use.
            const QRect room = box->screen()->availableGeometry();
            // frameGeometry includes the window frame, so the whole box, border and title
            // included, must lie in the room.
            expect(room.contains(box->frameGeometry()), QString("box %1x%2 at %3,%4 on a room of %5x%6")
                                                            .arg(box->width())
                                                            .arg(box->height())
                                                            .arg(box->x())
                                                            .arg(box->y())
                                                            .arg(room.width())
                                                            .arg(room.height()));
            QPushButton* button = defaultButton(box);
            // The button must be shown and must lie both on the usable screen and within the box's
            // own client area.
            expect(button && button->isVisible() && room.contains(onScreen(button)) &&
                       onScreen(box).contains(onScreen(button)),
                   "the default button is out of sight");
            // Both are looked up by the object names makeTextScroll is expected to give; a null
            // result is reported, not dereferenced.
            auto* area = box->findChild<QScrollArea*>("m_pSCADisplay");
            auto* label = box->findChild<QLabel*>("m_pLBDisplay");
            expect(label && label->text() == text, "the text is not shown");
            expect(area && area->widget() == label, "the text does not scroll");
            // Further checks need both widgets. Below, the viewport must be at least the smaller
            // of the label's hinted height and half the usable height: on a room 1000 high, 300
            // notes need 500, while one line needs only its own height.
            if (area && label) {
                // Example: 300 notes need the vertical bar, and one line must not show it.
                expect(area->verticalScrollBar()->isVisible() == scrolls, "the scroll bar is wrong");
                if (!scrolls) {
                    expect(!area->horizontalScrollBar()->isVisible(), "a short text scrolls sideways");
                    // A label at least as large as its size hint in both directions shows its
                    // whole text.
                    expect(label->width() >= label->sizeHint().width() && label->height() >= label->sizeHint().height(),
                           "a short text is cut");
                }
                // The box grew to show a good part of the notes, not a sliver.
                expect(area->viewport()->height() >= qMin(label->sizeHint().height(), room.height() / 2),
                       "the text area is a sliver");
                // The last note is reached by scrolling.
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            }
            // Without a default button the box is closed directly, so the static call still
            // returns and the problems can be reported.
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            else
                box->close();
        });
        // Each kind is answered by its default button. Confirm's default gives true, and the
        // question preset with CFM_NO makes No the default, so CFM_NO comes back.
        if (kind == 0)
            TMsgBox::message(text);
        else if (kind == 1)
            TMsgBox::warning(text);
        else if (kind == 2)
            QVERIFY(TMsgBox::confirm(text));
        else
            QCOMPARE(TMsgBox::confirm(text, NS_UTLib::TMsgBox::CFM_NO), NS_UTLib::TMsgBox::CFM_NO);
        QVERIFY(seen);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }

    void confirmation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("expected");
        // "enter takes yes" shows that Yes is confirm's default; escape and the title bar both
        // count as no.
        QTest::newRow("yes") << "yes" << true;
        QTest::newRow("no") << "no" << false;
        QTest::newRow("enter takes yes") << "enter" << true;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("title bar close") << "close" << false;
    }
    void confirmation()
    {
        QFETCH(QString, action);
        QFETCH(bool, expected);
        onNextModal([&](QWidget* widget) {
            auto* box = qobject_cast<TCfmBox*>(widget);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("confirm"));
            QCOMPARE(titleBar(box)->getTitle(), QString("confirm"));
            QCOMPARE(symbolOf(box->m_pLBPixmap), resourceSymbol("question_black"));
            // Yes carries the O mnemonic, the same letter as OK in the plain boxes.
            QCOMPARE(box->m_pBNYes->text(), QString("Yes(&O)"));
            QCOMPARE(box->m_pBNNo->text(), QString("No(&N)"));
            // With no cancel button passed, a "cancel" action would fall to the title bar, though
            // no row here uses it.
            answer(box, action, box->m_pBNYes, box->m_pBNNo, nullptr);
        });
        QCOMPARE(TMsgBox::confirm("Overwrite the file?"), expected);
    }

    void question_data()
    {
        // preselected is cast to ECfm. The rows rely on 0 as yes, 1 as no and 2 as cancel, and on
        // 7, outside those, acting as cancel for both the default button and the result.
        QTest::addColumn<int>("preselected");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        QTest::newRow("enter on preset yes") << 0 << "enter" << 0;
        QTest::newRow("enter on preset no") << 1 << "enter" << 1;
        QTest::newRow("enter on preset cancel") << 2 << "enter" << 2;
        QTest::newRow("other preset means cancel") << 7 << "enter" << 2;
        QTest::newRow("no click whatever the preset") << 0 << "no" << 1;
        QTest::newRow("yes click whatever the preset") << 1 << "yes" << 0;
        QTest::newRow("cancel click") << 0 << "cancel" << 2;
        QTest::newRow("escape") << 0 << "escape" << 2;
        QTest::newRow("title bar close") << 1 << "close" << 2;
    }
    void question()
    {
        QFETCH(int, preselected);
        QFETCH(QString, action);
        QFETCH(int, expected);
        onNextModal([&](QWidget* widget) {
            auto* box = qobject_cast<TQstBox*>(widget);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("confirm"));
            QCOMPARE(symbolOf(box->m_pLBPixmap), resourceSymbol("question_black"));
            QCOMPARE(box->m_pBNCancel->text(), QString("Cancel(&X)"));
            // Mirrors that rule: anything but 0 or 1 expects Cancel as the default.
            QPushButton* expectedDefault = preselected == 0   ? box->m_pBNYes
                                           : preselected == 1 ? box->m_pBNNo
                                                              : box->m_pBNCancel;
            // Exactly one of the three buttons may be default, the preset one.
            for (QPushButton* button : {box->m_pBNYes, box->m_pBNNo, box->m_pBNCancel})
                QCOMPARE(button->isDefault(), button == expectedDefault);
            answer(box, action, box->m_pBNYes, box->m_pBNNo, box->m_pBNCancel);
        });
        // A click on yes or no wins over the preset; escape and the title bar give 2, like cancel.
        QCOMPARE(int(TMsgBox::confirm("Save project before close?", static_cast<ECfm>(preselected))), expected);
    }

    // The text scrolls in its place whatever the form calls the layouts
    // that hold it; a form whose text stands in no box layout is said.
    void textScrollsInAnyLayout()
    {
        // A plain widget laid out the way a box would be: a column holding a row with the symbol,
        // then the text.
        QWidget box;
        auto* column = new QVBoxLayout(&box);
        auto* row = new QHBoxLayout;
        row->setObjectName(QStringLiteral("textRow"));
        column->addLayout(row);
        auto* symbol = new QLabel(QStringLiteral("!"));
        auto* text = new QLabel(QStringLiteral("Bus off on channel 1"));
        row->addWidget(symbol);
        row->addWidget(text);
        // The text is wrapped in a scroll area named m_pSCADisplay, which takes the text's place
        // at index 1 of the row while the symbol stays at 0, whatever the layouts are named.
        QVERIFY(makeTextScroll(&box, text));
        auto* area = box.findChild<QScrollArea*>(QStringLiteral("m_pSCADisplay"));
        QVERIFY(area);
        QCOMPARE(area->widget(), text);
        QCOMPARE(row->indexOf(area), 1);
        QCOMPARE(row->indexOf(symbol), 0);

        // A label with a parent but no layout cannot be wrapped: the call returns false, logs a
        // critical message and leaves the label where it was.
        QWidget loose;
        auto* alone = new QLabel(QStringLiteral("no layout"), &loose);
        // An ignored message that never arrives fails the test, so this also checks that the
        // critical message is logged.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("stands in no box layout"));
        QVERIFY(!makeTextScroll(&loose, alone));
        QCOMPARE(alone->parentWidget(), &loose);
    }
};

// QTEST_MAIN makes a full application object, which the widgets and modal boxes here need.
QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
