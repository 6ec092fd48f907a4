#pragma once

// A small emissions ECU on a simulated bus, for trying diagnostic requests
// end to end. Transport as ISO 15765-2 on classic CAN (single, first,
// consecutive and flow-control frames, every frame 8 bytes), addressing as
// SAE J1979: physical requests to 0x7E0 answered from 0x7E8, or to
// 0x18DA<ecu>F1 answered from 0x18DAF1<ecu>; functional requests to 0x7DF
// and 0x18DB33F1.
//
// What it answers:
// - 0x01 current data: for one to six PIDs the supported ones with their
//   data; none supported, no answer. PID 0x00 reads BE 1F A8 13.
// - 0x03 stored trouble codes: one code, P0133.
// - 0x04 clear trouble codes: "response pending" (0x7F 04 78) at once, the
//   positive answer after pendingMs.
// - 0x09 vehicle information: PID 0x00 (only 0x02 supported) and 0x02, the
//   17-character VIN in one item (a 20-byte answer).
// - 0x22 read data by identifier: it has no identifiers, 0x7F 22 31.
// - Any other service: 0x7F <sid> 11.
// Negative answers 0x11, 0x12 and 0x31 are not sent to functional requests.

#include <wiskettsim/simbusnode.h>

#include <cstdint>
#include <string>

namespace NS_HardDriver {

class WISKETTSIM_EXPORT TSimObdEcu : public TSimBusNode
{
public:
    struct RConfig
    {
        int channel = 0;
        std::uint8_t address = 0x00; // the ECU's address in 29-bit identifiers
        int pendingMs = 300;
        // What its flow control asks of a tester that sends a long request.
        std::uint8_t blockSize = 0;
        std::uint8_t separationTime = 0;
        std::string vin = "WSK0BD2SIM1234567";
    };

    TSimObdEcu();
    explicit TSimObdEcu(RConfig const& config);
    ~TSimObdEcu() override;

    std::vector<RAnswer> hear(TSimBoard::RFrame const& frame) override;

    struct RRequest
    {
        bool functional;
        bool extended;
        TSimBoard::Bytes bytes; // service id first
    };
    // The whole requests it took, in order.
    std::vector<RRequest> requests() const;

    static constexpr std::uint32_t FunctionalStd = 0x7DF;
    static constexpr std::uint32_t PhysicalStd = 0x7E0;
    static constexpr std::uint32_t ResponseStd = 0x7E8;
    static constexpr std::uint32_t FunctionalExt = 0x18DB33F1;

    std::uint32_t physicalExt() const;
    std::uint32_t responseExt() const;

private:
    struct RPrvt;
    RPrvt* m_prvt;
};

} // namespace NS_HardDriver
