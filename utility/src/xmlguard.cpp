/*
 * Checks how deeply XML elements nest before a DOM parser builds a tree from the same text, so
 * input nested beyond kXmlMaxDepth is refused before any tree is built. A streaming reader first
 * counts open elements. Only if the count stays within the limit does QDomDocument::setContent
 * parse the source again from its start. On refusal the document is cleared and the error outputs
 * give the message and the reader's position at the element that crossed the limit.
 */
#include <quillon/xmlguard.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QXmlStreamReader>

namespace NS_UTLib {

namespace {

// Reads to the end or to the first element past the limit; the reader then
// stands at that element.
bool depthWithin(QXmlStreamReader& reader, int maxDepth)
{
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The depth counts open elements: with maxDepth 2, <a><b><c/></b></a> fails at <c>,
            // the third element open at once.
            if (++depth > maxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    // Malformed input also ends the loop, because atEnd() turns true once the reader stops on an
    // error, so true comes back and the DOM parse that follows reports the syntax error.
    return true;
}

template <typename Source>
bool setGuarded(QDomDocument& document, Source const& source, QString* errorMsg, int* errorLine, int* errorColumn)
{
    QXmlStreamReader reader(source);
    if (!depthWithin(reader, kXmlMaxDepth)) {
        // Cleared so that a caller reusing a document never sees content from an earlier load
        // after a refusal.
        document.clear();
        if (errorMsg != nullptr)
            *errorMsg = QCoreApplication::translate("NS_UTLib::TXmlLoader", "elements nested deeper than %1 levels")
                            .arg(kXmlMaxDepth);
        if (errorLine != nullptr)
            *errorLine = int(reader.lineNumber());
        if (errorColumn != nullptr)
            *errorColumn = int(reader.columnNumber());
        return false;
    }
    return document.setContent(source, errorMsg, errorLine, errorColumn);
}

} // namespace

bool xmlDepthWithin(QByteArray const& bytes, int maxDepth)
{
    QXmlStreamReader reader(bytes);
    return depthWithin(reader, maxDepth);
}

bool xmlDepthWithin(QString const& text, int maxDepth)
{
    QXmlStreamReader reader(text);
    return depthWithin(reader, maxDepth);
}

bool setDomContentGuarded(QDomDocument& document, QByteArray const& bytes, QString* errorMsg, int* errorLine,
                          int* errorColumn)
{
    return setGuarded(document, bytes, errorMsg, errorLine, errorColumn);
}

bool setDomContentGuarded(QDomDocument& document, QString const& text, QString* errorMsg, int* errorLine,
                          int* errorColumn)
{
    return setGuarded(document, text, errorMsg, errorLine, errorColumn);
}

} // namespace NS_UTLib
