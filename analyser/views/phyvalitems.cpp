/*
 * Implements the rows of the physical-value tree. Message rows show the payload bytes, the DLC, an
 * ASCII column and one decoded value per known signal; per-channel status rows decode a fixed
 * bus-information layout; the mask row keeps one counted child per masked key. Arriving frames
 * only raise a count, set `changed` and keep the frame; the view's later freshDisplay() call turns
 * that into column text. Each row kind builds its context menu on first use and keeps it in its
 * own static pointer. The oscilloscope items that createApvDetails() makes are given the addresses
 * of the signal and message copies that the rows hold.
 */
#include "views/phyvalitems.h"

#include <bexwall/apvdetail.h>

#include "views/phyvaloption.h"
#include "views/phyvalview.h"

#include <bexwall/canidkey.h>
#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/menu.h>
#include <quillon/color.h>
#include <quillon/imgconvert.h>
#include <quillon/textdisplay.h>

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace NS_Brastel {
namespace N_PhyvalDetail {

namespace {

// The time column's upper limit in ms; a first frame has lastTime 0, so its difference is its
// whole timestamp and can reach this.
constexpr double TimeDiffCap = 9999999.9;

QIcon iconOf(char const* name)
{
    // Every icon is built from a resource pixmap by name.
    return QIcon(NS_UTLib::TImgConvert::buildPixmapFrmQRC(QLatin1String(name)));
}

QString idText(unsigned int id, bool extended)
{
    // For example, an extended identifier reads "<formatted id> [ex]" and a standard one
    // "<formatted id> [st]".
    return QStringLiteral("%1 [%2]").arg(NS_CANDriver::TCANdataID::getIDOfTxtFormat(id, extended),
                                         extended ? QStringLiteral("ex") : QStringLiteral("st"));
}

QString drctText(NS_Pandrel::ECANMsgDrct direction)
{
    // Every direction other than RX shows as "Tx".
    return direction != NS_Pandrel::CANMSG_DRCT_RX ? QStringLiteral("Tx") : QStringLiteral("Rx");
}

void paintForeground(QTreeWidgetItem* item, QColor const& color, int columns)
{
    // Only the first `columns` columns are painted; signal rows pass 2, so their byte columns keep
    // the default colour.
    QBrush const brush(color, Qt::SolidPattern);
    for (int column = 0; column < columns; ++column)
        item->setForeground(column, brush);
}

// A signal's row label: its name, and its unit in brackets when it has one.
QString signalLabel(NS_CANDriver::TCANdataDetail const& signal)
{
    QString const unit = signal.getUnit();
    // Two spaces separate the name from the bracketed unit, e.g. "bus load  [ % ]".
    return unit.isEmpty() ? signal.getName() : QStringLiteral("%1  [ %2 ]").arg(signal.getName(), unit);
}

QWidget* mainFrame()
{
    NS_GvxClass::TApplication* const app = NS_GvxClass::TApplication::inst();
    // Without an application instance, the menu is made without a parent widget.
    return app ? app->getMainFrame() : nullptr;
}

// A context menu made on first use and kept for the rest of the run.
struct RMenuEntry
{
    // For a separator, `text` and `icon` are not read.
    unsigned int id; // 0: a separator
    char const* text;
    char const* icon;
};

NS_GvxClass::TMenu* contextMenu(QPointer<NS_GvxClass::TMenu>& menu, char const* context,
                                std::initializer_list<RMenuEntry> entries)
{
    // The entries are read only when the menu is built; later calls get the kept menu back
    // unchanged. If the menu is deleted, the QPointer turns null and the next call builds it
    // again.
    if (menu)
        return menu;
    menu = new NS_GvxClass::TMenu(QString(), mainFrame());
    for (RMenuEntry const& entry : entries) {
        if (entry.id == 0) {
            menu->insertSeparator();
            continue;
        }
        // The entry id becomes the action's command id, and its text is translated in the caller's
        // context.
        QAction* action = menu->insertAction(entry.id, QCoreApplication::translate(context, entry.text));
        if (entry.icon)
            action->setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC(QLatin1String(entry.icon)));
    }
    return menu;
}

// The menu of the rows that plot in the real-time oscilloscope.
NS_GvxClass::TMenu* oscMenu(QPointer<NS_GvxClass::TMenu>& menu, char const* context)
{
    // Status rows and signal rows share this one-entry layout, but each kind keeps its own menu.
    return contextMenu(menu, context,
                       {{TPhyvalDetailViewdisplay::CMD_ADD_TO_OSCRTVAL, "Add to OscRTVal(&A)", "osc_view"}});
}

NS_CANDriver::TCANdataDetail busSignal(char const* name, int bytePos, int bitPos, int len, QString const& unit)
{
    // Each value is unsigned, with a factor of 1, no offset and LSB byte order, so only its
    // position, length and unit differ.
    NS_CANDriver::TCANdataDetail signal;
    signal.setName(QCoreApplication::translate("TTWTopItem_status", name));
    signal.setBytePos(bytePos);
    signal.setBitPos(bitPos);
    signal.setLen(len);
    signal.setLsb(1);
    signal.setOffset(0);
    signal.setByteOrder(NS_UTLib::EBO_LSB);
    signal.setBsNumType(BS_UINT);
    signal.setDataDetailType(NS_UTLib::DDT_NORMAL);
    signal.setUnit(unit);
    return signal;
}

NS_CANDriver::TCANdataID busMessage()
{
    auto tr = [](char const* text) { return QCoreApplication::translate("TTWTopItem_status", text); };
    // This is a fixed, non-extended identifier and is not taken from a frame.
    NS_CANDriver::TCANdataID message(0x80000000u, false, tr("bus info"));
    QString const rate = tr("pack per sec");
    message.insert(new NS_CANDriver::TCANdataDetail(busSignal("bus load", 4, 0, 8, QStringLiteral("%"))));
    message.insert(new NS_CANDriver::TCANdataDetail(busSignal("total pack count", 6, 0, 16, rate)));
    // This field starts at byte 0, bit 2, and runs for 14 bits, so it sits right above the 2-bit
    // bus status that busState() reads at byte 0, bit 0.
    message.insert(new NS_CANDriver::TCANdataDetail(busSignal("total error count", 0, 2, 14, rate)));
    message.insert(new NS_CANDriver::TCANdataDetail(busSignal("chip-rx err count", 2, 0, 8, QString())));
    message.insert(new NS_CANDriver::TCANdataDetail(busSignal("chip-tx err count", 3, 0, 8, QString())));
    // Called once, after all five values are in the message.
    message.syncMultiplexerRelationship();
    return message;
}

NS_CANDriver::TCANdataDetail busState()
{
    auto tr = [](char const* text) { return QCoreApplication::translate("TTWTopItem_status", text); };
    NS_CANDriver::TCANdataDetail state = busSignal("bus status", 0, 0, 2, QString());
    NS_UTLib::N_TextDisplay::RValData normal(0, tr("normal"));
    NS_UTLib::N_TextDisplay::RValData passive(1, tr("errpassive"));
    NS_UTLib::N_TextDisplay::RValData off(2, tr("busoff"));
    // The 2-bit field can hold 0 to 3; only 0, 1 and 2 have entries here.
    QHash<long long, NS_UTLib::N_TextDisplay::RValData*> const table{{0, &normal}, {1, &passive}, {2, &off}};
    state.setTextDisplay(new NS_UTLib::TTextDisplay_enum(table, false, false, tr("undef")));
    return state;
}

} // namespace

// ---------------------------------------------------------------- TTWitem

TTWitem::TTWitem()
    : QTreeWidgetItem(0)
{
}

TTWitem::TTWitem(QTreeWidget* tree)
    : QTreeWidgetItem(tree, 0)
{
}

TTWitem::TTWitem(QTreeWidgetItem* parent)
    : QTreeWidgetItem(parent, 0)
{
}

// The base row offers no flowview entry, no oscilloscope entry, no items and no menu; the row
// kinds that need them override these.
bool TTWitem::isFlowviewAddable() const
{
    return false;
}

void TTWitem::popupMenu(QPoint const&) {}

QList<NS_CANDriver::TApvDetail*> TTWitem::createApvDetails(bool) const
{
    return {};
}

bool TTWitem::isOscRTValAddable() const
{
    return false;
}

// The heading is appended to the tree's top level.
TTWitemGroup::TTWitemGroup(QTreeWidget* tree)
    : TTWitem(tree)
{
}

// ------------------------------------------------------ TDataCountDisplay

TDataCountDisplay::~TDataCountDisplay() = default;

QString TDataCountDisplay::getCountText()
{
    // Reading the text marks the count as shown, so the next refresh skips the row until another
    // frame is counted.
    changed = false;
    if (count <= CountCap)
        return QString::number(count);
    static QChar const spinChars[] = {QLatin1Char('\\'), QLatin1Char('|'), QLatin1Char('/'), QLatin1Char('-')};
    QString const text = QStringLiteral("%1+%2").arg(CountCap).arg(spinChars[spinner]);
    // Holding the count at 1000000 keeps later increments far from qint32 overflow. For example,
    // with count 1000500 and spinner 0, the text is "999999+\" and the count drops to 1000000; one
    // more frame gives "999999+|".
    count = CountCap + 1;
    spinner = (spinner + 1) % 4;
    return text;
}

// -------------------------------------------------------------- TTWAbsTop

void TTWAbsTop::notifyApppackArrived(NS_Pandrel::TAppcanRawpack const& frame)
{
    ++count;
    changed = true;
    // Dividing the timestamp by 1000 gives the millisecond value that lastTime and timeDiff hold.
    double const t = double(frame.timestamp) / 1000.0;
    timeDiff = t - lastTime;
    lastTime = t;
}

bool TTWAbsTop::freshDisplay()
{
    // Returning false tells the subclasses to skip their own column writes as well.
    if (!changed)
        return false;
    setText(COL_COUNT, getCountText());
    // The field is 8 characters wide with one decimal and padded on the left, e.g. 12.34 becomes "
    // 12.3".
    setText(COL_TIME, QStringLiteral("%1").arg(std::min(timeDiff, TimeDiffCap), 8, 'f', 1));
    return true;
}

// ------------------------------------------------------------- TTWTopItem

TTWTopItem::TTWTopItem(NS_CANDriver::TCANdataID const* message, NS_Pandrel::TAppcanRawpack const& frame)
    : m_message(message ? *message : NS_CANDriver::TCANdataID(frame.id, frame.extended, QString()))
    , m_frame(frame)
    , m_key(NS_CANDriver::formatCANidWithDrctAndChannelAndType(frame))
{
}

void TTWTopItem::notifyApppackArrived(NS_Pandrel::TAppcanRawpack const& frame)
{
    TTWAbsTop::notifyApppackArrived(frame);
    // The kept frame supplies the payload to freshDisplay() and the transport identifiers to
    // keysForFilter().
    m_frame = frame;
}

QList<unsigned long long> TTWTopItem::keysForFilter() const
{
    // The row's own key comes first, followed by one key per identifier in the last frame's
    // srcIds.
    QList<unsigned long long> keys{m_key};
    for (quint32 const id : m_frame.srcIds)
        keys << NS_CANDriver::formatCANidWithDrctAndChannelAndType(id, m_frame.extended, m_frame.channel,
                                                                   m_frame.direction);
    return keys;
}

// For example, identifier 0x123, standard, channel 2, Tx: (0x123 << 32) | (2 << 1) | 1 =
// 0x0000012300000005.
unsigned long long TTWTopItem::sortKey() const
{
    // The channel keeps below the extended flag whatever its number.
    return (static_cast<unsigned long long>(m_frame.id) << 32) | (m_frame.extended ? 1ULL << 31 : 0) |
           (static_cast<unsigned long long>(m_frame.channel & 0x3FFFFFFFu) << 1) |
           (m_frame.direction != NS_Pandrel::CANMSG_DRCT_RX ? 1 : 0);
}

// ------------------------------------------------------ TTWTopItem_normal

TTWTopItem_normal::TTWTopItem_normal(NS_CANDriver::TCANdataID const* message, NS_Pandrel::TAppcanRawpack const& frame,
                                     QTreeWidget*)
    : TTWTopItem(message, frame)
{
    // The icon is built once and shared by every message row.
    static QIcon const icon = iconOf("mail_small");
    setText(COL_ID, idText(frame.id, frame.extended));
    // Channels are stored from 0 and shown from 1.
    setText(COL_CH, QString::number(frame.channel + 1));
    setText(COL_DRCT, drctText(frame.direction));
    paintForeground(this, NS_GvxClass::TApplication::unifyColorOfForeground(), COLUMN_COUNT);
    setIcon(COL_ID, icon);
    // Without a database message, the row shows neither a name nor signal rows; m_message then
    // holds only the frame's identifier with an empty name.
    if (message) {
        setText(COL_VALUE, m_message.getName());
        // Each signal row is made with this row as its parent, so it becomes a child in the tree
        // and is deleted with it.
        for (int i = 0; i < m_message.count(); ++i)
            m_signalRows << new TTWChildItem_normal(*m_message.at(i), this);
    }
}

bool TTWTopItem_normal::freshDisplay()
{
    if (!TTWAbsTop::freshDisplay())
        return false;
    QByteArray const payload = m_frame.data;
    // Bytes show in hex unless the row sits in a TTreeWidget whose option sets raw_format to
    // nonzero; a row not yet placed in a tree shows hex.
    auto const* tree = qobject_cast<TTreeWidget const*>(treeWidget());
    bool const hex = !tree || !tree->option() || tree->option()->raw_format == 0;
    // At most 8 bytes are shown, even when the payload is longer.
    int const shown = std::min(8, payload.size());
    char ascii[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (int i = 0; i < shown; ++i) {
        auto const byte = static_cast<unsigned char>(payload.at(i));
        // For example, byte 0x0a shows as "0A " in hex and "10 " in decimal.
        setText(COL_BYTE0 + i, hex ? QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper()
                                   : QStringLiteral("%1 ").arg(byte));
        // Bytes outside printable ASCII show as '.'; positions beyond the payload stay spaces.
        ascii[i] = byte >= 32 && byte <= 126 ? char(byte) : '.';
    }
    // For a 3-byte payload, columns 8 to 12 read "-".
    for (int i = shown; i < 8; ++i)
        setText(COL_BYTE0 + i, QStringLiteral("-"));
    // The DLC column shows the payload's full size, which can exceed the 8 bytes shown.
    setText(COL_DLC, QString::number(payload.size()));
    freshChildren(payload);
    setText(COL_ASCII, QString::fromLatin1(ascii, 8));
    return true;
}

void TTWTopItem_normal::freshChildren(QByteArray const& payload)
{
    for (TTWChildItem_normal* row : qAsConst(m_signalRows))
        row->freshValue(payload);
}

void TTWTopItem_normal::popupMenu(QPoint const& pos)
{
    // One menu is shared by every message row.
    static QPointer<NS_GvxClass::TMenu> s_menu;
    contextMenu(s_menu, "TTWTopItem",
                {{TPhyvalDetailViewdisplay::CMD_ADD_TO_FLOWVIEW, "Add to flowview(&A)", "flw_view"},
                 {0, nullptr, nullptr},
                 {TPhyvalDetailViewdisplay::CMD_FILTER_ID, "filter id(&B)", nullptr},
                 {TPhyvalDetailViewdisplay::CMD_FILTER_ID_ALL, "filter id All(&F)", nullptr}})
        ->exec(pos);
}

TTWChildItem_normal::TTWChildItem_normal(NS_CANDriver::TCANdataDetail const& signal, QTreeWidgetItem* parent)
    : TTWitem(parent)
    , m_signal(signal)
{
    static QIcon const icon = iconOf("wv_small");
    setText(COL_ID, signalLabel(signal));
    paintForeground(this, NS_GvxClass::TApplication::unifyColorOfForeground(), 2);
    setIcon(COL_ID, icon);
}

void TTWChildItem_normal::freshValue(QByteArray const& payload)
{
    QString text = m_signal.getDispText(payload, m_value);
    // An unchanged text leaves the column untouched, so an unselected multiplexed signal and a
    // steady value cost no rewrite.
    if (text == m_value)
        return;
    m_value = std::move(text);
    setText(COL_VALUE, m_value);
}

QList<NS_CANDriver::TApvDetail*> TTWChildItem_normal::createApvDetails(bool takeval) const
{
    // A row whose parent is not a message row offers no items.
    auto const* top = dynamic_cast<TTWTopItem const*>(parent());
    if (!top)
        return {};
    // The item receives the addresses of this row's signal and of the parent's message copy.
    return {new NS_CANDriver::TApvDetail(&m_signal, &top->message(), int(top->frame().channel), top->frame().direction,
                                         takeval)};
}

void TTWChildItem_normal::popupMenu(QPoint const& pos)
{
    static QPointer<NS_GvxClass::TMenu> s_menu;
    oscMenu(s_menu, "TTWChildItem_normal")->exec(pos);
}

// ------------------------------------------------------ TTWTopItem_status

TTWTopItem_status::TTWTopItem_status(int channel, QTreeWidget* tree)
    : TTWAbsTop(tree)
    , m_channel(channel)
    , m_message(busMessage())
    , m_state(busState())
{
    static QIcon const icon = iconOf("businf_small");
    // The kept frame carries the row's channel before any frame has arrived.
    m_frame.channel = quint32(channel);
    setIcon(COL_ID, icon);
    setText(COL_ID, QCoreApplication::translate("TTWTopItem_status", "bus info"));
    setText(COL_DLC, QStringLiteral("-"));
    setText(COL_CH, QString::number(channel + 1));
    paintForeground(this, NS_UTLib::TColor::s_red, COLUMN_COUNT);
    // The children are not listed; freshDisplay() finds them among the children by their type.
    for (int i = 0; i < m_message.count(); ++i)
        new TTWChildItem_status(*m_message.at(i), this);
}

void TTWTopItem_status::notifyApppackArrived(NS_Pandrel::TAppcanRawpack const& frame)
{
    TTWAbsTop::notifyApppackArrived(frame);
    m_frame = frame;
}

bool TTWTopItem_status::freshDisplay()
{
    if (!TTWAbsTop::freshDisplay())
        return false;
    // The current text is passed in as the fallback that the display call gets.
    setText(COL_VALUE, m_state.getDispText(m_frame.data, text(COL_VALUE)));
    for (int i = 0; i < childCount(); ++i) {
        // Children of other types are skipped.
        if (auto* row = dynamic_cast<TTWChildItem_status*>(child(i)))
            row->setText(COL_VALUE, row->signal().getDispText(m_frame.data, row->text(COL_VALUE)));
    }
    return true;
}

QList<NS_CANDriver::TApvDetail*> TTWTopItem_status::createApvDetails(bool takeval) const
{
    auto* item = new NS_CANDriver::TApvDetail(&m_state, &m_message, m_channel, NS_Pandrel::CANMSG_DRCT_RX, takeval);
    // For example, channel 0 gives the name "bscan bus status-CAN1".
    item->setName(QStringLiteral("%1-CAN%2")
                      .arg(QCoreApplication::translate("TTWTopItem_status", "bscan bus status"))
                      .arg(m_channel + 1));
    return {item};
}

void TTWTopItem_status::popupMenu(QPoint const& pos)
{
    static QPointer<NS_GvxClass::TMenu> s_menu;
    oscMenu(s_menu, "TTWTopItem_status")->exec(pos);
}

TTWChildItem_status::TTWChildItem_status(NS_CANDriver::TCANdataDetail const& signal, QTreeWidgetItem* parent)
    : TTWitem(parent)
    , m_signal(signal)
{
    static QIcon const icon = iconOf("bus_small");
    setText(COL_ID, signalLabel(signal));
    setIcon(COL_ID, icon);
}

QList<NS_CANDriver::TApvDetail*> TTWChildItem_status::createApvDetails(bool takeval) const
{
    auto const* top = dynamic_cast<TTWTopItem_status const*>(parent());
    if (!top)
        return {};
    auto* item =
        new NS_CANDriver::TApvDetail(&m_signal, &top->message(), top->channel(), NS_Pandrel::CANMSG_DRCT_RX, takeval);
    // The channel suffix is 1-based, e.g. channel 1 appends "-CAN2" to the item's name.
    item->setName(QStringLiteral("%1-CAN%2").arg(item->getName()).arg(top->channel() + 1));
    return {item};
}

void TTWChildItem_status::popupMenu(QPoint const& pos)
{
    static QPointer<NS_GvxClass::TMenu> s_menu;
    oscMenu(s_menu, "TTWChildItem_status")->exec(pos);
}

// -------------------------------------------------------- TTWTopItem_mask

TTWTopItem_mask::TTWTopItem_mask(QSet<unsigned long long> const& keys, QTreeWidget* tree)
    : TTWAbsTop(tree)
{
    // The background covers every column, while the red text covers only the first two.
    QBrush const background(NS_UTLib::TColor::s_lightGray, Qt::SolidPattern);
    for (int column = 0; column < COLUMN_COUNT; ++column)
        setBackground(column, background);
    paintForeground(this, NS_UTLib::TColor::s_red, 2);
    setText(COL_ID, QCoreApplication::translate("TTWTopItem_mask", "masked id"));
    // Each insert rewrites the VALUE column, so after 3 keys it reads "3 frame".
    for (unsigned long long const key : keys)
        insertKey(key);
}

bool TTWTopItem_mask::countFrame(unsigned long long key)
{
    // An unknown key yields null, so that frame is not counted here.
    TTWChildItem_mask* const row = m_rows.value(key);
    if (!row)
        return false;
    ++row->count;
    // Only the child row is marked; the mask row's own count and flag stay untouched.
    row->changed = true;
    return true;
}

void TTWTopItem_mask::insertKey(unsigned long long key)
{
    // A key that is already present keeps its row and count.
    if (!m_rows.contains(key))
        m_rows.insert(key, new TTWChildItem_mask(key, this));
    setText(COL_VALUE,
            QStringLiteral("%1 %2").arg(m_rows.size()).arg(QCoreApplication::translate("TTWTopItem_mask", "frame")));
}

void TTWTopItem_mask::removeKey(unsigned long long key)
{
    // Removing an absent key deletes nothing; deleting a row also takes it out of the tree.
    delete m_rows.take(key);
    setText(COL_VALUE, QString::number(m_rows.size()));
}

void TTWTopItem_mask::clearKeys()
{
    qDeleteAll(m_rows);
    // The hash is emptied after the rows are deleted so that it holds no pointers to deleted rows.
    m_rows.clear();
    setText(COL_VALUE, QStringLiteral("0"));
}

bool TTWTopItem_mask::freshDisplay()
{
    // Every child is visited on each refresh; the mask row always reports a change.
    for (TTWChildItem_mask* row : qAsConst(m_rows))
        row->freshCount();
    return true;
}

void TTWTopItem_mask::popupMenu(QPoint const& pos)
{
    static QPointer<NS_GvxClass::TMenu> s_menu;
    contextMenu(s_menu, "TTWTopItem_mask",
                {{TPhyvalDetailViewdisplay::CMD_UNFILTER_ID_ALL, "un filter id All(&U)", nullptr}})
        ->exec(pos);
}

TTWChildItem_mask::TTWChildItem_mask(unsigned long long key, QTreeWidgetItem* parent)
    : TTWitem(parent)
    , m_key(key)
{
    paintForeground(this, NS_UTLib::TColor::s_lightGray, COLUMN_COUNT);
    NS_CANDriver::RCANidAndChannel id;
    NS_Pandrel::ECANMsgDrct direction = NS_Pandrel::CANMSG_DRCT_RX;
    // The key is split back into identifier, flag, channel and direction for the columns.
    NS_CANDriver::retvCANidWithDrctAndChannelAndType(id, direction, key);
    setText(COL_ID, idText(id.id, id.extended));
    setText(COL_CH, QString::number(id.channel + 1));
    setText(COL_DRCT, drctText(direction));
    // Marking the row as changed makes the first refresh write "0" in the count column.
    changed = true;
}

void TTWChildItem_mask::freshCount()
{
    // The count column is rewritten only after a frame was counted since the last write.
    if (changed)
        setText(COL_COUNT, getCountText());
}

void TTWChildItem_mask::popupMenu(QPoint const& pos)
{
    static QPointer<NS_GvxClass::TMenu> s_menu;
    contextMenu(s_menu, "TTWChildItem_mask",
                {{TPhyvalDetailViewdisplay::CMD_UNFILTER_ID, "unfilter id(&C)", nullptr},
                 {0, nullptr, nullptr},
                 {TPhyvalDetailViewdisplay::CMD_UNFILTER_ID_ALL, "un filter id All(&U)", nullptr}})
        ->exec(pos);
}

} // namespace N_PhyvalDetail
} // namespace NS_Brastel
