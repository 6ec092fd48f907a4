/*
 * Builds an XML document through a cursor that mirrors the loader: entry creates a child and
 * descends into it, exit returns to the parent, and the setters write attributes or text on the
 * current element. Numbers become text that reads back to the same value; doubles and floats keep
 * an 8-decimal fixed form when it is exact and otherwise take their shortest exact form. Blobs go
 * to a side list, with only their position stored in an attribute. save writes a UTF-8 declaration
 * and then the tree.
 */
#include <quillon/xmlio.h>

#include <quillon/conversions.h>

#include <QDomDocument>
#include <QTextStream>
#include <QVector>

#include <charconv>
#include <cmath>

namespace NS_UTLib {

struct TXmlWriter::RPrvt
{
    QDomDocument document;
    QDomElement current;
    QVector<QDomElement> stack;

    // The tag names the document type; the root element itself is created in TXmlWriter's
    // constructor.
    explicit RPrvt(QString const& rootTag)
        : document(rootTag)
    {
    }

    // Each call adds another text node, so two setValue calls on one element read back joined as
    // one text.
    void appendText(QString const& text) { current.appendChild(document.createTextNode(text)); }
};

namespace {

// Must match the loader's "xsi_%1", so that entry(int) names the same element on both sides.
QString itemTag(int index)
{
    return QStringLiteral("xsi_%1").arg(index);
}

// The shortest text that reads back to exactly `value`.
template <typename T>
QString shortestText(T value)
{
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back to the same value,
    // switching to exponent form where that is shorter; 64 characters cover any double or float.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace

TXmlWriter::TXmlWriter(QString const& rootTag)
    : m_prvt(new RPrvt(rootTag))
{
    // The root starts as current with an empty stack, so exit at the root does nothing.
    m_prvt->current = m_prvt->document.createElement(rootTag);
    m_prvt->document.appendChild(m_prvt->current);
}

TXmlWriter::~TXmlWriter()
{
    delete m_prvt;
}

void TXmlWriter::entry(QString const& tag)
{
    QDomElement child = m_prvt->document.createElement(tag);
    m_prvt->current.appendChild(child);
    // The parent is pushed only after the child is attached, so exit returns to the element that
    // holds it.
    m_prvt->stack.append(m_prvt->current);
    m_prvt->current = child;
}

void TXmlWriter::entry(int index)
{
    entry(itemTag(index));
}

void TXmlWriter::exit()
{
    if (!m_prvt->stack.isEmpty())
        m_prvt->current = m_prvt->stack.takeLast();
}

// Fixed-point with 8 decimals is the form every stored value has used; it is
// kept wherever it is exact. Values it would round (1e-9, 1/65536) are written
// in their shortest exact form instead, so a save and reload loses nothing.
QString TXmlWriter::doubleText(double value)
{
    const QString fixed = double2TextOfKeepPrecision(value);
    // NaN never compares equal, so non-finite values are tested first and keep the fixed text.
    // 1/65536 is 0.0000152587890625; its fixed text reads back as 0.00001526, which differs, so
    // the shortest form is written.
    if (!std::isfinite(value) || fixed.toDouble() == value)
        return fixed;
    return shortestText(value);
}

// A float is judged by what a reader narrowing the text back to float gets:
// 0.1f stays "0.10000000".
QString TXmlWriter::floatText(float value)
{
    const QString fixed = double2TextOfKeepPrecision(double(value));
    // The fixed text is compared after narrowing to float, so a float whose double expansion has
    // more digits still keeps the fixed form.
    if (!std::isfinite(value) || fixed.toFloat() == value)
        return fixed;
    return shortestText(value);
}

void TXmlWriter::setAttr(QString const& name, QString const& value)
{
    m_prvt->current.setAttribute(name, value);
}

void TXmlWriter::setAttr(QString const& name, int value)
{
    // Integers are widened for the 64-bit setAttribute overloads and written in decimal; bool is
    // stored as 1 or 0.
    m_prvt->current.setAttribute(name, qlonglong(value));
}

void TXmlWriter::setAttr(QString const& name, unsigned int value)
{
    m_prvt->current.setAttribute(name, qulonglong(value));
}

void TXmlWriter::setAttr(QString const& name, unsigned long long value)
{
    m_prvt->current.setAttribute(name, qulonglong(value));
}

void TXmlWriter::setAttr(QString const& name, bool value)
{
    m_prvt->current.setAttribute(name, qlonglong(value ? 1 : 0));
}

void TXmlWriter::setAttr(QString const& name, double value)
{
    m_prvt->current.setAttribute(name, doubleText(value));
}

void TXmlWriter::setAttr(QString const& name, float value)
{
    m_prvt->current.setAttribute(name, floatText(value));
}

void TXmlWriter::setAttr(QString const& name, QByteArray const& value)
{
    // The loader reads this back through hexText2ByteArray in getAttrByteArray.
    m_prvt->current.setAttribute(name, byteArray2HexText(QString(), value));
}

void TXmlWriter::setValue(int value)
{
    m_prvt->appendText(QString::number(value));
}

void TXmlWriter::setValue(unsigned int value)
{
    m_prvt->appendText(QString::number(value));
}

void TXmlWriter::setValue(bool value)
{
    m_prvt->appendText(value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TXmlWriter::setValue(double value)
{
    m_prvt->appendText(doubleText(value));
}

void TXmlWriter::setValue(QString const& value)
{
    m_prvt->appendText(value);
}

void TXmlWriter::newChildWithVal(QString const& tag, QString const& value)
{
    // The child is filled and attached without moving the cursor, so no exit is needed.
    QDomElement child = m_prvt->document.createElement(tag);
    child.appendChild(m_prvt->document.createTextNode(value));
    m_prvt->current.appendChild(child);
}

void TXmlWriter::newChildWithVal(QString const& tag, unsigned int value)
{
    newChildWithVal(tag, QString::number(value));
}

void TXmlWriter::newChildWithVal(QString const& tag, unsigned long long value)
{
    newChildWithVal(tag, QString::number(value));
}

void TXmlWriter::newChildWithVal(QString const& tag, int value)
{
    newChildWithVal(tag, QString::number(value));
}

void TXmlWriter::newChildWithVal(QString const& tag, float value)
{
    newChildWithVal(tag, floatText(value));
}

void TXmlWriter::newChildWithVal(QString const& tag, double value)
{
    newChildWithVal(tag, doubleText(value));
}

void TXmlWriter::newChildWithVal(QString const& tag, bool value)
{
    newChildWithVal(tag, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TXmlWriter::saveAsBinval(QString const& name, QByteArray const& blob, QList<QByteArray>& sideList)
{
    // The index is the list length before the append: the first blob gets 0, the second 1. The
    // loader needs the same list, in the same order, for loadAsBinval.
    setAttr(QStringLiteral("__%1_binres_index__").arg(name), sideList.size());
    sideList.append(blob);
}

void TXmlWriter::save(QTextStream& stream) const
{
    stream.setCodec("UTF-8");
    // The declaration is written by hand because the document holds no processing instruction; an
    // indent of 0 adds no spaces per nesting level.
    stream << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
    m_prvt->document.save(stream, 0);
    stream.flush();
}

void TXmlWriter::save(QIODevice* device) const
{
    QTextStream stream(device);
    save(stream);
}

void TXmlWriter::save(QByteArray& bytes) const
{
    QTextStream stream(&bytes, QIODevice::ReadWrite);
    save(stream);
}

void TXmlWriter::save(QString& text) const
{
    QTextStream stream(&text, QIODevice::ReadWrite);
    save(stream);
}

} // namespace NS_UTLib
