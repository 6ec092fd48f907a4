// Device commands and the configuration payloads they carry. Multi-byte
// fields go least significant byte first at fixed positions; payload bytes
// not written are 0 unless stated otherwise.

#include <wiskett/devhandshake.h>
#include <wiskett/harddriver.h>
#include <wiskett/musbepadjust.h>
#include <wiskett/uxframe.h>

#include <pandrel/bscandevcfg.h>
#include <pandrel/bscanpss.h>
#include <pandrel/usrvariant.h>
#include <pandrel/uxtsk.h>
#include <quillon/checksums.h>
#include <quillon/conversions.h>

#include <cstring>

namespace NS_HardDriver {

namespace {

// Task codes given to ux_request_transmit through runTask or sendUnanswered.
enum ETaskCode : unsigned char {
    TASK_CONNECT = 1,
    TASK_START = 2,
    TASK_STOP = 3,
    TASK_CONFIGURE = 4,
    TASK_TX_BSCAN = 5,
    TASK_WRITE_MEMORY = 7,
    TASK_USR_VARIANT = 13,
    TASK_TX_USART = 15,
};

// Configuration kinds, byte 0 of a configure task.
constexpr unsigned char ConfigBscan = 1;
// Sent as byte 0 of a two-byte configure task, with the channel in byte 1, after the filter table
// has been written to device memory; see devcfg.
constexpr unsigned char ConfigApplyFilter = 0x80;

// The filter table holds 12 entries of 8 bytes from byte 4. The last entry, index 11, ends at byte
// 4 + 8 * 11 + 8 = 100, so FilterTableSize and FilterEntries must change together.
constexpr int BscanConfigSize = 24;
constexpr int FilterTableSize = 100;
constexpr int FilterEntries = 12;
// 25 bytes, because the last of up to 8 filter addresses, written from byte 17, is byte 24.
constexpr int UsartConfigSize = 25;
constexpr int UsartFilterAddrs = 8;
// A serial send carries at most 52 data bytes after its 3-byte header. The count travels in 6
// bits, so this must stay below 64.
constexpr int UsartTxMax = 52;
// Memory writes carry their data in chunks of at most 32 bytes; see fillOnchipNmlmemory.
constexpr int MemoryChunk = 32;
constexpr unsigned char MemoryAreaNormal = 1;

// Writes value least significant byte first into at[0..3], so 0x12345678 becomes 78 56 34 12; the
// caller must provide four bytes.
void putU32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Wraps the payload in a task and runs it through handleUxTsk. The answer is copied into response
// only when the request succeeded, so on failure response keeps its old contents.
bool runTask(THardDriver& driver, unsigned char code, QVector<unsigned char> const& payload, bool needResponse,
             QVector<unsigned char>* response = nullptr)
{
    NS_Pandrel::TUxTsk task(code, payload, needResponse);
    const bool ok = driver.handleUxTsk(&task);
    if (ok && response)
        *response = task.response;
    return ok;
}

} // namespace

// StartSeed is laid out as four bytes, least significant first, and run through __utlib_xxx_aaa__
// with StartInit. That result is the starting value for a second run over the eight identity
// bytes, also least significant first. devstart sends this code, so devcnnt must have stored the
// identity first.
std::uint32_t RDevHandshake::startCode(std::uint64_t identity)
{
    unsigned char seed[4];
    putU32(seed, StartSeed);
    unsigned char id[8];
    for (int i = 0; i < 8; ++i)
        id[i] = static_cast<unsigned char>(identity >> (8 * i));
    const unsigned int first = NS_UTLib::__utlib_xxx_aaa__(seed, 4, StartInit);
    return NS_UTLib::__utlib_xxx_aaa__(id, 8, first);
}

// Sends without waiting for an answer; returns true only when ux_request_transmit returns 0.
bool THardDriver::sendUnanswered(unsigned char code, unsigned char const* payload, int length)
{
    return ux_request_transmit(code, payload, length, UX_RSP_NONE, nullptr, m_request) == 0;
}

bool THardDriver::devcnnt()
{
    QVector<unsigned char> payload(4, 0);
    NS_UTLib::fillByteArrayLsb<unsigned int>(RDevHandshake::ConnectCode, payload, 0);
    QVector<unsigned char> response;
    if (!runTask(*this, TASK_CONNECT, payload, true, &response))
        return false;
    // Without a whole identity the start handshake could not be formed.
    if (response.size() < 8)
        return false;
    // Bytes 0 to 7 of the answer form the identity, with byte 0 least significant; any bytes past
    // 8 are ignored.
    std::uint64_t identity = 0;
    for (int i = 7; i >= 0; --i)
        identity = (identity << 8) | response.at(i);
    m_deviceIdentity = identity;
    return true;
}

// Clears the reorder window and any half-assembled serial pack before starting, so records from an
// earlier run cannot join the new one. The mode goes in byte 0 and the start code in bytes 1 to 4.
bool THardDriver::devstart(unsigned char mode)
{
    // Delivery is still off: nothing reaches the parsers until doDevstart.
    m_epAdjust->init();
    resetUsartAssembly();
    QVector<unsigned char> payload(5, 0);
    payload[0] = mode;
    NS_UTLib::fillByteArrayLsb<unsigned int>(RDevHandshake::startCode(m_deviceIdentity), payload, 1);
    if (!runTask(*this, TASK_START, payload, true))
        return false;
    // Started on the adapter but without delivery nothing would arrive.
    return doDevstart();
}

// Stops delivery whatever the unanswered stop send returned.
void THardDriver::devstop()
{
    sendUnanswered(TASK_STOP, nullptr, 0);
    doDevstop();
}

// Builds the 24-byte CAN channel configuration. baudrate keeps only its low 24 bits, in bytes 9 to
// 11, and bytes 12 to 23 stay 0.
QVector<unsigned char> THardDriver::setupConfigAsByteArray(int channel, NS_Pandrel::RBscanConfig const& config)
{
    QVector<unsigned char> payload(BscanConfigSize, 0);
    payload[0] = ConfigBscan;
    payload[1] = static_cast<unsigned char>(channel);
    payload[2] = config.tseg1;
    payload[3] = config.tseg2;
    payload[4] = config.swj;
    NS_UTLib::fillByteArrayLsb<unsigned short>(config.brp, payload, 5);
    payload[7] = config.option;
    payload[8] = 10;
    payload[9] = static_cast<unsigned char>(config.baudrate);
    payload[10] = static_cast<unsigned char>(config.baudrate >> 8);
    payload[11] = static_cast<unsigned char>(config.baudrate >> 16);
    return payload;
}

// Returns an empty vector when there are more than 12 entries; unused bytes are 0xFF. Byte 0 is
// the method when it is 1 or 2, and 0 otherwise. Entry i puts its id at 4 + 8i and its mask at 8 +
// 8i. Bit 31 of the id marks format and bit 30 marks mode, so id 0x123 with format set is written
// as 0x80000123. A null entry leaves its 8 bytes at 0xFF.
QVector<unsigned char> THardDriver::setupConfigAsByteArray(NS_Pandrel::RBscanPssProperty const& filter)
{
    if (filter.entries.size() > FilterEntries)
        return {};
    QVector<unsigned char> table(FilterTableSize, 0xFF);
    table[0] = filter.method == 1 || filter.method == 2 ? static_cast<unsigned char>(filter.method) : 0;
    for (int i = 0; i < filter.entries.size(); ++i) {
        NS_Pandrel::RBscanPssID const* entry = filter.entries.at(i);
        if (!entry)
            continue;
        std::uint32_t id = entry->id;
        if (entry->format)
            id |= 0x80000000u;
        if (entry->mode)
            id |= 0x40000000u;
        NS_UTLib::fillByteArrayLsb<unsigned int>(id, table, 4 + 8 * i);
        NS_UTLib::fillByteArrayLsb<unsigned int>(entry->msk, table, 8 + 8 * i);
    }
    return table;
}

// Returns empty when the address count is negative or above 8. Byte 0 encodes the link: 0 gives 2,
// 1 gives 3, 3 gives 5, and anything else gives 4. Byte 8 packs four options as bits 0 to 3, and
// bytes 9 and 10 stay 0.
QVector<unsigned char> THardDriver::setupConfigAsByteArray(int channel, NS_Pandrel::RUsartConfig const& config,
                                                           NS_Pandrel::EUsartHardlink link)
{
    if (config.count < 0 || config.count > UsartFilterAddrs)
        return {};
    QVector<unsigned char> payload(UsartConfigSize, 0);
    switch (int(link)) {
    case 0: payload[0] = 2; break;
    case 1: payload[0] = 3; break;
    case 3: payload[0] = 5; break;
    default: payload[0] = 4; break;
    }
    payload[1] = static_cast<unsigned char>(channel);
    NS_UTLib::fillByteArrayLsb<unsigned int>(config.baudrate, payload, 2);
    payload[6] = static_cast<unsigned char>(config.stop_bit_count);
    payload[7] = static_cast<unsigned char>(config.parity);
    payload[8] =
        static_cast<unsigned char>((config.data_bit_count == 1 ? 0x01 : 0) | (config.txmsg_rollback ? 0x02 : 0) |
                                   (config.actv_tres ? 0x04 : 0) | (config.actv_dmarx ? 0x08 : 0));
    NS_UTLib::fillByteArrayLsb<unsigned short>(static_cast<unsigned short>(config.t35), payload, 11);
    payload[13] = static_cast<unsigned char>(config.protocol);
    payload[14] = static_cast<unsigned char>(config.tx_method);
    payload[15] = config.block ? 1 : 0;
    payload[16] = static_cast<unsigned char>(config.count);
    for (int i = 0; i < config.count; ++i)
        payload[17 + i] = config.addr[i];
    return payload;
}

bool THardDriver::devcfg(int channel, NS_Pandrel::RBscanConfig const& config,
                         NS_Pandrel::RBscanPssProperty const& filter)
{
    // Checked before anything is sent, so that a refused filter leaves the
    // channel as it was.
    const QVector<unsigned char> table = setupConfigAsByteArray(filter);
    if (table.isEmpty())
        return false;
    // The channel configuration is sent first, then the table is written to device memory from
    // address 0, then the apply task is sent. A failure at any step skips the rest and returns
    // false.
    if (!runTask(*this, TASK_CONFIGURE, setupConfigAsByteArray(channel, config), true))
        return false;
    if (!fillOnchipNmlmemory(table, 0))
        return false;
    const QVector<unsigned char> apply{ConfigApplyFilter, static_cast<unsigned char>(channel)};
    return runTask(*this, TASK_CONFIGURE, apply, true);
}

bool THardDriver::devcfg(int channel, NS_Pandrel::RUsartConfig const& config, NS_Pandrel::EUsartHardlink link)
{
    const QVector<unsigned char> payload = setupConfigAsByteArray(channel, config, link);
    if (payload.isEmpty())
        return false;
    return runTask(*this, TASK_CONFIGURE, payload, true);
}

// Casting length to unsigned makes a negative length fail the same test as one above 8. The id
// goes in bytes 0 to 3, extended in 4, channel in 5, length in 6 and data from byte 8. All 16
// bytes are sent, with unused data bytes left 0.
bool THardDriver::devTxBscan(unsigned int id, int channel, int extended, unsigned char const* data, int length)
{
    if (static_cast<unsigned int>(length) > 8 || (length > 0 && !data))
        return false;
    unsigned char payload[16] = {};
    putU32(payload, id);
    payload[4] = static_cast<unsigned char>(extended);
    payload[5] = static_cast<unsigned char>(channel);
    payload[6] = static_cast<unsigned char>(length);
    if (length > 0)
        std::memcpy(payload + 8, data, size_t(length));
    return sendUnanswered(TASK_TX_BSCAN, payload, int(sizeof payload));
}

// Casting hardlink to unsigned makes a negative value fail the bound too. Byte 0 holds hardlink
// from bit 2 and the protocol in bits 0 and 1, with protocols outside 1 to 3 sent as 0: hardlink 2
// with protocol 1 gives 0x09. Byte 2 holds the count in its low six bits and txcmd in the top two:
// 10 bytes with txcmd 1 give 0x4A. Only 3 + count bytes are sent.
bool THardDriver::devTxUsart(NS_Pandrel::RUsartTxpack const& pack)
{
    const int count = pack.data.size();
    if (count == 0 || count > UsartTxMax || static_cast<std::uint32_t>(pack.hardlink) > 3)
        return false;
    unsigned char payload[3 + UsartTxMax];
    const int protocol = int(pack.protocol) >= 1 && int(pack.protocol) <= 3 ? int(pack.protocol) : 0;
    payload[0] = static_cast<unsigned char>((int(pack.hardlink) << 2) | protocol);
    payload[1] = pack.txproperty;
    payload[2] = static_cast<unsigned char>((count & 0x3F) | ((pack.txcmd & 0x03) << 6));
    std::memcpy(payload + 3, pack.data.constData(), size_t(count));
    return sendUnanswered(TASK_TX_USART, payload, 3 + count);
}

// Sends word in bytes 0 to 3 and the 64-bit value in bytes 4 to 11, each least significant byte
// first.
bool THardDriver::devTxUsrVariant(RUsrVariant const& variant)
{
    unsigned char payload[12];
    putU32(payload, variant.word);
    for (int i = 0; i < 8; ++i)
        payload[4 + i] = static_cast<unsigned char>(variant.value >> (8 * i));
    return sendUnanswered(TASK_USR_VARIANT, payload, int(sizeof payload));
}

// Each chunk carries area 1 in byte 0, 0 in byte 1, its address in bytes 2 to 5 and its data from
// byte 6. The 100-byte filter table at address 0 goes as 32, 32, 32 and 4 bytes at addresses 0,
// 32, 64 and 96. Writing stops at the first failure, so earlier chunks stay written. Empty data
// sends nothing and returns true.
bool THardDriver::fillOnchipNmlmemory(QVector<unsigned char> const& data, unsigned int address)
{
    for (int offset = 0, k = 0; offset < data.size(); offset += MemoryChunk, ++k) {
        const int chunk = qMin(MemoryChunk, data.size() - offset);
        QVector<unsigned char> payload(6 + chunk, 0);
        payload[0] = MemoryAreaNormal;
        NS_UTLib::fillByteArrayLsb<unsigned int>(address + MemoryChunk * unsigned(k), payload, 2);
        std::memcpy(payload.data() + 6, data.constData() + offset, size_t(chunk));
        if (!runTask(*this, TASK_WRITE_MEMORY, payload, true))
            return false;
    }
    return true;
}

} // namespace NS_HardDriver
