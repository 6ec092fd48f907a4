/*
 * Keeps one curve's samples in a ring, with a running minimum and maximum, and the marks and
 * deltas placed on it, and writes or reads the curve's options, marks and deltas as XML attributes
 * and its samples through a data stream. A new sample waits in `pending` until `forward` pushes it
 * into the ring, one slot per step; `discard`, `clear` and `resize` reset the ring and the range.
 * Each XML save has a matching init that reads the same attribute names, entering and exiting the
 * same elements in the same order, with defaults for anything missing.
 */
#include <gvxclass/oscmntdata.h>

#include <quillon/color.h>
#include <quillon/xmlio.h>

#include <QDataStream>

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace NS_GvxClass {
namespace N_OscilloView {

// Blocks of a huge page or more are aligned to the huge-page size so the kernel can back them with
// huge pages; smaller blocks only get the usual alignment. Example: 3 MiB gets 2 MiB alignment and
// the hint, 1 MiB gets alignof(max_align_t). A zero request asks for one byte. Allocation failure
// throws std::bad_alloc.
void* allocRingSlots(size_t bytes)
{
    // 2 << 20 is 2,097,152 bytes (2 MiB).
    size_t const hugePage = size_t(2) << 20;
    bool const large = bytes >= hugePage;
    void* storage = nullptr;
    if (posix_memalign(&storage, large ? hugePage : alignof(std::max_align_t), std::max<size_t>(bytes, 1)) != 0)
        throw std::bad_alloc();
    // Only a hint: without huge pages the block works the same.
    if (large)
        madvise(storage, bytes, MADV_HUGEPAGE);
    return storage;
}

// Memory from posix_memalign is released with free, so this is the only matching release for
// allocRingSlots.
void freeRingSlots(void* storage)
{
    std::free(storage);
}

namespace {

// "color" holds the ARGB word; reading keeps red, green and blue only.
unsigned int colorWord(QColor const& color)
{
    // rgba() keeps the alpha byte, so the stored word is the full ARGB value; opaqueColor drops
    // the alpha again on reading.
    return static_cast<unsigned int>(color.rgba());
}

// A missing or non-numeric text parses as 0, which gives black. Alpha is never read back, so any
// stored colour comes back fully opaque.
QColor opaqueColor(QString const& text)
{
    unsigned int const word = text.toUInt();
    return QColor(qRed(word), qGreen(word), qBlue(word));
}

// Any non-zero integer is true. A missing attribute takes `missing`: an empty default parses as 0
// (false), "1" as true; text that is not a number also reads as false.
bool flagOf(NS_UTLib::TXmlLoader const& loader, QString const& name, QString const& missing)
{
    return loader.getAttr(name, missing).toInt() != 0;
}

// The appearance attributes marks and deltas share.
template <class Point>
void savePointLook(Point const& point, NS_UTLib::TXmlWriter& writer)
{
    // Flags are written as 0 or 1, which flagOf reads back.
    writer.setAttr(QStringLiteral("vsl_x"), point.vslX ? 1 : 0);
    writer.setAttr(QStringLiteral("vsl_y"), point.vslY ? 1 : 0);
    writer.setAttr(QStringLiteral("vsl_cmmt"), point.vslCmmt ? 1 : 0);
    writer.setAttr(QStringLiteral("comment"), point.comment);
    writer.setAttr(QStringLiteral("drw_color"), point.drwColor);
    writer.setAttr(QStringLiteral("color"), colorWord(point.color));
}

// The inverse of savePointLook: missing flags read false, a missing drw_color reads 0 and a
// missing colour reads black.
template <class Point>
void loadPointLook(Point& point, NS_UTLib::TXmlLoader const& loader)
{
    point.vslX = flagOf(loader, QStringLiteral("vsl_x"), QString());
    point.vslY = flagOf(loader, QStringLiteral("vsl_y"), QString());
    point.vslCmmt = flagOf(loader, QStringLiteral("vsl_cmmt"), QString());
    point.comment = loader.getAttr(QStringLiteral("comment"), QString());
    point.drwColor = loader.getAttr(QStringLiteral("drw_color"), QStringLiteral("0")).toInt();
    point.color = opaqueColor(loader.getAttr(QStringLiteral("color"), QStringLiteral("0")));
}

// The list element `tag`: its count, then one default point per stored
// entry (at most as many as the element holds), each read when present.
template <class Point>
void loadPoints(QList<Point>& points, QString const& tag, NS_UTLib::TXmlLoader& loader)
{
    // With no such element the list is left exactly as it was; HINT_SILENT keeps the loader from
    // reporting it.
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    int const count = loader.getListCount(QStringLiteral("count"));
    for (int i = 0; i < count; ++i) {
        points.append(Point());
        // A missing numbered entry still leaves its default point in the list, so the points after
        // it keep their positions.
        if (loader.entry(i, NS_UTLib::TXmlLoader::HINT_SILENT)) {
            points.last().init(loader);
            loader.exit();
        }
    }
    loader.exit();
}

// Only points accepted by `inside` are written. They are counted first so "count" equals the
// number of entries, and the entries are numbered 0..count-1 without gaps, which is what
// loadPoints walks. Example: 5 points with 3 inside give count 3 and entries 0, 1, 2.
template <class Point, class Inside>
void savePoints(QList<Point> const& points, QString const& tag, NS_UTLib::TXmlWriter& writer, int first,
                Inside const& inside)
{
    writer.entry(tag);
    int count = 0;
    for (Point const& point : points)
        count += inside(point) ? 1 : 0;
    writer.setAttr(QStringLiteral("count"), count);
    int n = 0;
    for (Point const& point : points) {
        if (!inside(point))
            continue;
        writer.entry(n++);
        point.save(writer, first);
        writer.exit();
    }
    writer.exit();
}

} // namespace

// Layout per sample: the value, then one byte for newval and one byte for valid, each 0 or 1.
QDataStream& operator<<(QDataStream& stream, ROneVal const& sample)
{
    stream << sample.value << quint8(sample.newval ? 1 : 0) << quint8(sample.valid ? 1 : 0);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, ROneVal& sample)
{
    quint8 isNew = 0;
    quint8 isValid = 0;
    stream >> sample.value >> isNew >> isValid;
    // Any non-zero byte reads back as true.
    sample.newval = isNew != 0;
    sample.valid = isValid != 0;
    return stream;
}

// Mode 1 brightens the curve colour by 50% (lighter(150)), mode 2 halves it (darker(200)), mode 3
// uses the point's own colour, and any other mode, 0 included, uses the curve colour unchanged.
QColor markColor(int mode, QColor const& own, QColor const& curve)
{
    switch (mode) {
    case 1: return curve.lighter(150);
    case 2: return curve.darker(200);
    case 3: return own;
    default: return curve;
    }
}

// ---------------------------------------------------------------- displays

TMntdataDisplay::~TMntdataDisplay() = default;

// The base display has no description to give, so the result is an empty string.
QString TMntdataDisplay::getObjectDescription() const
{
    return QString();
}

// ---------------------------------------------------------------- RMark

RMark::RMark()
    : color(NS_UTLib::TColor::s_black)
{
}

RMark::RMark(int index, long long position)
    : index(index)
    , position(position)
    , color(NS_UTLib::TColor::s_black)
{
}

// Builds the transient marks that the view draws at the cursors; the position is -1 and the colour
// is left at the member's default.
RMark::RMark(int index, RMntdata const*)
    : index(index)
    , position(-1)
{
}

// The index is stored relative to `first`. Example: index 120 with first 100 is written as 20.
void RMark::save(NS_UTLib::TXmlWriter& writer, int first) const
{
    writer.setAttr(QStringLiteral("index"), index - first);
    savePointLook(*this, writer);
}

// Only the index is stored, so position is rebuilt from it. The relative index is read back as it
// was stored, not shifted by any offset.
void RMark::init(NS_UTLib::TXmlLoader& loader)
{
    index = loader.getAttr(QStringLiteral("index"), QString()).toInt();
    position = index;
    loadPointLook(*this, loader);
}

// ---------------------------------------------------------------- RDelta

RDelta::RDelta()
    : color(NS_UTLib::TColor::s_black)
{
}

RDelta::RDelta(int indexA, long long positionA, int indexB, long long positionB)
    : indexA(indexA)
    , indexB(indexB)
    , positionA(positionA)
    , positionB(positionB)
    , color(NS_UTLib::TColor::s_black)
{
}

// Like the mark constructor taking a curve, this builds the cursor deltas the view draws.
RDelta::RDelta(int indexA, int indexB, RMntdata const*)
    : indexA(indexA)
    , indexB(indexB)
{
}

RDelta::RDelta(int indexA, int indexB, bool showX, bool showY, RMntdata const*)
    : indexA(indexA)
    , indexB(indexB)
    , vslX(showX)
    , vslY(showY)
{
}

// Both ends are stored relative to `first`, like RMark::save.
void RDelta::save(NS_UTLib::TXmlWriter& writer, int first) const
{
    writer.setAttr(QStringLiteral("index_a"), indexA - first);
    writer.setAttr(QStringLiteral("index_b"), indexB - first);
    savePointLook(*this, writer);
}

// Positions are rebuilt from the stored indexes, as in RMark::init.
void RDelta::init(NS_UTLib::TXmlLoader& loader)
{
    indexA = loader.getAttr(QStringLiteral("index_a"), QString()).toInt();
    indexB = loader.getAttr(QStringLiteral("index_b"), QString()).toInt();
    positionA = indexA;
    positionB = indexB;
    loadPointLook(*this, loader);
}

// ---------------------------------------------------------------- RMntdata

ROneVal const RMntdata::s_empty;

// The ring starts with `capacity` default samples.
RMntdata::RMntdata(int capacity, QString const& name)
    : name(name)
    , ring(capacity, ROneVal())
{
}

RMntdata::~RMntdata() = default;

// Example: with no range yet, a pending new value 5 sets min = max = 5. A later new value 7 raises
// max to 7. An unchanged value is pushed again but leaves the range alone.
void RMntdata::forward(ROscilloOption const*)
{
    if (pending.newval) {
        if (rangeValid) {
            runningMax = std::max(pending.value, runningMax);
            runningMin = std::min(runningMin, pending.value);
        } else {
            rangeValid = true;
            runningMax = runningMin = pending.value;
        }
    }
    ring.push(pending);
    // The value stays, so an unchanged value repeats at later steps; from
    // the first new value on every step is valid.
    pending.newval = false;
    // The valid flag set here applies to the next push. Samples pushed before the first new value
    // therefore stay invalid, and frshValue and the painters skip them.
    pending.valid = rangeValid;
}

// An index outside the ring is ignored. The range is only widened here, never narrowed, and
// rangeValid is not changed.
void RMntdata::setVal(int i, double value)
{
    if (!ring.contains(i))
        return;
    ring.at(i).value = value;
    runningMax = std::max(runningMax, value);
    runningMin = std::min(runningMin, value);
}

// Every slot gets this value, marked neither new nor valid, so nothing is drawn until forward
// pushes again. Because the range is invalid, the next new value restarts min and max.
void RMntdata::discard(double value)
{
    pending = ROneVal(value, false, false);
    ring.fillAll(pending);
    rangeValid = false;
}

void RMntdata::clear()
{
    // Marks and deltas are dropped too, since their indexes refer to the samples being cleared.
    pending.clear();
    ring.reset();
    runningMax = runningMin = 0.0;
    rangeValid = false;
    marks.clear();
    deltas.clear();
}

// Clearing always happens. The ring is reallocated only when its capacity differs from max(1, n).
// Example: n = 0 with capacity 1 keeps the existing ring.
void RMntdata::resize(int n)
{
    clear();
    if (std::max(1, n) != ring.capacity())
        ring.reallocate(n);
}

// Writes the options only; samples, marks and deltas are not included.
void RMntdata::__saveOptionOnly__(NS_UTLib::TXmlWriter& writer) const
{
    writer.setAttr(QStringLiteral("name"), name);
    writer.setAttr(QStringLiteral("max"), max);
    writer.setAttr(QStringLiteral("min"), min);
    writer.setAttr(QStringLiteral("thick"), thickness);
    writer.setAttr(QStringLiteral("decimals"), decimals);
    writer.setAttr(QStringLiteral("visible"), visible ? 1 : 0);
    writer.setAttr(QStringLiteral("drawing"), drawing ? 1 : 0);
    writer.setAttr(QStringLiteral("vsl_axisy"), vslAxisY ? 1 : 0);
    writer.setAttr(QStringLiteral("vsl_mark"), vslMark ? 1 : 0);
    writer.setAttr(QStringLiteral("vsl_delta"), vslDelta ? 1 : 0);
    writer.setAttr(QStringLiteral("color"), colorWord(color));
    writer.setAttr(QStringLiteral("marklost_actv"), markLost ? 1 : 0);
    writer.setAttr(QStringLiteral("marklost_limitter"), lostLimit);
}

// Defaults for missing attributes: decimals 2, drawing, vsl_mark and vsl_delta on, lost limit 50,
// and everything else false, 0 or empty. markLost needs a value above 0, so a negative number
// reads as off here, unlike flagOf.
void RMntdata::__initOptionOnly__(NS_UTLib::TXmlLoader& loader)
{
    name = loader.getAttr(QStringLiteral("name"), QString());
    max = loader.getAttr(QStringLiteral("max"), QString()).toDouble();
    min = loader.getAttr(QStringLiteral("min"), QString()).toDouble();
    thickness = loader.getAttr(QStringLiteral("thick"), QString()).toInt();
    decimals = loader.getAttr(QStringLiteral("decimals"), QStringLiteral("2")).toInt();
    visible = flagOf(loader, QStringLiteral("visible"), QString());
    drawing = flagOf(loader, QStringLiteral("drawing"), QStringLiteral("1"));
    vslAxisY = flagOf(loader, QStringLiteral("vsl_axisy"), QString());
    vslMark = flagOf(loader, QStringLiteral("vsl_mark"), QStringLiteral("1"));
    vslDelta = flagOf(loader, QStringLiteral("vsl_delta"), QStringLiteral("1"));
    color = opaqueColor(loader.getAttr(QStringLiteral("color"), QString()));
    markLost = loader.getAttr(QStringLiteral("marklost_actv"), QString()).toInt() > 0;
    setPackLostLimtter(loader.getAttr(QStringLiteral("marklost_limitter"), QStringLiteral("50")).toInt());
}

void RMntdata::saveOptionOnly(QString const& tag, NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(tag);
    __saveOptionOnly__(writer);
    writer.exit();
}

// A missing element leaves every option as it was.
void RMntdata::initOptionOnly(QString const& tag, NS_UTLib::TXmlLoader& loader)
{
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    __initOptionOnly__(loader);
    loader.exit();
}

void RMntdata::saveOptionAndMarkDetalOnly(QString const& tag, NS_UTLib::TXmlWriter& writer, int first, int count) const
{
    saveOptionAndMarkDetalOnly(tag, writer, first, count, name);
}

// `storedName` replaces the name written by __saveOptionOnly__, because the later setAttr of the
// same attribute wins. The range test adds in long long so first + count cannot overflow int.
// Example: first 100, count 50 keeps 100..149 and drops 150. A delta is kept only when both of its
// ends are inside.
void RMntdata::saveOptionAndMarkDetalOnly(QString const& tag, NS_UTLib::TXmlWriter& writer, int first, int count,
                                          QString const& storedName) const
{
    auto const inside = [first, count](int index) {
        return index >= first && static_cast<long long>(index) < static_cast<long long>(first) + count;
    };
    writer.entry(tag);
    __saveOptionOnly__(writer);
    writer.setAttr(QStringLiteral("name"), storedName);
    savePoints(marks, QStringLiteral("mark"), writer, first, [&](RMark const& m) { return inside(m.index); });
    savePoints(deltas, QStringLiteral("delta"), writer, first,
               [&](RDelta const& d) { return inside(d.indexA) && inside(d.indexB); });
    writer.exit();
}

// The options are read before the lists are emptied. The loaded marks and deltas then replace the
// old ones rather than being added to them.
void RMntdata::initOptionAndMarkDetalOnly(QString const& tag, NS_UTLib::TXmlLoader& loader)
{
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    __initOptionOnly__(loader);
    marks.clear();
    deltas.clear();
    loadPoints(marks, QStringLiteral("mark"), loader);
    loadPoints(deltas, QStringLiteral("delta"), loader);
    loader.exit();
}

} // namespace N_OscilloView
} // namespace NS_GvxClass
