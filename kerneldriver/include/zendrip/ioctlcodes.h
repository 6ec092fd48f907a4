#pragma once

// The driver's interface to programs: I/O-control codes (device type 0x22,
// any access), the layouts of the ring read-outs and the device interface
// class. Multi-byte numbers are least significant byte first.

#include <cstdint>

namespace NS_Zendrip {

constexpr std::uint32_t IOCTL_SET_WRITE_TIMEOUT = 0x222000;   // in: 4 bytes, ms
constexpr std::uint32_t IOCTL_SET_READ_TIMEOUT = 0x222004;    // in: 4 bytes, ms
constexpr std::uint32_t IOCTL_ECHO = 0x222008;                // in and out of equal length
constexpr std::uint32_t IOCTL_SET_CANSERIAL_EVENT = 0x22200C; // in: 8 bytes, an event handle value or 0
constexpr std::uint32_t IOCTL_READ_CANSERIAL_RING = 0x222012; // out direct: the CAN ring read-out
constexpr std::uint32_t IOCTL_START_CANSERIAL = 0x222014;     // in: 1 byte, delivery on or off
constexpr std::uint32_t IOCTL_SET_RSTDATA_EVENT = 0x222018;   // in: 8 bytes, as above; owner only
constexpr std::uint32_t IOCTL_READ_RSTDATA_RING = 0x22201E;   // out direct: auxiliary read-out; owner only
constexpr std::uint32_t IOCTL_START_RSTDATA = 0x222020;       // in: 1 byte; owner only
constexpr std::uint32_t IOCTL_QUERY_OWNER = 0x222024;         // out: 1 byte, 1 for the owner

constexpr std::uint32_t RECORD_SIZE = 64;
constexpr std::uint32_t CANSERIAL_RING_RECORDS = 2048;
constexpr std::uint32_t RSTDATA_RING_RECORDS = 32;
// Read-outs: records from offset 0, the 32-bit lost count after the record
// area. The request's information is the number of records.
constexpr std::uint32_t CANSERIAL_LOST_OFFSET = CANSERIAL_RING_RECORDS * RECORD_SIZE; // 131072
constexpr std::uint32_t CANSERIAL_READOUT_MIN = CANSERIAL_LOST_OFFSET + 4;            // 131076
constexpr std::uint32_t RSTDATA_LOST_OFFSET = RSTDATA_RING_RECORDS * RECORD_SIZE;     // 2048
constexpr std::uint32_t RSTDATA_READOUT_MIN = RSTDATA_LOST_OFFSET + 4;                // 2052

// Device interface class {D0229F75-305A-4D7D-88EA-2A8F93D4C460}.
struct RInterfaceClass
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
constexpr RInterfaceClass DEVICE_INTERFACE_CLASS = {
    0xD0229F75, 0x305A, 0x4D7D, {0x88, 0xEA, 0x2A, 0x8F, 0x93, 0xD4, 0xC4, 0x60}};

} // namespace NS_Zendrip
