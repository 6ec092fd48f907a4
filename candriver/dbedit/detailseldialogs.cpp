/*
 * Offers three pickers over a CAN database's signals: a two-list dialog choosing monitored items,
 * a two-list dialog choosing signals with an editable channel, and a one-list dialog choosing a
 * single signal and its channel. The two-list dialogs give their items to the shared selection
 * widget as untyped pointers. Static callbacks cast those pointers back for display, deletion and
 * channel editing. Each dialog deletes the records and items it created in its destructor, while
 * the channel-aware picker's result is a list of new details for the caller. A file-scope
 * initializer installs that picker in the oscilloscope control.
 */
#include <bexwall/detailseldialogs.h>

#include <bexwall/candataid.h>
#include <bexwall/mntdetail.h>
#include <bexwall/osccontrol.h>
#include <bexwall/poolphyval.h>

#include "dbedit_p.h"
#include "seldialogs_p.h"

#include <quillon/xmlio.h>

namespace NS_CANDriver {

using namespace N_Seldialog;

namespace {

// The file description passed to saveSelection and loadSelection for monitored-item selections.
constexpr RSelFile kMntSelFile{"MNTITEM_S", "mntitem_select", ".mscs"};

// Every signal of the database's messages in order, leaving out messages of
// a standard identifier when only extended ones are asked for.
template <class Record>
QList<Record*> recordsOf(TPoolPhyvalDetail const* database, bool extendedOnly)
{
    // Each record is made with new and belongs to the caller; a null database gives an empty list.
    QList<Record*> records;
    if (!database)
        return records;
    for (TCANdataID const* message : database->values(TPoolPhyvalDetail::FND_ALL)) {
        // With extendedOnly, a message with a standard identifier is skipped along with all its
        // signals.
        if (extendedOnly && !message->isExtended())
            continue;
        for (TCANdataDetail const* signal : message->signalList())
            records.append(new Record(message, signal));
    }
    return records;
}

// The oscilloscope control picks its items here from the library's start on.
bool const g_apvSelectorInstalled =
    (N_OscRTVal::TOscControl::setApvSelector(&TAppcanDetailMulselDialogEx::selectApvDetail), true);

} // namespace

// ------------------------------------------------------- monitored items

TAppcanDetailMulselDialog::TAppcanDetailMulselDialog(QList<TMntDetail*>& avail, QList<TMntDetail*>& selected,
                                                     QWidget* parent)
    : TFlessDialog(parent)
    , m_avail(avail)
    , m_selected(selected)
{
    setupUi(this);
    setWindowTitle(tr("select monitor items"));
    // untyped turns the caller's lists into the void pointer lists the widget works on;
    // getDisplayTextual casts them back.
    m_pMulselDisplay->initial(&getDisplayTextual, untyped(avail), untyped(selected));
    connect(m_pBNOK, &QPushButton::clicked, this, &TAppcanDetailMulselDialog::accept);
    connect(m_pBNCancel, &QPushButton::clicked, this, &TAppcanDetailMulselDialog::reject);
    connect(m_pBNDsavConfig, &QPushButton::clicked, this, &TAppcanDetailMulselDialog::saveDoselConfig);
    connect(m_pBNLoadConfig, &QPushButton::clicked, this, &TAppcanDetailMulselDialog::loadDoselConfig);
    connect(m_pBNLoadFrmDB, &QPushButton::clicked, this, &TAppcanDetailMulselDialog::loadCANdb);
    m_pBNLoadFrmDB->hide();
}

TAppcanDetailMulselDialog::~TAppcanDetailMulselDialog()
{
    // m_made holds the items this dialog created from files or a database; each one it still holds
    // when the dialog goes is deleted through delobj.
    for (void* item : m_made)
        delobj(item);
}

void TAppcanDetailMulselDialog::setClearPermitted(bool permitted)
{
    // A null callback turns clearing off; otherwise takeCleared receives the cleared items.
    m_pMulselDisplay->setDelobjPermitted(permitted ? &takeCleared : nullptr);
}

void TAppcanDetailMulselDialog::setLoadCANdbPermitted(bool permitted)
{
    m_pBNLoadFrmDB->setVisible(permitted);
}

QString TAppcanDetailMulselDialog::getDisplayTextual(void const* item)
{
    auto const* detail = static_cast<TMntDetail const*>(item);
    return QStringLiteral("%1 [CH=%2, ID =%3]")
        .arg(detail->getName())
        .arg(detail->getChannel() + 1)
        .arg(detail->getComment());
}

void TAppcanDetailMulselDialog::delobj(void* item)
{
    delete static_cast<TMntDetail*>(item);
}

void TAppcanDetailMulselDialog::saveDoselConfig()
{
    QList<void*> const items = m_pMulselDisplay->selected();
    saveSelection(this, kMntSelFile, items.size(), [&items](int i, NS_UTLib::TXmlWriter& writer) {
        TMntDetail::saveToXml(static_cast<TMntDetail const*>(items.at(i)), writer);
    });
}

void TAppcanDetailMulselDialog::loadDoselConfig()
{
    QList<void*> items;
    loadSelection(this, kMntSelFile, [&items](NS_UTLib::TXmlLoader& loader) {
        QString reason;
        // A failed parse adds nothing, and its reason is handed back to loadSelection.
        if (TMntDetail* item = TMntDetail::loadFrmXml(loader, &reason))
            items.append(item);
        return reason;
    });
    // Loaded items are recorded in m_made before the widget gets them, so the destructor can free
    // them.
    m_made += items;
    m_pMulselDisplay->appendAsDosel(items);
}

void TAppcanDetailMulselDialog::loadCANdb()
{
    TPoolPhyvalDetail database;
    if (!loadDatabase(this, database))
        return;
    QList<void*> items;
    // Only messages found by CAN id are used; each of their signals becomes a received normal item
    // on its message's channel, narrowed to unsigned char.
    for (TCANdataID const* message : database.values(TPoolPhyvalDetail::FND_CANID))
        for (TCANdataDetail const* signal : message->signalList())
            items.append(new TMntDetail_normal(signal, message, static_cast<unsigned char>(message->getChannel()),
                                               NS_Pandrel::CANMSG_DRCT_RX, true));
    m_made += items;
    m_pMulselDisplay->appendAsAvail(items);
}

void TAppcanDetailMulselDialog::accept()
{
    // The caller's lists are settled from the widget before the dialog closes; m_made and delobj
    // go along for the items this dialog created.
    settle(m_pMulselDisplay, m_avail, m_selected, m_made, {}, &delobj);
    TFlessDialog::accept();
}

// ------------------------------------------------- signals with channels

int TAppcanDetailMulselDialogEx::ROneVal::effectiveChannel() const
{
    // A negative channel defers to the message: -1 on a message of channel 2 gives 2, shown as
    // CH=3.
    return channel >= 0 ? channel : message->getChannel();
}

TAppcanDetailMulselDialogEx::TAppcanDetailMulselDialogEx(TPoolPhyvalDetail const* database, bool extendedOnly,
                                                         QWidget* parent)
    : TFlessDialog(parent)
    , m_avail(recordsOf<ROneVal>(database, extendedOnly))
{
    setupUi(this);
    setWindowTitle(tr("select monitor items"));
    m_pMulselDisplay->initial(&getDisplayTextual, untyped(m_avail), {});
    connect(m_pBNOK, &QPushButton::clicked, this, &TAppcanDetailMulselDialogEx::accept);
    connect(m_pBNCancel, &QPushButton::clicked, this, &TAppcanDetailMulselDialogEx::reject);
}

TAppcanDetailMulselDialogEx::~TAppcanDetailMulselDialogEx()
{
    // The widget holds every record once, also before accept.
    qDeleteAll(typed<ROneVal>(m_pMulselDisplay->leftunsel() + m_pMulselDisplay->selected()));
}

void TAppcanDetailMulselDialogEx::setChannelEditingPermitted(bool permitted)
{
    // doEditChannel gets this dialog as its user pointer so that it can repaint both lists.
    if (permitted)
        m_pMulselDisplay->setEditobjPermitted(&doEditChannel, this, tr("edit channel"));
    else
        m_pMulselDisplay->setEditobjPermitted(nullptr, nullptr, QString());
}

QList<TApvDetail*> TAppcanDetailMulselDialogEx::getResult() const
{
    QList<TApvDetail*> items;
    // Each selected record gives a new received detail on its effective channel.
    for (ROneVal const* record : m_selected)
        items.append(new TApvDetail(record->signal, record->message, record->effectiveChannel(),
                                    NS_Pandrel::CANMSG_DRCT_RX, true));
    return items;
}

QString TAppcanDetailMulselDialogEx::getDisplayTextual(void const* item)
{
    auto const* record = static_cast<ROneVal const*>(item);
    return QStringLiteral("%1 < ID =%2 - %3, CH=%4 >")
        .arg(record->signal->getName(), record->message->getName(), record->message->getIDOfTxtFormat())
        .arg(record->effectiveChannel() + 1);
}

void TAppcanDetailMulselDialogEx::doEditChannel(QList<void*> const& items, void* user, QWidget*)
{
    // A single item opens the prompt at its own channel and several items open it at 0; a cancel
    // changes nothing, and an accepted channel is set on every item.
    int channel = items.size() == 1 ? static_cast<ROneVal const*>(items.first())->effectiveChannel() : 0;
    if (!askChannel(channel))
        return;
    for (void* item : items)
        static_cast<ROneVal*>(item)->channel = channel;
    // The lists show the new channel.
    if (auto* dialog = static_cast<TAppcanDetailMulselDialogEx*>(user)) {
        dialog->m_pMulselDisplay->m_pLVAvail->view()->viewport()->update();
        dialog->m_pMulselDisplay->m_pLVFinal->view()->viewport()->update();
    }
}

void TAppcanDetailMulselDialogEx::accept()
{
    // getResult reads m_selected, which only this copy fills.
    m_avail = typed<ROneVal>(m_pMulselDisplay->leftunsel());
    m_selected = typed<ROneVal>(m_pMulselDisplay->selected());
    TFlessDialog::accept();
}

QList<TApvDetail*> TAppcanDetailMulselDialogEx::selectApvDetail(TPoolPhyvalDetail const* database, QWidget* parent)
{
    // Messages of both identifier kinds are offered with channel editing on; a cancel returns an
    // empty list.
    TAppcanDetailMulselDialogEx dialog(database, false, parent);
    dialog.setChannelEditingPermitted(true);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.getResult();
}

// ------------------------------------------------------------ one signal

TAppcanDetailOneselDialog::ROneVal::ROneVal(TCANdataID const* message, TCANdataDetail const* signal)
    : message(message)
    , signal(signal)
    , channel(message->getChannel())
{
}

TAppcanDetailOneselDialog::TAppcanDetailOneselDialog(TPoolPhyvalDetail const* database, bool extendedOnly,
                                                     QWidget* parent)
    : TFlessDialog(parent)
    , m_records(recordsOf<ROneVal>(database, extendedOnly))
{
    setupUi(this);
    setWindowTitle(tr("select detail item"));
    m_pLVAvail->initial(&displayTextual, false);
    m_pLVAvail->append(untyped(m_records));
    // A double click goes through the same selection check as OK.
    connect(m_pLVAvail, &NS_GvxClass::TLstselFilterDisplay::sgnlDoubleClickedNotify, this,
            &TAppcanDetailOneselDialog::accept);
    connect(m_pBNOK, &QPushButton::clicked, this, &TAppcanDetailOneselDialog::accept);
    connect(m_pBNCancel, &QPushButton::clicked, this, &TAppcanDetailOneselDialog::reject);
    connect(m_pBNEditChannel, &QPushButton::clicked, this, &TAppcanDetailOneselDialog::slotEditChannel);
    // Stays hidden until setEditChannelPermitted(true).
    m_pBNEditChannel->hide();
}

TAppcanDetailOneselDialog::~TAppcanDetailOneselDialog()
{
    qDeleteAll(m_records);
}

void TAppcanDetailOneselDialog::setEditChannelPermitted(bool permitted)
{
    m_pBNEditChannel->setVisible(permitted);
}

TAppcanDetailOneselDialog::ROneVal const* TAppcanDetailOneselDialog::current() const
{
    return static_cast<ROneVal const*>(m_pLVAvail->selected());
}

TCANdataID const* TAppcanDetailOneselDialog::getRsltOfCANdataID() const
{
    ROneVal const* record = current();
    // With nothing selected, the three getters give null, null and -1.
    return record ? record->message : nullptr;
}

TCANdataDetail const* TAppcanDetailOneselDialog::getRsltOfCANdataDetail() const
{
    ROneVal const* record = current();
    return record ? record->signal : nullptr;
}

int TAppcanDetailOneselDialog::getRsltOfChannel() const
{
    ROneVal const* record = current();
    return record ? record->channel : -1;
}

QString TAppcanDetailOneselDialog::displayTextual(void const* item)
{
    auto const* record = static_cast<ROneVal const*>(item);
    return QStringLiteral("%1 [CH=%2, ID =%3 - %4]")
        .arg(record->signal->getName())
        .arg(record->channel + 1)
        .arg(record->message->getName(), record->message->getIDOfTxtFormat());
}

void TAppcanDetailOneselDialog::slotEditChannel()
{
    auto* record = static_cast<ROneVal*>(m_pLVAvail->selected());
    if (!record) {
        showPlainError(tr("please select one first!"), this);
        return;
    }
    int channel = record->channel;
    if (askChannel(channel)) {
        // The channel changes only on an accepted prompt; the repaint shows it.
        record->channel = channel;
        m_pLVAvail->view()->viewport()->update();
    }
}

void TAppcanDetailOneselDialog::accept()
{
    // A selection is required, so after acceptance the getters return a record's values.
    if (!current()) {
        showPlainError(tr("please select one item"), this);
        return;
    }
    TFlessDialog::accept();
}

} // namespace NS_CANDriver
