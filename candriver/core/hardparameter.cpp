/*
 * Maps hardware type codes to rows that give a description, a USB product id and counts of
 * interfaces. Every unknown code shares one fallback row. Descriptions marked translated go
 * through Qt translation under the RHardParameter context, while device names are shown as
 * written. The type is also saved to and loaded from the "type" attribute of a "hard" XML element.
 */
#include <bexwall/cfgdata.h>

#include "hwtable_p.h"

#include <quillon/xmlio.h>
#include <zendrip/linknames.h>

#include <QCoreApplication>

namespace NS_CANDriver {

namespace {

constexpr const char* kContext = "NS_CANDriver::RHardParameter";

// Product ids of the adapters' USB devices, as the kernel driver knows them.
constexpr unsigned short kMerlask = 0x0002;
constexpr unsigned short kTarnvik = 0x0003;
constexpr unsigned short kFenlowe = 0x0005;
constexpr unsigned short kGhwdev0 = 0x0100;
constexpr unsigned short kGhwdev1 = 0x0101;
constexpr unsigned short kGhwdev2 = 0x0102;

// Columns follow RHwType: code, description, translated, usbProduct, can, rs232, rs485, kline,
// lowSpeedOnChannel0. hwTypeOf returns the first row whose code matches.
constexpr RHwType kTypes[] = {
    {1, "Tarnvik", false, kTarnvik, 2, 0, 0, 0, true},
    {2, "Merlask", false, kMerlask, 2, 0, 0, 1, true},
    {7, "Doskary", false, kFenlowe, 2, 0, 0, 0, false},
    {16, "Brastel-C1", false, kGhwdev0, 1, 0, 0, 0, false},
    {17, "Guldrin", false, kGhwdev0, 1, 0, 0, 0, false},
    {18, "PORVA", false, kGhwdev2, 4, 0, 0, 0, false},
    {19, "NuMOR", false, kGhwdev2, 4, 0, 0, 0, false},
    {20, "TRAMSOLT", false, kGhwdev1, 1, 1, 1, 0, false},
    {216, "VOsti202", false, kMerlask, 2, 0, 0, 0, false},
    {217, "BESOLK", false, kMerlask, 2, 0, 0, 1, true},
    {224, QT_TRANSLATE_NOOP("NS_CANDriver::RHardParameter", "Virtual"), true, 0, 2, 0, 0, 0, false},
    {225, QT_TRANSLATE_NOOP("NS_CANDriver::RHardParameter", "playback demo show"), true, 0, 2, 0, 0, 0, false},
    {240, QT_TRANSLATE_NOOP("NS_CANDriver::RHardParameter", "Tarnvik(Deprecated)"), true, kTarnvik, 2, 0, 0, 0, false},
    {241, QT_TRANSLATE_NOOP("NS_CANDriver::RHardParameter", "Merlask(Deprecated)"), true, kMerlask, 2, 0, 0, 0, false},
    {242, QT_TRANSLATE_NOOP("NS_CANDriver::RHardParameter", "Merlask(Cycle)"), true, kMerlask, 2, 0, 0, 1, false},
    {243, QT_TRANSLATE_NOOP("NS_CANDriver::RHardParameter", "Tarnvik(Cycle)"), true, kTarnvik, 2, 0, 0, 0, false},
};

// This row has no product id, so getDrvLink answers "UNKNOWN" for every unknown code.
constexpr RHwType kUnknownType = {
    -1, QT_TRANSLATE_NOOP("NS_CANDriver::RHardParameter", "UNKNONW"), true, 0, 2, 0, 0, 0, false};

} // namespace

RHwType const& hwTypeOf(unsigned int code)
{
    for (RHwType const& row : kTypes) {
        // The comparison is unsigned. For example, getHardDescription(-1) looks up 0xFFFFFFFF,
        // which no row holds, and gets the unknown row.
        if (unsigned(row.code) == code)
            return row;
    }
    return kUnknownType;
}

QString RHardParameter::getHardDescription(int type)
{
    RHwType const& row = hwTypeOf(static_cast<unsigned int>(type));
    // QT_TRANSLATE_NOOP only marks the text for extraction; the lookup in the translation happens
    // here.
    return row.translated ? QCoreApplication::translate(kContext, row.description)
                          : QString::fromLatin1(row.description);
}

QString RHardParameter::getDrvLink(unsigned int type)
{
    RHwType const& row = hwTypeOf(type);
    // Types with no product id, such as the virtual and playback ones, get "UNKNOWN" instead of a
    // link name.
    if (row.usbProduct == 0)
        return QStringLiteral("UNKNOWN");
    return QString::fromWCharArray(NS_Zendrip::linkNameOf(row.usbProduct));
}

void RHardParameter::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(QStringLiteral("hard"));
    writer.setAttr(QStringLiteral("type"), int(type));
    writer.exit();
}

void RHardParameter::load(NS_UTLib::TXmlLoader& loader)
{
    // A missing element leaves type as it was, without a message.
    if (!loader.entry(QStringLiteral("hard"), NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    // A missing or non-numeric attribute gives 0 through toInt.
    type = loader.getAttr(QStringLiteral("type"), QString()).toInt();
    loader.exit();
}

} // namespace NS_CANDriver
