/*
 * Parses an XML document into a DOM and lets callers walk it with a cursor. entry moves to a named
 * child and pushes the element it left onto a stack, exit pops back, and the getters read
 * attributes and text of the current element. Parsing goes through the nesting guard; any failure
 * leaves an empty document, a null cursor and a non-empty parseError, so every lookup returns its
 * default. A list is a parent holding a count attribute and children named by a prefix and an
 * index, which are counted or visited against that count.
 */
#include <quillon/xmlio.h>

#include <quillon/conversions.h>
#include <quillon/msgbox.h>
#include <quillon/xmlguard.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QIODevice>
#include <QLoggingCategory>
#include <QPair>
#include <QVector>
#include <QtDebug>

#include <algorithm>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.utility.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.utility", QtInfoMsg)
} // namespace

namespace NS_UTLib {

// current is the cursor; stack holds the elements entry left, innermost last, and exit and
// forEachListItem restore from it.
struct TXmlLoader::RPrvt
{
    QDomDocument document;
    QDomElement current;
    QVector<QDomElement> stack;
    QString parseError; // empty when the input was parsed

    // Parses a device, string or byte array and makes its root current.
    template <typename Source>
    void parse(Source const& source)
    {
        QString message;
        int line = 0;
        int column = 0;
        // On failure parseError reads like "error:<message>,row:3,col:7", with line and column as
        // the guard or the DOM parser reported them.
        if (setDomContentGuarded(document, source, &message, &line, &column))
            current = document.documentElement();
        else
            fail(QStringLiteral("error:%1,row:%2,col:%3").arg(message, QString::number(line), QString::number(column)));
    }

    // Leaves an empty document: every lookup then gives its default.
    void fail(QString const& error)
    {
        document.clear();
        current = QDomElement();
        parseError = error;
        qCDebug(lcDebug).noquote() << parseError;
    }
};

namespace {

// Gives "xsi_3" for index 3, the same name the writer's entry(int) creates.
QString itemTag(int index)
{
    return QStringLiteral("xsi_%1").arg(index);
}

} // namespace

TXmlLoader::TXmlLoader(QIODevice* device)
    : m_prvt(new RPrvt)
{
    if (device == nullptr)
        m_prvt->fail(QStringLiteral("error:no device"));
    else if (!device->isOpen() && !device->open(QIODevice::ReadOnly))
        m_prvt->fail(QStringLiteral("error:") + device->errorString());
    else
        m_prvt->parse(device->readAll()); // read whole: the depth check runs before the DOM sees it
}

TXmlLoader::TXmlLoader(QString const& text)
    : m_prvt(new RPrvt)
{
    m_prvt->parse(text);
}

TXmlLoader::TXmlLoader(QByteArray const& bytes)
    : m_prvt(new RPrvt)
{
    m_prvt->parse(bytes);
}

TXmlLoader::~TXmlLoader()
{
    delete m_prvt;
}

bool TXmlLoader::isValid() const
{
    // parseError is set only by fail, so a successful parse keeps this true.
    return m_prvt->parseError.isEmpty();
}

QString TXmlLoader::getParseErrMsg() const
{
    return m_prvt->parseError;
}

bool TXmlLoader::entry(QString const& tag, EErrHint hint)
{
    // Only the first child with that tag is entered; after a failed parse current is null, so
    // every entry misses.
    const QDomElement child = m_prvt->current.firstChildElement(tag);
    if (!child.isNull()) {
        m_prvt->stack.append(m_prvt->current);
        m_prvt->current = child;
        return true;
    }
    // The hint matters only on a miss: the message box is used when its instance exists, otherwise
    // a warning is logged, and HINT_THROW leaves by exception instead of returning false.
    switch (hint) {
    case HINT_MSGBOX:
        if (TMsgBox::s_inst != nullptr)
            TMsgBox::s_inst->showErrMsg(getErrMsg(tag), TMsgBox::MSG_PLAIN);
        else
            qWarning().noquote() << getErrMsg(tag);
        break;
    case HINT_THROW: throw TEptFatal(getErrMsg(tag));
    case HINT_SILENT: break;
    }
    return false;
}

bool TXmlLoader::entry(int index, EErrHint hint)
{
    return entry(itemTag(index), hint);
}

void TXmlLoader::exit()
{
    // Exiting at the root does nothing, so surplus exit calls leave the cursor at the root.
    if (!m_prvt->stack.isEmpty())
        m_prvt->current = m_prvt->stack.takeLast();
}

int TXmlLoader::getListCount(QString const& name, QString const& itemPrefix) const
{
    // A missing or non-numeric count attribute reads as 0, and so does any count below 1, giving 0
    // items.
    const int stated = m_prvt->current.attribute(name).toInt();
    if (stated <= 0)
        return 0;
    // The result is one past the highest valid index, not the number of items: count 5 with xsi_0,
    // xsi_3 and xsi_7 gives 4, as xsi_7 lies beyond the count. Unlike forEachListItem, a tag such
    // as xsi_03 counts here as index 3.
    int end = 0;
    for (QDomElement child = m_prvt->current.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (!tag.startsWith(itemPrefix))
            continue;
        bool ok = false;
        const int index = tag.midRef(itemPrefix.size()).toInt(&ok);
        if (ok && index >= 0 && index < stated)
            end = qMax(end, index + 1);
    }
    return end;
}

void TXmlLoader::forEachListItem(QString const& countName, QString const& itemPrefix,
                                 std::function<void(int)> const& visit)
{
    // Items are gathered, sorted by index and visited in that order, with the cursor standing on
    // each item during its visit.
    const int stated = m_prvt->current.attribute(countName).toInt();
    if (stated <= 0)
        return;
    QVector<QPair<int, QDomElement>> items;
    for (QDomElement child = m_prvt->current.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (!tag.startsWith(itemPrefix))
            continue;
        bool ok = false;
        const int index = tag.midRef(itemPrefix.size()).toInt(&ok);
        // Exactly the name entry(int) looks for: no sign, blank or leading zero.
        if (ok && index >= 0 && index < stated && tag.size() == itemPrefix.size() + QString::number(index).size())
            items.append(qMakePair(index, child));
    }
    // Stable, so that of two items with one index the first comes first.
    std::stable_sort(
        items.begin(), items.end(),
        [](QPair<int, QDomElement> const& a, QPair<int, QDomElement> const& b) { return a.first < b.first; });
    // Starting below any valid index makes the first item always visited; later items with the
    // same index are skipped, so the first in document order wins.
    int previous = -1;
    for (auto const& item : items) {
        if (item.first == previous)
            continue;
        previous = item.first;
        // The stack size before the push marks where to cut back after the visit.
        const int depth = m_prvt->stack.size();
        m_prvt->stack.append(m_prvt->current);
        m_prvt->current = item.second;
        visit(item.first);
        // Back to the list element, also when the visit left an entry open.
        m_prvt->current = m_prvt->stack.at(depth);
        m_prvt->stack.resize(depth);
    }
}

QString TXmlLoader::getAttr(QString const& name, QString const& defaultValue) const
{
    // An attribute that is present but empty returns empty, not the default, unlike getValue.
    if (!m_prvt->current.hasAttribute(name))
        return defaultValue;
    return m_prvt->current.attribute(name);
}

bool TXmlLoader::hasAttr(QString const& name) const
{
    return m_prvt->current.hasAttribute(name);
}

QByteArray TXmlLoader::getAttrByteArray(QString const& name) const
{
    // A missing attribute passes an empty string to the hex conversion.
    return hexText2ByteArray(getAttr(name, QString()));
}

QString TXmlLoader::getValue(QString const& defaultValue) const
{
    // text() joins all text beneath the element, so an element with child elements returns their
    // text as well.
    const QString text = m_prvt->current.text();
    return text.isEmpty() ? defaultValue : text;
}

bool TXmlLoader::hasValue() const
{
    return !m_prvt->current.text().isEmpty();
}

void TXmlLoader::retvValue(unsigned long long* value, QString const& defaultValue) const
{
    if (value != nullptr)
        *value = text2uintptr(getValue(defaultValue));
}

QString TXmlLoader::getChildValue(QString const& tag, QString const& defaultValue) const
{
    // A missing child yields a null element with empty text, so the default comes back.
    const QString text = m_prvt->current.firstChildElement(tag).text();
    return text.isEmpty() ? defaultValue : text;
}

void TXmlLoader::retvChildValue(unsigned long long* value, QString const& tag, QString const& defaultValue) const
{
    if (value != nullptr)
        *value = text2uintptr(getChildValue(tag, defaultValue));
}

QString TXmlLoader::getTag() const
{
    return m_prvt->current.tagName();
}

QByteArray TXmlLoader::loadAsBinval(QString const& name, QList<QByteArray> const& sideList,
                                    QByteArray const& defaultValue) const
{
    bool ok = false;
    // The writer stores the blob's index under "__<name>_binres_index__". A missing attribute
    // takes "-1" and returns the default; a non-numeric one fails the parse and falls to index 0,
    // the first blob; an index outside the list also returns the default.
    qlonglong index =
        getAttr(QStringLiteral("__%1_binres_index__").arg(name), QStringLiteral("-1")).toLongLong(&ok, 10);
    if (!ok)
        index = 0;
    if (index < 0 || index >= sideList.size())
        return defaultValue;
    return sideList.at(int(index));
}

QString TXmlLoader::getErrMsg(QString const& tag) const
{
    return QStringLiteral("%1[ %2 @ %3]!")
        .arg(QCoreApplication::translate("NS_UTLib::TXmlLoader", "Failed to find node,the file maybe been damaged"),
             tag, QString::number(m_prvt->current.lineNumber()));
}

} // namespace NS_UTLib
