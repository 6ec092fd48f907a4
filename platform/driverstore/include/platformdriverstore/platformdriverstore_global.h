/*
 * Marks the driver store's exported functions as visible outside the shared library.
 */
#pragma once

#define PLATFORMDRIVERSTORE_EXPORT __attribute__((visibility("default")))
