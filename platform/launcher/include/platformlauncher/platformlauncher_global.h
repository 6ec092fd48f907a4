/*
 * Gives the launcher library's exported functions default visibility in the shared library.
 */
#pragma once

#define PLATFORMLAUNCHER_EXPORT __attribute__((visibility("default")))
