/*
 * Builds a view whose add, delete and edit actions call the given control's handlers, starting
 * from that control's data.
 */
#include <bexwall/lumacet.h>

#include <bexwall/osccontrol.h>

namespace NS_CANDriver {
namespace N_OscRTVal {

TLumacet::TLumacet(TOscControl* control, QWidget* parent)
    : TOscilloViewRTWorking(parent)
    , m_add{&TOscControl::handleOscAdd, control}
    , m_del{&TOscControl::handleOscDel, control}
    , m_edit{&TOscControl::handleOscEdit, control}
{
    initOscData(control->getOscData());
}

} // namespace N_OscRTVal
} // namespace NS_CANDriver
