/*
 * Drives a live oscilloscope of CAN signal values. Each plotted TApvDetail is joined to a curve in
 * the TOscData, whose userObject points back to it, and to a TApvGroup in m_groups found by its
 * key. retvRecv hands each received message to its group. With arrival triggering, that group is
 * evaluated and the data forwarded at once; with period triggering, every group is evaluated on
 * each timer tick. The view calls the static handlers, with this object as context, to add, delete
 * and edit curves, while save and load keep the trigger settings, the items and the view options.
 */
#include <bexwall/osccontrol.h>

#include <bexwall/candataid.h>
#include <bexwall/cfgdata.h>

#include <gvxclass/application.h>
#include <gvxclass/oscdata.h>
#include <gvxclass/userdialog.h>
#include <pandrel/bscaninfo.h>
#include <quillon/msgbox.h>
#include <quillon/regexp.h>
#include <quillon/textdisplay.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>
#include <QTimer>

namespace NS_CANDriver {
namespace N_OscRTVal {

using NS_GvxClass::N_OscilloView::RMntdata;

namespace {

// Intervals are in milliseconds; kMinInterval and kMaxInterval bound both the dialog and loaded
// settings.
constexpr int kDefaultInterval = 100;
constexpr int kMinInterval = 20;
constexpr int kMaxInterval = 5000;
// The highest real CAN identifier; above it lie the bus-information ones.
constexpr unsigned int kMaxCANid = 0x1FFFFFFFu;

// One selector shared by every TOscControl; while it is null, selectApvDetail does nothing.
TOscControl::FApvSelect g_select = nullptr;

QString trControl(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::N_OscRTVal::TOscControl", text);
}

QString trDisplay(char const* text)
{
    return QCoreApplication::translate("TOscValDisplay", text);
}

// A channel as the edit dialog offers it.
QString channelText(int channel)
{
    // Channels are stored from zero and shown from one, so channel 0 reads as CAN 1.
    return trControl("CAN %1").arg(channel + 1);
}

// What an item plots (its key, mode and signal) as its stored form under
// the given name, so that a curve renamed since is still its signal.
QByteArray signalForm(TApvDetail const& item, QString const& name)
{
    // The copy is renamed so the name drops out of the comparison, and the caller's item stays
    // untouched.
    TApvDetail copy(item);
    copy.setName(name);
    NS_UTLib::TXmlWriter writer(QStringLiteral("apv"));
    copy.save(writer, QStringLiteral("item"));
    QByteArray form;
    writer.save(form);
    return form;
}

} // namespace

// ---------------------------------------------------------------- display

TOscValDisplay::TOscValDisplay(TApvDetail const* item)
    : m_item(item)
{
}

QString TOscValDisplay::getValueDescription(double value) const
{
    // Only an enumeration text display yields a description; any other display gives an empty
    // string.
    auto const* display = dynamic_cast<NS_UTLib::TTextDisplay_enum const*>(m_item->getTextDisplay());
    return display ? display->dispText(value) : QString();
}

bool TOscValDisplay::hasValueDescription() const
{
    NS_UTLib::TTextDisplay const* display = m_item->getTextDisplay();
    return display && display->getDispType() == 3;
}

QString TOscValDisplay::getObjectDescription() const
{
    // Identifiers above kMaxCANid carry bus information, not a frame, so no channel or direction
    // is shown for them.
    if (m_item->getCANid() > kMaxCANid)
        return trDisplay("bus can bus info");
    return QStringLiteral("%1,CH=CAN%2,%3")
        .arg(m_item->getHintTextual(false))
        .arg(m_item->getChannel() + 1)
        .arg(m_item->getDrct() != NS_Pandrel::CANMSG_DRCT_RX ? trDisplay("Tx") : trDisplay("Rx"));
}

// ---------------------------------------------------------------- control

void TOscControl::setApvSelector(FApvSelect select)
{
    g_select = select;
}

TOscControl::TOscControl(QObject* parent)
    : QObject(parent)
    , m_data(new NS_GvxClass::TOscData(65530, false))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(kDefaultInterval);
    connect(m_timer, &QTimer::timeout, this, &TOscControl::slotTimeout);
    // The hint is set at once, so the view shows the default trigger method before any dialog or
    // load.
    frshTrigHint();
}

TOscControl::~TOscControl()
{
    m_timer->stop();
    // Each curve's item and its value display are deleted here, before the data that lists the
    // curves is deleted.
    for (RMntdata* curve : m_data->curves()) {
        if (TApvDetail* item = itemOf(curve)) {
            delete item->getValDisplay();
            delete item;
        }
    }
    delete m_data;
    // The same group may sit under several keys, so each group is collected once and deleted only
    // once.
    TApvGroupHash const groups = m_groups;
    QList<TApvGroup*> distinct;
    for (TApvGroup* group : groups) {
        if (!distinct.contains(group))
            distinct.append(group);
    }
    qDeleteAll(distinct);
}

int TOscControl::getInterval() const
{
    return m_timer->interval();
}

void TOscControl::appendApvDetail(TApvDetail* item)
{
    // Joins the item to the group for its key in m_groups, or creates one; removeApvDetail undoes
    // this.
    item->setupApvGroup(m_groups);
    RMntdata* curve = m_data->append(item->getName(), item->getMin(), item->getMax());
    curve->channel = channelText(item->getChannel());
    curve->color = NS_GvxClass::TApplication::unifyColorOfForeground();
    item->setMntVal(curve);
    curve->userObject = item;
    auto* display = new TOscValDisplay(item);
    item->setValDisplay(display);
    // Every item holds its display so the display can be deleted with the item, but only items
    // marked to take values show it on the curve.
    if (item->isTakeval())
        curve->display = display;
    // The views name the curve by its channel too, set only now.
    m_data->update(curve);
}

RMntdata* TOscControl::findPlotted(TApvDetail const* item) const
{
    // Both forms carry the searched item's name, so a curve matches whenever key, mode and signal
    // agree, whatever it is called.
    QByteArray const wanted = signalForm(*item, item->getName());
    for (RMntdata* curve : m_data->curves()) {
        TApvDetail const* plotted = itemOf(curve);
        if (plotted && signalForm(*plotted, item->getName()) == wanted)
            return curve;
    }
    return nullptr;
}

void TOscControl::removeApvDetail(TApvDetail* item)
{
    TApvGroup* group = item->getApvGroup();
    if (!group)
        return;
    group->remove(item);
    item->setApvGroup(nullptr);
    // A group that still holds other items stays; when the last item leaves, every key mapping to
    // the group is erased before the group is deleted.
    if (!group->isEmpty())
        return;
    for (auto it = m_groups.begin(); it != m_groups.end();) {
        if (it.value() == group)
            it = m_groups.erase(it);
        else
            ++it;
    }
    delete group;
}

void TOscControl::clearPoints()
{
    m_data->clearPointOnly();
}

void TOscControl::initRecv()
{
    for (TApvGroup* group : qAsConst(m_groups))
        group->initialToDefault();
    m_data->start();
    // Arrival triggering needs no timer; period triggering restarts both the timer and the clock
    // that times its samples.
    if (m_trigMethod == TRIG_PERIOD)
        restartPeriod();
}

void TOscControl::tmntRecv()
{
    m_data->stop();
    m_timer->stop();
}

void TOscControl::retvRecv(NS_Pandrel::TAppcanRawpack const& message)
{
    if (!isDevStarted())
        return;
    TApvGroup* group = m_groups.value(TCANdataID::formatCANidWithDrctAndChannelAndType(message), nullptr);
    if (!group)
        return;
    // Every message updates its group, but only arrival triggering evaluates the group and
    // advances the plot, using the message's timestamp.
    group->notifyApppackFound(message);
    if (m_trigMethod == TRIG_ARRIVAL) {
        group->eval();
        m_data->forward(message.timestamp);
    }
}

void TOscControl::notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const&, NS_Pandrel::TBscanRawpack const&,
                                     NS_Pandrel::TBscanRawpack const& summary)
{
    // Bus information takes the same path as a frame, in the form of its summary packet.
    retvRecv(NS_Pandrel::TAppcanRawpack(summary));
}

void TOscControl::slotTimeout()
{
    if (!isDevStarted() || m_trigMethod != TRIG_PERIOD)
        return;
    for (TApvGroup* group : qAsConst(m_groups))
        group->eval();
    // Milliseconds elapsed since restartPeriod are multiplied by 1000 before forwarding, so 250 ms
    // becomes 250000.
    m_data->forward(static_cast<unsigned long long>(m_elapsed.elapsed()) * 1000ULL);
}

void TOscControl::frshTrigHint()
{
    // The period is shown in seconds: an interval of 100 ms reads as 0.1.
    m_data->option()->trigHint = m_trigMethod == TRIG_PERIOD
                                     ? trControl("On Period(%1) sec").arg(m_timer->interval() / 1000.0, 0, 'g', -1)
                                     : trControl("On CANdata Arrive(sec)");
}

void TOscControl::selectApvDetail(QWidget* parent)
{
    if (!g_select)
        return;
    QList<TApvDetail*> const chosen = g_select(getPoolPhyvalDetail(), parent);
    QStringList plotted;
    for (TApvDetail* item : chosen) {
        // An item that is already plotted is deleted, and its curve title is collected, so one
        // message lists every duplicate.
        if (RMntdata const* curve = findPlotted(item)) {
            plotted << m_data->curveTitle(curve);
            delete item;
            continue;
        }
        appendApvDetail(item);
    }
    // Skipped when no message box instance exists.
    if (!plotted.isEmpty() && NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showInfMsg(alreadyPlottedText(plotted), parent);
}

QString TOscControl::alreadyPlottedText(QStringList const& titles)
{
    return trControl("Already plotted, not added again: %1").arg(titles.join(QStringLiteral(", ")));
}

void TOscControl::restartPeriod()
{
    m_timer->start();
    m_elapsed.start();
}

void TOscControl::setupTrigMethod(QWidget* parent)
{
    using NS_GvxClass::TUserDialog;
    TUserDialog dialog(parent, trControl("sampling setting"));
    TUserDialog::TDoselFactor const period(TRIG_PERIOD, trControl("period samping"));
    TUserDialog::TDoselFactor const arrival(TRIG_ARRIVAL, trControl("when can data arriving"));
    TUserDialog::RDoselDataEx method(quint64(m_trigMethod), {period, arrival}, false);
    TUserDialog::RIntData interval(m_timer->interval(), kMinInterval, kMaxInterval, QString());
    dialog.insert(&method, trControl("sampling method"));
    dialog.insert(&interval, trControl("samping period(ms,vaild when period method)"));
    // Only a dialog result of 1 applies the settings.
    if (dialog.exec() != 1)
        return;
    int const chosen = int(dialog.getInput(0, TUserDialog::INP_DOSEL_EX).toULongLong());
    m_timer->stop();
    // The timer is stopped and the new interval clamped first, so any restart below uses the new
    // interval.
    m_timer->setInterval(qBound(kMinInterval, dialog.getInput(0, TUserDialog::INP_INT).toInt(), kMaxInterval));
    // A new method clears the points taken under the old one; keeping period triggering still
    // restarts, so a changed interval takes effect.
    if (chosen != m_trigMethod) {
        m_data->clearPointOnly();
        m_trigMethod = chosen;
        frshTrigHint();
        if (m_trigMethod == TRIG_PERIOD)
            restartPeriod();
    } else if (m_trigMethod == TRIG_PERIOD) {
        restartPeriod();
    }
}

void TOscControl::handleOscAdd(void* context, QWidget* parent)
{
    static_cast<TOscControl*>(context)->selectApvDetail(parent);
}

void TOscControl::handleOscDel(RMntdata const* curve, void* context, QWidget*)
{
    auto* control = static_cast<TOscControl*>(context);
    if (TApvDetail* item = itemOf(curve)) {
        control->removeApvDetail(item);
        delete item->getValDisplay();
        delete item;
    }
    // The curve is removed even when it has no item.
    control->m_data->remove(const_cast<RMntdata*>(curve));
}

void TOscControl::handleOscEdit(RMntdata* curve, void* context, QWidget* parent)
{
    using NS_GvxClass::TUserDialog;
    auto* control = static_cast<TOscControl*>(context);
    TApvDetail* item = itemOf(curve);
    if (!item)
        return;
    TUserDialog dialog(parent, trControl("monitor item edit,(can not resotre after edit)"));
    TUserDialog::RRegData name(item->getName(), NS_UTLib::RRegExp::REG_ANY_NOT_EMPTY(), QString());
    QStringList channels;
    int const channelCount = RCfgData::APP_COUNT_BSCAN();
    for (int i = 0; i < channelCount; ++i)
        channels << channelText(i);
    TUserDialog::RSelData channel(item->getChannel(), channels, false);
    bool const sent = item->getDrct() != NS_Pandrel::CANMSG_DRCT_RX;
    TUserDialog::RSelData drct(sent ? 1 : 0, {trControl("Rx"), trControl("Tx")}, false);
    TUserDialog::RSelData info(0,
                               {trControl("ID= %1,BY_P= %2,BI_P= %3,BI_L= %4")
                                    .arg(item->getHintTextual(false))
                                    .arg(item->getBytePos())
                                    .arg(item->getBitPos())
                                    .arg(item->getLen())},
                               true);
    dialog.insert(&name, trControl("item name"));
    dialog.insert(&channel, trControl("CAN Channel"));
    dialog.insert(&drct, trControl("drct"));
    dialog.insert(&info, trControl("other info"));
    if (dialog.exec() != 1)
        return;
    int const newChannel = dialog.getInput(0, TUserDialog::INP_SEL).toInt();
    auto const newDrct =
        dialog.getInput(1, TUserDialog::INP_SEL).toInt() != 0 ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
    // The item leaves its group before its channel and direction change, and then joins the group
    // for its new key.
    if (newChannel != item->getChannel() || newDrct != item->getDrct()) {
        // The curve's old points belong to the other key.
        control->removeApvDetail(item);
        item->setChannel(newChannel);
        curve->channel = channelText(newChannel);
        item->setDrct(newDrct);
        item->setupApvGroup(control->m_groups);
        curve->discard(0);
    }
    // The name is applied whether or not the key changed.
    item->setName(dialog.getInput(0, TUserDialog::INP_REG).toString());
    curve->name = item->getName();
    control->m_data->update(curve);
}

void TOscControl::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(QStringLiteral("option"));
    writer.setAttr(QStringLiteral("frsh"), m_trigMethod);
    writer.setAttr(QStringLiteral("interval"), m_timer->interval());
    writer.exit();
    writer.entry(QStringLiteral("apv_list"));
    QList<RMntdata*> const& curves = m_data->curves();
    // The count covers every curve, but only curves with an item write an entry, each under its
    // curve's index.
    writer.setAttr(QStringLiteral("count"), curves.size());
    for (int i = 0; i < curves.size(); ++i) {
        if (TApvDetail const* item = itemOf(curves.at(i)))
            item->save(writer, i);
    }
    writer.exit();
    writer.entry(QStringLiteral("osc_data"));
    m_data->saveOptionOnly(writer);
    writer.exit();
}

void TOscControl::load(NS_UTLib::TXmlLoader& loader)
{
    if (loader.entry(QStringLiteral("option"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        // Any nonzero frsh, and a missing one, select period triggering.
        m_trigMethod =
            loader.getAttr(QStringLiteral("frsh"), QStringLiteral("1")).toInt() != 0 ? TRIG_PERIOD : TRIG_ARRIVAL;
        // An interval the dialog would not accept (0 would spin the GUI
        // thread) is brought into its range.
        int const interval = loader.getAttr(QStringLiteral("interval"), QString::number(kDefaultInterval)).toInt();
        m_timer->setInterval(qBound(kMinInterval, interval, kMaxInterval));
        loader.exit();
    }
    if (loader.entry(QStringLiteral("apv_list"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        int const count = loader.getListCount(QStringLiteral("count"));
        for (int i = 0; i < count; ++i) {
            // Items made here pass to appendApvDetail; from then on the destructor or handleOscDel
            // deletes them.
            auto* item = new TApvDetail;
            item->load(loader, i);
            appendApvDetail(item);
        }
        loader.exit();
    }
    if (loader.entry(QStringLiteral("osc_data"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        m_data->initOptionOnly(loader, true);
        loader.exit();
    }
    // Refreshed after the whole load, so the hint shows the loaded method and interval.
    frshTrigHint();
}

} // namespace N_OscRTVal
} // namespace NS_CANDriver
