/*
 * Checks the pattern-checked line edit and its row wrappers. Each data row gives the same pattern
 * and text to a bare TLineEdit, which is typed into key by key, and to a TTILineEdit, which is set
 * directly, and expects both to judge the text alike. Later slots check several behaviours: a row
 * forwards focus to its inner edit, keeps a description and an untyped data pointer, and selects
 * new text only on request. A combo row checks a choice picked from its list just as it checks
 * typed text.
 */
#include <gvxclass/textinput.h>

#include <quillon/regexp.h>

#include <QAbstractItemView>
#include <QtTest>

#include <memory>

using namespace NS_GvxClass;

class TestTextInput : public QObject
{
    Q_OBJECT

private slots:
    void patterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        // 0x or 0X then one to sixteen hex digits; the rows below show surrounding blanks are
        // accepted, but a trailing letter or a missing prefix fails, so the whole trimmed text has
        // to match.
        const QString hex = "(0(x|X)(([0-9]|[a-f]|[A-F]){1,16}))";
        QTest::newRow("blanks around 0x7E0") << hex << " 0x7E0 " << true;
        QTest::newRow("0x7E0h") << hex << "0x7E0h" << false;
        QTest::newRow("7E0") << hex << "7E0" << false;
        // The pattern 7E matches only the start of 7E0, which is not enough to be valid.
        QTest::newRow("part of a text is no match") << "7E"
                                                    << "7E0" << false;
        // A null pattern means no constraint, so empty and arbitrary text are both valid.
        QTest::newRow("no pattern, empty") << QString() << "" << true;
        QTest::newRow("no pattern, any text") << QString() << "any text" << true;
        QTest::newRow("not empty, blanks only") << NS_UTLib::RRegExp::REG_ANY_NOT_EMPTY() << "   " << false;
    }
    void patterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        // A null pattern selects the constructor without a pattern instead of passing an empty
        // one.
        std::unique_ptr<TLineEdit> edit(pattern.isNull() ? new TLineEdit() : new TLineEdit(pattern));
        QTest::keyClicks(edit.get(), typed);
        QCOMPARE(edit->isInputValid(), valid);

        // The row needs a pattern, so a null one becomes REG_ANY_CAN_EMPTY, which must judge the
        // same as the unconstrained edit.
        TTILineEdit row(pattern.isNull() ? NS_UTLib::RRegExp::REG_ANY_CAN_EMPTY() : pattern, true);
        row.setText(typed, false);
        QCOMPARE(row.isInputValid(), valid);
        // text() must return what was set unchanged, blanks included, as in the " 0x7E0 " row.
        QCOMPARE(row.text(), typed);
    }

    void descriptionAndSelection()
    {
        TTILineEdit row(NS_UTLib::RRegExp::REG_HEX(), false);
        QCOMPARE(int(row.lineEdit()->inputMethodHints()), 0xE0000);
        QCOMPARE(row.focusProxy(), static_cast<QWidget*>(row.lineEdit()));
        row.setDesc(QStringLiteral("Name"));
        QCOMPARE(row.getDesc(), QStringLiteral("Name"));
        // With true the new text ends up fully selected; with false nothing is selected.
        row.setText(QStringLiteral("0x12"), true);
        QCOMPARE(row.lineEdit()->selectedText(), QStringLiteral("0x12"));
        row.setText(QStringLiteral("0x34"), false);
        QVERIFY(!row.lineEdit()->hasSelectedText());
        // The data pointer starts null and setData stores the given address as is.
        QVERIFY(!row.getData());
        int record = 0;
        row.setData(&record);
        QCOMPARE(row.getData(), static_cast<void*>(&record));
    }

    // A choice from the list becomes the text and is checked like typing.
    void comboChoiceIsChecked()
    {
        TTIComboBox row(NS_UTLib::RRegExp::REG_ETH_IP(), {"127.0.0.1", "not an address"}, false);
        QVERIFY(row.comboBox()->isEditable());
        QCOMPARE(row.comboBox()->lineEdit(), static_cast<QLineEdit*>(row.lineEdit()));
        QCOMPARE(int(row.lineEdit()->inputMethodHints()), 0xE0000);
        row.setText(QStringLiteral("10.0.0.1"), true);
        QCOMPARE(row.text(), QStringLiteral("10.0.0.1"));
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        row.comboBox()->showPopup();
        QAbstractItemView* view = row.comboBox()->view();
        QTRY_VERIFY(view->isVisible());
        // Clicks the second entry; QTRY waits because the popup closes and the text updates
        // through events.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(view->model()->index(1, 0)).center());
        QTRY_COMPARE(row.text(), QStringLiteral("not an address"));
        QVERIFY(!row.isInputValid());
        // Setting the index in code updates the text and its validity just as a click does.
        row.comboBox()->setCurrentIndex(0);
        QCOMPARE(row.text(), QStringLiteral("127.0.0.1"));
        QVERIFY(row.isInputValid());
        row.addItem(QStringLiteral("192.168.0.1"));
        // addItem appends to the two items given at construction.
        QCOMPARE(row.comboBox()->count(), 3);
    }
};

QTEST_MAIN(TestTextInput)

#include "tst_textinput.moc"
