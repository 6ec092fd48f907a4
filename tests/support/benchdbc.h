#pragma once

// A generated DBC text of `count` 8-byte messages in four kinds, cycling:
//   0  Intel: unsigned scaled with offset, an enumeration, signed 12 bits
//   1  Motorola: signed scaled, unsigned 8 bits, unsigned 12 bits
//   2  multiplexed: a 4-bit switch, three signals behind it (one Motorola,
//      one with an enumeration)
//   3  Intel 32-bit unsigned, Motorola signed 8 bits with offset
// Even messages are extended (0x18F00000 + index), odd ones standard
// (0x100 + index; at most 1791 messages). Messages are named "M<index>".
// The text names no nodes, so that its import has nothing to report.

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

inline unsigned int benchDbcId(int index)
{
    return index % 2 == 0 ? 0x18F00000u + unsigned(index) : 0x100u + unsigned(index);
}

inline bool benchDbcExtended(int index)
{
    return index % 2 == 0;
}

// Eight random payload bytes.
inline QByteArray benchDbcPayload(QRandomGenerator& random)
{
    QByteArray payload(8, 0);
    for (char& byte : payload)
        byte = char(random.bounded(256));
    return payload;
}

inline QString benchDbcText(int count)
{
    QString text = QStringLiteral("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_:\n\n");
    QString values;
    for (int i = 0; i < count; ++i) {
        unsigned long long const word = benchDbcId(i) | (benchDbcExtended(i) ? 0x80000000ULL : 0);
        text += QStringLiteral("BO_ %1 M%2: 8 Vector__XXX\n").arg(word).arg(i);
        switch (i % 4) {
        case 0:
            text += QStringLiteral(" SG_ Speed : 0|16@1+ (0.1,-40) [-40|6513.5] \"km/h\" Vector__XXX\n"
                                   " SG_ Gear : 16|8@1+ (1,0) [0|255] \"\" Vector__XXX\n"
                                   " SG_ Temp : 24|12@1- (0.5,0) [-1024|1023.5] \"degC\" Vector__XXX\n");
            values += QStringLiteral("VAL_ %1 Gear 0 \"Neutral\" 1 \"First\" 2 \"Second\" 3 \"Reverse\" ;\n").arg(word);
            break;
        case 1:
            text += QStringLiteral(" SG_ Torque : 7|16@0- (0.01,0) [-327.68|327.67] \"Nm\" Vector__XXX\n"
                                   " SG_ Load : 23|8@0+ (1,0) [0|255] \"%\" Vector__XXX\n"
                                   " SG_ Level : 31|12@0+ (0.25,0) [0|1023.75] \"\" Vector__XXX\n");
            break;
        case 2:
            text += QStringLiteral(" SG_ Sel M : 0|4@1+ (1,0) [0|15] \"\" Vector__XXX\n"
                                   " SG_ Pressure m0 : 8|16@1- (0.25,0) [-8192|8191.75] \"kPa\" Vector__XXX\n"
                                   " SG_ Flow m1 : 15|16@0+ (1,5) [5|65540] \"l/h\" Vector__XXX\n"
                                   " SG_ State m2 : 8|8@1+ (1,0) [0|255] \"\" Vector__XXX\n");
            values += QStringLiteral("VAL_ %1 State 0 \"off\" 1 \"on\" 2 \"error\" ;\n").arg(word);
            break;
        default:
            text += QStringLiteral(" SG_ Odometer : 0|32@1+ (1,0) [0|4294967295] \"km\" Vector__XXX\n"
                                   " SG_ Slope : 39|8@0- (1,-3) [-131|124] \"deg\" Vector__XXX\n");
            break;
        }
        text += QLatin1Char('\n');
    }
    return text + values;
}
