/*
 * Fills TBrVal's map of channel index to bit rate, either taken whole from a raw record or built
 * from the valid channels of a configuration.
 */
#include <bexwall/brval.h>

#include <bexwall/cfgdata.h>

#include <pandrel/bscanrawrecord.h>

namespace NS_CANDriver {

TBrVal::TBrVal(NS_Pandrel::RBscanRawrecord const& record)
    : m_map(record.bitRates)
{
}

TBrVal::TBrVal(NS_Pandrel::RBscanRawrecord const* record)
    : m_map(record->bitRates)
{
}

TBrVal::TBrVal(RCfgData const* config)
{
    if (config == nullptr)
        return;
    for (int i = 0; i < config->bscanConfigs.size(); ++i) {
        RBscanConfig const& channel = config->bscanConfigs.at(i);
        // Invalid channels get no entry, so the map's keys can skip indexes.
        if (channel.valid)
            m_map.insert(i, channel.baudrate);
    }
}

} // namespace NS_CANDriver
