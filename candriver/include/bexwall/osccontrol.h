#pragma once

// The real-time oscilloscope control: feeds an oscilloscope data model with
// values computed from received application messages. It owns the value
// items, their groups, one curve per item and each curve's value display,
// and samples in one of two trigger methods: on arrival (each message of a
// plotted key evaluates that key's items and stores one step with the
// message's time stamp) or by period (a timer evaluates every group on its
// last message and stores one step stamped with the time since sampling
// started, from a monotonic clock). It also offers the dialogs to pick
// items, to choose the trigger method and to edit an item, and keeps its
// settings and items as XML.
//
// The analyser derives its own control, tells it which database to pick
// from and whether the device runs, and forwards its observer calls to it.
// Loading bounds the stored item count by the items present and the timer
// interval to 20..5000 ms. GUI thread only.

#include <bexwall/apvdetail.h>
#include <bexwall/bexwall_global.h>

#include <gvxclass/oscmntdata.h>

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>

class QTimer;
class QWidget;

namespace NS_GvxClass {
class TOscData;
}

namespace NS_Pandrel {
class RBscanBusinfoChannel;
}

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_CANDriver {

class TPoolPhyvalDetail;

namespace N_OscRTVal {

// How a curve's values and origin read in the view.
class BEXWALL_EXPORT TOscValDisplay : public NS_GvxClass::N_OscilloView::TMntdataDisplay
{
public:
    // Not owned.
    explicit TOscValDisplay(TApvDetail const* item);

    // The enumeration entry of the value.
    QString getValueDescription(double value) const override;
    // The item's signal shows enumeration entries.
    bool hasValueDescription() const override;
    // "<id and marker>,CH=CAN<n>,<Rx|Tx>", or "bus can bus info" for the
    // bus-information identifiers.
    QString getObjectDescription() const override;

private:
    TApvDetail const* m_item;
};

class BEXWALL_EXPORT TOscControl : public QObject
{
    Q_OBJECT

public:
    // Trigger methods ("frsh").
    enum ETrigMethod : int {
        TRIG_ARRIVAL = 0,
        TRIG_PERIOD = 1,
    };

    // Runs the multiple-selection dialog of the database's signals, with a
    // channel per item, over `parent`; returns the chosen items (the caller
    // owns them), none when cancelled. The database editors install it.
    using FApvSelect = QList<TApvDetail*> (*)(TPoolPhyvalDetail const* database, QWidget* parent);
    static void setApvSelector(FApvSelect select);

    explicit TOscControl(QObject* parent = nullptr);
    ~TOscControl() override;

    // The database items are picked from.
    virtual TPoolPhyvalDetail const* getPoolPhyvalDetail() const = 0;
    // Whether frames are flowing.
    virtual bool isDevStarted() const = 0;

    // Takes the item: files it in its group and gives it a curve and a
    // value display.
    void appendApvDetail(TApvDetail* item);
    // The curve that already plots the item's signal: the same identifier,
    // channel, direction, mode and signal, whatever either curve is called;
    // null when none does.
    NS_GvxClass::N_OscilloView::RMntdata* findPlotted(TApvDetail const* item) const;
    // The message that names the curves a request left out because they
    // are plotted already.
    static QString alreadyPlottedText(QStringList const& titles);
    // Takes the item out of its group, deleting a group left empty; the
    // item is not deleted.
    void removeApvDetail(TApvDetail* item);
    // Drops the samples; curves and options stay.
    void clearPoints();

    // Reception starts and ends.
    void initRecv();
    void tmntRecv();
    void retvRecv(NS_Pandrel::TAppcanRawpack const& message);
    // Signals defined on the bus-information identifiers plot the summary
    // frame as a message.
    void notifyBscanBusinfo(NS_Pandrel::RBscanBusinfoChannel const& info, NS_Pandrel::TBscanRawpack const& received,
                            NS_Pandrel::TBscanRawpack const& summary);

    // The trigger hint of the data model's options.
    void frshTrigHint();
    // Adds the items chosen in the selector; a signal already plotted is
    // not added again, and one message over `parent` names those left out.
    void selectApvDetail(QWidget* parent);
    // The sampling dialog: method and period.
    void setupTrigMethod(QWidget* parent);

    // What the view may do to the curves; `context` is the control.
    static void handleOscAdd(void* context, QWidget* parent);
    static void handleOscDel(NS_GvxClass::N_OscilloView::RMntdata const* curve, void* context, QWidget* parent);
    static void handleOscEdit(NS_GvxClass::N_OscilloView::RMntdata* curve, void* context, QWidget* parent);

    // "option", "apv_list" and "osc_data" inside the caller's element.
    void save(NS_UTLib::TXmlWriter& writer) const;
    // Adds the stored items to those present.
    void load(NS_UTLib::TXmlLoader& loader);

    NS_GvxClass::TOscData* getOscData() const { return m_data; }
    TApvGroupHash const& groups() const { return m_groups; }
    int getTrigMethod() const { return m_trigMethod; }
    int getInterval() const;

    // The item a curve shows.
    static TApvDetail* itemOf(NS_GvxClass::N_OscilloView::RMntdata const* curve)
    {
        return static_cast<TApvDetail*>(curve->userObject);
    }

public slots:
    void slotTimeout();

private:
    void restartPeriod();

    NS_GvxClass::TOscData* m_data;
    TApvGroupHash m_groups;
    QTimer* m_timer;
    QElapsedTimer m_elapsed;
    int m_trigMethod = TRIG_ARRIVAL;
};

} // namespace N_OscRTVal
} // namespace NS_CANDriver
