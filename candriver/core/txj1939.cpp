#include <bexwall/txj1939.h>

#include <bexwall/commng.h>
#include <bexwall/trsmsg.h>

#include <pandrel/appcanrawpack.h>

namespace NS_CANDriver {

TTxj1939::TTxj1939(TComMng* manager)
    : m_manager(manager)
{
}

TTxj1939::~TTxj1939() = default;

void TTxj1939::start()
{
    m_started = true;
}

void TTxj1939::stop()
{
    m_started = false;
}

void TTxj1939::dataArrived(NS_Pandrel::TBscanRawpack const&)
{
}

void TTxj1939::append(NS_Pandrel::TAppcanRawpack const& message, NS_Pandrel::TAppcanProperty_j1939tx const&)
{
    m_manager->transmit(RTrsMsg(message));
}

} // namespace NS_CANDriver
