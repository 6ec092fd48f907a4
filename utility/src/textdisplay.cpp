/*
 * Converts signal values into display text and edits them in line edits or combo boxes, with one
 * TTextDisplay subclass per display kind. makeInst maps a kind number to a subclass, and
 * getDispType maps it back. A payload is shown by asking the IDataDetail for its physical value,
 * or its raw value in one enumeration mode, and then formatting that number. The enumeration kind
 * keeps an owned table of RValData entries in its REnumProperty; the table comes from
 * constructors, from a bracketed text form, or from XML. Its entries are deep-copied on every copy
 * and deleted by their owner.
 */
#include <quillon/textdisplay.h>

#include <quillon/conversions.h>
#include <quillon/datadetail.h>
#include <quillon/regexp.h>
#include <quillon/xmlio.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRegExp>

#include <algorithm>
#include <cmath>

namespace NS_UTLib {

using N_TextDisplay::REnumProperty;
using N_TextDisplay::RValData;
using NS_GvxClass::ENumType;
using NS_GvxClass::TFmtVal;
using NS_GvxClass::TNumType;

namespace {

// Translation context shared by every getDesc, so all descriptions are looked up under one name.
const char* const kDisplayContext = "NS_UTLib::TTextDisplay";

// 2^63: doubles below it (and not below -2^63) convert to long long.
constexpr double kTwo63 = 9223372036854775808.0;

bool toInteger(double rounded, long long& out)
{
    // The range is half-open because -2^63 fits in long long and 2^63 does not; for example, 2^63
    // itself returns false and leaves `out` untouched.
    if (!(rounded >= -kTwo63 && rounded < kTwo63)) // also false for NaN
        return false;
    out = static_cast<long long>(rounded);
    return true;
}

// Halves away from zero: the hex, bit-pattern, ASCII and trouble-code kinds.
bool roundAway(double value, long long& out)
{
    // std::round turns 2.5 into 3 and -2.5 into -3.
    return toInteger(std::round(value), out);
}

// Halves to even (the floating-point environment's rounding): the
// enumeration kind.
bool roundEven(double value, long long& out)
{
    // With the default rounding mode, 2.5 becomes 2 and 3.5 becomes 4, so the table lookup and the
    // editor choose the same key for a half value.
    return toInteger(std::nearbyint(value), out);
}

// The rounded value in decimal; values beyond 64 bits keep their size.
QString roundedText(double value)
{
    // Out-of-range values fall through to fixed notation with no decimals, so 1e20 prints as
    // "100000000000000000000" instead of switching to an exponent.
    long long n;
    if (roundAway(value, n))
        return QString::number(n);
    return QString::number(std::round(value), 'f', 0);
}

TNumType const* numTypeOf(IDataDetail const* detail)
{
    return TNumType::inst(detail->getNumType());
}

QString formattedWithDecimal(double value, TNumType const* type, NS_GvxClass::ENumFormat format)
{
    // Gives the formatted text followed by the rounded decimal in angle brackets; for example,
    // 26.4 gives "X <26>", where X is the text from getFmtValText.
    return QStringLiteral("%1 <%2>").arg(TFmtVal::getFmtValText(value, type, format), roundedText(value));
}

void setHexEditorData(QVariant const& value, QWidget* editor)
{
    // Writes the value as uppercase hex with a 0x prefix, so 255 becomes "0xFF"; editors other
    // than QLineEdit are left untouched.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(QStringLiteral("0x") + QString::number(value.toULongLong(), 16).toUpper());
}

// The table's entries ordered as users see them: by key taken as a signed
// 32-bit integer (then by the full key, so equal low halves stay stable).
QVector<RValData const*> orderedEntries(REnumProperty const& property)
{
    QVector<RValData const*> list;
    list.reserve(property.entries.size());
    // Collects borrowed pointers only; the property keeps ownership of the entries.
    for (auto it = property.entries.cbegin(); it != property.entries.cend(); ++it)
        list << it.value();
    std::sort(list.begin(), list.end(), [](RValData const* a, RValData const* b) {
        const long long ka = a->val.value_i64();
        const long long kb = b->val.value_i64();
        // For example, keys 5, 4294967295 and 0 sort as 4294967295, 0, 5, because 4294967295
        // truncates to -1.
        const qint32 sa = static_cast<qint32>(ka);
        const qint32 sb = static_cast<qint32>(kb);
        return sa != sb ? sa < sb : ka < kb;
    });
    return list;
}

QString optionText(RValData const* entry)
{
    // Gives "key:text", such as "3:Idle"; the combo box and getDispOption both use this form.
    return QStringLiteral("%1:%2").arg(QString::number(entry->val.value_i64()), entry->text);
}

// Puts `entry` under its key; an entry already there is deleted.
void putEntry(QHash<long long, RValData*>& entries, RValData* entry)
{
    // Takes ownership of `entry`, so when the same key appears twice the later entry wins and the
    // earlier one is freed.
    const long long key = entry->val.value_i64();
    auto it = entries.find(key);
    if (it != entries.end()) {
        delete it.value();
        it.value() = entry;
    } else {
        entries.insert(key, entry);
    }
}

void copyEntries(QHash<long long, RValData*>& to, QHash<long long, RValData*> const& from)
{
    // Deep-copies every entry and skips null values; each caller here passes an empty `to`.
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        if (it.value())
            to.insert(it.key(), new RValData(*it.value()));
}

void clearEntries(QHash<long long, RValData*>& entries)
{
    qDeleteAll(entries);
    entries.clear();
}

bool boolAttr(TXmlLoader const& loader, QString const& name, bool defaultValue)
{
    // The default is turned into "1" or "0" so the attribute can be read as an integer; any
    // nonzero number is true, and non-numeric text reads as 0, which is false.
    return loader.getAttr(name, defaultValue ? QStringLiteral("1") : QStringLiteral("0")).toInt() != 0;
}

// Parses the enumeration text form into `entries` (left empty on any fault).
void parseTextForm(QString const& text, QHash<long long, RValData*>& entries)
{
    // A whole-form example is "[2]<0:Off><1:On>"; text that fails this exact match leaves
    // `entries` as it was.
    QRegExp final = TTextDisplay_enum::getRegFinal();
    if (text.isEmpty() || !final.exactMatch(text))
        return;
    QRegExp items = TTextDisplay_enum::getRegDisplay();
    const int itemsAt = items.indexIn(text);
    // A result below 2 means there is no room for "[" plus at least one digit and "]" before the
    // first item.
    if (itemsAt < 2)
        return;
    bool ok = false;
    // The count lies between "[" at index 0 and "]" just before the first "<"; for the example,
    // itemsAt is 3, so mid(1, 1) gives "2".
    const int count = text.mid(1, itemsAt - 2).toInt(&ok);
    const QString itemPart = text.mid(itemsAt);
    // A declared count below 2 is rejected, so "[1]<0:X>" gives an empty table.
    if (!ok || count < 2 || itemPart.count(items) != count)
        return;

    // The items are counted by where a match can start, but taken apart at
    // "><": a "<" or "><" inside an entry's text makes the two disagree, and
    // such an ambiguous form gives no table rather than a wrong one.
    const QStringList pieces = itemPart.mid(1, itemPart.size() - 2).split(QStringLiteral("><"));
    // For the example, the outer "<" and ">" are removed and the rest, "0:Off><1:On", splits into
    // "0:Off" and "1:On".
    if (pieces.size() != count)
        return;
    QHash<long long, RValData*> parsed;
    for (QString const& raw : pieces) {
        const QString piece = raw.trimmed();
        const int colon = piece.indexOf(QLatin1Char(':'));
        // Only the first colon separates key from text, so "1:a:b" has key 1 and text "a:b".
        const long long key = piece.left(colon).toLongLong(&ok);
        if (colon < 0 || !ok) {
            // Any bad piece throws away everything parsed so far, so a half-built table never
            // reaches `entries`.
            clearEntries(parsed);
            return;
        }
        putEntry(parsed, new RValData(key, piece.mid(colon + 1)));
    }
    // The swap happens only once every piece has parsed; `entries` then holds the new table and
    // `parsed` takes whatever it held before.
    entries.swap(parsed);
}

} // namespace

// ---- enumeration entries and tables ----

namespace N_TextDisplay {

RValData::RValData() = default;
RValData::RValData(RValData const& other) = default;

// Keys built from integers are stored in decimal format.
RValData::RValData(long long value, QString const& text)
    : val(NS_GvxClass::DEC, value)
    , text(text)
{
}

RValData::RValData(TFmtVal const& value, QString const& text)
    : val(value)
    , text(text)
{
}

RValData& RValData::operator=(RValData const& other)
{
    // Copies value and text only, matching the defaulted copy constructor.
    val = other.val;
    text = other.text;
    return *this;
}

REnumProperty::REnumProperty() = default;

REnumProperty::REnumProperty(REnumProperty const& other)
    : defaultText(other.defaultText)
    , name(other.name)
{
    // Entries are copied deeply so each property owns and frees its own RValData objects.
    copyEntries(entries, other.entries);
}

REnumProperty& REnumProperty::operator=(REnumProperty const& other)
{
    // The self check matters because clearEntries would otherwise delete the very entries it is
    // about to copy from.
    if (this == &other)
        return *this;
    clearEntries(entries);
    copyEntries(entries, other.entries);
    defaultText = other.defaultText;
    name = other.name;
    return *this;
}

REnumProperty::~REnumProperty()
{
    qDeleteAll(entries);
}

bool REnumProperty::isEmpty() const
{
    // Counts as empty only if the entries, the default text and the name are all empty.
    return entries.isEmpty() && defaultText.isEmpty() && name.isEmpty();
}

void REnumProperty::save(TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("name"), name);
    writer.setAttr(QStringLiteral("default"), defaultText);
    writer.setAttr(QStringLiteral("count"), entries.size());
    int index = 0;
    // Entries are written in hash iteration order with running indexes, so the child order does
    // not follow the keys.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it, ++index) {
        writer.entry(index);
        writer.setAttr(QStringLiteral("text"), it.value()->text);
        it.value()->val.save(writer, QStringLiteral("key"));
        writer.exit();
    }
    writer.exit();
}

void REnumProperty::load(TXmlLoader& loader, QString const& tag)
{
    // If the tag is missing, every field stays as it was.
    if (!loader.entry(tag, TXmlLoader::HINT_SILENT))
        return;
    // The current name and default text act as fallbacks when an attribute is absent.
    name = loader.getAttr(QStringLiteral("name"), name);
    defaultText = loader.getAttr(QStringLiteral("default"), defaultText);
    loader.forEachListItem(QStringLiteral("count"), QStringLiteral("xsi_"), [&](int) {
        auto* entry = new RValData;
        entry->val.load(loader, QStringLiteral("key"));
        entry->text = loader.getAttr(QStringLiteral("text"), QString());
        // The loaded items are merged into the existing entries, and a later item with the same
        // key replaces an earlier one.
        putEntry(entries, entry);
    });
    loader.exit();
}

} // namespace N_TextDisplay

// ---- base ----

TTextDisplay::~TTextDisplay() = default;

QWidget* TTextDisplay::createEditor(QWidget* parent) const
{
    return new QLineEdit(parent);
}

void TTextDisplay::setEditorData(QVariant const& value, QWidget* editor, IDataDetail const*) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(value.toString());
}

QVariant TTextDisplay::getEditorData(QWidget* editor, IDataDetail const*) const
{
    // Returns the text with surrounding whitespace removed, so " 12 " comes back as "12"; editors
    // that are not a QLineEdit give an invalid QVariant.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return QVariant(edit->text().trimmed());
    return QVariant();
}

TTextDisplay* TTextDisplay::makeInst(int kind, QString const& option)
{
    // Each kind number here matches the getDispType of the class it builds, so
    // makeInst(d->getDispType()) gives the same class again; `option` is read only for the
    // enumeration kind, as its text form.
    switch (kind) {
    case 1: return new TTextDisplay_hex_val;
    case 2: return new TTextDisplay_bin;
    case 3: return new TTextDisplay_enum(option);
    case 7: return new TTextDisplay_ascii;
    case 8: return new TTextDisplay_PCODE;
    default: return new TTextDisplay_dec;
    }
}

// The kinds without settings: nothing to save, load or offer; a payload is
// shown through its physical value.
#define QUILLON_DEFINE_PLAIN_DISPLAY(ClassName, kind, description)                                                     \
    QStringList ClassName::getDispOption() const                                                                       \
    {                                                                                                                  \
        return QStringList();                                                                                          \
    }                                                                                                                  \
    int ClassName::getDispType() const                                                                                 \
    {                                                                                                                  \
        return kind;                                                                                                   \
    }                                                                                                                  \
    void ClassName::save(TXmlWriter&) const {}                                                                         \
    void ClassName::load(TXmlLoader&) {}                                                                               \
    QString ClassName::getDesc() const                                                                                 \
    {                                                                                                                  \
        return QCoreApplication::translate(kDisplayContext, description);                                              \
    }                                                                                                                  \
    TTextDisplay* ClassName::clone() const                                                                             \
    {                                                                                                                  \
        return new ClassName;                                                                                          \
    }

// The kind numbers passed here must match the cases in makeInst.
QUILLON_DEFINE_PLAIN_DISPLAY(TTextDisplay_dec, 0, "DEC-disp")
QUILLON_DEFINE_PLAIN_DISPLAY(TTextDisplay_hex_val, 1, "hex_val-disp")
QUILLON_DEFINE_PLAIN_DISPLAY(TTextDisplay_bin, 2, "bin-disp")
QUILLON_DEFINE_PLAIN_DISPLAY(TTextDisplay_ascii, 7, "ascii-disp")
QUILLON_DEFINE_PLAIN_DISPLAY(TTextDisplay_PCODE, 8, "PCODE-disp")

#undef QUILLON_DEFINE_PLAIN_DISPLAY

// Kinds that ignore the numeric type show a payload's value like a bare value.
#define QUILLON_DEFINE_UNTYPED_PAYLOAD_TEXT(ClassName)                                                                 \
    QString ClassName::dispText(QVector<unsigned char> const& payload, IDataDetail const* detail) const                \
    {                                                                                                                  \
        return detail ? dispText(detail->value(payload), NS_GvxClass::NONE) : QString();                               \
    }                                                                                                                  \
    QString ClassName::dispText(QByteArray const& payload, IDataDetail const* detail) const                            \
    {                                                                                                                  \
        return detail ? dispText(detail->value(payload), NS_GvxClass::NONE) : QString();                               \
    }

QUILLON_DEFINE_UNTYPED_PAYLOAD_TEXT(TTextDisplay_dec)
QUILLON_DEFINE_UNTYPED_PAYLOAD_TEXT(TTextDisplay_bin)
QUILLON_DEFINE_UNTYPED_PAYLOAD_TEXT(TTextDisplay_PCODE)

#undef QUILLON_DEFINE_UNTYPED_PAYLOAD_TEXT

// Kinds that format with the signal's numeric type.
#define QUILLON_DEFINE_TYPED_PAYLOAD_TEXT(ClassName, format)                                                           \
    QString ClassName::dispText(QVector<unsigned char> const& payload, IDataDetail const* detail) const                \
    {                                                                                                                  \
        return detail ? formattedWithDecimal(detail->value(payload), numTypeOf(detail), format) : QString();           \
    }                                                                                                                  \
    QString ClassName::dispText(QByteArray const& payload, IDataDetail const* detail) const                            \
    {                                                                                                                  \
        return detail ? formattedWithDecimal(detail->value(payload), numTypeOf(detail), format) : QString();           \
    }                                                                                                                  \
    QString ClassName::dispText(double value, ENumType type) const                                                     \
    {                                                                                                                  \
        return formattedWithDecimal(value, TNumType::inst(type), format);                                              \
    }

QUILLON_DEFINE_TYPED_PAYLOAD_TEXT(TTextDisplay_hex_val, NS_GvxClass::HEX)
QUILLON_DEFINE_TYPED_PAYLOAD_TEXT(TTextDisplay_ascii, NS_GvxClass::ASCII)

#undef QUILLON_DEFINE_TYPED_PAYLOAD_TEXT

QString TTextDisplay_dec::dispText(double value, ENumType) const
{
    // Keeps six significant digits, so 1234567 shows as "1.23457e+06" and 0.5 as "0.5".
    return QString::number(value, 'g', 6);
}

QString TTextDisplay_bin::dispText(double value, ENumType) const
{
    long long n;
    // The value is rounded half away from zero first, so 5.5 becomes 6 and shows as "110B"; values
    // beyond 64 bits fall back to decimal with the same suffix.
    if (!roundAway(value, n))
        return roundedText(value) + QLatin1Char('B');
    return QString::number(n, 2) + QLatin1Char('B');
}

QString TTextDisplay_PCODE::dispText(double value, ENumType) const
{
    // Values beyond 64 bits have no meaningful low 16 bits; they read as 0.
    long long n = 0;
    roundAway(value, n);
    // Only the low 16 bits are kept, so 70000 becomes 70000 & 0xFFFF = 4464 before conversion.
    return ushort2PCode(static_cast<unsigned short>(static_cast<unsigned long long>(n) & 0xFFFF));
}

void TTextDisplay_hex_val::setEditorData(QVariant const& value, QWidget* editor, IDataDetail const*) const
{
    // The editor shows hex even though the display text of these kinds is not hex; the inherited
    // getEditorData returns the edited text trimmed.
    setHexEditorData(value, editor);
}

void TTextDisplay_bin::setEditorData(QVariant const& value, QWidget* editor, IDataDetail const*) const
{
    setHexEditorData(value, editor);
}

void TTextDisplay_PCODE::setEditorData(QVariant const& value, QWidget* editor, IDataDetail const*) const
{
    setHexEditorData(value, editor);
}

// ---- enumeration ----

TTextDisplay_enum::TTextDisplay_enum(QHash<long long, RValData*> const& entries, bool rawAsCond, bool numOnDefault,
                                     QString const& defaultText)
    : m_rawAsCond(rawAsCond)
    , m_numOnDefault(numOnDefault)
{
    // Copies the caller's entries, and the caller keeps its own.
    copyEntries(m_property.entries, entries);
    m_property.defaultText = defaultText;
}

TTextDisplay_enum::TTextDisplay_enum(QHash<long long, RValData*>&& entries, bool rawAsCond, bool numOnDefault,
                                     QString const& defaultText)
    : m_rawAsCond(rawAsCond)
    , m_numOnDefault(numOnDefault)
{
    // Takes over the caller's pointers; after the swap the caller's hash holds this object's
    // previous entries, which are empty on construction.
    m_property.entries.swap(entries);
    m_property.defaultText = defaultText;
}

TTextDisplay_enum::TTextDisplay_enum(REnumProperty const& property)
{
    // Only the entries and the default text are copied; the property's name and the flags keep
    // their defaults.
    copyEntries(m_property.entries, property.entries);
    m_property.defaultText = property.defaultText;
}

TTextDisplay_enum::TTextDisplay_enum(QString const& text)
{
    // If the text is malformed, the display is left with an empty table and no default text.
    parseTextForm(text, m_property.entries);
}

QRegExp const& TTextDisplay_enum::getRegCount()
{
    // Built once on first use and shared afterwards; it matches "[", an integer and "]".
    static const QRegExp rx(QStringLiteral("(\\[%1\\])").arg(RRegExp::REG_INT_NORMAL_PLUS()), Qt::CaseSensitive,
                            QRegExp::RegExp);
    return rx;
}

QRegExp const& TTextDisplay_enum::getRegDisplay()
{
    // Matches one or more "<integer:text>" items; because ".{1,}" is greedy, a single match can
    // run across several items.
    static const QRegExp rx(QStringLiteral("((<%1:(.){1,}>){1,})").arg(RRegExp::REG_INT_NORMAL()), Qt::CaseSensitive,
                            QRegExp::RegExp);
    return rx;
}

QRegExp const& TTextDisplay_enum::getRegFinal()
{
    // Joining the two patterns lets exactMatch check a whole text form at once.
    static const QRegExp rx(getRegCount().pattern() + getRegDisplay().pattern(), Qt::CaseSensitive, QRegExp::RegExp);
    return rx;
}

QStringList TTextDisplay_enum::getDispOption() const
{
    QStringList options;
    // Uses the same order and "key:text" form as the combo box built in setEditorData.
    for (RValData const* entry : orderedEntries(m_property))
        options << optionText(entry);
    return options;
}

int TTextDisplay_enum::getDispType() const
{
    return 3;
}

QString TTextDisplay_enum::getDesc() const
{
    return QCoreApplication::translate(kDisplayContext, "enum-disp");
}

QString TTextDisplay_enum::dispText(double value) const
{
    long long key = 0;
    // Keys are chosen with half-to-even rounding, so 2.5 looks up key 2 and 3.5 looks up key 4.
    const bool isKey = roundEven(value, key);
    if (isKey) {
        const auto it = m_property.entries.constFind(key);
        if (it != m_property.entries.cend())
            return it.value()->text;
    }
    // The default text replaces every value with no entry, including values too large to be a key.
    if (!m_property.defaultText.isEmpty())
        return m_property.defaultText;
    // With no entry and no default text, the rounded number is shown, so 2.5 gives "2".
    return isKey ? QString::number(key) : QString::number(std::nearbyint(value), 'f', 0);
}

QString TTextDisplay_enum::dispText(QVector<unsigned char> const& payload, IDataDetail const* detail) const
{
    if (!detail)
        return QString();
    // In raw mode the raw value is truncated to 32 unsigned bits and used as the key; otherwise
    // the physical value is used.
    return dispText(m_rawAsCond ? double(static_cast<quint32>(detail->rawval(payload))) : detail->value(payload));
}

QString TTextDisplay_enum::dispText(QByteArray const& payload, IDataDetail const* detail) const
{
    if (!detail)
        return QString();
    return dispText(m_rawAsCond ? double(static_cast<quint32>(detail->rawval(payload))) : detail->value(payload));
}

QString TTextDisplay_enum::dispText(double value, ENumType) const
{
    return dispText(value);
}

TTextDisplay* TTextDisplay_enum::clone() const
{
    // The constructor deep-copies the entries, but it takes no visibility flag, so m_vslNumber is
    // copied separately.
    auto* copy = new TTextDisplay_enum(m_property.entries, m_rawAsCond, m_numOnDefault, m_property.defaultText);
    copy->m_vslNumber = m_vslNumber;
    return copy;
}

void TTextDisplay_enum::save(TXmlWriter& writer) const
{
    writer.setAttr(QStringLiteral("default"), m_property.defaultText);
    writer.setAttr(QStringLiteral("raw_as_cond"), m_rawAsCond);
    writer.setAttr(QStringLiteral("num_on_default"), m_numOnDefault);
    // The count is written next to the "d_" children so that load can find them with the matching
    // prefix.
    writer.setAttr(QStringLiteral("count"), m_property.entries.size());
    writer.setAttr(QStringLiteral("vsl_number"), m_vslNumber);
    int index = 0;
    for (auto it = m_property.entries.cbegin(); it != m_property.entries.cend(); ++it, ++index) {
        writer.entry(QStringLiteral("d_%1").arg(index));
        writer.setAttr(QStringLiteral("text"), it.value()->text);
        it.value()->val.save(writer, QStringLiteral("val"));
        writer.exit();
    }
}

void TTextDisplay_enum::load(TXmlLoader& loader)
{
    m_property.defaultText = loader.getAttr(QStringLiteral("default"), QString());
    // Absent flags read as false, except vsl_number, which reads as true.
    m_rawAsCond = boolAttr(loader, QStringLiteral("raw_as_cond"), false);
    m_numOnDefault = boolAttr(loader, QStringLiteral("num_on_default"), false);
    m_vslNumber = boolAttr(loader, QStringLiteral("vsl_number"), true);
    loader.forEachListItem(QStringLiteral("count"), QStringLiteral("d_"), [&](int) {
        TFmtVal val;
        val.load(loader, QStringLiteral("val"));
        // The first entry read for a key stays.
        const long long key = val.value_i64();
        // A key already present, whether from this load or from earlier, is kept, and the
        // duplicate is not stored.
        if (!m_property.entries.contains(key))
            m_property.entries.insert(key, new RValData(val, loader.getAttr(QStringLiteral("text"), QString())));
    });
}

QWidget* TTextDisplay_enum::createEditor(QWidget* parent) const
{
    return new QComboBox(parent);
}

void TTextDisplay_enum::setEditorData(QVariant const& value, QWidget* editor, IDataDetail const* detail) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    double v = value.toDouble();
    // Turns a physical value back into a raw key using the detail's scaling; for example, with
    // offset 0 and lsb 0.5, the value 3 gives key 6.
    if (m_rawAsCond && detail)
        v = (v - detail->getOffset()) / detail->getLsb();
    long long wanted = 0;
    const bool isKey = roundEven(v, wanted);

    // The list is rebuilt on every call, so changes to the table show up the next time the editor
    // opens.
    combo->clear();
    int selected = 0;
    for (RValData const* entry : orderedEntries(m_property)) {
        const long long key = entry->val.value_i64();
        if (isKey && key == wanted)
            selected = combo->count();
        // Keys are stored as int item data, so only the low 32 bits come back from getEditorData.
        combo->addItem(optionText(entry), QVariant(static_cast<int>(key)));
    }
    // An empty table leaves no selection, and getEditorData then returns an invalid QVariant.
    combo->setCurrentIndex(combo->count() > 0 ? selected : -1);
}

QVariant TTextDisplay_enum::getEditorData(QWidget* editor, IDataDetail const* detail) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || combo->currentIndex() < 0)
        return QVariant();
    double v = combo->currentData().toDouble();
    if (m_rawAsCond && detail)
        v = v * detail->getLsb() + detail->getOffset();
    return QVariant(v);
}

REnumProperty const& TTextDisplay_enum::getEnumProperty() const
{
    return m_property;
}

bool TTextDisplay_enum::getRawAsCond() const
{
    return m_rawAsCond;
}

bool TTextDisplay_enum::getNumOnDefault() const
{
    return m_numOnDefault;
}

bool TTextDisplay_enum::getVslNumber() const
{
    return m_vslNumber;
}

void TTextDisplay_enum::setVslNumber(bool on)
{
    m_vslNumber = on;
}

} // namespace NS_UTLib
