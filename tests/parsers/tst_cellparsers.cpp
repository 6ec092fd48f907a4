// The two spreadsheet-cell parsers: value descriptions and multiplexing,
// what each cell puts in the record and which text a faulty cell returns.

#include <orvasco/bscanmsoexl_enum.h>
#include <orvasco/bscanmsoexl_signal.h>

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace NS_Orvasco;

namespace {

// process returns these exact strings for the two kinds of failure, and the rows compare them word
// for word.
QString const kSyntax = QStringLiteral("syntax error!");
QString const kIllegal = QStringLiteral("iligal word!");

// "value=text;..." in ascending order.
QString entriesOf(RBscanMsoexlResult_enum const& record)
{
    // Items print as "key=text" in the map's iteration order; a record with no items gives an
    // empty string.
    QStringList out;
    for (auto it = record.valueTexts.cbegin(); it != record.valueTexts.cend(); ++it)
        out << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return out.join(QLatin1Char(';'));
}

QString conditionsOf(RBscanMsoexlResult_signal const& record)
{
    // Each condition pair prints as "[first,second]", in stored order and joined by ';'; no
    // conditions give an empty string.
    QStringList out;
    for (auto const& range : record.conditions)
        out << QStringLiteral("[%1,%2]").arg(range.first).arg(range.second);
    return out.join(QLatin1Char(';'));
}

} // namespace

class TstCellParsers : public QObject
{
    Q_OBJECT

private slots:
    // An empty error means process succeeded; entries is the text from entriesOf, and defaultText
    // is whatever a "<?>" item set.
    void enumCell_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("defaultText");

        // Items may be separated by line feeds or blanks, or not separated at all, as in the
        // suffix row.
        QTest::newRow("two lines") << "<0>=<<off>>\n<1>=<<on>>"
                                   << ""
                                   << "0=off;1=on"
                                   << "";
        QTest::newRow("as the writer writes") << "<0>=<<off>>\n<1>=<<on>>\n<?>=<<invalid>>"
                                              << ""
                                              << "0=off;1=on"
                                              << "invalid";
        // Blanks and tabs are allowed around the number, inside the angle marks and around '='.
        QTest::newRow("blanks and tabs") << "  < 1 > = <<a>>\t<2>=<<b>>  "
                                         << ""
                                         << "1=a;2=b"
                                         << "";
        // A leading minus negates the key, while a leading plus is accepted and leaves the key
        // unchanged.
        QTest::newRow("minus") << "<-1>=<<m>>"
                               << ""
                               << "-1=m"
                               << "";
        QTest::newRow("plus") << "<+2>=<<p>>"
                              << ""
                              << "2=p"
                              << "";
        QTest::newRow("hex") << "<0x10>=<<h>>"
                             << ""
                             << "16=h"
                             << "";
        QTest::newRow("octal") << "<010>=<<o>>"
                               << ""
                               << "8=o"
                               << "";
        QTest::newRow("suffixes keep the digits' value") << "<7u>=<<a>><8UL>=<<b>><9lL>=<<c>><0x1Fu>=<<d>>"
                                                         << ""
                                                         << "7=a;8=b;9=c;31=d"
                                                         << "";
        // The all-ones 64-bit pattern becomes key -1, as in the node tests.
        QTest::newRow("64-bit pattern") << "<0xFFFFFFFFFFFFFFFF>=<<x>>"
                                        << ""
                                        << "-1=x"
                                        << "";
        // A repeated key or a second default overwrites the earlier text instead of failing.
        QTest::newRow("later item replaces") << "<1>=<<a>><1>=<<b>>"
                                             << ""
                                             << "1=b"
                                             << "";
        QTest::newRow("later default stays") << "<?>=<<x>> <?>=<<y>>"
                                             << ""
                                             << ""
                                             << "y";
        QTest::newRow("empty default") << "<1>=<<a>><?>=<<>>"
                                       << ""
                                       << "1=a"
                                       << "";
        // Inside "<<...>>", the marks '<', '>' and '=' are plain text; only ">>" closes the text.
        QTest::newRow("marks inside the text") << "<1>=<<a > < = b>>"
                                               << ""
                                               << "1=a > < = b"
                                               << "";
        // Line feeds and carriage returns inside a text are dropped, so "a\nb" yields "ab".
        QTest::newRow("line feed inside the text dropped") << "<1>=<<a\nb>>"
                                                           << ""
                                                           << "1=ab"
                                                           << "";
        QTest::newRow("carriage return between items") << "<0>=<<off>>\r\n<1>=<<on>>\r\n"
                                                       << ""
                                                       << "0=off;1=on"
                                                       << "";
        QTest::newRow("carriage return inside the text dropped") << "<0>=<<o\r\nff>>"
                                                                 << ""
                                                                 << "0=off"
                                                                 << "";
        QTest::newRow("UTF-8 text") << QString::fromUtf8("<1>=<<\xe4\xb8\xad\xc3\xa9>>") << ""
                                    << QString::fromUtf8("1=\xe4\xb8\xad\xc3\xa9") << "";
        // The first ">>" ends the text, so "b>>" is a stray word, yet the item before it stays in
        // the record.
        QTest::newRow("first >> ends the text") << "<1>=<<a>>b>>" << kIllegal << "1=a"
                                                << "";
        QTest::newRow("stray word after items") << "<0>=<<off>> <1>=<<on>> junk" << kIllegal << "0=off;1=on"
                                                << "";
        // A character that no item can start with gives the illegal-word result, not a syntax
        // error.
        QTest::newRow("dot first") << ".<1>=<<a>>" << kIllegal << ""
                                   << "";
        // A cell needs at least one item, so empty and blank-only cells are syntax errors.
        QTest::newRow("empty cell") << "" << kSyntax << ""
                                    << "";
        QTest::newRow("blanks only") << " \n\t" << kSyntax << ""
                                     << "";
        QTest::newRow("missing =") << "<1><<a>>" << kSyntax << ""
                                   << "";
        QTest::newRow("missing >") << "<1=<<a>>" << kSyntax << ""
                                   << "";
        // The complete first item is recorded before the unclosed text fails the cell.
        QTest::newRow("text not closed") << "<0>=<<a>> <1>=<<abc" << kSyntax << "0=a"
                                         << "";
        // A bad key, whether a letter, a sign before '?', or a malformed or overflowing literal,
        // is a syntax error, and nothing is recorded.
        QTest::newRow("letter inside an item") << "<a>=<<x>>" << kSyntax << ""
                                               << "";
        QTest::newRow("sign before ?") << "<-?>=<<x>>" << kSyntax << ""
                                       << "";
        QTest::newRow("08 is malformed") << "<08>=<<x>>" << kSyntax << ""
                                         << "";
        QTest::newRow("0x is malformed") << "<0x>=<<x>>" << kSyntax << ""
                                         << "";
        QTest::newRow("12ab is malformed") << "<12ab>=<<x>>" << kSyntax << ""
                                           << "";
        QTest::newRow("suffix twice") << "<1uu>=<<x>>" << kSyntax << ""
                                      << "";
        QTest::newRow("beyond 64 bits") << "<18446744073709551616>=<<x>>" << kSyntax << ""
                                        << "";
    }

    void enumCell()
    {
        QFETCH(QString, cell);
        QFETCH(QString, error);
        QFETCH(QString, entries);
        QFETCH(QString, defaultText);
        TBscanMsoexl_enum parser;
        RBscanMsoexlResult_enum record;
        // Success returns an empty string; failure returns one of the two constants.
        QCOMPARE(parser.process(&record, cell), error);
        QCOMPARE(entriesOf(record), entries);
        QCOMPARE(record.defaultText, defaultText);
    }

    // The enum parser adds to the record it is given instead of clearing it.
    void enumCellAddsToTheRecord()
    {
        TBscanMsoexl_enum parser;
        RBscanMsoexlResult_enum record;
        record.valueTexts.insert(5, QStringLiteral("kept"));
        record.defaultText = QStringLiteral("old");
        QCOMPARE(parser.process(&record, QStringLiteral("<1>=<<a>>")), QString());
        // Key 5, put in beforehand, survives, and with no "<?>" item the old default stays.
        QCOMPARE(entriesOf(record), QStringLiteral("1=a;5=kept"));
        QCOMPARE(record.defaultText, QStringLiteral("old"));
        // A failing cell leaves the earlier content in place.
        QCOMPARE(parser.process(&record, QString()), kSyntax);
        QCOMPARE(entriesOf(record), QStringLiteral("1=a;5=kept"));
    }

    void zeroCharacterEndsTheCell()
    {
        TBscanMsoexl_enum parser;
        RBscanMsoexlResult_enum record;
        // The cell is 14 characters: the 9 of the item, a zero character, then "junk"; parsing
        // stops at the zero, so "junk" never causes an error.
        QString const cell = QString::fromUtf8("<1>=<<a>>\0junk", 14);
        QCOMPARE(parser.process(&record, cell), QString());
        QCOMPARE(entriesOf(record), QStringLiteral("1=a"));
    }

    // One parser for many cells: each cell starts afresh.
    void parserIsReusable()
    {
        TBscanMsoexl_enum parser;
        RBscanMsoexlResult_enum first;
        // The syntax error here must not leak into the next call on the same parser, whose record
        // gets only "2=b".
        QCOMPARE(parser.process(&first, QStringLiteral("<1>=<<a")), kSyntax);
        RBscanMsoexlResult_enum second;
        QCOMPARE(parser.process(&second, QStringLiteral("<2>=<<b>>")), QString());
        QCOMPARE(entriesOf(second), QStringLiteral("2=b"));
        TBscanMsoexl_signal signalParser;
        RBscanMsoexlResult_signal record;
        // Two key statements fail; the following good cell on the same parser still parses, and
        // kind 2 marks a ref.
        QCOMPARE(signalParser.process(&record, QStringLiteral("key=1 key=2")), kSyntax);
        QCOMPARE(signalParser.process(&record, QStringLiteral("ref=2 [1,1]")), QString());
        QCOMPARE(record.kind, 2);
    }

    // The builders and the grammar's actions stay inside the library: the
    // other parser libraries have functions of the same names.
    void buildersNotExported()
    {
        // The check needs the nm tool found on PATH and is skipped without it.
        QString const nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
        if (nm.isEmpty())
            QSKIP("nm is not installed");
        QProcess process;
        // -D lists dynamic symbols, -C demangles C++ names, and --defined-only leaves out symbols
        // the library only uses.
        process.start(nm, {QStringLiteral("-D"), QStringLiteral("-C"), QStringLiteral("--defined-only"),
                           QString::fromUtf8(ORVASCO_PATH)});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QString const symbols = QString::fromLatin1(process.readAllStandardOutput());
        // Finding the two exported process functions also shows that nm really read the library.
        QVERIFY(symbols.contains(QStringLiteral("NS_Orvasco::TBscanMsoexl_enum::process")));
        QVERIFY(symbols.contains(QStringLiteral("NS_Orvasco::TBscanMsoexl_signal::process")));
        // Any defined dynamic symbol whose name contains one of these substrings fails the test,
        // and the message names the substring.
        for (char const* name : {"newAst", "appendToCstring", "setAstNumMinus", "bscanmsoexl_", "cflx_", "cbsn_"})
            QVERIFY2(!symbols.contains(QLatin1String(name)), name);
    }

    // kind is 1 after "key=" and 2 after "ref="; conditions are the "[low,high]" ranges that
    // follow a ref.
    void signalCell_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("keyValue");
        QTest::addColumn<QString>("conditions");

        QTest::newRow("key") << "key=3"
                             << "" << 1 << 3 << "";
        QTest::newRow("ref with ranges") << "ref = 3 [0,0] [2, 5]"
                                         << "" << 2 << 3 << "[0,0];[2,5]";
        QTest::newRow("as the writer writes") << "ref=2\n[0, 3]\n[7, 7]"
                                              << "" << 2 << 2 << "[0,3];[7,7]";
        QTest::newRow("carriage returns") << "ref=2\r\n[0, 3]\r\n"
                                          << "" << 2 << 2 << "[0,3]";
        // Hex, octal and suffixes work as in the enum cells: 0x10 is 16, 010 is 8 and 0x1F is 31.
        QTest::newRow("hex and octal") << "ref=0x10 [010, 0x1F]"
                                       << "" << 2 << 16 << "[8,31]";
        QTest::newRow("suffix") << "key=5UL"
                                << "" << 1 << 5 << "";
        // Signs are allowed inside ranges but, per the failing rows, not after "ref=" or "key=".
        QTest::newRow("negative range") << "ref=2 [-5,-1]"
                                        << "" << 2 << 2 << "[-5,-1]";
        QTest::newRow("plus in a range") << "ref=2 [+1,+2]"
                                         << "" << 2 << 2 << "[1,2]";
        // The range is kept as written; low and high are not swapped.
        QTest::newRow("low above high kept") << "ref=2 [5,1]"
                                             << "" << 2 << 2 << "[5,1]";
        // The key and the bounds must fit a signed 32-bit int, and both ends of that range are
        // accepted.
        QTest::newRow("32-bit limits") << "ref=2147483647 [-2147483648, 2147483647]"
                                       << "" << 2 << 2147483647 << "[-2147483648,2147483647]";
        // On failure, kind and keyValue show what was parsed before the error, while a failed
        // range is not added.
        QTest::newRow("range first") << "[0,1] ref=3" << kSyntax << 0 << 0 << "";
        QTest::newRow("key then ref") << "key=1 ref=2" << kSyntax << 1 << 1 << "";
        QTest::newRow("two refs") << "ref=1 ref=2" << kSyntax << 2 << 1 << "";
        QTest::newRow("range after key") << "key=1 [0,1]" << kSyntax << 1 << 1 << "";
        QTest::newRow("signed ref") << "ref=-1" << kSyntax << 0 << 0 << "";
        QTest::newRow("plus before key's number") << "key=+1" << kSyntax << 0 << 0 << "";
        QTest::newRow("unclosed range") << "ref=1 [0,1" << kSyntax << 2 << 1 << "";
        QTest::newRow("empty cell") << "" << kSyntax << 0 << 0 << "";
        // Keywords are lower case, so "KEY" and any other bare word give the illegal-word result.
        QTest::newRow("upper case") << "KEY=1" << kIllegal << 0 << 0 << "";
        QTest::newRow("normal is no statement") << "normal" << kIllegal << 0 << 0 << "";
        // As in the enum cells, a stray word after valid statements keeps what was parsed, here
        // the range [0,1].
        QTest::newRow("stray word after") << "ref=1 [0,1] x" << kIllegal << 2 << 1 << "[0,1]";
        // "keyx" fails as syntax rather than as an illegal word.
        QTest::newRow("letter after key") << "keyx=1" << kSyntax << 0 << 0 << "";
        QTest::newRow("08 is malformed") << "key=08" << kSyntax << 0 << 0 << "";
        QTest::newRow("0x is malformed") << "key=0x" << kSyntax << 0 << 0 << "";
        QTest::newRow("12ab is malformed") << "ref=1 [12ab,13]" << kSyntax << 2 << 1 << "";
        // 4294967296 is 2^32 and 2147483648 is 2^31, both above the signed 32-bit maximum.
        QTest::newRow("key beyond 32 bits refused") << "key=4294967296" << kSyntax << 0 << 0 << "";
        QTest::newRow("key above the signed range") << "key=2147483648" << kSyntax << 0 << 0 << "";
        // 0x100000001 is 2^32+1, and -2147483649 is one below the 32-bit minimum.
        QTest::newRow("ref beyond 32 bits refused") << "ref=0x100000001" << kSyntax << 0 << 0 << "";
        QTest::newRow("range beyond 32 bits refused") << "ref=1 [-2147483649,0]" << kSyntax << 2 << 1 << "";
        // The negated all-ones 64-bit pattern is refused as a bound, as in the thirtyTwoBits test.
        QTest::newRow("range pattern beyond 64-bit sign") << "ref=1 [-0xFFFFFFFFFFFFFFFF,0]" << kSyntax << 2 << 1 << "";
    }

    void signalCell()
    {
        QFETCH(QString, cell);
        QFETCH(QString, error);
        QFETCH(int, kind);
        QFETCH(int, keyValue);
        QFETCH(QString, conditions);
        TBscanMsoexl_signal parser;
        RBscanMsoexlResult_signal record;
        // Whatever the record held is replaced.
        record.kind = 2;
        record.keyValue = 99;
        record.conditions.append(qMakePair(7, 7));
        // Unlike the enum parser, the signal parser clears the record first: the rows expecting
        // kind 0 and an empty list show that the preset 2, 99 and [7,7] are gone.
        QCOMPARE(parser.process(&record, cell), error);
        QCOMPARE(record.kind, kind);
        QCOMPARE(record.keyValue, keyValue);
        QCOMPARE(conditionsOf(record), conditions);
    }
};

QTEST_GUILESS_MAIN(TstCellParsers)
#include "tst_cellparsers.moc"
