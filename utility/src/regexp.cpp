/*
 * Builds QRegExp pattern strings for identifiers, decimal, hex and binary integers, floats, CAN
 * identifiers, whitespace-separated integer lists, short letter-digit codes and dotted quads, and
 * tests whole strings against them. Most REG_ functions keep their text in a function-local static
 * and build larger patterns by substituting smaller ones through QString::arg. Most is-functions
 * hand a pattern function as a template argument to wholeMatch, which keeps one compiled QRegExp
 * per pattern and thread. Some checks add a length or numeric bound test after the pattern has
 * matched.
 */
#include <quillon/regexp.h>

#include <QRegExp>

namespace NS_UTLib {

namespace {

// Pieces used only inside the composed patterns.
const char* const kDecDigits = R"(([0-9]{1,}))";
// Digits on both sides of the point are required, then an optional exponent with optional sign:
// "1.5" and "2.0e-3" match, while ".5" and "1." do not.
const char* const kFloatWithPoint = R"(([0-9]{1,}\.([0-9]{1,})(((E|e)((\+|-){0,1}([0-9]{1,}))){0,1})))";
// The exponent is mandatory here, so "3e8" matches but a bare "3" does not; plain integers are
// left to the integer patterns.
const char* const kFloatWithExponent = R"(([0-9]{1,}(((E|e)((\+|-){0,1}([0-9]{1,}))){1,1})))";

// Every pattern is plain ASCII, so a Latin-1 conversion reproduces it unchanged.
QString text(const char* literal)
{
    return QString::fromLatin1(literal);
}

// One compiled expression per pattern and thread: QRegExp keeps match state
// in the object, so sharing one between threads would race.
template <QString (*Pattern)()>
bool wholeMatch(QString const& input)
{
    // Each template instantiation has its own object, built on a thread's first call from the
    // pattern text; later calls on that thread reuse the compiled expression.
    thread_local QRegExp expression(Pattern());
    // exactMatch needs the whole string to match, so "12a" fails the integer checks even though
    // "12" is a valid prefix.
    return expression.exactMatch(input);
}

} // namespace

QString RRegExp::REG_ID()
{
    // Starts with a letter, or with underscores followed by a letter or digit; then any run of
    // underscores, letters and digits. "_1a" and "a_b" match, while "__" and "1a" do not.
    static const QString pattern = text(R"((((_{1,}([a-zA-Z]|[0-9]))|[a-zA-Z])(_|[a-zA-Z]|[0-9]){0,}))");
    return pattern;
}

QString RRegExp::REG_HEX()
{
    // One to sixteen hex digits after 0x or 0X, at most 64 bits; a bare "0x" fails.
    static const QString pattern = text(R"((0(x|X)(([0-9]|[a-f]|[A-F]){1,16})))");
    return pattern;
}

QString RRegExp::REG_BIN()
{
    // One to sixty-four binary digits after 0b or 0B.
    static const QString pattern = text(R"((0(B|b)((0|1){1,64})))");
    return pattern;
}

QString RRegExp::REG_FLOAT()
{
    // Both float forms are substituted in a single arg() call, each behind one optional sign.
    static const QString pattern =
        text(R"(((\+|\-){0,1}(%1|%2)))").arg(text(kFloatWithPoint), text(kFloatWithExponent));
    return pattern;
}

QString RRegExp::REG_FLOAT_PLUS()
{
    // Only a plus sign is allowed, so "-1.5" fails.
    static const QString pattern = text(R"(((\+){0,1}(%1|%2)))").arg(text(kFloatWithPoint), text(kFloatWithExponent));
    return pattern;
}

QString RRegExp::REG_INT_NORMAL()
{
    // No digit limit, so "99999999999999999999" matches even though no integer type holds it.
    static const QString pattern = text(R"(((\-|\+){0,1}%1))").arg(text(kDecDigits));
    return pattern;
}

QString RRegExp::REG_INT_NORMAL_PLUS()
{
    static const QString pattern = text(R"(((\+){0,1}%1))").arg(text(kDecDigits));
    return pattern;
}

QString RRegExp::REG_INT_NORMAL_MINUS()
{
    // Exactly one minus sign is required, so "5" and "+5" fail.
    static const QString pattern = text(R"(((\-){1,1}%1))").arg(text(kDecDigits));
    return pattern;
}

QString RRegExp::REG_INT_ALL()
{
    // The hex and binary branches take no sign, so "-0x1" fails while "-12" passes.
    static const QString pattern = text("(%1|%2|%3)").arg(REG_INT_NORMAL(), REG_HEX(), REG_BIN());
    return pattern;
}

QString RRegExp::REG_INT_ALL_PLUS()
{
    static const QString pattern = text("(%1|%2|%3)").arg(REG_INT_NORMAL_PLUS(), REG_HEX(), REG_BIN());
    return pattern;
}

QString RRegExp::REG_BYTE_ARRAY(int min, int max)
{
    // Not cached because the repeat bounds vary. Each item is an integer followed by one or more
    // spaces or tabs, repeated min to max times.
    return text("(%1([ \t]{1,})){%2,%3}").arg(REG_INT_ALL_PLUS()).arg(min).arg(max);
}

QString RRegExp::REG_ANY_NOT_EMPTY()
{
    static const QString pattern = text("(.{1,})");
    return pattern;
}

QString RRegExp::REG_ANY_CAN_EMPTY()
{
    static const QString pattern = text("(.{0,})");
    return pattern;
}

QString RRegExp::REG_CAN_ID()
{
    // Lowercase 0x only. First branch: a leading 0 or 1 plus up to 7 hex digits, at most
    // 0x1FFFFFFF. Second branch: a leading 0–7 plus up to 2 digits, at most 0x7FF.
    static const QString pattern = text("(0x(((0|1)(([0-9]|[a-f]|[A-F]){0,7}))|([0-7](([0-9]|[a-f]|[A-F]){0,2}))))");
    return pattern;
}

QString RRegExp::REG_CAN_ID_STAND()
{
    static const QString pattern = text("(0x[0-7](([0-9]|[a-f]|[A-F]){0,2}))");
    return pattern;
}

QString RRegExp::REG_CAN_ID_EXTEND()
{
    static const QString pattern = text("(0x(0|1)(([0-9]|[a-f]|[A-F]){0,7}))");
    return pattern;
}

QString RRegExp::REG_NUMBER_ALL()
{
    static const QString pattern = text("(%1|%2)").arg(REG_FLOAT(), REG_INT_ALL());
    return pattern;
}

QString RRegExp::REG_NUMBER_NORMAL()
{
    static const QString pattern = text("(%1|%2)").arg(REG_FLOAT(), REG_INT_NORMAL());
    return pattern;
}

QString RRegExp::REG_ARRAY()
{
    // The bracket content is any non-empty text and is greedy: "buf[i+1]" matches, and so does
    // "a[1][2]", with "1][2" as the content.
    static const QString pattern = text(R"(%1\[%2\])").arg(REG_ID(), REG_ANY_NOT_EMPTY());
    return pattern;
}

QString RRegExp::REG_PCODE()
{
    // One of four letters, a digit 0–3, then exactly three hex digits: "P0A1F" matches, "P4A1F"
    // does not.
    static const QString pattern = text("((P|U|B|C)([0-3])(([0-9]|[a-f]|[A-F]){3,3}))");
    return pattern;
}

QString RRegExp::REG_ETH_IP()
{
    static const QString pattern = text(R"((%1\.%1\.%1\.%1))").arg(REG_INT_NORMAL_PLUS());
    return pattern;
}

bool RRegExp::isID(QString const& input)
{
    return wholeMatch<REG_ID>(input);
}
bool RRegExp::isArray(QString const& input)
{
    return wholeMatch<REG_ARRAY>(input);
}
bool RRegExp::isFloat(QString const& input)
{
    return wholeMatch<REG_FLOAT>(input);
}
bool RRegExp::isIntAll(QString const& input)
{
    return wholeMatch<REG_INT_ALL>(input);
}
bool RRegExp::isIntAllPlus(QString const& input)
{
    return wholeMatch<REG_INT_ALL_PLUS>(input);
}
bool RRegExp::isIntNormal(QString const& input)
{
    return wholeMatch<REG_INT_NORMAL>(input);
}
bool RRegExp::isIntNormalPlus(QString const& input)
{
    return wholeMatch<REG_INT_NORMAL_PLUS>(input);
}
bool RRegExp::isIntNormalMinus(QString const& input)
{
    return wholeMatch<REG_INT_NORMAL_MINUS>(input);
}
bool RRegExp::isNumberAll(QString const& input)
{
    return wholeMatch<REG_NUMBER_ALL>(input);
}
bool RRegExp::isNumberNormal(QString const& input)
{
    return wholeMatch<REG_NUMBER_NORMAL>(input);
}
bool RRegExp::isCANid(QString const& input)
{
    return wholeMatch<REG_CAN_ID>(input);
}
bool RRegExp::isPCode(QString const& input)
{
    return wholeMatch<REG_PCODE>(input);
}

bool RRegExp::isCANidWithFormat(QString const& input, bool extended)
{
    return extended ? wholeMatch<REG_CAN_ID_EXTEND>(input) : wholeMatch<REG_CAN_ID_STAND>(input);
}

bool RRegExp::isBin(QString const& input, int width)
{
    // The pattern match comes first, so a malformed string fails whatever the width.
    if (!wholeMatch<REG_BIN>(input))
        return false;
    // A width of 1–64 demands exactly that many digits: with width 8, "0b00001111" (size 10)
    // passes and "0b1111" fails. Any other width skips the length test.
    if (width >= 1 && width <= 64)
        return input.size() == width + 2;
    return true;
}

bool RRegExp::isHex(QString const& input, int width)
{
    if (!wholeMatch<REG_HEX>(input))
        return false;
    // Unlike isBin, the width is a maximum: with width 4, "0x1F" and "0x00FF" pass and "0x12345"
    // fails.
    if (width >= 1 && width <= 16)
        return input.size() <= width + 2;
    return true;
}

bool RRegExp::isByteArray(QString const& input, int min, int max)
{
    // Compiled on every call because the pattern depends on min and max.
    QRegExp expression(REG_BYTE_ARRAY(min, max));
    // Every item in the pattern must end in whitespace, so a space is appended: "1 0x2" is tested
    // as "1 0x2 ", which is two items. Leading whitespace still fails.
    return expression.exactMatch(input + QLatin1Char(' '));
}

bool RRegExp::isCANidValid(quint32 id, bool extended)
{
    // 2048 is 2^11 and 0x20000000 is 2^29, so both bounds are exclusive.
    return extended ? id < 0x20000000u : id < 2048u;
}

bool RRegExp::isCANidWithBoundCheck(QString const& input, bool extended, quint32* out)
{
    // Width 0 skips the digit-count test, so any 1–16 digit hex string with 0x or 0X reaches the
    // numeric check.
    if (!isHex(input, 0))
        return false;
    bool ok = false;
    const uint id = input.toUInt(&ok, 16);
    // A value with more digits than a uint can hold, such as "0xFFFFFFFFFFFF", sets ok to false
    // and is rejected.
    if (!ok)
        return false;
    // Inclusive limits, matching the exclusive bounds in isCANidValid.
    if (id > (extended ? 0x1FFFFFFFu : 2047u))
        return false;
    // out is optional and is written only on success.
    if (out)
        *out = id;
    return true;
}

} // namespace NS_UTLib
