#pragma once

// Attribute reads shared by the records' XML forms: decimal text, and an
// empty text (0) unless the caller names another default for a missing
// attribute.

#include <quillon/xmlio.h>

#include <QString>

namespace NS_Pandrel {

inline int intAttr(NS_UTLib::TXmlLoader const& loader, QString const& name, QString const& missing = QString())
{
    return loader.getAttr(name, missing).toInt();
}

inline quint32 uintAttr(NS_UTLib::TXmlLoader const& loader, QString const& name)
{
    return loader.getAttr(name, QString()).toUInt();
}

// Nonzero is true.
inline bool flagAttr(NS_UTLib::TXmlLoader const& loader, QString const& name, QString const& missing = QString())
{
    return intAttr(loader, name, missing) != 0;
}

} // namespace NS_Pandrel
