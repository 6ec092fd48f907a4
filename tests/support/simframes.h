#pragma once

// A frame for the simulated adapter to put on its bus (injected traffic, or
// a frame it reports as sent).

#include <wiskettsim/simboard.h>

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
