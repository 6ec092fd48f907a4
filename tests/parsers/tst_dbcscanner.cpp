// The DBC scanner token by token: kinds, texts, values and positions.

#include "scanner_p.h"

#include <nuvarix/dbcast.h>
#include <nuvarix/dbcparser.h>

#include <QtTest>

using namespace NS_Nuvarix;
using namespace NS_Nuvarix::N_Dbc;

namespace {

// Turns a token kind into a stable label for the expected lists; ns: marks the kinds a keyword has
// before the NS_ list ends. An unlisted kind prints as "kind" and its number, so it shows plainly
// in a failing comparison.
QString kindName(int kind)
{
    static QHash<int, QString> const names = {
        {TOK_END, "END"},
        {TOK_VERSION, "VERSION"},
        {TOK_NS, "NS_"},
        {TOK_NS_DESC, "NS_DESC_"},
        {TOK_CM, "CM_"},
        {TOK_NS_CM, "ns:CM_"},
        {TOK_BA, "BA_"},
        {TOK_NS_BA, "ns:BA_"},
        {TOK_SG_MUL_VAL, "SG_MUL_VAL_"},
        {TOK_NS_SG_MUL_VAL, "ns:SG_MUL_VAL_"},
        {TOK_CAT_DEF, "CAT_DEF_"},
        {TOK_BS, "BS_"},
        {TOK_BU, "BU_"},
        {TOK_BO, "BO_"},
        {TOK_SG, "SG_"},
        {TOK_EV, "EV_"},
        {TOK_INT, "INT"},
        {TOK_HEX, "HEX"},
        {TOK_FLOAT, "FLOAT"},
        {TOK_STRING, "STRING"},
        {TOK_ENUM, "ENUM"},
        {TOK_MUX_M, "MUX_M"},
        {TOK_MUX_VAL, "MUX_VAL"},
        {TOK_IDENT, "IDENT"},
        {TOK_INTEGER, "INTEGER"},
        {TOK_REAL, "REAL"},
        {TOK_QSTRING, "QSTRING"},
        {TOK_COLON, ":"},
        {TOK_COMMA, ","},
        {TOK_SEMICOLON, ";"},
        {TOK_LPAREN, "("},
        {TOK_RPAREN, ")"},
        {TOK_LBRACKET, "["},
        {TOK_RBRACKET, "]"},
        {TOK_AT, "@"},
        {TOK_BAR, "|"},
        {TOK_MINUS, "-"},
        {TOK_PLUS, "+"},
        {TOK_BAD_NUMBER, "BAD_NUMBER"},
        {TOK_VAL_TABLE, "VAL_TABLE_"},
        {TOK_NS_VAL_TABLE, "ns:VAL_TABLE_"},
    };
    return names.value(kind, QStringLiteral("kind%1").arg(kind));
}

// "KIND text=value @line:column" per token, the end token included.
QStringList scan(QByteArray const& text, bool nsOver = true)
{
    // setNsOver tells the parser the NS_ list is over, so dual keywords scan in their statement
    // kinds; scan(text, false) keeps the NS_-list kinds.
    TDBCParser parser;
    if (nsOver)
        parser.setNsOver();
    // The scanner reads the raw bytes and consults the parser, as the different output with and
    // without setNsOver shows.
    TScanner scanner(&parser, text);
    QStringList out;
    for (;;) {
        RToken const token = scanner.next();
        // node gives the tree node made for the token. It is null for kinds that carry none, such
        // as punctuation and type words, which then print only their kind.
        TAst const* const node = scanner.node(token);
        QString item = kindName(token.kind);
        // Keywords and names add their text, strings their content, and numbers their text as
        // written with the value read; a 64-bit value of all ones prints as -1.
        if (auto const* flag = dynamic_cast<TAstFlag const*>(node))
            item += QLatin1Char(' ') + flag->text;
        else if (auto const* string = dynamic_cast<TAstCstring const*>(node))
            item += QLatin1Char(' ') + string->text;
        else if (auto const* n64 = dynamic_cast<TAstNumN64 const*>(node))
            item += QStringLiteral(" %1=%2").arg(n64->text).arg(n64->value);
        else if (auto const* f64 = dynamic_cast<TAstNumF64 const*>(node))
            item += QStringLiteral(" %1=%2").arg(f64->text).arg(f64->value);
        // Token lines are 1-based and columns are 0-based byte offsets. A string's position is its
        // closing quote, and the end token's is that of the last token.
        item += QStringLiteral(" @%1:%2").arg(token.line).arg(token.col);
        // A node's row is 0-based, so it matches its token when row equals line - 1. Value-type
        // nodes are left out; any other node placed elsewhere than its token adds node@row:col.
        if (auto const* lex = dynamic_cast<TAstAtLex const*>(node)) {
            if (!dynamic_cast<TAst_value_type const*>(lex) && (lex->row != token.line - 1 || lex->col != token.col))
                item += QStringLiteral(" node@%1:%2").arg(lex->row).arg(lex->col);
        }
        out << item;
        // The end token is recorded before the loop stops, so each list ends with END.
        if (token.kind == TOK_END)
            break;
    }
    return out;
}

} // namespace

class TestDbcScanner : public QObject
{
    Q_OBJECT

private slots:
    void tokens_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty text: the end at the start place") << QByteArray() << QStringList{"END @1:1"};
        // A keyword must fill the whole word: VERSION1, BO_1 and NS_DESC_X are names, while
        // NS_DESC_ alone is the keyword.
        QTest::newRow("keywords whole words only")
            << QByteArray("VERSION VERSION1 BO_1 NS_DESC_X NS_DESC_")
            << QStringList{"VERSION VERSION @1:0",  "IDENT VERSION1 @1:8",     "IDENT BO_1 @1:17",
                           "IDENT NS_DESC_X @1:22", "NS_DESC_ NS_DESC_ @1:32", "END @1:32"};
        // M alone is the switch mark, and m followed only by digits is a switched value. m alone,
        // m1M and Mx are names.
        QTest::newRow("multiplexer marks")
            << QByteArray("M m1 m12 m1M Mx m")
            << QStringList{"MUX_M M @1:0",   "MUX_VAL m1 @1:2", "MUX_VAL m12 @1:5", "IDENT m1M @1:9",
                           "IDENT Mx @1:13", "IDENT m @1:16",   "END @1:16"};
        // The type words have no node, so only the kind prints; INTx is a name.
        QTest::newRow("type words carry no node")
            << QByteArray("INT HEX FLOAT STRING ENUM INTx")
            << QStringList{"INT @1:0",   "HEX @1:4",         "FLOAT @1:8", "STRING @1:14",
                           "ENUM @1:21", "IDENT INTx @1:26", "END @1:26"};
        // 0x and 0X start hexadecimal only when digits follow: 0x1F and 0X1f are both 31.
        QTest::newRow("0x without digits is a name")
            << QByteArray("0x 0x1F 0X1f")
            << QStringList{"IDENT 0x @1:0", "INTEGER 0x1F=31 @1:3", "INTEGER 0X1f=31 @1:8", "END @1:8"};
        QTest::newRow("reals") << QByteArray("1.5e-3 1e5 2E+2")
                               << QStringList{"REAL 1.5e-3=0.0015 @1:0", "REAL 1e5=100000 @1:7", "REAL 2E+2=200 @1:11",
                                              "END @1:11"};
        // "1." gives the integer 1, and the point is consumed with it, since 2 begins at byte 3.
        QTest::newRow("a point after digits is skipped")
            << QByteArray("1. 2") << QStringList{"INTEGER 1=1 @1:0", "INTEGER 2=2 @1:3", "END @1:3"};
        // A point followed by an exponent with digits makes a real. "4.e" has none, so 4 is an
        // integer and e a name at byte 19.
        QTest::newRow("a point and an exponent make a real")
            << QByteArray("1.e2 2.E-1 3.e+1 4.e")
            << QStringList{"REAL 1.e2=100 @1:0", "REAL 2.E-1=0.2 @1:5", "REAL 3.e+1=30 @1:11",
                           "INTEGER 4=4 @1:17",  "IDENT e @1:19",       "END @1:19"};
        // Signs are tokens of their own, never part of the number after them.
        QTest::newRow("minus before a real")
            << QByteArray("-1.5 +2")
            << QStringList{"- @1:0", "REAL 1.5=1.5 @1:1", "+ @1:5", "INTEGER 2=2 @1:6", "END @1:6"};
        // "3e+" gives the name 3e and then +, since no exponent digits follow.
        QTest::newRow("exponent without digits makes a name")
            << QByteArray("3e 3e+") << QStringList{"IDENT 3e @1:0", "IDENT 3e @1:3", "+ @1:5", "END @1:5"};
        // As the common DBC tools read names: digits that run on into a word.
        QTest::newRow("names that begin with digits")
            << QByteArray("0_COUNTER 12abc 7 3.5x")
            << QStringList{"IDENT 0_COUNTER @1:0", "IDENT 12abc @1:10", "INTEGER 7=7 @1:16",
                           "REAL 3.5=3.5 @1:18",   "IDENT x @1:21",     "END @1:21"};
        // =, *, # and / make no tokens: the end token sits on | at byte 8.
        QTest::newRow("punctuation") << QByteArray(":,;()[]@|=*#/")
                                     << QStringList{": @1:0", ", @1:1", "; @1:2", "( @1:3", ") @1:4",
                                                    "[ @1:5", "] @1:6", "@ @1:7", "| @1:8", "END @1:8"};
        // Backslash-quote puts a quote in the string without ending it; the token stands at the
        // closing quote, byte 5.
        QTest::newRow("backslash-quote continues a string")
            << QByteArray("\"a\\\"b\" X") << QStringList{"QSTRING a\"b @1:5", "IDENT X @1:7", "END @1:7"};
        QTest::newRow("other backslashes stay")
            << QByteArray("\"a\\nb\\x\"") << QStringList{"QSTRING a\\nb\\x @1:7", "END @1:7"};
        QTest::newRow("line break in a string is kept and counted")
            << QByteArray("\"ab\ncd\" \"e\r\nf\" X")
            << QStringList{"QSTRING ab\ncd @2:2", "QSTRING e\nf @3:1", "IDENT X @3:3", "END @3:3"};
        // Literals as written are read in place, the others rewritten: each
        // keeps its own text, repeated or long.
        QTest::newRow("strings in place and rewritten")
            << QByteArray("\"ab\" \"c\\\"d\" \"ab\" \"\" \"c\\\"d\" \"" + QByteArray(70, 'x') + "\" \"" +
                          QByteArray(70, 'x') + "y\"")
            << QStringList{"QSTRING ab @1:3",
                           "QSTRING c\"d @1:10",
                           "QSTRING ab @1:15",
                           "QSTRING  @1:18",
                           "QSTRING c\"d @1:25",
                           "QSTRING " + QString(70, 'x') + " @1:98",
                           "QSTRING " + QString(70, 'x') + "y @1:172",
                           "END @1:172"};
        // Two leading spaces and four letters put the closing quote at byte 7.
        QTest::newRow("string node at its closing quote")
            << QByteArray("  \"unit\"") << QStringList{"QSTRING unit @1:7", "END @1:7"};
        // An unclosed string takes the rest of the text with it; the end token keeps X's place.
        QTest::newRow("unterminated string ends the text")
            << QByteArray("X \"abc") << QStringList{"IDENT X @1:0", "END @1:0"};
        QTest::newRow("comments") << QByteArray("BO_ // SG_ \"x\nBU_ /x")
                                  << QStringList{"BO_ BO_ @1:0", "BU_ BU_ @2:0", "IDENT x @2:5", "END @2:5"};
        QTest::newRow("CR LF") << QByteArray("BO_\r\n SG_\r\n")
                               << QStringList{"BO_ BO_ @1:0", "SG_ SG_ @2:1", "END @2:1"};
        // Columns count bytes: the three-byte name starts at 7, so Y, after it and a space, is at
        // 11.
        QTest::newRow("byte columns of multi-byte characters")
            << QByteArray("\"\xC3\xA9\" X \xE2\x82\xAC Y")
            << QStringList{"QSTRING \xC3\xA9 @1:3", "IDENT X @1:5", "IDENT \xE2\x82\xAC @1:7", "IDENT Y @1:11",
                           "END @1:11"};
        QTest::newRow("tab counts one column") << QByteArray("\tX") << QStringList{"IDENT X @1:1", "END @1:1"};
        // The byte-order mark is skipped, but its three bytes still count, so VERSION stands at
        // byte 3.
        QTest::newRow("byte-order mark skipped")
            << QByteArray("\xEF\xBB\xBFVERSION") << QStringList{"VERSION VERSION @1:3", "END @1:3"};

        // Numbers are decimal unless 0x; a decimal integer beyond 64 bits is a
        // real, a hexadecimal one no number at all.
        QTest::newRow("small integers keep their text as written")
            << QByteArray("7 007 0 00 999 0999 1000 07 7")
            << QStringList{"INTEGER 7=7 @1:0",        "INTEGER 007=7 @1:2",
                           "INTEGER 0=0 @1:6",        "INTEGER 00=0 @1:8",
                           "INTEGER 999=999 @1:11",   "INTEGER 0999=999 @1:15",
                           "INTEGER 1000=1000 @1:20", "INTEGER 07=7 @1:25",
                           "INTEGER 7=7 @1:28",       "END @1:28"};
        // Keywords match only their exact case and spelling: BO, BO__, Bo_ and cm_ are names.
        QTest::newRow("keyword lookalikes stay names")
            << QByteArray("BO BO__ Bo_ SIGTYPE_VALTYPE_X CM_ cm_")
            << QStringList{"IDENT BO @1:0", "IDENT BO__ @1:3", "IDENT Bo_ @1:8", "IDENT SIGTYPE_VALTYPE_X @1:12",
                           "CM_ CM_ @1:30", "IDENT cm_ @1:34", "END @1:34"};
        // 010 is ten, and 08 is eight.
        QTest::newRow("leading zero is no octal mark")
            << QByteArray("010 08") << QStringList{"INTEGER 010=10 @1:0", "INTEGER 08=8 @1:4", "END @1:4"};
        // A point followed by digits starts a real even with no digit before it.
        QTest::newRow("point and digits is a real")
            << QByteArray(".5 .25e1") << QStringList{"REAL .5=0.5 @1:0", "REAL .25e1=2.5 @1:3", "END @1:3"};
        // 2^63 - 1 reads as itself, and 2^64 - 1 reads but prints as -1. 2^64 becomes a real
        // printed with six significant digits. Seventeen hex digits give BAD_NUMBER with no node.
        QTest::newRow("integers at the 64-bit limits")
            << QByteArray("9223372036854775807 18446744073709551615 18446744073709551616 0xFFFFFFFFFFFFFFFF "
                          "0x10000000000000000")
            << QStringList{"INTEGER 9223372036854775807=9223372036854775807 @1:0",
                           "INTEGER 18446744073709551615=-1 @1:20",
                           "REAL 18446744073709551616=1.84467e+19 @1:41",
                           "INTEGER 0xFFFFFFFFFFFFFFFF=-1 @1:62",
                           "BAD_NUMBER @1:81",
                           "END @1:81"};
        // Bytes of UTF-8 sequences stay in names; a zero byte is skipped.
        QTest::newRow("UTF-8 names keep their bytes")
            << QByteArray("Temp\xC3\xA9 Temp\xC3\xA8 \xC3\xA9t\xC3\xA9")
            << QStringList{"IDENT Temp\xC3\xA9 @1:0", "IDENT Temp\xC3\xA8 @1:7", "IDENT \xC3\xA9t\xC3\xA9 @1:14",
                           "END @1:14"};
        // The length 13 keeps both zero bytes. Each is skipped but counts a column, so SG_ is at
        // byte 4 and the closing quote at byte 12.
        QTest::newRow("zero byte skipped")
            << QByteArray("BO_\0SG_ \"a\0b\"", 13)
            << QStringList{"BO_ BO_ @1:0", "SG_ SG_ @1:4", "QSTRING ab @1:12", "END @1:12"};
    }

    void tokens()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        QCOMPARE(scan(text), expected);
    }

    // The fourteen dual keywords scan as NS_-list words until the NS_ list
    // has been read; the others have one kind.
    void dualKeywords()
    {
        QByteArray const text("CM_ BA_ VAL_TABLE_ SG_MUL_VAL_ CAT_DEF_ BO_");
        // Before the NS_ list ends, CM_, BA_, VAL_TABLE_ and SG_MUL_VAL_ take their ns: kinds;
        // CAT_DEF_ and BO_ scan the same either way.
        QCOMPARE(scan(text, false), (QStringList{"ns:CM_ CM_ @1:0", "ns:BA_ BA_ @1:4", "ns:VAL_TABLE_ VAL_TABLE_ @1:8",
                                                 "ns:SG_MUL_VAL_ SG_MUL_VAL_ @1:19", "CAT_DEF_ CAT_DEF_ @1:31",
                                                 "BO_ BO_ @1:40", "END @1:40"}));
        QCOMPARE(scan(text, true), (QStringList{"CM_ CM_ @1:0", "BA_ BA_ @1:4", "VAL_TABLE_ VAL_TABLE_ @1:8",
                                                "SG_MUL_VAL_ SG_MUL_VAL_ @1:19", "CAT_DEF_ CAT_DEF_ @1:31",
                                                "BO_ BO_ @1:40", "END @1:40"}));
    }

    void statementKindOfDualKeywords()
    {
        // statementKind maps an ns: kind to its statement kind and leaves other kinds as they are.
        QCOMPARE(statementKind(TOK_NS_CM), int(TOK_CM));
        QCOMPARE(statementKind(TOK_NS_SG_MUL_VAL), int(TOK_SG_MUL_VAL));
        QCOMPARE(statementKind(TOK_BO), int(TOK_BO));
    }

    // A token first on its line is marked so: the grammar resumes there
    // after a failed statement.
    void lineStart()
    {
        TDBCParser parser;
        TScanner scanner(&parser, QByteArray("A B\n  C \"x\ny\" D\nE"));
        QList<bool> starts;
        for (RToken t = scanner.next(); t.kind != TOK_END; t = scanner.next())
            starts << t.lineStart;
        QCOMPARE(starts, (QList<bool>{true, false, true, false, false, true}));
    }
};

QTEST_GUILESS_MAIN(TestDbcScanner)
#include "tst_dbcscanner.moc"
