// The log readers' syntax-tree nodes: number conversions, identifier bounds
// and byte lists.

#include <gantrel/logast.h>

#include <QtTest>

#include <memory>
#include <vector>

using namespace NS_Gantrel;

namespace {

// Builds a number node of type T at row 3, column 7 and gives it the text; the tests check that
// this position comes back unchanged through the node and through nodes built from it.
template <class T>
std::unique_ptr<T> number(char const* text)
{
    auto node = std::make_unique<T>(3, 7);
    node->setText(text);
    return node;
}

} // namespace

class TestLogAst : public QObject
{
    Q_OBJECT

private slots:
    // Decimal text too long for a signed 64-bit value, text with a non-decimal digit, and empty
    // text all read as INT64_MAX, not 0; 'largest' shows that the exact bound still reads as
    // itself.
    void decimal_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << QByteArray("123") << qint64(123);
        QTest::newRow("leading zeros") << QByteArray("010") << qint64(10);
        QTest::newRow("largest") << QByteArray("9223372036854775807") << qint64(INT64_MAX);
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999") << qint64(INT64_MAX);
        QTest::newRow("hex letters") << QByteArray("1F") << qint64(INT64_MAX);
        QTest::newRow("empty") << QByteArray("") << qint64(INT64_MAX);
    }
    void decimal()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, value);
        auto node = number<TAstNum_uintval_dec>(text.constData());
        QCOMPARE(node->getValue_i64(), value);
        QCOMPARE(node->getValue_f64(), double(value));
        // dump gives back the text as it was set, even where the value was clamped: '1F' still
        // dumps as '1F'.
        QCOMPARE(node->dump(), QString::fromLatin1(text));
        QCOMPARE(node->getTkRow(), 3);
        QCOMPARE(node->getTkCol(), 7);
    }

    // Hex text reads as its value, so '10' is 16. Unlike decimal text, hex text beyond the signed
    // range or with a letter outside 0-9 and A-F reads as 0: '8000000000000000', one past
    // '7FFFFFFFFFFFFFFF', gives 0.
    void hexadecimal_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("digits") << QByteArray("10") << qint64(16);
        QTest::newRow("mixed case") << QByteArray("aB") << qint64(0xAB);
        QTest::newRow("largest") << QByteArray("7FFFFFFFFFFFFFFF") << qint64(INT64_MAX);
        QTest::newRow("beyond signed range") << QByteArray("8000000000000000") << qint64(0);
        QTest::newRow("not hex") << QByteArray("xyz") << qint64(0);
    }
    void hexadecimal()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, value);
        QCOMPARE(number<TAstNum_uintval_hex>(text.constData())->getValue_i64(), value);
    }

    // value_AsHEX(true) reads the same text as hex and value_AsHEX(false) reads it as decimal, so
    // '10' gives 16 and 10; a decimal read of '1F' gives 0 here, where a decimal node gives
    // INT64_MAX.
    void valueInOtherBase()
    {
        auto hex = number<TAstNum_uintval_hex>("10");
        QCOMPARE(hex->value_AsHEX(true), qint64(16));
        QCOMPARE(hex->value_AsHEX(false), qint64(10));
        auto letters = number<TAstNum_uintval_hex>("1F");
        QCOMPARE(letters->value_AsHEX(false), qint64(0));
    }

    // getValue_i64 drops the fraction, so 17.876708 gives 17; a value above the 64-bit range gives
    // INT64_MAX, and text that is no number gives 0 from both getters.
    void fraction_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("truncated");
        QTest::newRow("short") << QByteArray("1.5") << 1.5 << qint64(1);
        QTest::newRow("six places") << QByteArray("17.876708") << 17.876708 << qint64(17);
        QTest::newRow("many digits") << QByteArray("0.12345678901234567890") << 0.12345678901234567890 << qint64(0);
        QTest::newRow("huge") << QByteArray("1e30") << 1e30 << qint64(INT64_MAX);
        QTest::newRow("not a number") << QByteArray("x") << 0.0 << qint64(0);
    }
    void fraction()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, value);
        QFETCH(qint64, truncated);
        auto node = number<TAstNum_fltval>(text.constData());
        QCOMPARE(node->getValue_f64(), value);
        QCOMPARE(node->getValue_i64(), truncated);
    }

    // The identifier is clamped to the largest value of its kind: 2048 is 0x800, one above 0x7FF,
    // so it survives only as an extended identifier; 20 digits clamp to 0x7FF or 0x1FFFFFFF.
    void identifierBound_data()
    {
        QTest::addColumn<QByteArray>("decimal");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<uint>("id");
        QTest::newRow("0x800 standard") << QByteArray("2048") << false << 0x7FFu;
        QTest::newRow("0x800 extended") << QByteArray("2048") << true << 0x800u;
        QTest::newRow("too long standard") << QByteArray("99999999999999999999") << false << 0x7FFu;
        QTest::newRow("too long extended") << QByteArray("99999999999999999999") << true << 0x1FFFFFFFu;
        QTest::newRow("in range") << QByteArray("291") << false << 0x123u;
    }
    void identifierBound()
    {
        QFETCH(QByteArray, decimal);
        QFETCH(bool, extended);
        QFETCH(uint, id);
        auto value = number<TAstNum_uintval_dec>(decimal.constData());
        // The identifier takes its value, row and column from the number node, which stays alive
        // for this whole scope.
        TAstCANid const canId(extended, value.get());
        QCOMPARE(canId.getIDVal(), id);
        QCOMPARE(canId.getTkRow(), 3);
        QCOMPARE(canId.getTkCol(), 7);
    }

    void identifierInEitherBase()
    {
        auto value = number<TAstNum_uintval_hex>("100");
        TAstCANid const canId(false, value.get());
        // getIDVal_AsHEX reads the identifier's text in the base asked for: '100' gives 0x100 as
        // hex and 100 as decimal.
        QCOMPARE(canId.getIDVal_AsHEX(true), 0x100u);
        QCOMPARE(canId.getIDVal_AsHEX(false), 100u);
        // dump writes the text with 's' after a standard identifier and 'x' after an extended one.
        QCOMPARE(canId.dump(), QStringLiteral("100s"));
        TAstCANid const ext(true, value.get());
        QCOMPARE(ext.dump(), QStringLiteral("100x"));
    }

    // Each decimal item gives one byte, and an item above 255 gives FF, as '300' does. With fixed8
    // the result is padded with FF to exactly eight bytes and items past the eighth are left out;
    // without it the result is as long as the list.
    void byteList_data()
    {
        QTest::addColumn<QList<QByteArray>>("items");
        QTest::addColumn<bool>("fixed8");
        QTest::addColumn<QByteArray>("bytes");
        QList<QByteArray> const three = {"3", "300", "1"};
        QTest::newRow("fixed") << three << true << QByteArray("03FF01FFFFFFFFFF");
        QTest::newRow("as long as the list") << three << false << QByteArray("03FF01");
        QTest::newRow("empty list") << QList<QByteArray>() << false << QByteArray();
        QTest::newRow("empty fixed") << QList<QByteArray>() << true << QByteArray("FFFFFFFFFFFFFFFF");
        QList<QByteArray> nine;
        for (int i = 1; i <= 9; ++i)
            nine << QByteArray::number(i);
        QTest::newRow("ninth item ignored") << nine << true << QByteArray("0102030405060708");
        // 4294967295 has all 32 low bits set, yet it comes out as 00, not FF like '300'.
        QTest::newRow("negative in low bits") << QList<QByteArray>{"4294967295"} << false << QByteArray("00");
    }
    void byteList()
    {
        QFETCH(QList<QByteArray>, items);
        QFETCH(bool, fixed8);
        QFETCH(QByteArray, bytes);
        std::vector<std::unique_ptr<TAstNum_uintval_dec>> nodes;
        // The list's row and column come from this lexer position, 5 and 6, not from its items at
        // 3 and 7.
        TAstAtLex const where(5, 6);
        TAstByteArray list(&where);
        for (QByteArray const& text : items) {
            nodes.push_back(number<TAstNum_uintval_dec>(text.constData()));
            // append takes raw pointers, so each node is kept in nodes for as long as the list is
            // used; every row here, nine items included, stays within the list's limit.
            QVERIFY(list.append(nodes.back().get()));
        }
        QCOMPARE(list.getByteArray(fixed8).toByteArray().toHex().toUpper(), bytes);
        QCOMPARE(list.getTkRow(), 5);
        QCOMPARE(list.getTkCol(), 6);
    }

    void byteListInEitherBase()
    {
        auto ten = number<TAstNum_uintval_hex>("10");
        TAstAtLex const where;
        TAstByteArray list(&where);
        list.append(ten.get());
        // The first argument picks the base of the item text: '10' gives 0x10 as hex and 0x0a as
        // decimal. With the second argument false, the result holds just the one item.
        QCOMPARE(list.getByteArray_AsHHX(true, false).toByteArray(), QByteArray("\x10"));
        QCOMPARE(list.getByteArray_AsHHX(false, false).toByteArray(), QByteArray("\x0a"));
        QCOMPARE(list.dump(), QStringLiteral("10"));
    }

    void byteListKeepsAtMostItsLimit()
    {
        auto item = number<TAstNum_uintval_dec>("1");
        TAstAtLex const where;
        TAstByteArray list(&where);
        // The same node is appended MaxItems times and every duplicate is accepted; only the
        // append past the limit returns false, and it leaves the count unchanged.
        for (int i = 0; i < TAstByteArray::MaxItems; ++i)
            QVERIFY(list.append(item.get()));
        QVERIFY(!list.append(item.get()));
        QCOMPARE(list.count(), TAstByteArray::MaxItems);
    }

    void textDumps()
    {
        TAstFlag flag(1, 2);
        flag.setText("Trevonix", 8);
        QCOMPARE(flag.dump(), QStringLiteral("Trevonix"));
        TAstTextual text;
        // Textual appends join their chunks, and the two-byte sequence that ends the second chunk
        // comes out as the single last character of the expected string.
        text.append(" no", 3);
        text.append("te \xc3\xa4", 5);
        QCOMPARE(text.dump(), QStringLiteral(" note \u00e4"));
        // A true direction flag dumps as 'rx' and a false one as 'tx'; a default lexer position
        // dumps as an empty string.
        QCOMPARE(TAstMsgDrct(0, 0, true).dump(), QStringLiteral("rx"));
        QCOMPARE(TAstMsgDrct(0, 0, false).dump(), QStringLiteral("tx"));
        QCOMPARE(TAstAtLex().dump(), QString());
        // 36 digits, far more than the 20 that overflow in decimal_data, still read as 42, so
        // leading zeros do not count towards the overflow.
        auto longText = number<TAstNum_uintval_dec>("000000000000000000000000000000000042");
        QCOMPARE(longText->getValue_i64(), qint64(42));
        QCOMPARE(longText->dump(), QStringLiteral("000000000000000000000000000000000042"));
    }
};

QTEST_GUILESS_MAIN(TestLogAst)
#include "tst_logast.moc"
