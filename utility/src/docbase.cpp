/*
 * Holds document metadata and document file I/O. TDOCContent saves its byte form through
 * saveFileSafely and loads a file in one read. TDOCInfval keeps a document's name, type and view
 * flag, and maps types to suffixes and descriptions through kTypings. TDOCInfListener objects
 * register with a single TDOCInfval via setDOCInfval and are kept in its mutable list; each side
 * unregisters from the other on destruction, so neither keeps a dangling pointer.
 */
#include <quillon/docbase.h>

#include <quillon/safesave.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace NS_UTLib {

namespace {

const char* const kContext = "NS_UTLib::TDOCInfval";

struct RTyping
{
    const char* suffix;
    const char* desc;
};

// Indexed by EDOCTyping; entry 0 is DOC_NONE.
const RTyping kTypings[] = {
    {"", "---"},
    {".vykcandb", QT_TRANSLATE_NOOP("NS_UTLib::TDOCInfval", "general can database")},
    {".j1939spn", QT_TRANSLATE_NOOP("NS_UTLib::TDOCInfval", "j1939-71 db")},
    {".j1939dgspn", QT_TRANSLATE_NOOP("NS_UTLib::TDOCInfval", "j1939-spn db")},
    {".udsdtc", QT_TRANSLATE_NOOP("NS_UTLib::TDOCInfval", "PCODE")},
    {".udspid", QT_TRANSLATE_NOOP("NS_UTLib::TDOCInfval", "UDS PID")},
    {".udsvid", QT_TRANSLATE_NOOP("NS_UTLib::TDOCInfval", "UDS VID")},
    {".udsngtv", QT_TRANSLATE_NOOP("NS_UTLib::TDOCInfval", "UDS Nagative code")},
};
constexpr int kTypingCount = int(sizeof(kTypings) / sizeof(kTypings[0]));

int tableIndex(EDOCTyping type)
{
    const int index = int(type);
    // Negative or out-of-range values fall back to entry 0, so lookups never leave the table.
    return index > 0 && index < kTypingCount ? index : 0;
}

} // namespace

const QByteArray TDOCContent::sc_baMagicArray("--!!!QZDBDOC!!!--");

TDOCContent::TDOCContent() = default;
TDOCContent::~TDOCContent() = default;

bool TDOCContent::save(QString const& path) const
{
    return save(path, nullptr);
}

bool TDOCContent::save(QString const& path, QString* reason) const
{
    // Written beside the old file and swapped in at the end: a failed write
    // must not leave the user's document truncated. A document always has a
    // byte form; an empty one means it has none yet, and must not replace a
    // user's file with nothing.
    const QByteArray bytes = save();
    if (bytes.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("The document has no content to save.");
        return false;
    }
    return saveFileSafely(path, bytes, reason);
}

bool TDOCContent::load(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A read error fails the load instead of parsing partial bytes.
    if (file.error() != QFileDevice::NoError)
        return false;
    return load(bytes);
}

TDOCInfval::TDOCInfval() = default;

TDOCInfval::TDOCInfval(QString const& name, EDOCTyping type)
    : m_name(name)
    , m_type(type)
{
}

TDOCInfval::TDOCInfval(QFileInfo const& file)
    : m_name(file.completeBaseName())
    , m_type(type(file.suffix()))
{
}

TDOCInfval::TDOCInfval(QString const& path)
    : TDOCInfval(QFileInfo(path))
{
}

// Listeners are not copied: each listener points back at one object, and a copy that listed them
// would detach them from the wrong owner when it is destroyed.
TDOCInfval::TDOCInfval(TDOCInfval const& other)
    : m_name(other.m_name)
    , m_type(other.m_type)
    , m_viewpmt(other.m_viewpmt)
{
}

TDOCInfval& TDOCInfval::operator=(TDOCInfval const& other)
{
    m_name = other.m_name;
    m_type = other.m_type;
    m_viewpmt = other.m_viewpmt;
    return *this;
}

TDOCInfval::~TDOCInfval()
{
    // Works on a copy and clears the list first, so an onDetached that calls removeListener cannot
    // change the list during iteration; the pointer is nulled before the call so the listener does
    // not call back into this dying object.
    const QVector<TDOCInfListener*> listeners = m_listeners;
    m_listeners.clear();
    for (TDOCInfListener* listener : listeners) {
        listener->m_pDOCInfval = nullptr;
        listener->onDetached();
    }
}

bool TDOCInfval::isDefault() const
{
    return m_name.isEmpty();
}

QString TDOCInfval::defaultNaming()
{
    return QString();
}

void TDOCInfval::save(TXmlWriter& writer) const
{
    writer.entry(QStringLiteral("docinf"));
    writer.setAttr(QStringLiteral("name"), m_name);
    writer.setAttr(QStringLiteral("type"), int(m_type));
    writer.setAttr(QStringLiteral("viewpmt"), m_viewpmt);
    writer.exit();
}

void TDOCInfval::load(TXmlLoader& loader)
{
    if (!loader.entry(QStringLiteral("docinf"), TXmlLoader::HINT_SILENT))
        return;
    // A missing element leaves all fields unchanged; a missing viewpmt attribute means true.
    m_name = loader.getAttr(QStringLiteral("name"), QString());
    // Stored as a plain integer with no range check; suffix and desc pass it through tableIndex.
    m_type = EDOCTyping(loader.getAttr(QStringLiteral("type"), QString()).toInt());
    m_viewpmt = loader.getAttr(QStringLiteral("viewpmt"), QStringLiteral("1")).toInt() != 0;
    loader.exit();
}

QString TDOCInfval::hint() const
{
    if (m_listeners.isEmpty())
        return QCoreApplication::translate(kContext, "no ref object");
    QString text;
    // Descriptions are joined by " /" and the final slash is chopped off.
    for (const TDOCInfListener* listener : m_listeners)
        text += listener->getDesc() + QStringLiteral(" /");
    text = text.trimmed();
    text.chop(1);
    return text;
}

void TDOCInfval::insertListener(TDOCInfListener* listener) const
{
    // Null and duplicate listeners are ignored.
    if (listener != nullptr && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void TDOCInfval::removeListener(TDOCInfListener* listener) const
{
    m_listeners.removeAll(listener);
}

EDOCTyping TDOCInfval::type(QString const& suffix)
{
    const QString lower = suffix.toLower();
    for (int i = 1; i < kTypingCount; ++i) {
        // Skips each suffix's leading dot and compares in lower case, so "UDSDTC" maps to the
        // .udsdtc entry.
        if (lower == QLatin1String(kTypings[i].suffix + 1))
            return EDOCTyping(i);
    }
    return DOC_NONE;
}

QString TDOCInfval::suffix(EDOCTyping type)
{
    return QString::fromLatin1(kTypings[tableIndex(type)].suffix);
}

QString TDOCInfval::suffixAsFilter(EDOCTyping type)
{
    return QStringLiteral("*%1").arg(suffix(type));
}

QString TDOCInfval::desc(EDOCTyping type)
{
    const int index = tableIndex(type);
    // The placeholder entry is returned untranslated.
    if (index == 0)
        return QString::fromLatin1(kTypings[0].desc);
    return QCoreApplication::translate(kContext, kTypings[index].desc);
}

TDOCInfListener::TDOCInfListener() = default;

TDOCInfListener::~TDOCInfListener()
{
    if (m_pDOCInfval != nullptr)
        m_pDOCInfval->removeListener(this);
}

void TDOCInfListener::setDOCInfval(TDOCInfval const* reference)
{
    // Leaves the old reference first, so setting the same one again removes and re-adds this
    // listener and calls onAttached again.
    if (m_pDOCInfval != nullptr)
        m_pDOCInfval->removeListener(this);
    m_pDOCInfval = reference;
    if (reference == nullptr) {
        // Null means detached: onDetached runs and nothing is registered.
        onDetached();
        return;
    }
    reference->insertListener(this);
    onAttached(reference);
}

} // namespace NS_UTLib
