#pragma once

// A frame for the simulated adapter to put on its bus (injected traffic, or
// a frame it reports as sent), and a channel's bus-statistics record as the
// adapter reports it.

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <wiskettsim/simboard.h>

#include <QByteArray>

#include <cstdint>
#include <utility>

inline NS_HardDriver::TSimBoard::RFrame simFrame(std::uint32_t id, int channel, NS_HardDriver::TSimBoard::Bytes data,
                                                 bool extended = false, bool transmitted = false)
{
    NS_HardDriver::TSimBoard::RFrame frame;
    frame.id = id;
    frame.channel = channel;
    frame.extended = extended;
    frame.transmitted = transmitted;
    frame.data = std::move(data);
    return frame;
}

inline NS_HardDriver::TSimBoard::RFrame statisticsFrame(int channel, int srx, int stx, int err, int load)
{
    NS_Pandrel::RBscanBusinfoChannel info;
    info.channel = channel;
    info.srx = srx;
    info.stx = stx;
    info.err = err;
    info.load = load;
    NS_Pandrel::TBscanRawpack const packed(info, NS_Pandrel::BUSINFO_FORMAT_PACKED);
    QByteArray const bytes = packed.getData().toByteArray();
    NS_HardDriver::TSimBoard::Bytes data(bytes.begin(), bytes.end());
    data.resize(8);
    return simFrame(packed.id, channel, data);
}
