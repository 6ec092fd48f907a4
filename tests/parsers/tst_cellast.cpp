// The cell parsers' nodes and builders: number literals, signs, texts, and
// the parser's keeping of the nodes of one cell.

#include <orvasco/bscanmsoexl_enum.h>
#include <orvasco/cellast.h>

#include "cellbuild_p.h"

#include <QtTest>

using namespace NS_Orvasco;
using namespace NS_Orvasco::N_CellBuild;

class TstCellAst : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the literal text, whether the node should be valid, and the expected signed
    // 64-bit value; every invalid row expects 0, so a rejected literal reads as zero.
    void integerLiteral_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");

        QTest::newRow("0") << QByteArray("0") << true << qint64(0);
        QTest::newRow("decimal") << QByteArray("1234") << true << qint64(1234);
        // A leading 0 makes the digits octal, so "010" is 8, and "017U" further down is 15.
        QTest::newRow("octal") << QByteArray("010") << true << qint64(8);
        QTest::newRow("hex") << QByteArray("0x10") << true << qint64(16);
        QTest::newRow("HEX") << QByteArray("0X1f") << true << qint64(31);
        QTest::newRow("u") << QByteArray("7u") << true << qint64(7);
        QTest::newRow("UL") << QByteArray("8UL") << true << qint64(8);
        // The l suffix may mix cases, and "0x1FuLL" shows u may come before two l's; the invalid
        // rows below refuse three l's and an l before u.
        QTest::newRow("lL") << QByteArray("9lL") << true << qint64(9);
        QTest::newRow("hex with suffix") << QByteArray("0x1FuLL") << true << qint64(31);
        QTest::newRow("octal with suffix") << QByteArray("017U") << true << qint64(15);
        // 18446744073709551615 is 2^64-1; it is accepted and kept as the same 64-bit pattern,
        // which reads as -1 through a qint64.
        QTest::newRow("largest unsigned") << QByteArray("18446744073709551615") << true << qint64(-1);
        QTest::newRow("largest hex") << QByteArray("0xFFFFFFFFFFFFFFFF") << true << qint64(-1);
        QTest::newRow("three l") << QByteArray("1lll") << false << qint64(0);
        QTest::newRow("l before u") << QByteArray("1lu") << false << qint64(0);
        // 8 is not an octal digit, so the whole literal is refused rather than read as decimal.
        QTest::newRow("08") << QByteArray("08") << false << qint64(0);
        QTest::newRow("0x") << QByteArray("0x") << false << qint64(0);
        QTest::newRow("0xg") << QByteArray("0xg") << false << qint64(0);
        QTest::newRow("12ab") << QByteArray("12ab") << false << qint64(0);
        QTest::newRow("suffix alone") << QByteArray("u") << false << qint64(0);
        QTest::newRow("empty") << QByteArray("") << false << qint64(0);
        // Each of these three texts is 2^64 (octal 2 followed by 21 zeros is 2*8^21), one past the
        // largest pattern, and is refused rather than wrapped.
        QTest::newRow("beyond 64 bits") << QByteArray("18446744073709551616") << false << qint64(0);
        QTest::newRow("hex beyond 64 bits") << QByteArray("0x10000000000000000") << false << qint64(0);
        QTest::newRow("octal beyond 64 bits") << QByteArray("02000000000000000000000") << false << qint64(0);
    }

    void integerLiteral()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        TUnifyControl front;
        // The row and column are stored on the node, and the node is registered with the control
        // passed in.
        TAstNumI64* node = newAstNumI64(2, 5, text.constData(), &front);
        QCOMPARE(node->valid, valid);
        QCOMPARE(node->getValue_I64(), value);
        // dump gives back the source text unchanged, suffixes and invalid text included.
        QCOMPARE(node->dump(), QString::fromLatin1(text));
        QCOMPARE(node->getTkRow(), 2);
        QCOMPARE(node->getTkCol(), 5);
        QCOMPARE(node->getUnifyControl(), &front);
        // Creating one node raises the control's count by exactly one.
        QCOMPARE(front.astCount(), 1);
    }

    void minusSign()
    {
        TUnifyControl front;
        TAstNumI64* five = newAstNumI64(0, 0, "5", &front);
        // Negation works in place on the node, and both the integer and the real reading follow
        // it.
        setAstNumMinus(five, &front);
        QCOMPARE(five->getValue_I64(), qint64(-5));
        QCOMPARE(five->getValue_F64(), -5.0);
        TAstNumF64* real = newAstNumF64(0, 0, "2.7", &front);
        QVERIFY(real->valid);
        setAstNumMinus(real, &front);
        // Reading -2.7 as an integer truncates toward zero, giving -2.
        QCOMPARE(real->getValue_I64(), qint64(-2));
        QCOMPARE(real->getValue_F64(), -2.7);
        // The smallest 64-bit value keeps itself rather than overflowing.
        TAstNumI64* smallest = newAstNumI64(0, 0, "0x8000000000000000", &front);
        setAstNumMinus(smallest, &front);
        QCOMPARE(smallest->getValue_I64(), std::numeric_limits<qint64>::min());
        // Three nodes were built here; the three negations added none.
        QCOMPARE(front.astCount(), 3);
    }

    // The minus column negates the node before getValue_I32 is asked whether the value fits a
    // signed 32-bit int.
    void thirtyTwoBits_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("minus");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("value");

        QTest::newRow("largest") << QByteArray("2147483647") << false << true << 2147483647;
        QTest::newRow("one above") << QByteArray("2147483648") << false << false << 0;
        // 2147483648 only fits once negated, as -2^31.
        QTest::newRow("smallest") << QByteArray("2147483648") << true << true << int(-2147483647 - 1);
        QTest::newRow("one below") << QByteArray("2147483649") << true << false << 0;
        // 0xFFFFFFFF is 4294967295, above the signed 32-bit range.
        QTest::newRow("unsigned 32 bits") << QByteArray("0xFFFFFFFF") << false << false << 0;
        // Negating the all-ones 64-bit pattern still does not fit, although that pattern on its
        // own reads as -1.
        QTest::newRow("64-bit -1 pattern") << QByteArray("0xFFFFFFFFFFFFFFFF") << true << false << 0;
    }

    void thirtyTwoBits()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, minus);
        QFETCH(bool, fits);
        QFETCH(int, value);
        TUnifyControl front;
        TAstNumI64* node = newAstNumI64(0, 0, text.constData(), &front);
        if (minus)
            setAstNumMinus(node, &front);
        // Every row that does not fit expects out to still be 0 afterwards.
        int out = 0;
        QCOMPARE(node->getValue_I32(&out), fits);
        QCOMPARE(out, value);
    }

    void realLiteral()
    {
        TUnifyControl front;
        TAstNumF64* node = newAstNumF64(0, 0, "abc", &front);
        QVERIFY(!node->valid);
        QCOMPARE(node->getValue_F64(), 0.0);
        // 1e300 lies beyond the qint64 range, and the integer reading clamps it to the largest
        // qint64.
        node = newAstNumF64(0, 0, "1e300", &front);
        QCOMPARE(node->getValue_I64(), std::numeric_limits<qint64>::max());
    }

    void texts()
    {
        TUnifyControl front;
        TAstCstring* text = newAstCstring(1, 3, &front);
        // A fresh text node holds a null string until a byte is appended.
        QVERIFY(text->getCstring().isNull());
        // Bytes are appended one at a time, and getCstring decodes the collected bytes as UTF-8.
        for (char c : QByteArray("a\xc3\xa9"))
            appendToCstring(c, text, &front);
        QCOMPARE(text->getCstring(), QString::fromUtf8("a\xc3\xa9"));
        // After a zero byte, later bytes no longer show: the 'z' is missing from dump.
        appendToCstring('\0', text, &front);
        appendToCstring('z', text, &front);
        QCOMPARE(text->dump(), QString::fromUtf8("a\xc3\xa9"));

        // The wrapper takes its row and column from the wrapped node, and its dump is a fixed
        // marker.
        TAst_unusing* wrapper = newAst_unusing(text, &front);
        QCOMPARE(wrapper->getAstAtLex(), text);
        QCOMPARE(wrapper->getTkRow(), 1);
        QCOMPARE(wrapper->getTkCol(), 3);
        QCOMPARE(wrapper->dump(), QStringLiteral("<-- unusing -->"));
        // The text node plus the wrapper make 2; the appends added no nodes.
        QCOMPARE(front.astCount(), 2);
        // initialNewWorking drops every node the control counts.
        front.initialNewWorking();
        QCOMPARE(front.astCount(), 0);
    }

    // A new cell frees the nodes of the previous one.
    void nodesLiveForOneCell()
    {
        TBscanMsoexl_enum parser;
        RBscanMsoexlResult_enum record;
        QCOMPARE(parser.process(&record, QStringLiteral("<1>=<<a>>")), QString());
        QCOMPARE(parser.astCount(), 2);
        QCOMPARE(parser.process(&record, QStringLiteral("<2>=<<b>> <3>=<<c>> <?>=<<d>>")), QString());
        // 5 rather than 2 + 5 = 7, so the count holds only the current cell's nodes.
        QCOMPARE(parser.astCount(), 5);
    }
};

QTEST_GUILESS_MAIN(TstCellAst)
#include "tst_cellast.moc"
