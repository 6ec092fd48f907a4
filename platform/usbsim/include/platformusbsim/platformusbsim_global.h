#pragma once

// Exported symbols keep default visibility on both sides, so that classes
// with virtual functions have one identity across the shared libraries.
#define PLATFORMUSBSIM_EXPORT __attribute__((visibility("default")))
