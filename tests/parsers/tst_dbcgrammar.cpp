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

struct RRun
{
    QString error;
    QString dump;
    QString dbc;
    std::unique_ptr<TDBCTotal> total;
};

RRun run(QByteArray const& text)
{
    RRun r;
    TDBCParser parser;
    try {
        r.total.reset(parser.process(QString::fromUtf8(text)));
        r.dump = parser.getRoot()->dump();
        r.dbc = parser.getRoot()->dumpDbc();
    } catch (QString const& error) {
        r.error = error;
    }
    return r;
}

TDBCDetail const* signalOf(TDBCTotal const& total, quint32 id, QString const& name)
{
    TDBCMessage const* message = total.find(id);
    return message ? message->find(name) : nullptr;
}

// The display's entries as "value=text;" in value order.
QString entries(TDBCDetail const* detail)
{
    auto const* display = dynamic_cast<NS_UTLib::TTextDisplay_enum const*>(detail->textDisplay);
    if (!display)
        return QStringLiteral("(none)");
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

} // namespace

class TestDbcGrammar : public QObject
{
    Q_OBJECT

private slots:
    // What each text reads to (the tree's own rendering) and its warnings.
    void forms_data()
    {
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
        QTest::newRow("signs and blanks before numbers")
            << V + "BO_ 1 A: 8 X\n SG_ S : 0|8@1- ( - 1 , + 2.5 ) [-1.5e1|+ 7] \"u\" X\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 1 A : 8 X\n\tSG_ S  : 0 | 8 @ 1 -(-1,+2.5) [-1.5e1 | +7] \"u\"\n\n"
            << QStringList();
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
        QTest::newRow("empty VAL_ and VAL_TABLE_")
            << V + message1 + "VAL_TABLE_ T ;\nVAL_ 1 S ;\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 1 A : 8 X\n\tSG_ S  : 0 | 8 @ 1 +(1,0) [0 | 255] \"\"\n\n"
               "<4,1> <-- unusing -->\n<5,1> VAL_ 1 S ;\n"
            << QStringList();
        QTest::newRow("SG_ without receivers")
            << V + "BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|255] \"\"\n SG_ T : 8|8@1+ (1,0) [0|255] \"\"\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 1 A : 8 X\n\tSG_ S  : 0 | 8 @ 1 +(1,0) [0 | 255] \"\"\n"
               "\tSG_ T  : 8 | 8 @ 1 +(1,0) [0 | 255] \"\"\n\n"
            << QStringList();
        QTest::newRow("SIG_GROUP_ without members") << V + "SIG_GROUP_ 1 G 1 : ;\n"
                                                    << "<1,1> VERSION \"\"\n<2,1> <-- unusing -->\n"
                                                    << QStringList();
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
        QTest::newRow("names may start with digits")
            << V + "BO_ 2 2017_5: 8 X\n SG_ 0_A : 0|8@1+ (1,0) [0|0] \"\" X\nBO_ 3 B: 8 X\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 2 2017_5 : 8 X\n\tSG_ 0_A  : 0 | 8 @ 1 +(1,0) [0 | 0] \"\"\n\n"
               "<4,1> BO_ 3 B : 8 X\n\n"
            << QStringList();
        QTest::newRow("comment without target keyword") << V + "CM_ 145 \"text\";\nBU_: N\n"
                                                        << "<1,1> VERSION \"\"\n<3,1> BU_ : N\n"
                                                        << QStringList{syntax(2, 5)};
        QTest::newRow("one bad SG_ line costs that signal")
            << V + "BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" X\n SG_ 5.5 : 8|8@1+ (1,0) [0|1] \"\" X\n"
                   " SG_ U : 16|8@1+ (1,0) [0|255] \"\" X\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 1 A : 8 X\n\tSG_ S  : 0 | 8 @ 1 +(1,0) [0 | 255] \"\"\n"
               "\tSG_ U  : 16 | 8 @ 1 +(1,0) [0 | 255] \"\"\n\n"
            << QStringList{syntax(4, 6)};
        QTest::newRow("a statement keyword inside a line does not resume") << V + "CM_ 1 BO_ 2 X: 8 Y;\nBU_: N\n"
                                                                           << "<1,1> VERSION \"\"\n<3,1> BU_ : N\n"
                                                                           << QStringList{syntax(2, 5)};
    }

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

    void commentBeforeItsMessageIsLost()
    {
        RRun const r = run(V + "CM_ BO_ 100 \"early\";\nBO_ 100 A: 8 X\nCM_ BO_ 100 \"one\";\nCM_ BO_ 100 \"two\";\n");
        QCOMPARE(r.total->find(100)->comment, QStringLiteral("two"));
        RRun const lost = run(V + "CM_ BO_ 100 \"early\";\nBO_ 100 A: 8 X\n");
        QVERIFY(lost.total->find(100)->comment.isEmpty());
        QVERIFY(lost.total->warnings.isEmpty());
    }

    void signalComments()
    {
        RRun const r = run(V + message1 + "CM_ SG_ 1 S \"first\";\nCM_ SG_ 1 S \"second\";\nCM_ SG_ 1 Nope \"x\";\n");
        QCOMPARE(signalOf(*r.total, 1, "S")->comment, QStringLiteral("second"));
        QVERIFY(r.total->warnings.isEmpty());
    }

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
        QTest::newRow("F32 on 16 bits") << QByteArray("0|16@1-") << 1 << 2 << 32 << QStringList{f32};
        QTest::newRow("F32 on 32 bits") << QByteArray("0|32@1-") << 1 << 2 << 32 << QStringList();
        QTest::newRow("F64 on 16 bits, Intel start 3")
            << QByteArray("3|16@1+") << 2 << 3 << 64 << QStringList{f64start, f64len};
        QTest::newRow("F64 Intel start 8") << QByteArray("8|64@1+") << 2 << 3 << 64 << QStringList();
        QTest::newRow("F64 Motorola start 7") << QByteArray("7|64@0+") << 2 << 3 << 64 << QStringList();
        QTest::newRow("F64 Motorola start 0") << QByteArray("0|64@0+") << 2 << 3 << 64 << QStringList{f64start};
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

    void valueDescriptions()
    {
        RRun const r = run(V + message1 +
                           " SG_ T : 8|8@1+ (1,0) [0|255] \"\" X\n"
                           "VAL_ 1 S 1 \"A\" 1 \"B\" -2 \"minus\";\nVAL_ 1 T 1 \"x\" 2 \"y\";\nVAL_ 1 T 3 \"z\";\n"
                           "VAL_ 1 Nope 1 \"q\";\n");
        QCOMPARE(entries(signalOf(*r.total, 1, "S")), QStringLiteral("-2=minus;1=B;"));
        QCOMPARE(entries(signalOf(*r.total, 1, "T")), QStringLiteral("3=z;"));
        RRun const cleared = run(V + message1 + "VAL_ 1 S 1 \"A\";\nVAL_ 1 S ;\n");
        QCOMPARE(entries(signalOf(*cleared.total, 1, "S")), QStringLiteral("(none)"));
    }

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
        TDBCMessage const* message = r.total->find(2364540158u);
        QCOMPARE(message->name, QStringLiteral("EEC1_Electronic_Engine_Controller_1"));
        QCOMPARE(message->symbol, QStringLiteral("EEC1_Electronic_Engine_Controll"));
        TDBCDetail const* mode = message->details.at(1);
        QCOMPARE(mode->name, QStringLiteral("Engine Torque Mode (ETM)"));
        QCOMPARE(mode->symbol, QStringLiteral("Engine_Torque_Mode"));
        QCOMPARE(entries(mode), QStringLiteral("0=Low idle;1=Pedal;"));
        QCOMPARE(mode->comment, QStringLiteral("mode"));
        QCOMPARE(mode->mswConditions, (QList<QPair<int, int>>{{1, 2}}));
        QCOMPARE(mode->spn, 899);
        QCOMPARE(message->details.at(0)->name, QStringLiteral("Sw"));
        QCOMPARE(message->details.at(2)->valueType, 2);
        // The tree renders the message's long name for other readers.
        QVERIFY(
            r.dump.contains("BA_ \"SystemMessageLongSymbol\" BO_ 2364540158 \"EEC1_Electronic_Engine_Controller_1\";"));
    }

    void multiplexRanges()
    {
        RRun const r = run(V + "BO_ 1 A: 8 X\n SG_ Sw M : 0|4@1+ (1,0) [0|0] \"\" X\n"
                               " SG_ S m3 : 4|4@1+ (1,0) [0|0] \"\" X\n SG_ P : 8|4@1+ (1,0) [0|0] \"\" X\n"
                               "SG_MUL_VAL_ 1 S Sw 3-3, 5-7;\nSG_MUL_VAL_ 1 P Other 1-2;\n");
        TDBCDetail const* s = signalOf(*r.total, 1, "S");
        QCOMPARE(s->mswType, 2);
        QCOMPARE(s->mswConditions, (QList<QPair<int, int>>{{3, 3}, {5, 7}}));
        QCOMPARE(s->mswSwitchName, QStringLiteral("Sw"));
        TDBCDetail const* p = signalOf(*r.total, 1, "P");
        QCOMPARE(p->mswType, 0);
        QCOMPARE(p->mswConditions, (QList<QPair<int, int>>{{1, 2}}));
        QCOMPARE(p->mswSwitchName, QStringLiteral("Other"));
        QCOMPARE(signalOf(*r.total, 1, "Sw")->mswType, 1);
    }

    void bit31Identifiers()
    {
        RRun const r = run(V + "BO_ 2147483748 Ext: 8 X\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" X\n"
                               "BO_ 100 Std: 8 X\n SG_ S : 0|8@1+ (1,0) [0|255] \"\" X\n"
                               "CM_ SG_ 2147483748 S \"extended\";\nCM_ BO_ 100 \"standard\";\n");
        QCOMPARE(r.total->messages.size(), 2);
        QCOMPARE(signalOf(*r.total, 0x80000064u, "S")->comment, QStringLiteral("extended"));
        QVERIFY(signalOf(*r.total, 100, "S")->comment.isEmpty());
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
        QCOMPARE(first->details.size(), 1);
        QCOMPARE(first->details.at(0)->comment, QStringLiteral("on the first"));
        QCOMPARE(r.total->warnings, QStringList{"DBC file<4,1>:DBC File the same CAN(B) id has been defined!"});
    }

    void scaling()
    {
        RRun const r = run(V + "BO_ 1 A: 8 X\n SG_ S : 0|8@1- (1,-40) [+5|0x10] \"C\" X\n");
        TDBCDetail const* s = signalOf(*r.total, 1, "S");
        QCOMPARE(s->factor, 1.0);
        QCOMPARE(s->offset, -40.0);
        QCOMPARE(s->minimum, 5.0);
        QCOMPARE(s->maximum, 16.0);
        QCOMPARE(s->valueType, 0);
    }

    // The tree's own rendering: every statement behind its position.
    void dump_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("dump");

        QTest::newRow("VERSION alone") << QByteArray("VERSION \"\"") << "<1,1> VERSION \"\"\n";
        QTest::newRow("message without signals") << V + "BO_ 0x10 A: 8 X"
                                                 << "<1,1> VERSION \"\"\n<2,1> BO_ 16 A : 8 X\n\n";
        QTest::newRow("node list") << V + "BU_: A B"
                                   << "<1,1> VERSION \"\"\n<2,1> BU_ : A B\n";
        QTest::newRow("signal with and without mark")
            << V + "BO_ 2147483649 A: 8 X\n SG_ M M : 0|8@0+ (1,0) [0|0] \"\" X\n SG_ S m0 : 8|8@0+ (1,0) [0|0] \"\" "
                   "X\n"
                   " SG_ P : 16|8@0+ (1,0) [0|0] \"\" X\n"
            << "<1,1> VERSION \"\"\n<2,1> BO_ 2147483649 A : 8 X\n\tSG_ M M : 0 | 8 @ 0 +(1,0) [0 | 0] \"\"\n"
               "\tSG_ S m0 : 8 | 8 @ 0 +(1,0) [0 | 0] \"\"\n\tSG_ P  : 16 | 8 @ 0 +(1,0) [0 | 0] \"\"\n\n";
        QTest::newRow("comments stand at their identifier")
            << V + "CM_ BO_ 0x10 \"m\";\nCM_   SG_ 7 S \"say \\\"hi\\\"\";"
            << "<1,1> VERSION \"\"\n<2,9> CM_ BO_ 0x10 \"m\";\n<3,11> CM_ SG_ 7 S \"say \"hi\"\";\n";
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
        QTest::newRow("multiplexer ranges")
            << V + "SG_MUL_VAL_ 1 S Sw 3-3;\nSG_MUL_VAL_ 1 T Sw 0-1, 4-4,6-9;"
            << "<1,1> VERSION \"\"\n<2,1> SG_MUL_VAL_ 1 S Sw 3-3;\n<3,1> SG_MUL_VAL_ 1 T Sw 0-1,4-4,6-9;\n";
        QTest::newRow("ignored statements and the NS_ section")
            << V + "NS_ :\n\tNS_DESC_\n\tCM_\n\nBS_:\nBO_TX_BU_ 1 : A;"
            << "<1,1> VERSION \"\"\n<4,2> <-- unusing -->\n<6,1> <-- unusing -->\n<7,1> <-- unusing -->\n";
        QTest::newRow("empty text of no statement") << QByteArray("") << QString();
    }

    void dump()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, dump);
        RRun const r = run(text);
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
        QByteArray const text =
            "VERSION \"1.0\"\nNS_ :\n\tCM_\nBS_:\nBU_: A B\n"
            "BO_ 2147483649 Msg: 8 A\n SG_ Sw M : 0|4@1+ (1,0) [0|15] \"\" B\n"
            " SG_ S m1 : 4|12@0- (.5,-4.0e1) [- 1|+0x10] \"say \\\"x\\\"\" A,B\n"
            " SG_ F : 16|32@1+ (1,0) [0|0] \"\"\n"
            "BO_TX_BU_ 2147483649 : A;\nCM_ BO_ 2147483649 \"c \\\"q\\\"\";\nCM_ SG_ 2147483649 S \"s\";\n"
            "BA_DEF_ SG_ \"SPN\" INT 0 100;\nBA_ \"SPN\" SG_ 2147483649 S 42;\n"
            "BA_ \"GenSigStartValue\" SG_ 2147483649 S 0;\nVAL_ 2147483649 Sw 0 \"zero\" 1 \"one\";\n"
            "SIG_VALTYPE_ 2147483649 F : 1;\nSG_MUL_VAL_ 2147483649 S Sw 1-1,3-4;\n";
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
        RRun const again = run(r.dbc.toUtf8());
        QCOMPARE(again.dbc, expected);
        QVERIFY(again.total->warnings.isEmpty());
        TDBCDetail const* s = signalOf(*again.total, 0x80000001u, "S");
        QCOMPARE(s->unit, QStringLiteral("say \"x\""));
        QCOMPARE(s->spn, 42);
        QCOMPARE(s->mswConditions, (QList<QPair<int, int>>{{1, 1}, {3, 4}}));
        QCOMPARE(again.total->find(0x80000001u)->comment, QStringLiteral("c \"q\""));
    }
};

QTEST_GUILESS_MAIN(TestDbcGrammar)
#include "tst_dbcgrammar.moc"
