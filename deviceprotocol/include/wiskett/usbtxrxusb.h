#pragma once

// The kernel driver's device for one adapter: its handle and every I/O
// control the library sends to it.
//
// An operation that fails on an open device marks the device failed instead
// of closing it: the receive threads may be using the handle at that moment.
// From then on isValid() is false and every operation fails; the handle is
// closed by close(), which the owning thread calls once the receive threads
// have stopped. open() refuses while a failed handle waits for that close.
//
// Any call that finds the adapter gone (pulled out or removed), whether a
// ring read-out, a task's write or read, or a control request, fails the
// device, and the first of them after an open tells the owner's device-lost
// callback, on the thread that made the call. Other failures (a time-out, a
// refused request) do not count as the adapter's loss.

#include <wiskett/wiskett_global.h>

#include <QString>

#include <atomic>

namespace NS_HardDriver {

class TUsbDriver;

class WISKETT_EXPORT TUsbTxRxUSB
{
public:
    // I/O controls of the kernel driver (device type 0x22, any access).
    static constexpr unsigned int IoctlSetWriteTimeout = 0x222000;
    static constexpr unsigned int IoctlSetReadTimeout = 0x222004;
    static constexpr unsigned int IoctlEcho = 0x222008;
    static constexpr unsigned int IoctlSetBscanEvent = 0x22200C;
    static constexpr unsigned int IoctlReadBscanRing = 0x222012;
    static constexpr unsigned int IoctlStartBscan = 0x222014;
    static constexpr unsigned int IoctlSetAuxEvent = 0x222018;
    static constexpr unsigned int IoctlReadAuxRing = 0x22201E;
    static constexpr unsigned int IoctlStartAux = 0x222020;

    static constexpr unsigned int RecordSize = 64;
    // Read-outs: the records from offset 0, the 32-bit lost count after them.
    static constexpr unsigned int BscanReadoutSize = 0x20040;
    static constexpr unsigned int BscanLostOffset = 0x20000;
    static constexpr unsigned int AuxReadoutSize = 2112;
    static constexpr unsigned int AuxLostOffset = 2048;

    static constexpr unsigned int WriteTimeoutMs = 3000;
    static constexpr unsigned int DefaultReadTimeoutMs = 5000;

    // `owner` (may be null) hears of the adapter's loss.
    explicit TUsbTxRxUSB(TUsbDriver* owner);
    ~TUsbTxRxUSB();
    TUsbTxRxUSB(TUsbTxRxUSB const&) = delete;
    TUsbTxRxUSB& operator=(TUsbTxRxUSB const&) = delete;

    // Opens "\\.\<link>" and sets the read and write time-outs. True at once
    // when already open.
    bool open(QString const& link, bool reservedCarriesNothing);
    void close();
    bool isValid() const;
    // True for true; false marks the device failed.
    bool handleResult(bool ok);

    // seconds x 1000 ms, or the default below 1 second.
    bool setDevRespWaitElpased(int seconds);
    // milliseconds, or the default below 1 ms.
    bool setDevRespWaitMsec(int milliseconds);
    // One write of the whole frame; a failure, also a partial write, marks
    // the device failed.
    bool send(unsigned char* data, unsigned int length);
    // As send, but the device stays usable after a failure, unless the
    // write found the adapter gone.
    bool transmit(unsigned char const* data, unsigned int length);
    // One response read: the bytes read, or -1.
    int tryReadDevResp(unsigned char* buffer, int capacity);
    bool echoCheck();
    // `event` is the address of the caller's variable holding the event
    // handle; the handle's value is what goes to the kernel driver.
    bool setBscanQueryEvent(void** event);
    bool setAuxQueryEvent(void** event);
    // Ring read-outs into `buffer` of `*size` bytes; `*size` becomes the
    // number of records. A failure leaves the device usable, unless the
    // read-out found the adapter gone.
    bool queryBscanRawpack(unsigned char* buffer, unsigned long* size);
    bool queryAuxRawpack(unsigned char* buffer, unsigned long* size);
    bool startCANSerial(bool on);
    bool startRstData(bool on);

private:
    bool control(unsigned int code, void const* in, unsigned int inLength, void* out = nullptr,
                 unsigned int outLength = 0, unsigned int* returned = nullptr);
    bool controlAndCheck(unsigned int code, void const* in, unsigned int inLength);
    bool setU32(unsigned int code, unsigned int value);
    bool setEvent(unsigned int code, void** event);
    bool readRing(unsigned int code, unsigned char* buffer, unsigned long* size);
    bool write(unsigned char const* data, unsigned int length);
    // Called right after a call on the handle failed: decides from the
    // error whether the adapter is gone (above).
    void noteFailure();

    TUsbDriver* const m_owner;
    void* m_handle;
    std::atomic<bool> m_failed{false};
    // The adapter's loss was told since the last open.
    std::atomic<bool> m_lostTold{false};
};

} // namespace NS_HardDriver
