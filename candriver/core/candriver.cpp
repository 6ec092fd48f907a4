/*
 * Supplies the base driver's default behaviour: no failure reason, a stored configuration, empty
 * hooks for time ticks and debug frames, and the translation of an application CAN timing record
 * into the device record.
 */
#include <bexwall/candriver.h>

#include <pandrel/bscandevcfg.h>

namespace NS_CANDriver {

TCANDriver::TCANDriver() = default;

TCANDriver::~TCANDriver() = default;

QString TCANDriver::failureReason() const
{
    return QString();
}

void TCANDriver::setCfgParameter(RCfgData const& cfg)
{
    m_cfg = cfg;
}

void TCANDriver::timeTickElapsed(RDbgCANdata*) {}

void TCANDriver::dbgTrst(NS_Pandrel::TBscanRawpack const&) {}

void TCANDriver::convertBscanOption(NS_Pandrel::RBscanConfig& out, RBscanConfig const& in, int channel)
{
    // Uses the profile of the running application.
    convertBscanOption(out, in, channel, RAppProfile::current());
}

void TCANDriver::convertBscanOption(NS_Pandrel::RBscanConfig& out, RBscanConfig const& in, int channel,
                                    RAppProfile const& profile)
{
    using Device = NS_Pandrel::RBscanConfig;
    out.baudrate = in.baudrate;
    out.tseg1 = in.tseg1;
    out.tseg2 = in.tseg2;
    out.swj = in.swj;
    // Narrowed to the 16-bit device field.
    out.brp = static_cast<quint16>(in.brp);
    quint8 flags = 0;
    if (in.mark_ack)
        flags |= Device::OPTION_MARK_ACK;
    if (in.roll_back)
        flags |= Device::OPTION_ROLL_BACK;
    if (in.auto_rec_busoff)
        flags |= Device::OPTION_AUTO_REC_BUSOFF;
    if (in.actv_tres)
        flags |= Device::OPTION_ACTV_TRES;
    // The low-speed bit is set only when the profile permits it on this channel and hilospd is 1.
    // For example, kind 1 allows it on channel 0 only.
    if (RCfgData::BE_VALID_APP_BSCAN_LOSPEED(channel, profile) && in.hilospd == 1)
        flags |= Device::OPTION_LOW_SPEED;
    out.option = flags;
}

} // namespace NS_CANDriver
