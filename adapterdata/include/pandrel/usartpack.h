#pragma once

// Records of the adapter's serial channels (RS232, RS485, LIN and K-line):
// the configuration of one channel, one pack to transmit and one pack
// assembled from the adapter's serial fragments. The device protocol library
// maps the configuration values into its payloads; nothing here interprets
// them.

#include <pandrel/pandrel_global.h>

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Pandrel {

class RKwpTxApppack;

// Physical link of a serial channel. Values other than the named ones are
// passed through to the adapter unchanged.
enum EUsartHardlink : qint32 {
    USART_HARDLINK_KLINE = 3,
};

// Protocol of a serial channel; other values pass through unchanged.
enum EUsartProtocol : qint32 {
    USART_PROTOCOL_KWP = 3,
};

// Configuration of one serial channel. Fields are named after their XML
// attributes.
class PANDREL_EXPORT RUsartConfig
{
public:
    static constexpr int AddrCount = 8;
    static constexpr qint32 MaxStopBitCount = 3;

    RUsartConfig();
    RUsartConfig(RUsartConfig const& other);
    RUsartConfig& operator=(RUsartConfig const& other);

    // All eight addresses are written whatever `count` says.
    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    // Fields of missing elements keep their values; stop bits are kept
    // between 0 and 3 and the address count between 0 and 8.
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

    qint32 protocol;
    bool listen_only;
    bool txmsg_rollback;
    bool actv_tres;
    bool actv_dmarx;
    qint32 stop_bit_count;
    qint32 parity;
    qint32 data_bit_count;
    quint32 baudrate;
    bool auto_t15_t35; // derive t15 and t35 from the baud rate
    qint32 t15;        // inter-character time
    qint32 t35;        // inter-frame time
    qint32 tx_method;
    qint32 count;           // valid entries of addr
    quint8 addr[AddrCount]; // receive filter addresses
    bool block;             // blocking filter
    bool valid;             // the channel is configured
};

// One pack to transmit on a serial channel.
class PANDREL_EXPORT RUsartTxpack
{
public:
    RUsartTxpack();
    RUsartTxpack(EUsartHardlink hardlink, EUsartProtocol protocol, qint32 channel, QByteArray const& data);
    // The K-line frame of a KWP request (kwpobd.h), marked as starting
    // communication for a StartCommunication request.
    explicit RUsartTxpack(RKwpTxApppack const& kwp);
    RUsartTxpack(RUsartTxpack const& other);
    RUsartTxpack& operator=(RUsartTxpack const& other);
    ~RUsartTxpack();

    void setupRawPack(QByteArray const& bytes);

    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

    EUsartHardlink hardlink;
    EUsartProtocol protocol;
    qint32 txcmd; // 1 when the pack starts communication
    quint8 txproperty;
    qint32 channel;
    QByteArray data;
};

// One pack assembled from the adapter's serial fragments.
class PANDREL_EXPORT RUsartRxpack
{
public:
    RUsartRxpack();
    RUsartRxpack(RUsartRxpack const& other);
    RUsartRxpack& operator=(RUsartRxpack const& other);
    ~RUsartRxpack();

    quint32 code1;   // bits 2 and 3 of the fragment header's mode byte
    quint32 code2;   // bits 0 and 1 of the mode byte
    quint32 flag;    // bit 7 of the fragment header's length byte
    quint32 channel; // high nibble of the mode byte
    QByteArray data;
    quint64 timestamp; // microseconds
};

} // namespace NS_Pandrel

Q_DECLARE_METATYPE(NS_Pandrel::RUsartTxpack)
Q_DECLARE_METATYPE(NS_Pandrel::RUsartRxpack)
