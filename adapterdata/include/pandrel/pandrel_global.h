/*
 * Exports the library's classes when it is built, and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PANDREL_LIBRARY)
#define PANDREL_EXPORT Q_DECL_EXPORT
#else
#define PANDREL_EXPORT Q_DECL_IMPORT
#endif
