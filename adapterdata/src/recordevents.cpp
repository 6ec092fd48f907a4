/*
 * Wraps each kind of captured record in an event that carries a copy of it, tagged with the event
 * type for that kind.
 */
#include <pandrel/recordevents.h>

namespace NS_Pandrel {

TEvtCANdata::TEvtCANdata(TBscanRawpack const& record)
    : TEvent(EVT_CAN_DATA)
    , record(record)
{
}

// The first frame becomes the record and the rest go to following. frames must hold at least one
// element, because constFirst needs one.
TEvtCANdata::TEvtCANdata(QVector<TBscanRawpack> const& frames)
    : TEvent(EVT_CAN_DATA)
    , record(frames.constFirst())
    , following(frames.mid(1))
{
}

TEvtCANdata::~TEvtCANdata() = default;

TEvtRstData::TEvtRstData(RFlagDisplay const& record)
    : TEvent(EVT_RST_DATA)
    , record(record)
{
}

TEvtRstData::~TEvtRstData() = default;

TEvtOsData::TEvtOsData(ROsData const& record)
    : TEvent(EVT_OS_DATA)
    , record(record)
{
}

TEvtOsData::~TEvtOsData() = default;

TEvtUsartRxpack::TEvtUsartRxpack(RUsartRxpack const& record)
    : TEvent(EVT_USART_RXPACK)
    , record(record)
{
}

TEvtUsartRxpack::~TEvtUsartRxpack() = default;

TEvtBscanBustracing::TEvtBscanBustracing(RBscanBustracingAll const& record)
    : TEvent(EVT_BSCAN_BUSTRACING)
    , record(record)
{
}

TEvtBscanBustracing::~TEvtBscanBustracing() = default;

} // namespace NS_Pandrel
