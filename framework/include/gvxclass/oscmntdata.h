#pragma once

// One oscilloscope curve and what it is made of: the sample record (ROneVal)
// with its 10-byte stream form, the fixed-capacity ring every curve and the
// time axis keep their steps in (T_LOOP_BUFFER, with the index rule every
// reader uses), the curve itself (RMntdata: drawing settings, the ring, the
// value waiting for the next step, the running range of the values seen),
// and the user's marks (RMark) and deltas (RDelta) on it, with the XML forms
// the settings document and the data file embed.
//
// A ring always has at least one slot, whatever capacity is asked for.
// Reading a sample outside the stored range gives the empty sample (value 0,
// both flags false) and writing one changes nothing. Loading never trusts a
// stored count: mark and delta lists read at most as many entries as the
// element holds; missing elements change nothing and missing attributes take
// fixed defaults. Storing a step and reading samples allocate nothing.

#include <gvxclass/mntval.h>

#include <QColor>
#include <QList>
#include <QString>

#include <algorithm>
#include <memory>
#include <type_traits>

class QDataStream;

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_GvxClass {

namespace N_OscilloView {

class ROscilloOption;

// One sample of a curve at one acquisition step.
class ROneVal
{
public:
    ROneVal() = default;
    ROneVal(double value, bool isNew, bool isValid)
        : value(value)
        , newval(isNew)
        , valid(isValid)
    {
    }

    void clear() { *this = ROneVal(); }

    double value = 0.0;
    // A fresh value arrived for the curve in this step.
    bool newval = false;
    // The curve had a value at this step (received now or earlier since it
    // was last cleared or discarded); steps before the first value are not
    // drawn.
    bool valid = false;
};

// Big-endian 8-byte double, then the two flags as one byte each.
QDataStream& operator<<(QDataStream& stream, ROneVal const& sample);
// Any non-zero flag byte reads as true.
QDataStream& operator>>(QDataStream& stream, ROneVal& sample);

// The slot of logical index i (0 the oldest stored step) in a ring of
// `capacity` slots that has taken `total` pushes since its last reset.
inline int loopSlot(long long total, int capacity, int i)
{
    return total > capacity ? int((total + i) % capacity) : i;
}

// Storage for a ring's slots, given back with freeRingSlots. A block of
// megabytes is backed by huge pages where the system offers them: a large
// ring (a loaded file is mostly that) is then paid for in a few page faults
// when it is first written, not in one per 4 KiB.
void* allocRingSlots(size_t bytes);
void freeRingSlots(void* storage);

} // namespace N_OscilloView

// A ring of fixed capacity. Count is the number of stored items (never above
// the capacity), total the number pushed since the last reset.
template <class T>
class T_LOOP_BUFFER
{
    static_assert(std::is_trivially_destructible<T>::value, "slots are freed without destruction");

public:
    // At least one slot; every slot starts as `initial`.
    T_LOOP_BUFFER(int capacity, T const& initial)
        : m_capacity(std::max(1, capacity))
        , m_slots(makeSlots(m_capacity, initial))
    {
    }
    T_LOOP_BUFFER(T_LOOP_BUFFER const&) = delete;
    T_LOOP_BUFFER& operator=(T_LOOP_BUFFER const&) = delete;

    int capacity() const { return m_capacity; }
    int count() const { return m_count; }
    long long total() const { return m_total; }
    bool contains(int i) const { return i >= 0 && i < m_count; }

    // Item i by the index rule; the caller checks 0 <= i < count.
    T const& at(int i) const { return m_slots.get()[N_OscilloView::loopSlot(m_total, m_capacity, i)]; }
    T& at(int i) { return m_slots.get()[N_OscilloView::loopSlot(m_total, m_capacity, i)]; }

    // Overwrites the oldest item when full.
    void push(T const& item)
    {
        m_slots.get()[m_next] = item;
        m_next = m_next + 1 == m_capacity ? 0 : m_next + 1;
        ++m_total;
        m_count = std::min(m_capacity, m_count + 1);
    }
    // Reads as empty; the slots keep their contents.
    void reset()
    {
        m_count = 0;
        m_total = 0;
        m_next = 0;
    }
    // Runs in step with a time axis that has taken `total` pushes.
    void alignTo(long long total)
    {
        m_total = std::max(0LL, total);
        m_count = int(std::min<long long>(m_capacity, m_total));
        m_next = int(m_total % m_capacity);
    }
    // Every slot, stored or not.
    void fillAll(T const& item) { std::fill_n(m_slots.get(), m_capacity, item); }
    // n slots (at least one), each a default item; count and total stay
    // for the caller to reset.
    void reallocate(int n)
    {
        m_capacity = std::max(1, n);
        m_slots = makeSlots(m_capacity, T());
        m_next = int(m_total % m_capacity);
    }

private:
    struct RFree
    {
        void operator()(T* storage) const { N_OscilloView::freeRingSlots(storage); }
    };
    // Each slot written once, as `initial`.
    static std::unique_ptr<T, RFree> makeSlots(int n, T const& initial)
    {
        T* storage = static_cast<T*>(N_OscilloView::allocRingSlots(sizeof(T) * size_t(n)));
        std::uninitialized_fill_n(storage, n, initial);
        return std::unique_ptr<T, RFree>(storage);
    }

    int m_capacity;
    int m_count = 0;
    long long m_total = 0;
    // The slot the next push writes: total mod capacity, kept as it goes.
    int m_next = 0;
    std::unique_ptr<T, RFree> m_slots;
};

namespace N_OscilloView {

class RMntdata;

// Texts about a curve's values and source, given by whoever produces them.
class TMntdataDisplay
{
public:
    virtual ~TMntdataDisplay();
    // A text for a value, such as an enumeration entry.
    virtual QString getValueDescription(double value) const = 0;
    virtual bool hasValueDescription() const = 0;
    // Where the curve's values come from; empty here.
    virtual QString getObjectDescription() const;
};

// How a mark or delta is coloured: 0 the curve's colour, 1 lighter, 2
// darker, 3 its own colour; any other value acts as 0.
QColor markColor(int mode, QColor const& own, QColor const& curve);

// One marked point of a curve.
class RMark
{
public:
    // Index 0, position 0, x and y shown, comment hidden, colour of the curve.
    RMark();
    RMark(int index, long long position);
    // Position -1 (not set); own colour invalid. The curve is not used.
    RMark(int index, RMntdata const* curveUnused);

    // The attributes on the current element, the index relative to `first`.
    void save(NS_UTLib::TXmlWriter& writer, int first) const;
    // The position becomes the stored index.
    void init(NS_UTLib::TXmlLoader& loader);
    QColor getColor(QColor const& curve) const { return markColor(drwColor, color, curve); }

    int index = 0;
    // Absolute step number counted from the last reset; -1 when not set.
    long long position = 0;
    bool vslX = true;
    bool vslY = true;
    bool vslCmmt = false;
    QString comment;
    int drwColor = 0;
    QColor color;
};

// Two points of a curve whose difference is shown.
class RDelta
{
public:
    RDelta();
    RDelta(int indexA, long long positionA, int indexB, long long positionB);
    // Positions -1; own colour invalid. The curve is not used.
    RDelta(int indexA, int indexB, RMntdata const* curveUnused);
    RDelta(int indexA, int indexB, bool showX, bool showY, RMntdata const* curveUnused);

    void save(NS_UTLib::TXmlWriter& writer, int first) const;
    void init(NS_UTLib::TXmlLoader& loader);
    QColor getColor(QColor const& curve) const { return markColor(drwColor, color, curve); }

    int indexA = 0;
    int indexB = 0;
    long long positionA = -1;
    long long positionB = -1;
    bool vslX = true;
    bool vslY = true;
    bool vslCmmt = false;
    QString comment;
    int drwColor = 0;
    QColor color;
};

// One curve. Its owner (the data model) reads and writes the fields
// directly; producers write values through RMntVal.
class RMntdata : public RMntVal
{
public:
    // At least one slot, each the empty sample.
    RMntdata(int capacity, QString const& name);
    ~RMntdata() override;
    RMntdata(RMntdata const&) = delete;
    RMntdata& operator=(RMntdata const&) = delete;

    // The value of the next step: new and valid.
    void update(double value) { pending = ROneVal(value, true, true); }
    void update(ROneVal const& sample) { pending = sample; }
    void setMntVal(double value) override { update(value); }
    double getMntVal() const override { return pending.value; }
    double last() const { return pending.value; }

    // Stores the pending sample as the next step; the option is not used.
    void forward(ROscilloOption const* optionUnused);
    // Sample i; the empty sample outside 0..count-1.
    ROneVal const& oneval(int i) const { return ring.contains(i) ? ring.at(i) : s_empty; }
    bool isNewVal(int i) const { return ring.contains(i) && ring.at(i).newval; }
    // Sample i's value (flags kept) and the running range; nothing outside
    // 0..count-1.
    void setVal(int i, double value);
    int count() const { return ring.count(); }
    long long total() const { return ring.total(); }
    int capacity() const { return ring.capacity(); }

    // Every slot and the pending sample become (value, old, invalid).
    void discard(double value);
    // No samples, no running range, no marks or deltas.
    void clear();
    // clear(), and n slots (at least one) when n differs from the capacity.
    void resize(int n);
    // Never below 5 ms.
    void setPackLostLimtter(int limit) { lostLimit = std::max(limit, 5); }

    // The settings as the child element `tag`.
    void saveOptionOnly(QString const& tag, NS_UTLib::TXmlWriter& writer) const;
    void initOptionOnly(QString const& tag, NS_UTLib::TXmlLoader& loader);
    // The settings plus the marks and deltas inside [first, first + count),
    // their indexes relative to first.
    void saveOptionAndMarkDetalOnly(QString const& tag, NS_UTLib::TXmlWriter& writer, int first, int count) const;
    // The same under the name `storedName`.
    void saveOptionAndMarkDetalOnly(QString const& tag, NS_UTLib::TXmlWriter& writer, int first, int count,
                                    QString const& storedName) const;
    void initOptionAndMarkDetalOnly(QString const& tag, NS_UTLib::TXmlLoader& loader);
    // One curve block of the data file: settings with the marks and deltas
    // of the range, then the n samples from logical index first.
    void saveAll(QDataStream& stream, int first, int n) const;
    // The same under the name `storedName`.
    void saveAll(QDataStream& stream, int first, int n, QString const& storedName) const;
    // Reads one curve block of the given file version holding `steps`
    // samples; false when the block is damaged or cut.
    bool initAll(QDataStream& stream, int version, ROscilloOption const* option, int steps);
    // The settings as attributes of the current element.
    void __saveOptionOnly__(NS_UTLib::TXmlWriter& writer) const;
    void __initOptionOnly__(NS_UTLib::TXmlLoader& loader);

    int thickness = 1;
    bool visible = true;
    bool drawing = true;
    bool vslAxisY = false;
    bool vslMark = true;
    bool vslDelta = true;
    QColor color = Qt::black;
    QList<RMark> marks;
    QList<RDelta> deltas;
    double runningMax = 0.0;
    double runningMin = 0.0;
    QString name;
    // The channel the values come from as the views name it ("CAN 2"); set
    // by whoever made the curve, empty when not known. It tells apart
    // curves of one name in the text form's heading.
    QString channel;
    // Not owned; whoever made the curve keeps its source here.
    void* userObject = nullptr;
    ROneVal pending;
    bool rangeValid = false;
    double max = 100.0;
    double min = -100.0;
    int decimals = 2;
    // Leave a gap where two new values lie further apart than lostLimit ms.
    bool markLost = false;
    int lostLimit = 50;
    // Not owned.
    TMntdataDisplay* display = nullptr;
    T_LOOP_BUFFER<ROneVal> ring;

private:
    static ROneVal const s_empty;
};

} // namespace N_OscilloView

} // namespace NS_GvxClass
