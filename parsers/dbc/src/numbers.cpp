/*
 * Turns the numeric literals the scanner marks out into values, and writes text back as a DBC
 * string literal. The parsers take a pointer and a byte count, so tokens are read in place,
 * without a terminating zero.
 */
#include "numbers_p.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace NS_Nuvarix {
namespace N_Dbc {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool parseInteger(char const* text, int size, qint64& value, bool& above)
{
    if (size >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        quint64 v = 0;
        for (int i = 2; i < size; ++i) {
            int const d = hexDigit(text[i]);
            // Before a digit is shifted in, v must have its top four bits clear:
            // 0xFFFFFFFFFFFFFFFF still reads, and a 17th significant digit fails. Leading zeros
            // keep v at 0 and cost nothing.
            if (d < 0 || (v >> 60) != 0)
                return false;
            v = (v << 4) | quint64(d);
        }
        value = qint64(v);
        above = v > quint64(std::numeric_limits<qint64>::max());
        return true;
    }
    if (size < 1)
        return false;
    quint64 v = 0;
    quint64 const limit = std::numeric_limits<quint64>::max();
    for (int i = 0; i < size; ++i) {
        char const c = text[i];
        if (c < '0' || c > '9')
            return false;
        quint64 const d = quint64(c - '0');
        // v * 10 + d must stay within 2^64 - 1: with v = 1844674407370955161, d = 5 gives exactly
        // the maximum, while d = 6 fails.
        if (v > (limit - d) / 10)
            return false;
        v = v * 10 + d;
    }
    // For example, 9223372036854775808 is 2^63: it is kept as the bit pattern of the smallest
    // qint64, with above set.
    value = qint64(v);
    above = v > quint64(std::numeric_limits<qint64>::max());
    return true;
}

double parseReal(char const* text, int size)
{
    double value = 0;
    auto const result = std::from_chars(text, text + size, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small underflows to 0; too large is an infinity.
        for (char const* p = text; p != text + size; ++p)
            if ((*p == 'e' || *p == 'E') && p + 1 != text + size && p[1] == '-')
                return 0;
        return std::numeric_limits<double>::infinity();
    }
    // Text that from_chars reads only in part, or not at all, also gives 0.
    if (result.ec != std::errc() || result.ptr != text + size)
        return 0;
    return value;
}

QString dbcString(QString const& text)
{
    // Only double quotes are escaped, so the text a"b comes back as "a\"b", quotes included.
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace N_Dbc
} // namespace NS_Nuvarix
