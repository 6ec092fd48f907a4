#include <pandrel/usartpack.h>

namespace NS_Pandrel {

RUsartConfig::RUsartConfig()
    : protocol(0)
    , listen_only(false)
    , txmsg_rollback(true)
    , actv_tres(false)
    , actv_dmarx(false)
    , stop_bit_count(0)
    , parity(0)
    , data_bit_count(1)
    , baudrate(9600)
    , auto_t15_t35(true)
    , t15(750)
    , t35(50000)
    , tx_method(0)
    , count(0)
    , addr{}
    , block(true)
    , valid(false)
{
}

RUsartConfig::RUsartConfig(RUsartConfig const& other) = default;
RUsartConfig& RUsartConfig::operator=(RUsartConfig const& other) = default;

RUsartTxpack::RUsartTxpack()
    : hardlink(EUsartHardlink(0)), protocol(EUsartProtocol(0)), txcmd(0), txproperty(0), channel(0)
{
}

RUsartTxpack::RUsartTxpack(EUsartHardlink hardlink, EUsartProtocol protocol, qint32 channel, QByteArray const& data)
    : hardlink(hardlink), protocol(protocol), txcmd(0), txproperty(0), channel(channel), data(data)
{
}

RUsartTxpack::RUsartTxpack(RUsartTxpack const& other) = default;
RUsartTxpack& RUsartTxpack::operator=(RUsartTxpack const& other) = default;
RUsartTxpack::~RUsartTxpack() = default;

void RUsartTxpack::setupRawPack(QByteArray const& bytes)
{
    data = bytes;
}

RUsartRxpack::RUsartRxpack()
    : code1(1), code2(0), flag(0), channel(0), timestamp(0)
{
}

RUsartRxpack::RUsartRxpack(RUsartRxpack const& other) = default;
RUsartRxpack& RUsartRxpack::operator=(RUsartRxpack const& other) = default;
RUsartRxpack::~RUsartRxpack() = default;

} // namespace NS_Pandrel
