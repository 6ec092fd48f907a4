/*
 * Implements the trace's display methods. ofDispType maps a stored type to one shared constant
 * instance, printHead writes the head lines from the view's key table, and isDisplay filters each
 * frame. The channel variants share printHead and isDisplay and differ only in isChannelDisplay.
 */
#include "views/dataflowdisp.h"

#include "views/dataflowline.h"
#include "views/dataflowoption.h"
#include "views/dataflowview.h"

#include <bexwall/canidkey.h>
#include <pandrel/bscanrawpack.h>
#include <quillon/color.h>

#include <QCoreApplication>

namespace NS_Brastel {
namespace N_DataFlow {

namespace {

// The head texts keep the context they were first translated in.
constexpr char const* HeadContext = "NS_TessnikCAN::TCANdataFlowPage";

} // namespace

TDispMethod::~TDispMethod() = default;

TDispMethod const* TDispMethod::ofDispType(int dispType)
{
    // For example a stored 3 yields the all-channel method, while 0 or an unknown value such as 7
    // yields TDM_normal.
    switch (dispType) {
    case 1: return TDM_plus_channel_0::getInst();
    case 2: return TDM_plus_channel_1::getInst();
    case 3: return TDM_plus_channel_all::getInst();
    default: return TDM_normal::getInst();
    }
}

TDM_normal const* TDM_normal::getInst()
{
    // A function-local static, built once on the first call and shared by every caller.
    static TDM_normal const inst;
    return &inst;
}

void TDM_normal::printHead(TDataFlowViewdisplay* view) const
{
    int number = 0;
    RDataFlowOption::TIdTable const& ids = view->option()->ids;
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
        if (it.value().valid)
            view->appendLine(monitorIdLine(true, ++number, it.key()), it.value().color);
    }
    // With no monitored key this method prints no frame at all, so three red warning lines say so.
    if (number == 0) {
        QString const warning = QCoreApplication::translate(
            HeadContext, "!!! NO CAN ID SETTED,SO NO DATA WILL BE SHOW,please do setting by menu !!!");
        for (int i = 0; i < 3; ++i)
            view->appendLine(warning, NS_UTLib::TColor::s_red);
    }
}

bool TDM_normal::isDisplay(bool found, bool valid, NS_Pandrel::TBscanRawpack const&, TDataFlowViewdisplay const*) const
{
    // The frame itself is not looked at: only monitored keys pass.
    return found && valid;
}

void TDM_plus_channel::printHead(TDataFlowViewdisplay* view) const
{
    int number = 0;
    RDataFlowOption::TIdTable const& ids = view->option()->ids;
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
        if (it.value().valid) {
            view->appendLine(monitorIdLine(true, ++number, it.key()), it.value().color);
        } else if (isChannelDisplay(int(it.key() >> NS_CANDriver::CANKEY_CHANNEL_SHIFT))) {
            view->appendLine(monitorIdLine(false, ++number, it.key()), it.value().color);
        }
    }
    // One red line for each displayed channel, so the all-channel method ends with two.
    for (int channel = 0; channel < 2; ++channel) {
        if (isChannelDisplay(channel))
            view->appendLine(
                QCoreApplication::translate(HeadContext, "display setting data and channel %1 data").arg(channel + 1),
                NS_UTLib::TColor::s_red);
    }
}

bool TDM_plus_channel::isDisplay(bool found, bool valid, NS_Pandrel::TBscanRawpack const& frame,
                                 TDataFlowViewdisplay const*) const
{
    // A named key follows its monitor flag whatever its channel; a key not in the table follows
    // the frame's channel.
    return found ? valid : isChannelDisplay(frame.channel);
}

TDM_plus_channel_0 const* TDM_plus_channel_0::getInst()
{
    static TDM_plus_channel_0 const inst;
    return &inst;
}

TDM_plus_channel_1 const* TDM_plus_channel_1::getInst()
{
    static TDM_plus_channel_1 const inst;
    return &inst;
}

TDM_plus_channel_all const* TDM_plus_channel_all::getInst()
{
    static TDM_plus_channel_all const inst;
    return &inst;
}

} // namespace N_DataFlow
} // namespace NS_Brastel
