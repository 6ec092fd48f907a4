// The DBC parser front and its result model: error texts and positions,
// repeated runs, the model's fields and invariants.

#include <nuvarix/dbcast.h>
#include <nuvarix/dbcparser.h>
#include <nuvarix/dbctotal.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "dbcmodeltext.h"

#include <functional>
#include <memory>

using namespace NS_Nuvarix;

namespace {

// The parse's error text, or an empty text when it read.
QString errorOf(QByteArray const& text)
{
    // A fresh parser per call keeps state from one text out of the next. The byte array is decoded
    // with its explicit size, so zero bytes inside it survive the conversion.
    TDBCParser parser;
    try {
        // Only the thrown QString matters here, so a returned model is freed at once. A text that
        // reads falls through to the empty QString below.
        delete parser.process(QString::fromUtf8(text.constData(), text.size()));
    } catch (QString const& error) {
        return error;
    }
    return QString();
}

// The caller owns the model through the unique_ptr. On a thrown error the text goes to qWarning
// and nullptr comes back, so a caller's QVERIFY(total) fails with the error visible in the log.
std::unique_ptr<TDBCTotal> parse(QByteArray const& text)
{
    TDBCParser parser;
    try {
        return std::unique_ptr<TDBCTotal>(parser.process(QString::fromUtf8(text.constData(), text.size())));
    } catch (QString const& error) {
        qWarning() << error;
        return nullptr;
    }
}

// One well-formed signal S: start bit 0, 8 bits, "@1+", factor 1, offset 0, range 0 to 255, empty
// unit, receiver X. It is ASCII, so fromLatin1 in twoRunsOnOneParser gives the same text.
QByteArray const signalLine = " SG_ S : 0|8@1+ (1,0) [0|255] \"\" X\n";

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills rows that QFETCH reads in
// the slot of the same name without the suffix.
class TestDbcParser : public QObject
{
    Q_OBJECT

private slots:
    // A text in which no statement reads throws its first error.
    void syntaxErrors_data()
    {
        // Positions read <line,column>: lines count from 1, and the column is the 0-based byte
        // offset plus one. In "BO_ 1 A 8 X" the 8 stands at byte 8 where a colon is due, so the
        // error is at <1,9>.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");

        QTest::newRow("empty text") << QByteArray() << "<1,2>cbd file syntax error!";
        QTest::newRow("blanks only") << QByteArray(" \n\t\n") << "<1,2>cbd file syntax error!";
        QTest::newRow("first character of line 3") << QByteArray("\n\n: x") << "<3,1>cbd file syntax error!";
        // The end token keeps the place of the last token read: Msg starts at byte 7, so the
        // cut-short statement reports column 8.
        QTest::newRow("early end at the last token") << QByteArray("BO_ 12 Msg") << "<1,8>cbd file syntax error!";
        // The CM_ after the broken BO_ is never reached; only the first failure, at the 8, is
        // reported.
        QTest::newRow("the first of several errors")
            << QByteArray("BO_ 1 A 8 X\nCM_ 1 \"x\";") << "<1,9>cbd file syntax error!";
        // Beyond 64 bits is an error at the number, never the value 0.
        QTest::newRow("identifier beyond 64 bits")
            << QByteArray("BO_ 18446744073709551616 A: 8 X") << "<1,5>cbd file syntax error!";
        // Columns count bytes.
        QTest::newRow("column after a two-byte character")
            << QByteArray("\"\xC3\xA9\" ;") << "<1,4>cbd file syntax error!";
    }

    // errorOf gives an empty text when the parse returns, so a row whose text unexpectedly reads
    // fails here, showing the empty text against the expected error.
    void syntaxErrors()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QCOMPARE(errorOf(text), error);
    }

    // Otherwise a failed statement is a warning at the offending token.
    void syntaxWarnings_data()
    {
        // A VERSION line that reads comes first in every row, so a model is returned and each
        // later failure becomes a warning with the same position rule as errors.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("warning");

        // The signal line is complete up to its receiver list, where ; stands at byte 33. The
        // warning names the signal and its message and is placed at that lookahead token, column
        // 34.
        QTest::newRow("at the lookahead token") << QByteArray("VERSION \"\"\nBO_ 1 A: 8 X\n"
                                                              " SG_ S : 0|8@1+ (1,0) [0|255] \"\" ;")
                                                << "DBC file<3,34>:the end of the line of signal [S] in message[A] "
                                                   "cannot be read, it is skipped";
        QTest::newRow("early end at the last token")
            << QByteArray("VERSION \"\"\nBO_ 12 Msg") << "DBC file<2,8>:cbd file syntax error!";
        QTest::newRow("VERSION only first")
            << QByteArray("VERSION \"\"\nVERSION \"\"") << "DBC file<2,1>:cbd file syntax error!";
        QTest::newRow("start bit must be unsigned")
            << QByteArray("VERSION \"\"\nBO_ 1 A: 8 X\n SG_ S : -1|8@1+ (1,0) [0|255] \"\" X")
            << "DBC file<3,10>:signal [S] in message[A] cannot be read, it is skipped";
        QTest::newRow("identifier beyond 64 bits")
            << QByteArray("VERSION \"\"\nBO_ 18446744073709551616 A: 8 X") << "DBC file<2,5>:cbd file syntax error!";
        // VERSION takes bytes 0 to 6 and the two-byte character bytes 9 and 10, so the stray ; is
        // at byte 13: column 14.
        QTest::newRow("column after a two-byte character")
            << QByteArray("VERSION \"\xC3\xA9\" ;") << "DBC file<1,14>:cbd file syntax error!";
    }

    // Comparing the whole list also fails when a row yields an extra warning.
    void syntaxWarnings()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, warning);
        auto total = parse(text);
        QVERIFY(total);
        QCOMPARE(total->warnings, QStringList{warning});
    }

    void messagesAndSignals()
    {
        auto total = parse("VERSION \"1.0\"\n"
                           "NS_ :\n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\n"
                           "BO_ 100 Engine: 8 ECU\n"
                           " SG_ Speed : 0|16@1+ (0.5,-40) [+5|1000] \"km/h\" A,B\n"
                           " SG_ Mode M : 16|2@0- (1,0) [0|3] \"\" A\n"
                           " SG_ Temp m3 : 24|8@1- (.25,+1.5) [-10|10.5e1] \"\xC2\xB0"
                           "C\" A\n"
                           "\n"
                           "BO_ 2147484660 Ext: 4 ECU\n");
        QVERIFY(total);
        QCOMPARE(total->messages.size(), 2);
        QVERIFY(total->warnings.isEmpty());

        TDBCMessage const* engine = total->messages.at(0);
        QCOMPARE(engine->name, QStringLiteral("Engine"));
        QCOMPARE(engine->id, 100u);
        QCOMPARE(engine->dlc, 8u);
        QCOMPARE(engine->row, 6);
        QCOMPARE(engine->col, 0);
        QVERIFY(engine->comment.isEmpty());
        // Two receivers A,B still make one detail; the three SG_ lines give three details in text
        // order.
        QCOMPARE(engine->details.size(), 3);

        TDBCDetail const* speed = engine->find(QStringLiteral("Speed"));
        QVERIFY(speed);
        QCOMPARE(speed->startBit, 0);
        QCOMPARE(speed->bitLength, 16);
        // "@1" gives motorola 0 and "+" gives valueType 1; Mode's "@0-" below gives motorola 1 and
        // valueType 0.
        QCOMPARE(speed->motorola, 0);
        QCOMPARE(speed->valueType, 1);
        QCOMPARE(speed->factor, 0.5);
        QCOMPARE(speed->offset, -40.0);
        // A plus sign written before the minimum is read as part of the number: "+5" is 5.
        QCOMPARE(speed->minimum, 5.0);
        QCOMPARE(speed->maximum, 1000.0);
        QCOMPARE(speed->unit, QStringLiteral("km/h"));
        // A signal with no multiplexer mark has mswType 0, no conditions, spn -1 and textDisplay
        // off.
        QCOMPARE(speed->mswType, 0);
        QVERIFY(speed->mswConditions.isEmpty());
        QVERIFY(!speed->textDisplay);
        QCOMPARE(speed->spn, -1);
        QCOMPARE(speed->row, 7);
        QCOMPARE(speed->col, 1);

        TDBCDetail const* mode = engine->details.at(1);
        // M makes the switch (mswType 1). The m3 on Temp makes a switched signal (mswType 2) with
        // the one condition 3 to 3, and SG_ alone sets no switch name.
        QCOMPARE(mode->mswType, 1);
        QCOMPARE(mode->motorola, 1);
        QCOMPARE(mode->valueType, 0);

        TDBCDetail const* temp = engine->details.at(2);
        QCOMPARE(temp->mswType, 2);
        QCOMPARE(temp->mswConditions, (QList<QPair<int, int>>{{3, 3}}));
        QVERIFY(temp->mswSwitchName.isEmpty());
        QCOMPARE(temp->factor, 0.25); // ".25" is 0.25, not 25
        QCOMPARE(temp->offset, 1.5);
        QCOMPARE(temp->minimum, -10.0);
        // "10.5e1" reads as 105.
        QCOMPARE(temp->maximum, 105.0);
        QCOMPARE(temp->unit, QString::fromUtf8("\xC2\xB0"
                                               "C"));

        TDBCMessage const* ext = total->messages.at(1);
        // 2147484660 is 2147483648 + 1012, that is 0x80000000 | 0x3F4, so the id keeps bit 31 as
        // written.
        QCOMPARE(ext->id, 0x800003F4u);
        QCOMPARE(total->find(0x800003F4u), ext);
        // find matches the whole id, so 0x3F4 without bit 31 finds nothing.
        QVERIFY(!total->find(0x3F4u));
        QVERIFY(ext->details.isEmpty());
    }

    // The nodes the file names, in BU_, as senders and as receivers, each
    // once in the order first named, with or without the tree.
    void nodesNamed_data()
    {
        // Each row passes its value as processUtf8's second argument, so both modes must give the
        // same nodes.
        QTest::addColumn<bool>("tree");
        QTest::newRow("tree") << true;
        QTest::newRow("model alone") << false;
    }
    void nodesNamed()
    {
        QFETCH(bool, tree);
        TDBCParser parser;
        std::unique_ptr<TDBCTotal> total(
            parser.processUtf8("BU_: ECU GW\n"
                               "BO_ 1 A: 8 Body\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" GW,Dash\n"
                               " SG_ T : 8|8@1+ (1,0) [0|1] \"\" Vector__XXX\n"
                               "BO_ 2 B: 8 ECU\n SG_ U : 0|8@1+ (1,0) [0|1] \"\"\n",
                               tree));
        // ECU and GW come from BU_, Body as A's sender, Dash as a new receiver of S (GW is already
        // named), and Vector__XXX as T's receiver. ECU as B's sender and U's empty receiver list
        // add nothing.
        QCOMPARE(total->nodes, (QStringList{"ECU", "GW", "Body", "Dash", "Vector__XXX"}));
        QVERIFY(total->warnings.isEmpty());
    }

    // Decimal unless 0x: the Part's octal reading would give 8 and 0 here.
    void numbersAreDecimal()
    {
        // 010 gives id 10, 08 gives dlc 8, and 0x10 as the maximum gives 16.
        auto total = parse("VERSION \"\"\nBO_ 010 A: 08 X\n SG_ S : 010|08@1+ (1,0) [0|0x10] \"\" X\n"
                           " SG_ L : 0|64@1+ (1,0) [0|18446744073709551615] \"\" X\n");
        QVERIFY(total);
        TDBCMessage const* message = total->messages.value(0);
        QVERIFY(message);
        QCOMPARE(message->id, 10u);
        QCOMPARE(message->dlc, 8u);
        // The decimal rule holds inside SG_ too: start bit 010 is 10 and length 08 is 8.
        QCOMPARE(message->details.at(0)->startBit, 10);
        QCOMPARE(message->details.at(0)->bitLength, 8);
        QCOMPARE(message->details.at(0)->maximum, 16.0);
        // The whole unsigned 64-bit range reads as itself.
        QCOMPARE(message->details.at(1)->maximum, 18446744073709551615.0);
    }

    // Names keep their UTF-8 bytes, so two such names stay two.
    void utf8NamesStayApart()
    {
        // The two names differ only in their last byte, so a count of two shows that neither
        // replaced the other.
        auto total = parse("VERSION \"\"\nBO_ 1 A: 8 X\n"
                           " SG_ Temp\xC3\xA9 : 0|8@1+ (1,0) [0|0] \"\" X\n"
                           " SG_ Temp\xC3\xA8 : 8|8@1+ (1,0) [0|0] \"\" X\n");
        QVERIFY(total);
        TDBCMessage const* message = total->messages.at(0);
        QCOMPARE(message->details.size(), 2);
        // fromUtf8 on the same bytes builds the expected names, so the model holds the decoded
        // characters.
        QCOMPARE(message->details.at(0)->name, QString::fromUtf8("Temp\xC3\xA9"));
        QCOMPARE(message->details.at(1)->name, QString::fromUtf8("Temp\xC3\xA8"));
    }

    // A zero byte is skipped like other control bytes; the text goes on.
    void zeroByteDoesNotEndTheText()
    {
        QByteArray text("VERSION \"\"\n");
        text += '\0';
        text += "BO_ 1 A: 8 X\n";
        auto total = parse(text);
        QVERIFY(total);
        // One message means the BO_ after the zero byte was still read.
        QCOMPARE(total->messages.size(), 1);
    }

    void duplicateIdentifiers()
    {
        // The second BO_ 100 repeats the first's id. 2147483748 is 0x80000000 | 100, a different
        // id.
        auto total = parse("VERSION \"\"\n"
                           "BO_ 100 First: 8 X\n" +
                           signalLine +
                           "BO_ 100 Second: 8 X\n SG_ T : 0|8@1+ (1,0) [0|255] \"\" X\n"
                           "BO_ 2147483748 Extended: 8 X\n");
        QVERIFY(total);
        // Second is not kept, and First still begins with its own signal S.
        QCOMPARE(total->messages.size(), 2);
        QCOMPARE(total->messages.at(0)->name, QStringLiteral("First"));
        QCOMPARE(total->messages.at(0)->details.at(0)->name, QStringLiteral("S"));
        QCOMPARE(total->messages.at(1)->id, 0x80000064u);
        QCOMPARE(total->messageById.size(), 2);
        QCOMPARE(total->warnings, QStringList{"DBC file<4,1>:DBC File the same CAN(Second) id has been defined!"});
    }

    void warningText()
    {
        // formatToWarning adds one to the 0-based row and column: row 10, column 0 becomes <11,1>.
        QCOMPARE(TDBCTotal::formatToWarning(10, 0, QStringLiteral("text")), QStringLiteral("DBC file<11,1>:text"));
        QCOMPARE(TDBCTotal::formatToWarning(0, 0, QStringLiteral("x")), QStringLiteral("DBC file<1,1>:x"));
    }

    void setMswCondition()
    {
        // A list with a name sets both fields. The later single value then changes nothing,
        // because the detail already has conditions.
        TDBCDetail detail;
        detail.setMswCondition(QList<QPair<int, int>>{{1, 2}}, QStringLiteral("Sw"));
        detail.setMswCondition(7);
        QCOMPARE(detail.mswConditions, (QList<QPair<int, int>>{{1, 2}}));
        QCOMPARE(detail.mswSwitchName, QStringLiteral("Sw"));

        TDBCDetail fresh;
        // On a detail with no conditions, one value n becomes the range n to n.
        fresh.setMswCondition(4);
        QCOMPARE(fresh.mswConditions, (QList<QPair<int, int>>{{4, 4}}));
    }

    // The first model shares nothing with the second run's tree.
    void twoRunsOnOneParser()
    {
        // One parser runs four times. Each model it returns is owned by its unique_ptr and must
        // stay whole whatever later runs do.
        TDBCParser parser;
        std::unique_ptr<TDBCTotal> first(
            parser.process(QStringLiteral("VERSION \"\"\nBO_ 1 One: 8 X\n") + QString::fromLatin1(signalLine)));
        std::unique_ptr<TDBCTotal> second(parser.process(QStringLiteral("VERSION \"\"\nBO_ 2 Two: 4 Y\n")));
        QCOMPARE(first->messages.size(), 1);
        QCOMPARE(first->messages.at(0)->name, QStringLiteral("One"));
        QCOMPARE(first->messages.at(0)->details.at(0)->name, QStringLiteral("S"));
        QCOMPARE(second->messages.at(0)->name, QStringLiteral("Two"));
        // VERSION alone reads no statement, so process throws. The first model is checked again
        // after this failed run.
        QVERIFY_EXCEPTION_THROWN(parser.process(QStringLiteral("VERSION")), QString);
        QCOMPARE(first->messages.at(0)->dlc, 8u);
        // A run after a failure still succeeds and starts with no messages.
        std::unique_ptr<TDBCTotal> third(parser.process(QStringLiteral("VERSION \"\"")));
        QVERIFY(third->messages.isEmpty());
    }

    // The file's bytes as UTF-8, passed as they stand where they are UTF-8
    // already: the text, the codec and the positions of the warnings as
    // through the decoded text.
    void bytesAsUtf8_data()
    {
        // Each row gives raw file bytes and the codec name both functions must report for them.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codec");
        QByteArray const bad = "VERSION \"\" BO_ ;\nBO_ 1 A: 8 X\n SG_ \xC3\xA9 : 0|8@1+ (1,0) [0|1] \"";
        QTest::newRow("ASCII") << QByteArray("VERSION \"\" BO_ ;\nBO_ 1 A: 8 X\n") << QByteArray("UTF-8");
        QTest::newRow("empty") << QByteArray() << QByteArray("UTF-8");
        QTest::newRow("UTF-8") << bad + "\xE2\x82\xAC\"\n" << QByteArray("UTF-8");
        // The three bytes before bad are the UTF-8 byte-order mark.
        QTest::newRow("UTF-8 with mark: positions on its line as without") << "\xEF\xBB\xBF" + bad + "\xE2\x82\xAC\"\n"
                                                                           << QByteArray("UTF-8");
        QTest::newRow("GB18030") << QByteArray(bad).replace("\xC3\xA9", "\xB0\xA1") + "\xC4\xE3\"\n"
                                 << QByteArray("GB18030");
        QTest::newRow("windows-1252") << QByteArray(bad).replace("\xC3\xA9", "\xE9") + "\x80\"\n"
                                      << QByteArray("windows-1252");
        // Sizing with sizeof minus one keeps the inner zero byte in the QByteArray and drops only
        // the terminator.
        static char const zero[] = "VERSION \"\"\nBO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"a\0b\xE9\"\n";
        QTest::newRow("a zero byte") << QByteArray(zero, sizeof zero - 1) << QByteArray("windows-1252");
    }

    void bytesAsUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codec);
        QByteArray decodedCodec;
        // Both functions take the same bytes: one decodes them to a QString, the other gives UTF-8
        // bytes, and each reports the codec it chose.
        QString const decoded = decodeDbcBytes(bytes, &decodedCodec);
        QByteArray utf8Codec;
        QByteArray const utf8 = dbcBytesAsUtf8(bytes, &utf8Codec);
        QCOMPARE(decodedCodec, codec);
        QCOMPARE(utf8Codec, codec);
        // The UTF-8 bytes must equal the decoded text re-encoded, so processUtf8 sees the same
        // text that process gets as a QString.
        QCOMPARE(utf8, decoded.toUtf8());
        // outcome flattens one run into a list: the warnings, then name/unit for every signal in
        // message order. If the run throws, the list holds the error alone.
        auto outcome = [](std::function<TDBCTotal*(TDBCParser&)> const& run) {
            TDBCParser parser;
            try {
                std::unique_ptr<TDBCTotal> total(run(parser));
                QStringList out = total->warnings;
                for (TDBCMessage const* message : total->messages)
                    for (TDBCDetail const* detail : message->details)
                        out << detail->name + QLatin1Char('/') + detail->unit;
                return out;
            } catch (QString const& error) {
                return QStringList{error};
            }
        };
        QStringList const through = outcome([&](TDBCParser& p) { return p.process(decoded); });
        // The two entry points must agree on warnings and their positions, on names and units, and
        // on errors.
        QCOMPARE(outcome([&](TDBCParser& p) { return p.processUtf8(utf8); }), through);
        // Non-empty bytes must give a warning, a signal or an error, so the comparison above is
        // not between two empty lists.
        if (!bytes.isEmpty())
            QVERIFY(!through.isEmpty());
    }

    // Without the tree each statement fills the model once read: the same
    // model, the same warnings in the same order (those of the reading
    // first), the same error when nothing reads.
    void modelWithoutTree_data()
    {
        // v is a header that reads, so each row's later statements are judged once a model exists.
        QTest::addColumn<QByteArray>("text");
        QByteArray const v = "VERSION \"\"\nNS_ :\n\tCM_\nBS_:\nBU_: X\n";
        // The row mixes lines that do not read, such as SG_ bad : x and BA_ ;, with BO_ 1 Again,
        // which reads but repeats id 1.
        QTest::newRow("warnings of reading and of filling")
            << v + "BO_ 1 A: 8 X\n SG_ S : 0|16@1+ (1,0) [0|1] \"\" X\n SG_ bad : x\n"
                   "SIG_VALTYPE_ 1 S : 1;\nBO_ 1 Again: 8 X\nCM_ BO_ ;\nSIG_VALTYPE_ 1 S : 2;\nBA_ ;\n";
        // CM_ and VAL_ name signal S of message 2 before BO_ 2 appears. The SystemSignalLongSymbol
        // attribute then gives Long, and the later VAL_, SPN, SG_MUL_VAL_ and CM_ use that name.
        QTest::newRow("statements before their message, renames")
            << v + "CM_ SG_ 2 S \"early\";\nVAL_ 2 S 1 \"one\";\nBO_ 2 B: 8 X\n"
                   " SG_ S m1 : 0|8@1- (-0.5,+2) [-1|1e3] \"u\" X\n SG_ Sw M : 8|8@1+ (1,0) [0|0] \"\" X\n"
                   "BA_ \"SystemSignalLongSymbol\" SG_ 2 S \"Long\";\nVAL_ 2 Long 1 \"a\" 1 \"b\" -2 \"c\";\n"
                   "VAL_ 2 Sw 0 \"z\";\nVAL_ 2 Sw 1 \"y\";\nBA_ \"SPN\" SG_ 2 Long 61444;\n"
                   "SG_MUL_VAL_ 2 Long Sw 1-1,3-4;\nCM_ SG_ 2 Long \"late \\\"quoted\\\"\nline\";\n";
        QTest::newRow("attributes of messages only") << v + "BO_ 1 A: 8 X\nBA_ \"GenMsgCycleTime\" BO_ 1 100;\n";
        QTest::newRow("attributes and statements not kept")
            << v + "VAL_TABLE_ T 1 \"a\" ;\nBA_ \"GenMsgCycleTime\" BO_ 1 \"x\";\nBO_ 1 A: 8 X\n"
                   "BA_DEF_DEF_ \"GenMsgCycleTime\" 5;\nBA_ \"X\" \"y\";\nBA_REL_ \"R\" BU_BO_REL_ X 1 2;\nCM_ "
                   "\"n\";\n";
        // Neither statement reads, so both modes must throw the same error; the empty row
        // likewise.
        QTest::newRow("nothing reads") << QByteArray("BO_ 1 A: 8\nCM_ ;");
        QTest::newRow("empty") << QByteArray();
    }

    void modelWithoutTree()
    {
        QFETCH(QByteArray, text);
        // outcome joins the warnings with dbcModelText's lines for the model, or holds the thrown
        // error alone.
        auto outcome = [&text](bool keepTree) {
            TDBCParser parser;
            try {
                std::unique_ptr<TDBCTotal> total(parser.processUtf8(text, keepTree));
                return total->warnings + dbcModelText(*total);
            } catch (QString const& error) {
                return QStringList{error};
            }
        };
        QStringList const withTree = outcome(true);
        // Whole lists are compared, so order counts as well as content.
        QCOMPARE(outcome(false), withTree);
        // Guards against the two modes agreeing only because both give nothing.
        QVERIFY(!withTree.isEmpty());
    }

    // Each message holds the last cycle time given for its identifier,
    // wherever it stands, as written and at its statement; the default
    // apart. In both reading modes.
    void cycleTimes()
    {
        QByteArray const text = "VERSION \"\"\nNS_ :\n\tBA_\nBS_:\nBU_: X\n"
                                "BA_ \"GenMsgCycleTime\" BO_ 3 30;\n"
                                "BO_ 1 A: 8 X\nBO_ 2 B: 8 X\nBO_ 3 C: 8 X\nBO_ 4 D: 8 X\nBO_ 5 E: 8 X\n"
                                "BA_DEF_DEF_ \"GenMsgCycleTime\" 50;\nBA_DEF_DEF_REL_ \"GenMsgCycleTime\" 7;\n"
                                "BA_ \"GenMsgCycleTime\" BO_ 1 10;\n  BA_ \"GenMsgCycleTime\" BO_ 1 - 2.5;\n"
                                "BA_ \"GenMsgCycleTime\" BO_ 2 \"fast\";\nBA_ \"GenMsgCycleTime\" BO_ 4 1e3;\n"
                                "BA_ \"GenMsgCycleTime\" BO_ 9 5;\nBA_ \"GenMsgCycleTime\" SG_ 5 S 5;\n"
                                "CM_ \"BA_ \\\"GenMsgCycleTime\\\" BO_ 5 5;\";\n// BA_ \"GenMsgCycleTime\" BO_ 5 5;\n";
        // Both reading modes must give identical cycle times and default.
        for (bool keepTree : {true, false}) {
            TDBCParser parser;
            std::unique_ptr<TDBCTotal> total(parser.processUtf8(text, keepTree));
            QCOMPARE(total->messages.size(), 5);
            QStringList cycleTimes;
            for (TDBCMessage const* message : total->messages)
                cycleTimes << dbcAttrValueText(message->cycleTime);
            // A takes -2.5, the later of its two values, and B keeps "fast" as text. C takes 30
            // from a line before C is declared, and D's 1e3 reads as 1000 but keeps its text. E
            // gets none: its tries are a signal attribute, a CM_ string and a // comment. BO_ 9
            // names no message.
            QCOMPARE(cycleTimes,
                     QStringList({"-2.5 <14,2> -2.5", "text <15,0> \"fast\"", "30 <5,0> 30", "1000 <16,0> 1e3", "-"}));
            QCOMPARE(dbcAttrValueText(total->cycleTimeDefault), QStringLiteral("50 <11,0> 50"));
        }
    }

    // The values given to attributes, by name and kind of object, and the
    // statements the model keeps nothing of, with how many, in the order
    // first met; not what strings and comments hold, nor statements that do
    // not read. In both reading modes.
    void notKept()
    {
        QByteArray const text =
            "VERSION \"\"\nNS_ :\n\tBA_\nBS_:\nBU_: X\nVAL_TABLE_ T 1 \"a\" ;\n"
            "BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n"
            "BA_DEF_ BO_ \"GenMsgSendType\" STRING;\nBA_DEF_DEF_ \"GenMsgSendType\" \"\";\n"
            "BA_ \"GenMsgSendType\" BO_ 1 \"Cyclic\";\nBA_ \"DBName\" \"x\";BA_ \"GenMsgSendType\" BO_ 1 \"x\";\n"
            "BA_ \"GenMsgCycleTime\" BO_ 1 10;\nBA_ \"SPN\" SG_ 1 S 5;\nBA_ \"GenMsgSendType\" BU_ X 1;\n"
            "BA_ \"A\\\"B\" EV_ V 1;\nBA_REL_ \"Timeout\" BU_SG_REL_ X SG_ 1 S 100;\n"
            "VAL_TABLE_ U 1 \"b\" ;\nCM_ \"net\";\nCM_ BU_ X \"node\";\nCM_ BO_ 1 \"kept\";\nVAL_ V 0 \"off\" ;\n"
            "SIG_GROUP_ 1 G 1 : S;\nCAT_DEF_ 1 x 2;\nCM_ 1 \"no object\";\nBA_ \"Lost\" BO_ 1;\n"
            "CM_ SG_ 1 S \"BA_ \\\"Quoted\\\" BO_ 1 2;\nVAL_TABLE_ Q 1 \\\"q\\\" ;\";\n// BA_ \"Commented\" \"x\";\n";
        for (bool keepTree : {true, false}) {
            TDBCParser parser;
            std::unique_ptr<TDBCTotal> total(parser.processUtf8(text, keepTree));
            QStringList attributes;
            for (RDBCAttrCount const& attribute : total->attributeValues)
                attributes << QStringLiteral("%1 %2 %3").arg(attribute.name, attribute.object).arg(attribute.count);
            // GenMsgSendType on BO_ 1 counts twice and on BU_ once, as separate entries.
            // GenMsgCycleTime is absent, and the escaped quote in A\"B comes out as a plain quote.
            QCOMPARE(attributes, QStringList({"GenMsgSendType BO_ 2", "DBName  1", "SPN SG_ 1", "GenMsgSendType BU_ 1",
                                              "A\"B EV_ 1", "Timeout BU_SG_REL_ 1"}));
            QStringList statements;
            for (RDBCStatementCount const& statement : total->statementsNotKept)
                statements << QStringLiteral("%1 %2").arg(statement.keyword).arg(statement.count);
            // CM_ counts only the network and node comments: CM_ BO_ 1 and CM_ SG_ 1 S are kept in
            // the model. Text inside that CM_ SG_ string or after // counts nothing.
            QCOMPARE(statements, QStringList({"VAL_TABLE_ 2", "CM_ 2", "VAL_ 1", "SIG_GROUP_ 1", "CAT_DEF_ 1"}));
            // The two warnings come from statements that fail to read, and those add to no count
            // above.
            QCOMPARE(total->warnings.size(), 2);
        }
    }

    // A failed run leaves its nodes to the next run or the destructor; the
    // sanitizer build's leak check sees every one freed.
    void failedRunLeaksNothing()
    {
        // Each pass ends with the parser's destructor. In pass 1 a successful run follows the
        // failure on the same parser, so the next-run path is taken too.
        for (int i = 0; i < 3; ++i) {
            TDBCParser parser;
            QVERIFY_EXCEPTION_THROWN(parser.process(QStringLiteral("BO_ 1 A: 8")), QString);
            // The returned model belongs to the caller, so it is deleted at once.
            if (i == 1)
                delete parser.process(QStringLiteral("VERSION \"\""));
        }
    }

    // Nothing in the text's size or shape ends the process: long lists and
    // long tokens read like short ones.
    void largeTexts()
    {
        // A version string of 1 << 20 bytes, then 20000 signals S0 to S19999 in one message.
        QByteArray text("VERSION \"");
        text += QByteArray(1 << 20, 'v');
        text += "\"\nBO_ 1 A: 8 X\n";
        for (int i = 0; i < 20000; ++i)
            text += " SG_ S" + QByteArray::number(i) + " : 0|1@1+ (1,0) [0|1] \"\" X\n";
        auto total = parse(text);
        QVERIFY(total);
        // Every signal is kept even though all share start bit 0; only their count is checked.
        QCOMPARE(total->messages.at(0)->details.size(), 20000);
        // A message name of 1 << 20 bytes comes through with all 1048576 characters.
        QCOMPARE(parse("VERSION \"\"\nBO_ 1 " + QByteArray(1 << 20, 'n') + ": 8 X")->messages.at(0)->name.size(),
                 1 << 20);
    }

    // The tree builders are the library's own: the other parser libraries
    // have builders of the same names, and one process loads all three.
    void buildersAreNotExported()
    {
        // nm is looked up on PATH; without it the test is skipped, not failed.
        QString const nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
        if (nm.isEmpty())
            QSKIP("nm is not installed");
        QProcess process;
        // -D lists the dynamic symbol table, -C demangles C++ names so namespaced names match, and
        // --defined-only drops imported symbols. NUVARIX_PATH is a macro naming the library file.
        process.start(nm, {QStringLiteral("-D"), QStringLiteral("-C"), QStringLiteral("--defined-only"),
                           QString::fromUtf8(NUVARIX_PATH)});
        // nm gets sixty seconds to finish.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QString const symbols = QString::fromLatin1(process.readAllStandardOutput());
        // The exported entry point must appear, so an empty or mangled listing cannot pass the
        // absence checks below.
        QVERIFY(symbols.contains(QStringLiteral("NS_Nuvarix::TDBCParser::process")));
        // Each name or fragment must appear nowhere in the listing; QVERIFY2 reports the one that
        // was found.
        for (char const* name : {"newAst", "dbctotal_append", "append_to_node", "appendToAst", "cflx_", "cbsn_"})
            QVERIFY2(!symbols.contains(QLatin1String(name)), name);
    }

    void acsDataOpen()
    {
        // open returns an empty QString on success and the error text otherwise, so one object
        // serves all three files.
        TAcsData acs;
        QTemporaryDir dir;
        QString const missing = dir.filePath(QStringLiteral("missing.dbc"));
        // A path in a fresh, empty temporary directory does not exist.
        QCOMPARE(acs.open(missing), QStringLiteral("Failed to open file %1").arg(missing));

        QString const good = dir.filePath(QStringLiteral("good.dbc"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // CR LF line ends read without error.
        file.write("VERSION \"\"\r\nBO_ 1 A: 8 X\r\n");
        file.close();
        QCOMPARE(acs.open(good), QString());

        // Read as UTF-8: the error column counts the two bytes of the e.
        QString const bad = dir.filePath(QStringLiteral("bad.dbc"));
        QFile badFile(bad);
        QVERIFY(badFile.open(QIODevice::WriteOnly));
        badFile.write("\"\xC3\xA9\" ;");
        badFile.close();
        // This matches the syntaxErrors row with the same bytes: the string closes at byte 3, so
        // the column is 4.
        QCOMPARE(acs.open(bad), QStringLiteral("<1,4>cbd file syntax error!"));
    }
};

QTEST_GUILESS_MAIN(TestDbcParser)
#include "tst_dbcparser.moc"
