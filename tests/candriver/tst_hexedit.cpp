/*
 * Tests the static helpers of RHexEdit: the input mask built from a digit count, the underscore
 * grouping of hex text, and conversion between bytes and upper-case hex text. The masks are
 * checked as strings and then inside a live QLineEdit. There, typed keys are filtered by the mask,
 * and the shown text, with its underscores removed, goes through text2Bytes.
 */
#include <bexwall/hexedit.h>

#include <QLineEdit>
#include <QtTest>

using NS_CANDriver::RHexEdit;

class TstHexEdit : public QObject
{
    Q_OBJECT

private slots:
    // The mask pairs digits from the right, so an odd count leaves a lone H at the front (5 gives
    // H_HH_HH). Zero and negative counts both give an empty mask.
    void inputMask_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("mask");
        QTest::newRow("6") << 6 << "HH_HH_HH";
        QTest::newRow("5") << 5 << "H_HH_HH";
        QTest::newRow("2") << 2 << "HH";
        QTest::newRow("1") << 1 << "H";
        QTest::newRow("0") << 0 << "";
        QTest::newRow("negative") << -3 << "";
    }
    void inputMask()
    {
        QFETCH(int, digits);
        QFETCH(QString, mask);
        QCOMPARE(RHexEdit::getInputMask(digits), mask);
    }

    // The masks drive a real line edit: typed digits land in their groups,
    // other characters are refused, and the text reads back as bytes.
    void maskInLineEdit_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("three bytes") << 6 << "1a2B3c"
                                     << "1a_2B_3c" << QByteArray::fromHex("1A2B3C");
        QTest::newRow("non-hex refused") << 4 << "1g2z34"
                                         << "12_34" << QByteArray::fromHex("1234");
        QTest::newRow("too many digits") << 4 << "123456"
                                         << "12_34" << QByteArray::fromHex("1234");
    }
    void maskInLineEdit()
    {
        QFETCH(int, digits);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QByteArray, bytes);
        // The edit is shown, focused and put at position 0 so the simulated keys reach it and fill
        // the groups from the first one.
        QLineEdit edit;
        edit.setInputMask(RHexEdit::getInputMask(digits));
        edit.show();
        edit.setFocus();
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), shown);
        QVERIFY(edit.hasAcceptableInput());
        QString digitsOnly = edit.text();
        // Only the digits are passed on, so "1a_2B_3c" becomes "1a2B3c" and then the bytes 1A 2B
        // 3C.
        digitsOnly.remove(QLatin1Char('_'));
        QCOMPARE(RHexEdit::text2Bytes(digitsOnly), bytes);
    }

    // With the 5-digit mask "H_HH_HH", typing three digits leaves required H slots empty, so the
    // input is not acceptable.
    void partialInputNotAcceptable()
    {
        QLineEdit edit;
        edit.setInputMask(RHexEdit::getInputMask(5));
        QTest::keyClicks(&edit, "1A2");
        QVERIFY(!edit.hasAcceptableInput());
    }

    // fmtTextData pairs from the left, so an odd count leaves the lone digit at the end ("1A2B3"
    // gives "1A_2B_3"). This is the opposite end from where getInputMask puts it.
    void fmtTextData_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("odd") << "1A2B3"
                             << "1A_2B_3";
        QTest::newRow("even") << "1A2B"
                              << "1A_2B";
        QTest::newRow("one") << "F"
                             << "F";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fmtTextData()
    {
        QFETCH(QString, text);
        QFETCH(QString, formatted);
        QCOMPARE(RHexEdit::fmtTextData(text), formatted);
    }

    void bytesAndText()
    {
        QByteArray const bytes = QByteArray::fromHex("00a5ff10");
        // bytes2Text gives upper case with no separators, and text2Bytes reads lower case and
        // skips spaces. An empty array gives an empty string.
        QCOMPARE(RHexEdit::bytes2Text(bytes), QStringLiteral("00A5FF10"));
        QCOMPARE(RHexEdit::text2Bytes(QStringLiteral("00 a5 FF10")), bytes);
        QCOMPARE(RHexEdit::bytes2Text(QByteArray()), QString());
    }
};

QTEST_MAIN(TstHexEdit)
#include "tst_hexedit.moc"
