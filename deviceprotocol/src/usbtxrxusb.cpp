/*
 * Talks to a kernel device opened as \\.\<link> through Win32 file calls: writes and reads carry
 * protocol bytes, and DeviceIoControl calls set timeouts, register event handles, read the B-scan
 * and aux rings and switch the two streams on and off. An atomic failed flag, together with the
 * handle, decides isValid, and every call that touches the device checks it first. noteFailure
 * sets the flag only for disconnect-type errors and tells the owning driver once per open that the
 * device is gone; handleResult sets it for any failure of the calls it wraps.
 */
#include <wiskett/usbtxrxusb.h>

#include <wiskett/harddriver.h>

#include <platformwin32/win32api.h>

#include <climits>
#include <cstdint>

namespace NS_HardDriver {

using namespace NS_Win32;

TUsbTxRxUSB::TUsbTxRxUSB(TUsbDriver* owner)
    : m_owner(owner)
    , m_handle(INVALID_HANDLE_VALUE)
{
}

TUsbTxRxUSB::~TUsbTxRxUSB()
{
    close();
}

bool TUsbTxRxUSB::open(QString const& link, bool)
{
    // A second open keeps the existing handle and ignores the new link, reporting only whether
    // that handle is still usable.
    if (m_handle != INVALID_HANDLE_VALUE)
        return !m_failed.load();
    const std::wstring path = QStringLiteral("\\\\.\\%1").arg(link).toStdWString();
    m_handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE)
        return false;
    m_failed = false;
    // m_lostTold is reset only here, not in close, so the owner hears of a loss at most once per
    // successful open.
    m_lostTold = false;
    // The timeouts go through isValid, which the lines above make true; if either cannot be set
    // the handle is closed and open fails.
    if (!setU32(IoctlSetReadTimeout, DefaultReadTimeoutMs) || !setU32(IoctlSetWriteTimeout, WriteTimeoutMs)) {
        close();
        return false;
    }
    return true;
}

void TUsbTxRxUSB::close()
{
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    m_failed = false;
}

bool TUsbTxRxUSB::isValid() const
{
    return m_handle != INVALID_HANDLE_VALUE && !m_failed.load();
}

void TUsbTxRxUSB::noteFailure()
{
    const DWORD error = GetLastError();
    if (error != ERROR_DEVICE_NOT_CONNECTED && error != ERROR_FILE_NOT_FOUND)
        return;
    // Gone for good: the receive threads and the next task see it at once
    // instead of waking or waiting for ever.
    m_failed = true;
    if (!m_lostTold.exchange(true) && m_owner)
        m_owner->deviceLost();
}

bool TUsbTxRxUSB::handleResult(bool ok)
{
    if (!ok)
        m_failed = true;
    return ok;
}

bool TUsbTxRxUSB::control(unsigned int code, void const* in, unsigned int inLength, void* out, unsigned int outLength,
                          unsigned int* returned)
{
    DWORD done = 0;
    const BOOL ok = DeviceIoControl(m_handle, code, const_cast<void*>(in), inLength, out, outLength, &done, nullptr);
    if (!ok)
        noteFailure();
    if (returned)
        *returned = done;
    return ok != FALSE;
}

bool TUsbTxRxUSB::controlAndCheck(unsigned int code, void const* in, unsigned int inLength)
{
    if (!isValid())
        return false;
    return handleResult(control(code, in, inLength));
}

bool TUsbTxRxUSB::setU32(unsigned int code, unsigned int value)
{
    // Little-endian whatever the host: 0x01020304 goes out as 04 03 02 01.
    const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                   std::uint8_t(value >> 24)};
    return controlAndCheck(code, bytes, sizeof bytes);
}

bool TUsbTxRxUSB::setDevRespWaitElpased(int seconds)
{
    // 0 or fewer seconds gives 0, which setDevRespWaitMsec turns into the default; 5 gives 5000;
    // above 2147483 the result saturates at INT_MAX instead of overflowing.
    return setDevRespWaitMsec(seconds < 1 ? 0 : seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000);
}

bool TUsbTxRxUSB::setDevRespWaitMsec(int milliseconds)
{
    return setU32(IoctlSetReadTimeout, milliseconds < 1 ? DefaultReadTimeoutMs : unsigned(milliseconds));
}

bool TUsbTxRxUSB::write(unsigned char const* data, unsigned int length)
{
    DWORD written = 0;
    if (!WriteFile(m_handle, data, length, &written, nullptr)) {
        noteFailure();
        return false;
    }
    return written == length;
}

bool TUsbTxRxUSB::send(unsigned char* data, unsigned int length)
{
    if (!isValid())
        return false;
    return handleResult(write(data, length));
}

bool TUsbTxRxUSB::transmit(unsigned char const* data, unsigned int length)
{
    // Unlike send, a failed or short write here marks the device failed only through noteFailure,
    // so only a disconnect makes later calls refuse.
    return isValid() && write(data, length);
}

int TUsbTxRxUSB::tryReadDevResp(unsigned char* buffer, int capacity)
{
    if (!isValid() || capacity < 0)
        return -1;
    DWORD read = 0;
    if (!ReadFile(m_handle, buffer, DWORD(capacity), &read, nullptr)) {
        noteFailure();
        return -1;
    }
    // A count above capacity is treated as an error rather than trusted.
    return read > DWORD(capacity) ? -1 : int(read);
}

bool TUsbTxRxUSB::echoCheck()
{
    if (!isValid())
        return false;
    unsigned char in[20];
    for (int i = 0; i < 20; ++i)
        in[i] = static_cast<unsigned char>('A' + i);
    unsigned char out[20] = {};
    // Success rests on the control call alone; out is filled but not compared with in.
    return handleResult(control(IoctlEcho, in, sizeof in, out, sizeof out));
}

bool TUsbTxRxUSB::setEvent(unsigned int code, void** event)
{
    if (!isValid() || !event)
        return false;
    // The handle's value, not the address of the caller's variable: the
    // kernel driver looks it up in the caller's handle table.
    const std::uint64_t value = reinterpret_cast<std::uintptr_t>(*event);
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = std::uint8_t(value >> (8 * i));
    return handleResult(control(code, bytes, sizeof bytes));
}

bool TUsbTxRxUSB::setBscanQueryEvent(void** event)
{
    return setEvent(IoctlSetBscanEvent, event);
}

bool TUsbTxRxUSB::setAuxQueryEvent(void** event)
{
    return setEvent(IoctlSetAuxEvent, event);
}

bool TUsbTxRxUSB::readRing(unsigned int code, unsigned char* buffer, unsigned long* size)
{
    // Sizes that do not fit the 32-bit length DeviceIoControl takes are refused rather than cut
    // short.
    if (!isValid() || !size || *size > 0xFFFFFFFFul)
        return false;
    unsigned int records = 0;
    const bool ok = control(code, nullptr, 0, buffer, static_cast<unsigned int>(*size), &records);
    *size = ok ? records : 0;
    return ok;
}

bool TUsbTxRxUSB::queryBscanRawpack(unsigned char* buffer, unsigned long* size)
{
    return readRing(IoctlReadBscanRing, buffer, size);
}

bool TUsbTxRxUSB::queryAuxRawpack(unsigned char* buffer, unsigned long* size)
{
    return readRing(IoctlReadAuxRing, buffer, size);
}

bool TUsbTxRxUSB::startCANSerial(bool on)
{
    const std::uint8_t flag = on ? 1 : 0;
    return controlAndCheck(IoctlStartBscan, &flag, 1);
}

bool TUsbTxRxUSB::startRstData(bool on)
{
    const std::uint8_t flag = on ? 1 : 0;
    return controlAndCheck(IoctlStartAux, &flag, 1);
}

} // namespace NS_HardDriver
