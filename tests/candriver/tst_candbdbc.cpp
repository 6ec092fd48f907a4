/*
 * Tests of the DBC import and export of the signal database TPoolPhyvalDetail. Data goes through
 * files, through the text from TPoolPhyvalDetail::dbcText, and through a model parsed by
 * NS_Nuvarix::TDBCParser. Most tests build a database or read a fixture file, export it, import
 * the result into a second database, and compare messages, signals, comments, periods and
 * multiplexing. The helpers write DBC heads and files into a QTemporaryDir, strip the leading
 * notes so tests see only per-line warnings, and run a save whose order dialog onNextModal
 * accepts. TMsgCatcher holds the messages an import shows, either to check them or to keep them
 * out of the log.
 */
#include "candbfixture.h"
#include "msgcatcher.h"

#include "../framework/modalhelper.h"

#include <nuvarix/dbcparser.h>
#include <nuvarix/dbctotal.h>

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "corpus.h"

#include <algorithm>

using namespace NS_CANDriver;

namespace {

// Signal names of a message in list order. Tests call it as ::names because some slots have a
// fetched variable named names that hides it.
QStringList names(TCANdataID const* m)
{
    QStringList out;
    for (TCANdataDetail const* s : m->signalList())
        out << s->getName();
    return out;
}

// The head that dbcText writes first: the VERSION line, each NS_ keyword on its own tab-indented
// line, an empty BS_ section and the single node ZELTR. The export names ZELTR as sender and
// receiver throughout. The golden and empty-document tests compare against this head byte for
// byte.
QString head()
{
    QString text = QStringLiteral("VERSION \"\"\n\nNS_ :\n");
    for (char const* k : {"NS_DESC_",     "CM_",
                          "BA_DEF_",      "BA_",
                          "VAL_",         "CAT_DEF_",
                          "CAT_",         "FILTER",
                          "BA_DEF_DEF_",  "EV_DATA_",
                          "ENVVAR_DATA_", "SGTYPE_",
                          "SGTYPE_VAL_",  "BA_DEF_SGTYPE_",
                          "BA_SGTYPE_",   "SIG_TYPE_REF_",
                          "VAL_TABLE_",   "SIG_GROUP_",
                          "SIG_VALTYPE_", "SIGTYPE_VALTYPE_",
                          "BO_TX_BU_",    "BA_DEF_REL_",
                          "BA_REL_",      "BA_DEF_DEF_REL_",
                          "BU_SG_REL_",   "BU_EV_REL_",
                          "BU_BO_REL_",   "SG_MUL_VAL_"})
        text += QStringLiteral("\t%1\n").arg(QLatin1String(k));
    return text + QStringLiteral("\nBS_:\n\nBU_:ZELTR\n");
}

// The attribute definitions and defaults that the export writes after the comments, even for an
// empty database.
QString const kBaDefs = QStringLiteral("BA_DEF_  \"BusType\" STRING;\nBA_DEF_  \"ProtocolType\" STRING;\n"
                                       "BA_DEF_DEF_  \"BusType\" \"CAN\";\nBA_DEF_DEF_  \"ProtocolType\" \"J1939\";\n");

// Writes the raw bytes unchanged to a file named name inside dir and returns its path, so tests
// control the file's encoding exactly.
QString writeText(QTemporaryDir const& dir, QString const& name, QByteArray const& bytes)
{
    QString const path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The DBC files of other tools kept beside the tests, one fault each.
QString fixture(QString const& name)
{
    return qEnvironmentVariable("CANSUITE_SOURCE_DIR") + QStringLiteral("/tests/candriver/dbcfixtures/") + name;
}

// One row for each DBC file below `dir`, named by its path there; the
// number of rows. A table without rows would have its test run once without
// data, and its QFETCH end the whole program: callers skip or fail on 0.
int addDbcRows(QString const& dir)
{
    QTest::addColumn<QString>("file");
    // Matches .dbc and .DBC files in every subdirectory. Each row is named by its path relative to
    // dir, so a failure names the file.
    QDirIterator it(dir, {QStringLiteral("*.dbc"), QStringLiteral("*.DBC")}, QDir::Files, QDirIterator::Subdirectories);
    int rows = 0;
    for (; it.hasNext(); ++rows) {
        QString const path = it.next();
        QTest::newRow(qPrintable(QDir(dir).relativeFilePath(path))) << path;
    }
    return rows;
}

// The notes an import puts first when the file names nodes, or gives
// attributes or statements, that the database does not keep.
QString const kNote = QStringLiteral("the file ");

// The warnings of the file's lines: without those notes, which most files
// of other tools give (nodesNotKept and droppedNote check them).
QStringList lineWarnings(QStringList warnings)
{
    // Only the leading notes are removed; a later warning that happens to begin with the same
    // words stays.
    while (!warnings.isEmpty() && warnings.first().startsWith(kNote))
        warnings.removeFirst();
    return warnings;
}

// The text of a small DBC file: a head without nodes, then `text`.
QByteArray dbcFile(QString const& text)
{
    return ("VERSION \"\"\n\nNS_ :\n\tBA_\n\tVAL_TABLE_\n\nBS_:\n\n" + text).toUtf8();
}

// Imports a file; the warnings of its lines.
QStringList importInto(TPoolPhyvalDetail& db, QString const& path)
{
    // The catcher lives only during the import, so the messages the import shows stay out of the
    // test log.
    TMsgCatcher quiet;
    return lineWarnings(db.loadAsDBCFormat(path));
}

// Exports through the save and imports the file again.
QStringList reimport(TPoolPhyvalDetail const& db, TPoolPhyvalDetail& back, QTemporaryDir const& dir,
                     QByteArray* bytes = nullptr)
{
    QString const path = dir.filePath(QStringLiteral("again.dbc"));
    TMsgCatcher quiet;
    // The export asks for the message order: by identifier.
    onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    // saveAsDBCFormat opens the order dialog, which the queued callback accepts. A failed save
    // comes back as the single warning "not saved", so a caller comparing with an empty list fails
    // visibly.
    bool const saved = db.saveAsDBCFormat(path, nullptr);
    if (!saved)
        return {QStringLiteral("not saved")};
    // When bytes is given, the saved file is read back raw, so callers can check the encoding or
    // the exact lines written.
    if (bytes) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        *bytes = file.readAll();
    }
    // Returns the second import's whole warning list, leading notes included, because an export of
    // ours must give none.
    return back.loadAsDBCFormat(path);
}

bool hasWarning(QStringList const& warnings, QString const& part)
{
    // True when any warning contains part, so callers can match a warning without its
    // file-position prefix.
    return std::any_of(warnings.cbegin(), warnings.cend(), [&part](QString const& w) { return w.contains(part); });
}

QByteArray dbcOf(QString const& body)
{
    // Declares only the node ZELTR. Bodies that name other senders, such as X, still give a note
    // on nodes, and the callers drop it with lineWarnings.
    return ("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: ZELTR\n\n" + body).toUtf8();
}

} // namespace

class TstCandbDbc : public QObject
{
    Q_OBJECT

private slots:
    // An empty message list still gives the head, the attribute definitions and the blank lines
    // between sections.
    void emptyDocument() { QCOMPARE(TPoolPhyvalDetail::dbcText({}), head() + "\n\n\n" + kBaDefs + "\n\n\n"); }

    // One message of each kind, byte for byte.
    void golden()
    {
        TPoolPhyvalDetail db;
        auto* ext = new TCANdataID(0x18FEF100, true, QStringLiteral("ext"));
        ext->setComment(QStringLiteral("say \"hi\""));
        ext->setPeriod(100);
        TCANdataDetail* speed = candbfixture::signal(QStringLiteral("speed"), 1, 0, 16, BS_UINT, NS_UTLib::EBO_MSB);
        // A scale of 1/65536 is written in full, as 1.52587890625e-05, and the maximum 1e9 as
        // 1e+09.
        speed->setLsb(1.0 / 65536);
        speed->setOffset(-40);
        speed->setMaxActivity(1e9);
        speed->setUnit(QStringLiteral("%"));
        speed->setComment(QStringLiteral("a \"b\""));
        // The value descriptions come out in ascending raw order, -1, 2, 10, with their quotes
        // escaped, whatever order they were given in.
        speed->setTextDisplay(candbfixture::enumDisplay({{10, "ten"}, {-1, "minus \"one\""}, {2, "two"}}, "?"));
        ext->insert(speed);
        // A 32-bit float signal is written as an unsigned signal plus a SIG_VALTYPE_ line with
        // value 1.
        ext->insert(candbfixture::signal(QStringLiteral("f"), 4, 0, 32, BS_FLOAT32));
        db.insert(ext);
        auto* mux = new TCANdataID(0x100, false, QStringLiteral("mux"));
        TCANdataDetail* sel = candbfixture::signal(QStringLiteral("sel"), 0, 0, 4, BS_SINT);
        sel->setDataDetailType(NS_UTLib::DDT_SWITCH);
        sel->setMswID(1);
        mux->insert(sel);
        // This Motorola signal, 10 bits from byte 2 bit 2, is written with start bit 11. Its
        // condition ranges {3,4} and {1,1} come out sorted, as 1-1,3-4.
        TCANdataDetail* a = candbfixture::signal(QStringLiteral("a"), 2, 2, 10, BS_SINT, NS_UTLib::EBO_MSB);
        a->setDataDetailType(NS_UTLib::DDT_TARGET);
        a->setMswID(1);
        a->setMswCondition(QList<QPair<int, int>>{{3, 4}, {1, 1}});
        mux->insert(a);
        // Refers to no switch (as held before the relations are re-linked,
        // which would make it ordinary): its indicator stays, and no
        // SG_MUL_VAL_ line with an empty switch name is written.
        TCANdataDetail* lost = candbfixture::signal(QStringLiteral("lost"), 3, 0, 8, BS_UINT);
        lost->setDataDetailType(NS_UTLib::DDT_TARGET);
        lost->setMswID(5);
        lost->setMswCondition(QList<QPair<int, int>>{{2, 2}});
        mux->insert(lost);
        db.insert(mux);
        // A message with no signals still gets its own BO_ line.
        db.insert(new TCANdataID(0x7FF, false, QStringLiteral("none")));

        // The extended identifier 0x18FEF100 is written with bit 31 set, as 2566844672; standard
        // identifiers are written plain. Signed signals get '-', the switch gets 'M', and a target
        // gets 'm' plus the first value of its condition: a gives m1 from 1-1, lost gives m2 from
        // 2-2.
        QString const expected = head() +
                                 "\nBO_ 2566844672 ext: 8 ZELTR\n"
                                 " SG_ speed : 7|16@0+ (1.52587890625e-05,-40) [0|1e+09] \"%\" ZELTR\n"
                                 " SG_ f : 32|32@1+ (1,0) [0|255] \"\" ZELTR\n"
                                 "\nBO_ 256 mux: 8 ZELTR\n"
                                 " SG_ sel M: 0|4@1- (1,0) [0|255] \"\" ZELTR\n"
                                 " SG_ a m1: 11|10@0- (1,0) [0|255] \"\" ZELTR\n"
                                 " SG_ lost m2: 24|8@1+ (1,0) [0|255] \"\" ZELTR\n"
                                 "\nBO_ 2047 none: 8 ZELTR\n"
                                 "\nCM_ BO_ 2566844672 \"say \\\"hi\\\"\";\n"
                                 "\nCM_ SG_ 2566844672 speed \"a \\\"b\\\"\";\n"
                                 "\n" +
                                 kBaDefs +
                                 "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 2147483647;\n"
                                 "BA_DEF_DEF_  \"GenMsgCycleTime\" 0;\n"
                                 "BA_ \"GenMsgCycleTime\" BO_ 2566844672 100;\n"
                                 "\nVAL_ 2566844672 speed -1 \"minus \\\"one\\\"\" 2 \"two\" 10 \"ten\" ;\n"
                                 "\nSIG_VALTYPE_ 2566844672 f: 1;\n"
                                 "\nSG_MUL_VAL_ 256 a sel 1-1,3-4;\n";
        QCOMPARE(TPoolPhyvalDetail::dbcText(db.values(TPoolPhyvalDetail::FND_ALL)), expected);
    }

    // What the export writes, the import reads back: the fixture through a file.
    void roundTrip()
    {
        TPoolPhyvalDetail db;
        candbfixture::fill(db);
        QTemporaryDir dir;
        QString const path = dir.filePath(QStringLiteral("db.DBC"));
        // The export text is encoded as GB18030 before it is written, so the import must read a
        // GB18030 file to get the fixture's texts back.
        QByteArray const bytes = QTextCodec::codecForName("GB18030")->fromUnicode(
            TPoolPhyvalDetail::dbcText(db.values(TPoolPhyvalDetail::FND_ALL)));
        writeText(dir, QStringLiteral("db.DBC"), bytes);
        TPoolPhyvalDetail back;
        QStringList const warnings = back.loadAsDBCFormat(path);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QCOMPARE(back.count(), db.count());
        for (TCANdataID const* m : db.values(TPoolPhyvalDetail::FND_ALL)) {
            // Messages are paired by their position in the two FND_ALL lists, so the import must
            // keep the export's message order.
            TCANdataID const* r = back.values(TPoolPhyvalDetail::FND_ALL)
                                      .value(db.values(TPoolPhyvalDetail::FND_ALL).indexOf(const_cast<TCANdataID*>(m)));
            QVERIFY(r);
            QCOMPARE(r->getID(), m->getID());
            QCOMPARE(r->isExtended(), m->isExtended());
            QCOMPARE(r->getName(), m->getName());
            QCOMPARE(r->getByteCount(), m->getByteCount());
            // DBC carries no identifier type; only the byte count sets one.
            if (m->getByteCount() > 8)
                QCOMPARE(r->getIDType(), m->getIDType());
            QCOMPARE(r->getComment(), m->getComment());
            QCOMPARE(r->getPeriod(), m->getPeriod());
            // The reimported signals are compared against a sorted copy of the source message,
            // because the import gives them in sorted start order.
            TCANdataID sorted(*m);
            sorted.sort();
            QCOMPARE(r->count(), sorted.count());
            for (int i = 0; i < sorted.count(); ++i) {
                TCANdataDetail const* s = sorted.at(i);
                TCANdataDetail const* t = r->at(i);
                QCOMPARE(t->getName(), s->getName());
                QCOMPARE(t->getBytePos(), s->getBytePos());
                QCOMPARE(t->getBitPos(), s->getBitPos());
                QCOMPARE(t->getLen(), s->getLen());
                QCOMPARE(t->getByteOrder(), s->getByteOrder());
                QCOMPARE(t->getBsNumType(), s->getBsNumType());
                QCOMPARE(t->getLsb(), s->getLsb());
                QCOMPARE(t->getOffset(), s->getOffset());
                QCOMPARE(t->getMinActivity(), s->getMinActivity());
                QCOMPARE(t->getMaxActivity(), s->getMaxActivity());
                QCOMPARE(t->getUnit(), s->getUnit());
                QCOMPARE(t->getDataDetailType(), s->getDataDetailType());
                QCOMPARE(t->getMswCondition().size(), s->getMswCondition().size());
                QCOMPARE(t->getDispType(), s->getDispType());
            }
        }
        // The multiplexing is live again.
        TCANdataID const* mux = back.findByCANid(0x123, false);
        QCOMPARE(::names(mux), (QStringList{"sel", "b", "a"}));
        QVERIFY(mux->at(1)->shouldActvForMswCondition(QByteArray("\x07\x00", 2)));
        QVERIFY(!mux->at(1)->shouldActvForMswCondition(QByteArray("\x05\x00", 2)));
        // The third signal of the extended message is an enumeration, and its entry for raw value
        // 1 must keep its escaped quotes.
        auto const* gear = static_cast<NS_UTLib::TTextDisplay_enum const*>(
            back.findByCANid(0x18FEF100, true)->at(2)->getTextDisplay());
        QCOMPARE(gear->getEnumProperty().entries.value(1)->text, QStringLiteral("drive \"d\""));
    }

    // Each row gives a Motorola signal's start byte, bit and length, and the DBC start bit the
    // export must write. For 10 bits from byte 2 bit 2, the bits fill bits 2 to 7 of byte 2 and
    // bits 0 to 3 of byte 1, so the start is 1*8+3 = 11.
    void motorola_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("len");
        QTest::addColumn<int>("start");
        QTest::newRow("16 at 1.0") << 1 << 0 << 16 << 7;
        QTest::newRow("10 at 2.2") << 2 << 2 << 10 << 11;
        QTest::newRow("in one byte") << 0 << 3 << 4 << 6;
        QTest::newRow("32 at 7.0") << 7 << 0 << 32 << 39;
        QTest::newRow("12 at 3.0") << 3 << 0 << 12 << 19;
    }
    void motorola()
    {
        QFETCH(int, byte);
        QFETCH(int, bit);
        QFETCH(int, len);
        QFETCH(int, start);
        auto* m = new TCANdataID(1, false, QStringLiteral("m"));
        m->insert(candbfixture::signal(QStringLiteral("s"), byte, bit, len, BS_UINT, NS_UTLib::EBO_MSB));
        TPoolPhyvalDetail db;
        db.insert(m);
        QString const text = TPoolPhyvalDetail::dbcText(db.values(TPoolPhyvalDetail::FND_ALL));
        QVERIFY2(text.contains(QStringLiteral(" SG_ s : %1|%2@0+").arg(start).arg(len)), qPrintable(text));
        // The export text is parsed straight into a model and imported from it, with no file.
        // total releases the model into the call, so the test does not delete it afterwards.
        std::unique_ptr<NS_Nuvarix::TDBCTotal> total(NS_Nuvarix::TDBCParser().process(text));
        TPoolPhyvalDetail back;
        QVERIFY(back.loadAsDBCFormat(total.release()).isEmpty());
        // The import must turn the DBC start bit back into the same byte and bit.
        QCOMPARE(back.findByCANid(1, false)->at(0)->getBytePos(), byte);
        QCOMPARE(back.findByCANid(1, false)->at(0)->getBitPos(), bit);
    }

    // Integer signals longer than 32 bits are split in two, named _1_2_LO and _2_2_HI. positions
    // holds byte*8+bit and then the length of each piece. Intel 40 bits from 0 gives a 32-bit low
    // piece at 0 and an 8-bit high piece at 32; Motorola lists the high piece first. A 64-bit
    // double, marked by SIG_VALTYPE_ 2, stays whole.
    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("positions"); // byte * 8 + bit, length, in order
        QTest::newRow("intel 40") << " SG_ NAME : 0|40@1+ (2,1) [0|1] \"\" X"
                                  << QStringList{"NAME_1_2_LO", "NAME_2_2_HI"} << QList<int>{0, 32, 32, 8};
        QTest::newRow("motorola 40") << " SG_ NAME : 7|40@0- (1,0) [0|1] \"\" X"
                                     << QStringList{"NAME_2_2_HI", "NAME_1_2_LO"} << QList<int>{0, 8, 32, 32};
        QTest::newRow("double") << " SG_ D : 0|64@1- (1,0) [0|1] \"\" X\nSIG_VALTYPE_ 1 D : 2;" << QStringList{"D"}
                                << QList<int>{0, 64};
    }
    void split()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, positions);
        // dbcOf is given an empty body; the message and the row's line are appended after it.
        QString text = QString::fromUtf8(dbcOf(QString()));
        text += "BO_ 1 M: 8 X\n" + line + "\n";
        TPoolPhyvalDetail db;
        QHash<TCANdataDetail const*, int> spns;
        // The import must fill spns with an entry for every signal it made, including split
        // pieces.
        QStringList const warnings = lineWarnings(db.loadAsDBCFormat(NS_Nuvarix::TDBCParser().process(text), &spns));
        TCANdataID const* m = db.findByCANid(1, false);
        QCOMPARE(::names(m), names);
        QCOMPARE(spns.size(), names.size());
        for (int i = 0; i < m->count(); ++i) {
            QCOMPARE(m->at(i)->getBytePos() * 8 + m->at(i)->getBitPos(), positions.at(2 * i));
            QCOMPARE(m->at(i)->getLen(), positions.at(2 * i + 1));
            QVERIFY(spns.contains(m->at(i)));
        }
        // A split gives one warning naming the original signal. Both pieces get display type 1,
        // and the first piece's scale reads 1 even where the line gave 2.
        if (names.size() == 2) {
            QCOMPARE(warnings.size(), 1);
            QVERIFY(warnings.first().contains("signal [NAME] in message[M] is a int type,which excced 32bit"));
            QCOMPARE(m->at(0)->getDispType(), 1);
            QCOMPARE(m->at(1)->getDispType(), 1);
            QCOMPARE(m->at(0)->getLsb(), 1.0);
        } else {
            QVERIFY(warnings.isEmpty());
        }
    }

    // Values the model cannot hold, or that would not read back once
    // exported, are refused at import with a warning; the rest is kept.
    void unusableValues_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("warning");
        // A start bit of 2147483647 lies far beyond any frame, so A is refused and B is kept.
        QTest::newRow("start bit beyond a frame") << "BO_ 1 M: 8 X\n SG_ A : 2147483647|40@1+ (1,0) [0|1] \"\" X\n"
                                                     " SG_ B : 0|8@1+ (1,0) [0|1] \"\" X\n"
                                                  << QStringList{"B"} << "start bit 2147483647 and length 40";
        // A length of 65 exceeds the 64 bits the model holds, which leaves the message with no
        // signals.
        QTest::newRow("length beyond 64") << "BO_ 1 M: 8 X\n SG_ A : 0|65@1+ (1,0) [0|1] \"\" X\n"
                                          << QStringList{} << "start bit 0 and length 65";
        QTest::newRow("offset beyond a double")
            << "BO_ 1 M: 8 X\n SG_ A : 0|8@1+ (1,1e400) [0|1] \"\" X\n SG_ B : 8|8@1+ (1,0) [0|1] \"\" X\n"
            << QStringList{"B"} << "no finite number";
        // Extended: a standard identifier with more than 8 bytes is no CAN
        // message to the model.
        QTest::newRow("dlc beyond a frame") << "BO_ 2147483649 M: 4294967295 X\n SG_ B : 0|8@1+ (1,0) [0|1] \"\" X\n"
                                            << QStringList{"B"} << "message [M] has 4294967295 bytes";
    }
    void unusableValues()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, names);
        QFETCH(QString, warning);
        QString const text = QString::fromUtf8(dbcOf(body));
        TPoolPhyvalDetail db;
        QStringList const warnings = lineWarnings(db.loadAsDBCFormat(NS_Nuvarix::TDBCParser().process(text), nullptr));
        QVERIFY2(warnings.size() == 1 && warnings.first().contains(warning), qPrintable(warnings.join('\n')));
        // The identifier 2147483649 has bit 31 set, so that row's message is looked up as extended
        // identifier 1; the other rows use standard identifier 1.
        TCANdataID const* m = db.findByCANid(1, body.startsWith(QLatin1String("BO_ 2147483649")));
        QVERIFY(m);
        QCOMPARE(::names(m), names);
        // Whatever byte count the file gave, the kept message must hold between 0 and 64 bytes.
        QVERIFY(m->getByteCount() >= 0 && m->getByteCount() <= 64);

        // What was kept is exported in a form that reads back.
        QStringList const again = TPoolPhyvalDetail().loadAsDBCFormat(
            NS_Nuvarix::TDBCParser().process(TPoolPhyvalDetail::dbcText({const_cast<TCANdataID*>(m)})));
        QVERIFY2(again.isEmpty(), qPrintable(again.join('\n')));
    }

    // More signals than a database may hold: refused whole with a message,
    // nothing imported.
    void tooManySignalsRefused()
    {
        QString body;
        // 262144 / 64 + 1 gives 4097 messages of 64 one-bit signals each: 262208 signals, which is
        // 64 more than the limit the warning names.
        int const messages = 262144 / 64 + 1;
        for (int m = 0; m < messages; ++m) {
            body += QStringLiteral("BO_ %1 M%1: 8 X\n").arg(m + 1);
            for (int s = 0; s < 64; ++s)
                body += QStringLiteral(" SG_ S%1 : %1|1@1+ (1,0) [0|1] \"\" X\n").arg(s);
        }
        TPoolPhyvalDetail db;
        QStringList const warnings =
            db.loadAsDBCFormat(NS_Nuvarix::TDBCParser().process(QString::fromUtf8(dbcOf(body))));
        QVERIFY(!warnings.isEmpty());
        QVERIFY2(warnings.first().contains("more than 262144"), qPrintable(warnings.first()));
        // The refusal is whole: not even the first message comes in.
        QVERIFY(!db.findByCANid(1, false));
    }

    void identifiers()
    {
        // Five BO_ lines. 256 is standard; 2147483904 is extended 0x100; 2566844672 is extended
        // 0x18FEF100 with 12 bytes; 300 is standard with 64 bytes. The independent-signal message
        // 3221225472 is refused with one warning, which leaves 4 messages.
        QByteArray const text = dbcOf("BO_ 256 A: 8 X\nBO_ 2147483904 B: 8 X\nBO_ 2566844672 C: 12 X\n"
                                      "BO_ 300 D: 64 X\nBO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"
                                      " SG_ lonely : 0|8@1+ (1,0) [0|0] \"\" X\n");
        TMsgCatcher catcher;
        QTemporaryDir dir;
        TPoolPhyvalDetail db;
        QStringList const warnings = lineWarnings(db.loadAsDBCFormat(writeText(dir, "ids.dbc", text)));
        QCOMPARE(db.count(), 4);
        QVERIFY(db.findByCANid(0x100, false));
        QVERIFY(db.findByCANid(0x100, true));
        // The 12-byte extended message reads as J1939.
        QCOMPARE(db.findByCANid(0x18FEF100, true)->getIDType(), CANID_J1939);
        QVERIFY(db.exists(300, false));
        // Only 3 of the 4 messages are listed under FND_CANID.
        QCOMPARE(db.values(TPoolPhyvalDetail::FND_CANID).size(), 3);
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().contains("VECTOR__INDEPENDENT_SIG_MSG"));
        // Not an error: the import tells what came in and what did not.
        QVERIFY(catcher.errors.isEmpty());
        // The catcher gets exactly one shown message: the import summary, with the line warning
        // appended after a newline.
        QCOMPARE(catcher.all.size(), 1);
        QVERIFY(catcher.all.first().startsWith("4 message(s) imported from "));
        QVERIFY(catcher.all.first().endsWith("\n" + warnings.first()));
        QVERIFY(!db.exists(0, true));
        // The export writes 2147483904 back with bit 31 set, and replaces the sender X with ZELTR.
        QString const out = TPoolPhyvalDetail::dbcText(db.values(TPoolPhyvalDetail::FND_ALL));
        QVERIFY(out.contains("BO_ 256 A: 8 ZELTR\n"));
        QVERIFY(out.contains("BO_ 2147483904 B: 8 ZELTR\n"));
    }

    // A statement with a syntax error: the messages before and after it come
    // in, and one message, not an error, names how many and the line that
    // was skipped.
    void syntaxErrorImportsTheRest()
    {
        // The B line has no sender, so it does not parse; A before it and C after it still come
        // in.
        QByteArray const text = dbcOf("BO_ 1 A: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" X\n\n"
                                      "BO_ 2 B: 8\n\n"
                                      "BO_ 3 C: 8 X\n");
        TMsgCatcher catcher;
        QTemporaryDir dir;
        TPoolPhyvalDetail db;
        QString const path = writeText(dir, "cut.dbc", text);
        QStringList const warnings = db.loadAsDBCFormat(path);
        QCOMPARE(db.count(), 2);
        QVERIFY(db.exists(1, false));
        QVERIFY(db.exists(3, false));
        QCOMPARE(lineWarnings(warnings).size(), 1);
        QVERIFY(lineWarnings(warnings).first().startsWith("DBC file<"));
        QVERIFY(catcher.errors.isEmpty());
        // The shown summary uses native path separators and lists the full warning list, notes
        // included, after the count.
        QCOMPARE(catcher.all, QStringList("2 message(s) imported from " + QDir::toNativeSeparators(path) +
                                          "; these lines were skipped or changed:\n" + warnings.join('\n')));
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::newRow("utf-8") << QByteArray("UTF-8");
        QTest::newRow("gb18030") << QByteArray("GB18030");
    }
    // The same body with Chinese and accented text is written once in UTF-8 and once in GB18030.
    // Both must import without warnings and give the comment back unchanged.
    void encodings()
    {
        QFETCH(QByteArray, codec);
        QString const comment = QStringLiteral("\u8f66\u901f \u00e9t\u00e9");
        QString const body = "BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|1] \"km\" X\nCM_ SG_ 1 S \"" + comment + "\";\n";
        QByteArray const bytes = QTextCodec::codecForName(codec)->fromUnicode(
            QStringLiteral("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: X\n\n") + body);
        QTemporaryDir dir;
        TPoolPhyvalDetail db;
        QVERIFY(lineWarnings(db.loadAsDBCFormat(writeText(dir, "enc.dbc", bytes))).isEmpty());
        QCOMPARE(db.findByCANid(1, false)->at(0)->getComment(), comment);
    }

    // Files of other tools in their encodings: read right, and written back
    // in the encoding they were read in.
    void encodingsOfOtherTools_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("text"); // the comment of the first signal
        QTest::newRow("windows-1252") << "encoding_windows1252.dbc" << QByteArray("windows-1252")
                                      << QStringLiteral("Oil temperature in \u00b0C, sensor \u00b0 2 \u2013 front");
        QTest::newRow("GB2312") << "encoding_gb2312.dbc" << QByteArray("GB18030")
                                << QStringLiteral("\u8f66\u901f\u4f20\u611f\u5668");
        QTest::newRow("UTF-8 with mark") << "encoding_utf8_bom.dbc" << QByteArray("UTF-8")
                                         << QStringLiteral("Drehzahl \u00fcber 9000 \u2013 Begrenzer \u00b0C");
    }
    // The codec column is the encoding the export must write back in. A GB2312 file is expected
    // back as GB18030, which covers GB2312.
    void encodingsOfOtherTools()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, codec);
        QFETCH(QString, text);
        TPoolPhyvalDetail db;
        QCOMPARE(importInto(db, fixture(file)), QStringList());
        QCOMPARE(db.count(), 1);
        TCANdataDetail const* signal = db.values(TPoolPhyvalDetail::FND_ALL).first()->at(0);
        QCOMPARE(signal->getComment(), text);
        // Only the windows-1252 fixture has a unit with a non-ASCII degree sign to check.
        if (codec == "windows-1252")
            QCOMPARE(signal->getUnit(), QStringLiteral("\u00b0C"));

        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QByteArray bytes;
        QCOMPARE(reimport(db, back, dir, &bytes), QStringList());
        // The written bytes must contain the comment encoded in that codec, which shows the export
        // reused the encoding it read.
        QVERIFY(bytes.contains(QTextCodec::codecForName(codec)->fromUnicode(text)));
        QCOMPARE(back.values(TPoolPhyvalDetail::FND_ALL).first()->at(0)->getComment(), text);
    }

    // What the encoding of the file read cannot hold is not lost.
    void exportKeepsTextTheEncodingCannotHold()
    {
        TPoolPhyvalDetail db;
        QCOMPARE(importInto(db, fixture("encoding_windows1252.dbc")), QStringList());
        // These Chinese characters cannot be encoded in windows-1252. They go into a comment of a
        // file read as windows-1252, and must be whole after export and import.
        QString const typed = QStringLiteral("\u6cb9\u6e29 \u00b0C");
        db.values(TPoolPhyvalDetail::FND_ALL).first()->at(0)->setComment(typed);
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QCOMPARE(reimport(db, back, dir), QStringList());
        QCOMPARE(back.values(TPoolPhyvalDetail::FND_ALL).first()->at(0)->getComment(), typed);
    }

    // A database that was never imported has no encoding of its own; its export must contain the
    // comment's GB18030 bytes.
    void newDatabaseExportsGb18030()
    {
        TPoolPhyvalDetail db;
        auto* message = new TCANdataID(1, false, QStringLiteral("m"));
        message->setComment(QStringLiteral("\u8f66\u901f"));
        db.insert(message);
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QByteArray bytes;
        QCOMPARE(reimport(db, back, dir, &bytes), QStringList());
        QVERIFY(bytes.contains(QTextCodec::codecForName("GB18030")->fromUnicode(message->getComment())));
    }

    // Limits beyond 64 bits read as reals; what the export writes of them
    // reads back the same.
    void limitsBeyond64Bits()
    {
        TPoolPhyvalDetail db;
        QCOMPARE(importInto(db, fixture("limits_beyond_64bit.dbc")), QStringList());
        TCANdataID const* message = db.findByCANid(256, false);
        QVERIFY(message);
        QCOMPARE(::names(message).size(), 3);
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QCOMPARE(reimport(db, back, dir), QStringList());
        TCANdataID const* again = back.findByCANid(256, false);
        QVERIFY(again);
        QCOMPARE(again->count(), message->count());
        for (TCANdataDetail const* signal : message->signalList()) {
            auto const same =
                std::find_if(again->signalList().cbegin(), again->signalList().cend(),
                             [signal](TCANdataDetail const* s) { return s->getName() == signal->getName(); });
            QVERIFY(same != again->signalList().cend());
            // Signals are matched by name, not by position, and their minimum and maximum must
            // come back exactly.
            QCOMPARE((*same)->getMinActivity(), signal->getMinActivity());
            QCOMPARE((*same)->getMaxActivity(), signal->getMaxActivity());
            // Huge carries limits of plus and minus 1e19, which is beyond the range of a 64-bit
            // integer.
            if (signal->getName() == QLatin1String("Huge")) {
                QCOMPARE(signal->getMaxActivity(), 1e19);
                QCOMPARE(signal->getMinActivity(), -1e19);
            }
        }
    }

    // A signal behind a switch that is itself multiplexed is gated by its
    // own switch, whether the nested switch is written m<n>M (message 100)
    // or M and named by an SG_MUL_VAL_ (message 101, written before the
    // outer switch). The database holds one level: the nested switch is a
    // switch, present in every frame, each with a warning; a plain signal an
    // SG_MUL_VAL_ names as switch becomes one.
    void cascadedMultiplexing()
    {
        TPoolPhyvalDetail db;
        QStringList const warnings = importInto(db, fixture("mux_cascaded.dbc"));
        // Each message gives one warning for the nested target and one for the nested switch. The
        // named form's target warning is matched only by its beginning.
        for (char const* expected :
             {"signal [Leaf] in message[Cascade] is multiplexed by Inner, itself multiplexed by Top: it is gated by "
              "Inner alone",
              "signal [Leaf] in message[CascadeNamed] is multiplexed by Inner, itself multiplexed by Top",
              "signal [Inner] in message[Cascade] is a switch multiplexed by Top: it is kept as a switch",
              "signal [Inner] in message[CascadeNamed] is a switch multiplexed by Top: it is kept as a switch"})
            QVERIFY2(hasWarning(warnings, expected), qPrintable(warnings.join('\n')));
        // Both spellings of the nesting must give the same gating.
        for (quint32 id : {100u, 101u}) {
            TCANdataID const* message = db.findByCANid(id, false);
            // Looks a signal up by name in this message, giving null when no name matches.
            auto find = [message](char const* name) {
                for (TCANdataDetail const* signal : message->signalList())
                    if (signal->getName() == QLatin1String(name))
                        return signal;
                return static_cast<TCANdataDetail const*>(nullptr);
            };
            TCANdataDetail const* leaf = find("Leaf");
            QCOMPARE(leaf->getDataDetailType(), NS_UTLib::DDT_TARGET);
            QCOMPARE(find("Inner")->getDataDetailType(), NS_UTLib::DDT_SWITCH);
            QCOMPARE(find("Top")->getDataDetailType(), NS_UTLib::DDT_SWITCH);
            // The leaf shares Inner's switch identifier, which is what makes it gated by Inner
            // alone.
            QCOMPARE(leaf->getMswID(), find("Inner")->getMswID());
            // Top 1 and Inner 3: there; Inner 2 says absent, whatever Top.
            QVERIFY(leaf->shouldActvForMswCondition(QByteArray::fromHex("01030000")));
            QVERIFY(!leaf->shouldActvForMswCondition(QByteArray::fromHex("01020000")));
            QVERIFY(!leaf->shouldActvForMswCondition(QByteArray::fromHex("02020000")));
        }
        // Plain, the fourth signal of message 100, is gated by Top alone: it is active when the
        // first byte is 2 and inactive when it is 1.
        TCANdataID const* cascade = db.findByCANid(100, false);
        QCOMPARE(cascade->at(3)->getName(), QStringLiteral("Plain"));
        QVERIFY(cascade->at(3)->shouldActvForMswCondition(QByteArray::fromHex("02000000")));
        QVERIFY(!cascade->at(3)->shouldActvForMswCondition(QByteArray::fromHex("01000000")));

        // The export says the same: read again, gated the same way.
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        // The warnings of this reimport are not compared; only the gating after it is checked.
        reimport(db, back, dir);
        for (quint32 id : {100u, 101u}) {
            TCANdataID const* message = back.findByCANid(id, false);
            for (TCANdataDetail const* signal : message->signalList())
                if (signal->getName() == QLatin1String("Leaf")) {
                    QVERIFY(signal->shouldActvForMswCondition(QByteArray::fromHex("01030000")));
                    QVERIFY(!signal->shouldActvForMswCondition(QByteArray::fromHex("01020000")));
                }
        }

        // A nested switch that gates nothing stays a target of its switch.
        TPoolPhyvalDetail idle;
        // Inner is named as multiplexed by Top, but no signal names Inner as its switch. So Inner
        // stays an ordinary target of Top, with one warning: active when the first byte is 1,
        // inactive when it is 2.
        QStringList const idleWarnings = lineWarnings(idle.loadAsDBCFormat(NS_Nuvarix::TDBCParser().process(
            QString::fromUtf8(dbcOf("BO_ 5 N: 8 X\n SG_ Top M : 0|8@1+ (1,0) [0|255] \"\" X\n"
                                    " SG_ Inner M : 8|8@1+ (1,0) [0|255] \"\" X\nSG_MUL_VAL_ 5 Inner Top 1-1;\n")))));
        QCOMPARE(idleWarnings.size(), 1);
        QVERIFY2(idleWarnings.first().contains(
                     "signal [Inner] in message[N] is a switch multiplexed by Top that gates no signal"),
                 qPrintable(idleWarnings.first()));
        TCANdataDetail const* inner = idle.findByCANid(5, false)->at(1);
        QCOMPARE(inner->getDataDetailType(), NS_UTLib::DDT_TARGET);
        QVERIFY(inner->shouldActvForMswCondition(QByteArray::fromHex("0100")));
        QVERIFY(!inner->shouldActvForMswCondition(QByteArray::fromHex("0200")));

        TPoolPhyvalDetail named;
        // In this fixture the switch has no M marker, but an SG_MUL_VAL_ names it as a switch. The
        // import makes it one and gates the second signal on value 6, not 7.
        QCOMPARE(importInto(named, fixture("mux_switch_without_marker.dbc")), QStringList());
        TCANdataID const* m = named.findByCANid(100, false);
        QCOMPARE(m->at(0)->getDataDetailType(), NS_UTLib::DDT_SWITCH);
        QCOMPARE(m->at(1)->getDataDetailType(), NS_UTLib::DDT_TARGET);
        QVERIFY(m->at(1)->shouldActvForMswCondition(QByteArray::fromHex("0600")));
        QVERIFY(!m->at(1)->shouldActvForMswCondition(QByteArray::fromHex("0700")));
    }

    // What the import has to say goes into its warnings: comments stay as
    // the file has them, also through an export and import.
    void commentsStayAsWritten()
    {
        TPoolPhyvalDetail db;
        QStringList const warnings = importInto(db, fixture("mux_cascaded.dbc"));
        QVERIFY(!warnings.isEmpty());
        // Collects each message's comment, followed by name=comment for each of its signals in
        // list order, so one list covers the whole database.
        auto commentsOf = [](TPoolPhyvalDetail const& source) {
            QStringList comments;
            for (TCANdataID const* message : source.values(TPoolPhyvalDetail::FND_ALL)) {
                comments << message->getComment();
                for (TCANdataDetail const* signal : message->signalList())
                    comments << signal->getName() + QLatin1Char('=') + signal->getComment();
            }
            return comments;
        };
        QStringList const comments = commentsOf(db);
        // The comments come back exactly as the file has them, with nothing of the import's
        // warnings added to them.
        QCOMPARE(comments, (QStringList{"", "Top=", "Inner=the inner switch", "Leaf=Leaf value", "Plain=", "",
                                        "Top=", "Inner=", "Leaf="}));
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        reimport(db, back, dir);
        QCOMPARE(commentsOf(back), comments);
    }

    // A refused multiplexer line (a bare "m") leaves its targets plain and
    // overlapping: one warning for each such message, naming it.
    void targetsWithoutSwitch()
    {
        TPoolPhyvalDetail db;
        QStringList const warnings = importInto(db, fixture("mux_bare_switch_mark.dbc"));
        // Two messages lose their switch, so two warnings name them in file order. The two refused
        // lines give two more warnings, four in all.
        QStringList const missing = warnings.filter(QStringLiteral("has multiplexed signals without their switch"));
        QCOMPARE(missing.size(), 2);
        QVERIFY2(missing.at(0).contains("message [Modes]"), qPrintable(missing.at(0)));
        QVERIFY2(missing.at(1).contains("message [Other]"), qPrintable(missing.at(1)));
        QCOMPARE(warnings.filter(QStringLiteral("cannot be read, it is skipped")).size(), 2);
        QCOMPARE(warnings.size(), 4);
        TCANdataID const* modes = db.findByCANid(400, false);
        QCOMPARE(::names(modes), (QStringList{"Drive", "Idle", "Counter"}));
        // With no switch left, every signal of Modes is ordinary.
        for (TCANdataDetail const* signal : modes->signalList())
            QCOMPARE(signal->getDataDetailType(), NS_UTLib::DDT_NORMAL);
    }

    // DBC switch values are raw: a scaled switch gates on its raw value,
    // through the export too; a factor below 1 cannot be held and is warned.
    void scaledSwitch()
    {
        TPoolPhyvalDetail db;
        QStringList const warnings = importInto(db, fixture("mux_scaled_switch.dbc"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(
            hasWarning(warnings, "signal [C] in message[Half] is multiplexed by the raw values of the scaled switch"),
            qPrintable(warnings.join('\n')));
        TPoolPhyvalDetail back;
        QTemporaryDir dir;
        // The reimport must give the same single warning again, because the switch's scale is
        // written back unchanged.
        QCOMPARE(reimport(db, back, dir).size(), 1);
        // Both databases must gate alike, reading the switch from the first byte: A is active on
        // raw 3 and B on raw 4.
        for (TPoolPhyvalDetail const* source : {&db, &back}) {
            TCANdataID const* message = source->findByCANid(200, false);
            TCANdataDetail const* a = message->at(1);
            TCANdataDetail const* b = message->at(2);
            QCOMPARE(a->getName(), QStringLiteral("A"));
            QVERIFY(a->shouldActvForMswCondition(QByteArray::fromHex("0300")));
            QVERIFY(!b->shouldActvForMswCondition(QByteArray::fromHex("0300")));
            QVERIFY(b->shouldActvForMswCondition(QByteArray::fromHex("0400")));
        }
    }

    // Line breaks and quotes of comments survive import and export.
    void commentLineBreaksAndQuotes()
    {
        TPoolPhyvalDetail db;
        QCOMPARE(importInto(db, fixture("comment_line_break.dbc")), QStringList());
        TCANdataID const* message = db.findByCANid(256, false);
        QCOMPARE(message->getComment(), QStringLiteral("Requested engine\ntorque from the \"driver\""));
        QCOMPARE(message->at(0)->getComment(), QStringLiteral("the\ntorque"));
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QByteArray bytes;
        QCOMPARE(reimport(db, back, dir, &bytes), QStringList());
        // A quote inside a comment is written with a backslash before it.
        QVERIFY(bytes.contains("from the \\\"driver\\\"\";"));
        QCOMPARE(back.findByCANid(256, false)->getComment(), message->getComment());
        QCOMPARE(back.findByCANid(256, false)->at(0)->getComment(), message->at(0)->getComment());
    }

    // Names may begin with digits; a bare "m" is refused at its line.
    void signalNamesWithDigits()
    {
        TPoolPhyvalDetail db;
        QStringList const warnings = importInto(db, fixture("signal_name_digit.dbc"));
        // The whole warning list is this one line for Bare, so names that begin with digits give
        // no warning.
        QCOMPARE(warnings,
                 QStringList{"DBC file<18,11>:signal [Bare] in message[Counters] cannot be read, it is skipped"});
        TCANdataID const* message = db.findByCANid(256, false);
        QCOMPARE(::names(message), (QStringList{"0_COUNTER", "2ndValue", "After"}));
        QCOMPARE(message->at(0)->getComment(), QStringLiteral("alive counter"));
    }

    void identifierAbove7FFWithoutExtendedBit()
    {
        TPoolPhyvalDetail db;
        QStringList const warnings = importInto(db, fixture("id_extended_without_bit.dbc"));
        QCOMPARE(warnings.size(), 2);
        // The message above 0x7FF without the extended bit is kept and is found under both the
        // standard and the extended identifier 419361024.
        QVERIFY(hasWarning(warnings, "message [Missing] has the identifier 419361024 above 0x7FF without the extended "
                                     "mark"));
        QVERIFY(hasWarning(warnings, "message [VECTOR__INDEPENDENT_SIG_MSG] has no valid CAN identifier"));
        QVERIFY(db.findByCANid(419361024, false));
        QVERIFY(db.findByCANid(419361024, true));
    }

    void signalsPastTheByteCount()
    {
        TPoolPhyvalDetail db;
        QStringList const warnings = importInto(db, fixture("signal_past_dlc.dbc"));
        // Both signals that reach past the 2-byte message are warned of but kept, so message 300
        // still has 4 signals.
        QCOMPARE(warnings.size(), 2);
        QVERIFY(hasWarning(warnings, "signal [Beyond] in message[Short] reaches past the message's 2 bytes"));
        QVERIFY(hasWarning(warnings, "signal [MotorolaBeyond] in message[Short] reaches past"));
        QCOMPARE(db.findByCANid(300, false)->count(), 4);
    }

    // Export then import keeps every message and signal of every file the
    // import takes: the files here, and those of the shared corpus.
    void exportImportKeepsEverything_data()
    {
        // The local fixtures are expected to exist, so an empty table fails rather than skips.
        if (addDbcRows(fixture(QString())) == 0)
            QFAIL(qPrintable("no DBC fixture in " + fixture(QString())));
    }

    void corpusExportImportKeepsEverything_data()
    {
        // The shared corpus is optional: a missing directory, or one without DBC files, skips the
        // slot.
        QString const corpus = corpusDbcDir();
        if (corpus.isEmpty())
            QSKIP(noSharedCorpus("dbc").constData());
        if (addDbcRows(corpus) == 0)
            QSKIP(qPrintable("no DBC file in the shared corpus " + corpus + ": skipped"));
    }
    // Runs the same check on the corpus rows; the QFETCH inside the called function reads this
    // slot's data.
    void corpusExportImportKeepsEverything() { exportImportKeepsEverything(); }

    void exportImportKeepsEverything()
    {
        QFETCH(QString, file);
        TPoolPhyvalDetail db;
        // The import's own warnings are ignored, so every file the import takes is checked,
        // whatever it warned.
        importInto(db, file);
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QStringList const warnings = reimport(db, back, dir);
        // Reimported messages are keyed by getIdentifier, which combines the identifier and the
        // extended flag, so the lookup does not depend on message order.
        QHash<unsigned long long, TCANdataID const*> read;
        for (TCANdataID const* message : back.values(TPoolPhyvalDetail::FND_ALL))
            read.insert(message->getIdentifier(), message);
        for (TCANdataID const* message : db.values(TPoolPhyvalDetail::FND_ALL)) {
            TCANdataID const* again = read.value(message->getIdentifier());
            // On a miss, the failure names the message and prints the export's warnings.
            QVERIFY2(again, qPrintable(message->getName() + '\n' + warnings.join('\n')));
            QCOMPARE(again->getName(), message->getName());
            QCOMPARE(again->getPeriod(), message->getPeriod());
            QStringList ours = ::names(message);
            QStringList theirs = ::names(again);
            // Names are compared sorted, because the reimport may list signals in a different
            // order.
            ours.sort();
            theirs.sort();
            QCOMPARE(theirs, ours);
        }
        QCOMPARE(back.count(), db.count());
        // Our export gives nothing the database would not keep.
        QVERIFY2(!hasWarning(warnings, QStringLiteral("does not keep")), qPrintable(warnings.join('\n')));
    }

    // Names longer than a symbol, given by attribute (J1939 files of the
    // common tools): both long names are shown, every later line that names
    // the symbol still applies, and the export writes the file's symbols
    // with the long names in their attributes, so that an import of it
    // gives the same names again.
    void longNames()
    {
        TPoolPhyvalDetail db;
        QCOMPARE(importInto(db, fixture("long_names_after_symbols.dbc")), QStringList());
        TCANdataID const* engine = db.findByCANid(0x0CF004FE, true);
        QVERIFY(engine);
        QCOMPARE(engine->getName(), QStringLiteral("EEC1_Electronic_Engine_Controller_1"));
        QStringList const engineNames{"Engine Torque Mode (ETM)", "Actual Engine - Percent Torque (High Resolution)",
                                      "Engine_Speed", "Source Address of Controlling Device for Engine Control"};
        QCOMPARE(::names(engine), engineNames);
        // Value tables and comments written after the attribute, by symbol.
        auto entries = [](TCANdataDetail const* signal) {
            return signal->getDispType() == 3
                       ? static_cast<NS_UTLib::TTextDisplay_enum const*>(signal->getTextDisplay())
                             ->getEnumProperty()
                             .entries.size()
                       : 0;
        };
        QCOMPARE(entries(engine->at(0)), 3);
        QCOMPARE(entries(engine->at(3)), 2);
        QCOMPARE(engine->at(0)->getComment(), QStringLiteral("State of the engine torque mode"));
        TCANdataID const* pages = db.findByCANid(0x18FEF1FE, true);
        QCOMPARE(::names(pages), (QStringList{"Page", "Oil_Level", "Coolant_Temperature_Sensor_1_Raw_Value"}));
        QCOMPARE(entries(pages->at(2)), 1);
        QCOMPARE(pages->at(2)->getDataDetailType(), NS_UTLib::DDT_TARGET);
        QVERIFY(pages->at(2)->shouldActvForMswCondition(QByteArray::fromHex("0100")));

        QString const text = TPoolPhyvalDetail::dbcText(db.values(TPoolPhyvalDetail::FND_ALL));
        // The export writes the file's own symbols on the BO_ and SG_ lines and carries the long
        // names in SystemMessageLongSymbol and SystemSignalLongSymbol attributes.
        QVERIFY2(text.contains("\nBO_ 2364540158 EEC1_Electronic_Engine_Controll: 8 ZELTR\n"), qPrintable(text));
        QVERIFY(text.contains(" SG_ Engine_Torque_Mode : 0|4@1+"));
        QVERIFY(text.contains(" SG_ Coolant_Temperature_Sensor_1_Raw m1: 8|8@1+"));
        QVERIFY(text.contains("BA_DEF_ BO_  \"SystemMessageLongSymbol\" STRING;\n"));
        QVERIFY(text.contains("BA_DEF_ SG_  \"SystemSignalLongSymbol\" STRING;\n"));
        QVERIFY(
            text.contains("BA_ \"SystemMessageLongSymbol\" BO_ 2364540158 \"EEC1_Electronic_Engine_Controller_1\";\n"));
        QVERIFY(text.contains(
            "BA_ \"SystemSignalLongSymbol\" SG_ 2364540158 Engine_Torque_Mode \"Engine Torque Mode (ETM)\";\n"));
        QVERIFY(text.contains("VAL_ 2364540158 Engine_Torque_Mode 0 \"Low idle governor\""));
        // The page target keeps its multiplexing through the symbols: the SG_MUL_VAL_ names the
        // symbols of both the target and the switch.
        QVERIFY(text.contains("SG_MUL_VAL_ 2566844926 Coolant_Temperature_Sensor_1_Raw Page 1-1;"));

        // The symbols come back through a stored database too.
        QTemporaryDir dir;
        QString const stored = dir.filePath(QStringLiteral("db.qzd"));
        // The database is saved and reloaded in its own format. The DBC text of the reloaded
        // database must match the first export exactly, which shows the symbols were stored too.
        QVERIFY(db.saveAutoFormat(stored, nullptr));
        TPoolPhyvalDetail reloaded;
        QVERIFY(reloaded.loadAutoFormat(stored).isEmpty());
        QCOMPARE(TPoolPhyvalDetail::dbcText(reloaded.values(TPoolPhyvalDetail::FND_ALL)), text);

        TPoolPhyvalDetail back;
        QCOMPARE(reimport(reloaded, back, dir), QStringList());
        TCANdataID const* again = back.findByCANid(0x0CF004FE, true);
        QCOMPARE(again->getName(), engine->getName());
        QCOMPARE(::names(again), engineNames);
        QCOMPARE(entries(again->at(0)), 3);
        // The page signal names are compared sorted, so order changes through the reimport do not
        // matter.
        QStringList pageNames = ::names(pages);
        QStringList pageNamesAgain = ::names(back.findByCANid(0x18FEF1FE, true));
        pageNames.sort();
        pageNamesAgain.sort();
        QCOMPARE(pageNamesAgain, pageNames);
    }

    // Names typed into the database that no BO_ or SG_ line can carry get
    // a symbol made from them, one of its own in the message.
    void madeSymbols_data()
    {
        // Each row's signal is the second in a message that also holds a_b and the 32-character
        // name a_b_c_..._p_, so made symbols can collide with them. A character a symbol cannot
        // hold becomes _, a long name is cut to 32 characters, and a symbol that starts with a
        // digit or equals a keyword gets a leading _.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("blanks and parentheses") << "Wheel speed (front)"
                                                << "Wheel_speed__front_";
        // a-b becomes a_b, which the first signal already uses, so _2 is appended.
        QTest::newRow("taken by the other signal") << "a-b"
                                                   << "a_b_2";
        QTest::newRow("beyond 32 characters") << "Coolant_Temperature_Sensor_1_Raw_Value"
                                              << "Coolant_Temperature_Sensor_1_Raw";
        QTest::newRow("a number") << "42"
                                  << "_42";
        QTest::newRow("a keyword") << "BO_"
                                   << "_BO_";
        // The blanks become _ and the cut to 32 characters gives the third signal's name. So the
        // symbol is cut to 30 characters, a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_, and then _2 is appended.
        QTest::newRow("beyond 32 and taken") << "a_b c d e f g h i j k l m n o p q r"
                                             << "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o__2";
    }
    void madeSymbols()
    {
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        TPoolPhyvalDetail db;
        auto* message = new TCANdataID(0x123, false, QStringLiteral("Body control (left)"));
        message->insert(candbfixture::signal(QStringLiteral("a_b"), 0, 0, 8, BS_UINT));
        TCANdataDetail* signal = candbfixture::signal(name, 1, 0, 8, BS_UINT);
        signal->setComment(QStringLiteral("typed"));
        message->insert(signal);
        message->insert(candbfixture::signal(QStringLiteral("a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p_"), 2, 0, 8, BS_UINT));
        db.insert(message);
        QString const text = TPoolPhyvalDetail::dbcText(db.values(TPoolPhyvalDetail::FND_ALL));
        // The message name, with its blanks and parentheses, gets a made symbol too.
        QVERIFY2(text.contains("\nBO_ 291 Body_control__left_: 8 ZELTR\n"), qPrintable(text));
        QVERIFY2(text.contains(" SG_ " + symbol + " : 8|8@1+"), qPrintable(text));
        // The comment line names the signal by its made symbol.
        QVERIFY(text.contains("CM_ SG_ 291 " + symbol + " \"typed\";"));
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QCOMPARE(reimport(db, back, dir), QStringList());
        TCANdataID const* again = back.findByCANid(0x123, false);
        QCOMPARE(again->getName(), message->getName());
        // The reimport gives back the typed names, not the symbols.
        QCOMPARE(::names(again), ::names(message));
        QCOMPARE(again->at(1)->getComment(), QStringLiteral("typed"));
    }

    // Names that read as numbers (typed in the editor or the workbook, or
    // kept in a stored database) get a symbol made from them, one of its own
    // in the message, wherever a line names the message or the signal; the
    // export reads back whole with every name.
    void namesReadingAsNumbers_data()
    {
        // A name that would read as a number gets a leading _. A decimal point, like any character
        // a symbol cannot hold, becomes _.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("hexadecimal") << "0x100"
                                     << "_0x100";
        QTest::newRow("exponent") << "1e3"
                                  << "_1e3";
        QTest::newRow("hexadecimal, then a letter") << "0x1G"
                                                    << "_0x1G";
        QTest::newRow("one digit") << "1"
                                   << "_1";
        QTest::newRow("decimal point") << "1.5"
                                       << "_1_5";
        QTest::newRow("digit, then letters") << "2ndGear"
                                             << "_2ndGear";
    }
    void namesReadingAsNumbers()
    {
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        TPoolPhyvalDetail db;
        auto* message = new TCANdataID(0x100, false, name);
        message->setComment(QStringLiteral("message typed"));
        // A signal named as the symbol made from the name: that symbol is
        // taken in the message.
        message->insert(candbfixture::signal(symbol, 0, 0, 8, BS_UINT));
        TCANdataDetail* sel = candbfixture::signal(name, 1, 0, 8, BS_UINT);
        sel->setDataDetailType(NS_UTLib::DDT_SWITCH);
        sel->setMswID(1);
        sel->setComment(QStringLiteral("switch typed"));
        sel->setTextDisplay(candbfixture::enumDisplay({{1, "one"}}, "?"));
        message->insert(sel);
        TCANdataDetail* target = candbfixture::signal(QStringLiteral("7"), 4, 0, 32, BS_FLOAT32);
        target->setDataDetailType(NS_UTLib::DDT_TARGET);
        target->setMswID(1);
        target->setMswCondition(QList<QPair<int, int>>{{1, 1}});
        message->insert(target);
        message->syncMultiplexerRelationship();
        db.insert(message);

        QString const text = TPoolPhyvalDetail::dbcText(db.values(TPoolPhyvalDetail::FND_ALL));
        // The first signal already uses the made symbol, so the switch gets _2 appended: for
        // 0x100, the first signal is _0x100 and the switch _0x100_2.
        QString const selSymbol = symbol + QStringLiteral("_2");
        // Every line that names the switch uses its symbol, the target 7 becomes _7, and the
        // long-name attributes carry the typed names.
        for (QString const& line :
             {"\nBO_ 256 " + symbol + ": 8 ZELTR\n", " SG_ " + symbol + " : 0|8@1+", " SG_ " + selSymbol + " M: 8|8@1+",
              QStringLiteral(" SG_ _7 m1: 32|32@1+"), "\nCM_ SG_ 256 " + selSymbol + " \"switch typed\";\n",
              "\nVAL_ 256 " + selSymbol + " 1 \"one\" ;\n", QStringLiteral("\nSIG_VALTYPE_ 256 _7: 1;\n"),
              "\nSG_MUL_VAL_ 256 _7 " + selSymbol + " 1-1;\n",
              "\nBA_ \"SystemMessageLongSymbol\" BO_ 256 \"" + name + "\";\n",
              "\nBA_ \"SystemSignalLongSymbol\" SG_ 256 " + selSymbol + " \"" + name + "\";\n"})
            QVERIFY2(text.contains(line), qPrintable(line + "\nnot in\n" + text));

        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QCOMPARE(reimport(db, back, dir), QStringList());
        QCOMPARE(back.count(), 1);
        TCANdataID const* again = back.findByCANid(0x100, false);
        QVERIFY(again);
        QCOMPARE(again->getName(), name);
        QCOMPARE(again->getComment(), QStringLiteral("message typed"));
        QCOMPARE(::names(again), (QStringList{symbol, name, "7"}));
        TCANdataDetail const* selAgain = again->at(1);
        QCOMPARE(selAgain->getComment(), QStringLiteral("switch typed"));
        QCOMPARE(selAgain->getDispType(), 3);
        QCOMPARE(again->at(2)->getBsNumType(), BS_FLOAT32);
        QCOMPARE(again->at(2)->getDataDetailType(), NS_UTLib::DDT_TARGET);
        // The switch is the second byte, so a second byte of 01 activates the target and 02 does
        // not.
        QVERIFY(again->at(2)->shouldActvForMswCondition(QByteArray::fromHex("0001")));
        QVERIFY(!again->at(2)->shouldActvForMswCondition(QByteArray::fromHex("0002")));
    }

    // Value descriptions and comments with escaped quotes and backslashes
    // (a public file's "Darstellung \"/----\"") are written back as the
    // file has them and read back as the same texts.
    void escapedQuotesWrittenAsRead()
    {
        TPoolPhyvalDetail db;
        QCOMPARE(importInto(db, fixture("value_text_escaped_quotes.dbc")), QStringList());
        TCANdataID const* message = db.findByCANid(512, false);
        QCOMPARE(message->getComment(), QStringLiteral("Kombi \"Anzeige\" unter C:\\Daten"));
        QCOMPARE(message->at(0)->getComment(), QStringLiteral("Strich \"/----\" oder \\\\ Teiler"));
        // Lists an enumeration's texts for keys 0 up to the entry count, which matches the
        // fixture's consecutive keys from 0.
        auto texts = [](TCANdataDetail const* signal) {
            QStringList out;
            auto const& entries =
                static_cast<NS_UTLib::TTextDisplay_enum const*>(signal->getTextDisplay())->getEnumProperty().entries;
            for (long long key = 0; key < entries.size(); ++key)
                out << entries.value(key)->text;
            return out;
        };
        QCOMPARE(texts(message->at(0)),
                 (QStringList{"Darstellung \"/----\"", "Darstellung \"-/--\"", "Darstellung \"--/-\""}));
        QCOMPARE(texts(message->at(1)), (QStringList{"C:\\Daten", "\\\\\\\\server\\ablage"}));

        QFile file(fixture("value_text_escaped_quotes.dbc"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray const written = file.readAll();
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QByteArray bytes;
        QCOMPARE(reimport(db, back, dir, &bytes), QStringList());
        // Each CM_ and VAL_ line of the fixture must appear whole, on a line of its own, in the
        // export.
        for (QByteArray const& line : written.split('\n'))
            if (line.startsWith("CM_") || line.startsWith("VAL_"))
                QVERIFY2(bytes.contains("\n" + line + "\n"), line.constData());
        TCANdataID const* again = back.findByCANid(512, false);
        QCOMPARE(again->getComment(), message->getComment());
        QCOMPARE(again->at(0)->getComment(), message->at(0)->getComment());
        QCOMPARE(texts(again->at(0)), texts(message->at(0)));
        QCOMPARE(texts(again->at(1)), texts(message->at(1)));
    }

    // Quotes and backslashes typed into any text the export puts between
    // quotes (comments, value descriptions, units, long names) read back as
    // typed; a text that ends with a backslash gains a blank after it, so
    // that the backslash does not escape the closing quote.
    void typedQuotesAndBackslashes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("read");
        QTest::newRow("quotes") << "say \"hi\""
                                << "say \"hi\"";
        QTest::newRow("a quote alone") << "\""
                                       << "\"";
        QTest::newRow("backslash") << "C:\\data"
                                   << "C:\\data";
        QTest::newRow("backslash before a quote") << "a\\\"b"
                                                  << "a\\\"b";
        QTest::newRow("two backslashes") << "\\\\server"
                                         << "\\\\server";
        QTest::newRow("backslash at the end") << "C:\\"
                                              << "C:\\ ";
    }
    void typedQuotesAndBackslashes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, read);
        TPoolPhyvalDetail db;
        // The typed text goes into the message name, comment, signal name, unit and a value
        // description, each of which the export writes between quotes.
        auto* message = new TCANdataID(0x10, false, "m " + typed);
        message->setComment(typed);
        TCANdataDetail* signal = candbfixture::signal("s " + typed, 0, 0, 8, BS_UINT);
        signal->setComment(typed);
        signal->setUnit(typed);
        signal->setTextDisplay(candbfixture::enumDisplay({{3, typed}}, "?"));
        message->insert(signal);
        // A signal and a message follow the typed ones. If a backslash or quote ended a string at
        // the wrong place, they would not come back, so their presence shows each string was
        // closed.
        message->insert(candbfixture::signal(QStringLiteral("after"), 1, 0, 8, BS_UINT));
        db.insert(message);
        db.insert(new TCANdataID(0x20, false, QStringLiteral("next")));
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QCOMPARE(reimport(db, back, dir), QStringList());
        QCOMPARE(back.count(), 2);
        TCANdataID const* again = back.findByCANid(0x10, false);
        QCOMPARE(again->getName(), "m " + read);
        QCOMPARE(again->getComment(), read);
        QCOMPARE(::names(again), (QStringList{"s " + read, "after"}));
        TCANdataDetail const* s = again->at(0);
        QCOMPARE(s->getComment(), read);
        QCOMPARE(s->getUnit(), read);
        QCOMPARE(static_cast<NS_UTLib::TTextDisplay_enum const*>(s->getTextDisplay())
                     ->getEnumProperty()
                     .entries.value(3)
                     ->text,
                 read);
    }

    // The database keeps no nodes: an import of a file that names nodes
    // other than the one an export writes says so once, first, in what it
    // returns and shows; a file that names none, as an export of ours, says
    // nothing.
    void nodesNotKept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("note");
        QString const sg = QStringLiteral(" SG_ S : 0|8@1+ (1,0) [0|1] \"\" ");
        QString const tail = QStringLiteral(", which the database does not keep:\na DBC export names ZELTR as the "
                                            "sender of every message and the receiver of every signal");
        QTest::newRow("node list") << "BU_: ECU GW\nBO_ 1 A: 8 Vector__XXX\n" + sg + "Vector__XXX\n"
                                   << "the file names 2 node(s) (ECU, GW)" + tail;
        QTest::newRow("sender") << "BU_:\nBO_ 1 A: 8 ECU\n" + sg + "Vector__XXX\n"
                                << "the file names 1 node(s) (ECU)" + tail;
        QTest::newRow("receivers") << "BU_:\nBO_ 1 A: 8 Vector__XXX\n" + sg + "GW,Dash\n"
                                   << "the file names 2 node(s) (GW, Dash)" + tail;
        // Ten nodes besides ZELTR are named; the note lists the first eight, followed by "...".
        QTest::newRow("many") << "BU_: N1 N2 N3 N4 N5 N6 N7 N8 N9 N10 ZELTR\nBO_ 1 A: 8 ZELTR\n" + sg + "ZELTR\n"
                              << "the file names 10 node(s) (N1, N2, N3, N4, N5, N6, N7, "
                                 "N8, ...)" +
                                     tail;
        // Vector__XXX stands for no node, so it gives no note.
        QTest::newRow("none") << "BU_:\nBO_ 1 A: 8 Vector__XXX\n" + sg + "Vector__XXX\n" << QString();
        QTest::newRow("ours") << "BU_:ZELTR\nBO_ 1 A: 8 ZELTR\n" + sg + "ZELTR\n" << QString();
        // No message came in, so no note is given.
        QTest::newRow("no message") << QStringLiteral("BU_: ECU GW\n") << QString();
    }
    void nodesNotKept()
    {
        QFETCH(QString, text);
        QFETCH(QString, note);
        TMsgCatcher catcher;
        QTemporaryDir dir;
        TPoolPhyvalDetail db;
        QString const path = writeText(dir, "nodes.dbc", ("VERSION \"\"\n\nNS_ :\n\nBS_:\n\n" + text).toUtf8());
        QStringList const warnings = db.loadAsDBCFormat(path);
        // The note is the whole warning list, and the catcher shows it under the import summary.
        QCOMPARE(warnings, note.isEmpty() ? QStringList() : QStringList{note});
        if (note.isEmpty()) {
            QVERIFY(catcher.all.isEmpty());
        } else {
            QCOMPARE(catcher.all, QStringList("1 message(s) imported from " + QDir::toNativeSeparators(path) +
                                              "; these lines were skipped or changed:\n" + note));
        }
        // There is nothing to export again when the file held no message.
        if (db.count() == 0)
            return;
        TPoolPhyvalDetail back;
        QCOMPARE(reimport(db, back, dir), QStringList());
        QCOMPARE(back.count(), 1);
    }

    // A message's cycle time is its period: read from the attribute, or
    // from its default where a message has none, and written back, so that
    // an export of an import keeps every one.
    void cycleTimes()
    {
        TMsgCatcher quiet;
        TPoolPhyvalDetail db;
        QStringList const warnings = db.loadAsDBCFormat(fixture("attributes_not_kept.dbc"));
        QCOMPARE(lineWarnings(warnings), QStringList());
        QCOMPARE(db.findByCANid(0x100, false)->getPeriod(), 10);
        QCOMPARE(db.findByCANid(0x0CF004FE, true)->getPeriod(), 20);
        // 0x200 takes the default cycle time, 100, and must keep it through export and import.
        QCOMPARE(db.findByCANid(0x200, false)->getPeriod(), 100);
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QByteArray bytes;
        QCOMPARE(reimport(db, back, dir, &bytes), QStringList());
        QVERIFY(bytes.contains("BA_ \"GenMsgCycleTime\" BO_ 256 10;\n"));
        QVERIFY(bytes.contains("BA_ \"GenMsgCycleTime\" BO_ 2364540158 20;\n"));
        QCOMPARE(back.findByCANid(0x100, false)->getPeriod(), 10);
        QCOMPARE(back.findByCANid(0x0CF004FE, true)->getPeriod(), 20);
        QCOMPARE(back.findByCANid(0x200, false)->getPeriod(), 100);
    }

    // A cycle time that is no number of milliseconds is said at its line
    // and gives the period 0; so does a default of that kind.
    void cycleTimesNotNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("warnings");
        QString const message = QStringLiteral("BO_ 1 A: 8 Vector__XXX\n");
        QString const tail =
            QStringLiteral(", which is no number of milliseconds from 0 to 2147483647; its period is 0");
        QTest::newRow("negative") << message + "BA_ \"GenMsgCycleTime\" BO_ 1 -5;\n"
                                  << QStringList{"DBC file<10,1>:message [A] has the cycle time -5" + tail};
        QTest::newRow("text") << message + "BA_ \"GenMsgCycleTime\" BO_ 1 \"fast\";\n"
                              << QStringList{"DBC file<10,1>:message [A] has the cycle time \"fast\"" + tail};
        // 1e10 is above the 2147483647 limit.
        QTest::newRow("too large") << message + "BA_ \"GenMsgCycleTime\" BO_ 1 1e10;\n"
                                   << QStringList{"DBC file<10,1>:message [A] has the cycle time 1e10" + tail};
        QTest::newRow("default") << message + "BA_DEF_DEF_ \"GenMsgCycleTime\" \"x\";\n"
                                 << QStringList{"DBC file<10,1>:the default cycle time \"x\" is no number of "
                                                "milliseconds from 0 to 2147483647; messages without a cycle time of "
                                                "their own have period 0"};
        // DBC numbers are decimal.
        QTest::newRow("hexadecimal") << message + "BA_ \"GenMsgCycleTime\" BO_ 1 0x64;\n"
                                     << QStringList{"DBC file<10,1>:message [A] has the cycle time 0x64" + tail};
        QTest::newRow("hexadecimal default")
            << message + "BA_DEF_DEF_ \"GenMsgCycleTime\" 0X64;\n"
            << QStringList{"DBC file<10,1>:the default cycle time 0X64 is no number of milliseconds from 0 to "
                           "2147483647; messages without a cycle time of their own have period 0"};
        // A text is quoted as the file writes it.
        QTest::newRow("text with an escaped quote")
            << message + "BA_ \"GenMsgCycleTime\" BO_ 1 \"fa\\\"st\";\n"
            << QStringList{"DBC file<10,1>:message [A] has the cycle time \"fa\\\"st\"" + tail};
    }
    void cycleTimesNotNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, warnings);
        TMsgCatcher quiet;
        QTemporaryDir dir;
        TPoolPhyvalDetail db;
        QCOMPARE(db.loadAsDBCFormat(writeText(dir, "cycle.dbc", dbcFile(text))), warnings);
        // In every row, message 1 ends up with period 0.
        QCOMPARE(db.findByCANid(1, false)->getPeriod(), 0);
    }

    // The attributes and statements the database does not keep are named
    // once, with how many, after the note on nodes and before the lines,
    // when a message came in; what the import keeps, what stands in strings
    // and comments, and an export of ours give no note.
    void droppedNote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("notes");
        QString const message =
            QStringLiteral("BO_ 1 A: 8 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" Vector__XXX\n");
        QString const tail = QStringLiteral("\na DBC export writes none of them");
        // GenMsgSendType counts 2 for its two values, and its BA_DEF_ line is not counted. The
        // DBName value counts too, although it shares a line with another statement.
        QTest::newRow("attributes")
            << message +
                   "BA_DEF_ BO_ \"GenMsgSendType\" STRING;\nBA_ \"GenMsgSendType\" BO_ 1 \"Cyclic\";\n"
                   "BA_ \"GenSigStartValue\" SG_ 1 S 3;\nBA_ \"DBName\" \"x\";BA_ \"GenMsgSendType\" BO_ 1 \"x\";\n"
            << QStringList{"the file gives values of 3 attribute(s) that the database does not keep: "
                           "GenMsgSendType (2), GenSigStartValue (1), DBName (1)" +
                           tail};
        // Comments on messages and signals, and signal value descriptions, are kept and not
        // counted. The network and node comments count as 2 under CM_.
        QTest::newRow("statements")
            << "VAL_TABLE_ T 1 \"a\" ;\nVAL_TABLE_ U 1 \"b\" ;\n" + message +
                   "BO_TX_BU_ 1 : ECU,GW;\nEV_ V: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;\n"
                   "CM_ \"net\";\nCM_ BU_ ECU \"node\";\nCM_ BO_ 1 \"kept\";\nCM_ SG_ 1 S \"kept\";\n"
                   "VAL_ V 0 \"off\" ;\nVAL_ 1 S 0 \"kept\" ;\nSIG_GROUP_ 1 G 1 : S;\n"
            << QStringList{"the file holds 6 kind(s) of statement that the database does not keep: value tables "
                           "VAL_TABLE_ (2), further senders BO_TX_BU_ (1), environment variables EV_ (1), comments on "
                           "the network, nodes or environment variables CM_ (2), value descriptions of environment "
                           "variables VAL_ (1), signal groups SIG_GROUP_ (1)" +
                           tail};
        QTest::newRow("both, after the nodes")
            << "BU_: ECU\nVAL_TABLE_ T 1 \"a\" ;\n" + message + "BA_ \"GenSigStartValue\" SG_ 1 S 3;\n"
            << QStringList{"the file names 1 node(s) (ECU), which the database does not keep:\na DBC export names "
                           "ZELTR as the sender of every message and the receiver of every signal",
                           "the file gives values of 1 attribute(s) that the database does not keep: "
                           "GenSigStartValue (1)\nthe file holds 1 kind(s) of statement that the database does not "
                           "keep: value tables VAL_TABLE_ (1)" +
                               tail};
        QString many;
        for (int i = 1; i <= 9; ++i)
            many += QStringLiteral("BA_ \"A%1\" BO_ 1 %1;\n").arg(i);
        // Nine attributes: the note lists the first eight, followed by "...".
        QTest::newRow("many") << message + many
                              << QStringList{"the file gives values of 9 attribute(s) that the database does not "
                                             "keep: A1 (1), A2 (1), A3 (1), A4 (1), A5 (1), A6 (1), A7 (1), A8 (1), "
                                             "..." +
                                             tail};
        // Cycle times and long-name attributes are kept, so they give no note.
        QTest::newRow("kept")
            << message + "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 100;\nBA_DEF_DEF_ \"GenMsgCycleTime\" 0;\n"
                         "BA_ \"GenMsgCycleTime\" BO_ 1 10;\nBA_ \"SystemMessageLongSymbol\" BO_ 1 \"Long A\";\n"
                         "BA_ \"SystemSignalLongSymbol\" SG_ 1 S \"Long S\";\n"
            << QStringList();
        // Statement-like text inside a comment string, or after //, is not counted.
        QTest::newRow("in strings and comments")
            << message + "CM_ BO_ 1 \"one \\\"line\\\";\nBA_ \\\"X\\\" BO_ 1 2;\nVAL_TABLE_ T 1 \\\"a\\\" ;\";\n"
                         "// BA_ \"Y\" BO_ 1 2;\n  // VAL_TABLE_ T 1 \"a\" ;\n"
            << QStringList();
        QTest::newRow("no message") << QStringLiteral("VAL_TABLE_ T 1 \"a\" ;\nBA_ \"DBName\" \"x\";\n")
                                    << QStringList();
    }
    void droppedNote()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, notes);
        TMsgCatcher catcher;
        QTemporaryDir dir;
        TPoolPhyvalDetail db;
        QString const path = writeText(dir, "dropped.dbc", dbcFile(text));
        QCOMPARE(db.loadAsDBCFormat(path), notes);
        if (notes.isEmpty())
            QVERIFY(catcher.all.isEmpty());
        else
            QCOMPARE(catcher.all, QStringList("1 message(s) imported from " + QDir::toNativeSeparators(path) +
                                              "; these lines were skipped or changed:\n" + notes.join('\n')));
    }

    // The SPN attribute is kept where the caller takes the numbers (the
    // J1939 database's import), and named where it does not.
    void spnKeptForTheNumbers()
    {
        TMsgCatcher quiet;
        QTemporaryDir dir;
        QString const path = writeText(dir, "spn.dbc",
                                       dbcFile("BO_ 2364540158 A: 8 Vector__XXX\n"
                                               " SG_ S : 0|8@1+ (1,0) [0|1] \"\" Vector__XXX\n"
                                               "BA_ \"SPN\" SG_ 2364540158 S 190;\n"));
        TPoolPhyvalDetail numbered;
        QHash<TCANdataDetail const*, int> spns;
        QCOMPARE(numbered.loadAsDBCFormat(path, &spns), QStringList());
        // With the map given, the SPN value 190 is taken for signal S and no note is given.
        QCOMPARE(spns.values(), QList<int>{190});
        TPoolPhyvalDetail plain;
        QCOMPARE(plain.loadAsDBCFormat(path),
                 QStringList{"the file gives values of 1 attribute(s) that the database does not keep: SPN (1)"
                             "\na DBC export writes none of them"});
    }

    // What an export over the file would lose, in one line: the VERSION
    // text, the nodes, the values of attributes and the statements the
    // database does not keep, with how many; nothing when a file holds
    // none of them or gave no message.
    void dbcNotKept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QString const head = QStringLiteral("NS_ :\n\nBS_:\n\nBU_: ECU GW ZELTR Vector__XXX\nVAL_TABLE_ T 1 \"a\" ;\n");
        QString const message = QStringLiteral("BO_ 1 A: 8 ECU\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" GW\n");
        QString const tail = QStringLiteral("VAL_TABLE_ U 1 \"b\" ;\nCM_ \"net\";\nCM_ BO_ 1 \"kept\";\n"
                                            "BA_ \"GenMsgSendType\" BO_ 1 \"Cyclic\";\nBA_ \"DBName\" \"x\";\n"
                                            "BA_ \"GenMsgCycleTime\" BO_ 1 10;\n");
        // This row counts the VERSION text and the nodes ECU and GW; ZELTR and Vector__XXX are not
        // counted. It counts two attribute values, GenMsgSendType and DBName, but not the kept
        // cycle time. It counts three statements: two VAL_TABLE_ and the network CM_.
        QTest::newRow("all of it") << "VERSION \"7.1\"\n" + head + message + tail
                                   << "the VERSION text \"7.1\", 2 node(s) (ECU, GW), 2 attribute value(s), 3 other "
                                      "statement(s) (VAL_TABLE_, CM_)";
        QTest::newRow("nothing of it") << QString::fromUtf8(
                                              dbcFile("BO_ 1 A: 8 ZELTR\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" Vector__XXX\n"
                                                      "BA_ \"GenMsgCycleTime\" BO_ 1 10;\n"))
                                       << "";
        // The identifier 1073741825 gives no message, so the line stays empty although the file
        // holds everything else.
        QTest::newRow("no message came in")
            << "VERSION \"7.1\"\n" + head + "BO_ 1073741825 A: 8 ECU\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" GW\n" + tail
            << "";
    }
    void dbcNotKept()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        TMsgCatcher quiet;
        QTemporaryDir dir;
        TPoolPhyvalDetail db;
        db.loadAsDBCFormat(writeText(dir, "lost.dbc", text.toUtf8()));
        QCOMPARE(db.dbcNotKept(), line);
    }

    // An export of ours, with periods, long names and nodes of its own,
    // reads back without a note.
    void oursGivesNoNote()
    {
        TMsgCatcher quiet;
        TPoolPhyvalDetail db;
        candbfixture::fill(db);
        // Names with blanks need made symbols and long-name attributes, and the period needs a
        // cycle-time attribute; none of these may give a note on reimport.
        auto* named = new TCANdataID(0x301, false, QStringLiteral("a name with blanks"));
        named->setPeriod(250);
        named->insert(candbfixture::signal(QStringLiteral("a signal with blanks"), 0, 0, 8, BS_UINT));
        db.insert(named);
        QTemporaryDir dir;
        TPoolPhyvalDetail back;
        QCOMPARE(reimport(db, back, dir), QStringList());
        QCOMPARE(back.findByCANid(0x301, false)->getPeriod(), 250);
    }

    // An import of a model the caller parsed gives the periods, warnings
    // and notes of an import of the file.
    void modelImportAsFileImport()
    {
        TMsgCatcher quiet;
        QString const path = fixture("attributes_not_kept.dbc");
        TPoolPhyvalDetail fromFile;
        QStringList const warnings = fromFile.loadAsDBCFormat(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        TPoolPhyvalDetail fromModel;
        // decodeDbcBytes turns the file's bytes into text for the parser, and the two warning
        // lists must then match exactly.
        QCOMPARE(
            fromModel.loadAsDBCFormat(NS_Nuvarix::TDBCParser().process(NS_Nuvarix::decodeDbcBytes(file.readAll()))),
            warnings);
        QVERIFY(hasWarning(warnings, QStringLiteral("GenMsgSendType (2)")));
        QCOMPARE(fromModel.findByCANid(0x100, false)->getPeriod(), 10);
        QCOMPARE(fromModel.findByCANid(0x0CF004FE, true)->getPeriod(), 20);
        QCOMPARE(fromModel.findByCANid(0x200, false)->getPeriod(), 100);
    }

    // Statements that do not read are warned of as such, and neither count
    // in the note nor give a cycle time.
    void statementsThatDoNotReadAreNotNoted()
    {
        TMsgCatcher quiet;
        QTemporaryDir dir;
        TPoolPhyvalDetail db;
        QString const text = QStringLiteral("BO_ 1 A: 8 Vector__XXX\n SG_ S : 0|8@1+ (1,0) [0|1] \"\" Vector__XXX\n"
                                            "CM_ \"net\";\nCM_ 1 \"no object\";\nCM_ \"no end\"\n"
                                            "BA_ \"GenMsgSendType\" BO_ 1;\nBA_ \"GenMsgCycleTime\" BO_ 1 ;\n");
        QCOMPARE(db.loadAsDBCFormat(writeText(dir, "unread.dbc", dbcFile(text))),
                 QStringList({"the file holds 1 kind(s) of statement that the database does not keep: comments on "
                              "the network, nodes or environment variables CM_ (1)\na DBC export writes none of them",
                              "DBC file<12,5>:cbd file syntax error!", "DBC file<14,1>:cbd file syntax error!",
                              "DBC file<14,27>:cbd file syntax error!", "DBC file<15,29>:cbd file syntax error!"}));
        QCOMPARE(db.findByCANid(1, false)->getPeriod(), 0);
    }

    void failures()
    {
        TMsgCatcher catcher;
        QTemporaryDir dir;
        TPoolPhyvalDetail db;
        db.insert(new TCANdataID(5, false, QStringLiteral("keep")));
        QString const missing = dir.filePath("none.dbc");
        // A missing file gives one warning with its path, and a file that does not parse gives one
        // syntax warning with its position. Both are shown as errors, and neither touches the
        // message already held.
        QCOMPARE(db.loadAsDBCFormat(missing), QStringList{"CAN NOT OPEN DBCFILE:" + missing});
        QStringList const syntax = db.loadAsDBCFormat(writeText(dir, "bad.dbc", "\n\n: x"));
        QCOMPARE(syntax, QStringList{"<3,1>cbd file syntax error!"});
        QCOMPARE(db.count(), 1);
        QCOMPARE(catcher.errors.size(), 2);
    }

    void overwrite()
    {
        TPoolPhyvalDetail db;
        db.insert(new TCANdataID(1, false, QStringLiteral("a")));
        db.insert(new TCANdataID(2, false, QStringLiteral("b")));
        QString const text = QString::fromUtf8(dbcOf("BO_ 1 A: 8 X\n SG_ s : 0|8@1+ (1,0) [0|1] \"\" X\n"
                                                     "BO_ 2 B: 8 X\nBO_ 3 C: 8 X\n"));
        QHash<TCANdataDetail const*, int> spns;
        int asked = 0;
        // Makes a modal callback that counts the call and clicks the button with the given text.
        auto press = [&asked](QString const& text) {
            return [text, &asked](QWidget* dialog) {
                ++asked;
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == text)
                        return button->click();
            };
        };
        // Messages 1 and 2 already exist. The first question is answered Yes, so message 1 is
        // replaced; the second is answered Cancel, which ends the import, so message 2 keeps its
        // old name and message 3 never comes in.
        onEachModal({press("Yes"), press("Cancel")});
        QStringList const warnings = lineWarnings(db.loadAsDBCFormat(NS_Nuvarix::TDBCParser().process(text), &spns));
        QCOMPARE(asked, 2);
        QCOMPARE(warnings, QStringList{"operate is cancelled by user"});
        QCOMPARE(db.findByCANid(1, false)->getName(), QStringLiteral("A"));
        QCOMPARE(db.findByCANid(2, false)->getName(), QStringLiteral("b"));
        QVERIFY(!db.exists(3, false));
        // The map names the signal the document holds.
        QCOMPARE(spns.size(), 1);
        QCOMPARE(spns.keys().first(), db.findByCANid(1, false)->at(0));
    }
};

// main runs each private slot in order; the included moc file compiles the meta-object of the test
// class.
QTEST_MAIN(TstCandbDbc)
#include "tst_candbdbc.moc"
