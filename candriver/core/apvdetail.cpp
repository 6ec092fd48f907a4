/*
 * Pairs one signal definition with the message that carries it, and either decodes the signal's
 * value from each frame or reports the time between frames. TApvDetail owns a private copy of the
 * signal (m_signal) and holds the message's identifier, extended flag, channel, direction and
 * group name. setupApvGroup files the item in a hash of TApvGroup objects keyed by message
 * identity. The group's eval then hands its last message (m_last) to every item it holds. Items do
 * nothing until a receiver is set, and save and load write and read the same XML attributes under
 * a tag.
 */
#include <bexwall/apvdetail.h>

#include <bexwall/candataid.h>
#include <bexwall/mntdetail.h>
#include <bexwall/pdunit.h>

#include <gvxclass/mntval.h>
#include <quillon/textdisplay.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>

namespace NS_CANDriver {

namespace {

// Turns the saved "drct" flag back into a direction: nonzero is transmit and zero is receive,
// which matches save writing 1 for every direction other than receive.
NS_Pandrel::ECANMsgDrct drctOf(bool transmitted)
{
    return transmitted ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
}

// The identifier of the message an item decodes: a multi-packet monitored
// item's is that of its reassembled message.
unsigned int itemIdentifier(TMntDetail const* item)
{
    // For a multi-packet J1939 item, the identifier is built from its multi-packet PGN and its CAN
    // id, so the item is grouped with the reassembled message rather than with the frames that
    // carry it.
    if (auto const* mul = dynamic_cast<TMntDetail_j1939_mul const*>(item))
        return N_j1939::TPDUnit::buildCANidByPGNAndMulpackID(mul->getMulPGN(), item->getCANid());
    return item->getCANid();
}

QString itemKey(int index)
{
    // The XML tag used by the index overloads of save and load, so both use the same name: index 3
    // gives "xsi_3".
    return QStringLiteral("xsi_%1").arg(index);
}

} // namespace

// Allocates an empty signal so that every accessor and the destructor can use m_signal without a
// null check.
TApvDetail::TApvDetail()
    : m_signal(new TCANdataDetail)
{
}

// Copies the signal, so the caller keeps its own signal and message; the identifier, extended flag
// and group name are taken from the message.
TApvDetail::TApvDetail(TCANdataDetail const* signal, TCANdataID const* message, int channel,
                       NS_Pandrel::ECANMsgDrct direction, bool takeval)
    : m_signal(new TCANdataDetail(*signal))
    , m_id(message->getID())
    , m_extended(message->isExtended())
    , m_channel(channel)
    , m_drct(direction)
    , m_groupName(message->getName())
    , m_takeval(takeval)
{
}

// J1939 uses 29-bit identifiers, so the extended flag is always set here.
TApvDetail::TApvDetail(N_j1939::TPUitem const* spn, unsigned int id, QString const& groupName, int channel,
                       NS_Pandrel::ECANMsgDrct direction, bool takeval)
    : m_signal(new TCANdataDetail(*spn))
    , m_id(id)
    , m_extended(true)
    , m_channel(channel)
    , m_drct(direction)
    , m_groupName(groupName)
    , m_takeval(takeval)
{
}

TApvDetail::TApvDetail(TCANdataDetail const* signal, unsigned int id, bool extended, QString const& groupName,
                       int channel, NS_Pandrel::ECANMsgDrct direction, bool takeval)
    : m_signal(new TCANdataDetail(*signal))
    , m_id(id)
    , m_extended(extended)
    , m_channel(channel)
    , m_drct(direction)
    , m_groupName(groupName)
    , m_takeval(takeval)
{
}

// The group name is not taken from the item, so getHintTextual shows no group for items built this
// way.
TApvDetail::TApvDetail(TMntDetail const* item)
    : m_signal(new TCANdataDetail(*item->getDataDetail()))
    , m_id(itemIdentifier(item))
    , m_extended(item->isExtend())
    , m_channel(item->getChannel())
    , m_drct(item->getDrct())
    , m_takeval(item->isTakeval())
{
}

// Deep-copies the signal so each copy deletes only its own. The receiver and group pointers are
// not copied, so a clone is attached to neither until they are set.
TApvDetail::TApvDetail(TApvDetail const& other)
    : m_signal(new TCANdataDetail(*other.m_signal))
    , m_id(other.m_id)
    , m_extended(other.m_extended)
    , m_channel(other.m_channel)
    , m_drct(other.m_drct)
    , m_groupName(other.m_groupName)
    , m_takeval(other.m_takeval)
    , m_lastTimestamp(other.m_lastTimestamp)
{
}

// The item owns m_signal; every constructor allocates it.
TApvDetail::~TApvDetail()
{
    delete m_signal;
}

TApvDetail* TApvDetail::clone() const
{
    return new TApvDetail(*this);
}

// The copy reports frame intervals instead of signal values, which also switches getUnit, getMin
// and getMax to "msec" and the range 0 to 1000.
TApvDetail* TApvDetail::cloneAsCyclecal() const
{
    TApvDetail* copy = clone();
    copy->m_takeval = false;
    return copy;
}

QString TApvDetail::getName() const
{
    return m_signal->getName();
}

void TApvDetail::setName(QString const& name)
{
    m_signal->setName(name);
}

void TApvDetail::setUnit(QString const& unit)
{
    m_signal->setUnit(unit);
}

double TApvDetail::getMinActivity() const
{
    return m_signal->getMinActivity();
}

double TApvDetail::getMaxActivity() const
{
    return m_signal->getMaxActivity();
}

int TApvDetail::getBytePos() const
{
    return m_signal->getBytePos();
}

int TApvDetail::getBitPos() const
{
    return m_signal->getBitPos();
}

int TApvDetail::getLen() const
{
    return m_signal->getLen();
}

int TApvDetail::getLenBytes() const
{
    return m_signal->getLenBytes();
}

int TApvDetail::getLowBytePos() const
{
    return m_signal->getLowBytePos();
}

NS_GvxClass::ENumType TApvDetail::getNumType() const
{
    return m_signal->getNumType();
}

NS_UTLib::TTextDisplay* TApvDetail::getTextDisplay() const
{
    return m_signal->getTextDisplay();
}

void TApvDetail::fill(QByteArray& payload, double value) const
{
    m_signal->fill(payload, value);
}

void TApvDetail::fill(QVector<unsigned char>& payload, double value) const
{
    m_signal->fill(payload, value);
}

QString TApvDetail::getUnit() const
{
    // In interval mode the unit and range are fixed rather than taken from the signal.
    return m_takeval ? m_signal->getUnit() : QCoreApplication::translate("NS_CANDriver::TApvDetail", "msec");
}

double TApvDetail::getMax() const
{
    return m_takeval ? m_signal->getMax() : 1000.0;
}

double TApvDetail::getMin() const
{
    return m_takeval ? m_signal->getMin() : 0.0;
}

QString TApvDetail::getTextOfVal(double value) const
{
    // A text display formats by numeric type; without one the value gets 6 significant digits, so
    // 12.3456789 shows as "12.3457".
    if (NS_UTLib::TTextDisplay const* display = m_signal->getTextDisplay())
        return display->dispText(value, m_signal->getNumType());
    return QString::number(value, 'g', 6);
}

QString TApvDetail::getHintTextual(bool withName) const
{
    // The suffix is "x" for extended and "s" for standard. With a group and a name, the result
    // reads "Speed < Engine, IDx >"; with neither, it is just the formatted id and its marker.
    QString const id = TCANdataID::getIDOfTxtFormatWithIDFormat(m_id, m_extended);
    QString const marker = m_extended ? QStringLiteral("x") : QStringLiteral("s");
    if (!m_groupName.isEmpty()) {
        return withName ? QStringLiteral("%1 < %2, %3%4 >").arg(getName(), m_groupName, id, marker)
                        : QStringLiteral("%1, %2%3").arg(m_groupName, id, marker);
    }
    return withName ? QStringLiteral("%1 < %2%3 >").arg(getName(), id, marker) : id + marker;
}

void TApvDetail::takeValue(QByteArray const& data)
{
    // A signal outside these bytes has no value here; the codec would give
    // 0.0 as if it had been received.
    if (!m_signal->isTtlLenValid(data.size()) || m_signal->getLowBytePos() < 0)
        return;
    // The receiver's current value is passed to the codec together with the payload, and the
    // result replaces it.
    m_receiver->setMntVal(m_signal->value(data, m_receiver->getMntVal()));
}

// With no receiver the message is ignored. Value mode decodes the payload; interval mode measures
// from the previous message's timestamp.
void TApvDetail::eval(NS_Pandrel::TAppcanRawpack const& message)
{
    if (!m_receiver)
        return;
    if (m_takeval) {
        takeValue(message.data);
        return;
    }
    // For example, a last stamp of 5000 and a new stamp of 15000 give an interval of 10.0.
    quint64 const last = m_lastTimestamp;
    m_lastTimestamp = message.timestamp;
    // The first message only starts an interval; a stamp before the last
    // one means the time base restarted, and the interval starts again.
    if (last != 0 && message.timestamp >= last)
        m_receiver->setMntVal(double(message.timestamp - last) / 1000.0);
}

// Decodes whatever m_takeval is set to, so the caller chooses value decoding.
void TApvDetail::evalAsTakeVal(QByteArray const& data)
{
    if (m_receiver)
        takeValue(data);
}

// Resets the item first, then builds a key from identifier, extended flag, channel and direction.
// Items of the same message on the same channel and direction share one group, which is created
// and put in the hash on first use.
TApvGroup* TApvDetail::setupApvGroup(TApvGroupHash& groups)
{
    initialToDefault();
    unsigned long long const key =
        TCANdataID::formatCANidWithDrctAndChannelAndType(m_id, m_extended, unsigned(m_channel), m_drct);
    TApvGroup* group = groups.value(key, nullptr);
    if (!group) {
        group = new TApvGroup(key);
        groups.insert(key, group);
    }
    group->insert(this);
    m_group = group;
    return group;
}

void TApvDetail::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("canid"), static_cast<unsigned int>(m_id));
    writer.setAttr(QStringLiteral("ex"), m_extended);
    writer.setAttr(QStringLiteral("channel"), m_channel);
    // Only receive is saved as 0; every other direction is saved as 1.
    writer.setAttr(QStringLiteral("drct"), m_drct != NS_Pandrel::CANMSG_DRCT_RX ? 1 : 0);
    writer.setAttr(QStringLiteral("group"), m_groupName);
    writer.setAttr(QStringLiteral("takeval"), m_takeval);
    m_signal->save(writer);
    writer.exit();
}

void TApvDetail::save(NS_UTLib::TXmlWriter& writer, int index) const
{
    save(writer, itemKey(index));
}

void TApvDetail::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    // A missing tag is skipped without a message, and every field keeps its current value.
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    m_id = loader.getAttr(QStringLiteral("canid"), QStringLiteral("0")).toUInt();
    m_extended = loader.getAttr(QStringLiteral("ex"), QStringLiteral("0")).toInt() != 0;
    // The channel is clamped to 0..5, so 9 loads as 5 and -1 as 0.
    m_channel = qBound(0, loader.getAttr(QStringLiteral("channel"), QStringLiteral("0")).toInt(), 5);
    m_drct = drctOf(loader.getAttr(QStringLiteral("drct"), QStringLiteral("0")).toInt() != 0);
    m_groupName = loader.getAttr(QStringLiteral("group"), QString());
    // Without the attribute the item loads in value mode; a value of 0 or less selects interval
    // mode.
    m_takeval = loader.getAttr(QStringLiteral("takeval"), QStringLiteral("1")).toInt() > 0;
    m_signal->load(loader);
    loader.exit();
}

void TApvDetail::load(NS_UTLib::TXmlLoader& loader, int index)
{
    load(loader, itemKey(index));
}

// ---------------------------------------------------------------- group

TApvGroup::TApvGroup(unsigned long long key)
    : m_key(key)
{
}

// Every item of the group evaluates the group's last stored message.
void TApvGroup::eval()
{
    for (TApvDetail* item : qAsConst(m_items))
        item->eval(m_last);
}

// Clears the stored payload and resets each item of the group.
void TApvGroup::initialToDefault()
{
    m_last.data.clear();
    for (TApvDetail* item : qAsConst(m_items))
        item->initialToDefault();
}

} // namespace NS_CANDriver
