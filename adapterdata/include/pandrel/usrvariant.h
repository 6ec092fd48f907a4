#pragma once

// A user variant for the adapter: a 32-bit word and a 64-bit value that the
// adapter's user program interprets. A plain record copied by value.

#include <QMetaType>
#include <QtGlobal>

struct RUsrVariant
{
    quint32 word = 0;
    quint64 value = 0;
};

Q_DECLARE_METATYPE(RUsrVariant)
