/*
 * WISKETT_EXPORT exports symbols while WISKETT_LIBRARY is defined (building the library) and
 * imports them everywhere else.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(WISKETT_LIBRARY)
#define WISKETT_EXPORT Q_DECL_EXPORT
#else
#define WISKETT_EXPORT Q_DECL_IMPORT
#endif
