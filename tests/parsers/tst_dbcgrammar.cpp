// The DBC grammar, the model fill and the tree's renderings, on small texts.

#include <nuvarix/dbcast.h>
#include <nuvarix/dbcparser.h>
#include <nuvarix/dbctotal.h>

#include <quillon/textdisplay.h>

#include <QtTest>

#include <memory>

using namespace NS_Nuvarix;

namespace {

QByteArray const V = "VERSION \"\"\n";
QByteArray const message1 = "BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" X\n";

// Outcome of one parse through the tree: either the error text, or the two renderings plus the
// filled model.
struct RRun
{
    // Stays empty unless process threw a QString; in that case dump, dbc and total stay empty or
    // null, so tests that dereference total rely on the parse not throwing.
    QString error;
    QString dump;
    QString dbc;
    // Owns the model returned by process; reset takes the raw pointer.
    std::unique_ptr<TDBCTotal> total;
};

// Parses the text through the tree, then renders that tree twice: as a positioned dump and as DBC
// text.
RRun run(QByteArray const& text)
{
    RRun r;
    TDBCParser parser;
    try {
        // A thrown QString skips both rendering lines, so a failed parse yields no dump and no DBC
        // text.
        r.total.reset(parser.process(QString::fromUtf8(text)));
        // The root is queried only after process has run, and both renderings are taken before the
        // parser goes out of scope at the end of run.
        r.dump = parser.getRoot()->dump();
        r.dbc = parser.getRoot()->dumpDbc();
    } catch (QString const& error) {
        r.error = error;
    }
    return r;
}

// Looks a signal up by message id, then by name, and returns nullptr when either lookup fails. As
// signalAttributes shows, the name may be the symbol or a long name set by attribute.
TDBCDetail const* signalOf(TDBCTotal const& total, quint32 id, QString const& name)
{
    TDBCMessage const* message = total.find(id);
    return message ? message->find(name) : nullptr;
}

// The display's entries as "value=text;" in value order.
QString entries(TDBCDetail const* detail)
{
    // dynamic_cast yields null both when the signal has no display and when its display is not an
    // enum one. Either way the result is "(none)", which covers a signal without value
    // descriptions and one cleared by an empty VAL_.
    auto const* display = dynamic_cast<NS_UTLib::TTextDisplay_enum const*>(detail->textDisplay);
    if (!display)
        return QStringLiteral("(none)");
    // Keys are sorted so the text does not depend on container order. For example, entries {1:"B",
    // -2:"minus"} give "-2=minus;1=B;".
    QList<long long> keys = display->getEnumProperty().entries.keys();
    std::sort(keys.begin(), keys.end());
    QString out;
    for (long long k : keys)
        out += QStringLiteral("%1=%2;").arg(k).arg(display->getEnumProperty().entries.value(k)->text);
    return out;
}

QString syntax(int line, int column)
{
    return QStringLiteral("DBC file<%1,%2>:cbd file syntax error!").arg(line).arg(column);
}

// The same text read without the tree, as the database's import reads it.
std::unique_ptr<TDBCTotal> runWithoutTree(QByteArray const& text)
{
    // The second argument false selects reading without building the tree. A thrown QString
    // becomes nullptr, which callers either check with QVERIFY or dereference directly.
    TDBCParser parser;
    try {
        return std::unique_ptr<TDBCTotal>(parser.processUtf8(text, false));
    } catch (QString const&) {
        return nullptr;
    }
}

// The messages, each as "id name (comment): signal,signal" in model order.
QString summary(TDBCTotal const& total)
{
    // A message without signals ends in ": ", for example "1 A: ". The comment appears in
    // parentheses only when it is non-empty, so a lost comment shows as no parentheses at all.
    QStringList out;
    for (TDBCMessage const* message : total.messages) {
        QStringList names;
        for (TDBCDetail const* detail : message->details)
            names << detail->name;
        QString line = QStringLiteral("%1 %2").arg(message->id).arg(message->name);
        if (!message->comment.isEmpty())
            line += QStringLiteral(" (%1)").arg(message->comment);
        out << line + QStringLiteral(": ") + names.join(QLatin1Char(','));
    }
    return out.join(QStringLiteral("; "));
}

// Both ways of reading (the tree, and statement by statement as the import
// reads) give these messages and warnings; `dbc` takes the tree's rendering.
void readsBothWays(QByteArray const& text, QString const& messages, QStringList const& warnings, QString* dbc = nullptr)
{
    // Tree reading first. A failing QVERIFY or QCOMPARE here returns only from this helper, so
    // callers that go on afterwards must check QTest::currentTestFailed, as messageBlocks does.
    RRun const r = run(text);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(summary(*r.total), messages);
    QCOMPARE(r.total->warnings, warnings);
    // A fresh parser reads the same bytes, so nothing carries over from the tree run. Its messages
    // and warnings must match the tree's exactly, including their order.
    std::unique_ptr<TDBCTotal> const streamed = runWithoutTree(text);
    QVERIFY(streamed);
    QCOMPARE(summary(*streamed), messages);
    QCOMPARE(streamed->warnings, warnings);
    // The DBC rendering is handed out only when asked for, so it can be read back.
    if (dbc)
        *dbc = r.dbc;
}

// A file of tests/candriver/dbcfixtures.
QByteArray fixture(QString const& name)
{
    // The directory comes from the CANSUITE_SOURCE_DIR environment variable. An unset variable or
    // a missing file yields an empty array, which faultFixtures rejects, naming the file.
    QFile file(qEnvironmentVariable("CANSUITE_SOURCE_DIR") + QStringLiteral("/tests/candriver/dbcfixtures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Data-driven slots pair each name_data with name. The data slot defines columns and rows, and the
// test slot fetches one row per run.
class TestDbcGrammar : public QObject
{
    Q_OBJECT

private slots:
    // What each text reads to (the tree's own rendering) and its warnings.
    void forms_data()
    {
        // Each row gives a text, the tree's expected dump, and the warnings expected in order.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("dump");
        QTest::addColumn<QStringList>("warnings");

        // Forms of the published format that read as before.
        QTest::newRow("BS_ forms") << V + "BS_:\nBS_ : 500 : 1,2\n"
                                   << "<1,1> VERSION \"\"\n<2,1> <-- unusing -->\n<3,1> <-- unusing -->\n"
                                   << QStringList();
        QTest::newRow("BS_ needs all three numbers") << V + "BS_ : 500\nBU_: N\n"
                                                     << "<1,1> VERSION \"\"\n<3,1> BU_ : N\n"
                                                     << QStringList{syntax(3, 1)};
        QTest::newRow("BS_ ends without ;") << V + "BS_:;\n"
                                            << "<1,1> VERSION \"\"\n<2,1> <-- unusing -->\n"
                                            << QStringList{syntax(2, 5)};
        // Type words used as node, message, signal and receiver names read as plain names. The
        // dump of a signal stops at its unit and drops the receivers.
        QTest::newRow("type words as names")
            << V + "BU_: INT ENUM\nBO_ 1 INT: 8 HEX\n SG_ FLOAT : 0|8@1+ (1,0) [0|0] \"\" STRING\n"
            << "<1,1> VERSION \"\"\n<2,1> BU_ : INT ENUM\n<3,1> BO_ 1 INT : 8 HEX\n"
               "\tSG_ FLOAT  : 0 | 8 @ 1 +(1,0) [0 | 0] \"\"\n\n"
            << QStringList();
        QTest::newRow("CM_ right after the NS_ list joins the list")
            << V + "NS_ :\n\tCM_\nCM_ \"x\";\nBO_ 1 A: 8 X\n"
            << "<1,1> VERSION \"\"\n<4,1> <-- unusing -->\n<5,1> BO_ 1 A : 8 X\n\n"
            << QStringList{syntax(4, 7)};
        QTest::newRow("NS_ list of names, ended by a keyword of one kind")
            << V + "NS_ :\n  Foo Bar\nBS_:\nCM_ BO_ 1 \"c\";\n"
            << "<1,1> VERSION \"\"\n<3,7> <-- unusing -->\n<4,1> <-- unusing -->\n<5,9> CM_ BO_ 1 \"c\";\n"
            << QStringList();
        // Blanks inside the scaling pair and range are dropped in the dump, while signs and the
        // exponent form stay as written.
        QTest::newRow("signs and blanks before numbers")
            << V + "BO_ 1 A: 8 X\n SG_ S : 0|8@1- ( - 1 , + 2.5 ) [-1.5e1|+ 7] \"u\" X\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 1 A : 8 X\n\tSG_ S  : 0 | 8 @ 1 -(-1,+2.5) [-1.5e1 | +7] \"u\"\n\n"
            << QStringList();
        // Attributes on the network, a node, a message or an environment variable leave no dump
        // entry at all, not even an unusing one.
        QTest::newRow("attributes of network, node, message and variable read to nothing")
            << V + "BA_ \"a\" 1;\nBA_ \"b\" BU_ N \"x\";\nBA_ \"c\" BO_ 1 2;\nBA_ \"d\" EV_ E 1.5;\n"
            << "<1,1> VERSION \"\"\n"
            << QStringList();
        QTest::newRow("attribute definitions and defaults")
            << V + "BA_DEF_ BO_ \"T\" INT 0 10000;\nBA_DEF_ \"S\" STRING ;\nBA_DEF_ SG_ \"E\" ENUM \"a\",\"b\";\n"
                   "BA_DEF_ EV_ \"F\" FLOAT -1.5 1e3;\nBA_DEF_ BU_ \"H\" HEX 0 255;\nBA_DEF_ \"N\" ENUM;\n"
                   "BA_DEF_REL_ BU_SG_REL_ \"R\" INT 0 1;\nBA_DEF_DEF_ \"T\" 100;\nBA_DEF_DEF_REL_ \"R\" \"x\";\n"
            << "<1,1> VERSION \"\"\n<2,1> <-- unusing -->\n<3,1> <-- unusing -->\n<4,1> <-- unusing -->\n"
               "<5,1> <-- unusing -->\n<6,1> <-- unusing -->\n<7,1> <-- unusing -->\n<8,1> <-- unusing -->\n"
               "<9,1> <-- unusing -->\n<10,1> <-- unusing -->\n"
            << QStringList();
        // Value tables, transmitter lists, environment variables, signal types, groups, VAL_ on a
        // variable and comments on the network, a node or a variable each read to one unusing
        // entry.
        QTest::newRow("other object definitions")
            << V + "VAL_TABLE_ T 1 \"a\" 0 \"b\";\nBO_TX_BU_ 1 : A,B;\n"
                   "EV_ E: 0 [0|100] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;\nENVVAR_DATA_ E: 4;\n"
                   "SGTYPE_ T : 8@1+ (1,0) [0|1] \"\" 0, VT;\nSGTYPE_ 1 S : T;\nSIG_GROUP_ 1 G 1 : S R;\n"
                   "VAL_ E 1 \"on\";\nCM_ \"net\";\nCM_ BU_ N \"node\";\nCM_ EV_ E \"var\";\n"
            << "<1,1> VERSION \"\"\n<2,1> <-- unusing -->\n<3,1> <-- unusing -->\n<4,1> <-- unusing -->\n"
               "<5,1> <-- unusing -->\n<6,1> <-- unusing -->\n<7,1> <-- unusing -->\n<8,1> <-- unusing -->\n"
               "<9,1> <-- unusing -->\n<10,1> <-- unusing -->\n<11,1> <-- unusing -->\n<12,1> <-- unusing -->\n"
            << QStringList();

        // Widened forms.
        QTest::newRow("VERSION optional") << QByteArray("BO_ 1 A: 8 X\n") << "<1,1> BO_ 1 A : 8 X\n\n" << QStringList();
        QTest::newRow("dual keyword outside an NS_ list")
            << message1 + "CM_ SG_ 1 S \"c\";\nVAL_ 1 S 1 \"a\";\n"
            << "<1,1> BO_ 1 A : 8 X\n\tSG_ S  : 0 | 8 @ 1 +(1,0) [0 | 255] \"\"\n\n<3,9> CM_ SG_ 1 S \"c\";\n"
               "<4,1> VAL_ 1 S  1 \"a\" ;\n"
            << QStringList();
        // Relations, categories, filters, signal-type values and related forms are accepted, and
        // each becomes one unusing entry at its line.
        QTest::newRow("statements read and dropped")
            << V + "BA_REL_ \"x\" BU_SG_REL_ N SG_ 1 S 5;\nBU_SG_REL_ N SG_ 1 S;\nBU_EV_REL_ N E;\n"
                   "BU_BO_REL_ N 1;\nCAT_DEF_ 1 C 0;\nCAT_ BO_ 1 C;\nFILTER 0 C;\nEV_DATA_ E: 1;\n"
                   "SGTYPE_VAL_ T 0 \"a\";\nBA_DEF_SGTYPE_ \"A\" INT 0 1;\nBA_SGTYPE_ \"A\" SGTYPE_ T : 1;\n"
                   "SIGTYPE_VALTYPE_ T : 1;\n"
            << "<1,1> VERSION \"\"\n<2,1> <-- unusing -->\n<3,1> <-- unusing -->\n<4,1> <-- unusing -->\n"
               "<5,1> <-- unusing -->\n<6,1> <-- unusing -->\n<7,1> <-- unusing -->\n<8,1> <-- unusing -->\n"
               "<9,1> <-- unusing -->\n<10,1> <-- unusing -->\n<11,1> <-- unusing -->\n<12,1> <-- unusing -->\n"
               "<13,1> <-- unusing -->\n"
            << QStringList();
        QTest::newRow("a dropped statement ends before the next statement") << V + "CAT_DEF_ 1 C 0\nBU_: N\n"
                                                                            << "<1,1> VERSION \"\"\n<3,1> BU_ : N\n"
                                                                            << QStringList{syntax(3, 1)};
        // An empty value table and an empty VAL_ are accepted. The VAL_ keeps a dump entry, "VAL_
        // 1 S ;", while the table is unusing.
        QTest::newRow("empty VAL_ and VAL_TABLE_")
            << V + message1 + "VAL_TABLE_ T ;\nVAL_ 1 S ;\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 1 A : 8 X\n\tSG_ S  : 0 | 8 @ 1 +(1,0) [0 | 255] \"\"\n\n"
               "<4,1> <-- unusing -->\n<5,1> VAL_ 1 S ;\n"
            << QStringList();
        // A signal line may end at its unit. The following SG_ on the next line still joins the
        // same message.
        QTest::newRow("SG_ without receivers")
            << V + "BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|255] \"\"\n SG_ T : 8|8@1+ (1,0) [0|255] \"\"\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 1 A : 8 X\n\tSG_ S  : 0 | 8 @ 1 +(1,0) [0 | 255] \"\"\n"
               "\tSG_ T  : 8 | 8 @ 1 +(1,0) [0 | 255] \"\"\n\n"
            << QStringList();
        QTest::newRow("SIG_GROUP_ without members") << V + "SIG_GROUP_ 1 G 1 : ;\n"
                                                    << "<1,1> VERSION \"\"\n<2,1> <-- unusing -->\n"
                                                    << QStringList();
        // The extended switch mark m1M reads as m1 with a warning at the SG_ keyword, <4,2>, yet
        // the dump shows the mark as written.
        QTest::newRow("m<n>M kept as m<n>")
            << V + "BO_ 1 A: 8 X\n SG_ Sw M : 0|4@1+ (1,0) [0|0] \"\" X\n SG_ S m1M : 4|4@1+ (1,0) [0|0] \"\" X\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 1 A : 8 X\n\tSG_ Sw M : 0 | 4 @ 1 +(1,0) [0 | 0] \"\"\n"
               "\tSG_ S m1M : 4 | 4 @ 1 +(1,0) [0 | 0] \"\"\n\n"
            << QStringList{"DBC file<4,2>:the signal S is kept as multiplexed by 1, its nested switch is lost"};

        // Recovery: a failed statement is skipped to the next line that
        // opens a statement.
        QTest::newRow("missing ; before the next statement")
            << V + message1 + "CM_ SG_ 1 S \"c\"\nCM_ BO_ 1 \"m\";\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 1 A : 8 X\n\tSG_ S  : 0 | 8 @ 1 +(1,0) [0 | 255] \"\"\n\n"
               "<5,9> CM_ BO_ 1 \"m\";\n"
            << QStringList{syntax(5, 1)};
        // A message named 2017_5 and a signal named 0_A read as names, not as numbers.
        QTest::newRow("names may start with digits")
            << V + "BO_ 2 2017_5: 8 X\n SG_ 0_A : 0|8@1+ (1,0) [0|0] \"\" X\nBO_ 3 B: 8 X\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 2 2017_5 : 8 X\n\tSG_ 0_A  : 0 | 8 @ 1 +(1,0) [0 | 0] \"\"\n\n"
               "<4,1> BO_ 3 B : 8 X\n\n"
            << QStringList();
        QTest::newRow("comment without target keyword") << V + "CM_ 145 \"text\";\nBU_: N\n"
                                                        << "<1,1> VERSION \"\"\n<3,1> BU_ : N\n"
                                                        << QStringList{syntax(2, 5)};
        // The name 5.5 makes only that SG_ fail, with a warning at its name, column 6. S before it
        // and U after it both stay in message A.
        QTest::newRow("one bad SG_ line costs that signal")
            << V + "BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" X\n SG_ 5.5 : 8|8@1+ (1,0) [0|1] \"\" X\n"
                   " SG_ U : 16|8@1+ (1,0) [0|255] \"\" X\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 1 A : 8 X\n\tSG_ S  : 0 | 8 @ 1 +(1,0) [0 | 255] \"\"\n"
               "\tSG_ U  : 16 | 8 @ 1 +(1,0) [0 | 255] \"\"\n\n"
            << QStringList{"DBC file<4,6>:a line in message[A] cannot be read, it is skipped"};
        // A keyword in the middle of a line does not restart reading. Only a line that opens a
        // statement does, so the BO_ inside the CM_ line is skipped with it.
        QTest::newRow("a statement keyword inside a line does not resume") << V + "CM_ 1 BO_ 2 X: 8 Y;\nBU_: N\n"
                                                                           << "<1,1> VERSION \"\"\n<3,1> BU_ : N\n"
                                                                           << QStringList{syntax(2, 5)};
    }

    // An empty error string also guarantees that total is set before warnings are read from it.
    void forms()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, dump);
        QFETCH(QStringList, warnings);
        RRun const r = run(text);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.dump, dump);
        QCOMPARE(r.total->warnings, warnings);
    }

    // Lines of a message's block that the grammar does not expect, in the
    // files of other tools (one fixture each): a bad part of a signal's or
    // the BO_ line costs itself only; a line that opens no signal ends the
    // message, and the signals under it are left out; a signal far below its
    // message joins it. Each warning names the line and the message.
    void faultFixtures_data()
    {
        // Each row names a fixture file, the expected summary(), and the warnings that both ways
        // of reading must give.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QStringList>("warnings");

        QTest::newRow("comment between signals")
            << "comment_between_signals.dbc"
            << "500 Status (Status of the unit): First,Second,Third; 501 Next: Other" << QStringList();
        // A numeric sender is kept with a warning at its position. The message and its signals
        // still read.
        QTest::newRow("sender written as a number")
            << "message_sender_number.dbc"
            << "944 PCM_BUTTONS: Set,Resume; 945 Next: Other"
            << QStringList{"DBC file<15,24>:message [PCM_BUTTONS] has the number 0x3B0 for its sender, where a node "
                           "name belongs"};
        QTest::newRow("receivers without commas") << "receivers_without_commas.dbc"
                                                  << "600 Wheels: Front,Rear,Spare" << QStringList();
        QTest::newRow("point before an exponent") << "range_point_exponent.dbc"
                                                  << "700 Pressure: Level,Scaled,After" << QStringList();
        QTest::newRow("unreadable lines")
            << "line_unreadable_in_message.dbc"
            << "900 Doors: Front,Left; 901 Next: Other"
            << QStringList{"DBC file<17,23>:signal [Rear] in message[Doors] cannot be read, "
                           "it is skipped",
                           "DBC file<19,2>:a line in message[Doors] cannot be read, it is "
                           "skipped",
                           "DBC file<20,2>:signal [Right] belongs to no message, it is left out: line 19 above it is "
                           "no message head and ends message[Doors]"};
        QTest::newRow("mistyped message head")
            << "message_head_mistyped.dbc"
            << "1000 Engine: Speed; 1002 Gear: Selected"
            << QStringList{"DBC file<18,1>:a line in message[Engine] cannot be read, it is skipped",
                           "DBC file<19,2>:signal [Pressure] belongs to no message, it is left out: line 18 above it "
                           "is no message head and ends message[Engine]",
                           "DBC file<20,2>:signal [Pedal] belongs to no message, it is left out: line 18 above it is "
                           "no message head and ends message[Engine]"};
        // Cabin is read where it stands, while High, below the value descriptions, is attached to
        // Lights with a warning.
        QTest::newRow("signal below the value descriptions")
            << "signal_below_value_descriptions.dbc"
            << "1100 Climate (cabin climate): Cabin; 1101 Lights: Low,High"
            << QStringList{"DBC file<26,2>:signal [High] stands below other statements, apart from message[Lights]: "
                           "it is read as a signal of message[Lights]"};
        // The byte order digit 4 is neither 0 nor 1, so it is read as Intel with a warning, and
        // the signal is kept.
        QTest::newRow("byte order 4") << "byte_order_digit_4.dbc"
                                      << "800 Odd: Good,Wide"
                                      << QStringList{
                                             "DBC file<17,18>:signal [Wide] in message[Odd] has the byte order 4, "
                                             "which is neither 0 (Motorola) nor 1 (Intel): it is read as Intel"};
        QTest::newRow("empty long names")
            << "long_name_empty.dbc"
            << "258 Engine: Speed,Coolant_Temperature; 259 Brake_Unit_Front_Axle: Pressure" << QStringList();
        // Long names whose target is not yet defined are dropped with one warning each.
        // Engine_Speed still reads.
        QTest::newRow("long names of what the file does not have")
            << "long_name_of_missing_target.dbc"
            << "258 Engine: Engine_Speed"
            << QStringList{"DBC file<22,31>:the long name \"Transmission_Control\" names message 300, which is not "
                           "defined before it; it is left out",
                           "DBC file<23,30>:the long name \"Engine_Torque_Actual\" names signal Torque of message "
                           "[Engine], which is not defined before it; it is left out",
                           "DBC file<24,30>:the long name \"Selected_Gear\" names signal Gear of message 300, which is "
                           "not defined before it; it is left out"};
    }

    // An empty text means the fixture could not be read, so the failure names the file instead of
    // reporting a bad parse.
    void faultFixtures()
    {
        QFETCH(QString, file);
        QFETCH(QString, messages);
        QFETCH(QStringList, warnings);
        QByteArray const text = fixture(file);
        QVERIFY2(!text.isEmpty(), qPrintable(file));
        readsBothWays(text, messages, warnings);
    }

    // Where a message's block goes on after a line that is not one of its
    // signals, and where it ends: in both ways of reading, and again from the
    // DBC rendering.
    void messageBlocks_data()
    {
        // Each row gives the text, the summary expected from both ways of reading and from the DBC
        // rendering, and the warnings of the first reading.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QStringList>("warnings");

        // Shared tail of a signal line, from the colon to the receiver X, with no name before it.
        QByteArray const sg = " : 0|8@1+ (1,0) [0|255] \"\" X\n";
        // A comment between signals does not end the block, and T joins A without a warning.
        QTest::newRow("signal comment between signals")
            << V + "BO_ 1 A: 8 X\n SG_ S" + sg + "CM_ SG_ 1 S \"c\";\n SG_ T" + sg << "1 A: S,T" << QStringList();
        // Comment statements alone between signals give no warning. The message comment also shows
        // in the summary as "(m)".
        QTest::newRow("several comments between signals")
            << V + "BO_ 1 A: 8 X\n SG_ S" + sg + "CM_ BO_ 1 \"m\";\nCM_ SG_ 1 S \"s\";\n SG_ T" + sg + " SG_ U" + sg
            << "1 A (m): S,T,U" << QStringList();
        // Once BA_ and VAL_ stand between them, the later signals still join A, but each one gets
        // a "stands below" warning. The comments alone do not cause it, as the row above shows.
        QTest::newRow("signals below other statements")
            << V + "BO_ 1 A: 8 X\n SG_ S" + sg + "CM_ BO_ 1 \"m\";\nBA_ \"X\" BO_ 1 5;\nVAL_ 1 S 0 \"z\";\n SG_ T" +
                   sg + " SG_ U" + sg
            << "1 A (m): S,T,U"
            << QStringList{"DBC file<7,2>:signal [T] stands below other statements, apart from message[A]: it is read "
                           "as a signal of message[A]",
                           "DBC file<8,2>:signal [U] stands below other statements, apart from message[A]: it is read "
                           "as a signal of message[A]"};
        // The failed BA_ gives a syntax warning at column 5. T after it still joins A, with a
        // "stands below" warning.
        QTest::newRow("a failed statement between signals")
            << V + "BO_ 1 A: 8 X\n SG_ S" + sg + "BA_ x;\n SG_ T" + sg << "1 A: S,T"
            << QStringList{syntax(4, 5), "DBC file<5,2>:signal [T] stands below other statements, apart from "
                                         "message[A]: it is read as a signal of message[A]"};
        // Signals join the most recently read message, B, even though a comment on message 1
        // stands between.
        QTest::newRow("signals join the last message")
            << V + "BO_ 1 A: 8 X\n SG_ S" + sg + "BO_ 2 B: 8 X\nCM_ BO_ 1 \"a\";\n SG_ T" + sg << "1 A (a): S; 2 B: T"
            << QStringList();
        QTest::newRow("signals of a failed BO_ line are skipped")
            << V + "BO_ 1 A: 8 X\n SG_ S" + sg + "BO_ x B: 8 X\n SG_ T" + sg + "CM_ \"n\";\n SG_ U" + sg << "1 A: S"
            << QStringList{syntax(4, 5), syntax(7, 2)};
        // The second head with id 1 is rejected with a warning. T and U, which follow it, are not
        // added to A, but the comment on message 1 still reaches A.
        QTest::newRow("the later signals of a repeated identifier go with it")
            << V + "BO_ 1 A: 8 X\n SG_ S" + sg + "BO_ 1 B: 8 X\n SG_ T" + sg + "CM_ BO_ 1 \"c\";\n SG_ U" + sg
            << "1 A (c): S" << QStringList{"DBC file<4,1>:DBC File the same CAN(B) id has been defined!"};
        // Text after the receivers is skipped with a warning at column 36, the ';'. The signal
        // itself and T after it stay.
        QTest::newRow("text after the receivers")
            << V + "BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" X ; Y\n SG_ T" + sg << "1 A: S,T"
            << QStringList{"DBC file<3,36>:the end of the line of signal [S] in message[A] cannot be read, it is "
                           "skipped"};
        // An SG_ before any message is a syntax error at its keyword. A is read afterwards but
        // keeps no signals.
        QTest::newRow("signal before any message") << V + "SG_ S" + sg + "BO_ 1 A: 8 X\n"
                                                   << "1 A: " << QStringList{syntax(2, 1)};
        QTest::newRow("unreadable line after another statement")
            << V + "BO_ 1 A: 8 X\n SG_ S" + sg + "CM_ BO_ 1 \"c\";\njunk\n SG_ T" + sg << "1 A (c): S"
            << QStringList{syntax(5, 1), "DBC file<6,2>:signal [T] belongs to no message, it is left out: line 5 "
                                         "above it is no message head and ends message[A]"};
        // B0_ is written with a zero and opens no statement, so it ends A. T and U are left out
        // even across the comment, until the real BO_ 3 starts a new block for V.
        QTest::newRow("unreadable line between signals")
            << V + "BO_ 1 A: 8 X\n SG_ S" + sg + "B0_ 2 B: 8 X\n SG_ T" + sg + "CM_ BO_ 1 \"c\";\n SG_ U" + sg +
                   "BO_ 3 C: 8 X\n SG_ V" + sg
            << "1 A (c): S; 3 C: V"
            << QStringList{"DBC file<4,1>:a line in message[A] cannot be read, it is skipped",
                           "DBC file<5,2>:signal [T] belongs to no message, it is left out: line 4 above it is no "
                           "message head and ends message[A]",
                           "DBC file<7,2>:signal [U] belongs to no message, it is left out: line 4 above it is no "
                           "message head and ends message[A]"};
        // T still joins A after the comment, but junk after T ends the block, so U is left out.
        QTest::newRow("unreadable line after a later signal")
            << V + "BO_ 1 A: 8 X\n SG_ S" + sg + "CM_ BO_ 1 \"c\";\n SG_ T" + sg + "junk\n SG_ U" + sg << "1 A (c): S,T"
            << QStringList{"DBC file<6,1>:a line in message[A] cannot be read, it is skipped",
                           "DBC file<7,2>:signal [U] belongs to no message, it is left out: line 6 above it is no "
                           "message head and ends message[A]"};
        // An unreadable S is skipped first, then the junk ends A. A is left with no signals, and T
        // is left out.
        QTest::newRow("unreadable line after an unreadable signal")
            << V + "BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0)\njunk\n SG_ T" + sg << "1 A: "
            << QStringList{"DBC file<3,2>:signal [S] in message[A] cannot be read, it is skipped",
                           "DBC file<4,1>:a line in message[A] cannot be read, it is skipped",
                           "DBC file<5,2>:signal [T] belongs to no message, it is left out: line 4 above it is no "
                           "message head and ends message[A]"};
        // The junk ends A. The malformed SG_ T is reported only as belonging to no message, and
        // not as unreadable.
        QTest::newRow("unreadable signal of no message")
            << V + "BO_ 1 A: 8 X\njunk\n SG_ T : x\n SG_ U" + sg << "1 A: "
            << QStringList{"DBC file<3,1>:a line in message[A] cannot be read, it is skipped",
                           "DBC file<4,2>:signal [T] belongs to no message, it is left out: line 3 above it is no "
                           "message head and ends message[A]",
                           "DBC file<5,2>:signal [U] belongs to no message, it is left out: line 3 above it is no "
                           "message head and ends message[A]"};
        // The extra Y on the head is skipped with a warning at column 14, but the head still reads
        // and S joins it.
        QTest::newRow("unreadable BO_ line end")
            << V + "BO_ 1 A: 8 X Y\n SG_ S" + sg << "1 A: S"
            << QStringList{"DBC file<2,14>:a line in message[A] cannot be read, it is skipped"};
    }

    // After both ways agree, the tree's DBC rendering is parsed again and must give the same
    // summary. Its warnings are not compared, since the rendering may no longer contain what
    // caused them.
    void messageBlocks()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, messages);
        QFETCH(QStringList, warnings);
        QString dbc;
        readsBothWays(text, messages, warnings, &dbc);
        // readsBothWays returns after a failed check without stopping this slot, so without this
        // return an empty dbc would be read again and mask the first failure.
        if (QTest::currentTestFailed())
            return;
        RRun const again = run(dbc.toUtf8());
        QVERIFY2(again.error.isEmpty(), qPrintable(again.error));
        QCOMPARE(summary(*again.total), messages);
    }

    // Concrete values read from the fixture, where a decimal point comes before an exponent in the
    // range and in the scaling.
    void pointBeforeExponent()
    {
        RRun const r = run(fixture(QStringLiteral("range_point_exponent.dbc")));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        TDBCDetail const* level = signalOf(*r.total, 700, "Level");
        QVERIFY(level);
        QCOMPARE(level->minimum, 100.0);
        QCOMPARE(level->maximum, 165.535);
        TDBCDetail const* scaled = signalOf(*r.total, 700, "Scaled");
        QVERIFY(scaled);
        QCOMPARE(scaled->factor, 0.1);
        QCOMPARE(scaled->offset, 20.0);
    }

    // The motorola column holds the model's flag: 1 only for digit 0, otherwise 0.
    void byteOrderDigits_data()
    {
        QTest::addColumn<QByteArray>("digit");
        QTest::addColumn<int>("motorola");
        QTest::addColumn<QStringList>("warnings");

        auto odd = [](char const* digit) {
            return QStringList{QStringLiteral("DBC file<3,14>:signal [S] in message[A] has the byte order %1, which is "
                                              "neither 0 (Motorola) nor 1 (Intel): it is read as Intel")
                                   .arg(QLatin1String(digit))};
        };
        QTest::newRow("0 Motorola") << QByteArray("0") << 1 << QStringList();
        QTest::newRow("1 Intel") << QByteArray("1") << 0 << QStringList();
        QTest::newRow("2") << QByteArray("2") << 0 << odd("2");
        QTest::newRow("4") << QByteArray("4") << 0 << odd("4");
        QTest::newRow("9") << QByteArray("9") << 0 << odd("9");
        QTest::newRow("10") << QByteArray("10") << 0 << odd("10");
    }

    void byteOrderDigits()
    {
        QFETCH(QByteArray, digit);
        QFETCH(int, motorola);
        QFETCH(QStringList, warnings);
        QByteArray const text = V + "BO_ 1 A: 8 X\n SG_ S : 7|8@" + digit + "+ (1,0) [0|255] \"\" X\n";
        RRun const r = run(text);
        QCOMPARE(signalOf(*r.total, 1, "S")->motorola, motorola);
        QCOMPARE(r.total->warnings, warnings);
        // The path without the tree must give the same warning, and this line also assumes it does
        // not throw.
        QCOMPARE(runWithoutTree(text)->warnings, warnings);
    }

    // Files that write every attribute, defaults included, give empty long
    // names: no long name, the name stays the symbol.
    void emptyLongNames_data()
    {
        // Each row gives the attribute lines appended after message1, followed by the names that
        // message 1 and signal S must then show.
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("signal");

        // An empty long name on a message leaves its shown name at the symbol A.
        QTest::newRow("message") << QByteArray("BA_ \"SystemMessageLongSymbol\" BO_ 1 \"\";\n") << "A"
                                 << "S";
        QTest::newRow("signal") << QByteArray("BA_ \"SystemSignalLongSymbol\" SG_ 1 S \"\";\n") << "A"
                                << "S";
        // A later empty value takes back an earlier long name, so the name returns to the symbol.
        QTest::newRow("message after a long one") << QByteArray("BA_ \"SystemMessageLongSymbol\" BO_ 1 \"Long\";\n"
                                                                "BA_ \"SystemMessageLongSymbol\" BO_ 1 \"\";\n")
                                                  << "A"
                                                  << "S";
        QTest::newRow("signal after a long one") << QByteArray("BA_ \"SystemSignalLongSymbol\" SG_ 1 S \"Long\";\n"
                                                               "BA_ \"SystemSignalLongSymbol\" SG_ 1 S \"\";\n")
                                                 << "A"
                                                 << "S";
        // A string under SPN acts as a long name, so an empty one is none.
        QTest::newRow("string under SPN") << QByteArray("BA_ \"SPN\" SG_ 1 S \"\";\n") << "A"
                                          << "S";
        // Non-empty long names still replace the shown names, while the symbols stay A and S.
        QTest::newRow("long ones still apply") << QByteArray("BA_ \"SystemMessageLongSymbol\" BO_ 1 \"Long A\";\n"
                                                             "BA_ \"SystemSignalLongSymbol\" SG_ 1 S \"Long S\";\n")
                                               << "Long A"
                                               << "Long S";
    }

    void emptyLongNames()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QString, message);
        QFETCH(QString, signal);
        RRun const r = run(V + message1 + attributes);
        TDBCMessage const* a = r.total->find(1);
        QCOMPARE(a->name, message);
        QCOMPARE(a->symbol, QStringLiteral("A"));
        QCOMPARE(a->details.at(0)->name, signal);
        QCOMPARE(a->details.at(0)->symbol, QStringLiteral("S"));
        QVERIFY(r.total->warnings.isEmpty());
    }

    // Each row gives a text and the warnings expected when a long name's target is not yet
    // defined. Warnings point at the target keyword: column 31 after "SystemMessageLongSymbol", 30
    // after "SystemSignalLongSymbol" and 11 after "SPN".
    void longNameOfMissingTarget_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("warnings");

        // An unknown message id is named by its number, here "message 2".
        QTest::newRow("message") << V + message1 + "BA_ \"SystemMessageLongSymbol\" BO_ 2 \"Long\";\n"
                                 << QStringList{"DBC file<4,31>:the long name \"Long\" names message 2, which is not "
                                                "defined before it; it is left out"};
        // When the message is known but the signal is not, the message is named in brackets,
        // "[A]".
        QTest::newRow("signal") << V + message1 + "BA_ \"SystemSignalLongSymbol\" SG_ 1 T \"Long\";\n"
                                << QStringList{"DBC file<4,30>:the long name \"Long\" names signal T of message [A], "
                                               "which is not defined before it; it is left out"};
        // An unknown message written in hex keeps its spelling, "0x2", in the warning.
        QTest::newRow("signal of a missing message")
            << V + message1 + "BA_ \"SystemSignalLongSymbol\" SG_ 0x2 S \"Long\";\n"
            << QStringList{"DBC file<4,30>:the long name \"Long\" names signal S of message 0x2, which is not defined "
                           "before it; it is left out"};
        // Attributes apply only to what was read before them, so a long name placed ahead of its
        // message is dropped.
        QTest::newRow("message defined after it")
            << V + "BA_ \"SystemMessageLongSymbol\" BO_ 1 \"Long\";\n" + message1
            << QStringList{"DBC file<2,31>:the long name \"Long\" names message 1, which is not defined before it; it "
                           "is left out"};
        QTest::newRow("a string under SPN renames too")
            << V + message1 + "BA_ \"SPN\" SG_ 1 T \"Long\";\n"
            << QStringList{"DBC file<4,11>:the long name \"Long\" names signal T of message [A], which is not defined "
                           "before it; it is left out"};
        // Empty long names give no warning, even when their target does not exist.
        QTest::newRow("empty long names are none")
            << V + message1 +
                   "BA_ \"SystemMessageLongSymbol\" BO_ 2 \"\";\nBA_ \"SystemSignalLongSymbol\" SG_ 1 T \"\";\n"
            << QStringList();
        // A number under SPN is a value and not a name, so an unknown signal does not warn.
        QTest::newRow("a number under SPN is no long name") << V + message1 + "BA_ \"SPN\" SG_ 1 T 5;\n"
                                                            << QStringList();
        // Attributes other than the long-name ones and string-valued SPN give no warning for
        // unknown targets.
        QTest::newRow("other attributes") << V + message1 + "BA_ \"GenSigComment\" SG_ 1 T \"Long\";\n"
                                          << QStringList();
    }

    // Both ways of reading must give the same warnings, and the dropped long name must not reach
    // message 1.
    void longNameOfMissingTarget()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, warnings);
        RRun const r = run(text);
        QCOMPARE(r.total->warnings, warnings);
        QCOMPARE(runWithoutTree(text)->warnings, warnings);
        QCOMPARE(r.total->find(1)->name, QStringLiteral("A"));
    }

    // A comment read before its message is dropped without a warning. Of the later comments the
    // last one wins, "two".
    void commentBeforeItsMessageIsLost()
    {
        RRun const r = run(V + "CM_ BO_ 100 \"early\";\nBO_ 100 A: 8 X\nCM_ BO_ 100 \"one\";\nCM_ BO_ 100 \"two\";\n");
        QCOMPARE(r.total->find(100)->comment, QStringLiteral("two"));
        RRun const lost = run(V + "CM_ BO_ 100 \"early\";\nBO_ 100 A: 8 X\n");
        QVERIFY(lost.total->find(100)->comment.isEmpty());
        QVERIFY(lost.total->warnings.isEmpty());
    }

    // The second comment replaces the first. A comment on the unknown signal Nope is ignored
    // without a warning.
    void signalComments()
    {
        RRun const r = run(V + message1 + "CM_ SG_ 1 S \"first\";\nCM_ SG_ 1 S \"second\";\nCM_ SG_ 1 Nope \"x\";\n");
        QCOMPARE(signalOf(*r.total, 1, "S")->comment, QStringLiteral("second"));
        QVERIFY(r.total->warnings.isEmpty());
    }

    // Each row gives the signal's position, size, byte order and sign, then the SIG_VALTYPE_ type,
    // the expected value type and bit length, and the warnings.
    void valueTypes_data()
    {
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("valueType");
        QTest::addColumn<int>("bitLength");
        QTest::addColumn<QStringList>("warnings");

        QString const f32 = QStringLiteral("DBC file<4,1>:for F32 type,the len must be 32 bit");
        QString const f64start = QStringLiteral("DBC file<4,1>:for F64 type,the start bit must be byte's first bit");
        QString const f64len = QStringLiteral("DBC file<4,1>:for F64 type,the len must be 64 bit");
        // Type 1 gives value type 2 and forces the length to 32 bits. The 16-bit signal warns, but
        // it is still widened.
        QTest::newRow("F32 on 16 bits") << QByteArray("0|16@1-") << 1 << 2 << 32 << QStringList{f32};
        QTest::newRow("F32 on 32 bits") << QByteArray("0|32@1-") << 1 << 2 << 32 << QStringList();
        // Type 2 gives value type 3 and forces 64 bits. Intel start 3 is not a byte's first bit,
        // so both warnings appear.
        QTest::newRow("F64 on 16 bits, Intel start 3")
            << QByteArray("3|16@1+") << 2 << 3 << 64 << QStringList{f64start, f64len};
        // Intel start 8 and Motorola start 7 count as a byte's first bit, while Motorola start 0
        // does not.
        QTest::newRow("F64 Intel start 8") << QByteArray("8|64@1+") << 2 << 3 << 64 << QStringList();
        QTest::newRow("F64 Motorola start 7") << QByteArray("7|64@0+") << 2 << 3 << 64 << QStringList();
        QTest::newRow("F64 Motorola start 0") << QByteArray("0|64@0+") << 2 << 3 << 64 << QStringList{f64start};
        // Types 0 and 3 leave value type and length as the sign set them: '-' gives 0 and '+'
        // gives 1, as in scaling.
        QTest::newRow("type 0 changes nothing") << QByteArray("0|16@1-") << 0 << 0 << 16 << QStringList();
        QTest::newRow("type 3 changes nothing") << QByteArray("0|16@1+") << 3 << 1 << 16 << QStringList();
    }

    void valueTypes()
    {
        QFETCH(QByteArray, signal);
        QFETCH(int, type);
        QFETCH(int, valueType);
        QFETCH(int, bitLength);
        QFETCH(QStringList, warnings);
        RRun const r = run(V + "BO_ 1 A: 8 X\n SG_ S : " + signal +
                           " (1,0) [0|0] \"\" X\nSIG_VALTYPE_ 1 S : " + QByteArray::number(type) + ";\n");
        TDBCDetail const* s = signalOf(*r.total, 1, "S");
        QCOMPARE(s->valueType, valueType);
        QCOMPARE(s->bitLength, bitLength);
        QCOMPARE(r.total->warnings, warnings);
    }

    // A repeated key in one VAL_ keeps its last text (1=B). A second VAL_ for T replaces all of
    // the first, so only 3=z remains. VAL_ on the unknown Nope is read with no assertion on it.
    void valueDescriptions()
    {
        RRun const r = run(V + message1 +
                           " SG_ T : 8|8@1+ (1,0) [0|255] \"\" X\n"
                           "VAL_ 1 S 1 \"A\" 1 \"B\" -2 \"minus\";\nVAL_ 1 T 1 \"x\" 2 \"y\";\nVAL_ 1 T 3 \"z\";\n"
                           "VAL_ 1 Nope 1 \"q\";\n");
        QCOMPARE(entries(signalOf(*r.total, 1, "S")), QStringLiteral("-2=minus;1=B;"));
        QCOMPARE(entries(signalOf(*r.total, 1, "T")), QStringLiteral("3=z;"));
        // An empty VAL_ removes the descriptions, so no enum display remains.
        RRun const cleared = run(V + message1 + "VAL_ 1 S 1 \"A\";\nVAL_ 1 S ;\n");
        QCOMPARE(entries(signalOf(*cleared.total, 1, "S")), QStringLiteral("(none)"));
    }

    // SPN numbers land on the signal, and 2.9 reads as 2. After the long name is set, a VAL_
    // naming LongName replaces the one written under T.
    void signalAttributes()
    {
        RRun const r = run(V + message1 +
                           " SG_ T : 8|8@1+ (1,0) [0|255] \"\" X\n"
                           "BA_ \"SPN\" SG_ 1 S 61444;\nBA_ \"SPN\" BO_ 1 7;\nBA_ \"GenSigStartValue\" SG_ 1 T 5;\n"
                           "BA_ \"SPN\" SG_ 1 T 2.9;\nBA_ \"SystemSignalLongSymbol\" SG_ 1 T \"LongName\";\n"
                           "VAL_ 1 T 1 \"old name\";\nVAL_ 1 LongName 2 \"new name\";\n");
        TDBCDetail const* s = signalOf(*r.total, 1, "S");
        QCOMPARE(s->spn, 61444);
        // Found by its symbol and by the name it shows.
        TDBCDetail const* t = signalOf(*r.total, 1, "LongName");
        QVERIFY(t);
        QCOMPARE(signalOf(*r.total, 1, "T"), t);
        QCOMPARE(t->symbol, QStringLiteral("T"));
        QCOMPARE(t->spn, 2);
        QCOMPARE(entries(t), QStringLiteral("2=new name;"));
        // A string under "SPN" renames too, a number under the long name sets the SPN.
        RRun const swapped = run(V + message1 +
                                 "BA_ \"SPN\" SG_ 1 S \"Renamed\";\n"
                                 "BA_ \"SystemSignalLongSymbol\" SG_ 1 Renamed 42;\n");
        QCOMPARE(signalOf(*swapped.total, 1, "Renamed")->spn, 42);
    }

    // Long names given by attribute, as the common tools write them for
    // J1939 files: shown in place of the symbols, and every later statement
    // that names a signal by its symbol still finds it.
    void longNamesKeepSymbols()
    {
        // Every statement after the messages uses the symbols: long names, value descriptions, a
        // comment, multiplexer ranges, a value type and an SPN. Two string attributes are
        // misplaced, one of a cycle time and one message long name aimed at a signal, and neither
        // may rename anything.
        RRun const r =
            run(V + "BO_ 2364540158 EEC1_Electronic_Engine_Controll: 8 X\n"
                    " SG_ Sw M : 0|4@1+ (1,0) [0|15] \"\" X\n"
                    " SG_ Engine_Torque_Mode m1 : 4|4@1+ (1,0) [0|15] \"\" X\n"
                    " SG_ Temp : 8|32@1- (1,0) [0|1] \"\" X\n"
                    "BA_ \"SystemSignalLongSymbol\" SG_ 2364540158 Engine_Torque_Mode "
                    "\"Engine Torque Mode (ETM)\";\n"
                    "BA_ \"SystemSignalLongSymbol\" SG_ 2364540158 Temp \"Oil temperature\";\n"
                    "BA_ \"SystemMessageLongSymbol\" BO_ 2364540158 \"EEC1_Electronic_Engine_Controller_1\";\n"
                    "BA_ \"GenMsgCycleTime\" BO_ 2364540158 \"not a name\";\n"
                    "BA_ \"SystemMessageLongSymbol\" SG_ 2364540158 Sw \"not a message name\";\n"
                    "VAL_ 2364540158 Engine_Torque_Mode 0 \"Low idle\" 1 \"Pedal\";\n"
                    "CM_ SG_ 2364540158 Engine_Torque_Mode \"mode\";\n"
                    "SG_MUL_VAL_ 2364540158 Engine_Torque_Mode Sw 1-2;\n"
                    "SIG_VALTYPE_ 2364540158 Temp : 1;\n"
                    "BA_ \"SPN\" SG_ 2364540158 Engine_Torque_Mode 899;\n");
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // 2364540158 is above the signed 32-bit range, so the lookup uses an unsigned literal.
        TDBCMessage const* message = r.total->find(2364540158u);
        QCOMPARE(message->name, QStringLiteral("EEC1_Electronic_Engine_Controller_1"));
        QCOMPARE(message->symbol, QStringLiteral("EEC1_Electronic_Engine_Controll"));
        // Details keep line order: Sw at 0, Engine_Torque_Mode at 1 and Temp at 2.
        TDBCDetail const* mode = message->details.at(1);
        QCOMPARE(mode->name, QStringLiteral("Engine Torque Mode (ETM)"));
        QCOMPARE(mode->symbol, QStringLiteral("Engine_Torque_Mode"));
        QCOMPARE(entries(mode), QStringLiteral("0=Low idle;1=Pedal;"));
        QCOMPARE(mode->comment, QStringLiteral("mode"));
        QCOMPARE(mode->mswConditions, (QList<QPair<int, int>>{{1, 2}}));
        QCOMPARE(mode->spn, 899);
        // The message long name aimed at SG_ Sw left Sw's name alone.
        QCOMPARE(message->details.at(0)->name, QStringLiteral("Sw"));
        // SIG_VALTYPE_ 1 on the 32-bit Temp gives value type 2 without a warning.
        QCOMPARE(message->details.at(2)->valueType, 2);
        // The tree renders the message's long name for other readers.
        QVERIFY(
            r.dump.contains("BA_ \"SystemMessageLongSymbol\" BO_ 2364540158 \"EEC1_Electronic_Engine_Controller_1\";"));
    }

    void multiplexRanges()
    {
        // S is marked m3 and given ranges. P has no mark, and its ranges name a switch, Other,
        // that does not exist.
        RRun const r = run(V + "BO_ 1 A: 8 X\n SG_ Sw M : 0|4@1+ (1,0) [0|0] \"\" X\n"
                               " SG_ S m3 : 4|4@1+ (1,0) [0|0] \"\" X\n SG_ P : 8|4@1+ (1,0) [0|0] \"\" X\n"
                               "SG_MUL_VAL_ 1 S Sw 3-3, 5-7;\nSG_MUL_VAL_ 1 P Other 1-2;\n");
        TDBCDetail const* s = signalOf(*r.total, 1, "S");
        // S, marked and ranged, reads as type 2, and its ranges keep their order.
        QCOMPARE(s->mswType, 2);
        QCOMPARE(s->mswConditions, (QList<QPair<int, int>>{{3, 3}, {5, 7}}));
        QCOMPARE(s->mswSwitchName, QStringLiteral("Sw"));
        TDBCDetail const* p = signalOf(*r.total, 1, "P");
        // P keeps type 0, yet its ranges and the switch name are still stored.
        QCOMPARE(p->mswType, 0);
        QCOMPARE(p->mswConditions, (QList<QPair<int, int>>{{1, 2}}));
        QCOMPARE(p->mswSwitchName, QStringLiteral("Other"));
        // The switch marked M reads as type 1.
        QCOMPARE(signalOf(*r.total, 1, "Sw")->mswType, 1);
    }

    void bit31Identifiers()
    {
        // 2147483748 is 0x80000000 plus 100, so the two messages differ only in bit 31, and both
        // must be kept apart.
        RRun const r = run(V + "BO_ 2147483748 Ext: 8 X\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" X\n"
                               "BO_ 100 Std: 8 X\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" X\n"
                               "CM_ SG_ 2147483748 S \"extended\";\nCM_ BO_ 100 \"standard\";\n");
        QCOMPARE(r.total->messages.size(), 2);
        // The signal comment reaches only the message with bit 31 set, and the standard message's
        // S stays bare.
        QCOMPARE(signalOf(*r.total, 0x80000064u, "S")->comment, QStringLiteral("extended"));
        QVERIFY(signalOf(*r.total, 100, "S")->comment.isEmpty());
        // The message comment with id 100 reaches only the standard message.
        QCOMPARE(r.total->find(100)->comment, QStringLiteral("standard"));
        QVERIFY(r.total->find(0x80000064u)->comment.isEmpty());
    }

    void duplicateMessageLosesItsSignals()
    {
        RRun const r = run(V + message1 +
                           "BO_ 1 B: 4 Y\n SG_ T : 0|8@1+ (1,0) [0|255] \"\" X\n"
                           "CM_ SG_ 1 S \"on the first\";\nCM_ SG_ 1 T \"lost\";\n");
        QCOMPARE(r.total->messages.size(), 1);
        TDBCMessage const* first = r.total->find(1);
        QCOMPARE(first->name, QStringLiteral("A"));
        // A keeps only S. Its comment arrives because the CM_ names message 1 and signal S.
        QCOMPARE(first->details.size(), 1);
        QCOMPARE(first->details.at(0)->comment, QStringLiteral("on the first"));
        QCOMPARE(r.total->warnings, QStringList{"DBC file<4,1>:DBC File the same CAN(B) id has been defined!"});
    }

    void scaling()
    {
        // A '+' before the minimum and a hex maximum are read as numbers, giving [5|16]; a
        // negative offset is kept as given.
        RRun const r = run(V + "BO_ 1 A: 8 X\n SG_ S : 0|8@1- (1,-40) [+5|0x10] \"C\" X\n");
        TDBCDetail const* s = signalOf(*r.total, 1, "S");
        QCOMPARE(s->factor, 1.0);
        QCOMPARE(s->offset, -40.0);
        QCOMPARE(s->minimum, 5.0);
        QCOMPARE(s->maximum, 16.0);
        // The '-' sign gives value type 0.
        QCOMPARE(s->valueType, 0);
    }

    // The tree's own rendering: every statement behind its position.
    void dump_data()
    {
        // Each row gives a text and the expected dump. An empty dump means the parse must throw.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("dump");

        QTest::newRow("VERSION alone") << QByteArray("VERSION \"\"") << "<1,1> VERSION \"\"\n";
        // A hex id in a BO_ head is dumped in decimal, 0x10 as 16, unlike the CM_ row below, which
        // keeps "0x10" as written.
        QTest::newRow("message without signals") << V + "BO_ 0x10 A: 8 X"
                                                 << "<1,1> VERSION \"\"\n<2,1> BO_ 16 A : 8 X\n\n";
        QTest::newRow("node list") << V + "BU_: A B"
                                   << "<1,1> VERSION \"\"\n<2,1> BU_ : A B\n";
        // The switch mark M, the mark m0 and no mark each show in place. An unmarked signal leaves
        // two blanks before the colon.
        QTest::newRow("signal with and without mark")
            << V + "BO_ 2147483649 A: 8 X\n SG_ M M : 0|8@0+ (1,0) [0|0] \"\" X\n SG_ S m0 : 8|8@0+ (1,0) [0|0] \"\" "
                   "X\n"
                   " SG_ P : 16|8@0+ (1,0) [0|0] \"\" X\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 2147483649 A : 8 X\n\tSG_ M M : 0 | 8 @ 0 +(1,0) [0 | 0] \"\"\n"
               "\tSG_ S m0 : 8 | 8 @ 0 +(1,0) [0 | 0] \"\"\n\tSG_ P  : 16 | 8 @ 0 +(1,0) [0 | 0] \"\"\n\n";
        // Each comment is dumped at its identifier, so three blanks after CM_ put it at <3,11>.
        // Escaped quotes are dumped unescaped.
        QTest::newRow("comments stand at their identifier")
            << V + "CM_ BO_ 0x10 \"m\";\nCM_   SG_ 7 S \"say \\\"hi\\\"\";"
            << "<1,1> VERSION \"\"\n<2,9> CM_ BO_ 0x10 \"m\";\n<3,11> CM_ SG_ 7 S \"say \"hi\"\";\n";
        // The colon of SIG_VALTYPE_ is dropped, VAL_ pairs are spaced and closed by " ;", and
        // signal attributes are kept.
        QTest::newRow("value type, value description, attribute")
            << V + "SIG_VALTYPE_ 1 S : 1;\nVAL_ 1 S -1 \"a\" 2 \"b\";\nBA_ \"SPN\" SG_ 1 S -5;\nBA_ \"X\" SG_ 1 S "
                   "\"t\";"
            << "<1,1> VERSION \"\"\n<2,1> SIG_VALTYPE_ 1 S 1;\n<3,1> VAL_ 1 S  -1 \"a\"  2 \"b\" ;\n"
               "<4,1> BA_ \"SPN\" SG_ 1 S -5;\n<5,1> BA_ \"X\" SG_ 1 S \"t\";\n";
        // An attribute's name becomes a node once its target is read: a
        // rewritten name keeps its own text beside a rewritten value.
        QTest::newRow("attribute names read before their target")
            << V + "BA_ \"a\\\"b\" SG_ 1 S \"c\\\"d\";\nBA_ \"n\" BO_ 1 \"v\";\nBA_ \"e\" SG_ 1 S \"f\\\"g\";"
            << "<1,1> VERSION \"\"\n<2,1> BA_ \"a\"b\" SG_ 1 S \"c\"d\";\n<4,1> BA_ \"e\" SG_ 1 S \"f\"g\";\n";
        // The signs and the empty mark are shared nodes: each signal still
        // shows its own.
        QTest::newRow("signs and marks of several signals")
            << V + "BO_ 1 A: 8 X\n SG_ P : 0|8@1- (-1,+2) [-3|4] \"\" X\n SG_ Q m2 : 8|8@0+ (1,-0.5) [0|+1] \"u\" X\n"
                   " SG_ R : 16|8@1+ (1,0) [-1|1] \"\" X\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 1 A : 8 X\n\tSG_ P  : 0 | 8 @ 1 -(-1,+2) [-3 | 4] \"\"\n"
               "\tSG_ Q m2 : 8 | 8 @ 0 +(1,-0.5) [0 | +1] \"u\"\n\tSG_ R  : 16 | 8 @ 1 +(1,0) [-1 | 1] \"\"\n\n";
        // Blanks in a range list are dropped in the dump.
        QTest::newRow("multiplexer ranges")
            << V + "SG_MUL_VAL_ 1 S Sw 3-3;\nSG_MUL_VAL_ 1 T Sw 0-1, 4-4,6-9;"
            << "<1,1> VERSION \"\"\n<2,1> SG_MUL_VAL_ 1 S Sw 3-3;\n<3,1> SG_MUL_VAL_ 1 T Sw 0-1,4-4,6-9;\n";
        // The NS_ section shows at its last name, <4,2>, while BS_ and BO_TX_BU_ each read to
        // unusing.
        QTest::newRow("ignored statements and the NS_ section")
            << V + "NS_ :\n\tNS_DESC_\n\tCM_\n\nBS_:\nBO_TX_BU_ 1 : A;"
            << "<1,1> VERSION \"\"\n<4,2> <-- unusing -->\n<6,1> <-- unusing -->\n<7,1> <-- unusing -->\n";
        // Empty text has no statement, so it must fail.
        QTest::newRow("empty text of no statement") << QByteArray("") << QString();
    }

    void dump()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, dump);
        RRun const r = run(text);
        // An empty expected dump stands for a text that must make the parse throw.
        if (dump.isEmpty()) {
            QVERIFY(!r.error.isEmpty());
            return;
        }
        QCOMPARE(r.error, QString());
        QCOMPARE(r.dump, dump);
    }

    // The DBC rendering: every statement the fill uses, receivers kept,
    // numbers as written, quotes escaped; it reads back to the same tree.
    void dumpDbc()
    {
        // The text holds statements the rendering keeps and statements it drops: NS_, BS_,
        // BO_TX_BU_, BA_DEF_ and the GenSigStartValue attribute.
        QByteArray const text =
            "VERSION \"1.0\"\nNS_ :\n\tCM_\nBS_:\nBU_: A B\n"
            "BO_ 2147483649 Msg: 8 A\n SG_ Sw M : 0|4@1+ (1,0) [0|15] \"\" B\n"
            " SG_ S m1 : 4|12@0- (.5,-4.0e1) [- 1|+0x10] \"say \\\"x\\\"\" A,B\n"
            " SG_ F : 16|32@1+ (1,0) [0|0] \"\"\n"
            "BO_TX_BU_ 2147483649 : A;\nCM_ BO_ 2147483649 \"c \\\"q\\\"\";\nCM_ SG_ 2147483649 S \"s\";\n"
            "BA_DEF_ SG_ \"SPN\" INT 0 100;\nBA_ \"SPN\" SG_ 2147483649 S 42;\n"
            "BA_ \"GenSigStartValue\" SG_ 2147483649 S 0;\nVAL_ 2147483649 Sw 0 \"zero\" 1 \"one\";\n"
            "SIG_VALTYPE_ 2147483649 F : 1;\nSG_MUL_VAL_ 2147483649 S Sw 1-1,3-4;\n";
        // The rendering drops the NS_ and BS_ sections, putting a blank line after VERSION, and
        // keeps receivers. "- 1" loses its blank, while ".5", "-4.0e1" and "+0x10" stay as
        // written. Quotes are escaped again, and VAL_ gains " ;".
        QString const expected = "VERSION \"1.0\"\n\nBU_: A B\n\n"
                                 "BO_ 2147483649 Msg: 8 A\n SG_ Sw M : 0|4@1+ (1,0) [0|15] \"\" B\n"
                                 " SG_ S m1 : 4|12@0- (.5,-4.0e1) [-1|+0x10] \"say \\\"x\\\"\" A,B\n"
                                 " SG_ F : 16|32@1+ (1,0) [0|0] \"\"\n\n"
                                 "CM_ BO_ 2147483649 \"c \\\"q\\\"\";\nCM_ SG_ 2147483649 S \"s\";\n"
                                 "BA_ \"SPN\" SG_ 2147483649 S 42;\nVAL_ 2147483649 Sw 0 \"zero\" 1 \"one\" ;\n"
                                 "SIG_VALTYPE_ 2147483649 F : 1;\nSG_MUL_VAL_ 2147483649 S Sw 1-1,3-4;\n";
        RRun const r = run(text);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.dbc, expected);
        // Reading the rendering back must give the same rendering, so a second pass changes
        // nothing, and it must give no warnings.
        RRun const again = run(r.dbc.toUtf8());
        QCOMPARE(again.dbc, expected);
        QVERIFY(again.total->warnings.isEmpty());
        // 0x80000001 is 2147483649, the id written in the text.
        TDBCDetail const* s = signalOf(*again.total, 0x80000001u, "S");
        QCOMPARE(s->unit, QStringLiteral("say \"x\""));
        QCOMPARE(s->spn, 42);
        QCOMPARE(s->mswConditions, (QList<QPair<int, int>>{{1, 1}, {3, 4}}));
        QCOMPARE(again.total->find(0x80000001u)->comment, QStringLiteral("c \"q\""));
    }
};

QTEST_GUILESS_MAIN(TestDbcGrammar)
#include "tst_dbcgrammar.moc"
