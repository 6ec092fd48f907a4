#pragma once

// Kernel types and routines that drivers call beside the framework: debug
// print, spin locks and interrupt levels, kernel events, object references
// by handle, counted strings.

#include <platformkmdf/platformkmdf_global.h>
#include <platformwin32/ntstatus.h>
#include <platformwin32/win32api.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace NS_Win32 {
class TEventObject;
}

namespace NS_Kmdf {

using NS_Win32::HANDLE;
using NS_Win32::NT_SUCCESS;
using NS_Win32::NTSTATUS;
using NS_Win32::STATUS_ACCESS_DENIED;
using NS_Win32::STATUS_BUFFER_TOO_SMALL;
using NS_Win32::STATUS_CANCELLED;
using NS_Win32::STATUS_DATA_OVERRUN;
using NS_Win32::STATUS_DEVICE_NOT_CONNECTED;
using NS_Win32::STATUS_INSUFFICIENT_RESOURCES;
using NS_Win32::STATUS_INVALID_DEVICE_REQUEST;
using NS_Win32::STATUS_INVALID_DEVICE_STATE;
using NS_Win32::STATUS_INVALID_HANDLE;
using NS_Win32::STATUS_INVALID_PARAMETER;
using NS_Win32::STATUS_IO_TIMEOUT;
using NS_Win32::STATUS_NO_SUCH_DEVICE;
using NS_Win32::STATUS_NOT_SUPPORTED;
using NS_Win32::STATUS_OBJECT_NAME_COLLISION;
using NS_Win32::STATUS_OBJECT_TYPE_MISMATCH;
using NS_Win32::STATUS_PENDING;
using NS_Win32::STATUS_SUCCESS;
using NS_Win32::STATUS_UNSUCCESSFUL;

using UCHAR = std::uint8_t;
using USHORT = std::uint16_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using ULONG_PTR = std::uintptr_t;
using BOOLEAN = std::uint8_t;
using PVOID = void*;
using WCHAR = wchar_t;
using PWCH = WCHAR*;
using PCWSTR = const WCHAR*;
using KPRIORITY = LONG;
using ACCESS_MASK = ULONG;
using USBD_STATUS = LONG;

struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
inline bool operator==(GUID const& a, GUID const& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::equal(a.Data4, a.Data4 + 8, b.Data4);
}

struct UNICODE_STRING
{
    USHORT Length;        // bytes, without a terminator
    USHORT MaximumLength; // bytes
    PWCH Buffer;
};
using PUNICODE_STRING = UNICODE_STRING*;
using PCUNICODE_STRING = const UNICODE_STRING*;
PLATFORMKMDF_EXPORT void RtlInitUnicodeString(PUNICODE_STRING destination, PCWSTR source);

// Debug print: components and levels of the kernel debugger's filter. Every
// line goes to the framework's debug log, whatever the filter.
constexpr ULONG DPFLTR_IHVDRIVER_ID = 77;
constexpr ULONG DPFLTR_ERROR_LEVEL = 0;
PLATFORMKMDF_EXPORT ULONG DbgPrintEx(ULONG componentId, ULONG level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The text printed so far (the most recent part when it grew long).
PLATFORMKMDF_EXPORT std::string debugLog();
PLATFORMKMDF_EXPORT void clearDebugLog();

// Interrupt levels. Completion routines run at dispatch level; a spin lock
// raises to it.
using KIRQL = UCHAR;
constexpr KIRQL PASSIVE_LEVEL = 0;
constexpr KIRQL DISPATCH_LEVEL = 2;
PLATFORMKMDF_EXPORT KIRQL KeGetCurrentIrql();
PLATFORMKMDF_EXPORT void KeRaiseIrql(KIRQL newIrql, KIRQL* oldIrql);
PLATFORMKMDF_EXPORT void KeLowerIrql(KIRQL newIrql);

// A spin lock; zero is the released state, so zero-filled contexts may hold
// one before KeInitializeSpinLock.
struct KSPIN_LOCK
{
    std::atomic<std::uint32_t> held;
};
using PKSPIN_LOCK = KSPIN_LOCK*;
PLATFORMKMDF_EXPORT void KeInitializeSpinLock(PKSPIN_LOCK lock);
PLATFORMKMDF_EXPORT void KeAcquireSpinLock(PKSPIN_LOCK lock, KIRQL* oldIrql);
PLATFORMKMDF_EXPORT void KeReleaseSpinLock(PKSPIN_LOCK lock, KIRQL newIrql);
PLATFORMKMDF_EXPORT void KeAcquireSpinLockAtDpcLevel(PKSPIN_LOCK lock);
PLATFORMKMDF_EXPORT void KeReleaseSpinLockFromDpcLevel(PKSPIN_LOCK lock);

// Kernel events are the very objects that program event handles name.
using KEVENT = NS_Win32::TEventObject;
using PKEVENT = KEVENT*;
PLATFORMKMDF_EXPORT LONG KeSetEvent(PKEVENT event, KPRIORITY increment, BOOLEAN wait);
PLATFORMKMDF_EXPORT LONG KeResetEvent(PKEVENT event);
PLATFORMKMDF_EXPORT void KeClearEvent(PKEVENT event);
PLATFORMKMDF_EXPORT LONG KeReadStateEvent(PKEVENT event);

// Object references by handle, in the handle table of the process that
// sent the request.
enum KPROCESSOR_MODE : UCHAR { KernelMode = 0, UserMode = 1 };
struct OBJECT_TYPE
{
    int kind;
};
using POBJECT_TYPE = OBJECT_TYPE*;
PLATFORMKMDF_EXPORT extern POBJECT_TYPE ExEventObjectType;
constexpr ACCESS_MASK EVENT_MODIFY_STATE = NS_Win32::EVENT_MODIFY_STATE;
PLATFORMKMDF_EXPORT NTSTATUS ObReferenceObjectByHandle(HANDLE handle, ACCESS_MASK desiredAccess,
                                                       POBJECT_TYPE objectType, KPROCESSOR_MODE accessMode,
                                                       PVOID* object, void* handleInformation);
PLATFORMKMDF_EXPORT void ObDereferenceObject(PVOID object);

inline void RtlCopyMemory(void* destination, const void* source, size_t length)
{
    if (length)
        __builtin_memcpy(destination, source, length);
}
inline void RtlZeroMemory(void* destination, size_t length)
{
    if (length)
        __builtin_memset(destination, 0, length);
}

} // namespace NS_Kmdf
