/*
 * Formats the trace's text lines: separator, banner, key head lines, frame lines and error lines.
 * Frame and error lines are written character by character into a buffer, so the count,
 * identifier, time and data columns line up from line to line. The helpers in the unnamed
 * namespace write right-aligned numbers, the time and plain ASCII text, and each returns where
 * writing stopped.
 */
#include "views/dataflowline.h"

#include <bexwall/candataid.h>
#include <bexwall/canidkey.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>

#include <QCoreApplication>

#include <algorithm>

namespace NS_Brastel {
namespace N_DataFlow {

namespace {

constexpr int CountWidth = 10;
constexpr int TimeWidth = 15;
// Eight bytes of "XX " less the last blank.
constexpr int DataWidth = 23;

QString tr(char const* text)
{
    return QCoreApplication::translate(TrContext, text);
}

char16_t hexDigit(unsigned value)
{
    // Takes 0 to 15 and returns the upper-case hex digit, 'A' for 10.
    return char16_t(value < 10 ? '0' + value : 'A' + value - 10);
}

// Writes the decimal digits of `value` (not negative) right-aligned into
// `width` places filled with `fill`; wider numbers take the room they need.
// Returns the end of what was written.
char16_t* putNumber(char16_t* out, unsigned long long value, int width, char16_t fill)
{
    char16_t digits[24];
    int n = 0;
    // The do loop writes one digit even for 0. Digits come out lowest first and are copied back
    // reversed, so 42 in width 10 with '.' fill gives ........42.
    do {
        digits[n++] = char16_t('0' + value % 10);
        value /= 10;
    } while (value);
    for (int i = n; i < width; ++i)
        *out++ = fill;
    while (n)
        *out++ = digits[--n];
    return out;
}

// Microseconds as milliseconds with three decimals, right-aligned in the
// time field. The exact value of timeUs / 1000 rounded to three places.
char16_t* putTime(char16_t* out, qint64 timeUs)
{
    bool const negative = timeUs < 0;
    // Negating in unsigned arithmetic keeps the most negative qint64 from overflowing.
    unsigned long long const magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(timeUs) : static_cast<unsigned long long>(timeUs);
    char16_t text[32];
    int n = 0;
    unsigned long long fraction = magnitude % 1000;
    unsigned long long whole = magnitude / 1000;
    // The field is built backwards: three fraction digits, the point, the whole part, then the
    // sign. -1500 gives -1.500, and 1234567 gives 1234.567 after seven blanks.
    for (int i = 0; i < 3; ++i) {
        text[n++] = char16_t('0' + fraction % 10);
        fraction /= 10;
    }
    text[n++] = u'.';
    do {
        text[n++] = char16_t('0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (negative)
        text[n++] = u'-';
    for (int i = n; i < TimeWidth; ++i)
        *out++ = u' ';
    while (n)
        *out++ = text[--n];
    return out;
}

char16_t* putLatin1(char16_t* out, char const* text)
{
    while (*text)
        *out++ = char16_t(*text++);
    return out;
}

int decimalDigits(unsigned long long value)
{
    int n = 1;
    while (value >= 10) {
        value /= 10;
        ++n;
    }
    return n;
}

} // namespace

QString separatorLine()
{
    return QString(44, QLatin1Char('/'));
}

QString bannerLine(char const* word, QDateTime const& when)
{
    return QStringLiteral("%1 @ %2").arg(tr(word), when.toString(QStringLiteral("yyyy-MM-dd-[ddd]    hh-mm-ss")));
}

QString monitorIdLine(bool monitored, int number, unsigned long long key)
{
    NS_CANDriver::RCANidAndChannel id;
    NS_Pandrel::ECANMsgDrct direction;
    // The key is split back into identifier, extension flag, channel and direction. The channel is
    // shown 1-based, and any direction other than receive reads as transmit.
    NS_CANDriver::retvCANidWithDrctAndChannelAndType(id, direction, key);
    return QStringLiteral("%1 %2: %3 %4 %5 %6")
        .arg(monitored ? tr("monitor") : tr("do not monitor"), QString::number(number),
             NS_CANDriver::TCANdataID::getIDOfTxtFormat(id.id, id.extended),
             id.extended ? tr("extend") : tr("standard"), tr("channel%1").arg(int(id.channel) + 1),
             direction != NS_Pandrel::CANMSG_DRCT_RX ? tr("trst") : tr("recv"));
}

QString frameLine(qint64 count, NS_Pandrel::TBscanRawpack const& frame, qint64 timeUs, bool ascii)
{
    int const dlc = frame.dlc;
    // The bytes shown are capped by the data actually present, while the dlc field still prints
    // the declared value, negative included.
    int const shown = std::clamp(dlc, 0, frame.data.size());
    unsigned char const* bytes = frame.data.constData();
    // The data column: the bytes, then blanks up to the width of eight.
    int const hexLength = shown ? 3 * shown - 1 : 0;
    // When all declared bytes are present, hex and pad together make 23 characters for any dlc
    // from 1 to 8. For dlc 2 that is 5 for 01 AB plus 18 blanks.
    int const pad = dlc < 8 ? 24 - 3 * std::max(dlc, 0) : 0;
    int const asciiLength = std::max(8, shown);
    unsigned long long const countValue = count < 0 ? 0 : static_cast<unsigned long long>(count);
    unsigned const channel = unsigned(frame.channel) + 1;
    unsigned long long const dlcMagnitude =
        dlc < 0 ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(dlc)) : unsigned(dlc);

    // An upper bound on the line: the time gets 32 places though it writes at most 21, and
    // truncate trims the rest at the end.
    int const length = 1 + std::max(CountWidth, decimalDigits(countValue)) + 1 + 10 + 1 + 2 + 1 + 32 + 1 + 2 +
                       int(sizeof(" [ch:") - 1) + decimalDigits(channel) + int(sizeof(",dlc:") - 1) +
                       (dlc < 0 ? 1 : 0) + decimalDigits(dlcMagnitude) + int(sizeof("] ") - 1) + hexLength + pad +
                       (ascii ? 3 + asciiLength + 2 : 0);
    QString line(length, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(line.data());
    char16_t* out = begin;

    *out++ = u' ';
    out = putNumber(out, countValue, CountWidth, u'.');
    out = putLatin1(out, " 0x");
    // The identifier always takes eight hex digits, so 0x123 prints as 0x00000123.
    for (int shift = 28; shift >= 0; shift -= 4)
        *out++ = hexDigit((frame.id >> shift) & 0xFu);
    out = putLatin1(out, frame.extended ? " ex " : " st ");
    out = putTime(out, timeUs);
    out = putLatin1(out, frame.direction != NS_Pandrel::CANMSG_DRCT_RX ? " Tx [ch:" : " Rx [ch:");
    out = putNumber(out, channel, 0, u' ');
    out = putLatin1(out, ",dlc:");
    if (dlc < 0)
        *out++ = u'-';
    out = putNumber(out, dlcMagnitude, 0, u' ');
    out = putLatin1(out, "] ");
    for (int i = 0; i < shown; ++i) {
        if (i)
            *out++ = u' ';
        *out++ = hexDigit(bytes[i] >> 4);
        *out++ = hexDigit(bytes[i] & 0xFu);
    }
    for (int i = 0; i < pad; ++i)
        *out++ = u' ';
    if (ascii) {
        out = putLatin1(out, " < ");
        for (int i = 0; i < asciiLength; ++i) {
            if (i >= shown)
                *out++ = u' ';
            else
                *out++ = (bytes[i] >= 0x20 && bytes[i] <= 0x7E) ? char16_t(bytes[i]) : u'.';
        }
        out = putLatin1(out, " >");
    }
    line.truncate(int(out - begin));
    return line;
}

QString errorLine(qint64 count, NS_Pandrel::RBscanErrpack const& error, qint64 timeUs)
{
    // The widest head is 57 characters: a blank, 19 count digits, the 15-character error column, a
    // 21-character time and a blank.
    char16_t head[64];
    char16_t* out = head;
    *out++ = u' ';
    out = putNumber(out, count < 0 ? 0 : static_cast<unsigned long long>(count), CountWidth, u'.');
    // Fifteen characters, as wide as the identifier and frame-kind columns of a frame line, so the
    // time lines up.
    out = putLatin1(out, " error         ");
    out = putTime(out, timeUs);
    *out++ = u' ';
    return QString::fromUtf16(head, int(out - head)) + error.formatToTextual();
}

} // namespace N_DataFlow
} // namespace NS_Brastel
