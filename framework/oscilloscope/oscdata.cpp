/*
 * Keeps the sample store of an oscilloscope view: one ring of time stamps shared by all curves,
 * the owned list of RMntdata curves, the option block, and the observers told of each change. A
 * run is start, then one forward per step, then stop. Each forward writes the stamp at slot
 * m_total modulo m_capacity and then advances every curve, so stamps and curves move in step.
 * m_count is the number of steps held (at most m_capacity), while m_total counts every step since
 * the last reset and is what rebaseMarks measures mark positions against.
 */
#include <gvxclass/oscdata.h>

#include <quillon/color.h>
#include <quillon/xmlio.h>

#include <cmath>

namespace NS_GvxClass {

using N_OscilloView::RMntdata;
using N_OscilloView::ROscilloOption;

namespace {

// Capacity given to a non-exact construction request that asks for less than this.
constexpr int kDefaultCapacity = 65530;

// A Y range no narrower than 1e-5: [lo, lo + 0.01] otherwise.
void setRange(RMntdata* curve, double lo, double hi)
{
    curve->min = lo;
    curve->max = std::fabs(lo - hi) < 1e-5 ? lo + 0.01 : hi;
}

} // namespace

// ---------------------------------------------------------------- observer

TOscDataObserver::~TOscDataObserver() = default;
// Every hook is an empty default, so an observer overrides only the ones it needs.
void TOscDataObserver::start() {}
void TOscDataObserver::stop() {}
void TOscDataObserver::forward() {}
void TOscDataObserver::append(RMntdata*) {}
void TOscDataObserver::update(RMntdata const*) {}
void TOscDataObserver::adjust() {}
void TOscDataObserver::option() {}
void TOscDataObserver::points() {}
void TOscDataObserver::freeze(bool) {}
void TOscDataObserver::syncUnsavedProperty(ROscilloOption*) const {}

// ---------------------------------------------------------------- TOscData

TOscData::TOscData(int capacity, bool exact)
    : m_option(std::make_unique<ROscilloOption>())
    , m_capacity(std::max(1, exact || capacity > kDefaultCapacity ? capacity : kDefaultCapacity))
    , m_timestamps(new unsigned long long[size_t(m_capacity)])
{
}

TOscData::~TOscData()
{
    qDeleteAll(m_curves);
}

QDateTime TOscData::datetimeOnCstart() const
{
    return QDateTime::currentDateTime();
}

void TOscData::appendObserver(TOscDataObserver* observer)
{
    // Null and already-registered observers are ignored, so each observer is notified once per
    // event.
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void TOscData::removeObserver(TOscDataObserver* observer)
{
    m_observers.removeAll(observer);
}

void TOscData::start()
{
    // A new run drops every stored step and every curve's samples before it is marked running.
    clearPointOnly();
    m_running = true;
    setFrzDisplay(false);
    notify([](TOscDataObserver* o) { o->start(); });
}

void TOscData::stop()
{
    m_running = false;
    setFrzDisplay(false);
    notify([](TOscDataObserver* o) { o->stop(); });
    // Runs after observers have seen the stop, re-indexing marks against the steps still held.
    rebaseMarks();
}

bool TOscData::silentForward(unsigned long long ts)
{
    // Nothing is stored while stopped. A full line buffer also refuses the step instead of
    // overwriting the oldest one.
    if (!m_running)
        return false;
    if (m_count >= m_capacity && m_option->isLineBuffer())
        return false;
    // The clock takes the wall time and stamp of the first step of a run as its base.
    if (m_count == 0)
        m_rtc.start(datetimeOnCstart(), ts);
    // Example: with capacity 4, the sixth step (m_total 5) goes to slot 1, overwriting the second
    // step.
    m_timestamps[size_t(m_total % m_capacity)] = ts;
    ++m_total;
    m_count = std::min(m_capacity, m_count + 1);
    ROscilloOption const* const option = m_option.get();
    for (RMntdata* curve : qAsConst(m_curves))
        curve->forward(option);
    return true;
}

// Does the same as silentForward, and notifies observers only when a step was actually stored.
void TOscData::forward(unsigned long long ts)
{
    if (silentForward(ts))
        notify([](TOscDataObserver* o) { o->forward(); });
}

void TOscData::setFrzDisplay(bool frozen)
{
    m_frozen = frozen;
    notify([frozen](TOscDataObserver* o) { o->freeze(frozen); });
}

RMntdata* TOscData::append(QString const& name, double min, double max)
{
    auto* curve = new RMntdata(m_capacity, name);
    curve->min = min;
    // A range that is empty or inverted becomes [min, min + 0.01].
    curve->max = min < max ? max : min + 0.01;
    curve->ring.alignTo(m_total);
    m_curves.append(curve);
    notify([curve](TOscDataObserver* o) { o->append(curve); });
    return curve;
}

// The curve is owned here and is freed. Once the last curve is gone, the step counters go back to
// zero.
void TOscData::remove(RMntdata* curve)
{
    m_curves.removeAll(curve);
    delete curve;
    if (m_curves.isEmpty())
        resetPoints();
    notify([](TOscDataObserver* o) { o->adjust(); });
}

void TOscData::takelast()
{
    if (!m_curves.isEmpty())
        remove(m_curves.last());
}

void TOscData::update(RMntdata* curve)
{
    notify([curve](TOscDataObserver* o) { o->update(curve); });
}

void TOscData::clearAll()
{
    qDeleteAll(m_curves);
    m_curves.clear();
    resetPoints();
    notify([](TOscDataObserver* o) { o->adjust(); });
}

void TOscData::clearPointOnly()
{
    // Only the counters and the curves' samples are cleared; the curves themselves stay.
    resetPoints();
    for (RMntdata* curve : qAsConst(m_curves))
        curve->clear();
    notify([](TOscDataObserver* o) { o->points(); });
}

void TOscData::setCapacity(int n)
{
    n = std::max(1, n);
    // The counters are reset even when n equals the current capacity, so any call empties the
    // store.
    resetPoints();
    if (n != m_capacity) {
        m_capacity = n;
        m_timestamps.reset(new unsigned long long[size_t(n)]);
    }
    for (RMntdata* curve : qAsConst(m_curves))
        curve->resize(n);
    notify([](TOscDataObserver* o) { o->points(); });
}

void TOscData::setAutoColor()
{
    QList<QColor> const& palette = NS_UTLib::TColor::sc_listOfColorNoWhite;
    if (palette.isEmpty())
        return;
    // Colors cycle through the palette. For example, with 8 colors, the ninth curve gets the first
    // color again.
    for (int i = 0; i < m_curves.size(); ++i)
        m_curves.at(i)->color = palette.at(i % palette.size());
}

void TOscData::adjustMaxminByValAll()
{
    for (RMntdata* curve : qAsConst(m_curves))
        setRange(curve, curve->runningMin, curve->runningMax);
}

// Only drawn curves take part. With divided drawing on, curves that have their own Y axis keep
// their running range. The rest are stacked: each range is widened so its values fill a different
// band of a shared axis.
void TOscData::splitCurveDrawing()
{
    QList<RMntdata*> stacked;
    QList<RMntdata*> ownBand;
    for (RMntdata* curve : qAsConst(m_curves)) {
        if (!curve->drawing)
            continue;
        (m_option->divDrwing && curve->vslAxisY ? ownBand : stacked).append(curve);
    }
    int const n = stacked.size();
    for (int i = 0; i < n; ++i) {
        RMntdata* curve = stacked.at(i);
        double const lo = curve->min;
        double const hi = curve->max;
        // Example: three stacked curves with range [0, 10] give e = 12, and the ranges become
        // [-24, 10], [-12, 22] and [0, 34]. Curve 0 then sits at the top and curve 2 at the
        // bottom.
        double const e = (hi - lo) * 1.2;
        setRange(curve, lo - (n - 1 - i) * e, hi + i * e);
    }
    for (RMntdata* curve : qAsConst(ownBand))
        setRange(curve, curve->runningMin, curve->runningMax);
}

// Compares the two names while skipping every comma. For example, "a,b" equals "ab", and two names
// made only of commas are equal.
bool TOscData::isSameName(QString const& a, QString const& b)
{
    // Allocates nothing: a view asks for every row.
    QChar const* p = a.constData();
    QChar const* const pEnd = p + a.size();
    QChar const* q = b.constData();
    QChar const* const qEnd = q + b.size();
    for (;;) {
        while (p < pEnd && *p == QLatin1Char(','))
            ++p;
        while (q < qEnd && *q == QLatin1Char(','))
            ++q;
        // Equal only if both names run out at the same time; a name that runs out early is a
        // prefix and does not match.
        if (p == pEnd || q == qEnd)
            return p == pEnd && q == qEnd;
        if (*p++ != *q++)
            return false;
    }
}

QString TOscData::curveTitle(RMntdata const* curve) const
{
    // A curve gets its channel appended only when another curve of a different channel has the
    // same name. Otherwise the plain name stays unique enough.
    if (!curve->channel.isEmpty()) {
        for (RMntdata const* other : m_curves) {
            if (other->channel != curve->channel && isSameName(other->name, curve->name))
                return QStringLiteral("%1 (%2)").arg(curve->name, curve->channel);
        }
    }
    return curve->name;
}

QString TOscData::getAxisDisplayX(int i) const
{
    unsigned long long const ts = getAxisTimestamp(i);
    // Option value 0 selects the original stamp, 1 the time elapsed, and any other value the
    // real-time clock.
    switch (m_option->axisDisplayX) {
    case 0: return m_rtc.getDisplayOfFormatOriginal(ts);
    case 1: return m_rtc.getDisplayOfFormatElapsed(ts);
    default: return m_rtc.getDisplayOfFormatRTC(ts);
    }
}

QString TOscData::getRTCValHint() const
{
    switch (m_option->axisDisplayX) {
    case 1: return tr("base ts timestamp %1 sec").arg(m_rtc.getOffsetDisplay());
    case 2: return tr("date: %1").arg(m_rtc.getDateDisplay());
    default: return QString();
    }
}

void TOscData::saveOptionOnly(NS_UTLib::TXmlWriter& writer) const
{
    ROscilloOption* const option = m_option.get();
    // Observers first copy their pending settings into the option, so the saved option is current.
    notify([option](TOscDataObserver* o) { o->syncUnsavedProperty(option); });
    writer.entry(QStringLiteral("lumacet_p"));
    option->save(writer);
    writer.setAttr(QStringLiteral("count"), m_curves.size());
    writer.setAttr(QStringLiteral("capacity"), m_capacity);
    for (int i = 0; i < m_curves.size(); ++i)
        m_curves.at(i)->saveOptionOnly(QStringLiteral("item_%1").arg(i), writer);
    writer.exit();
}

void TOscData::initOptionOnly(NS_UTLib::TXmlLoader& loader, bool takeNames)
{
    // If there is no saved block, nothing changes, including capacity and names.
    if (!loader.entry(QStringLiteral("lumacet_p"), NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    m_option->load(loader);
    int const stored = loader.getAttr(QStringLiteral("count"), QString()).toInt();
    // A capacity no view offers (or no number) keeps the current one.
    bool ok = false;
    int const capacity = loader.getAttr(QStringLiteral("capacity"), QString::number(m_capacity)).toInt(&ok);
    // Because setCapacity always clears the stored steps, loading options empties the points too.
    setCapacity(ok && capacity >= 1 && capacity <= sc_nMaxCapacity ? capacity : m_capacity);
    // Options go to curves by position, and only to as many as both the file and the current list
    // have.
    int const n = std::min(stored, int(m_curves.size()));
    for (int i = 0; i < n; ++i) {
        RMntdata* curve = m_curves.at(i);
        QString const name = curve->name;
        curve->initOptionOnly(QStringLiteral("item_%1").arg(i), loader);
        // Keeps the current name unless the caller asked to take the stored ones.
        if (!takeNames)
            curve->name = name;
    }
    loader.exit();
    notify([](TOscDataObserver* o) { o->option(); });
}

// Only the counters are reset; the curves' buffers are not touched.
void TOscData::resetPoints()
{
    m_count = 0;
    m_total = 0;
}

void TOscData::rebaseMarks()
{
    // Position of the oldest step still in the ring. Example: capacity 100 and total 250 give 150,
    // so a mark at 160 gets index 10 and a mark at 120 is erased.
    long long const oldest = m_total > m_capacity ? m_total - m_capacity : 0;
    auto const kept = [this, oldest](long long position) { return position >= oldest && position < m_total; };
    for (RMntdata* curve : qAsConst(m_curves)) {
        for (auto it = curve->marks.begin(); it != curve->marks.end();) {
            if (kept(it->position)) {
                it->index = int(it->position - oldest);
                ++it;
            } else {
                it = curve->marks.erase(it);
            }
        }
        for (auto it = curve->deltas.begin(); it != curve->deltas.end();) {
            // A delta survives only if both of its ends are still held.
            if (kept(it->positionA) && kept(it->positionB)) {
                it->indexA = int(it->positionA - oldest);
                it->indexB = int(it->positionB - oldest);
                ++it;
            } else {
                it = curve->deltas.erase(it);
            }
        }
    }
}

} // namespace NS_GvxClass
