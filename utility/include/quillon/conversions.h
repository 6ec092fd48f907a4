#pragma once

// Text forms of numbers and byte sequences used throughout the suite:
// measured values, frame data dumps, diagnostic trouble codes, paths.
// All functions are reentrant and keep no state.

#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

#include <type_traits>

namespace NS_UTLib {

// Numbers to text
QUILLON_EXPORT QString double2Text(double value, int precision);
QUILLON_EXPORT QString double2TextOfKeepPrecision(double value);
QUILLON_EXPORT QString intval2TextOfDivcomma(unsigned long long value, int groupWidth);

// Byte sequences to text; the separator goes in front of every byte.
QUILLON_EXPORT QString byteArray2HexText(QString const& separator, QByteArray const& bytes);
QUILLON_EXPORT QString byteArray2HexText(QString const& separator, unsigned char const* data, int count);
QUILLON_EXPORT QString byteArray2HexText(QString const& separator, QVector<unsigned char> const& bytes);
QUILLON_EXPORT QString byteArray2HexText(QString const& separator, QVector<unsigned char> const& bytes, int count);
QUILLON_EXPORT QString byteArray2HexText_lower(QString const& separator, unsigned char const* data, int count);
QUILLON_EXPORT QString byteArray2DecText(QString const& separator, QVector<unsigned char> const& bytes, int count);
QUILLON_EXPORT QString byteArray2DecText(QString const& separator, QByteArray const& bytes, int count);
QUILLON_EXPORT QString byteArray2AsciiText(QByteArray const& bytes);
QUILLON_EXPORT QString byteArray2AsciiText(QVector<unsigned char> const& bytes);
QUILLON_EXPORT QString byteArray2AsciiText(QString const& separator, QVector<unsigned char> const& bytes);
QUILLON_EXPORT QString byteArray2AsciiTextVisible(QByteArray const& bytes);
QUILLON_EXPORT QString byteArray2BCDTextual(QByteArray const& bytes);

// Text to bytes and values
QUILLON_EXPORT QByteArray asciiText2ByteArray(QString const& text);
// Parses hexadecimal text (blanks ignored). Every byte is returned even when
// the text is faulty; the first fault found is described in `message`.
QUILLON_EXPORT QByteArray hexText2ByteArray(QString const& text, QString& message);
QUILLON_EXPORT QByteArray hexText2ByteArray(QString const& text);
QUILLON_EXPORT unsigned char hexascii2ByteVal(char digit);
QUILLON_EXPORT unsigned char hexascii2ByteVal(char const* twoDigits);
QUILLON_EXPORT unsigned short hexascii2HalfWordVal(char const* fourDigits);

// Diagnostic trouble codes
QUILLON_EXPORT QString byteArray2PCode(unsigned char const* twoBytes);
QUILLON_EXPORT QString byteArray2PCode(QByteArray const& bytes);
QUILLON_EXPORT QString byteArray2PCode(QVector<unsigned char> const& bytes);
QUILLON_EXPORT QString byteArray2PCode(unsigned char const* data, int count);
QUILLON_EXPORT QString ushort2PCode(unsigned short value);
QUILLON_EXPORT QString byteArray2UDSDTCAsJ1939Format(unsigned char const* threeBytes);
QUILLON_EXPORT QString j1939DTC2PCode(unsigned int spn, unsigned int fmi);

// Other helpers
QUILLON_EXPORT void* variant2pointer(QVariant const& value);
QUILLON_EXPORT quint64 text2uintptr(QString const& text);
QUILLON_EXPORT QByteArray convert(QVector<unsigned char> const& bytes);
QUILLON_EXPORT int multiple(int a, int b);
QUILLON_EXPORT int minToMultiple(int step, int bound);
QUILLON_EXPORT int maxdiv(int a, int b);
QUILLON_EXPORT QByteArray MD5(QByteArray const& bytes);
QUILLON_EXPORT QString unifyPath(QString const& path);
QUILLON_EXPORT QString unifyNativePath(QString const& path);
QUILLON_EXPORT QString formatGridPosition(int row, int column, QString const& text);
QUILLON_EXPORT QString buildQZPrvtFileNaming(QString const& name);

// Writes the bytes of an unsigned `value`, least significant first, at
// `index` and the following positions of `bytes` (detached first). The
// vector does not grow: positions it does not hold are not written.
template <typename T>
void fillByteArrayLsb(T value, QVector<unsigned char>& bytes, int index)
{
    static_assert(std::is_unsigned<T>::value, "unsigned integer types only");
    if (index < 0 || index > bytes.size() || bytes.size() - index < int(sizeof(T)))
        return;
    unsigned char* at = bytes.data() + index;
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace NS_UTLib
