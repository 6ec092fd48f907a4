/*
 * NUVARIX_EXPORT exports symbols when NUVARIX_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(NUVARIX_LIBRARY)
#define NUVARIX_EXPORT Q_DECL_EXPORT
#else
#define NUVARIX_EXPORT Q_DECL_IMPORT
#endif
