#pragma once

// The one way the suite hands outside XML to a DOM document: TXmlLoader uses
// it, and so must every other loader that builds a QDomDocument itself.
//
// Qt's DOM parser recurses once per element level, so deeply nested input
// (25,000 levels fit in 175 KB) overflows the stack. A streaming pass, which
// keeps no stack of its own, first refuses nesting deeper than kXmlMaxDepth;
// only then does the DOM parser see the text.

#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QString>

class QDomDocument;

namespace NS_UTLib {

// Far beyond what any document of the suite nests (about a dozen levels).
constexpr int kXmlMaxDepth = 256;

// True when no element of the XML lies deeper than `maxDepth` levels (the
// root element is level 1). Malformed input ends the pass at the fault and
// counts as within the limit: the parser that follows reports the fault.
QUILLON_EXPORT bool xmlDepthWithin(QByteArray const& bytes, int maxDepth = kXmlMaxDepth);
QUILLON_EXPORT bool xmlDepthWithin(QString const& text, int maxDepth = kXmlMaxDepth);

// QDomDocument::setContent behind the depth check. On refusal the document
// is cleared, the message says so and the position is where the limit was
// passed.
QUILLON_EXPORT bool setDomContentGuarded(QDomDocument& document, QByteArray const& bytes, QString* errorMsg,
                                         int* errorLine, int* errorColumn);
QUILLON_EXPORT bool setDomContentGuarded(QDomDocument& document, QString const& text, QString* errorMsg, int* errorLine,
                                         int* errorColumn);

} // namespace NS_UTLib
