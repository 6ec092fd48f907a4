#pragma once

// Another node on a simulated board's bus: it hears every frame the host
// sends once the frame is on the bus, and may answer with frames of its own,
// each after a delay counted from the frame it heard. The board delivers the
// answers as received frames.

#include <wiskettsim/simboard.h>

#include <vector>

namespace NS_HardDriver {

class WISKETTSIM_EXPORT TSimBusNode
{
public:
    struct RAnswer
    {
        TSimBoard::RFrame frame;
        int delayMs = 0;
    };

    virtual ~TSimBusNode();

    // Called on the board's task thread, one frame after the other.
    virtual std::vector<RAnswer> hear(TSimBoard::RFrame const& frame) = 0;
};

} // namespace NS_HardDriver
