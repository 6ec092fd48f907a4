#pragma once

// The driver configuration of one adapter: its hardware type and the set-up
// of each CAN channel and serial port, with its XML form and the stand-alone
// application parameter file.

#include <bexwall/bexwall_global.h>

#include <pandrel/bscanpss.h>
#include <pandrel/kwpobd.h>
#include <pandrel/usartpack.h>

#include <QString>
#include <QVector>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_CANDriver {

// The hardware type code of an adapter, with the table of known codes.
class BEXWALL_EXPORT RHardParameter
{
public:
    static constexpr int VirtualType = 224;

    RHardParameter() = default;
    explicit RHardParameter(int type)
        : type(type)
    {
    }
    bool operator==(RHardParameter const& other) const { return type == other.type; }
    bool operator!=(RHardParameter const& other) const { return type != other.type; }

    // Device name of a code; "UNKNONW" for a code not in the table.
    static QString getHardDescription(int type);
    // Kernel-driver link name of a code; "UNKNOWN" where there is none.
    static QString getDrvLink(unsigned int type);
    QString getDrvLink() const { return getDrvLink(static_cast<unsigned int>(type)); }
    bool isRunOnBoardPermitted() const { return type == 1; }

    // The element "hard" with the attribute "type".
    void save(NS_UTLib::TXmlWriter& writer) const;
    // Reads "hard" when present; a missing "type" gives 0.
    void load(NS_UTLib::TXmlLoader& loader);

    qint32 type = VirtualType;
};

// An acceptance code with its mask.
class BEXWALL_EXPORT RBscanFilter
{
public:
    // "mask" then "code" on the current element.
    void save(NS_UTLib::TXmlWriter& writer) const;
    // Missing attributes give 0.
    void load(NS_UTLib::TXmlLoader& loader);

    quint32 code = 0;
    quint32 mask = 0;
};

// One CAN channel. The defaults give 250 kbit/s on a 36 MHz controller clock.
class BEXWALL_EXPORT RBscanConfig
{
public:
    // Size of the adapter's channel configuration payload.
    static constexpr int PayloadSize = 12;

    // Reads the adapter's channel configuration payload. Byte 0 other than 1
    // only clears `valid`. A payload shorter than PayloadSize is refused: the
    // record stays as it was and the result is false.
    bool fillByByteArray(QVector<unsigned char> const& payload);

    // The channel as the element `tag`.
    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    // Nothing when the element is absent; missing attributes take fixed
    // defaults; text that is no number of its field's range reads as 0.
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

    quint32 baudrate = 250000; // bit/s
    quint8 swj = 1;            // synchronisation jump width, time quanta
    quint8 tseg1 = 14;
    quint8 tseg2 = 3;
    quint8 sam = 1;  // sampling mode
    quint32 brp = 8; // baud-rate prescaler
    NS_Pandrel::RBscanPssProperty pss_property;
    qint32 hilospd = 0;    // 0 high-speed, 1 low-speed (fault-tolerant)
    bool mark_ack = true;  // false: listen only
    bool roll_back = true; // retransmit after a failed send
    bool auto_rec_busoff = true;
    bool actv_tres = false; // termination resistor on
    bool valid = true;      // channel in use
};

// The program a configuration is made for: its kind (the application
// object's program kind) and its plug-in byte. The counts per program kind
// come from here.
struct BEXWALL_EXPORT RAppProfile
{
    // That of the running application object; kind 0 without one.
    static RAppProfile current();

    unsigned int kind = 0;
    unsigned int plugin = 0;
};

class BEXWALL_EXPORT RCfgData
{
public:
    static constexpr const char* AppParameterRoot = "LqCANCfg";

    // Hardware type 224; the lists sized for the running program.
    RCfgData();
    explicit RCfgData(RAppProfile const& profile);

    // Counts of a hardware type code.
    static int DEV_COUNT_BSCAN(unsigned int type);
    static int DEV_COUNT_RS232(unsigned int type);
    static int DEV_COUNT_RS485(unsigned int type);
    static int DEV_COUNT_RSLIN(unsigned int type);
    static int DEV_COUNT_RSKLN(unsigned int type);
    static int DEV_USART_COUNT(NS_Pandrel::EUsartHardlink link, unsigned int type);
    static bool BE_VALID_DEV_BSCAN_LOSPEED(int channel, unsigned int type);

    // Counts of the running program, and of a given one.
    static int APP_COUNT_BSCAN() { return APP_COUNT_BSCAN(RAppProfile::current()); }
    static int APP_COUNT_RS232() { return APP_COUNT_RS232(RAppProfile::current()); }
    static int APP_COUNT_RS485() { return APP_COUNT_RS485(RAppProfile::current()); }
    static int APP_COUNT_RSLIN() { return 0; }
    static int APP_COUNT_RSKLN() { return APP_COUNT_RSKLN(RAppProfile::current()); }
    static int APP_USART_COUNT(NS_Pandrel::EUsartHardlink link)
    {
        return APP_USART_COUNT(link, RAppProfile::current());
    }
    static int APP_COUNT_USART_ALL() { return APP_COUNT_USART_ALL(RAppProfile::current()); }
    static bool BE_VALID_APP_BSCAN_LOSPEED(int channel)
    {
        return BE_VALID_APP_BSCAN_LOSPEED(channel, RAppProfile::current());
    }
    static int APP_COUNT_BSCAN(RAppProfile const& profile);
    static int APP_COUNT_RS232(RAppProfile const& profile);
    static int APP_COUNT_RS485(RAppProfile const& profile);
    static int APP_COUNT_RSKLN(RAppProfile const& profile);
    static int APP_USART_COUNT(NS_Pandrel::EUsartHardlink link, RAppProfile const& profile);
    static int APP_COUNT_USART_ALL(RAppProfile const& profile);
    static bool BE_VALID_APP_BSCAN_LOSPEED(int channel, RAppProfile const& profile);

    static QString getTextOfKwpFormat(NS_Pandrel::EKwpFormat format);

    QString getDrvLink() const { return hardParameter.getDrvLink(); }
    bool isRunOnBoardPermitted() const { return hardParameter.isRunOnBoardPermitted(); }

    // The serial list of a link kind (0 RS485, 1 RS232, 2 LIN, 3 K-line), or
    // null for any other value.
    QVector<NS_Pandrel::RUsartConfig>* usartList(NS_Pandrel::EUsartHardlink link);
    QVector<NS_Pandrel::RUsartConfig> const* usartList(NS_Pandrel::EUsartHardlink link) const;

    // Into / from the current element. Loading reads only the entries the
    // record already has; absent elements leave their values.
    void save(NS_UTLib::TXmlWriter& writer) const;
    void load(NS_UTLib::TXmlLoader& loader);

    // The application parameter file, root "LqCANCfg". Failures are posted
    // to the application object as error events and give false. A file that
    // is no readable XML document is refused and leaves `cfg` unchanged.
    static bool saveAppParameter(RCfgData const& cfg, QString const& path);
    static bool loadAppParameter(RCfgData& cfg, QString const& path);

    RHardParameter hardParameter;
    QVector<RBscanConfig> bscanConfigs; // index = channel
    QVector<NS_Pandrel::RUsartConfig> usartRS485;
    QVector<NS_Pandrel::RUsartConfig> usartRS232;
    QVector<NS_Pandrel::RUsartConfig> usartRSLIN;
    QVector<NS_Pandrel::RUsartConfig> usartRSKLN;
};

} // namespace NS_CANDriver
