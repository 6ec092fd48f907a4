#pragma once

// The simulated adapters of the firmware tests: product 2, hardware type 2
// ("Merlask"), and where its flash keeps images, records and the
// reprogramming flag (the small layout); product 0x0102, hardware type 18
// ("PORVA", with a clock) and its large layout.

#include <cstdint>

namespace N_SimFlash {

constexpr std::uint16_t kProductId = 0x0002;
constexpr int kType = 2;
constexpr unsigned int kBootStart = 0x08000000;
constexpr unsigned int kBootRecord = 0x08007C00;
constexpr unsigned int kAppStart = 0x08008000;
constexpr unsigned int kAppRecord = 0x0801F800;
constexpr unsigned int kFlag = 0x0801FFF8;
constexpr unsigned int kMaxApp = 0x17800;
constexpr unsigned int kMaxBoot = 0x7C00;

constexpr std::uint16_t kLargeProductId = 0x0102;
constexpr int kLargeType = 18;
constexpr unsigned int kLargeBootRecord = 0x0800BC00;
constexpr unsigned int kLargeAppStart = 0x0800C000;
constexpr unsigned int kLargeAppRecord = 0x08030000;
constexpr unsigned int kLargeFlag = 0x080300FC;

} // namespace N_SimFlash
