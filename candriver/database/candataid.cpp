/*
 * Implements a CAN message (TCANdataID) that owns a list of signal objects (TCANdataDetail), along
 * with XML save and load, identifier formatting and checks, and modal dialogs that edit an
 * identifier, its format and its channel. The message deletes its signals in the destructor, in
 * clear(), in remove() and before an assignment rebuilds them. Copying, assigning and loading each
 * refill the list with fresh copies and then call syncMultiplexerRelationship() so the multiplexer
 * base matches the new signals. The dialogs add rows to a TUserDialog and, once it is accepted,
 * read the rows back by their index within each kind of row.
 */
#include <bexwall/candataid.h>

#include <bexwall/cfgdata.h>
#include <bexwall/mntdetail.h>

#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/userdialog.h>

#include <quillon/regexp.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>

#include <algorithm>
#include <utility>
#include <vector>

namespace NS_CANDriver {

// Packs the item's identifier, extended flag, channel and direction into one 64-bit key through
// the namespace-level function of the same name.
unsigned long long TCANdataID::formatCANidWithDrctAndChannelAndType(TMntDetail const& item)
{
    return NS_CANDriver::formatCANidWithDrctAndChannelAndType(item.getCANid(), item.isExtend(), item.getChannel(),
                                                              item.getDrct());
}

namespace {

// Every string in this file is translated under the one context "NS_CANDriver::TCANdataID".
QString tr(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::TCANdataID", text);
}

QWidget* dialogParent()
{
    // With no application instance the dialogs are created without a parent.
    NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

// The "standard"/"extended" choices, one list per dialog, built on first use.
QStringList const& formatChoices(int dialog)
{
    // The dialog argument must be 0 or 1, because any other value indexes past this two-element
    // array.
    static QStringList const lists[2] = {{tr("standard"), tr("extended")}, {tr("standard"), tr("extended")}};
    return lists[dialog];
}

unsigned int parseHexId(QString const& text)
{
    // Worked example: " 0x7A8 " is trimmed, loses its prefix, and parses as hex 7A8 = 1960; text
    // that is not valid hex gives 0 because toUInt returns 0 on failure.
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    return digits.toUInt(nullptr, 16);
}

} // namespace

// ---------------------------------------------------------------- signal

TCANdataDetail::TCANdataDetail()
    : NS_UTLib::TDataDetail(NS_UTLib::EBO_LSB)
{
}

// Copies the base data together with the user data and the DBC symbol.
TCANdataDetail::TCANdataDetail(TCANdataDetail const& other)
    : NS_UTLib::TDataDetail(other)
    , m_userData(other.m_userData)
    , m_dbcSymbol(other.m_dbcSymbol)
{
}

// Takes only the base part of the source, so the user data and DBC symbol stay empty.
TCANdataDetail::TCANdataDetail(NS_UTLib::IDataDetail_multiplexer const& source)
    : NS_UTLib::TDataDetail(source)
{
}

TCANdataDetail& TCANdataDetail::operator=(TCANdataDetail const& other)
{
    NS_UTLib::TDataDetail::operator=(other);
    m_userData = other.m_userData;
    m_dbcSymbol = other.m_dbcSymbol;
    return *this;
}

TCANdataDetail::~TCANdataDetail() = default;

void TCANdataDetail::save(NS_UTLib::TXmlWriter& writer) const
{
    // The base data and the dbc_symbol attribute go on this same element, and the user data goes
    // in a child element, which load reads back in the same way.
    writer.entry(QStringLiteral("t_can_data_detail"));
    NS_UTLib::TDataDetail::save(writer);
    // Only where there is one: other files stay as they were.
    if (!m_dbcSymbol.isEmpty())
        writer.setAttr(QStringLiteral("dbc_symbol"), m_dbcSymbol);
    writer.newChildWithVal(QStringLiteral("can_user_data"), m_userData);
    writer.exit();
}

void TCANdataDetail::load(NS_UTLib::TXmlLoader& loader)
{
    // If the element is missing, the signal is left exactly as it was.
    if (!loader.entry(QStringLiteral("t_can_data_detail"), NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    NS_UTLib::TDataDetail::load(loader);
    loader.retvChildValue(&m_userData, QStringLiteral("can_user_data"), QString());
    m_dbcSymbol = loader.getAttr(QStringLiteral("dbc_symbol"), QString());
    loader.exit();
}

void TCANdataDetail::loadFrom(NS_UTLib::IDataDetail const& source)
{
    // Copies the generic fields one by one; m_userData and m_dbcSymbol keep their current values.
    setName(source.getName());
    setUnit(source.getUnit());
    setComment(source.getComment());
    setBytePos(source.getBytePos());
    setBitPos(source.getBitPos());
    setLen(source.getLen());
    setLsb(source.getLsb());
    setOffset(source.getOffset());
    setByteOrder(source.getByteOrder());
    setBsNumType(source.getBsNumType());
    setDataDetailType(source.getDataDetailType());
}

// ---------------------------------------------------------------- message

TCANdataID::TCANdataID(unsigned int id, bool extended, QString const& name)
    : m_name(name)
    , m_id(id)
    , m_extended(extended)
{
}

TCANdataID::TCANdataID(TCANdataID const& other)
    : NS_UTLib::IDetailGroup_multiplexer(other)
    , m_name(other.m_name)
    , m_id(other.m_id)
    , m_extended(other.m_extended)
    , m_type(other.m_type)
    , m_comment(other.m_comment)
    , m_channel(other.m_channel)
    , m_period(other.m_period)
    , m_dbcSymbol(other.m_dbcSymbol)
{
    // Deep copy: each signal of the other message is duplicated, so the two messages never share a
    // signal.
    copySignalsFrom(other);
}

// Takes a new identifier and format from the arguments; channel and period are not copied from the
// other message.
TCANdataID::TCANdataID(unsigned int id, bool extended, TCANdataID const& other)
    : NS_UTLib::IDetailGroup_multiplexer(other)
    , m_name(other.m_name)
    , m_id(id)
    , m_extended(extended)
    , m_type(other.m_type)
    , m_comment(other.m_comment)
    , m_dbcSymbol(other.m_dbcSymbol)
{
    // J1939 is only kept for an extended identifier, so a standard copy drops back to a normal CAN
    // id.
    if (!extended && m_type == CANID_J1939)
        m_type = CANID_NORMAL;
    copySignalsFrom(other);
}

TCANdataID& TCANdataID::operator=(TCANdataID const& other)
{
    // The self check is required because this object's signals are deleted before the copy, which
    // would otherwise destroy the source list.
    if (this == &other)
        return *this;
    NS_UTLib::IDetailGroup_multiplexer::operator=(other);
    m_id = other.m_id;
    m_name = other.m_name;
    m_extended = other.m_extended;
    m_type = other.m_type;
    m_comment = other.m_comment;
    m_period = other.m_period;
    m_channel = other.m_channel;
    m_dbcSymbol = other.m_dbcSymbol;
    // The base multiplexer state is cleared before the owned signals are deleted, the same order
    // clear() uses, and then copies are rebuilt from the other message.
    NS_UTLib::IDetailGroup_multiplexer::clear();
    qDeleteAll(m_signals);
    m_signals.clear();
    copySignalsFrom(other);
    return *this;
}

TCANdataID::~TCANdataID()
{
    // The message owns every pointer in m_signals.
    qDeleteAll(m_signals);
}

// Appends to the list, so callers start from an empty list. The sync afterwards links the base
// multiplexer data to the new copies.
void TCANdataID::copySignalsFrom(TCANdataID const& other)
{
    m_signals.reserve(other.m_signals.size());
    for (TCANdataDetail const* signal : other.m_signals)
        m_signals.append(new TCANdataDetail(*signal));
    syncMultiplexerRelationship();
}

void TCANdataID::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(QStringLiteral("t_can_data_id"));
    NS_UTLib::IDetailGroup_multiplexer::save(writer);
    writer.setAttr(QStringLiteral("name"), m_name);
    writer.setAttr(QStringLiteral("id"), m_id);
    writer.setAttr(QStringLiteral("ex"), m_extended);
    writer.setAttr(QStringLiteral("id_p_type"), int(m_type));
    writer.setAttr(QStringLiteral("comment"), m_comment);
    // The count attribute lets load size the list before reading the d_0, d_1, … elements written
    // below.
    writer.setAttr(QStringLiteral("count"), int(m_signals.size()));
    writer.setAttr(QStringLiteral("ch"), m_channel);
    writer.setAttr(QStringLiteral("period"), m_period);
    if (!m_dbcSymbol.isEmpty())
        writer.setAttr(QStringLiteral("dbc_symbol"), m_dbcSymbol);
    for (int i = 0; i < m_signals.size(); ++i) {
        // Each signal is wrapped in its own element named by its index.
        writer.entry(QStringLiteral("d_%1").arg(i));
        m_signals.at(i)->save(writer);
        writer.exit();
    }
    writer.exit();
}

void TCANdataID::load(NS_UTLib::TXmlLoader& loader)
{
    using NS_UTLib::TXmlLoader;
    // Clearing first means a file without the element yields an empty message, which is still
    // synced.
    clear();
    if (!loader.entry(QStringLiteral("t_can_data_id"), TXmlLoader::HINT_SILENT)) {
        syncMultiplexerRelationship();
        return;
    }
    NS_UTLib::IDetailGroup_multiplexer::load(loader);
    m_name = loader.getAttr(QStringLiteral("name"), QString());
    // Missing or non-numeric text gives 0.
    m_id = loader.getAttr(QStringLiteral("id"), QStringLiteral("0")).toUInt();
    m_extended = loader.getAttr(QStringLiteral("ex"), QStringLiteral("0")).toInt() != 0;
    // The stored type is clamped to the range 0 to 2, so for example "7" is read as 2 and "-1" as
    // 0.
    m_type = static_cast<ECANidType>(
        std::clamp(loader.getAttr(QStringLiteral("id_p_type"), QStringLiteral("0")).toInt(), 0, 2));
    m_comment = loader.getAttr(QStringLiteral("comment"), QString());
    m_channel = loader.getAttr(QStringLiteral("ch"), QStringLiteral("0")).toInt();
    m_period = loader.getAttr(QStringLiteral("period"), QStringLiteral("0")).toInt();
    m_dbcSymbol = loader.getAttr(QStringLiteral("dbc_symbol"), QString());
    // A missing signal element stands for a default signal, but the count
    // never reaches past the last element the file holds.
    int const count = loader.getListCount(QStringLiteral("count"), QStringLiteral("d_"));
    m_signals.reserve(count);
    for (int i = 0; i < count; ++i) {
        // A signal is appended even when its d_i element is absent, so each signal keeps the index
        // it was saved under.
        auto* signal = new TCANdataDetail;
        if (loader.entry(QStringLiteral("d_%1").arg(i), TXmlLoader::HINT_SILENT)) {
            signal->load(loader);
            loader.exit();
        }
        m_signals.append(signal);
    }
    loader.exit();
    syncMultiplexerRelationship();
}

int TCANdataID::count() const
{
    return m_signals.size();
}

void TCANdataID::clear()
{
    NS_UTLib::IDetailGroup_multiplexer::clear();
    qDeleteAll(m_signals);
    m_signals.clear();
}

TCANdataDetail* TCANdataID::at(int index) const
{
    // Does no bounds check; value() below returns null for an index out of range instead.
    return m_signals.at(index);
}

TCANdataDetail* TCANdataID::value(int index) const
{
    return index >= 0 && index < m_signals.size() ? m_signals.at(index) : nullptr;
}

unsigned long long TCANdataID::getIdentifier() const
{
    // The lookup key combines the identifier with the extended flag.
    return formatCANidAsIdentifier(m_id, m_extended);
}

TCANdataID* TCANdataID::clone() const
{
    // Returns a deep copy that the caller owns.
    return new TCANdataID(*this);
}

QString TCANdataID::getName() const
{
    return m_name;
}

unsigned int TCANdataID::getID() const
{
    return m_id;
}

void TCANdataID::setName(QString const& name)
{
    m_name = name;
}

void TCANdataID::setID(unsigned int id)
{
    m_id = id;
}

QString TCANdataID::getTextOfFormatted() const
{
    // The width depends on the format, for example id 5 gives "0x005" as standard and "0x00000005"
    // as extended.
    return getIDOfTxtFormatWithIDFormat(m_id, m_extended);
}

// Above 8 bytes, a standard id becomes NOT_USED and an extended normal id becomes J1939; 8 bytes
// or fewer leave the type unchanged.
void TCANdataID::setByteCount(int count)
{
    NS_UTLib::IDetailGroup_multiplexer::setByteCount(count);
    if (count <= 8)
        return;
    if (!m_extended)
        m_type = CANID_NOT_USED;
    else if (m_type == CANID_NORMAL)
        m_type = CANID_J1939;
}

void TCANdataID::insert(TCANdataDetail* signal, int position)
{
    // Any position outside 0 to size, -1 included, appends. The message takes ownership of the
    // signal.
    if (position < 0 || position > m_signals.size())
        m_signals.append(signal);
    else
        m_signals.insert(position, signal);
}

void TCANdataID::remove(TCANdataDetail* signal)
{
    // The signal is removed from the base, then from the list, and then deleted, so the caller's
    // pointer is dangling afterwards.
    NS_UTLib::IDetailGroup_multiplexer::remove(signal);
    m_signals.removeAll(signal);
    delete signal;
}

void TCANdataID::sort()
{
    // Equal starts reverse: a stable sort of the list taken backwards.
    std::vector<std::pair<int, TCANdataDetail*>> ordered;
    ordered.reserve(size_t(m_signals.size()));
    // Example: the keys [A:5, B:3, C:5] are collected reversed as [C, B, A], and the stable sort
    // then gives [B, C, A].
    for (auto it = m_signals.crbegin(); it != m_signals.crend(); ++it)
        ordered.emplace_back((*it)->getKeyOfIdentifier(), *it);
    std::stable_sort(ordered.begin(), ordered.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    for (int i = 0; i < m_signals.size(); ++i)
        m_signals[i] = ordered[size_t(i)].second;
}

// ---------------------------------------------------------------- statics

void TCANdataID::retvCANidWithDrctAndChannelAndType(RCANidChAndDrct& key, unsigned long long value)
{
    RCANidAndChannel plain;
    // The direction is written straight into the key; the id, format and channel come back through
    // a plain struct.
    NS_CANDriver::retvCANidWithDrctAndChannelAndType(plain, key.direction, value);
    key.id = plain.id;
    key.extended = plain.extended;
    key.channel = plain.channel;
}

QString TCANdataID::getIDOfTxtFormat(unsigned int id, bool)
{
    // Always pads to 8 hex digits; the format flag is ignored.
    return QStringLiteral("0x") + QString::number(id, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

QString TCANdataID::getIDOfTxtFormatWithIDFormat(unsigned int id, bool extended)
{
    return QStringLiteral("0x") + QString::number(id, 16).toUpper().rightJustified(extended ? 8 : 3, QLatin1Char('0'));
}

QString TCANdataID::getCANidTypeDesc(ECANidType type)
{
    switch (type) {
    case CANID_J1939: return tr("J1939 Protocol ID");
    case CANID_NOT_USED: return tr("NOT USED AS CAN ID");
    default: return tr("NORMAL CAN ID,NO PROTOCOL");
    }
}

QString TCANdataID::checkCANidValid(unsigned int id, bool extended)
{
    // The limits are 29 bits (0x1FFFFFFF) for extended and 11 bits (0x7FF) for standard ids. An
    // empty result means the id is valid.
    if (extended && id > 0x1FFFFFFFu)
        return tr("extend CAN id exceed the value limit!");
    if (!extended && id > 0x7FFu)
        return tr("standard CAN id exceed the value limit!");
    return QString();
}

bool TCANdataID::showUserDialogForCANidSetting(RCANid& key, QString const& title)
{
    using NS_GvxClass::TUserDialog;
    TUserDialog dialog(dialogParent(), title);
    TUserDialog::RRegData id(getIDOfTxtFormat(key), NS_UTLib::RRegExp::REG_CAN_ID(),
                             tr("like 0x18E9A200 for ext,or 0x7A8 for std"));
    TUserDialog::RSelData format(key.extended ? 1 : 0, formatChoices(0), false);
    dialog.insert(&id, tr("CAN ID"));
    dialog.insert(&format, tr("ID TYPE"));
    // Returns true whenever the dialog is accepted, even if nothing changed.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Rows are indexed within each kind, so the id is regex row 0 and the format is selection row
    // 0.
    key.id = parseHexId(dialog.getInput(0, TUserDialog::INP_REG).toString());
    key.extended = dialog.getInput(0, TUserDialog::INP_SEL).toInt() > 0;
    return true;
}

bool TCANdataID::showUserDialogForCANidSetting(RCANid& key, unsigned char& channel, QString const& title)
{
    using NS_GvxClass::TUserDialog;
    TUserDialog dialog(dialogParent(), title);
    TUserDialog::RRegData id(getIDOfTxtFormat(key), NS_UTLib::RRegExp::REG_CAN_ID(),
                             tr("like 0x18E9A200 for ext,or 0x7A8 for std"));
    TUserDialog::RSelData format(key.extended ? 1 : 0, formatChoices(1), false);
    QStringList channels;
    // The channel is a 0-based index into "CAN 1" … "CAN n", with n taken from the configured
    // count.
    for (int i = 1; i <= RCfgData::APP_COUNT_BSCAN(); ++i)
        channels << tr("CAN %1").arg(i);
    TUserDialog::RSelData chan(channel, channels, false);
    dialog.insert(&id, tr("CAN ID"));
    dialog.insert(&format, tr("ID TYPE"));
    dialog.insert(&chan, tr("CAN CHANNEL"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    RCANid const before = key;
    unsigned char const channelBefore = channel;
    key.id = parseHexId(dialog.getInput(0, TUserDialog::INP_REG).toString());
    key.extended = dialog.getInput(0, TUserDialog::INP_SEL).toInt() > 0;
    channel = static_cast<unsigned char>(dialog.getInput(1, TUserDialog::INP_SEL).toInt());
    // Unlike the overload above, this returns true only when the id, the format or the channel
    // actually changed.
    return key.id != before.id || key.extended != before.extended || channel != channelBefore;
}

namespace {

QString freePattern(QString const& number)
{
    // A row accepts either the given number pattern or a plain REG_ID word.
    return QStringLiteral("(%1|%2)").arg(number, NS_UTLib::RRegExp::REG_ID());
}

// The three free-text rows of the candidate dialogs.
struct RFreeRows
{
    // The dialog receives the addresses of these row members, so the object must stay alive
    // through exec() and readBack().
    RFreeRows(QString const& idText, QString const& typeText, QString const& channelText, QString const& idHint,
              TCANdataID::RAvailCandidate const& candidates)
        : id(idText, freePattern(NS_UTLib::RRegExp::REG_CAN_ID()), candidates.ids, idHint)
        , type(typeText, freePattern(NS_UTLib::RRegExp::REG_INT_ALL()), candidates.types,
               tr("CAN FORMAT,0 for stand,other for extend"))
        , channel(channelText, freePattern(NS_UTLib::RRegExp::REG_INT_ALL()), candidates.channels,
                  tr("CAN Channel,start from 1"))
    {
    }

    void insertInto(NS_GvxClass::TUserDialog& dialog)
    {
        dialog.insert(&id, tr("CAN ID"));
        dialog.insert(&type, tr("ID TYPE"));
        dialog.insert(&channel, tr("CAN CHANNEL"));
    }

    // True when a text differs from what was passed in; stores them all.
    bool readBack(NS_GvxClass::TUserDialog const& dialog, QString& idText, QString& typeText, QString& channelText)
    {
        // The regex rows are numbered in insertion order: id 0, type 1, channel 2.
        QString const newId = dialog.getInput(0, NS_GvxClass::TUserDialog::INP_REG).toString();
        QString const newType = dialog.getInput(1, NS_GvxClass::TUserDialog::INP_REG).toString();
        QString const newChannel = dialog.getInput(2, NS_GvxClass::TUserDialog::INP_REG).toString();
        bool const changed = newId != idText || newType != typeText || newChannel != channelText;
        idText = newId;
        typeText = newType;
        channelText = newChannel;
        return changed;
    }

    NS_GvxClass::TUserDialog::RRegData id;
    NS_GvxClass::TUserDialog::RRegData type;
    NS_GvxClass::TUserDialog::RRegData channel;
};

} // namespace

bool TCANdataID::showUserDialogForCANidSetting(QString& id, QString& type, QString& channel, QString const& idHint,
                                               QString const& title, RAvailCandidate const& candidates)
{
    NS_GvxClass::TUserDialog dialog(dialogParent(), title);
    RFreeRows rows(id, type, channel, idHint, candidates);
    rows.insertInto(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Returns false on cancel, otherwise true only if one of the three texts was edited.
    return rows.readBack(dialog, id, type, channel);
}

bool TCANdataID::showUserDialogForCANidSetting(QString& id, QString& type, QString& channel, bool& anyId,
                                               QString const& idHint, QString const& title,
                                               RAvailCandidate const& candidates)
{
    using NS_GvxClass::TUserDialog;
    TUserDialog dialog(dialogParent(), title);
    RFreeRows rows(id, type, channel, idHint, candidates);
    rows.insertInto(dialog);
    // This is the only selection row, so it is read back as selection index 0.
    TUserDialog::RSelData which(anyId ? 1 : 0, {tr("Use the setted CANid"), tr("Use any CANid")}, false);
    dialog.insert(&which, tr("Select which CAN id should be used"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    bool const changed = rows.readBack(dialog, id, type, channel);
    bool const newAny = dialog.getInput(0, TUserDialog::INP_SEL).toInt() > 0;
    bool const anyChanged = newAny != anyId;
    anyId = newAny;
    // Reports a change in either the texts or the any-id choice.
    return changed || anyChanged;
}

} // namespace NS_CANDriver
