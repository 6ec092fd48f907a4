#pragma once

// A user variant: a 32-bit word and a 64-bit value that a program sends to
// the adapter as they are. A plain record, copied by value; kept as a plain
// header so that every library on the transmit road can carry it.

#include <QMetaType>
#include <QtGlobal>

struct RUsrVariant
{
    quint32 word = 0;
    quint64 value = 0;
};

Q_DECLARE_METATYPE(RUsrVariant)
