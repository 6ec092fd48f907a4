/*
 * Keeps the CAN messages of a database in two views: m_list for order and m_index, keyed by
 * identifier, for lookup and duplicate checks; insert and take keep them in step. The pool owns
 * its messages, edit settings, unit list and enum groups. m_cache holds J1939 parameter groups
 * built on demand from messages and is dropped on clear and before a message merge. Other pools
 * merge in through the merge methods, while save order and the built-in bus info messages come
 * from static helpers.
 */
#include <bexwall/poolphyval.h>

#include <gvxclass/enumgrouping.h>
#include <gvxclass/stddialogs.h>
#include <gvxclass/userdialog.h>

#include <quillon/textdisplay.h>

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace NS_CANDriver {

namespace {

QString tr(char const* text)
{
    // Strings here translate in the TPoolPhyvalDetail context, which the QT_TRANSLATE_NOOP labels
    // below share.
    return QCoreApplication::translate("TPoolPhyvalDetail", text);
}

} // namespace

void RPoolPhyvalUnitControl::sort()
{
    // Ascending by QString comparison, which is case-sensitive.
    std::sort(units.begin(), units.end());
}

TPoolPhyvalDetail::TPoolPhyvalDetail()
    : m_editAssist(new TPoolPhyvalEditAssist)
    , m_units(new RPoolPhyvalUnitControl)
    , m_enums(new NS_GvxClass::TEnumGrouping)
{
}

TPoolPhyvalDetail::~TPoolPhyvalDetail()
{
    // Messages go first, through clear, then the owned helpers.
    clear();
    delete m_editAssist;
    delete m_units;
    delete m_enums;
}

void TPoolPhyvalDetail::clear()
{
    qDeleteAll(m_list);
    m_list.clear();
    m_index.clear();
    clearTmpVariant();
}

void TPoolPhyvalDetail::clearTmpVariant()
{
    // Cached groups are copies built from messages and would go stale once messages change.
    m_cache.clear();
}

void TPoolPhyvalDetail::initFrom(TPoolPhyvalDetail const* other)
{
    // Appends copies without clearing first; a copy whose identifier is already present is
    // deleted.
    for (TCANdataID const* message : other->m_list) {
        auto* copy = new TCANdataID(*message);
        if (!insert(copy))
            delete copy;
    }
}

bool TPoolPhyvalDetail::insert(TCANdataID* message)
{
    return insert(m_list.size(), message);
}

bool TPoolPhyvalDetail::insert(int position, TCANdataID* message)
{
    unsigned long long const key = message->getIdentifier();
    // A duplicate identifier returns false and the caller keeps the message; on success the pool
    // owns it.
    if (m_index.contains(key))
        return false;
    m_index.insert(key, message);
    // Out-of-range positions are clamped: -5 inserts at 0, and 99 in a three-message list appends.
    m_list.insert(std::clamp(position, 0, int(m_list.size())), message);
    return true;
}

void TPoolPhyvalDetail::remove(TCANdataID* message)
{
    // Deletes the message whether or not the pool held it.
    take(message);
    delete message;
}

void TPoolPhyvalDetail::take(TCANdataID* message)
{
    unsigned long long const key = message->getIdentifier();
    // The index entry is dropped only when it maps to this very message; the list entry goes
    // either way. Ownership passes back to the caller.
    if (m_index.value(key) == message)
        m_index.remove(key);
    m_list.removeAll(message);
}

bool TPoolPhyvalDetail::exists(unsigned int id, bool extended) const
{
    return m_index.contains(TCANdataID::formatCANidAsIdentifier(id, extended));
}

TCANdataID* TPoolPhyvalDetail::findJ1939MulByCANid(unsigned int id, QVector<unsigned char> const& data) const
{
    unsigned int pgn = 0;
    // When isMulDecl matches, the PGN comes from the frame data, and the result is null if
    // numOfMulPDUnit rejects it; when isMulData matches, the result is null.
    if (N_j1939::TPDUnit::isMulDecl(id)) {
        if (!N_j1939::TPDUnit::numOfMulPDUnit(data, pgn))
            return nullptr;
    } else if (N_j1939::TPDUnit::isMulData(id)) {
        return nullptr;
    } else {
        // For any other id the PGN is bits 8..25: 0x18FECA00 would give 0xFECA.
        pgn = (id >> 8) & 0x3FFFFu;
    }
    return findByCANid(N_j1939::TPDUnit::buildCANidByPGNAndMulpackID(pgn, id), true);
}

QList<TCANdataID*> TPoolPhyvalDetail::values(EFndType type) const
{
    // FND_CANID leaves out messages whose id type is CANID_NOT_USED; any other type returns the
    // whole list.
    if (type != FND_CANID)
        return m_list;
    QList<TCANdataID*> out;
    for (TCANdataID* message : m_list)
        if (message->getIDType() != CANID_NOT_USED)
            out.append(message);
    return out;
}

std::shared_ptr<N_j1939::TPDUnit> TPoolPhyvalDetail::unifyFindPDUnitByPGNAndMulpackID(unsigned int pgn,
                                                                                      unsigned int mulpackId) const
{
    unsigned int const id = N_j1939::TPDUnit::buildCANidByPGNAndMulpackID(pgn, mulpackId);
    // Hits are keyed by the rebuilt CAN id. A group is a deep copy of the message, so later edits
    // to the message show only after clearTmpVariant. Misses are not cached.
    auto const cached = m_cache.constFind(id);
    if (cached != m_cache.constEnd())
        return *cached;
    TCANdataID const* message = findByCANid(id, true);
    if (!message)
        return nullptr;
    // The shared_ptr lets callers keep a group after the cache drops it.
    auto unit = std::make_shared<N_j1939::TPDUnit_independ>(message);
    m_cache.insert(id, unit);
    return unit;
}

void TPoolPhyvalDetail::mergeCANdataID(TPoolPhyvalDetail const* other)
{
    using NS_GvxClass::TOverWriteDialog;
    // Messages may change below, so cached groups are dropped first.
    clearTmpVariant();
    TOverWriteDialog::EResult answer = TOverWriteDialog::RESULT_YES;
    for (TCANdataID const* message : other->m_list) {
        // New identifiers are copied in without a prompt.
        TCANdataID* const present = m_index.value(message->getIdentifier());
        if (!present) {
            insert(new TCANdataID(*message));
            continue;
        }
        // The last answer is passed back each time; Cancel stops the merge and keeps what was
        // merged so far.
        answer = TOverWriteDialog::result(answer, TOverWriteDialog::TYPE_ID, message->getIDOfTxtFormat());
        switch (answer) {
        case TOverWriteDialog::RESULT_YES:
        // Assignment keeps the same object, so list and index stay valid.
        case TOverWriteDialog::RESULT_YES_TO_ALL: *present = *message; break;
        case TOverWriteDialog::RESULT_NO:
        case TOverWriteDialog::RESULT_NO_TO_ALL: break;
        case TOverWriteDialog::RESULT_CANCEL: return;
        }
    }
}

void TPoolPhyvalDetail::mergeEnumGrouping(TPoolPhyvalDetail const* other, bool skipDuplicates)
{
    using NS_UTLib::N_TextDisplay::REnumProperty;
    // With skipDuplicates, a group is skipped when its name is already here or came earlier from
    // other; unnamed groups are always copied.
    QSet<QString> names;
    if (skipDuplicates)
        for (REnumProperty const* group : m_enums->values())
            names.insert(group->name);
    for (REnumProperty const* group : other->m_enums->values()) {
        if (skipDuplicates && !group->name.isEmpty()) {
            if (names.contains(group->name))
                continue;
            names.insert(group->name);
        }
        m_enums->insert(new REnumProperty(*group));
    }
}

void TPoolPhyvalDetail::mergeUnit(TPoolPhyvalDetail const* other)
{
    // Adds units not yet present, then sorts the combined list.
    for (QString const& unit : other->m_units->units)
        if (!m_units->units.contains(unit))
            m_units->units.append(unit);
    m_units->sort();
}

QList<TCANdataID*> TPoolPhyvalDetail::orderedBy(QList<TCANdataID*> const& messages, ESaveOrder order)
{
    QList<TCANdataID*> out = messages;
    if (order == ORDER_BY_ID) {
        // Stable: messages sharing a key all stay, in their input order.
        std::stable_sort(out.begin(), out.end(), [](TCANdataID const* a, TCANdataID const* b) {
            return a->getIdentifier() < b->getIdentifier();
        });
    } else if (order == ORDER_BY_NAME) {
        // Equal names come out in the reverse of their input order.
        std::reverse(out.begin(), out.end());
        std::stable_sort(out.begin(), out.end(),
                         [](TCANdataID const* a, TCANdataID const* b) { return a->getName() < b->getName(); });
    }
    return out;
}

QList<TCANdataID*> TPoolPhyvalDetail::getCANdataIDOfUserOrdered(QList<TCANdataID*> const& messages, QWidget* parent)
{
    using NS_GvxClass::TUserDialog;
    TUserDialog dialog(parent, tr("CAN db save  order option"));
    TUserDialog::RSelData method(0, {tr("sort by id"), tr("sort byte name"), tr("no sort")}, false);
    dialog.insert(&method, tr("can frame sort method"));
    // Cancelling keeps the input order.
    if (dialog.exec() != QDialog::Accepted)
        return messages;
    // The selected row index is cast to ESaveOrder.
    return orderedBy(messages, static_cast<ESaveOrder>(dialog.getInput(0, TUserDialog::INP_SEL).toInt()));
}

namespace {

// Builds a bus info message for one channel with six unsigned signals named label-CH<channel>,
// scale 1 and offset 0.
TCANdataID* buildBusinf(QString const& channel)
{
    struct RField
    {
        char const* label;
        int byte;
        int bit;
        int len;
        char const* unit;
    };
    static RField const fields[] = {
        {QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "bus status"), 0, 0, 2, ""},
        {QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "bus load"), 4, 0, 8, "%"},
        {QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "total pack count"), 6, 0, 16, "pack per sec"},
        {QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "total error count"), 0, 2, 14, "pack per sec"},
        {QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "chip-rx err count"), 2, 0, 8, ""},
        {QT_TRANSLATE_NOOP("TPoolPhyvalDetail", "chip-tx err count"), 3, 0, 8, ""},
    };
    auto* message = new TCANdataID(0x80000000u, true, tr("bus info"));
    for (RField const& field : fields) {
        auto* signal = new TCANdataDetail;
        signal->setName(QStringLiteral("%1-CH%2").arg(tr(field.label), channel));
        signal->setBytePos(field.byte);
        signal->setBitPos(field.bit);
        signal->setLen(field.len);
        signal->setLsb(1.0);
        signal->setOffset(0.0);
        signal->setBsNumType(BS_UINT);
        signal->setUnit(QString::fromLatin1(field.unit));
        message->insert(signal);
    }
    using NS_UTLib::N_TextDisplay::RValData;
    QHash<long long, RValData*> entries;
    RValData normal(0, tr("normal")), passive(1, tr("errpassive")), busoff(2, tr("busoff"));
    entries.insert(0, &normal);
    entries.insert(1, &passive);
    entries.insert(2, &busoff);
    auto* display = new NS_UTLib::TTextDisplay_enum(entries, false, false, tr("undef"));
    display->setVslNumber(false);
    // Signal 0 gets the state names; syncMultiplexerRelationship runs after all signals are in.
    message->at(0)->setTextDisplay(display);
    message->syncMultiplexerRelationship();
    return message;
}

struct RBusinfMessages
{
    // Deletes the messages at program exit.
    ~RBusinfMessages() { qDeleteAll(channels); }
    QList<TCANdataID*> channels;
};

} // namespace

TCANdataID* TPoolPhyvalDetail::getCANdataIDOfBusinf(int channel)
{
    // Channels 0..3 are built once, on first call, and shared; callers must not delete them.
    static RBusinfMessages const four{{buildBusinf(QStringLiteral("1")), buildBusinf(QStringLiteral("2")),
                                       buildBusinf(QStringLiteral("3")), buildBusinf(QStringLiteral("4"))}};
    if (channel >= 0 && channel < four.channels.size())
        return four.channels.at(channel);
    // Any other channel, e.g. -1 or 4, shares one message labelled x.
    static RBusinfMessages const other{{buildBusinf(QStringLiteral("x"))}};
    return other.channels.first();
}

} // namespace NS_CANDriver
