#pragma once

// Timestamps collected under named flags for a report, together with the
// recording time base that turns them into times of day.

#include <pandrel/pandrel_global.h>

#include <quillon/rtcval.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace NS_Pandrel {

// A pair of timestamps; a single point in time holds the same value twice.
class PANDREL_EXPORT TTsval
{
public:
    TTsval();
    explicit TTsval(long long stamp);
    TTsval(long long first, long long second);
    TTsval(TTsval const& other);
    TTsval& operator=(TTsval const& other);
    ~TTsval();

    qint64 first;
    qint64 second;
};

// The pairs of one flag, in the order they were added.
class PANDREL_EXPORT TTsGrping
{
public:
    // Room is reserved for `reserve` entries when it is above 0.
    TTsGrping(QString const& name, int reserve);
    ~TTsGrping();

    // Takes ownership.
    void append(TTsval* entry);
    void append(TTsval const& entry);

    // The entry at a valid index.
    TTsval const* at(int index) const;
    TTsval* value(int index);

    QList<TTsval*> entries; // owned
    QString name;

private:
    TTsGrping(TTsGrping const&) = delete;
    TTsGrping& operator=(TTsGrping const&) = delete;
};

// Groups filed by their names, with a copy of the time base.
class PANDREL_EXPORT TTsReport
{
public:
    explicit TTsReport(NS_UTLib::TRTCVal const& timeBase);
    ~TTsReport();

    // Takes ownership and files the group under its name; a group already
    // filed under that name is deleted and replaced.
    void append(TTsGrping* group);
    // The group of that name, or null.
    TTsGrping* value(QString const& name) const;
    bool contains(QString const& name) const;
    // The names of all groups, sorted by character code.
    QStringList listOfFlags() const;

    QHash<QString, TTsGrping*> groups; // owned
    NS_UTLib::TRTCVal timeBase;

private:
    TTsReport(TTsReport const&) = delete;
    TTsReport& operator=(TTsReport const&) = delete;
};

} // namespace NS_Pandrel
