/*
 * Exports the marked symbols when building the library and imports them everywhere else.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(BEXWALL_LIBRARY)
#define BEXWALL_EXPORT Q_DECL_EXPORT
#else
#define BEXWALL_EXPORT Q_DECL_IMPORT
#endif
