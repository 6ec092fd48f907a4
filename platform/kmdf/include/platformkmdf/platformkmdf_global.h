#pragma once

// Exported symbols keep default visibility on both sides.
#define PLATFORMKMDF_EXPORT __attribute__((visibility("default")))
