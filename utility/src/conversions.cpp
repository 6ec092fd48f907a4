/*
 * Converts between numbers, byte buffers and text: hex, decimal and Latin-1 dumps of bytes, hex
 * text parsed back to bytes, diagnostic codes built from two or three bytes, small integer helpers
 * and path normalisation. The QByteArray, QVector and raw-pointer overloads each reduce their
 * input to a pointer and a count, and the dump overloads share the helpers hexText and decText, so
 * their formatting rules live in one place. Every function here is free and keeps no state; only
 * trText reaches outside, to the application's translator.
 */
#include <quillon/conversions.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>

#include <cstdlib>
#include <numeric>

namespace NS_UTLib {

namespace {

// Indexed by a nibble, 0 to 15; the code formatters further down also use the upper table.
const char* const kUpperDigits = "0123456789ABCDEF";
const char* const kLowerDigits = "0123456789abcdef";

// Looks up translations under the message-box context, so these strings share that context's
// catalogue.
QString trText(const char* text)
{
    return QCoreApplication::translate("NS_UTLib::TMsgBox", text);
}

// Separator and two hexadecimal digits per byte, trimmed at both ends.
QString hexText(QString const& separator, unsigned char const* data, int count, const char* digits)
{
    // A null pointer or a non-positive count gives an empty string rather than reading memory.
    if (count <= 0 || data == nullptr)
        return QString();
    QString text;
    // Each byte costs one separator plus two digits, so one reservation covers the whole loop.
    text.reserve(count * (separator.size() + 2));
    for (int i = 0; i < count; ++i) {
        text += separator;
        // High nibble first: byte 0x3C gives "3C" with the upper table.
        text += QLatin1Char(digits[data[i] >> 4]);
        text += QLatin1Char(digits[data[i] & 0x0F]);
    }
    return text.trimmed();
}

QString decText(QString const& separator, unsigned char const* data, int size, int count)
{
    // A negative count, or one past the end, means the whole buffer: size 4 with count -1 or 9
    // prints all 4 bytes.
    if (count < 0 || count > size)
        count = size;
    QString text;
    text.reserve(count * (separator.size() + 3));
    for (int i = 0; i < count; ++i) {
        text += separator;
        // Each value is padded to three columns, so 7 and 255 line up as "  7" and "255".
        text += QString::number(data[i]).rightJustified(3, QLatin1Char(' '));
    }
    return text.trimmed();
}

unsigned char const* bytesOf(QByteArray const& bytes)
{
    return reinterpret_cast<unsigned char const*>(bytes.constData());
}

} // namespace

QString double2Text(double value, int precision)
{
    // Values within one millionth of zero print as "0", which also hides tiny negatives that would
    // otherwise show a minus sign.
    if (value > -0.000001 && value < 0.000001)
        return QStringLiteral("0");
    // A negative precision selects six significant digits in the shortest form; otherwise
    // precision counts fixed decimals.
    if (precision < 0)
        return QString::number(value, 'g', 6);
    return QStringLiteral("%1").arg(value, 0, 'f', precision);
}

QString double2TextOfKeepPrecision(double value)
{
    // Always eight fixed decimals: 0.1 becomes "0.10000000".
    return QString::number(value, 'f', 8);
}

QString intval2TextOfDivcomma(unsigned long long value, int groupWidth)
{
    // Width is clamped to 1..9, which keeps divisor at most 10^9 and well inside unsigned long
    // long.
    if (groupWidth < 1)
        groupWidth = 1;
    if (groupWidth > 9)
        groupWidth = 9;
    unsigned long long divisor = 1;
    for (int i = 0; i < groupWidth; ++i)
        divisor *= 10;

    QString text;
    for (;;) {
        // Groups are built right to left, each zero-padded and followed by a comma. Trace 1234567
        // with width 3: "567,", then "234,567,", then "001,234,567,".
        text = QString::number(value % divisor).rightJustified(groupWidth, QLatin1Char('0')) + QLatin1Char(',') + text;
        if (value < divisor)
            break;
        value /= divisor;
    }
    // Drops the trailing comma; the leading zeros of the top group are then stripped, turning
    // "001,234,567" into "1,234,567".
    text.chop(1);
    int leadingZeros = 0;
    while (leadingZeros < text.size() && text.at(leadingZeros) == QLatin1Char('0'))
        ++leadingZeros;
    return text.mid(leadingZeros);
}

QString byteArray2HexText(QString const& separator, QByteArray const& bytes)
{
    return hexText(separator, bytesOf(bytes), bytes.size(), kUpperDigits);
}

QString byteArray2HexText(QString const& separator, unsigned char const* data, int count)
{
    return hexText(separator, data, count, kUpperDigits);
}

QString byteArray2HexText(QString const& separator, QVector<unsigned char> const& bytes)
{
    return hexText(separator, bytes.constData(), bytes.size(), kUpperDigits);
}

QString byteArray2HexText(QString const& separator, QVector<unsigned char> const& bytes, int count)
{
    // Caps the count at the vector's size; a negative count reaches hexText and gives an empty
    // string.
    return hexText(separator, bytes.constData(), qMin(count, bytes.size()), kUpperDigits);
}

QString byteArray2HexText_lower(QString const& separator, unsigned char const* data, int count)
{
    return hexText(separator, data, count, kLowerDigits);
}

QString byteArray2DecText(QString const& separator, QVector<unsigned char> const& bytes, int count)
{
    return decText(separator, bytes.constData(), bytes.size(), count);
}

QString byteArray2DecText(QString const& separator, QByteArray const& bytes, int count)
{
    return decText(separator, bytesOf(bytes), bytes.size(), count);
}

QString byteArray2AsciiText(QByteArray const& bytes)
{
    // Latin-1 maps every byte to exactly one character, so the text length equals the byte count.
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

QString byteArray2AsciiText(QVector<unsigned char> const& bytes)
{
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.constData()), bytes.size());
}

QString byteArray2AsciiText(QString const& separator, QVector<unsigned char> const& bytes)
{
    QString text;
    // Unlike the hex form, the separator goes before every byte and the result is not trimmed.
    text.reserve(bytes.size() * (separator.size() + 1));
    for (unsigned char byte : bytes) {
        text += separator;
        text += QChar(QLatin1Char(static_cast<char>(byte)));
    }
    return text;
}

QString byteArray2AsciiTextVisible(QByteArray const& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes.at(i));
        // Anything outside printable ASCII, 32 to 126, shows as '.', keeping one character per
        // byte so columns match a hex dump.
        text[i] = (byte >= 32 && byte <= 126) ? QChar(byte) : QChar('.');
    }
    return text;
}

QString byteArray2BCDTextual(QByteArray const& bytes)
{
    QString text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Each byte yields two characters, high nibble first; nibbles above 10 print as '?'.
        for (unsigned char half : {static_cast<unsigned char>(byte >> 4), static_cast<unsigned char>(byte & 0x0F)})
            text += half <= 10 ? QLatin1Char(kUpperDigits[half]) : QLatin1Char('?');
    }
    return text;
}

QByteArray asciiText2ByteArray(QString const& text)
{
    return text.toLatin1();
}

QByteArray hexText2ByteArray(QString const& text, QString& message)
{
    message.clear();
    // Whitespace of any kind is collapsed then removed, and letters are upper-cased, so "1a 2b"
    // and "1A2B" parse alike.
    QString digits = text.simplified();
    digits.remove(QLatin1Char(' '));
    digits = digits.toUpper();

    const int length = digits.size();
    // With an odd digit count the last digit is ignored: "1A2" yields the single byte 0x1A along
    // with this message.
    if (length % 2 != 0)
        message = trText("data len should be 2^s times");

    QByteArray bytes(length / 2, '\0');
    char* out = bytes.data();
    for (int pos = 0; pos < (length / 2) * 2; ++pos) {
        // A character that is not a hex digit counts as 0; only the first one is reported, and
        // only if no length message was already set.
        const char c = digits.at(pos).toLatin1(); // characters above 255 give 0
        int half = 0;
        if (c >= '0' && c <= '9') {
            half = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            half = c - 'A' + 10;
        } else if (message.isEmpty()) {
            message = trText("di %2 '%1' is not invalid hex value ")
                          .arg(QString(QChar(QLatin1Char(c))), QString::number(pos));
        }
        char& byte = out[pos / 2];
        // Even positions set the high nibble and clear the low one; odd positions OR in the low
        // nibble.
        byte = static_cast<char>((pos % 2 == 0) ? (half << 4) : (static_cast<unsigned char>(byte) | half));
    }
    return bytes;
}

QByteArray hexText2ByteArray(QString const& text)
{
    QString ignored;
    return hexText2ByteArray(text, ignored);
}

unsigned char hexascii2ByteVal(char digit)
{
    if (digit >= '0' && digit <= '9')
        return static_cast<unsigned char>(digit - '0');
    if (digit >= 'A' && digit <= 'F')
        return static_cast<unsigned char>(digit - 'A' + 10);
    if (digit >= 'a' && digit <= 'f')
        return static_cast<unsigned char>(digit - 'a' + 10);
    // Any non-hex character reads as 0 instead of failing.
    return 0;
}

// Reads exactly two characters, high digit first: "1f" gives 1 * 16 + 15 = 31.
unsigned char hexascii2ByteVal(char const* twoDigits)
{
    return static_cast<unsigned char>(hexascii2ByteVal(twoDigits[0]) * 16 + hexascii2ByteVal(twoDigits[1]));
}

unsigned short hexascii2HalfWordVal(char const* fourDigits)
{
    unsigned short value = 0;
    // Four digits, most significant first: "12AB" gives 0x12AB, which is 4779.
    for (int i = 0; i < 4; ++i)
        value = static_cast<unsigned short>(value * 16 + hexascii2ByteVal(fourDigits[i]));
    return value;
}

QString byteArray2PCode(unsigned char const* twoBytes)
{
    static const char kLetters[] = {'P', 'C', 'B', 'U'};
    const unsigned char b0 = twoBytes[0];
    const unsigned char b1 = twoBytes[1];
    // Byte 0's top two bits pick the letter, its next two give a digit 0-3, and its low nibble
    // plus byte 1 give three hex digits. Trace 0x41 0x23: letter index 1 gives 'C', then '0', '1',
    // "23", so "C0123".
    const char code[5] = {kLetters[b0 >> 6], static_cast<char>('0' + ((b0 >> 4) & 0x03)), kUpperDigits[b0 & 0x0F],
                          kUpperDigits[b1 >> 4], kUpperDigits[b1 & 0x0F]};
    return QString::fromLatin1(code, 5);
}

QString byteArray2PCode(QByteArray const& bytes)
{
    // A code needs two bytes; a shorter array has none to show.
    return bytes.size() < 2 ? QString() : byteArray2PCode(bytesOf(bytes));
}

QString byteArray2PCode(QVector<unsigned char> const& bytes)
{
    return bytes.size() < 2 ? QString() : byteArray2PCode(bytes.constData());
}

QString byteArray2PCode(unsigned char const* data, int count)
{
    // Reads two bytes unconditionally, so count must be at least 2; each further byte is appended
    // as two hex digits.
    QString code = byteArray2PCode(data);
    for (int i = 2; i < count; ++i) {
        code += QLatin1Char(kUpperDigits[data[i] >> 4]);
        code += QLatin1Char(kUpperDigits[data[i] & 0x0F]);
    }
    return code;
}

QString ushort2PCode(unsigned short value)
{
    // High byte first: 0x0123 gives "P0123".
    const unsigned char bytes[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value & 0xFF)};
    return byteArray2PCode(bytes);
}

QString byteArray2UDSDTCAsJ1939Format(unsigned char const* threeBytes)
{
    // Byte 0 is the low part of the first number, byte 1 the middle, and the top three bits of
    // byte 2 are bits 16 to 18; the low five bits of byte 2 form the second number. Bytes 0x6E
    // 0x00 0x03 give "110-3".
    const unsigned int spn = threeBytes[0] + 256u * threeBytes[1] + 65536u * (threeBytes[2] >> 5);
    const unsigned int fmi = threeBytes[2] & 0x1F;
    return QStringLiteral("%1-%2").arg(spn).arg(fmi);
}

QString j1939DTC2PCode(unsigned int spn, unsigned int fmi)
{
    // Packs spn and fmi into the same three-byte layout read above, dropping spn bits above 18 and
    // fmi bits above 4; spn 110 with fmi 3 gives bytes 0x6E 0x00 0x03 and the text "C2E0003".
    const unsigned char bytes[3] = {static_cast<unsigned char>(spn & 0xFF),
                                    static_cast<unsigned char>((spn >> 8) & 0xFF),
                                    static_cast<unsigned char>((((spn >> 16) & 0x07) << 5) | (fmi & 0x1F))};
    return byteArray2PCode(bytes, 3);
}

void* variant2pointer(QVariant const& value)
{
    // The variant must hold an address stored as an integer; the number is turned back into a
    // pointer with no check.
    return reinterpret_cast<void*>(static_cast<quintptr>(value.toULongLong()));
}

quint64 text2uintptr(QString const& text)
{
    bool ok = false;
    // Base 10 only; unparsable text and "0" both give 0.
    const quint64 value = text.toULongLong(&ok, 10);
    return ok ? value : 0;
}

QByteArray convert(QVector<unsigned char> const& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.constData()), bytes.size());
}

int multiple(int a, int b)
{
    // A zero operand returns the other one unchanged.
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    // Trace 4 and 6: k is 4, m is 6, the gcd is 2, so 4 * (6 / 2) = 12; the result takes the sign
    // of the operand with the smaller magnitude.
    const bool aIsLarger = std::abs(a) >= std::abs(b);
    const int m = aIsLarger ? a : b;
    const int k = aIsLarger ? b : a;
    // The first of k, 2k, 3k, ... that m divides.
    return k * (std::abs(m) / std::gcd(m, k));
}

int minToMultiple(int step, int bound)
{
    // A non-positive step, or one not below bound, comes back unchanged; otherwise the result is
    // the smallest multiple of step at or above bound: step 4 with bound 10 gives 12.
    if (step <= 0 || step >= bound)
        return step;
    return ((bound + step - 1) / step) * step;
}

int maxdiv(int a, int b)
{
    // std::gcd is never negative; gcd(0, 0) is 0.
    return std::gcd(a, b);
}

QByteArray MD5(QByteArray const& bytes)
{
    // Returns the sixteen raw digest bytes, not hex text.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QString unifyPath(QString const& path)
{
    // Native separators become '/', then "." and ".." segments and doubled slashes are folded
    // away.
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

QString unifyNativePath(QString const& path)
{
    // Cleans first, then converts to the platform's separators.
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

QString formatGridPosition(int row, int column, QString const& text)
{
    // The labels are translated; row 2, column 5 gives the text followed by " @(row number = 2,col
    // number = 5)" in the untranslated form.
    return QStringLiteral("%1 @(%2 = %3,%4 = %5)")
        .arg(text, trText("row number"), QString::number(row), trText("col number"), QString::number(column));
}

QString buildQZPrvtFileNaming(QString const& name)
{
    return name + QStringLiteral(".qzpf");
}

} // namespace NS_UTLib
