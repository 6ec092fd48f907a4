/*
 * Dialogs for picking CAN messages. The multi-select dialog works on the caller's available and
 * selected lists by reference and shows them as untyped items through m_pMulselDisplay, using
 * messageText as the formatter. Messages it creates itself, whether loaded from a saved selection
 * or from a database file, are recorded in m_made and freed in the destructor. The database's own
 * messages are recorded in m_spared, and on accept settle receives all of these lists. The
 * single-select dialog lists the database's messages and returns the one chosen.
 */
#include <bexwall/groupseldialogs.h>

#include <bexwall/candataid.h>
#include <bexwall/canidkey.h>
#include <bexwall/poolphyval.h>

#include "dbedit_p.h"
#include "seldialogs_p.h"

#include <quillon/xmlio.h>

namespace NS_CANDriver {

using namespace N_Seldialog;

namespace {

// Shared by save and load, so both use the same file settings.
constexpr RSelFile kGroupSelFile{"CANID_S", "select", ".acgms"};

// The database's messages in order, leaving out those of a standard
// identifier when only extended ones are asked for.
QList<TCANdataID const*> messagesOf(TPoolPhyvalDetail const* database, bool extendedOnly)
{
    QList<TCANdataID const*> messages;
    if (!database)
        return messages;
    for (TCANdataID const* message : database->values(TPoolPhyvalDetail::FND_ALL))
        if (!extendedOnly || message->isExtended())
            messages.append(message);
    return messages;
}

// For a message named EngineSpeed on channel 0 with period 100, the text is "EngineSpeed, <id> <
// CH1,100ms >"; channels are shown 1-based, and a zero or negative period is left out.
QString messageText(void const* item)
{
    auto const* message = static_cast<TCANdataID const*>(item);
    QString const period =
        message->getPeriod() > 0
            ? QStringLiteral(",%1%2").arg(message->getPeriod()).arg(TAppcanGroupMulselDialog::tr("ms"))
            : QString();
    QString const channel = QStringLiteral("CH%1%2").arg(message->getChannel() + 1).arg(period);
    return QStringLiteral("%1, %2 < %3 >").arg(message->getName(), message->getIDOfTxtFormat(), channel);
}

} // namespace

// ------------------------------------------------------------- messages

TAppcanGroupMulselDialog::TAppcanGroupMulselDialog(QList<TCANdataID const*>& avail, QList<TCANdataID const*>& selected,
                                                   QWidget* parent)
    : TFlessDialog(parent)
    , m_avail(avail)
    , m_selected(selected)
{
    __initial__(untyped(avail), untyped(selected));
}

TAppcanGroupMulselDialog::TAppcanGroupMulselDialog(TPoolPhyvalDetail const* database, bool extendedOnly,
                                                   QList<TCANdataID const*>& avail, QList<TCANdataID const*>& selected,
                                                   QWidget* parent)
    : TFlessDialog(parent)
    , m_avail(avail)
    , m_selected(selected)
{
    // m_avail refers to the caller's list, so the filtered database messages are appended to that
    // list itself; m_spared records every database message, extended or not.
    QList<TCANdataID const*> const own = messagesOf(database, extendedOnly);
    m_avail += own;
    if (database)
        for (TCANdataID const* message : database->values(TPoolPhyvalDetail::FND_ALL))
            m_spared.insert(message);
    __initial__(untyped(avail), untyped(selected));
}

TAppcanGroupMulselDialog::~TAppcanGroupMulselDialog()
{
    // Frees every object in m_made, the messages this dialog created.
    for (void* item : m_made)
        delobj(item);
}

void TAppcanGroupMulselDialog::__initial__(QList<void*> const& avail, QList<void*> const& selected)
{
    setupUi(this);
    setWindowTitle(tr("select monitor items"));
    m_pMulselDisplay->initial(&getDisplayTextual, avail, selected);
    connect(m_pBNOK, &QPushButton::clicked, this, &TAppcanGroupMulselDialog::accept);
    connect(m_pBNCancel, &QPushButton::clicked, this, &TAppcanGroupMulselDialog::reject);
    connect(m_pBNDsavConfig, &QPushButton::clicked, this, &TAppcanGroupMulselDialog::saveDoselConfig);
    connect(m_pBNLoadConfig, &QPushButton::clicked, this, &TAppcanGroupMulselDialog::loadDoselConfig);
    connect(m_pBNLoadFrmDB, &QPushButton::clicked, this, &TAppcanGroupMulselDialog::loadCANdb);
    // Loading from a database is hidden and saving or loading a selection is disabled until the
    // setters below allow them.
    m_pBNLoadFrmDB->hide();
    setLoadConfigPermitted(false);
}

void TAppcanGroupMulselDialog::setLoadConfigPermitted(bool permitted)
{
    m_pBNLoadConfig->setEnabled(permitted);
    m_pBNDsavConfig->setEnabled(permitted);
}

void TAppcanGroupMulselDialog::setClearPermitted(bool permitted)
{
    // A null pointer turns deleting off; takeCleared is passed when clearing is allowed.
    m_pMulselDisplay->setDelobjPermitted(permitted ? &takeCleared : nullptr);
}

void TAppcanGroupMulselDialog::setLoadCANdbPermitted(bool permitted)
{
    m_pBNLoadFrmDB->setVisible(permitted);
}

QString TAppcanGroupMulselDialog::getDisplayTextual(void const* item)
{
    return messageText(item);
}

void TAppcanGroupMulselDialog::delobj(void* item)
{
    // Deletes the item as a TCANdataID; settle uses it for items that are no longer kept.
    delete static_cast<TCANdataID*>(item);
}

void TAppcanGroupMulselDialog::saveDoselConfig()
{
    QList<void*> const items = m_pMulselDisplay->selected();
    // Writes the selected messages in display order through each message's own save.
    saveSelection(this, kGroupSelFile, items.size(), [&items](int i, NS_UTLib::TXmlWriter& writer) {
        static_cast<TCANdataID const*>(items.at(i))->save(writer);
    });
}

void TAppcanGroupMulselDialog::loadDoselConfig()
{
    QList<void*> items;
    // For each stored record, reads the optional id and channel attributes, then loads the
    // message. A message whose id does not fit its format, or whose channel is out of range, is
    // deleted; the returned reason is empty only when the message was kept.
    loadSelection(this, kGroupSelFile, [&items](NS_UTLib::TXmlLoader& loader) {
        // The stored numbers as they stand: the message keeps an identifier
        // word, which would cut a wrong value down to another.
        qulonglong id = 0;
        qlonglong channel = 0;
        if (loader.entry(QStringLiteral("t_can_data_id"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
            id = loader.getAttr(QStringLiteral("id"), QStringLiteral("0")).toULongLong();
            channel = loader.getAttr(QStringLiteral("ch"), QStringLiteral("0")).toLongLong();
            loader.exit();
        }
        auto* message = new TCANdataID(0, false, QString());
        message->load(loader);
        QString reason;
        if (!isCANidOfFormat(id, message->isExtended()))
            reason = tr("CAN id beyond its format");
        else if (!isCANChannel(channel))
            reason = tr("CAN channel beyond CAN%1").arg(CANKEY_CHANNEL_COUNT);
        if (reason.isEmpty())
            items.append(message);
        else
            delete message;
        return reason;
    });
    // Loaded messages become selected and are tracked in m_made so they are freed later.
    m_made += items;
    m_pMulselDisplay->appendAsDosel(items);
}

void TAppcanGroupMulselDialog::loadCANdb()
{
    // The database is local and is destroyed when this returns, so only clones are kept, added as
    // available and tracked in m_made.
    TPoolPhyvalDetail database;
    if (!loadDatabase(this, database))
        return;
    QList<void*> items;
    for (TCANdataID const* message : database.values(TPoolPhyvalDetail::FND_ALL))
        items.append(message->clone());
    m_made += items;
    m_pMulselDisplay->appendAsAvail(items);
}

void TAppcanGroupMulselDialog::accept()
{
    // Before closing, settle receives the display, the caller's lists, the made and spared sets
    // and delobj.
    settle(m_pMulselDisplay, m_avail, m_selected, m_made, m_spared, &delobj);
    TFlessDialog::accept();
}

// ---------------------------------------------------------- one message

TAppcanGroupOneselDialog::TAppcanGroupOneselDialog(TPoolPhyvalDetail const* database, bool extendedOnly,
                                                   QWidget* parent)
    : TFlessDialog(parent)
{
    setupUi(this);
    setWindowTitle(tr("select detail item"));
    m_pLVAvail->initial(&displayTextual, false);
    // Lists the database's messages, filtered to extended identifiers when asked; a double click
    // accepts.
    m_pLVAvail->append(untyped(messagesOf(database, extendedOnly)));
    connect(m_pLVAvail, &NS_GvxClass::TLstselFilterDisplay::sgnlDoubleClickedNotify, this,
            &TAppcanGroupOneselDialog::accept);
    connect(m_pBNOK, &QPushButton::clicked, this, &TAppcanGroupOneselDialog::accept);
    connect(m_pBNCancel, &QPushButton::clicked, this, &TAppcanGroupOneselDialog::reject);
}

TCANdataID const* TAppcanGroupOneselDialog::getRsltOfCANdataID() const
{
    // Returns null when nothing is selected.
    return static_cast<TCANdataID const*>(m_pLVAvail->selected());
}

QString TAppcanGroupOneselDialog::displayTextual(void const* item)
{
    return messageText(item);
}

void TAppcanGroupOneselDialog::accept()
{
    // The dialog stays open with an error until a message is selected.
    if (!getRsltOfCANdataID()) {
        showPlainError(tr("please select one item"), this);
        return;
    }
    TFlessDialog::accept();
}

} // namespace NS_CANDriver
