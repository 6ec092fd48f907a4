#pragma once

// The named enumeration properties of a document (value-to-text tables that
// signals use to show raw values as words), kept in insertion order and owned
// by the grouping. Saved inside the document's XML under an element the
// owner names: attribute "count", then one "xsi_<i>" per property holding the
// property as "enumpro".
//
// Loading appends to what is already held; a missing element changes nothing,
// a damaged count never makes the loader walk more items than the file holds.

#include <quillon/textdisplay.h>

#include <QList>
#include <QString>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_GvxClass {

class TEnumGrouping
{
public:
    TEnumGrouping();
    virtual ~TEnumGrouping();

    // A copy of the list; the properties stay owned by the grouping.
    QList<NS_UTLib::N_TextDisplay::REnumProperty*> values() const;
    // Appends the property and takes ownership of it. A pointer inserted more
    // than once is still deleted only once.
    void insert(NS_UTLib::N_TextDisplay::REnumProperty* property);
    // Removes every occurrence of the pointer and deletes the property; a
    // pointer the grouping does not hold is left alone.
    void remove(NS_UTLib::N_TextDisplay::REnumProperty* property);
    // Deletes every property and empties the list.
    void clear();

    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

private:
    TEnumGrouping(TEnumGrouping const&) = delete;
    TEnumGrouping& operator=(TEnumGrouping const&) = delete;

    QList<NS_UTLib::N_TextDisplay::REnumProperty*> m_properties;
};

} // namespace NS_GvxClass
