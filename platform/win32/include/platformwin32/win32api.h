#pragma once

// The Win32 calls the suite makes, with their names, argument orders and
// results: device files opened by "\\.\<link>" on devices that a loaded
// driver registered, synchronous I/O control, read and write on them, events,
// and run-time loading of shared libraries. Regular files are not served
// here; the suite uses Qt for those (and regularfile.h where a file must not
// be reached through a link).
//
// Failures set the calling thread's last error, as Win32 does. WCHAR is the
// platform's wchar_t (UTF-32 here): pass names as QString::toStdWString().

#include <platformwin32/platformwin32_global.h>

#include <cstdint>

namespace NS_Win32 {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using WCHAR = wchar_t;
using LPCWSTR = const WCHAR*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using HANDLE = void*;
using HMODULE = struct HINSTANCE__*;
using FARPROC = void (*)();

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

#ifndef TRUE
constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
constexpr BOOL FALSE = 0;
#endif

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t(0));

// Access rights.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD SYNCHRONIZE = 0x00100000u;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002u;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003u;

// File sharing and creation.
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD OPEN_EXISTING = 3;

// Waits.
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// CreateEventExW flags.
constexpr DWORD CREATE_EVENT_MANUAL_RESET = 0x1;
constexpr DWORD CREATE_EVENT_INITIAL_SET = 0x2;

// Error codes.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_COMMAND = 22;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_SEM_TIMEOUT = 121;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;

// I/O-control codes: device type, function, transfer method and access.
constexpr DWORD METHOD_BUFFERED = 0;
constexpr DWORD METHOD_IN_DIRECT = 1;
constexpr DWORD METHOD_OUT_DIRECT = 2;
constexpr DWORD METHOD_NEITHER = 3;
constexpr DWORD FILE_ANY_ACCESS = 0;
constexpr DWORD FILE_READ_ACCESS = 1;
constexpr DWORD FILE_WRITE_ACCESS = 2;
constexpr DWORD FILE_DEVICE_UNKNOWN = 0x22;

constexpr DWORD CTL_CODE(DWORD deviceType, DWORD function, DWORD method, DWORD access)
{
    return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

PLATFORMWIN32_EXPORT DWORD GetLastError();
PLATFORMWIN32_EXPORT void SetLastError(DWORD error);

// Opens a device by "\\.\<link>"; only OPEN_EXISTING is meaningful for a
// device, and only synchronous I/O (no flags) is offered.
PLATFORMWIN32_EXPORT HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                        LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                                        DWORD flagsAndAttributes, HANDLE templateFile);
PLATFORMWIN32_EXPORT BOOL CloseHandle(HANDLE object);

// Synchronous only: an OVERLAPPED structure is refused.
PLATFORMWIN32_EXPORT BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
                                          LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned,
                                          LPOVERLAPPED overlapped);
PLATFORMWIN32_EXPORT BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead,
                                   LPOVERLAPPED overlapped);
PLATFORMWIN32_EXPORT BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD numberOfBytesToWrite,
                                    LPDWORD numberOfBytesWritten, LPOVERLAPPED overlapped);

// Unnamed events only: a name is refused.
PLATFORMWIN32_EXPORT HANDLE CreateEventW(LPSECURITY_ATTRIBUTES eventAttributes, BOOL manualReset, BOOL initialState,
                                         LPCWSTR name);
PLATFORMWIN32_EXPORT HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES eventAttributes, LPCWSTR name, DWORD flags,
                                           DWORD desiredAccess);
PLATFORMWIN32_EXPORT BOOL SetEvent(HANDLE event);
PLATFORMWIN32_EXPORT BOOL ResetEvent(HANDLE event);
PLATFORMWIN32_EXPORT DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// A bare module name is looked for beside the program first, as
// "lib<name>.so" when it has no suffix of its own (".dll" is taken off);
// a name with a folder is loaded from there.
PLATFORMWIN32_EXPORT HMODULE LoadLibraryW(LPCWSTR fileName);
PLATFORMWIN32_EXPORT FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

} // namespace NS_Win32
