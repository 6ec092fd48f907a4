#pragma once

// Builds the fixed-layout log lines of the frame records in a stack buffer:
// one line costs no allocation until it is handed out as a QString (or none
// at all when it goes straight into a text stream).

#include <QLatin1String>
#include <QString>

#include <cstring>

namespace NS_Pandrel {
namespace N_LineText {

class TLineBuf
{
public:
    enum EAlign { AlignRight, AlignLeft };

    void put(char c)
    {
        if (m_len < Capacity)
            m_buf[m_len++] = c;
    }
    void text(char const* s)
    {
        while (*s)
            put(*s++);
    }
    void repeat(char c, int count)
    {
        for (int i = 0; i < count; ++i)
            put(c);
    }

    // Unsigned number in base 2, 10 or 16 with at least `minDigits` digits.
    void number(quint64 value, int base = 10, bool upper = true, int minDigits = 1)
    {
        char digits[64];
        int n = 0;
        char const* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        do {
            digits[n++] = set[value % unsigned(base)];
            value /= unsigned(base);
        } while (value != 0);
        while (n < minDigits && n < int(sizeof digits))
            digits[n++] = '0';
        while (n > 0)
            put(digits[--n]);
    }
    void udec(quint64 value) { number(value); }
    void sdec(qint64 value)
    {
        if (value < 0) {
            put('-');
            number(0 - quint64(value));
        } else {
            number(quint64(value));
        }
    }
    void hex2(unsigned char value, bool upper) { number(value, 16, upper, 2); }

    // Seconds with six decimals from a microsecond count, exact for every value.
    void seconds(quint64 micros)
    {
        number(micros / 1000000u);
        put('.');
        number(micros % 1000000u, 10, true, 6);
    }

    // Pads what was written since `start` with blanks to `width` characters.
    int mark() const { return m_len; }
    void pad(int start, int width, EAlign align)
    {
        int const missing = width - (m_len - start);
        if (missing <= 0 || m_len + missing > Capacity)
            return;
        if (align == AlignRight) {
            std::memmove(m_buf + start + missing, m_buf + start, size_t(m_len - start));
            std::memset(m_buf + start, ' ', size_t(missing));
            m_len += missing;
        } else {
            repeat(' ', missing);
        }
    }

    // Start of every ASC line: seconds and the 1-based channel.
    void ascLead(qint64 timestamp, qint64 channelNumber)
    {
        seconds(quint64(timestamp));
        put(' ');
        sdec(channelNumber);
    }

    // Start of every QZT line: the time column and the 1-based channel.
    void qztLead(qint64 timestamp, qint64 start, qint64 channelNumber)
    {
        qztTime(timestamp, start);
        put(' ');
        sdec(channelNumber);
    }

    // Time column of the QZT lines: the time since `start` (0 when the entry
    // lies before it), or the absolute time when `start` is negative;
    // right-aligned in 16 characters.
    void qztTime(qint64 timestamp, qint64 start)
    {
        int const at = mark();
        if (start < 0) {
            sdec(timestamp);
        } else {
            qint64 const diff = timestamp - start;
            sdec(diff < 0 ? 0 : diff);
        }
        pad(at, 16, AlignRight);
    }

    // A signed number left-aligned in `width` characters.
    void sdecLeft(qint64 value, int width)
    {
        int const at = mark();
        sdec(value);
        pad(at, width, AlignLeft);
    }

    // The 24-character byte field of the QZT and ASC lines: byte i as two
    // lower-case hex digits at column 3*i, the rest blank.
    void byteField(unsigned char const* bytes, int count)
    {
        int const start = mark();
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                put(' ');
            hex2(bytes[i], false);
        }
        pad(start, 24, AlignLeft);
    }

    QString toString() const { return QString::fromLatin1(m_buf, m_len); }
    QLatin1String view() const { return QLatin1String(m_buf, m_len); }

private:
    static constexpr int Capacity = 256;
    char m_buf[Capacity];
    int m_len = 0;
};

} // namespace N_LineText
} // namespace NS_Pandrel
