#include <quillon/optassembly.h>

#include <quillon/safesave.h>

#include <QFile>
#include <QJsonDocument>
#include <QtEndian>

#include <cstring>

namespace NS_UTLib {

namespace {

// The option file keeps Qt 5's binary JSON form, which 5.15 marks deprecated;
// this is the one place that uses it.
//
// Qt's own validation of that form trusts sizes and offsets that a damaged
// file can forge (its checks add 32-bit values that wrap), so a 108-byte file
// could make it read far outside the bytes. checkBinaryJson walks the whole
// structure first with 64-bit arithmetic and lets Qt see only what lies
// inside the bytes; Qt's validation then runs on top.
//
// Layout (all little-endian 32-bit words): header "qbjs", version 1; then the
// root container. A container starts with its size, a word holding the
// object flag (bit 0) and the entry count (bits 1 to 31), and the offset of
// its table of entry words; offsets count from the container's start. An
// array's table holds value words; an object's table holds the offsets of
// its entries, each a value word followed by the key (a 16-bit length and
// Latin-1 bytes, or a 32-bit length and UTF-16 units). A value word holds
// the type (bits 0 to 2), an inline-number flag (bit 3), the Latin-1 flag
// (bit 4) and a 27-bit payload: the number, or the offset of the data
// within the container that holds the value.

constexpr quint32 kTag = 0x736a6271; // "qbjs"
constexpr int kHeaderSize = 8;
constexpr qint64 kBaseSize = 12;
// Option files hold groups of keys; values nest only as deep as the
// caller's lists and maps.
constexpr int kMaxNesting = 64;

enum EValueType { TYPE_NULL = 0, TYPE_BOOL = 1, TYPE_DOUBLE = 2, TYPE_STRING = 3, TYPE_ARRAY = 4, TYPE_OBJECT = 5 };

class TBinaryJsonCheck
{
public:
    explicit TBinaryJsonCheck(QByteArray const& bytes)
        : m_data(reinterpret_cast<const unsigned char*>(bytes.constData()))
        , m_size(bytes.size())
    {
    }

    // The length the document claims (header and root), or 0 when the bytes
    // are no sound binary JSON object.
    qint64 check() const
    {
        if (m_size < kHeaderSize + kBaseSize || word(0) != kTag || word(4) != 1)
            return 0;
        const qint64 rootSize = word(kHeaderSize);
        if (rootSize > m_size - kHeaderSize)
            return 0;
        if ((word(kHeaderSize + 4) & 1u) == 0) // the option store's root is an object
            return 0;
        return container(kHeaderSize, rootSize, true, 0) ? kHeaderSize + rootSize : 0;
    }

private:
    quint32 word(qint64 at) const
    {
        quint32 value = 0;
        std::memcpy(&value, m_data + at, 4);
        return qFromLittleEndian(value);
    }

    quint16 half(qint64 at) const
    {
        quint16 value = 0;
        std::memcpy(&value, m_data + at, 2);
        return qFromLittleEndian(value);
    }

    // A container at absolute `base` that must fit in `room` bytes.
    bool container(qint64 base, qint64 room, bool isObject, int nesting) const
    {
        if (nesting > kMaxNesting || room < kBaseSize || base + kBaseSize > m_size)
            return false;
        const qint64 size = word(base);
        const quint32 flags = word(base + 4);
        const qint64 length = flags >> 1;
        const qint64 tableOffset = word(base + 8);
        if (size < kBaseSize || size > room || bool(flags & 1u) != isObject)
            return false;
        // Qt writes an empty container without a table, at offset 0.
        if (length == 0)
            return tableOffset == 0 || (tableOffset >= kBaseSize && tableOffset <= size);
        if (tableOffset < kBaseSize || tableOffset + length * 4 > size)
            return false;
        for (qint64 i = 0; i < length; ++i) {
            const quint32 slot = word(base + tableOffset + i * 4);
            if (!isObject) {
                if (!value(slot, base, tableOffset, nesting))
                    return false;
                continue;
            }
            // An entry: its value word and its key, before the table.
            const qint64 entry = slot;
            if (entry < kBaseSize || entry + 4 > tableOffset)
                return false;
            const quint32 valueWord = word(base + entry);
            const qint64 key = entry + 4;
            if (valueWord & 0x10u) {
                if (key + 2 > tableOffset || key + 2 + half(base + key) > tableOffset)
                    return false;
            } else {
                if (key + 4 > tableOffset || key + 4 + 2 * qint64(word(base + key)) > tableOffset)
                    return false;
            }
            if (!value(valueWord, base, tableOffset, nesting))
                return false;
        }
        return true;
    }

    // A value word of the container at `base`; its data lies before the
    // container's table.
    bool value(quint32 valueWord, qint64 base, qint64 limit, int nesting) const
    {
        const int type = int(valueWord & 7u);
        const bool inlineNumber = (valueWord & 8u) != 0;
        const qint64 offset = valueWord >> 5;
        switch (type) {
        case TYPE_NULL:
        case TYPE_BOOL: return true;
        case TYPE_DOUBLE: return inlineNumber || (offset >= kBaseSize && offset + 8 <= limit);
        case TYPE_STRING:
            if (offset < kBaseSize)
                return false;
            if (inlineNumber) // Latin-1
                return offset + 2 <= limit && offset + 2 + half(base + offset) <= limit;
            return offset + 4 <= limit && offset + 4 + 2 * qint64(word(base + offset)) <= limit;
        case TYPE_ARRAY:
        case TYPE_OBJECT:
            return offset >= kBaseSize && container(base + offset, limit - offset, type == TYPE_OBJECT, nesting + 1);
        default: return false;
        }
    }

    const unsigned char* m_data;
    qint64 m_size;
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
// False when the bytes are not a sound option file.
bool objectFromBinary(QByteArray const& bytes, QJsonObject* root)
{
    const qint64 length = TBinaryJsonCheck(bytes).check();
    if (length == 0)
        return false;
    const QJsonDocument document = QJsonDocument::fromBinaryData(bytes.left(int(length)), QJsonDocument::Validate);
    if (!document.isObject())
        return false;
    *root = document.object();
    return true;
}

QByteArray binaryFromObject(QJsonObject const& root)
{
    return QJsonDocument(root).toBinaryData();
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

} // namespace

TOptAssembly::TOptAssembly() = default;
TOptAssembly::~TOptAssembly() = default;

void TOptAssembly::setVal(QString const& group, QString const& key, QVariant const& value)
{
    QJsonObject groupObject = m_root.value(group).toObject();
    groupObject.insert(key, QJsonValue::fromVariant(value));
    m_root.insert(group, groupObject);
}

QVariant TOptAssembly::value(QString const& group, QString const& key, QVariant const& defaultValue) const
{
    const auto groupIt = m_root.constFind(group);
    if (groupIt == m_root.constEnd())
        return defaultValue;
    const QJsonObject groupObject = groupIt.value().toObject();
    const auto keyIt = groupObject.constFind(key);
    if (keyIt == groupObject.constEnd())
        return defaultValue;
    return keyIt.value().toVariant();
}

bool TOptAssembly::open(QString const& path)
{
    m_damagedPath.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    m_root = QJsonObject();
    // Qt writes an empty store as an empty file: nothing is held, nothing lost.
    if (bytes.isEmpty())
        return true;
    if (objectFromBinary(bytes, &m_root))
        return true;
    // Saving the empty store over it at exit would lose every setting the
    // file still holds: keep it aside, under a name the next damage replaces.
    m_root = QJsonObject();
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    m_damagedPath = QFile::rename(path, aside) ? aside : path;
    return true;
}

bool TOptAssembly::wasDamaged() const
{
    return !m_damagedPath.isEmpty();
}

QString TOptAssembly::damagedPath() const
{
    return m_damagedPath;
}

bool TOptAssembly::save(QString const& path, QString* reason) const
{
    return saveFileSafely(path, binaryFromObject(m_root), reason);
}

} // namespace NS_UTLib
