#include <bexwall/pdunit.h>

#include <QCoreApplication>

namespace NS_CANDriver {
namespace N_j1939 {

QString TPDUnit::isPGNValid(unsigned int pgn)
{
    if (pgn > 0x3FFFFu)
        return QCoreApplication::translate("NS_CANDriver::N_j1939::TPDUnit", "pgn is greater than the max value!");
    if (!isPDU2(pgn) && (pgn & 0xFFu) != 0)
        return QCoreApplication::translate("NS_CANDriver::N_j1939::TPDUnit",
                                           "pgn for PUD1 format is invalid,the PS must be 0!");
    return QString();
}

bool TPDUnit::numOfMulPDUnit(unsigned char const* data, int size, unsigned int& pgn)
{
    if (size != 8 || (data[0] != 0x10 && data[0] != 0x20))
        return false;
    pgn = data[5] | (unsigned int)data[6] << 8 | (unsigned int)data[7] << 16;
    return true;
}

bool TPDUnit::numOfMulPDUnit(QVector<unsigned char> const& data, unsigned int& pgn)
{
    return numOfMulPDUnit(data.constData(), data.size(), pgn);
}

} // namespace N_j1939
} // namespace NS_CANDriver
