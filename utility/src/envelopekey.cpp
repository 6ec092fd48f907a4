/*
 * Keeps one envelope key for the whole process, behind a setting built on first use. The setting
 * starts from the built-in default and takes QUILLON_ENVELOPE_KEY in its place when that variable
 * parses. Reads and writes share one mutex, and envelopeKey hands back a copy, so a caller never
 * sees a key half replaced by setEnvelopeKey. The text form is seven colon-separated hexadecimal
 * fields, each held to the width of its field.
 */
#include <quillon/envelopekey.h>

#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace NS_UTLib {

namespace {

const char* const kEnvironmentName = "QUILLON_ENVELOPE_KEY";

struct RKeySetting
{
    std::mutex mutex;
    REnvelopeKey key;

    // Runs once, on the first call to setting(). A malformed variable leaves the default in place,
    // because parseEnvelopeKey writes the key only after all seven fields pass.
    RKeySetting()
        : key(defaultEnvelopeKey())
    {
        if (!qEnvironmentVariableIsSet(kEnvironmentName))
            return;
        // The value itself never reaches the log, malformed or not.
        if (!parseEnvelopeKey(qEnvironmentVariable(kEnvironmentName), &key))
            qWarning("%s is malformed and was ignored; the default envelope key is in force", kEnvironmentName);
    }
};

RKeySetting& setting()
{
    // A function-local static, so it is built on first use and its construction is thread-safe.
    static RKeySetting instance;
    return instance;
}

// Parses one hexadecimal field after trimming. With limit 0xFFFF, " 5a3c " gives 0x5A3C and
// "10000" is refused; empty text fails the parse.
bool parseField(QString const& text, unsigned long long limit, unsigned long long* value)
{
    bool ok = false;
    const unsigned long long number = text.trimmed().toULongLong(&ok, 16);
    if (!ok || number > limit)
        return false;
    *value = number;
    return true;
}

} // namespace

REnvelopeKey defaultEnvelopeKey()
{
    REnvelopeKey key;
    key.crc16Seed = 0x5A3C;
    key.hiCopySeed = 0x9E3779B9u;
    key.nmCopySeed = 0x7F4A7C15u;
    key.innerSeed = 0xC2B2AE35u;
    key.innerOffset = 0x27D4EB2Fu;
    key.tailOffset = 0x165667B1u;
    key.mask = 0xA7;
    return key;
}

REnvelopeKey envelopeKey()
{
    RKeySetting& s = setting();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.key;
}

void setEnvelopeKey(REnvelopeKey const& key)
{
    RKeySetting& s = setting();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.key = key;
}

// Fields in order: crc16Seed, the two copy seeds, innerSeed, innerOffset, tailOffset, mask. Empty
// text splits into one field and is refused. Every field is parsed into v before any member is
// written, so a failure leaves *key as it was.
bool parseEnvelopeKey(QString const& text, REnvelopeKey* key)
{
    const QStringList fields = text.split(QLatin1Char(':'));
    if (fields.size() != 7 || key == nullptr)
        return false;
    unsigned long long v[7];
    const unsigned long long limits[7] = {0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF};
    for (int i = 0; i < 7; ++i) {
        if (!parseField(fields.at(i), limits[i], &v[i]))
            return false;
    }
    key->crc16Seed = static_cast<unsigned short>(v[0]);
    key->hiCopySeed = static_cast<unsigned int>(v[1]);
    key->nmCopySeed = static_cast<unsigned int>(v[2]);
    key->innerSeed = static_cast<unsigned int>(v[3]);
    key->innerOffset = static_cast<unsigned int>(v[4]);
    key->tailOffset = static_cast<unsigned int>(v[5]);
    key->mask = static_cast<unsigned char>(v[6]);
    return true;
}

} // namespace NS_UTLib
