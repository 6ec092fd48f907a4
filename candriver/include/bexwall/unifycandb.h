#pragma once

// The question the J1939 receiver asks a database: the parameter group of a
// reassembled transfer. The unit is shared: a holder keeps it alive after
// the database drops or reloads its own copy.

#include <bexwall/bexwall_global.h>

#include <memory>

namespace NS_CANDriver {

namespace N_j1939 {
class TPDUnit;
}

class BEXWALL_EXPORT TUnifyCANdbControl
{
public:
    virtual ~TUnifyCANdbControl();
    // `pgn` and the transport frame's identifier (priority, source and, for
    // PDU1, destination); null when nothing describes it.
    virtual std::shared_ptr<N_j1939::TPDUnit> unifyFindPDUnitByPGNAndMulpackID(unsigned int pgn,
                                                                               unsigned int mulpackId) const = 0;
};

} // namespace NS_CANDriver
