#pragma once

// The events that carry adapter records from the receive threads into the
// GUI thread. Each holds an independent copy of its record (byte payloads
// are implicitly shared, never copied), so the producer may reuse its own
// record at once. Receivers tell the events apart by their type alone; the
// communication core posts them at the lowest priority so that a burst of
// frames never starves user input.

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/flagdisplay.h>
#include <pandrel/pandrel_global.h>
#include <pandrel/usartpack.h>

#include <gvxclass/event.h>

#include <QVector>

namespace NS_Pandrel {

// Type numbers follow the framework's own events (1001 to 1006).
enum ERecordEventType {
    EVT_CAN_DATA = 1101,
    EVT_RST_DATA = 1102,
    EVT_OS_DATA = 1103,
    EVT_USART_RXPACK = 1104,
    EVT_BSCAN_BUSTRACING = 1105,
    // No record: the adapter was pulled out while reception ran (a plain
    // QEvent of this type).
    EVT_DEVICE_REMOVED = 1106,
};

// A plain record of two 64-bit values and a 32-bit one.
struct ROsData
{
    quint64 data1 = 0;
    quint64 data2 = 0;
    quint32 data3 = 0;
};

// A frame record: data frame, error frame, bus statistics or controller
// status alike. A receiver that drains its device in batches hands on all
// frames of one drain in one event: `record` is the first of them and
// `following` holds the rest, oldest first; a receiver of the event takes
// `record` and then every frame of `following`.
class PANDREL_EXPORT TEvtCANdata : public NS_GvxClass::TEvent
{
public:
    explicit TEvtCANdata(TBscanRawpack const& record);
    // `frames` must not be empty.
    explicit TEvtCANdata(QVector<TBscanRawpack> const& frames);
    ~TEvtCANdata() override;

    TBscanRawpack record;
    QVector<TBscanRawpack> following;
};

// A flag-display item.
class PANDREL_EXPORT TEvtRstData : public NS_GvxClass::TEvent
{
public:
    explicit TEvtRstData(RFlagDisplay const& record);
    ~TEvtRstData() override;

    RFlagDisplay record;
};

class PANDREL_EXPORT TEvtOsData : public NS_GvxClass::TEvent
{
public:
    explicit TEvtOsData(ROsData const& record);
    ~TEvtOsData() override;

    ROsData record;
};

// An assembled serial pack.
class PANDREL_EXPORT TEvtUsartRxpack : public NS_GvxClass::TEvent
{
public:
    explicit TEvtUsartRxpack(RUsartRxpack const& record);
    ~TEvtUsartRxpack() override;

    RUsartRxpack record;
};

// A bus-tracing set.
class PANDREL_EXPORT TEvtBscanBustracing : public NS_GvxClass::TEvent
{
public:
    explicit TEvtBscanBustracing(RBscanBustracingAll const& record);
    ~TEvtBscanBustracing() override;

    RBscanBustracingAll record;
};

} // namespace NS_Pandrel
