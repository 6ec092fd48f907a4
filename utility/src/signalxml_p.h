#pragma once

// Attribute readers shared by the signal classes' XML forms. A missing
// attribute reads as the default written as text (doubles with six
// significant digits); text that is no number reads as 0.

#include <quillon/bitfield.h>
#include <quillon/xmlio.h>

#include <QString>

namespace NS_UTLib {
namespace N_SignalXml {

inline int attrInt(TXmlLoader const& loader, QString const& name, int defaultValue)
{
    return loader.getAttr(name, QString::number(defaultValue)).toInt();
}

inline double attrDouble(TXmlLoader const& loader, QString const& name, double defaultValue)
{
    return loader.getAttr(name, QString::number(defaultValue)).toDouble();
}

// "bin_unsigned": unsigned when missing, kept to the known types.
inline EBsNumType attrBsNumType(TXmlLoader const& loader)
{
    return static_cast<EBsNumType>(qBound(0, attrInt(loader, QStringLiteral("bin_unsigned"), BS_UINT), 3));
}

} // namespace N_SignalXml
} // namespace NS_UTLib
