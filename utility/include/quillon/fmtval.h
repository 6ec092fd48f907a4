#pragma once

// A number that knows its numeric type and the format it is shown in: the
// value behind every typed number a user enters or reads. It parses user
// text (choosing type and format from the text, or into a fixed type with
// clamping and limit checks), formats as decimal, hexadecimal, binary or
// character text, calculates, and stores itself in XML and data streams.

#include <quillon/numtype.h>
#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class QDataStream;

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_GvxClass {

// Stored as a 32-bit signed number in files.
enum ENumFormat : int {
    DEC = 0,
    HEX = 1,
    BIN = 2,
    ASCII = 3,
    // No format; as an argument of getValText it means the value's own format.
    FORMAT_NONE = 4,
};

class QUILLON_EXPORT TFmtVal
{
public:
    // Storage of the value's bytes (the byte form of the current type).
    class QUILLON_EXPORT TVal
    {
    public:
        virtual ~TVal();
        virtual bool shouldDelOnFmtValDestroyed() const = 0;
        virtual QVector<unsigned char> val() const = 0;
        virtual void setVal(QVector<unsigned char> const& bytes) = 0;
    };

    // The holder every value owns unless it was given one.
    class QUILLON_EXPORT TFmtVal_val : public TVal
    {
    public:
        explicit TFmtVal_val(QVector<unsigned char> const& bytes);
        TFmtVal_val(TFmtVal_val const& other);
        TFmtVal_val& operator=(TFmtVal_val const& other);
        ~TFmtVal_val() override;

        bool shouldDelOnFmtValDestroyed() const override;
        QVector<unsigned char> val() const override;
        void setVal(QVector<unsigned char> const& bytes) override;

    private:
        QVector<unsigned char> m_bytes;
    };

    static const TFmtVal NUM_VAL_0;
    static const TFmtVal NUM_VAL_1;
    static const TFmtVal NUM_VAL_1_MINUS;
    static const TFmtVal NUM_VAL_PI;
    static const TFmtVal NUM_VAL_E;

    // sint32 0 in decimal.
    TFmtVal();
    // A code that names no type gives sint32.
    TFmtVal(ENumType type, long double value);
    // sint64, exact.
    TFmtVal(ENumFormat format, long long value);
    // Reads and writes through the caller's holder (sint32, decimal); the
    // holder is deleted with the value only when it asks for it. Without a
    // holder the value gets its own, holding 0.
    explicit TFmtVal(TVal* holder);
    TFmtVal(TFmtVal const& other);
    // Takes type and format; the value goes through this value's own holder.
    TFmtVal& operator=(TFmtVal const& other);
    ~TFmtVal();

    ENumType getNumType() const;
    bool isIntType() const;
    long double value() const;
    // value() truncated toward zero.
    long long value_i64() const;
    unsigned long long binary() const;
    bool isTrueOfBool() const;
    QString getValTextNonFormat() const;
    QString getValText(ENumFormat format) const;
    QString getValText() const;

    void setValue(long double value);
    // The caller supplies the byte form of the current type.
    void setValue(QVector<unsigned char> const& bytes);
    // Converts the value into the new type; a code that names no type is ignored.
    void setNumType(TNumType const* type);
    void setNumType(ENumType type);
    // Switches the type without conversion and stores the value.
    void initNumType(ENumType type, long double value);
    void retvValAndType(TFmtVal const& other);
    void retvValAndFormat(TFmtVal const& other);

    // Text input. Each returns an empty text on success, else the message,
    // and changes nothing on failure.
    QString retvInfoFrmText(QString const& text);
    QString retvInfoFrmTextWithFixType(QString const& text, ENumType type);
    QString retvInfoFrmTextWithLimitCheck(QString const& text, long long min, long long max);
    static QString getIntValByLimitCheck(long long min, long long max, QString const& text, long long& out);
    // Blank-separated byte values (decimal or hexadecimal, 0 to 255).
    static QString retvByteArrayFromText(QByteArray& out, QString const& text);
    static QString retvByteArrayFromText(QVector<unsigned char>& out, QString const& text);

    static ENumFormat numFormat(QString const& text);
    // Value, type and format of a number text; false (value and type kept,
    // format FORMAT_NONE) when the text is no number.
    static bool info(QString const& text, long double& value, ENumType& type, ENumFormat& format);
    static long double value(QString const& text, bool* ok);
    static ENumType numType(QString const& text, bool* ok);
    static QString getNumFormatDescriptor(ENumFormat format);
    static QString getFmtValText(long double value, TNumType const* type, ENumFormat format);

    // Type names for users: the type texts, with "AUTO" for no type.
    static QString getNumTypeCcText(ENumType type);
    static QString getNumTypeUserDescription(ENumType type);
    static QMap<ENumType, QString> const& numTypeDescLookup();
    // Keyed by user order.
    static QMap<int, QString> const& numTypeDescOrderMappingForUserInput();
    static QStringList _local_init_num_type_user_text_list_();
    // Indexed by user order; with `withAuto` the list ends with "AUTO".
    static QStringList const& numTypeUserTextByTypeOrdered(bool withAuto);

    // One element named `tag` with the attributes "type", "format" and
    // "value" (the byte form read as an unsigned decimal).
    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    // Nothing changes when the element is missing or names no known type.
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

    friend QUILLON_EXPORT QDataStream& operator<<(QDataStream& stream, TFmtVal const& value);
    friend QUILLON_EXPORT QDataStream& operator>>(QDataStream& stream, TFmtVal& value);

private:
    TNumType const* m_type;
    ENumFormat m_format;
    TVal* m_val;
};

QUILLON_EXPORT QDataStream& operator<<(QDataStream& stream, TFmtVal const& value);
QUILLON_EXPORT QDataStream& operator>>(QDataStream& stream, TFmtVal& value);

QUILLON_EXPORT long double operator+(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT long double operator+(long double a, TFmtVal const& b);
QUILLON_EXPORT long double operator+(TFmtVal const& a, long double b);
QUILLON_EXPORT long double operator-(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT long double operator-(long double a, TFmtVal const& b);
QUILLON_EXPORT long double operator-(TFmtVal const& a, long double b);
QUILLON_EXPORT long double operator*(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT long double operator*(long double a, TFmtVal const& b);
QUILLON_EXPORT long double operator*(TFmtVal const& a, long double b);
// Integer quotient when both are integers. Integer division by zero is
// refused: reported through the message box and 0 is returned.
QUILLON_EXPORT long double operator/(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT long double operator/(long double a, TFmtVal const& b);
QUILLON_EXPORT long double operator/(TFmtVal const& a, long double b);
QUILLON_EXPORT long long operator/(long long a, TFmtVal const& b);
QUILLON_EXPORT long long operator/(TFmtVal const& a, long long b);
QUILLON_EXPORT long double operator%(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT bool operator>(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT bool operator>=(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT bool operator<(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT bool operator<=(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT bool operator==(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT bool operator!=(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT bool operator&&(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT bool operator&&(long long a, TFmtVal const& b);
QUILLON_EXPORT bool operator&&(TFmtVal const& a, long long b);
QUILLON_EXPORT bool operator||(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT bool operator||(long long a, TFmtVal const& b);
QUILLON_EXPORT bool operator||(TFmtVal const& a, long long b);
QUILLON_EXPORT bool operator!(TFmtVal const& a);
QUILLON_EXPORT long long operator&(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT long long operator&(long long a, TFmtVal const& b);
QUILLON_EXPORT long long operator&(TFmtVal const& a, long long b);
QUILLON_EXPORT long long operator|(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT long long operator|(long long a, TFmtVal const& b);
QUILLON_EXPORT long long operator|(TFmtVal const& a, long long b);
QUILLON_EXPORT long long operator^(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT long long operator^(long long a, TFmtVal const& b);
QUILLON_EXPORT long long operator^(TFmtVal const& a, long long b);
// The shift count is taken modulo 64; >> keeps the sign.
QUILLON_EXPORT long long operator<<(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT long long operator>>(TFmtVal const& a, TFmtVal const& b);
QUILLON_EXPORT long long operator~(TFmtVal const& a);

} // namespace NS_GvxClass
