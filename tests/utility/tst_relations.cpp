/*
 * Checks the comparison objects that TMathRelation::instance hands out and the value formatters
 * that TNumValDisplay::instance hands out. Each *_data slot fills a table, and QtTest runs the
 * slot of the same name once per row. The relation rows compare two signed 64-bit operands. The
 * factory tests map integer codes to shared objects in the order of the description list, with a
 * fallback for codes out of range. The display rows pair a mode, a value and a text with the
 * expected output string.
 */
#include <quillon/relations.h>

#include <QtTest>

using namespace NS_UTLib;

class TestRelations : public QObject
{
    Q_OBJECT

private slots:
    // Codes 0 to 4 stand for <, <=, ==, > and >=, the order that relationFactoryAndList checks.
    // The rows probe the boundaries: equal operands, -1 against 0 so the sign must count, and both
    // ends of the 64-bit range.
    void relations_data()
    {
        QTest::addColumn<int>("relation");
        QTest::addColumn<qlonglong>("a");
        QTest::addColumn<qlonglong>("b");
        QTest::addColumn<bool>("holds");
        QTest::newRow("< signed") << 0 << -1LL << 0LL << true;
        QTest::newRow("< equal") << 0 << 0LL << 0LL << false;
        QTest::newRow("< a first") << 0 << 2LL << 1LL << false;
        QTest::newRow("<= equal") << 1 << 0LL << 0LL << true;
        QTest::newRow("<= greater") << 1 << 1LL << 0LL << false;
        QTest::newRow("== extremes") << 2 << LLONG_MIN << LLONG_MIN << true;
        QTest::newRow("== differ") << 2 << -1LL << 1LL << false;
        QTest::newRow("> signed") << 3 << 0LL << -1LL << true;
        QTest::newRow("> equal") << 3 << 5LL << 5LL << false;
        QTest::newRow(">= equal") << 4 << 5LL << 5LL << true;
        // LLONG_MIN against LLONG_MAX is the widest gap the type allows, and >= must still come
        // out false.
        QTest::newRow(">= smaller") << 4 << LLONG_MIN << LLONG_MAX << false;
    }
    void relations()
    {
        QFETCH(int, relation);
        QFETCH(qlonglong, a);
        QFETCH(qlonglong, b);
        QFETCH(bool, holds);
        // type() must report the same code that selected the instance, so code and object map both
        // ways.
        TMathRelation* r = TMathRelation::instance(static_cast<EMathRelation>(relation));
        QCOMPARE(int(r->type()), relation);
        QCOMPARE(r->eval(a, b), holds);
    }

    void relationFactoryAndList()
    {
        // The description list order is the code order, so at(code) must equal the description of
        // instance(code), as the loop below checks.
        QCOMPARE(TMathRelation::listOfDescriptionOrdered(), (QStringList{"<", "<=", "==", ">", ">="}));
        for (int relation = 0; relation < 5; ++relation)
            QCOMPARE(TMathRelation::instance(static_cast<EMathRelation>(relation))->description(),
                     TMathRelation::listOfDescriptionOrdered().at(relation));
        // Pointers are compared, so instance returns a shared object per relation; codes 7 and -1
        // both fall back to the >= singleton.
        QCOMPARE(TMathRelation::instance(static_cast<EMathRelation>(7)), N_MathRelation::TMrGTE::instance());
        QCOMPARE(TMathRelation::instance(static_cast<EMathRelation>(-1)), N_MathRelation::TMrGTE::instance());
        QCOMPARE(TMathRelation::instance(MR_EQ), N_MathRelation::TMrEQ::instance());
    }

    // Mode 0 shows only the number, 1 only the text, and 2 shows "< value > text". The type column
    // is the mode the display reports, and the out-of-range mode 5 reports 2.
    void displays_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("type");
        QTest::newRow("number only") << 0 << -42LL << "on"
                                     << "-42" << 0;
        QTest::newRow("text only") << 1 << 5LL << "on"
                                   << "on" << 1;
        QTest::newRow("both") << 2 << 5LL << "on"
                              << "< 5 > on" << 2;
        // An empty text still leaves the space after ">", so the value part is written whole
        // before the text.
        QTest::newRow("both, empty text") << 2 << -3LL << ""
                                          << "< -3 > " << 2;
        // The text's "%1 %2" survives as written: the value is not placed into markers inside the
        // text.
        QTest::newRow("both, text with a place marker") << 2 << 1LL << "%1 %2"
                                                        << "< 1 > %1 %2" << 2;
        QTest::newRow("unknown mode is both") << 5 << 5LL << "on"
                                              << "< 5 > on" << 2;
    }
    void displays()
    {
        QFETCH(int, mode);
        QFETCH(qlonglong, value);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, type);
        TNumValDisplay* d = TNumValDisplay::instance(static_cast<ENumValDisplay>(mode));
        QCOMPARE(int(d->type()), type);
        QCOMPARE(d->display(value, text), shown);
    }

    // Like the relation list, the descriptions follow the modes 0, 1, 2.
    void displayList()
    {
        QCOMPARE(TNumValDisplay::listOfDescriptionOrdered(),
                 (QStringList{"display numval only", "display text only", "display numval and text"}));
    }
};

QTEST_APPLESS_MAIN(TestRelations)
#include "tst_relations.moc"
