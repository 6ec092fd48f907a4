/*
 * Holds the serial adapter's configuration and its transmit and receive packets. It writes the
 * configuration and transmit packets to XML and reads them back. Each save and load pair mirrors
 * the other: an element named by the caller, and for the configuration nested common, mbus and
 * filter elements. Loading changes nothing when an element is absent. Missing attributes read as 0
 * through the shared helpers, except a few flags that default to 1.
 */
#include <pandrel/usartpack.h>

#include "xmlattr_p.h"

#include <QtGlobal>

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
    : hardlink(EUsartHardlink(0))
    , protocol(EUsartProtocol(0))
    , txcmd(0)
    , txproperty(0)
    , channel(0)
{
}

RUsartTxpack::RUsartTxpack(EUsartHardlink hardlink, EUsartProtocol protocol, qint32 channel, QByteArray const& data)
    : hardlink(hardlink)
    , protocol(protocol)
    , txcmd(0)
    , txproperty(0)
    , channel(channel)
    , data(data)
{
}

RUsartTxpack::RUsartTxpack(RUsartTxpack const& other) = default;
RUsartTxpack& RUsartTxpack::operator=(RUsartTxpack const& other) = default;
RUsartTxpack::~RUsartTxpack() = default;

void RUsartTxpack::setupRawPack(QByteArray const& bytes)
{
    // Replaces only the payload; the other fields keep their values.
    data = bytes;
}

RUsartRxpack::RUsartRxpack()
    : code1(1)
    , code2(0)
    , flag(0)
    , channel(0)
    , timestamp(0)
{
}

RUsartRxpack::RUsartRxpack(RUsartRxpack const& other) = default;
RUsartRxpack& RUsartRxpack::operator=(RUsartRxpack const& other) = default;
RUsartRxpack::~RUsartRxpack() = default;

void RUsartConfig::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("valid"), valid);
    writer.setAttr(QStringLiteral("protocol"), protocol);
    writer.setAttr(QStringLiteral("listen_only"), listen_only);
    writer.setAttr(QStringLiteral("txmsg_rollback"), txmsg_rollback);
    writer.setAttr(QStringLiteral("actv_tres"), actv_tres);
    writer.setAttr(QStringLiteral("actv_dmarx"), actv_dmarx);

    writer.entry(QStringLiteral("common"));
    writer.setAttr(QStringLiteral("stop_bit_count"), stop_bit_count);
    writer.setAttr(QStringLiteral("parity"), parity);
    writer.setAttr(QStringLiteral("data_bit_count"), data_bit_count);
    writer.setAttr(QStringLiteral("baudrate"), baudrate);
    writer.setAttr(QStringLiteral("auto_t15_t35"), auto_t15_t35);
    writer.setAttr(QStringLiteral("t15"), t15);
    writer.setAttr(QStringLiteral("t35"), t35);
    writer.exit();

    writer.entry(QStringLiteral("mbus"));
    writer.setAttr(QStringLiteral("tx_method"), tx_method);
    writer.entry(QStringLiteral("filter"));
    writer.setAttr(QStringLiteral("count"), count);
    writer.setAttr(QStringLiteral("block"), block);
    // All AddrCount addresses are written whatever count says, each in an element named by its
    // index.
    for (int i = 0; i < AddrCount; ++i) {
        writer.entry(i);
        writer.setAttr(QStringLiteral("addr"), int(addr[i]));
        writer.exit();
    }
    writer.exit();
    writer.exit();

    // Closes the element opened at the start. Every entry above is paired with an exit.
    writer.exit();
}

void RUsartConfig::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    using NS_UTLib::TXmlLoader;
    if (!loader.entry(tag, TXmlLoader::HINT_SILENT))
        return;
    // An attribute missing from the element reads as 0, so valid and the other flags here become
    // false.
    valid = flagAttr(loader, QStringLiteral("valid"));
    protocol = intAttr(loader, QStringLiteral("protocol"));
    listen_only = flagAttr(loader, QStringLiteral("listen_only"));
    txmsg_rollback = flagAttr(loader, QStringLiteral("txmsg_rollback"));
    actv_tres = flagAttr(loader, QStringLiteral("actv_tres"));
    actv_dmarx = flagAttr(loader, QStringLiteral("actv_dmarx"));

    if (loader.entry(QStringLiteral("common"), TXmlLoader::HINT_SILENT)) {
        // Kept within 0 to MaxStopBitCount.
        stop_bit_count = qBound(0, intAttr(loader, QStringLiteral("stop_bit_count")), MaxStopBitCount);
        parity = intAttr(loader, QStringLiteral("parity"));
        data_bit_count = intAttr(loader, QStringLiteral("data_bit_count"));
        // A missing baudrate reads as 0, not the constructor's 9600.
        baudrate = uintAttr(loader, QStringLiteral("baudrate"));
        // A missing auto_t15_t35 is treated as on, as in the constructor. A missing t15 or t35
        // still reads as 0.
        auto_t15_t35 = flagAttr(loader, QStringLiteral("auto_t15_t35"), QStringLiteral("1"));
        t15 = intAttr(loader, QStringLiteral("t15"));
        t35 = intAttr(loader, QStringLiteral("t35"));
        loader.exit();
    }

    if (loader.entry(QStringLiteral("mbus"), TXmlLoader::HINT_SILENT)) {
        tx_method = intAttr(loader, QStringLiteral("tx_method"));
        if (loader.entry(QStringLiteral("filter"), TXmlLoader::HINT_SILENT)) {
            // The count says how many addresses the adapter uses: keep it
            // within the eight there are.
            count = qBound(0, intAttr(loader, QStringLiteral("count")), int(AddrCount));
            block = flagAttr(loader, QStringLiteral("block"));
            for (int i = 0; i < AddrCount; ++i) {
                // A missing address element leaves that entry as it was.
                if (loader.entry(i, TXmlLoader::HINT_SILENT)) {
                    // Only the low 8 bits are kept: 300 becomes 44.
                    addr[i] = quint8(intAttr(loader, QStringLiteral("addr")));
                    loader.exit();
                }
            }
            // Each exit sits inside the if whose entry succeeded, so the nesting stays balanced
            // when elements are absent.
            loader.exit();
        }
        loader.exit();
    }

    loader.exit();
}

void RUsartTxpack::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("hardlink"), int(hardlink));
    writer.setAttr(QStringLiteral("protocol"), int(protocol));
    writer.setAttr(QStringLiteral("txcmd"), txcmd);
    writer.setAttr(QStringLiteral("txproperty"), int(txproperty));
    writer.setAttr(QStringLiteral("channel"), channel);
    writer.setAttr(QStringLiteral("data"), data);
    writer.exit();
}

void RUsartTxpack::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    // Stored as ints and cast back to the enums.
    hardlink = EUsartHardlink(intAttr(loader, QStringLiteral("hardlink")));
    protocol = EUsartProtocol(intAttr(loader, QStringLiteral("protocol")));
    txcmd = intAttr(loader, QStringLiteral("txcmd"));
    // Only the low 8 bits of the stored number are kept.
    txproperty = quint8(uintAttr(loader, QStringLiteral("txproperty")));
    channel = intAttr(loader, QStringLiteral("channel"));
    data = loader.getAttrByteArray(QStringLiteral("data"));
    loader.exit();
}

} // namespace NS_Pandrel
