/*
 * Makes ORVASCO_EXPORT an export when ORVASCO_LIBRARY is defined, else an import.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ORVASCO_LIBRARY)
#define ORVASCO_EXPORT Q_DECL_EXPORT
#else
#define ORVASCO_EXPORT Q_DECL_IMPORT
#endif
