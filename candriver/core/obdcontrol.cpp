#include <bexwall/obdcontrol.h>

#include <pandrel/kwpobd.h>

namespace NS_CANDriver {

TObdControl::TObdControl(TCANTransmitter* transmitter)
    : m_transmitter(transmitter)
{
}

TObdControl::~TObdControl() = default;

void TObdControl::start()
{
    m_started = true;
}

void TObdControl::stop()
{
    m_started = false;
}

void TObdControl::dataArrived(NS_Pandrel::TBscanRawpack const&)
{
}

void TObdControl::append(NS_Pandrel::RObdApppack const& request, NS_Pandrel::TObdListener* listener)
{
    if (!listener)
        return;
    NS_Pandrel::RObdApppack const unanswered(request, QByteArray());
    listener->notifyObdFinished(NoResponse, &unanswered);
}

} // namespace NS_CANDriver
