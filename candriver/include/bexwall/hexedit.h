#pragma once

// Text helpers of hexadecimal data entry: line-edit input masks of hex digit
// pairs separated by "_", and conversions between hex text and bytes.

#include <bexwall/bexwall_global.h>

#include <QByteArray>
#include <QString>

namespace NS_CANDriver {

class BEXWALL_EXPORT RHexEdit
{
public:
    // `digits` hex digits in pairs "HH" joined by "_"; an odd count puts a
    // single "H" first (5 gives "H_HH_HH"). No digits give an empty mask.
    static QString getInputMask(int digits);
    static QByteArray text2Bytes(QString const& text);
    // Upper-case digits without separator.
    static QString bytes2Text(QByteArray const& bytes);
    // The text cut into two-character groups from its start, joined by "_"
    // ("1A2B3" gives "1A_2B_3").
    static QString fmtTextData(QString const& text);
};

} // namespace NS_CANDriver
