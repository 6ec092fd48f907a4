#pragma once

#include <quillon/xmlio.h>

#include <QString>

// The document a writer holds, as text a loader can read.
inline QString savedText(NS_UTLib::TXmlWriter const& writer)
{
    QString text;
    writer.save(text);
    return text;
}
