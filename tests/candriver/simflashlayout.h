#pragma once

// The simulated adapter of the firmware tests: product 2, hardware type 2
// ("Merlask"), and where its flash keeps images, records and the
// reprogramming flag (the small layout).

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

} // namespace N_SimFlash
