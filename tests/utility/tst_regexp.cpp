/*
 * Tests the RRegExp validators: kTests maps a row's name to a function that takes a string and
 * returns acceptance, so the wholeMatch rows can pick a validator by name and compare its answer.
 * The other slots cover the digit-width rules of isBin and isHex, item counts for isByteArray, and
 * the CAN id bound check with its output value. They also pin the exact pattern texts and call
 * isFloat from several threads at once.
 */
#include <quillon/regexp.h>

#include <QtTest>

using namespace NS_UTLib;

namespace {

using Test = bool (*)(QString const&);

// Pairs the name used in the data rows with the validator it stands for; the name is compared as
// Latin-1 text.
struct NamedTest
{
    const char* name;
    Test test;
};

// The last three entries are lambdas without captures, which convert to the plain function pointer
// Test. The two CAN entries fix the format flag. ethIp uses QRegExp::exactMatch, so the whole
// string must fit the pattern.
const NamedTest kTests[] = {
    {"id", &RRegExp::isID},
    {"array", &RRegExp::isArray},
    {"float", &RRegExp::isFloat},
    {"intAll", &RRegExp::isIntAll},
    {"intAllPlus", &RRegExp::isIntAllPlus},
    {"intNormal", &RRegExp::isIntNormal},
    {"intNormalPlus", &RRegExp::isIntNormalPlus},
    {"intNormalMinus", &RRegExp::isIntNormalMinus},
    {"numberAll", &RRegExp::isNumberAll},
    {"numberNormal", &RRegExp::isNumberNormal},
    {"canId", &RRegExp::isCANid},
    {"pcode", &RRegExp::isPCode},
    {"canIdStandard", [](QString const& t) { return RRegExp::isCANidWithFormat(t, false); }},
    {"canIdExtended", [](QString const& t) { return RRegExp::isCANidWithFormat(t, true); }},
    {"ethIp", [](QString const& t) { return QRegExp(RRegExp::REG_ETH_IP()).exactMatch(t); }},
};

// Searches kTests in order and returns the first entry with that name. An unknown name yields
// nullptr, which wholeMatch's QVERIFY turns into a failed row before anything is called through
// it.
Test testNamed(QString const& name)
{
    for (auto const& entry : kTests)
        if (name == QLatin1String(entry.name))
            return entry.test;
    return nullptr;
}

} // namespace

class TestRegExp : public QObject
{
    Q_OBJECT

private slots:
    void wholeMatch_data()
    {
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");

        // Each row's tag is the test name plus the quoted text, e.g. float "1.5", which keeps tags
        // distinct across validators that share the same input.
        const auto row = [](const char* test, const char* text, bool accepted) {
            QTest::addRow("%s \"%s\"", test, text)
                << QString::fromLatin1(test) << QString::fromLatin1(text) << accepted;
        };
        row("float", "1.5", true);
        row("float", "-1.5e3", true);
        row("float", "+2E-7", true);
        row("float", "1e5", true);
        // A bare integer is not a float: REG_FLOAT needs digits on both sides of a dot, or an
        // exponent, as "1e5" shows.
        row("float", "15", false);
        row("float", "1.", false);
        row("float", ".5", false);
        row("float", "1,5", false);
        row("float", "", false);
        row("float", " 1.5", false);
        row("float", "1.5 ", false);

        row("intAll", "-12", true);
        row("intAll", "+7", true);
        row("intAll", "0x1F", true);
        row("intAll", "0XfF", true);
        row("intAll", "0b101", true);
        row("intAll", "0B1", true);
        row("intAll", "0x", false);
        row("intAll", "0b2", false);
        row("intAll", "1.0", false);
        row("intAll", "%4", false);
        // REG_INT_ALL allows 1 to 16 hex digits, so 17 digits fail and 16 pass.
        row("intAll", "0x12345678901234567", false);
        row("intAll", "0x1234567890123456", true);
        row("intAllPlus", "-12", false);
        row("intAllPlus", "+12", true);
        row("intAllPlus", "0xAb", true);

        row("intNormal", "-0", true);
        row("intNormal", "0x1", false);
        row("intNormalPlus", "+5", true);
        row("intNormalPlus", "-5", false);
        row("intNormalMinus", "-5", true);
        row("intNormalMinus", "5", false);
        row("intNormalMinus", "+5", false);

        row("numberAll", "1.5e3", true);
        row("numberAll", "0b11", true);
        row("numberAll", "-7", true);
        row("numberAll", "abc", false);
        row("numberNormal", "-7", true);
        row("numberNormal", "2.5", true);
        row("numberNormal", "0x7", false);

        row("id", "a", true);
        row("id", "a_b", true);
        row("id", "_1", true);
        row("id", "__x", true);
        // Leading underscores must be followed by a letter or digit, and an id may not start with
        // a digit.
        row("id", "_", false);
        row("id", "__", false);
        row("id", "1a", false);
        row("id", "a-b", false);

        row("array", "name[3]", true);
        row("array", "a[x y]", true);
        row("array", "name[]", false);
        row("array", "[3]", false);

        row("canId", "0x7FF", true);
        row("canId", "0x1FFFFFFF", true);
        row("canId", "0x0", true);
        row("canId", "0x800", false);
        row("canId", "0x20000000", false);
        // Here an upper-case X is rejected, while isCANidWithBoundCheck accepts "0X7F" in
        // canIdBounds.
        row("canId", "0X7FF", false);
        row("canIdStandard", "0x7FF", true);
        row("canIdStandard", "0x800", false);
        row("canIdStandard", "0X7FF", false);
        row("canIdStandard", "0x1234", false);
        row("canIdExtended", "0x1FFFFFFF", true);
        row("canIdExtended", "0x20000000", false);
        row("canIdExtended", "0x1", true);

        // Rows show that the first letter must be upper case, that five characters are required,
        // and that a second character of 4 is rejected.
        row("pcode", "P0123", true);
        row("pcode", "U3aBf", true);
        row("pcode", "P4123", false);
        row("pcode", "p0123", false);
        row("pcode", "P012", false);

        // Each part is digits with an optional plus and has no range limit, so 999 and +1 pass. A
        // minus sign or a missing fourth part fails.
        row("ethIp", "192.168.1.1", true);
        row("ethIp", "999.1.1.+1", true);
        row("ethIp", "1.1.1", false);
        row("ethIp", "1.1.1.-1", false);
    }
    void wholeMatch()
    {
        QFETCH(QString, test);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const Test function = testNamed(test);
        QVERIFY(function);
        QCOMPARE(function(text), accepted);
    }

    void widths_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("accepted");
        // For binary the width is the exact digit count. For hex it is an upper limit. A width of
        // 0, or one above 64 for binary or 16 for hex, applies no rule.
        QTest::newRow("bin exact width") << true << "0b1010" << 4 << true;
        QTest::newRow("bin too short") << true << "0b101" << 4 << false;
        QTest::newRow("bin too long") << true << "0b10101" << 4 << false;
        QTest::newRow("bin no width rule") << true << "0b101" << 0 << true;
        QTest::newRow("bin width beyond 64 is no rule") << true << "0b101" << 65 << true;
        QTest::newRow("bin not binary") << true << "0b102" << 3 << false;
        QTest::newRow("hex within width") << false << "0xFF" << 4 << true;
        QTest::newRow("hex over width") << false << "0x12345" << 4 << false;
        QTest::newRow("hex no width rule") << false << "0x12345" << 0 << true;
        QTest::newRow("hex width beyond 16 is no rule") << false << "0x12345" << 17 << true;
        QTest::newRow("hex upper X") << false << "0XaB" << 2 << true;
        // Seventeen hex digits fail even without a width rule, because the pattern itself stops at
        // 16.
        QTest::newRow("hex seventeen digits") << false << "0x12345678901234567" << 0 << false;
    }
    void widths()
    {
        QFETCH(bool, binary);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, accepted);
        QCOMPARE(binary ? RRegExp::isBin(text, width) : RRegExp::isHex(text, width), accepted);
    }

    void byteArray_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<bool>("accepted");
        // Items may be separated by spaces or tabs. Rows show that trailing blanks pass, a leading
        // blank fails, negative items fail, and empty text fails even with a minimum of zero.
        QTest::newRow("space and tab") << "1 0x2\t3" << 1 << 8 << true;
        QTest::newRow("too many items") << "1 2 3" << 1 << 2 << false;
        QTest::newRow("too few items") << "1" << 2 << 8 << false;
        QTest::newRow("leading blank") << " 1 2" << 1 << 8 << false;
        QTest::newRow("trailing blanks") << "1 2   " << 1 << 8 << true;
        QTest::newRow("binary item") << "0b11 255" << 1 << 8 << true;
        QTest::newRow("negative item") << "1 -2" << 1 << 8 << false;
        QTest::newRow("empty with zero minimum") << "" << 0 << 8 << false;
    }
    void byteArray()
    {
        QFETCH(QString, text);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(bool, accepted);
        QCOMPARE(RRegExp::isByteArray(text, min, max), accepted);
    }

    void canIdBounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<uint>("id");
        QTest::newRow("standard top") << "0x7ff" << false << true << 2047u;
        QTest::newRow("standard over") << "0x800" << false << false << 0u;
        QTest::newRow("extended top") << "0x1FFFFFFF" << true << true << 0x1FFFFFFFu;
        QTest::newRow("extended over") << "0x20000000" << true << false << 0u;
        QTest::newRow("prefix needed") << "1FFFFFFF" << true << false << 0u;
        QTest::newRow("beyond 32 bits") << "0x100000000" << true << false << 0u;
        QTest::newRow("upper X prefix") << "0X7F" << false << true << 0x7Fu;
        QTest::newRow("zero") << "0x0" << false << true << 0u;
    }
    void canIdBounds()
    {
        QFETCH(QString, text);
        QFETCH(bool, extended);
        QFETCH(bool, accepted);
        QFETCH(uint, id);
        // The sentinel shows that a rejected id leaves the output untouched. An accepted id is
        // written out, e.g. "0x7ff" gives 2047.
        quint32 out = 0xDEADBEEF;
        QCOMPARE(RRegExp::isCANidWithBoundCheck(text, extended, &out), accepted);
        QCOMPARE(out, accepted ? id : 0xDEADBEEFu);
        // Called again with no output pointer; the answer must stay the same.
        QCOMPARE(RRegExp::isCANidWithBoundCheck(text, extended, nullptr), accepted);
    }

    void canIdValid()
    {
        // Both limits are inclusive: 2047 for standard ids and 0x1FFFFFFF for extended ones.
        QVERIFY(RRegExp::isCANidValid(2047, false));
        QVERIFY(!RRegExp::isCANidValid(2048, false));
        QVERIFY(RRegExp::isCANidValid(0x1FFFFFFF, true));
        QVERIFY(!RRegExp::isCANidValid(0x20000000, true));
    }

    // Validators elsewhere install these texts; they must be exactly the
    // composed forms.
    void composedTexts()
    {
        QCOMPARE(
            RRegExp::REG_FLOAT(),
            QStringLiteral(
                R"(((\+|\-){0,1}(([0-9]{1,}\.([0-9]{1,})(((E|e)((\+|-){0,1}([0-9]{1,}))){0,1}))|([0-9]{1,}(((E|e)((\+|-){0,1}([0-9]{1,}))){1,1})))))"));
        QCOMPARE(
            RRegExp::REG_INT_ALL(),
            QStringLiteral(R"((((\-|\+){0,1}([0-9]{1,}))|(0(x|X)(([0-9]|[a-f]|[A-F]){1,16}))|(0(B|b)((0|1){1,64}))))"));
        QCOMPARE(RRegExp::REG_ARRAY(),
                 QStringLiteral(R"((((_{1,}([a-zA-Z]|[0-9]))|[a-zA-Z])(_|[a-zA-Z]|[0-9]){0,})\[(.{1,})\])"));
        QCOMPARE(
            RRegExp::REG_ETH_IP(),
            QStringLiteral(
                R"((((\+){0,1}([0-9]{1,}))\.((\+){0,1}([0-9]{1,}))\.((\+){0,1}([0-9]{1,}))\.((\+){0,1}([0-9]{1,}))))"));
        // The two arguments become the {1,8} repeat count of a group: one INT_ALL alternative
        // followed by one or more spaces or tabs.
        QCOMPARE(RRegExp::REG_BYTE_ARRAY(1, 8), QStringLiteral("((((\\+){0,1}([0-9]{1,}))|(0(x|X)(([0-9]|[a-f]|[A-F]){"
                                                               "1,16}))|(0(B|b)((0|1){1,64})))([ \t]{1,})){1,8}"));
    }

    // Each thread matches with its own compiled expression.
    void testsFromManyThreads()
    {
        // Atomic because the four threads increment it at the same time.
        std::atomic<int> wrong{0};
        QVector<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop variable changes. Adding t to i makes
            // neighbouring threads test opposite inputs in the same step.
            threads << QThread::create([&wrong, t] {
                for (int i = 0; i < 2000; ++i) {
                    const bool even = (i + t) % 2 == 0;
                    // An even step expects "1.5" to be accepted, an odd one expects "15" to be
                    // rejected. Any other answer counts as wrong.
                    if (RRegExp::isFloat(even ? QStringLiteral("1.5") : QStringLiteral("15")) != even)
                        ++wrong;
                }
            });
            threads.last()->start();
        }
        // Each thread is waited for before it is deleted, and all of them finish before wrong is
        // read.
        for (QThread* thread : threads) {
            thread->wait();
            delete thread;
        }
        QCOMPARE(wrong.load(), 0);
    }
};

// No application object is created; the threads and validators run without one.
QTEST_APPLESS_MAIN(TestRegExp)
#include "tst_regexp.moc"
