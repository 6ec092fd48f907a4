#pragma once

// Shared by the tests that reach the simulated adapter through the kernel
// driver (ZENDRIP_PATH names the driver's library).

#include <platformwin32/win32api.h>

#include <QString>

// Loads the kernel driver, which then binds every simulated adapter that is
// plugged.
inline bool loadKernelDriver()
{
    return NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str()) != nullptr;
}

// An event of the kind the receive threads wait on.
struct REvent
{
    NS_Win32::HANDLE handle = NS_Win32::CreateEventW(nullptr, NS_Win32::TRUE, NS_Win32::FALSE, nullptr);
    ~REvent() { NS_Win32::CloseHandle(handle); }
    REvent() = default;
    REvent(REvent const&) = delete;
    REvent& operator=(REvent const&) = delete;
    bool signalled(int ms = 0) const { return NS_Win32::WaitForSingleObject(handle, NS_Win32::DWORD(ms)) == 0; }
};
