#pragma once

// The user-mode side of one USB adapter. THardDriver holds what does not
// depend on the transport: the device-task framing context, the device
// identity and the receive callbacks; TUsbDriver implements the transport
// over the kernel driver's device.
//
// Threads: the driver thread runs open, close, device tasks and the start
// and stop steps; the CAN receive thread calls queryBscanRawpack and the
// auxiliary receive thread queryAuxRawpack. The object has no locks; each group
// of state belongs to one of those threads. Callbacks run on the
// receive thread that parsed the record and get a record that lives only for
// the call.

#include <wiskett/wiskett_global.h>

#include <pandrel/bscaninfo.h>
#include <pandrel/usartpack.h>

#include <QString>
#include <QVector>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

struct RFlagDisplay;
struct RUsrVariant;

namespace NS_Pandrel {
class TBscanRawpack;
class RBscanPssProperty;
struct RBscanConfig;
class TUxTsk;
} // namespace NS_Pandrel

namespace NS_HardDriver {

struct RUxReqeust_t;
class TUsbTxRxUSB;
class TMUsbEpAdjust;

// A device interface class identifier, laid out as the system lays out its
// GUIDs.
struct RGuid
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// The device interface class that the kernel driver registers for the
// adapter.
WISKETT_EXPORT extern const RGuid g_guid;

class WISKETT_EXPORT THardDriver
{
public:
    using SendFunction = bool (*)(unsigned char const*, int, void*);
    using BscanRawpackCBack = void (*)(NS_Pandrel::TBscanRawpack const&, void*);
    using FlagDisplayCBack = void (*)(RFlagDisplay const&, void*);
    using BscanBustracingCBack = void (*)(NS_Pandrel::RBscanBustracingAll const&, void*);
    using UsartRawpackCBack = void (*)(NS_Pandrel::RUsartRxpack const&, void*);
    using BscanDrainedCBack = void (*)(void*);
    using DeviceLostCBack = void (*)(void*);

    // The identity used until the adapter reports its own.
    static constexpr std::uint64_t DefaultDeviceIdentity = 0xFFFFFFFFFFFFFFFFull;
    // How long a response is awaited unless a task asks for its own wait.
    static constexpr int DefaultRespWaitMs = 5000;

    // `send` is always called with this object as its context and returns
    // true when the whole frame was written.
    explicit THardDriver(SendFunction send);
    virtual ~THardDriver();
    THardDriver(THardDriver const&) = delete;
    THardDriver& operator=(THardDriver const&) = delete;

    // The transport for the adapter with the given link name is open. The
    // bool carries nothing.
    virtual bool open(QString const& link, bool reservedCarriesNothing) = 0;
    virtual void close() = 0;
    virtual bool isValid() const = 0;
    virtual void doQueryBscanRawpack() = 0;
    virtual void doQueryAuxRawpack() = 0;
    // One device-task response into the buffer: its byte count, or -1.
    virtual int doRxDevResp(unsigned char* buffer, int capacity) = 0;
    // After a successful start task: both rings emptied, delivery on.
    virtual bool doDevstart() = 0;
    // After the stop task: delivery off.
    virtual bool doDevstop() = 0;
    // Responses are awaited seconds x 1000 ms from now on, or the default
    // below 1 second.
    virtual void setDevRespWaitElpased(int seconds) = 0;
    // The same in milliseconds (the default below 1 ms): what is left of a
    // time-out after a late answer to an earlier task was skipped.
    virtual void setDevRespWaitMsec(int milliseconds) = 0;

    // A null function switches the matching records off: they are dropped.
    void setBscanRawpackCBackFunction(BscanRawpackCBack function, void* context);
    void setFlagDisplayCBackFunction(FlagDisplayCBack function, void* context);
    void setBscanBustracingCBackFunction(BscanBustracingCBack function, void* context);
    void setUsartRawpackCBackFunction(UsartRawpackCBack function, void* context);
    // Called after each drain of the CAN ring, once its frames have gone to
    // the frame callback, so that a receiver can hand them on as one batch.
    void setBscanDrainedCBackFunction(BscanDrainedCBack function, void* context);
    // Told once per open that the adapter is gone (pulled out or removed
    // while open), by whichever operation finds it first: a ring read-out on
    // a receive thread, a device task or a control request on the driver
    // thread; it runs on that thread. The device is failed from then on. A
    // task that merely fails (no answer in time, a refused request) tells
    // nothing.
    void setDeviceLostCBackFunction(DeviceLostCBack function, void* context);

    // What the receive threads call each time their event is signalled.
    void queryBscanRawpack();
    void queryAuxRawpack();

    // Device commands. Each returns whether its task succeeded; invalid
    // arguments are refused before anything is sent.
    //
    // Connect: the adapter's identity comes from the first 8 bytes of its
    // answer; a shorter answer fails and keeps the identity.
    bool devcnnt();
    // Start with a mode (1, or 2 for the second program type): resets the
    // reordering and the serial reassembly, sends the start handshake and,
    // when the adapter took it, empties the rings and turns delivery on.
    bool devstart(unsigned char mode);
    // Stop task, then delivery off whatever the task's result.
    void devstop();
    // CAN channel, its acceptance filter (at most 12 entries) written into
    // on-chip memory, then applied. A failed step ends it at once.
    bool devcfg(int channel, NS_Pandrel::RBscanConfig const& config, NS_Pandrel::RBscanPssProperty const& filter);
    // Serial channel of a link; a filter count outside 0 to 8 is refused.
    bool devcfg(int channel, NS_Pandrel::RUsartConfig const& config, NS_Pandrel::EUsartHardlink link);
    // One CAN frame of at most 8 bytes.
    bool devTxBscan(unsigned int id, int channel, int extended, unsigned char const* data, int length);
    // One serial pack of 1 to 52 bytes on a link from 0 to 3.
    bool devTxUsart(NS_Pandrel::RUsartTxpack const& pack);
    bool devTxUsrVariant(RUsrVariant const& variant);
    // Writes `data` into on-chip memory from `address`, 32 bytes a task.
    bool fillOnchipNmlmemory(QVector<unsigned char> const& data, unsigned int address);

    // Configuration payloads. An empty result means the input cannot be
    // expressed (more than 12 filter entries, a serial filter count outside
    // 0 to 8).
    static QVector<unsigned char> setupConfigAsByteArray(int channel, NS_Pandrel::RBscanConfig const& config);
    static QVector<unsigned char> setupConfigAsByteArray(NS_Pandrel::RBscanPssProperty const& filter);
    static QVector<unsigned char> setupConfigAsByteArray(int channel, NS_Pandrel::RUsartConfig const& config,
                                                         NS_Pandrel::EUsartHardlink link);

    // Record parsers: one 64-byte record each (the length is not read).
    // 0xA9: up to 4 CAN frames of one endpoint.
    void assemblyBscanRawpack(int length, unsigned char const* record);
    void assemblyBscanRawpack_UsbOneEndpoint(int length, unsigned char const* record);
    // 0xAB: CAN frames with a sequence number, reordered first.
    void assemblyBscanRawpackM(int length, unsigned char const* record);
    // 0xA8: bus-tracing counters of both channels.
    bool assemblyBscanBustracing(int length, unsigned char const* record);
    // 0xAA: one fragment of a serial pack.
    void assemblyUsartRawpack(int length, unsigned char const* record);
    // 0xA2: flag-display items.
    bool assemblyFlagDisplay(int length, unsigned char const* record);

    // Records refused by the parsers, by reason. Read from any thread.
    enum EDropReason {
        DROP_FRAME_COUNT,        // a CAN record claiming more frames than it holds
        DROP_UNKNOWN_HEADER,     // a record of no known kind
        DROP_LATE_SEQUENCE,      // a numbered record older than the expected one
        DROP_DUPLICATE_SEQUENCE, // a held record replaced by a second one of its number
        DROP_SERIAL_ORDER,       // a serial fragment out of order
        DROP_SERIAL_OVERSIZE,    // a serial fragment longer than its record or its pack
        DROP_FLAG_ITEM,          // a flag item larger than its value or past the record
        DROP_REASON_COUNT
    };
    std::uint64_t droppedRecords(EDropReason reason) const;

    TMUsbEpAdjust& epAdjust() { return *m_epAdjust; }

    // Runs one device task; true on success. On success with response the
    // task's response bytes hold the response payload; on failure they are
    // unchanged. The task's `aux` is its response wait in seconds (0 or
    // less: the default).
    bool handleUxTsk(NS_Pandrel::TUxTsk* task);

    std::uint64_t deviceIdentity() const { return m_deviceIdentity; }

    // The framing callbacks, bound to this object by the constructor.
    static int ux_transmit(unsigned char const* frame, int length, void* context);
    static int ux_recvresp(unsigned char* buffer, int capacity, void* user, void* context);
    static void ux_procresp(unsigned char code, unsigned char const* payload, int length, void* user, void* context);

    // Serial packs are assembled in this many bytes at most.
    static constexpr int UsartReassemblyCapacity = 288;
    // Data bytes one serial fragment record can carry.
    static constexpr int UsartFragmentCapacity = 53;

protected:
    friend class TMUsbEpAdjust;

    // Counted by the parsers and the reordering.
    void countDrop(EDropReason reason);

    // Tells the device-lost callback, if one is set.
    void deviceLost();

    // Hands one record of the CAN ring, or the auxiliary ring, to its parser
    // by its header byte.
    void dispatchBscanRecord(unsigned char const* record);
    void dispatchAuxRecord(unsigned char const* record);

    BscanRawpackCBack m_bscanRawpackCBack = nullptr;
    void* m_bscanRawpackContext = nullptr;
    FlagDisplayCBack m_flagDisplayCBack = nullptr;
    void* m_flagDisplayContext = nullptr;
    BscanBustracingCBack m_bscanBustracingCBack = nullptr;
    void* m_bscanBustracingContext = nullptr;
    UsartRawpackCBack m_usartRawpackCBack = nullptr;
    void* m_usartRawpackContext = nullptr;
    BscanDrainedCBack m_bscanDrainedCBack = nullptr;
    void* m_bscanDrainedContext = nullptr;
    DeviceLostCBack m_deviceLostCBack = nullptr;
    void* m_deviceLostContext = nullptr;

private:
    // A task without response from a payload on the caller's stack.
    bool sendUnanswered(unsigned char code, unsigned char const* payload, int length);
    void resetUsartAssembly();

    // Auxiliary receive thread: the serial pack being assembled and the
    // bus-tracing set, both reused record after record.
    NS_Pandrel::RUsartRxpack m_usartPack;
    int m_usartNext = -1; // next fragment index, -1 idle
    int m_usartLength = 0;
    unsigned char m_usartBuffer[UsartReassemblyCapacity];
    NS_Pandrel::RBscanBustracingAll m_bustracing;

    TMUsbEpAdjust* m_epAdjust;
    std::atomic<std::uint64_t> m_dropped[DROP_REASON_COUNT];

    SendFunction m_send;
    RUxReqeust_t* m_request;
    std::uint64_t m_deviceIdentity = DefaultDeviceIdentity;
    // End of the response wait of the task under way, for repeated reads.
    std::chrono::steady_clock::time_point m_respDeadline;
};

class WISKETT_EXPORT TUsbDriver : public THardDriver
{
public:
    TUsbDriver();
    ~TUsbDriver() override;

    bool open(QString const& link, bool reservedCarriesNothing) override;
    void close() override;
    bool isValid() const override;
    void doQueryBscanRawpack() override;
    void doQueryAuxRawpack() override;
    int doRxDevResp(unsigned char* buffer, int capacity) override;
    bool doDevstart() override;
    bool doDevstop() override;
    void setDevRespWaitElpased(int seconds) override;
    void setDevRespWaitMsec(int milliseconds) override;

    // The send function: one write of the whole frame; a failure leaves the
    // device open.
    static bool transmit(unsigned char const* data, int length, void* context);

    // The address of the caller's variable holding the event that the kernel
    // driver sets when records arrive.
    bool setBscanQueryEvent(void** event);
    bool setAuxQueryEvent(void** event);

private:
    // The access object tells the adapter's loss.
    friend class TUsbTxRxUSB;

    // Runs a ring read-out; the number of records it delivered, or -1.
    long readRing(bool (TUsbTxRxUSB::*readOut)(unsigned char*, unsigned long*), unsigned char* buffer,
                  unsigned long size, unsigned long maxRecords);

    TUsbTxRxUSB* m_access;
    // One read-out buffer per ring, each used by its own receive thread.
    std::unique_ptr<unsigned char[]> m_bscanBuffer;
    std::unique_ptr<unsigned char[]> m_auxBuffer;
};

} // namespace NS_HardDriver
