/*
 * Holds a list of REnumProperty pointers that it owns: insert hands a pointer over, remove and
 * clear delete them, and the destructor clears. save writes the list under a tag with a count
 * attribute and one numbered entry per property, each saving itself under "enumpro". load reads
 * that layout back and appends new properties to whatever the list already holds.
 */
#include <gvxclass/enumgrouping.h>

#include <quillon/xmlio.h>

#include <QSet>

namespace NS_GvxClass {

using NS_UTLib::N_TextDisplay::REnumProperty;

TEnumGrouping::TEnumGrouping() = default;

TEnumGrouping::~TEnumGrouping()
{
    clear();
}

// Returns a copy of the pointer list; the grouping still owns the pointers and may delete them
// later.
QList<REnumProperty*> TEnumGrouping::values() const
{
    return m_properties;
}

void TEnumGrouping::insert(REnumProperty* property)
{
    m_properties.append(property);
}

void TEnumGrouping::remove(REnumProperty* property)
{
    // Deletes only when the pointer was present; every copy of it leaves the list first, so it is
    // deleted once.
    if (m_properties.removeAll(property) > 0)
        delete property;
}

void TEnumGrouping::clear()
{
    // The same pointer may have been inserted twice: delete each once.
    QSet<REnumProperty*> deleted;
    for (REnumProperty* property : qAsConst(m_properties)) {
        if (deleted.contains(property))
            continue;
        deleted.insert(property);
        delete property;
    }
    m_properties.clear();
}

void TEnumGrouping::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("count"), int(m_properties.size()));
    for (int i = 0; i < m_properties.size(); ++i) {
        writer.entry(i);
        m_properties.at(i)->save(writer, QStringLiteral("enumpro"));
        writer.exit();
    }
    writer.exit();
}

void TEnumGrouping::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    // An entry missing below the tag is skipped, so fewer than count properties may be loaded.
    const int count = loader.getListCount(QStringLiteral("count"));
    for (int i = 0; i < count; ++i) {
        if (!loader.entry(i, NS_UTLib::TXmlLoader::HINT_SILENT))
            continue;
        auto* property = new REnumProperty;
        property->load(loader, QStringLiteral("enumpro"));
        m_properties.append(property);
        loader.exit();
    }
    loader.exit();
}

} // namespace NS_GvxClass
