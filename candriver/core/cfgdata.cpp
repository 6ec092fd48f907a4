/*
 * Reads and writes the adapter and application communication configuration as XML. It also works
 * out, from the hardware type and the running program's profile, how many CAN and serial channels
 * each side has. An RCfgData built for a profile sizes its CAN and serial lists from the APP_COUNT
 * functions, and load later fills those lists in place without resizing them. saveAppParameter and
 * loadAppParameter wrap save and load with file handling, and report each failure by posting an
 * error event to the application object. The four serial lists are reached by link kind 0 to 3
 * through usartList, in the order of kUsartGroups.
 */
#include <bexwall/cfgdata.h>

#include "hwtable_p.h"

#include <gvxclass/application.h>
#include <gvxclass/event.h>
#include <quillon/safesave.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <limits>

namespace NS_CANDriver {

namespace {

// The four serial groups in the order of their link kinds.
constexpr const char* kUsartGroups[] = {"USART_CFG_RS485", "USART_CFG_RS232", "USART_CFG_RSLIN", "USART_CFG_RSKLN"};
// Must match the entries of kUsartGroups and the four cases of usartList.
constexpr int kUsartLinkCount = 4;

// An unsigned attribute: `missing` when absent; text that is no number, or a
// number too large for the field, reads as 0.
template <typename T>
T uintAttr(NS_UTLib::TXmlLoader const& loader, QString const& name, T missing)
{
    // For a quint8 field, "300" and "abc" both read as 0, while an absent attribute gives
    // `missing`.
    if (!loader.hasAttr(name))
        return missing;
    bool ok = false;
    qulonglong const value = loader.getAttr(name, QString()).toULongLong(&ok);
    if (!ok || value > std::numeric_limits<T>::max())
        return 0;
    return static_cast<T>(value);
}

// A boolean attribute: nonzero is true.
bool flagAttr(NS_UTLib::TXmlLoader const& loader, QString const& name, bool missing)
{
    if (!loader.hasAttr(name))
        return missing;
    // Text that is not a number reads as 0 and so as false; "2" reads as true.
    return loader.getAttr(name, QString()).toLongLong() != 0;
}

// Returns count copies of one default port that differ from the default only in protocol.
QVector<NS_Pandrel::RUsartConfig> usartPorts(int count, qint32 protocol)
{
    NS_Pandrel::RUsartConfig port;
    port.protocol = protocol;
    return QVector<NS_Pandrel::RUsartConfig>(count, port);
}

// Posts an error to the application object, when there is one, for it to
// show after the caller returned.
void postError(NS_GvxClass::TEvtErr* error)
{
    // The event either passes to the application or is deleted here, so the caller never keeps it.
    if (QCoreApplication* app = QCoreApplication::instance())
        NS_GvxClass::TApplication::postEventByOrder(app, error);
    else
        delete error;
}

void postError(QString const& path, NS_UTLib::TMsgBox::EMsgType type)
{
    postError(new NS_GvxClass::TEvtErr(path, type));
}

} // namespace

// --- RBscanFilter

void RBscanFilter::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.setAttr(QStringLiteral("mask"), mask);
    writer.setAttr(QStringLiteral("code"), code);
}

void RBscanFilter::load(NS_UTLib::TXmlLoader& loader)
{
    // An absent mask or code reads as 0.
    mask = uintAttr<quint32>(loader, QStringLiteral("mask"), 0);
    code = uintAttr<quint32>(loader, QStringLiteral("code"), 0);
}

// --- RBscanConfig

bool RBscanConfig::fillByByteArray(QVector<unsigned char> const& payload)
{
    // A payload that is too short changes nothing and reports failure. When byte 0 is not 1, only
    // valid is cleared and the other fields keep their earlier values.
    if (payload.size() < PayloadSize)
        return false;
    if (payload.at(0) != 1) {
        valid = false;
        return true;
    }
    valid = true;
    tseg1 = payload.at(2);
    tseg2 = payload.at(3);
    swj = payload.at(4);
    // Little-endian. For example, bytes 0x10 and 0x02 give 0x0210, which is 528.
    brp = quint32(payload.at(5)) | (quint32(payload.at(6)) << 8);
    unsigned char const flags = payload.at(7);
    // Bits 0 to 4 of byte 7 carry the five options. Bytes 1 and 8 are not read.
    mark_ack = flags & 0x01;
    roll_back = flags & 0x02;
    auto_rec_busoff = flags & 0x04;
    actv_tres = flags & 0x08;
    hilospd = (flags & 0x10) ? 1 : 0;
    // A 24-bit little-endian value. For example, 0x20, 0xA1 and 0x07 give 0x07A120, which is
    // 500000.
    baudrate = quint32(payload.at(9)) | (quint32(payload.at(10)) << 8) | (quint32(payload.at(11)) << 16);
    return true;
}

// Writes one element named by tag, with pss_property nested inside it.
void RBscanConfig::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("baudrate"), baudrate);
    writer.setAttr(QStringLiteral("swj"), unsigned(swj));
    writer.setAttr(QStringLiteral("sam"), unsigned(sam));
    writer.setAttr(QStringLiteral("tseg1"), unsigned(tseg1));
    writer.setAttr(QStringLiteral("tseg2"), unsigned(tseg2));
    writer.setAttr(QStringLiteral("brp"), brp);
    writer.setAttr(QStringLiteral("hilospd"), int(hilospd));
    writer.setAttr(QStringLiteral("mark_ack"), mark_ack);
    writer.setAttr(QStringLiteral("roll_back"), roll_back);
    writer.setAttr(QStringLiteral("auto_rec_busoff"), auto_rec_busoff);
    writer.setAttr(QStringLiteral("actv_tres"), actv_tres);
    pss_property.save(writer, QStringLiteral("pss_property"));
    writer.setAttr(QStringLiteral("valid"), valid);
    writer.exit();
}

void RBscanConfig::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    // Without the element, every field keeps its current value.
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    // Defaults for absent attributes: 250000 baud; mark_ack, roll_back and auto_rec_busoff true;
    // actv_tres and valid false.
    baudrate = uintAttr<quint32>(loader, QStringLiteral("baudrate"), 250000);
    swj = uintAttr<quint8>(loader, QStringLiteral("swj"), 0);
    sam = uintAttr<quint8>(loader, QStringLiteral("sam"), 0);
    tseg1 = uintAttr<quint8>(loader, QStringLiteral("tseg1"), 0);
    tseg2 = uintAttr<quint8>(loader, QStringLiteral("tseg2"), 0);
    brp = uintAttr<quint32>(loader, QStringLiteral("brp"), 0);
    // An absent value or one that is not a number reads as 0.
    hilospd = loader.getAttr(QStringLiteral("hilospd"), QString()).toInt();
    mark_ack = flagAttr(loader, QStringLiteral("mark_ack"), true);
    roll_back = flagAttr(loader, QStringLiteral("roll_back"), true);
    auto_rec_busoff = flagAttr(loader, QStringLiteral("auto_rec_busoff"), true);
    actv_tres = flagAttr(loader, QStringLiteral("actv_tres"), false);
    pss_property.load(loader, QStringLiteral("pss_property"));
    valid = flagAttr(loader, QStringLiteral("valid"), false);
    loader.exit();
}

// --- RAppProfile

RAppProfile RAppProfile::current()
{
    RAppProfile profile;
    // Without an application object, the profile stays default-constructed.
    if (NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst()) {
        profile.kind = app->programKind();
        profile.plugin = app->getPluginBitmap();
    }
    return profile;
}

// --- RCfgData: counts

int RCfgData::DEV_COUNT_BSCAN(unsigned int type)
{
    // The per-type counts come from the hardware table.
    return hwTypeOf(type).can;
}

int RCfgData::DEV_COUNT_RS232(unsigned int type)
{
    return hwTypeOf(type).rs232;
}

int RCfgData::DEV_COUNT_RS485(unsigned int type)
{
    return hwTypeOf(type).rs485;
}

// LIN has no ports on any hardware type.
int RCfgData::DEV_COUNT_RSLIN(unsigned int)
{
    return 0;
}

int RCfgData::DEV_COUNT_RSKLN(unsigned int type)
{
    return hwTypeOf(type).kline;
}

int RCfgData::DEV_USART_COUNT(NS_Pandrel::EUsartHardlink link, unsigned int type)
{
    // Link kind 0 is RS485, 1 is RS232 and 3 is K-line. Kind 2 and unknown kinds give 0.
    switch (int(link)) {
    case 0: return DEV_COUNT_RS485(type);
    case 1: return DEV_COUNT_RS232(type);
    case 3: return DEV_COUNT_RSKLN(type);
    default: return 0;
    }
}

bool RCfgData::BE_VALID_DEV_BSCAN_LOSPEED(int channel, unsigned int type)
{
    // Low speed is possible only on channel 0, and only where the table marks the type for it.
    return channel == 0 && hwTypeOf(type).lowSpeedOnChannel0;
}

int RCfgData::APP_COUNT_BSCAN(RAppProfile const& profile)
{
    // Kinds 15 and 240 have one CAN channel, 8 and 9 have four, and every other kind has two.
    switch (profile.kind) {
    case 15:
    case 240: return 1;
    case 8:
    case 9: return 4;
    default: return 2;
    }
}

int RCfgData::APP_COUNT_RS232(RAppProfile const& profile)
{
    return profile.kind == 15 ? 1 : 0;
}

int RCfgData::APP_COUNT_RS485(RAppProfile const& profile)
{
    return (profile.kind == 15 || profile.kind == 240) ? 1 : 0;
}

int RCfgData::APP_COUNT_RSKLN(RAppProfile const& profile)
{
    switch (profile.kind) {
    // Kind 2 gets a K-line port only when the plugin bitmap is nonzero.
    case 2: return profile.plugin != 0 ? 1 : 0;
    case 11: return 1;
    default: return 0;
    }
}

int RCfgData::APP_USART_COUNT(NS_Pandrel::EUsartHardlink link, RAppProfile const& profile)
{
    switch (int(link)) {
    case 0: return APP_COUNT_RS485(profile);
    case 1: return APP_COUNT_RS232(profile);
    case 3: return APP_COUNT_RSKLN(profile);
    default: return 0;
    }
}

int RCfgData::APP_COUNT_USART_ALL(RAppProfile const& profile)
{
    // Equals the RS232 plus RS485 counts. Kind 15 gives 1+1=2, kind 240 gives 0+1=1, and then
    // K-line is added; kind 2 with a plugin totals 1.
    int const wired = profile.kind == 15 ? 2 : profile.kind == 240 ? 1 : 0;
    return wired + APP_COUNT_RSKLN(profile);
}

bool RCfgData::BE_VALID_APP_BSCAN_LOSPEED(int channel, RAppProfile const& profile)
{
    switch (profile.kind) {
    // Kind 2 allows low speed on channel 0 only with a plugin, and other kinds never allow it.
    case 1: return channel == 0;
    case 2: return profile.plugin != 0 && channel == 0;
    default: return false;
    }
}

QString RCfgData::getTextOfKwpFormat(NS_Pandrel::EKwpFormat format)
{
    switch (format) {
    case NS_Pandrel::KWP_FORMAT_NOADDR: return QCoreApplication::translate("RCfgData", "no addr info");
    case NS_Pandrel::KWP_FORMAT_CARB: return QCoreApplication::translate("RCfgData", "CARB");
    case NS_Pandrel::KWP_FORMAT_PHYSICAL: return QCoreApplication::translate("RCfgData", "physical address");
    // Every format not listed above is shown as functional address.
    default: return QCoreApplication::translate("RCfgData", "functional address");
    }
}

// --- RCfgData: record

RCfgData::RCfgData()
    : RCfgData(RAppProfile::current())
{
}

// LIN stays empty. K-line ports start with the KWP protocol, and the other serial ports start with
// protocol 0.
RCfgData::RCfgData(RAppProfile const& profile)
    : bscanConfigs(APP_COUNT_BSCAN(profile))
    , usartRS485(usartPorts(APP_COUNT_RS485(profile), 0))
    , usartRS232(usartPorts(APP_COUNT_RS232(profile), 0))
    , usartRSLIN()
    , usartRSKLN(usartPorts(APP_COUNT_RSKLN(profile), NS_Pandrel::USART_PROTOCOL_KWP))
{
}

QVector<NS_Pandrel::RUsartConfig>* RCfgData::usartList(NS_Pandrel::EUsartHardlink link)
{
    switch (int(link)) {
    case 0: return &usartRS485;
    case 1: return &usartRS232;
    case 2: return &usartRSLIN;
    case 3: return &usartRSKLN;
    // Callers in this file pass only kinds 0 to 3, so the result is never null for them.
    default: return nullptr;
    }
}

QVector<NS_Pandrel::RUsartConfig> const* RCfgData::usartList(NS_Pandrel::EUsartHardlink link) const
{
    // Reuses the non-const lookup without changing anything.
    return const_cast<RCfgData*>(this)->usartList(link);
}

void RCfgData::save(NS_UTLib::TXmlWriter& writer) const
{
    // Order: hardware parameters first, then the CAN group, then the four serial groups. Each
    // group carries a count attribute that load does not read.
    hardParameter.save(writer);

    writer.entry(QStringLiteral("CAN_CFG"));
    writer.setAttr(QStringLiteral("count"), bscanConfigs.size());
    for (int i = 0; i < bscanConfigs.size(); ++i)
        bscanConfigs.at(i).save(writer, QStringLiteral("CAN_%1").arg(i));
    writer.exit();

    for (int link = 0; link < kUsartLinkCount; ++link) {
        // The group's index in kUsartGroups is its link kind.
        auto const& ports = *usartList(static_cast<NS_Pandrel::EUsartHardlink>(link));
        writer.entry(QString::fromLatin1(kUsartGroups[link]));
        writer.setAttr(QStringLiteral("count"), ports.size());
        for (int i = 0; i < ports.size(); ++i)
            ports.at(i).save(writer, QStringLiteral("USART_%1").arg(i));
        writer.exit();
    }
}

void RCfgData::load(NS_UTLib::TXmlLoader& loader)
{
    // The lists keep their lengths: a group's "count" is not read, so a
    // damaged count can neither resize a list nor drive the loop.
    hardParameter.load(loader);

    // A missing group, or a missing CAN_i inside it, leaves those entries as they were.
    if (loader.entry(QStringLiteral("CAN_CFG"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        for (int i = 0; i < bscanConfigs.size(); ++i)
            bscanConfigs[i].load(loader, QStringLiteral("CAN_%1").arg(i));
        loader.exit();
    }

    for (int link = 0; link < kUsartLinkCount; ++link) {
        // A missing serial group leaves that list unchanged.
        if (!loader.entry(QString::fromLatin1(kUsartGroups[link]), NS_UTLib::TXmlLoader::HINT_SILENT))
            continue;
        auto& ports = *usartList(static_cast<NS_Pandrel::EUsartHardlink>(link));
        for (int i = 0; i < ports.size(); ++i)
            ports[i].load(loader, QStringLiteral("USART_%1").arg(i));
        loader.exit();
    }
}

bool RCfgData::saveAppParameter(RCfgData const& cfg, QString const& path)
{
    NS_UTLib::TXmlWriter writer(QString::fromLatin1(AppParameterRoot));
    cfg.save(writer);
    QByteArray bytes;
    writer.save(bytes);
    // Through the safe-save helper: the old file stays whole when the new
    // one cannot be written.
    QString reason;
    // The message gives the path with native separators and, on a line of its own, the helper's
    // reason.
    if (!NS_UTLib::saveFileSafely(path, bytes, &reason)) {
        postError(new NS_GvxClass::TEvtErr(
            QCoreApplication::translate("RCfgData", "Failed to save file: %1").arg(QDir::toNativeSeparators(path)) +
                QLatin1Char('\n') + reason,
            NS_UTLib::TMsgBox::MSG_PLAIN));
        return false;
    }
    return true;
}

bool RCfgData::loadAppParameter(RCfgData& cfg, QString const& path)
{
    // Each of the three failures posts its own message and leaves cfg untouched.
    QFile file(path);
    if (!file.exists()) {
        postError(path, NS_UTLib::TMsgBox::MSG_NO_FILE);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        postError(path, NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        return false;
    }
    NS_UTLib::TXmlLoader loader(&file);
    file.close();
    if (!loader.isValid()) {
        // A cut or damaged file would otherwise read as a document without
        // elements: nothing loaded and no word to the user.
        postError(new NS_GvxClass::TEvtErr(QCoreApplication::translate("RCfgData", "Damaged configuration file: %1")
                                               .arg(QDir::toNativeSeparators(path)),
                                           NS_UTLib::TMsgBox::MSG_PLAIN));
        return false;
    }
    // Entries beyond cfg's list lengths are skipped, and absent ones keep their current values.
    cfg.load(loader);
    return true;
}

} // namespace NS_CANDriver
