#pragma once

// One flag-display item of the adapter's auxiliary records: a 16-bit item
// header (bits 11 to 14 hold the base-2 logarithm of the item's size)
// followed by the item's value bytes. The device protocol library fills it
// and hands it on; the adapter data library only carries it (record event
// 1102). Kept as a plain header so that both libraries can use the type
// without one linking the other for it.

#include <QMetaType>
#include <QtGlobal>

struct RFlagDisplay
{
    quint16 header = 0;
    quint8 value[8] = {};
};

Q_DECLARE_METATYPE(RFlagDisplay)
