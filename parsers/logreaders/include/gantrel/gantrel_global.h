/*
 * Sets GANTREL_EXPORT to export the library's classes when GANTREL_LIBRARY is defined, and to
 * import them everywhere else.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(GANTREL_LIBRARY)
#define GANTREL_EXPORT Q_DECL_EXPORT
#else
#define GANTREL_EXPORT Q_DECL_IMPORT
#endif
