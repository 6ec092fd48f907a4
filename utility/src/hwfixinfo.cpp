/*
 * Answers per-model flash-layout questions for adapter firmware and packs a 32-byte fix-info
 * record. Each address or length query goes through layoutOf, which maps a hardware type number to
 * one of two shared layout tables, and then lookup, which reads one field through a pointer to
 * member. THwFixinfo holds the record's fields: assembly writes them little-endian into 32 bytes,
 * and disassembly reads them back, with the top bit of the first word marking a boot loader
 * record. TDateTimeDescription packs a date and time into the record's 32-bit date word and turns
 * such a word back into text.
 */
#include <quillon/hwfixinfo.h>

#include <QDebug>
#include <QLoggingCategory>
#include <QtEndian>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.utility.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.utility", QtInfoMsg)
} // namespace

namespace NS_UTLib {

namespace {

// The flash layout shared by a family of adapter models.
struct RFlashLayout
{
    unsigned int bootloaderAddr;
    unsigned int bootloaderLength;
    unsigned int bootloaderFixinfoAddr;
    unsigned int applicationAddr;
    unsigned int applicationMaxLength;
    unsigned int applicationFixinfoAddr;
    unsigned int reproflagAddr;
    unsigned int progPackageLength;
    unsigned int oemFixinfoAddr;
    unsigned int oemFixinfoLength;
};

// Fields in declaration order: boot loader address, length and fix-info
// record; application address, largest length and fix-info record;
// reprogramming flag; package length; OEM record address and length.
// First family: the flag lies 8 bytes below the end of the application's
// 2 KiB fix-info page.
const RFlashLayout kSmallFlash = {
    0x08000000, 0x7C00, 0x08007C00, 0x08008000, 0x17800, 0x0801F800, 0x0801FFF8, 2048, 0, 0,
};
// Second family: the flag lies 4 bytes below the 512-byte OEM record.
const RFlashLayout kLargeFlash = {
    0x08000000, 0xBC00, 0x0800BC00, 0x0800C000, 0x24000, 0x08030000, 0x080300FC, 2048, 0x08030100, 512,
};

// Returns null for any type not listed, so every caller must check before dereferencing, as lookup
// does.
RFlashLayout const* layoutOf(unsigned int hwType)
{
    // Types 18 and 19 use the larger layout; every other listed type shares the small one.
    switch (hwType) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 16:
    case 17:
    case 20:
    case 216:
    case 217: return &kSmallFlash;
    case 18:
    case 19: return &kLargeFlash;
    default: return nullptr;
    }
}

// For the lookups a firmware update cannot do without: an unknown model is
// worth a line in the debug log.
unsigned int lookup(unsigned int hwType, unsigned int RFlashLayout::*field, bool logUnknown)
{
    // Because field is a pointer to member, one function serves every RFlashLayout field; for
    // example, type 18 with &RFlashLayout::oemFixinfoLength resolves to kLargeFlash and reads 512.
    RFlashLayout const* layout = layoutOf(hwType);
    if (layout)
        return layout->*field;
    if (logUnknown)
        qCDebug(lcDebug).noquote() << QStringLiteral("hw = %1").arg(hwType);
    // kSmallFlash also stores zero for both OEM fields, so a zero result alone does not show
    // whether the type was known.
    return 0;
}

// Set in the first word of a boot loader record and cleared again by disassembly, so a hardware
// type keeps its value through a round trip only if it is below 0x80000000.
const unsigned int kBootloaderFlag = 0x80000000u;
// The size in bytes of the record that assembly builds and that disassembly requires as a minimum.
const int kRecordLength = 32;

} // namespace

THwFixinfo::THwFixinfo() = default;
THwFixinfo::~THwFixinfo() = default;

unsigned int THwFixinfo::addrAtFlashOfBootloader(unsigned int hwType)
{
    return lookup(hwType, &RFlashLayout::bootloaderAddr, true);
}

unsigned int THwFixinfo::byteLengthOfBootloader(unsigned int hwType)
{
    return lookup(hwType, &RFlashLayout::bootloaderLength, false);
}

unsigned int THwFixinfo::maxByteLengthOfBootloader(unsigned int hwType)
{
    // The maximum and the fixed boot loader length read the same field, so they are always equal.
    return byteLengthOfBootloader(hwType);
}

unsigned int THwFixinfo::addrAtFlashOfFixinfoBootloader(unsigned int hwType)
{
    return lookup(hwType, &RFlashLayout::bootloaderFixinfoAddr, false);
}

unsigned int THwFixinfo::addrAtFlashOfApplication(unsigned int hwType)
{
    return lookup(hwType, &RFlashLayout::applicationAddr, true);
}

unsigned int THwFixinfo::maxByteLengthOfApplication(unsigned int hwType)
{
    return lookup(hwType, &RFlashLayout::applicationMaxLength, false);
}

unsigned int THwFixinfo::addrAtFlashOfFixinfoApplication(unsigned int hwType)
{
    return lookup(hwType, &RFlashLayout::applicationFixinfoAddr, false);
}

unsigned int THwFixinfo::addrAtFlashOfReproflag(unsigned int hwType)
{
    return lookup(hwType, &RFlashLayout::reproflagAddr, true);
}

unsigned int THwFixinfo::byteLengthOfEachProgPackage(unsigned int hwType)
{
    return lookup(hwType, &RFlashLayout::progPackageLength, true);
}

unsigned int THwFixinfo::addrAtFlashOfOEMDevfixinfo(unsigned int hwType)
{
    return lookup(hwType, &RFlashLayout::oemFixinfoAddr, false);
}

unsigned int THwFixinfo::byteLengthOfOEMDevfixinfo(unsigned int hwType)
{
    return lookup(hwType, &RFlashLayout::oemFixinfoLength, false);
}

// This list does not follow layoutOf: types 224, 225 and 240 to 243 get a clock but no flash
// layout, and 18 and 19 share a layout but get different clocks. Any unlisted type gives 0.
unsigned int THwFixinfo::foscOfCANController(unsigned int hwType)
{
    switch (hwType) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 16:
    case 17:
    case 19:
    case 20:
    case 216:
    case 217:
    case 224:
    case 225:
    case 240:
    case 241:
    case 242:
    case 243: return 36000000;
    case 18: return 8000000;
    default: return 0;
    }
}

unsigned int THwFixinfo::infoByteLength()
{
    return kRecordLength;
}

// Words go at offsets 0, 4, 8, 12, 16, 20 and 28 and half-words at 24 and 26, all little-endian.
// For example, a boot loader record with m_hwType 18 starts with the word 0x80000012.
QByteArray THwFixinfo::assembly(bool isApplication) const
{
    QByteArray record(kRecordLength, '\0');
    uchar* data = reinterpret_cast<uchar*>(record.data());
    qToLittleEndian<quint32>(isApplication ? m_hwType : (m_hwType | kBootloaderFlag), data);
    qToLittleEndian<quint32>(m_word4, data + 4);
    qToLittleEndian<quint32>(m_word8, data + 8);
    qToLittleEndian<quint32>(m_version, data + 12);
    qToLittleEndian<quint32>(m_byteLength, data + 16);
    qToLittleEndian<quint32>(m_date, data + 20);
    qToLittleEndian<quint16>(m_half24, data + 24);
    qToLittleEndian<quint16>(m_half26, data + 26);
    qToLittleEndian<quint32>(m_word28, data + 28);
    return record;
}

void THwFixinfo::disassembly(bool* isApplication, QVector<unsigned char> const& record)
{
    // The record comes from the adapter's flash: never read past what arrived.
    if (record.size() < kRecordLength)
        return;
    const uchar* data = record.constData();
    const quint32 first = qFromLittleEndian<quint32>(data);
    // The flag bit is cleared, so the hardware type reads the same for both record kinds.
    // isApplication may be null when the caller does not need the kind, and any bytes past the
    // first 32 are ignored.
    m_hwType = first & ~kBootloaderFlag;
    if (isApplication)
        *isApplication = (first & kBootloaderFlag) == 0;
    m_word4 = qFromLittleEndian<quint32>(data + 4);
    m_word8 = qFromLittleEndian<quint32>(data + 8);
    m_version = qFromLittleEndian<quint32>(data + 12);
    m_byteLength = qFromLittleEndian<quint32>(data + 16);
    m_date = qFromLittleEndian<quint32>(data + 20);
    m_half24 = qFromLittleEndian<quint16>(data + 24);
    m_half26 = qFromLittleEndian<quint16>(data + 26);
    m_word28 = qFromLittleEndian<quint32>(data + 28);
}

unsigned int THwFixinfo::getHwType() const
{
    return m_hwType;
}
void THwFixinfo::setHwType(unsigned int hwType)
{
    m_hwType = hwType;
}
unsigned int THwFixinfo::getVersion() const
{
    return m_version;
}
void THwFixinfo::setVersion(unsigned int version)
{
    m_version = version;
}
unsigned int THwFixinfo::getByteLength() const
{
    return m_byteLength;
}
void THwFixinfo::setByteLength(unsigned int byteLength)
{
    m_byteLength = byteLength;
}
unsigned int THwFixinfo::getDate() const
{
    return m_date;
}
void THwFixinfo::setDate(unsigned int date)
{
    m_date = date;
}
unsigned int THwFixinfo::getWord4() const
{
    return m_word4;
}
void THwFixinfo::setWord4(unsigned int word)
{
    m_word4 = word;
}
unsigned int THwFixinfo::getWord8() const
{
    return m_word8;
}
void THwFixinfo::setWord8(unsigned int word)
{
    m_word8 = word;
}
unsigned short THwFixinfo::getHalf24() const
{
    return m_half24;
}
void THwFixinfo::setHalf24(unsigned short half)
{
    m_half24 = half;
}
unsigned short THwFixinfo::getHalf26() const
{
    return m_half26;
}
void THwFixinfo::setHalf26(unsigned short half)
{
    m_half26 = half;
}
unsigned int THwFixinfo::getWord28() const
{
    return m_word28;
}
void THwFixinfo::setWord28(unsigned int word)
{
    m_word28 = word;
}

// ---- date word ----

namespace {

// The year is stored as an offset from this base; for example, 2024 is stored as 14.
const int kYearBase = 2010;

void placeField(TDataDetail& field, int bytePos, int bitPos, int len)
{
    field.setBytePos(bytePos);
    field.setBitPos(bitPos);
    field.setLen(len);
}

} // namespace

// Each field is placed by byte, bit and length, all LSB-first: year at byte 0, bit 0, 8 bits;
// month at byte 1, bit 0, 4 bits; day at byte 1, bit 4, 5 bits; hour at byte 2, bit 3, 5 bits;
// minute at byte 3, bit 0, 8 bits.
TDateTimeDescription::TDateTimeDescription()
    : m_year(EBO_LSB)
    , m_month(EBO_LSB)
    , m_day(EBO_LSB)
    , m_hour(EBO_LSB)
    , m_minute(EBO_LSB)
{
    placeField(m_year, 0, 0, 8);
    placeField(m_month, 1, 0, 4);
    placeField(m_day, 1, 4, 5);
    placeField(m_hour, 2, 3, 5);
    placeField(m_minute, 3, 0, 8);
}

TDateTimeDescription::~TDateTimeDescription() = default;

// The fields are filled into four zero bytes, which are then read as one little-endian word, so
// byte 0 (the year) becomes the lowest byte of the result. Seconds are dropped.
unsigned int TDateTimeDescription::format(QDateTime const& dateTime) const
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    QVector<unsigned char> payload(4, 0);
    m_year.fill(payload, date.year() - kYearBase);
    m_month.fill(payload, date.month());
    m_day.fill(payload, date.day());
    m_hour.fill(payload, time.hour());
    m_minute.fill(payload, time.minute());
    return qFromLittleEndian<quint32>(payload.constData());
}

// Reverses format with the same field positions. The numbers are not zero-padded, so 2024-03-05
// 14:07 shows as 2024Y.3M.5D,14H.7M.
QString TDateTimeDescription::desc(unsigned int word) const
{
    QVector<unsigned char> payload(4, 0);
    qToLittleEndian<quint32>(word, payload.data());
    auto field = [&payload](TDataDetail const& signal) { return int(signal.value(payload)); };
    return QStringLiteral("%1Y.%2M.%3D,%4H.%5M")
        .arg(field(m_year) + kYearBase)
        .arg(field(m_month))
        .arg(field(m_day))
        .arg(field(m_hour))
        .arg(field(m_minute));
}

// Each call builds a fresh description, so these free functions need no shared state.
unsigned int formatDateOfApplication(QDateTime const& dateTime)
{
    return TDateTimeDescription().format(dateTime);
}

QString getDateDescOfApplication(unsigned int word)
{
    return TDateTimeDescription().desc(word);
}

} // namespace NS_UTLib
