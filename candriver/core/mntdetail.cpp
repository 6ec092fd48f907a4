/*
 * Monitors single signals of CAN traffic. Each item watches one signal of one message identifier,
 * channel and direction. It gives a value receiver either the decoded signal or, when takeval is
 * false, the milliseconds between frames. The three kinds are plain CAN, single-frame J1939 and
 * J1939 multi-packet; they differ in the signal type they own, the identifier format they report
 * and the group they join. fileInGroup files an item into a hash of groups keyed by identifier,
 * format, channel and direction, and the group then passes frames or whole messages back to the
 * item. Items are saved inside a mntdetail element whose mnt_type picks the kind when loading.
 */
#include <bexwall/mntdetail.h>

#include <bexwall/canidkey.h>
#include <bexwall/pdunit.h>

#include <gvxclass/mntval.h>
#include <quillon/textdisplay.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>

#include <cstring>
#include <type_traits>

namespace NS_CANDriver {

// Count of live items: each constructor adds one and the destructor removes it.
int TMntDetail::st_ilCount = 0;

namespace {

// The comment of an item's signal copy: "message- formatted message".
QString copyComment(NS_UTLib::IDetailGroup const* group)
{
    return QStringLiteral("%1- %2").arg(group->getName(), group->getTextOfFormatted());
}

} // namespace

// ---------------------------------------------------------------- TMntDetail

TMntDetail::TMntDetail()
{
    ++st_ilCount;
    // Room for a full frame is set aside once, so copying frames later reuses it.
    m_frameBytes.reserve(NS_Pandrel::TCANBytes::InlineCapacity);
}

// The group's name becomes the owner label shown after the signal name.
TMntDetail::TMntDetail(NS_UTLib::IDetailGroup const* group, unsigned int id, unsigned char channel,
                       NS_Pandrel::ECANMsgDrct direction, bool takeval)
    : m_channel(channel)
    , m_id(id)
    , m_drct(normalisedDrct(direction))
    , m_belong(QStringLiteral("%1").arg(group->getName()))
    , m_takeval(takeval)
{
    ++st_ilCount;
    m_frameBytes.reserve(NS_Pandrel::TCANBytes::InlineCapacity);
}

// A copy takes the identifier, channel, direction, owner label, takeval and last stamp from other;
// its receiver, group and frame bytes are not carried over, and it counts as a new live item.
TMntDetail::TMntDetail(TMntDetail const& other)
    : m_channel(other.m_channel)
    , m_id(other.m_id)
    , m_drct(other.m_drct)
    , m_belong(other.m_belong)
    , m_takeval(other.m_takeval)
    , m_lastTimestamp(other.m_lastTimestamp)
{
    ++st_ilCount;
    m_frameBytes.reserve(NS_Pandrel::TCANBytes::InlineCapacity);
}

// Assignment changes nothing; copies are made by the copy constructors through clone.
TMntDetail& TMntDetail::operator=(TMntDetail const&)
{
    return *this;
}

TMntDetail::~TMntDetail()
{
    --st_ilCount;
}

// Zeroing the last stamp makes the next frame start a fresh interval instead of measuring from an
// old one.
void TMntDetail::initialToDefault()
{
    m_lastTimestamp = 0;
}

QString TMntDetail::getTextOfFormatted() const
{
    return getTextOfDisplay();
}

// The copy measures cycle time: with takeval false it reports milliseconds between frames, with
// unit msec and range 0 to 1000.
TMntDetail* TMntDetail::cloneAsCyclecal() const
{
    TMntDetail* copy = clone();
    copy->m_takeval = false;
    return copy;
}

// The base kind reports every identifier as extended and ignores setExtend; the plain CAN kind
// keeps its own flag.
bool TMntDetail::isExtend() const
{
    return true;
}

void TMntDetail::setExtend(bool) {}

void TMntDetail::fill(QByteArray& payload, double value) const
{
    getDataDetail()->fill(payload, value);
}

void TMntDetail::fill(QVector<unsigned char>& payload, double value) const
{
    getDataDetail()->fill(payload, value);
}

// Compares identity only: channel, identifier, direction and takeval, not the owner label or the
// signal. Each kind adds its own checks.
bool TMntDetail::__sameAs__(TMntDetail const* other) const
{
    return m_channel == other->m_channel && m_id == other->m_id && m_drct == other->m_drct &&
           m_takeval == other->m_takeval;
}

// Two signals match in layout when byte position, bit position, length and byte order all agree;
// names and scaling are not compared.
bool TMntDetail::sameLayout(TMntDetail const* other) const
{
    NS_UTLib::IDataDetail const* a = getDataDetail();
    NS_UTLib::IDataDetail const* b = other->getDataDetail();
    return a->getBytePos() == b->getBytePos() && a->getBitPos() == b->getBitPos() && a->getLen() == b->getLen() &&
           a->getByteOrder() == b->getByteOrder();
}

QString TMntDetail::getName() const
{
    return getDataDetail()->getName();
}

void TMntDetail::setName(QString const& name)
{
    getDataDetail()->setName(name);
}

QString TMntDetail::getComment() const
{
    return getDataDetail()->getComment();
}

void TMntDetail::setComment(QString const& comment)
{
    getDataDetail()->setComment(comment);
}

// E.g. name Speed with owner Msg gives "Speed [Msg]"; with no owner it is just "Speed".
QString TMntDetail::getTextOfDisplay() const
{
    QString const name = getName();
    return m_belong.isEmpty() ? name : QStringLiteral("%1 [%2]").arg(name, m_belong);
}

QString TMntDetail::getUnit() const
{
    // Cycle-time items measure in milliseconds on a fixed 0 to 1000 range; value items take unit
    // and range from the signal.
    return m_takeval ? getDataDetail()->getUnit() : QCoreApplication::translate("NS_CANDriver::TMntDetail", "msec");
}

double TMntDetail::getMax() const
{
    return m_takeval ? getDataDetail()->getMax() : 1000.0;
}

double TMntDetail::getMin() const
{
    return m_takeval ? getDataDetail()->getMin() : 0.0;
}

// A text display on the signal maps the value to its text; otherwise the number is shown with six
// significant digits, e.g. 12.3456789 as 12.3457.
QString TMntDetail::getTextOfVal(double value) const
{
    NS_UTLib::IDataDetail_multiplexer const* signal = getDataDetail();
    if (NS_UTLib::TTextDisplay const* display = signal->getTextDisplay())
        return display->dispText(value, signal->getNumType());
    return QString::number(value, 'g', 6);
}

// Always records timestamp as the new last stamp, then returns the gap as the stamp difference
// divided by 1000: last 1000000 and now 1020000 give 20.0. A last stamp of 0 marks the first
// frame, which yields no interval.
bool TMntDetail::cycleInterval(unsigned long long timestamp, double& msec)
{
    unsigned long long const last = m_lastTimestamp;
    m_lastTimestamp = timestamp;
    // A stamp before the last one means the time base restarted (the
    // adapter was reset): the interval starts again from this message.
    if (last == 0 || timestamp < last)
        return false;
    msec = double(timestamp - last) / 1000.0;
    return true;
}

// Only reached from calFrom after the receiver was checked, so m_mntVal is set here.
void TMntDetail::calCycle(unsigned long long timestamp)
{
    double msec = 0.0;
    if (cycleInterval(timestamp, msec))
        m_mntVal->setMntVal(msec);
}

template <class Payload>
void TMntDetail::calFrom(Payload const& payload, unsigned long long timestamp)
{
    if (!m_mntVal)
        return;
    // Cycle-time items ignore the payload and use only the stamp.
    if (!m_takeval) {
        calCycle(timestamp);
        return;
    }
    // A multiplexed signal absent from these bytes keeps the receiver's
    // current value; other signals are always present, so the receiver
    // need not be asked.
    NS_UTLib::IDataDetail_multiplexer const* signal = m_decoder;
    m_mntVal->setMntVal(signal->getDataDetailType() == NS_UTLib::DDT_TARGET
                            ? signal->value(payload, m_mntVal->getMntVal())
                            : signal->value(payload));
}

// For a cycle-time item the bytes are not copied, since calFrom then reads only the stamp.
void TMntDetail::tryCalResult(NS_Pandrel::TBscanRawpack const& frame)
{
    if (!m_mntVal)
        return;
    if (m_takeval) {
        // The frame's first dlc bytes, copied into storage that keeps its
        // capacity; detached copies (none are handed out) would reallocate.
        int const n = qBound(0, frame.dlc, frame.data.size());
        m_frameBytes.resize(n);
        if (n > 0)
            std::memcpy(m_frameBytes.data(), frame.data.constData(), size_t(n));
    }
    calFrom(m_frameBytes, static_cast<unsigned long long>(frame.timestamp));
}

// A message reassembled by a multi-packet group, decoded with the stamp of the frame that
// completed it.
void TMntDetail::tryCalResult(QVector<unsigned char> const& message, NS_Pandrel::TBscanRawpack const& frame)
{
    calFrom(message, static_cast<unsigned long long>(frame.timestamp));
}

// The message's own stamp is used as it stands.
void TMntDetail::notifyFullpackArrived(NS_Pandrel::TAppcanRawpack const& message)
{
    calFrom(message.data, message.timestamp);
}

// Direction is stored as 1 for anything but receive, and the signal writes its own attributes into
// the same element after these.
void TMntDetail::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.setAttr(QStringLiteral("canid"), static_cast<unsigned int>(m_id));
    writer.setAttr(QStringLiteral("ext"), isExtend());
    writer.setAttr(QStringLiteral("channel"), int(m_channel));
    writer.setAttr(QStringLiteral("drct"), m_drct != NS_Pandrel::CANMSG_DRCT_RX ? 1 : 0);
    writer.setAttr(QStringLiteral("belong"), m_belong);
    writer.setAttr(QStringLiteral("docal_direct"), m_docalDirect);
    writer.setAttr(QStringLiteral("takeval"), m_takeval);
    getDataDetail()->save(writer);
}

// Reads what save writes, with defaults when absent: identifier 0, not extended, channel 0,
// receive, no owner, docal_direct off and takeval on. The channel is cut to 8 bits, and ext
// reaches only kinds whose setExtend keeps it.
void TMntDetail::load(NS_UTLib::TXmlLoader& loader)
{
    m_id = loader.getAttr(QStringLiteral("canid"), QStringLiteral("0")).toUInt();
    setExtend(loader.getAttr(QStringLiteral("ext"), QStringLiteral("0")).toInt() != 0);
    m_channel = static_cast<quint8>(loader.getAttr(QStringLiteral("channel"), QStringLiteral("0")).toInt());
    m_drct = loader.getAttr(QStringLiteral("drct"), QStringLiteral("0")).toInt() != 0 ? NS_Pandrel::CANMSG_DRCT_TX
                                                                                      : NS_Pandrel::CANMSG_DRCT_RX;
    m_belong = loader.getAttr(QStringLiteral("belong"), QString());
    m_docalDirect = loader.getAttr(QStringLiteral("docal_direct"), QStringLiteral("0")).toInt() > 0;
    m_takeval = loader.getAttr(QStringLiteral("takeval"), QStringLiteral("1")).toInt() > 0;
    doLoadDataDetail(loader);
}

// mnt_type holds the kind: 0 plain CAN, 1 single-frame J1939, 2 multi-packet.
void TMntDetail::saveToXml(TMntDetail const* item, NS_UTLib::TXmlWriter& writer)
{
    writer.entry(QStringLiteral("mntdetail"));
    writer.setAttr(QStringLiteral("mnt_type"), item->type());
    item->save(writer);
    writer.exit();
}

// Returns a new item the caller owns, or null with the reason set when the stored identifier or
// channel is out of range. With no mntdetail element it returns a default plain CAN item rather
// than null.
TMntDetail* TMntDetail::loadFrmXml(NS_UTLib::TXmlLoader& loader, QString* reason)
{
    if (!loader.entry(QStringLiteral("mntdetail"), NS_UTLib::TXmlLoader::HINT_SILENT))
        return new TMntDetail_normal;
    TMntDetail* item = nullptr;
    switch (loader.getAttr(QStringLiteral("mnt_type"), QStringLiteral("0")).toInt()) {
    case 1: item = new TMntDetail_j1939; break;
    case 2: item = new TMntDetail_j1939_mul; break;
    default: item = new TMntDetail_normal; break;
    }
    // The stored numbers as they stand: the item keeps an identifier word
    // and a channel byte, which would cut a wrong value down to another.
    qulonglong const id = loader.getAttr(QStringLiteral("canid"), QStringLiteral("0")).toULongLong();
    qlonglong const channel = loader.getAttr(QStringLiteral("channel"), QStringLiteral("0")).toLongLong();
    item->load(loader);
    loader.exit();
    QString fault;
    // The identifier is judged against the item's format after load, so a stored ext flag has
    // already been applied.
    if (!isCANidOfFormat(id, item->isExtend()))
        fault = QCoreApplication::translate("NS_CANDriver::TMntDetail", "CAN id beyond its format");
    else if (!isCANChannel(channel))
        fault = QCoreApplication::translate("NS_CANDriver::TMntDetail", "CAN channel beyond CAN%1")
                    .arg(CANKEY_CHANNEL_COUNT);
    if (fault.isEmpty())
        return item;
    // A rejected item is deleted here, and reason is written only when the caller passed one.
    delete item;
    if (reason)
        *reason = fault;
    return nullptr;
}

template <class Group>
TMntGroup* TMntDetail::fileInGroup(TMntGroupHash& groups, bool withChannel, unsigned int pgn)
{
    // Restarting the interval here means a re-filed item does not measure across the gap.
    initialToDefault();
    // Without channels, channel 0 goes into every key, so the same identifier on different
    // channels shares one group.
    unsigned int const channel = withChannel ? m_channel : 0u;
    unsigned long long const key = TCANdataID::formatCANidWithDrctAndChannelAndType(m_id, isExtend(), channel, m_drct);
    TMntGroup* group = groups.value(key, nullptr);
    // New groups belong to the hash; clearMntGroup deletes them.
    if (!group) {
        group = new Group(key);
        groups.insert(key, group);
        if (std::is_same<Group, TMntGroup_j1939_mul>::value) {
            // The data-transfer frames of the same transfer reach the group
            // under their own key.
            unsigned int const dataId = (m_id & ~0xFF0000u) | 0xEB0000u;
            groups.insert(TCANdataID::formatCANidWithDrctAndChannelAndType(dataId, isExtend(), channel, m_drct), group);
        }
    }
    // The multi-packet group files the item under pgn; the other groups ignore it.
    group->insert(this, pgn);
    m_group = group;
    return group;
}

// ---------------------------------------------------------------- normal

TMntDetail_normal::TMntDetail_normal()
    : m_signal(new TCANdataDetail)
{
    // m_decoder and m_signal point to the same owned signal, which the destructor deletes.
    m_decoder = m_signal;
}

TMntDetail_normal::TMntDetail_normal(TCANdataDetail const* signal, TCANdataID const* message, unsigned char channel,
                                     NS_Pandrel::ECANMsgDrct direction, bool takeval)
    : TMntDetail(message, message->getID(), channel, direction, takeval)
    , m_signal(new TCANdataDetail(*signal))
    , m_extended(message->isExtended())
{
    m_decoder = m_signal;
    // The copied signal's comment names its source message.
    m_signal->setComment(copyComment(message));
}

// The signal is copied deeply, so each item owns its own.
TMntDetail_normal::TMntDetail_normal(TMntDetail_normal const& other)
    : TMntDetail(other)
    , m_signal(new TCANdataDetail(*other.m_signal))
    , m_extended(other.m_extended)
{
    m_decoder = m_signal;
}

TMntDetail_normal& TMntDetail_normal::operator=(TMntDetail_normal const&)
{
    return *this;
}

TMntDetail_normal::~TMntDetail_normal()
{
    delete m_signal;
}

// Double dispatch: other picks the overload for this item's kind, so only items of the same kind
// can match.
bool TMntDetail_normal::sameAs(TMntDetail const* other) const
{
    return other->sameAs(this);
}

bool TMntDetail_normal::sameAs(TMntDetail_normal const* other) const
{
    // Plain CAN items also need the same identifier format.
    return __sameAs__(other) && m_extended == other->m_extended && sameLayout(other);
}

bool TMntDetail_normal::sameAs(TMntDetail_j1939 const*) const
{
    return false;
}

bool TMntDetail_normal::sameAs(TMntDetail_j1939_mul const*) const
{
    return false;
}

TMntGroup* TMntDetail_normal::setupMntGroup(TMntGroupHash& groups, bool withChannel)
{
    return fileInGroup<TMntGroup_normal>(groups, withChannel, 0);
}

TMntDetail_normal* TMntDetail_normal::clone() const
{
    return new TMntDetail_normal(*this);
}

QString TMntDetail_normal::getCANidDesc() const
{
    // The identifier is printed in the item's own format; J1939 items always print it extended.
    return TCANdataID::getIDOfTxtFormatWithIDFormat(getCANid(), isExtend());
}

bool TMntDetail_normal::isExtend() const
{
    return m_extended;
}

void TMntDetail_normal::setExtend(bool extended)
{
    m_extended = extended;
}

NS_UTLib::IDataDetail_multiplexer* TMntDetail_normal::getDataDetail() const
{
    return m_signal;
}

int TMntDetail_normal::type() const
{
    return 0;
}

void TMntDetail_normal::doLoadDataDetail(NS_UTLib::TXmlLoader& loader)
{
    m_signal->load(loader);
}

// ---------------------------------------------------------------- J1939

TMntDetail_j1939::TMntDetail_j1939()
    : m_signal(new N_j1939::TPUitem_independ)
{
    m_decoder = m_signal;
}

TMntDetail_j1939::TMntDetail_j1939(N_j1939::TPUitem const* spn, N_j1939::TPDUnit const* group, unsigned int id,
                                   unsigned char channel, NS_Pandrel::ECANMsgDrct direction, bool takeval)
    : TMntDetail(group, id, channel, direction, takeval)
    , m_signal(new N_j1939::TPUitem_independ(*spn))
{
    m_decoder = m_signal;
    m_signal->setComment(copyComment(group));
}

TMntDetail_j1939::TMntDetail_j1939(TMntDetail_j1939 const& other)
    : TMntDetail(other)
    , m_signal(new N_j1939::TPUitem_independ(*other.m_signal))
{
    m_decoder = m_signal;
}

TMntDetail_j1939& TMntDetail_j1939::operator=(TMntDetail_j1939 const&)
{
    return *this;
}

TMntDetail_j1939::~TMntDetail_j1939()
{
    delete m_signal;
}

bool TMntDetail_j1939::sameAs(TMntDetail const* other) const
{
    return other->sameAs(this);
}

bool TMntDetail_j1939::sameAs(TMntDetail_normal const*) const
{
    return false;
}

bool TMntDetail_j1939::sameAs(TMntDetail_j1939 const* other) const
{
    return __sameAs__(other) && sameLayout(other);
}

bool TMntDetail_j1939::sameAs(TMntDetail_j1939_mul const*) const
{
    return false;
}

TMntGroup* TMntDetail_j1939::setupMntGroup(TMntGroupHash& groups, bool withChannel)
{
    return fileInGroup<TMntGroup_j1939>(groups, withChannel, 0);
}

TMntDetail_j1939* TMntDetail_j1939::clone() const
{
    return new TMntDetail_j1939(*this);
}

QString TMntDetail_j1939::getCANidDesc() const
{
    return TCANdataID::getIDOfTxtFormatWithIDFormat(getCANid(), true);
}

NS_UTLib::IDataDetail_multiplexer* TMntDetail_j1939::getDataDetail() const
{
    return m_signal;
}

int TMntDetail_j1939::type() const
{
    return 1;
}

void TMntDetail_j1939::doLoadDataDetail(NS_UTLib::TXmlLoader& loader)
{
    // The signal loads without a J1939 database.
    m_signal->load(loader, static_cast<N_j1939::Tj1939db*>(nullptr));
}

// ---------------------------------------------------------------- J1939 multi-packet

TMntDetail_j1939_mul::TMntDetail_j1939_mul() = default;

// The transfer's PGN is the group's identifier.
TMntDetail_j1939_mul::TMntDetail_j1939_mul(N_j1939::TPUitem const* spn, N_j1939::TPDUnit const* group, unsigned int id,
                                           unsigned char channel, NS_Pandrel::ECANMsgDrct direction, bool takeval)
    : TMntDetail_j1939(spn, group, id, channel, direction, takeval)
    , m_mulPgn(group->getID())
{
}

// Built from a plain CAN signal. The base default constructor has already made a J1939 signal,
// which is replaced here by a copy of signal. The PGN comes from the message's identifier, and the
// identity fields are set one by one because no base constructor takes them here.
TMntDetail_j1939_mul::TMntDetail_j1939_mul(TCANdataDetail const* signal, TCANdataID const* message, unsigned int id,
                                           unsigned char channel, NS_Pandrel::ECANMsgDrct direction, bool takeval)
    : m_mulPgn(N_j1939::TPDUnit::getPGNByCANid(message->getID()))
{
    setCANid(id);
    setChannel(channel);
    setDrct(direction);
    setTakeval(takeval);
    setBelong(message->getName());
    delete m_signal;
    m_signal = new N_j1939::TPUitem_independ(*signal);
    m_decoder = m_signal;
    m_signal->setComment(copyComment(message));
}

TMntDetail_j1939_mul::TMntDetail_j1939_mul(TMntDetail_j1939_mul const& other)
    : TMntDetail_j1939(other)
    , m_mulPgn(other.m_mulPgn)
{
}

TMntDetail_j1939_mul& TMntDetail_j1939_mul::operator=(TMntDetail_j1939_mul const&)
{
    return *this;
}

TMntDetail_j1939_mul::~TMntDetail_j1939_mul() = default;

bool TMntDetail_j1939_mul::sameAs(TMntDetail const* other) const
{
    return other->sameAs(this);
}

bool TMntDetail_j1939_mul::sameAs(TMntDetail_normal const*) const
{
    return false;
}

bool TMntDetail_j1939_mul::sameAs(TMntDetail_j1939 const*) const
{
    return false;
}

bool TMntDetail_j1939_mul::sameAs(TMntDetail_j1939_mul const* other) const
{
    // Items for different PGNs differ even with the same identifier.
    return __sameAs__(other) && m_mulPgn == other->m_mulPgn && sameLayout(other);
}

TMntGroup* TMntDetail_j1939_mul::setupMntGroup(TMntGroupHash& groups, bool withChannel)
{
    // Filed under its PGN, so the group hands it only messages of that PGN.
    return fileInGroup<TMntGroup_j1939_mul>(groups, withChannel, m_mulPgn);
}

TMntDetail_j1939_mul* TMntDetail_j1939_mul::clone() const
{
    return new TMntDetail_j1939_mul(*this);
}

QString TMntDetail_j1939_mul::getCANidDesc() const
{
    // The translated tag marks the item as multi-packet data.
    return QStringLiteral("%1(%2)").arg(TMntDetail_j1939::getCANidDesc(),
                                        QCoreApplication::translate("NS_CANDriver::TMntDetail", "j1939MulData"));
}

int TMntDetail_j1939_mul::type() const
{
    return 2;
}

// mul_pgn follows the base attributes in the same element; load reads it back, with 0 when absent.
void TMntDetail_j1939_mul::save(NS_UTLib::TXmlWriter& writer) const
{
    TMntDetail_j1939::save(writer);
    writer.setAttr(QStringLiteral("mul_pgn"), static_cast<unsigned int>(m_mulPgn));
}

void TMntDetail_j1939_mul::load(NS_UTLib::TXmlLoader& loader)
{
    TMntDetail_j1939::load(loader);
    m_mulPgn = loader.getAttr(QStringLiteral("mul_pgn"), QStringLiteral("0")).toUInt();
}

} // namespace NS_CANDriver
