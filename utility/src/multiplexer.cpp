/*
 * Models multiplexed signals: a switch signal whose decoded value decides which target signals a
 * frame carries. TMultiplexer copies the switch's field coding into each target, and the target
 * caches a TBitFieldDecoder built from that coding, so the decoder must be rebuilt whenever the
 * coding changes. A target counts as present only when the switch value lies in one of its integer
 * conditions. IDetailGroup_multiplexer keeps two tables, switch to target set and target to
 * switch, which the setDataDetailType methods change together. syncMultiplexerRelationship
 * rebuilds both tables from each signal's stored role and msw ID, for example after loading.
 */
#include <quillon/multiplexer.h>

#include <quillon/textdisplay.h>
#include <quillon/xmlio.h>

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace NS_UTLib {

namespace {

// Element names matched on load; renaming one stops existing files from loading that part.
const QString kMultiplexerTag = QStringLiteral("multiplexer");
const QString kDdMultiplexerTag = QStringLiteral("dd_multiplexer");
const QString kConditionTag = QStringLiteral("msw_condition");
const QString kTextDisplayTag = QStringLiteral("text_display");
const QString kGroupMarkerTag = QStringLiteral("i_detail_group");

// A missing attribute reads as the default written as text (doubles with six
// significant digits); text that is no number reads as 0.
int attrInt(TXmlLoader const& loader, QString const& name, int defaultValue)
{
    return loader.getAttr(name, QString::number(defaultValue)).toInt();
}

double attrDouble(TXmlLoader const& loader, QString const& name, double defaultValue)
{
    return loader.getAttr(name, QString::number(defaultValue)).toDouble();
}

} // namespace

// ---- condition ----

RMswCondition::RMswCondition(int a, int b)
    : lo(qMin(a, b))
    , hi(qMax(a, b))
{
}

// ---- prepared conditions ----

TMswConditionSet::TMswConditionSet(QList<RMswCondition> const& conditions)
{
    // With no conditions, both the mask and the range list stay as initialised.
    if (conditions.isEmpty())
        return;
    // long long keeps highest - lowest from overflowing int, e.g. with lo = INT_MIN and hi =
    // INT_MAX.
    long long lowest = conditions.first().lo;
    long long highest = conditions.first().hi;
    for (RMswCondition const& c : conditions) {
        lowest = qMin<long long>(lowest, c.lo);
        highest = qMax<long long>(highest, c.hi);
    }
    // A span of at most 64 values fits one mask, with bit v - lowest set for each covered v.
    // Example: (3,5) and (8,8) give base 3 and bits 0, 1, 2 and 5, i.e. 0x27.
    if (highest - lowest < 64) {
        m_base = double(lowest);
        for (RMswCondition const& c : conditions)
            for (long long v = c.lo; v <= c.hi; ++v)
                m_bits |= quint64(1) << (v - lowest);
        return;
    }
    // Wider spans become ranges sorted by lo and merged, so membership can be found by binary
    // search.
    m_ranges.assign(conditions.begin(), conditions.end());
    std::sort(m_ranges.begin(), m_ranges.end(),
              [](RMswCondition const& a, RMswCondition const& b) { return a.lo < b.lo; });
    // Overlapping and adjacent ranges joined: each value lies in at most one.
    std::size_t kept = 0;
    // Merging joins adjacent ranges because values are integers. Example: (1,5), (6,9), (20,30)
    // become (1,9) and (20,30). The +1 is done in long long so a hi of INT_MAX cannot overflow.
    for (std::size_t i = 1; i < m_ranges.size(); ++i) {
        RMswCondition& last = m_ranges[kept];
        if (static_cast<long long>(m_ranges[i].lo) <= static_cast<long long>(last.hi) + 1)
            last.hi = qMax(last.hi, m_ranges[i].hi);
        else
            m_ranges[++kept] = m_ranges[i];
    }
    // The first range is always kept, so kept + 1 is the count of merged ranges.
    m_ranges.resize(kept + 1);
}

bool TMswConditionSet::holdsInRanges(double switchValue) const
{
    // The last range starting at or below the value.
    auto const after = std::upper_bound(m_ranges.begin(), m_ranges.end(), switchValue,
                                        [](double v, RMswCondition const& c) { return v < c.lo; });
    // Because the ranges are sorted and disjoint, only the range before the upper bound can hold
    // the value. Example with (1,9) and (20,30): 25 lands past the end, its predecessor (20,30)
    // holds it; 15 finds (1,9) and fails on hi; 0 finds the first range and fails.
    return after != m_ranges.begin() && switchValue <= std::prev(after)->hi;
}

// ---- switch coding ----

TMultiplexer::TMultiplexer() = default;

// Takes only the coding and activity bounds from the source signal, through update.
TMultiplexer::TMultiplexer(IDataDetail const& source)
    : IDataDetail()
{
    update(source);
}

TMultiplexer::TMultiplexer(TMultiplexer const& other) = default;
TMultiplexer& TMultiplexer::operator=(TMultiplexer const& other) = default;
TMultiplexer::~TMultiplexer() = default;

// Name, unit and comment are not copied. A holder of a decoder built from this coding must rebuild
// it after the call, as freshMultiplexerNswitchValueCalInformation does.
void TMultiplexer::update(IDataDetail const& source)
{
    m_bytePos = source.getBytePos();
    m_bitPos = source.getBitPos();
    m_len = source.getLen();
    m_factor = source.getLsb();
    m_offset = source.getOffset();
    m_minActivity = source.getMinActivity();
    m_maxActivity = source.getMaxActivity();
    m_byteOrder = source.getByteOrder();
    m_type = source.getBsNumType();
}

// Compares only the fields that affect decoding: activity bounds are left out, so codings that
// differ only in min or max compare equal.
bool TMultiplexer::sameCoding(TMultiplexer const& other) const
{
    return m_bytePos == other.m_bytePos && m_bitPos == other.m_bitPos && m_len == other.m_len &&
           m_factor == other.m_factor && m_offset == other.m_offset && m_byteOrder == other.m_byteOrder &&
           m_type == other.m_type;
}

TBitFieldDecoder TMultiplexer::decoder() const
{
    // As IDataDetail::value chooses the byte order.
    return TBitFieldDecoder(m_byteOrder != EBO_LSB, m_bytePos, m_bitPos, m_len, m_factor, m_offset, m_type);
}

// Writes base data and then attributes inside its own element, the same order load reads them.
void TMultiplexer::save(TXmlWriter& writer) const
{
    writer.entry(kMultiplexerTag);
    IDataDetail::save(writer);
    saveAttributes(writer);
    writer.exit();
}

void TMultiplexer::load(TXmlLoader& loader)
{
    // Without its element the object keeps every current value.
    if (!loader.entry(kMultiplexerTag, TXmlLoader::HINT_SILENT))
        return;
    IDataDetail::load(loader);
    loadAttributes(loader);
    loader.exit();
}

void TMultiplexer::saveAttributes(TXmlWriter& writer) const
{
    writer.setAttr(QStringLiteral("byte_pos"), m_bytePos);
    writer.setAttr(QStringLiteral("bit_pos"), m_bitPos);
    writer.setAttr(QStringLiteral("len"), m_len);
    writer.setAttr(QStringLiteral("lsb"), m_factor);
    writer.setAttr(QStringLiteral("offset"), m_offset);
    writer.setAttr(QStringLiteral("min_actv"), m_minActivity);
    writer.setAttr(QStringLiteral("max_actv"), m_maxActivity);
    writer.setAttr(QStringLiteral("byte_order"), int(m_byteOrder));
    writer.setAttr(QStringLiteral("bin_unsigned"), int(m_type));
}

// Stores what the file holds, unchecked; missing numbers read as 0, missing
// activity bounds keep the current value (to six significant digits) and a
// missing number type reads as unsigned.
void TMultiplexer::loadAttributes(TXmlLoader& loader)
{
    m_bytePos = attrInt(loader, QStringLiteral("byte_pos"), 0);
    m_bitPos = attrInt(loader, QStringLiteral("bit_pos"), 0);
    m_len = attrInt(loader, QStringLiteral("len"), 0);
    m_factor = attrDouble(loader, QStringLiteral("lsb"), 0.0);
    m_offset = attrDouble(loader, QStringLiteral("offset"), 0.0);
    m_minActivity = attrDouble(loader, QStringLiteral("min_actv"), m_minActivity);
    m_maxActivity = attrDouble(loader, QStringLiteral("max_actv"), m_maxActivity);
    m_byteOrder = static_cast<EByteOrder>(attrInt(loader, QStringLiteral("byte_order"), 0));
    // Stored type codes are clamped to 0..3, so 7 reads as 3 and -1 as 0.
    m_type = static_cast<EBsNumType>(qBound(0, attrInt(loader, QStringLiteral("bin_unsigned"), BS_UINT), 3));
}

double TMultiplexer::getLsb() const
{
    return m_factor;
}
double TMultiplexer::getOffset() const
{
    return m_offset;
}
int TMultiplexer::getLen() const
{
    return m_len;
}
int TMultiplexer::getBytePos() const
{
    return m_bytePos;
}
int TMultiplexer::getBitPos() const
{
    return m_bitPos;
}
// Name, unit and comment are not kept: these getters return no text and the matching setters
// discard their argument.
QString TMultiplexer::getName() const
{
    return QString();
}
QString TMultiplexer::getUnit() const
{
    return QString();
}
QString TMultiplexer::getComment() const
{
    return QString();
}
double TMultiplexer::getMinActivity() const
{
    return m_minActivity;
}
double TMultiplexer::getMaxActivity() const
{
    return m_maxActivity;
}
EByteOrder TMultiplexer::getByteOrder() const
{
    return m_byteOrder;
}
EBsNumType TMultiplexer::getBsNumType() const
{
    return m_type;
}

void TMultiplexer::setBytePos(int bytePos)
{
    m_bytePos = bytePos;
}
void TMultiplexer::setBitPos(int bitPos)
{
    m_bitPos = bitPos;
}
void TMultiplexer::setLen(int len)
{
    m_len = len;
}
void TMultiplexer::setLsb(double factor)
{
    m_factor = factor;
}
void TMultiplexer::setOffset(double offset)
{
    m_offset = offset;
}
void TMultiplexer::setName(QString const&) {}
void TMultiplexer::setUnit(QString const&) {}
void TMultiplexer::setComment(QString const&) {}
void TMultiplexer::setMinActivity(double value)
{
    m_minActivity = value;
}
void TMultiplexer::setMaxActivity(double value)
{
    m_maxActivity = value;
}
void TMultiplexer::setByteOrder(EByteOrder order)
{
    m_byteOrder = order;
}
void TMultiplexer::setBsNumType(EBsNumType type)
{
    m_type = type;
}

// ---- multiplexing layer of a signal ----

IDataDetail_multiplexer::IDataDetail_multiplexer()
    : m_switchDecoder(m_multiplexer.decoder())
    , m_conditions{RMswCondition(0, 0)}
{
}

// The display is cloned, so each object owns its own copy and deletes it in its destructor.
IDataDetail_multiplexer::IDataDetail_multiplexer(IDataDetail_multiplexer const& other)
    : IDataDetail(other)
    , m_multiplexer(other.m_multiplexer)
    , m_switchDecoder(other.m_switchDecoder)
    , m_mswId(other.m_mswId)
    , m_conditions(other.m_conditions)
    , m_display(other.m_display ? other.m_display->clone() : nullptr)
    , m_type(other.m_type)
{
}

IDataDetail_multiplexer& IDataDetail_multiplexer::operator=(IDataDetail_multiplexer const& other)
{
    if (this == &other)
        return *this;
    IDataDetail::operator=(other);
    m_multiplexer = other.m_multiplexer;
    m_switchDecoder = other.m_switchDecoder;
    m_mswId = other.m_mswId;
    m_conditions = other.m_conditions;
    // Cloning before the delete leaves the current display in place if cloning fails.
    TTextDisplay* display = other.m_display ? other.m_display->clone() : nullptr;
    delete m_display;
    m_display = display;
    m_type = other.m_type;
    return *this;
}

IDataDetail_multiplexer::~IDataDetail_multiplexer()
{
    delete m_display;
}

// Element layout: base data, the multiplexer element, msw_id, a condition element with a count and
// one indexed entry per condition, an optional text display with its type, then the role.
void IDataDetail_multiplexer::save(TXmlWriter& writer) const
{
    writer.entry(kDdMultiplexerTag);
    IDataDetail::save(writer);
    m_multiplexer.save(writer);
    writer.setAttr(QStringLiteral("msw_id"), m_mswId);
    writer.entry(kConditionTag);
    writer.setAttr(QStringLiteral("count"), m_conditions.size());
    for (int i = 0; i < m_conditions.size(); ++i) {
        // One entry per index; load walks these entries through forEachListItem rather than
        // trusting the count.
        writer.entry(i);
        writer.setAttr(QStringLiteral("lo"), m_conditions.at(i).lo);
        writer.setAttr(QStringLiteral("hi"), m_conditions.at(i).hi);
        writer.exit();
    }
    writer.exit();
    if (m_display) {
        writer.entry(kTextDisplayTag);
        writer.setAttr(QStringLiteral("type"), m_display->getDispType());
        m_display->save(writer);
        writer.exit();
    }
    writer.setAttr(QStringLiteral("data_detail_type"), int(m_type));
    writer.exit();
}

void IDataDetail_multiplexer::load(TXmlLoader& loader)
{
    // Cleared before the element check, so a missing element leaves a signal with no conditions
    // and no display, which makes a target never present.
    m_conditions.clear();
    delete m_display;
    m_display = nullptr;
    if (!loader.entry(kDdMultiplexerTag, TXmlLoader::HINT_SILENT))
        return;
    IDataDetail::load(loader);
    m_multiplexer.load(loader);
    // Rebuilt right after loading the coding; without this the cached decoder would still read the
    // old field.
    m_switchDecoder = m_multiplexer.decoder();
    // -1 when the file has no msw_id.
    m_mswId = attrInt(loader, QStringLiteral("msw_id"), -1);

    if (loader.entry(kConditionTag, TXmlLoader::HINT_SILENT)) {
        // Only the conditions the file holds, whatever its count says.
        loader.forEachListItem(QStringLiteral("count"), QStringLiteral("xsi_"), [&](int) {
            const int lo = attrInt(loader, QStringLiteral("lo"), 0);
            m_conditions.append(RMswCondition(lo, attrInt(loader, QStringLiteral("hi"), 0)));
        });
        loader.exit();
    } else {
        // Older files kept one switch value in an attribute.
        const int single = attrInt(loader, kConditionTag, -1);
        // A single value v becomes the condition (v,v); with no attribute at all this is (-1,-1).
        m_conditions.append(RMswCondition(single, single));
    }

    if (loader.entry(kTextDisplayTag, TXmlLoader::HINT_SILENT)) {
        // The new display is owned by this signal and fills its own settings from the entry.
        m_display = TTextDisplay::makeInst(attrInt(loader, QStringLiteral("type"), 0), QString());
        m_display->load(loader);
        loader.exit();
    }

    // The stored role is clamped to 0..2.
    m_type = static_cast<EDataDetailType>(qBound(0, attrInt(loader, QStringLiteral("data_detail_type"), 0), 2));
    loader.exit();
}

void IDataDetail_multiplexer::setDataDetailType(EDataDetailType type)
{
    m_type = type;
}

EDataDetailType IDataDetail_multiplexer::getDataDetailType() const
{
    return m_type;
}

// When the switch condition fails the payload is not decoded and inactiveValue is returned.
double IDataDetail_multiplexer::value(QVector<unsigned char> const& payload, double inactiveValue) const
{
    return shouldActvForMswCondition(payload) ? value(payload) : inactiveValue;
}

double IDataDetail_multiplexer::value(QByteArray const& payload, double inactiveValue) const
{
    return shouldActvForMswCondition(payload) ? value(payload) : inactiveValue;
}

template <class Payload>
QString IDataDetail_multiplexer::gatedText(Payload const& payload, QString const& inactiveText) const
{
    // The condition is checked first; then a set text display formats the text, and only without
    // one does the base text apply.
    if (!shouldActvForMswCondition(payload))
        return inactiveText;
    if (TTextDisplay const* display = getTextDisplay())
        return display->dispText(payload, this);
    return IDataDetail::getDispText(payload);
}

QString IDataDetail_multiplexer::getDispText(QVector<unsigned char> const& payload, QString const& inactiveText) const
{
    return gatedText(payload, inactiveText);
}

QString IDataDetail_multiplexer::getDispText(QByteArray const& payload, QString const& inactiveText) const
{
    return gatedText(payload, inactiveText);
}

// Editors come from the text display when one is set; setEditorData and getEditorData choose by
// the same test, so they work on the widget made here.
QWidget* IDataDetail_multiplexer::createEditor(QWidget* parent) const
{
    if (m_display)
        return m_display->createEditor(parent);
    return new QLineEdit(parent);
}

void IDataDetail_multiplexer::setEditorData(QVariant const& value, QWidget* editor) const
{
    if (m_display) {
        m_display->setEditorData(value, editor, this);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(value.toString());
}

QVariant IDataDetail_multiplexer::getEditorData(QWidget* editor) const
{
    if (m_display)
        return m_display->getEditorData(editor, this);
    // Surrounding whitespace is trimmed; a widget that is not a QLineEdit yields an invalid
    // QVariant.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return QVariant(line->text().trimmed());
    return QVariant();
}

// Takes ownership of the display. Passing the pointer already held does nothing, so it is not
// deleted; passing nullptr deletes the current one.
void IDataDetail_multiplexer::setTextDisplay(TTextDisplay* display)
{
    if (display == m_display)
        return;
    delete m_display;
    m_display = display;
}

TTextDisplay* IDataDetail_multiplexer::getTextDisplay() const
{
    return m_display;
}

// Normal and switch signals are always present. With conditions (1,3) and (7,7), a switch value of
// 2 holds and 5 does not; a target with no conditions is never present.
bool IDataDetail_multiplexer::isPresent(double switchValue) const
{
    if (getDataDetailType() != DDT_TARGET)
        return true;
    // Every condition is tested, without a branch per bound: which one holds
    // changes from frame to frame and would be guessed wrong.
    bool holds = false;
    for (RMswCondition const& c : m_conditions)
        holds |= (c.lo <= switchValue) & (switchValue <= c.hi);
    return holds;
}

bool IDataDetail_multiplexer::shouldActvForMswCondition(int switchValue) const
{
    return isPresent(switchValue);
}

template <class Payload>
bool IDataDetail_multiplexer::isPresentIn(Payload const& payload) const
{
    if (getDataDetailType() != DDT_TARGET)
        return true; // the switch need not be decoded
    // QByteArray gives char data, so the cast lets both payload types share this path.
    auto const* data = reinterpret_cast<unsigned char const*>(payload.constData());
    // Uses the cached decoder, so it reflects the switch coding only as of the last rebuild.
    return isPresent(roundedSwitchValue(m_switchDecoder.value(data, payload.size())));
}

bool IDataDetail_multiplexer::shouldActvForMswCondition(QVector<unsigned char> const& payload) const
{
    return isPresentIn(payload);
}

bool IDataDetail_multiplexer::shouldActvForMswCondition(QByteArray const& payload) const
{
    return isPresentIn(payload);
}

QList<RMswCondition> const& IDataDetail_multiplexer::getMswCondition() const
{
    return m_conditions;
}

void IDataDetail_multiplexer::setMswCondition(QList<RMswCondition> const& conditions)
{
    // The address check allows passing this signal's own list, which is then just sorted again.
    if (&conditions != &m_conditions)
        m_conditions = conditions;
    sortMswCondition();
}

void IDataDetail_multiplexer::setMswCondition(QList<QPair<int, int>> const& conditions)
{
    m_conditions.clear();
    for (QPair<int, int> const& pair : conditions)
        m_conditions.append(RMswCondition(pair.first, pair.second));
    sortMswCondition();
}

void IDataDetail_multiplexer::sortMswCondition()
{
    // Reversing before a stable sort by lo puts later inputs first among equal lo. Example: (2,5),
    // (1,1), (2,3) become (1,1), (2,3), (2,5).
    std::reverse(m_conditions.begin(), m_conditions.end());
    std::stable_sort(m_conditions.begin(), m_conditions.end(),
                     [](RMswCondition const& a, RMswCondition const& b) { return a.lo < b.lo; });
}

// Compact form gives "4" for (4,4) and "2 : 5" for a range; the other form is always "(2:5)".
QString IDataDetail_multiplexer::getMswDescForCondition(RMswCondition const& condition, bool compact)
{
    if (!compact)
        return QStringLiteral("(%1:%2)").arg(condition.lo).arg(condition.hi);
    if (condition.lo == condition.hi)
        return QString::number(condition.lo);
    return QStringLiteral("%1 : %2").arg(condition.lo).arg(condition.hi);
}

// Joins the full form with commas, e.g. "(1:1),(2:5)".
QString IDataDetail_multiplexer::getMswDescForConditionAll() const
{
    QString text;
    for (int i = 0; i < m_conditions.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += getMswDescForCondition(m_conditions.at(i), false);
    }
    return text;
}

int IDataDetail_multiplexer::getMswID() const
{
    return m_mswId;
}

void IDataDetail_multiplexer::setMswID(int id)
{
    m_mswId = id;
}

TMultiplexer const& IDataDetail_multiplexer::getMultiplexer() const
{
    return m_multiplexer;
}

// Call whenever the switch's coding changes: it copies the coding and rebuilds the cached decoder
// together.
void IDataDetail_multiplexer::freshMultiplexerNswitchValueCalInformation(IDataDetail const& switchSignal)
{
    m_multiplexer.update(switchSignal);
    m_switchDecoder = m_multiplexer.decoder();
}

QStringList IDataDetail_multiplexer::getDispOption() const
{
    TTextDisplay const* display = getTextDisplay();
    return display ? display->getDispOption() : QStringList();
}

int IDataDetail_multiplexer::getDispType() const
{
    TTextDisplay const* display = getTextDisplay();
    // 0 when no text display is set.
    return display ? display->getDispType() : 0;
}

// ---- message ----

IDetailGroup::~IDetailGroup() = default;

void IDetailGroup::save(TXmlWriter& writer) const
{
    // The marker element is written empty; load only steps into it if present.
    writer.entry(kGroupMarkerTag);
    writer.exit();
}

void IDetailGroup::load(TXmlLoader& loader)
{
    if (loader.entry(kGroupMarkerTag, TXmlLoader::HINT_SILENT))
        loader.exit();
}

unsigned long long IDetailGroup::getIdentifier() const
{
    return getID();
}

bool IDetailGroup::isIDMatched(unsigned int id) const
{
    return getID() == id;
}

QString IDetailGroup::getTextOfFormatted2() const
{
    return getTextOfFormatted();
}

// Counts bytes up to the highest byte any signal touches. An EBO_LSB field extends upward from its
// byte position over its byte length, while other orders count only the byte position. Example: an
// EBO_LSB field at byte 2 with two bytes and another field at byte 5 give tops 3 and 5, so 6. An
// empty group gives 1, and the result is capped at INT_MAX.
int IDetailGroup::getByteCount() const
{
    long long highest = 0;
    for (int i = 0; i < count(); ++i) {
        IDataDetail const* signal = at(i);
        long long top = signal->getBytePos();
        if (signal->getByteOrder() == EBO_LSB)
            top += signal->getLenBytes() - 1;
        highest = qMax(highest, top);
    }
    return int(qMin<long long>(highest + 1, INT_MAX));
}

// The base count is derived from the signals, so setting it has no effect.
void IDetailGroup::setByteCount(int) {}

// ---- multiplexed message ----

IDetailGroup_multiplexer::IDetailGroup_multiplexer(IDetailGroup_multiplexer const& other)
    : IDetailGroup(other)
    , m_byteCount(other.getByteCount())
{
}

IDetailGroup_multiplexer& IDetailGroup_multiplexer::operator=(IDetailGroup_multiplexer const& other)
{
    // Only the byte count is copied; the base group and both switch tables stay as they were.
    m_byteCount = other.getByteCount();
    return *this;
}

void IDetailGroup_multiplexer::save(TXmlWriter& writer) const
{
    // The element name is matched exactly by load, including its spelling.
    writer.entry(QStringLiteral("i_detail_group_mulitplexer"));
    IDetailGroup::save(writer);
    writer.setAttr(QStringLiteral("byte_count"), m_byteCount);
    writer.exit();
}

void IDetailGroup_multiplexer::load(TXmlLoader& loader)
{
    if (!loader.entry(QStringLiteral("i_detail_group_mulitplexer"), TXmlLoader::HINT_SILENT))
        return;
    IDetailGroup::load(loader);
    // 8 when the file has no byte_count.
    m_byteCount = attrInt(loader, QStringLiteral("byte_count"), 8);
    loader.exit();
}

void IDetailGroup_multiplexer::clear()
{
    // Only the tables are emptied; each signal keeps its stored role until it is reassigned or
    // syncMultiplexerRelationship runs.
    m_switchTargets.clear();
    m_targetSwitch.clear();
}

bool IDetailGroup_multiplexer::isIDMatched(unsigned int id) const
{
    return getID() == id;
}

QString IDetailGroup_multiplexer::getTextOfFormatted2() const
{
    return getTextOfFormatted();
}

int IDetailGroup_multiplexer::getByteCount() const
{
    return m_byteCount;
}

void IDetailGroup_multiplexer::setByteCount(int count)
{
    m_byteCount = count;
}

void IDetailGroup_multiplexer::remove(IDataDetail_multiplexer* signal)
{
    // Detaches the signal from the switch tables and makes it normal.
    setDataDetailTypeToMultiplexer_normal(signal);
}

void IDetailGroup_multiplexer::setDataDetailTypeToMultiplexer_switch(IDataDetail_multiplexer* switchSignal)
{
    switch (switchSignal->getDataDetailType()) {
    // A signal that is already a switch only pushes its coding and ID to its targets and gets no
    // new table entry; a target is first detached from its switch.
    case DDT_SWITCH: freshMultiplexerForAllTarget(switchSignal); return;
    case DDT_TARGET: removeMultiplexer_target(switchSignal); break;
    case DDT_NORMAL: break;
    default: return;
    }
    switchSignal->setDataDetailType(DDT_SWITCH);
    m_switchTargets.insert(switchSignal, QSet<IDataDetail_multiplexer*>());
}

void IDetailGroup_multiplexer::setDataDetailTypeToMultiplexer_target(IDataDetail_multiplexer* target,
                                                                     IDataDetail_multiplexer* switchSignal)
{
    // An unregistered switch is made a switch first.
    if (!m_switchTargets.contains(switchSignal))
        setDataDetailTypeToMultiplexer_switch(switchSignal);
    const EDataDetailType role = target->getDataDetailType();
    if (role != DDT_NORMAL && role != DDT_SWITCH && role != DDT_TARGET)
        return;
    // Drops the relations the signal had in its former role.
    setDataDetailTypeToMultiplexer_normal(target);
    // operator[] creates the switch's entry if it is still missing, e.g. a loaded switch that the
    // switch call above left unregistered.
    m_switchTargets[switchSignal].insert(target);
    m_targetSwitch.insert(target, switchSignal);
    target->setDataDetailType(DDT_TARGET);
    // The target takes the switch's ID and coding so its presence test decodes the switch field.
    target->setMswID(switchSignal->getMswID());
    target->freshMultiplexerNswitchValueCalInformation(*switchSignal);
}

void IDetailGroup_multiplexer::setDataDetailTypeToMultiplexer_normal(IDataDetail_multiplexer* signal)
{
    switch (signal->getDataDetailType()) {
    case DDT_SWITCH: removeMultiplexer_switch(signal); break;
    case DDT_TARGET: removeMultiplexer_target(signal); break;
    default: break;
    }
}

void IDetailGroup_multiplexer::removeMultiplexer_switch(IDataDetail_multiplexer* switchSignal)
{
    auto it = m_switchTargets.find(switchSignal);
    if (it == m_switchTargets.end())
        return;
    // The set is copied because erasing invalidates the iterator. Former targets become normal but
    // keep their ID and coding.
    const QSet<IDataDetail_multiplexer*> targets = it.value();
    m_switchTargets.erase(it);
    for (IDataDetail_multiplexer* target : targets) {
        m_targetSwitch.remove(target);
        target->setDataDetailType(DDT_NORMAL);
    }
    switchSignal->setDataDetailType(DDT_NORMAL);
}

void IDetailGroup_multiplexer::removeMultiplexer_target(IDataDetail_multiplexer* target)
{
    auto it = m_targetSwitch.find(target);
    if (it == m_targetSwitch.end())
        return;
    IDataDetail_multiplexer* switchSignal = it.value();
    m_targetSwitch.erase(it);
    // The switch stays a switch even when this leaves it with no targets.
    m_switchTargets[switchSignal].remove(target);
    target->setDataDetailType(DDT_NORMAL);
}

void IDetailGroup_multiplexer::freshMultiplexerForAllTarget(IDataDetail_multiplexer const* switchSignal)
{
    const QSet<IDataDetail_multiplexer*> targets =
        m_switchTargets.value(const_cast<IDataDetail_multiplexer*>(switchSignal));
    for (IDataDetail_multiplexer* target : targets) {
        target->setMswID(switchSignal->getMswID());
        target->freshMultiplexerNswitchValueCalInformation(*switchSignal);
    }
}

// Keeps the switch and all its registered targets on one ID, the pairing that
// syncMultiplexerRelationship relies on.
void IDetailGroup_multiplexer::setMswID(int id, IDataDetail_multiplexer* switchSignal)
{
    switchSignal->setMswID(id);
    const QSet<IDataDetail_multiplexer*> targets = m_switchTargets.value(switchSignal);
    for (IDataDetail_multiplexer* target : targets)
        target->setMswID(id);
}

void IDetailGroup_multiplexer::syncMultiplexerRelationship()
{
    m_switchTargets.clear();
    m_targetSwitch.clear();

    // Switches are registered in a first pass so every target can find its switch in the second,
    // whatever their order in the group.
    QHash<int, IDataDetail_multiplexer*> switchById;
    const int n = count();
    for (int i = 0; i < n; ++i) {
        IDataDetail_multiplexer* signal = value(i);
        if (!signal || signal->getDataDetailType() != DDT_SWITCH)
            continue;
        // With duplicate IDs the last switch wins for matching targets; earlier ones stay
        // registered with no targets.
        switchById.insert(signal->getMswID(), signal);
        // Since the signal is already a switch, this only refreshes its targets, which are none
        // yet; the entry is added below.
        setDataDetailTypeToMultiplexer_switch(signal);
        // A switch keeps its place in the table even before (or without)
        // any target, so it can be listed and made normal again.
        if (!m_switchTargets.contains(signal))
            m_switchTargets.insert(signal, QSet<IDataDetail_multiplexer*>());
    }
    for (int i = 0; i < n; ++i) {
        IDataDetail_multiplexer* signal = value(i);
        if (!signal || signal->getDataDetailType() != DDT_TARGET)
            continue;
        IDataDetail_multiplexer* switchSignal = switchById.value(signal->getMswID(), nullptr);
        // A target whose ID matches no switch is made normal.
        if (switchSignal)
            setDataDetailTypeToMultiplexer_target(signal, switchSignal);
        else
            signal->setDataDetailType(DDT_NORMAL);
    }
}

QList<IDataDetail_multiplexer*> IDetailGroup_multiplexer::getMultiplexerAll_switch() const
{
    // Every registered switch, including those with no targets.
    return m_switchTargets.keys();
}

} // namespace NS_UTLib
