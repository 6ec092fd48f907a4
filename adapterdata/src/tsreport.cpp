/*
 * Keeps timestamp pairs in named groups under one report that has a time base. Each group owns its
 * entries and the report owns its groups, and each deletes what it owns when destroyed.
 */
#include <pandrel/tsreport.h>

namespace NS_Pandrel {

TTsval::TTsval()
    : first(0)
    , second(0)
{
}

// A single stamp fills both first and second.
TTsval::TTsval(long long stamp)
    : first(stamp)
    , second(stamp)
{
}

TTsval::TTsval(long long first, long long second)
    : first(first)
    , second(second)
{
}

TTsval::TTsval(TTsval const& other) = default;
TTsval& TTsval::operator=(TTsval const& other) = default;
TTsval::~TTsval() = default;

TTsGrping::TTsGrping(QString const& name, int reserve)
    : name(name)
{
    if (reserve > 0)
        entries.reserve(reserve);
}

TTsGrping::~TTsGrping()
{
    qDeleteAll(entries);
}

void TTsGrping::append(TTsval* entry)
{
    entries.append(entry);
}

void TTsGrping::append(TTsval const& entry)
{
    // The copy goes on the heap and belongs to the group.
    entries.append(new TTsval(entry));
}

TTsval const* TTsGrping::at(int index) const
{
    return entries.at(index);
}

TTsval* TTsGrping::value(int index)
{
    return entries.at(index);
}

TTsReport::TTsReport(NS_UTLib::TRTCVal const& timeBase)
    : timeBase(timeBase)
{
}

TTsReport::~TTsReport()
{
    qDeleteAll(groups);
}

void TTsReport::append(TTsGrping* group)
{
    if (!group)
        return;
    // A new name creates an empty slot. An earlier group under the same name is deleted and
    // replaced, and appending the same group again changes nothing.
    TTsGrping*& slot = groups[group->name];
    if (slot != group) {
        delete slot;
        slot = group;
    }
}

TTsGrping* TTsReport::value(QString const& name) const
{
    return groups.value(name, nullptr);
}

bool TTsReport::contains(QString const& name) const
{
    return groups.contains(name);
}

QStringList TTsReport::listOfFlags() const
{
    QStringList names = groups.keys();
    // The names come back in case-sensitive order, whatever order the map holds.
    names.sort(Qt::CaseSensitive);
    return names;
}

} // namespace NS_Pandrel
