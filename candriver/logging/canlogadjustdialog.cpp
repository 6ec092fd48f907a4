/*
 * Implements a dialog for choosing which CAN messages of a loaded record to keep, and under which
 * identifier, channel and direction. Each message is a 64-bit key packing ID, channel and
 * direction. Keys move between an offered list and a picked list: a list deletes the row and emits
 * sgnlDoselNotify, and the dialog's slot appends that key to the other list. Each picked row holds
 * an old key and a new key; its context menu edits the new one. On accept, adjustedFrames filters
 * the record's frames through the picked mapping, rewrites retargeted frames and keeps bus-info or
 * error frames as two checkboxes say, whose states persist in application options.
 */
#include <bexwall/canlogadjustdialog.h>

#include <bexwall/candataid.h>
#include <bexwall/canidkey.h>

#include <gvxclass/application.h>
#include <gvxclass/inputdialog.h>
#include <pandrel/bscanrawrecord.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace NS_CANDriver {

namespace {

// Translation context for tr() below, so these strings are looked up under the dialog class's
// name.
char const* const kContext = "NS_CANDriver::TCANLogAdjustDialog";
// Option group and keys under which the two keep checkboxes are remembered between dialog runs.
char const* const kGroup = "CANLOGADJ";
char const* const kKeepBusinfo = "keep_businfo";
char const* const kKeepErrpack = "keep_errpack";

QString tr(char const* text)
{
    return QCoreApplication::translate(kContext, text);
}

struct RKeyParts
{
    // Unpacks a key into its ID, extended flag, channel and direction for display and re-encoding.
    explicit RKeyParts(unsigned long long key) { retvCANidWithDrctAndChannelAndType(id, direction, key); }

    QString idText() const
    {
        return QStringLiteral("%1 [%2]").arg(TCANdataID::getIDOfTxtFormatWithIDFormat(id.id, id.extended),
                                             id.extended ? tr("ext") : tr("std"));
    }
    // Channels are zero-based inside keys and one-based on screen: channel 0 shows as "CAN1".
    QString channelText() const { return QStringLiteral("CAN%1").arg(int(id.channel) + 1); }
    // Any direction other than RX is shown as tx.
    QString drctText() const { return direction != NS_Pandrel::CANMSG_DRCT_RX ? tr("tx") : tr("rx"); }

    RCANidAndChannel id;
    NS_Pandrel::ECANMsgDrct direction = NS_Pandrel::CANMSG_DRCT_RX;
};

int channelOfKey(unsigned long long key)
{
    // All key bits from CANKEY_CHANNEL_SHIFT upward count as the channel; selectChannel compares
    // the result with 0 or 1.
    return int(key >> CANKEY_CHANNEL_SHIFT);
}

QVariant storedOption(char const* key, char const* absent)
{
    // With no application instance the caller's default comes back unchanged, so the constructor
    // still gets "1" or "0".
    if (auto* app = NS_GvxClass::TApplication::inst())
        return app->option(QLatin1String(kGroup), QLatin1String(key), QLatin1String(absent));
    return QLatin1String(absent);
}

void storeOption(char const* key, bool value)
{
    if (auto* app = NS_GvxClass::TApplication::inst())
        app->setOpt(QLatin1String(kGroup), QLatin1String(key), value ? 1 : 0);
}

void prepareColumns(QTreeWidget* list, int firstWidth)
{
    list->setColumnCount(3);
    list->setHeaderLabels({tr("CAN ID"), tr("Channel"), tr("Drct")});
    // The picked list gets the wider first column because its ID cell may show "old -> new".
    list->setColumnWidth(0, firstWidth);
    list->setRootIsDecorated(false);
}

} // namespace

namespace N_CANLogCvtDialog {

// ---- items ----

TTWitemAvail::TTWitemAvail(unsigned long long key)
    : m_key(key)
{
    RKeyParts const parts(key);
    setText(0, parts.idText());
    setText(1, parts.channelText());
    setText(2, parts.drctText());
}

TTWitemFinal::TTWitemFinal(unsigned long long oldKey, unsigned long long newKey)
    : m_old(oldKey)
    , m_new(newKey)
{
    freshDisplay();
}

void TTWitemFinal::setIDOfNewsetting(unsigned long long key)
{
    m_new = key;
    freshDisplay();
}

void TTWitemFinal::freshDisplay()
{
    RKeyParts const before(m_old);
    RKeyParts const after(m_new);
    // An ID counts as changed when either the number or the extended flag differs, so 0x100 std
    // against 0x100 ext shows "old -> new"; each column shows one value when unchanged.
    if (before.id.id == after.id.id && before.id.extended == after.id.extended)
        setText(0, before.idText());
    else
        setText(0, QStringLiteral("%1 -> %2").arg(before.idText(), after.idText()));
    if (before.id.channel == after.id.channel)
        setText(1, before.channelText());
    else
        setText(1, QStringLiteral("%1->%2").arg(before.channelText(), after.channelText()));
    if (before.direction == after.direction)
        setText(2, before.drctText());
    else
        setText(2, QStringLiteral("%1->%2").arg(before.drctText(), after.drctText()));
}

// ---- offered messages ----

TTWAvail::TTWAvail(QWidget* parent)
    : TTreeWidget(parent)
{
}

void TTWAvail::append(unsigned long long key)
{
    addTopLevelItem(new TTWitemAvail(key));
}

QList<unsigned long long> TTWAvail::keys() const
{
    QList<unsigned long long> result;
    for (int i = 0; i < topLevelItemCount(); ++i)
        result << static_cast<TTWitemAvail*>(topLevelItem(i))->key();
    return result;
}

void TTWAvail::select()
{
    auto* item = static_cast<TTWitemAvail*>(currentItem());
    if (item == nullptr)
        return;
    // The key is emitted before the row is deleted; deleting the item also takes it out of the
    // tree.
    emit sgnlDoselNotify(item->key());
    delete item;
}

void TTWAvail::selectChannel(int channel)
{
    QList<TTWitemAvail*> moving;
    // Matches are collected first because deleting rows inside an index loop would shift the rest
    // and skip some.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto* item = static_cast<TTWitemAvail*>(topLevelItem(i));
        if (channelOfKey(item->key()) == channel)
            moving << item;
    }
    for (TTWitemAvail* item : moving) {
        emit sgnlDoselNotify(item->key());
        delete item;
    }
}

// Pressing on a row makes it current first, so the Select button acts on the row under the cursor.
void TTWAvail::mousePressEvent(QMouseEvent* event)
{
    if (QTreeWidgetItem* item = itemAt(event->pos()))
        setCurrentItem(item);
    TTreeWidget::mousePressEvent(event);
}

void TTWAvail::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (QTreeWidgetItem* item = itemAt(event->pos()))
        setCurrentItem(item);
    // A double-click on empty space still moves the current row, if one is set.
    select();
}

// ---- picked messages ----

TTWFinal::TTWFinal(QWidget* parent)
    : TTreeWidget(parent)
    , m_menu(new QMenu(this))
{
    // The menu is parented to the list, which owns it; both actions act on the current row.
    m_menu->addAction(tr("convert can id and channel"), this, &TTWFinal::convertCANidAndChannel);
    m_menu->addAction(tr("convert drct"), this, &TTWFinal::convertDrct);
}

void TTWFinal::append(unsigned long long oldKey, unsigned long long newKey)
{
    addTopLevelItem(new TTWitemFinal(oldKey, newKey));
}

// Maps old key to new key; if two rows share an old key, the later row's target wins.
QHash<unsigned long long, unsigned long long> TTWFinal::mapping() const
{
    QHash<unsigned long long, unsigned long long> result;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto const* item = static_cast<TTWitemFinal const*>(topLevelItem(i));
        result.insert(item->oldKey(), item->newKey());
    }
    return result;
}

QList<unsigned long long> TTWFinal::oldKeys() const
{
    QList<unsigned long long> result;
    for (int i = 0; i < topLevelItemCount(); ++i)
        result << static_cast<TTWitemFinal*>(topLevelItem(i))->oldKey();
    return result;
}

void TTWFinal::select()
{
    auto* item = static_cast<TTWitemFinal*>(currentItem());
    if (item == nullptr)
        return;
    // The old key goes back, so a row returned to the offered list loses any retargeting.
    emit sgnlDoselNotify(item->oldKey());
    delete item;
}

void TTWFinal::selectAll()
{
    for (unsigned long long const key : oldKeys())
        emit sgnlDoselNotify(key);
    // One clear() after the signals removes all rows at once, the same rows whose old keys were
    // emitted.
    clear();
}

void TTWFinal::convertCANidAndChannel()
{
    auto* item = static_cast<TTWitemFinal*>(currentItem());
    if (item == nullptr)
        return;
    // The edit starts from the current new key, so repeated edits build on each other; cancelling
    // leaves the row as it was, and the direction is kept.
    RKeyParts const parts(item->newKey());
    RCANid id(parts.id.id, parts.id.extended);
    unsigned char channel = parts.id.channel;
    if (!TCANdataID::showUserDialogForCANidSetting(id, channel, tr("convert can id and channel")))
        return;
    item->setIDOfNewsetting(formatCANidWithDrctAndChannelAndType(id.id, id.extended, channel, parts.direction));
}

void TTWFinal::convertDrct()
{
    auto* item = static_cast<TTWitemFinal*>(currentItem());
    if (item == nullptr)
        return;
    RKeyParts const parts(item->newKey());
    // Index 0 is rx and 1 is tx, matching drctText's rule that anything not RX is tx.
    int index = parts.direction != NS_Pandrel::CANMSG_DRCT_RX ? 1 : 0;
    if (!NS_GvxClass::TInputDialog::showUserInputDialogForSelection(index, tr("drct"), {tr("rx"), tr("tx")},
                                                                    tr("convert drct"), false))
        return;
    item->setIDOfNewsetting(
        formatCANidWithDrctAndChannelAndType(parts.id.id, parts.id.extended, parts.id.channel,
                                             index == 1 ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX));
}

void TTWFinal::mousePressEvent(QMouseEvent* event)
{
    if (QTreeWidgetItem* item = itemAt(event->pos()))
        setCurrentItem(item);
    // A right-click on a row opens the menu and skips the base handling; with no current row the
    // press passes through.
    if (event->button() == Qt::RightButton && currentItem() != nullptr) {
        m_menu->exec(event->globalPos());
        return;
    }
    TTreeWidget::mousePressEvent(event);
}

void TTWFinal::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (QTreeWidgetItem* item = itemAt(event->pos()))
        setCurrentItem(item);
    select();
}

} // namespace N_CANLogCvtDialog

// ---- the dialog ----

TCANLogAdjustDialog::TCANLogAdjustDialog(NS_Pandrel::RBscanRawrecord& record, QWidget* parent)
    : TFlessDialog(parent)
    , m_record(record)
{
    setupUi(this);
    setWindowTitle(tr("CAN ID Adjust dialog"));
    prepareColumns(m_pTWAvail, 150);
    prepareColumns(m_pTWFinal, 300);

    N_CANLogCvtDialog::RCselContent content;
    for (NS_Pandrel::TBscanRawpack const& frame : record.frames) {
        // Only 29-bit identifiers are offered; frames with any of the top three bits set, such as
        // bus info or error packs, never enter the lists, and repeated keys collapse to one.
        if (frame.id <= 0x1FFFFFFFu)
            content.avail.insert(formatCANidWithDrctAndChannelAndType(frame));
    }
    updateDisplay(content);

    connect(m_pBNOK, &QPushButton::clicked, this, &TCANLogAdjustDialog::accept);
    connect(m_pBNCancel, &QPushButton::clicked, this, &TCANLogAdjustDialog::reject);
    connect(m_pBNDosel, &QPushButton::clicked, m_pTWAvail, &N_CANLogCvtDialog::TTWAvail::select);
    connect(m_pBNUnsel, &QPushButton::clicked, m_pTWFinal, &N_CANLogCvtDialog::TTWFinal::select);
    connect(m_pBNUnselAll, &QPushButton::clicked, m_pTWFinal, &N_CANLogCvtDialog::TTWFinal::selectAll);
    // CH1 and CH2 are channels 0 and 1; "all" moves just those two channels.
    connect(m_pBNDoselCH1, &QPushButton::clicked, m_pTWAvail, [this] { m_pTWAvail->selectChannel(0); });
    connect(m_pBNDoselCH2, &QPushButton::clicked, m_pTWAvail, [this] { m_pTWAvail->selectChannel(1); });
    connect(m_pBNDoselAll, &QPushButton::clicked, m_pTWAvail, [this] {
        m_pTWAvail->selectChannel(0);
        m_pTWAvail->selectChannel(1);
    });
    connect(m_pBNRvtCsel, &QPushButton::clicked, this, &TCANLogAdjustDialog::slotRevert);
    connect(m_pTWAvail, &N_CANLogCvtDialog::TTWAvail::sgnlDoselNotify, this, &TCANLogAdjustDialog::slotDosel);
    connect(m_pTWFinal, &N_CANLogCvtDialog::TTWFinal::sgnlDoselNotify, this, &TCANLogAdjustDialog::slotUnsel);

    // Bus info is kept and error packs are dropped unless the stored options say otherwise.
    m_pBNKeepBusinfo->setChecked(storedOption(kKeepBusinfo, "1").toInt() >= 1);
    m_pBNKeepErrpack->setChecked(storedOption(kKeepErrpack, "0").toInt() >= 1);
}

TCANLogAdjustDialog::~TCANLogAdjustDialog()
{
    // Runs on close whether the dialog was accepted or rejected, so checkbox changes are
    // remembered either way.
    storeOption(kKeepBusinfo, m_pBNKeepBusinfo->isChecked());
    storeOption(kKeepErrpack, m_pBNKeepErrpack->isChecked());
}

void TCANLogAdjustDialog::updateDisplay(N_CANLogCvtDialog::RCselContent const& content)
{
    m_pTWAvail->clear();
    m_pTWFinal->clear();
    QList<unsigned long long> avail = content.avail.values();
    // Offered keys are listed in ascending key order.
    std::sort(avail.begin(), avail.end());
    for (unsigned long long const key : avail)
        m_pTWAvail->append(key);
    // A hash has no order of its own: the picked keys ascending as well.
    QList<unsigned long long> picked = content.csel.keys();
    std::sort(picked.begin(), picked.end());
    for (unsigned long long const key : picked)
        m_pTWFinal->append(key, content.csel.value(key));
}

void TCANLogAdjustDialog::slotDosel(unsigned long long key)
{
    // A new pick maps its key to itself; the frames stay unchanged until the row is edited.
    m_pTWFinal->append(key, key);
}

void TCANLogAdjustDialog::slotUnsel(unsigned long long key)
{
    m_pTWAvail->append(key);
}

void TCANLogAdjustDialog::slotRevert()
{
    // Swaps the lists: every offered key becomes a pick mapped to itself, and every pick returns
    // to the offered list by its old key, dropping its edits.
    QList<unsigned long long> const avail = m_pTWAvail->keys();
    QList<unsigned long long> const picked = m_pTWFinal->oldKeys();
    m_pTWAvail->clear();
    m_pTWFinal->clear();
    for (unsigned long long const key : avail)
        m_pTWFinal->append(key, key);
    for (unsigned long long const key : picked)
        m_pTWAvail->append(key);
}

QVector<NS_Pandrel::TBscanRawpack>
TCANLogAdjustDialog::adjustedFrames(QVector<NS_Pandrel::TBscanRawpack> const& frames,
                                    QHash<unsigned long long, unsigned long long> const& mapping, bool keepBusinfo,
                                    bool keepErrpack)
{
    QVector<NS_Pandrel::TBscanRawpack> kept;
    kept.reserve(frames.size());
    for (NS_Pandrel::TBscanRawpack const& frame : frames) {
        // The top three bits, above the 29-bit ID, mark bus-info and error packs; those two kinds
        // depend only on the flags, never on the mapping.
        quint32 const top = frame.id & 0xE0000000u;
        if (top == NS_Pandrel::BSCAN_ID_BUSINFO) {
            if (keepBusinfo)
                kept.append(frame);
            continue;
        }
        if (top == NS_Pandrel::BSCAN_ID_ERROR) {
            if (keepErrpack)
                kept.append(frame);
            continue;
        }
        unsigned long long const key = formatCANidWithDrctAndChannelAndType(frame);
        auto const found = mapping.constFind(key);
        // Frames whose key was not picked are dropped; kept frames stay in their original order.
        if (found == mapping.constEnd())
            continue;
        kept.append(frame);
        // Only retargeted frames are rewritten, and only their ID, extended flag, channel and
        // direction; the stamp and data stay.
        if (found.value() != key) {
            RCANidAndChannel id;
            NS_Pandrel::ECANMsgDrct direction;
            retvCANidWithDrctAndChannelAndType(id, direction, found.value());
            // The copy just appended is edited, so the input vector is untouched.
            NS_Pandrel::TBscanRawpack& copy = kept.last();
            copy.id = id.id;
            copy.extended = id.extended;
            copy.channel = id.channel;
            copy.direction = direction;
        }
    }
    return kept;
}

void TCANLogAdjustDialog::accept()
{
    // m_record is the caller's record, so replacing its frames hands the result back; frames that
    // were not picked are gone from it.
    QVector<NS_Pandrel::TBscanRawpack> kept = adjustedFrames(
        m_record.frames, m_pTWFinal->mapping(), m_pBNKeepBusinfo->isChecked(), m_pBNKeepErrpack->isChecked());
    // The kept frames keep their stamps and the start stays the moment of
    // stamp 0, so each keeps its time.
    m_record.frames = std::move(kept);
    TFlessDialog::accept();
}

} // namespace NS_CANDriver
