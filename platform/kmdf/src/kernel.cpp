/*
 * Implements a handful of kernel routines in ordinary process code: a debug log that DbgPrintEx
 * appends to and tests read back through debugLog and clearDebugLog, a per-thread interrupt level,
 * spin locks built on an atomic flag, event calls that forward to the event object's own methods,
 * and handle lookup for event objects only. The log is one shared store guarded by its mutex. The
 * interrupt level is a thread_local value, so raising it on one thread never shows on another.
 * KeAcquireSpinLock and KeReleaseSpinLock pair level changes with the lock in mirrored order.
 */
#include <platformkmdf/ntddk.h>
#include <platformwin32/objectmanager.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <thread>

namespace NS_Kmdf {

namespace {

struct RDebugLog
{
    std::mutex mutex;
    std::string text;
};

RDebugLog& debugLogStore()
{
    // Allocated once and never deleted, so the store is never destroyed and DbgPrintEx or debugLog
    // still find it while the program exits.
    static RDebugLog* log = new RDebugLog;
    return *log;
}

// Enough for every line of a long test run; older text is dropped first.
constexpr size_t kDebugLogLimit = 1 << 20;

// Each thread starts at PASSIVE_LEVEL and only KeRaiseIrql and KeLowerIrql change it; neither
// compares the new level with the old one.
thread_local KIRQL t_irql = PASSIVE_LEVEL;

OBJECT_TYPE g_eventType{1};

} // namespace

// ObReferenceObjectByHandle recognizes events by comparing a caller's type pointer with this
// address, not by looking inside the object.
POBJECT_TYPE ExEventObjectType = &g_eventType;

void RtlInitUnicodeString(PUNICODE_STRING destination, PCWSTR source)
{
    const size_t length = source ? std::wcslen(source) : 0;
    // Length counts bytes without the terminator and MaximumLength counts them with it: a
    // three-character string gives 3 * sizeof(WCHAR) and 4 * sizeof(WCHAR); a null source gives 0,
    // 0 and a null Buffer.
    destination->Length = static_cast<USHORT>(length * sizeof(WCHAR));
    destination->MaximumLength = static_cast<USHORT>(source ? (length + 1) * sizeof(WCHAR) : 0);
    // The characters are not copied: Buffer points at the caller's string, which must outlive the
    // UNICODE_STRING.
    destination->Buffer = const_cast<PWCH>(source);
}

ULONG DbgPrintEx(ULONG /*componentId*/, ULONG /*level*/, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    // A formatted line longer than 511 characters is cut there, since vsnprintf always leaves room
    // for the terminator.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    auto& log = debugLogStore();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.text += line;
    // Once the text passes kDebugLogLimit (1048576 bytes), the front is erased so that only the
    // newest 524288 bytes remain; trimming to half rather than to the limit means the erase runs
    // rarely.
    if (log.text.size() > kDebugLogLimit)
        log.text.erase(0, log.text.size() - kDebugLogLimit / 2);
    return 0;
}

std::string debugLog()
{
    auto& log = debugLogStore();
    std::lock_guard<std::mutex> lock(log.mutex);
    // Returns a copy taken under the lock, so the caller can read it while other threads keep
    // logging.
    return log.text;
}

void clearDebugLog()
{
    auto& log = debugLogStore();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.text.clear();
}

KIRQL KeGetCurrentIrql()
{
    return t_irql;
}

void KeRaiseIrql(KIRQL newIrql, KIRQL* oldIrql)
{
    *oldIrql = t_irql;
    t_irql = newIrql;
}

void KeLowerIrql(KIRQL newIrql)
{
    t_irql = newIrql;
}

void KeInitializeSpinLock(PKSPIN_LOCK lock)
{
    lock->held.store(0, std::memory_order_release);
}

void KeAcquireSpinLockAtDpcLevel(PKSPIN_LOCK lock)
{
    // Test-and-test-and-set: the exchange tries to take the lock, and while another thread holds
    // it the inner loop only reads the flag and yields, retrying the exchange once the flag reads
    // 0.
    while (lock->held.exchange(1, std::memory_order_acquire)) {
        while (lock->held.load(std::memory_order_relaxed))
            std::this_thread::yield();
    }
}

void KeReleaseSpinLockFromDpcLevel(PKSPIN_LOCK lock)
{
    lock->held.store(0, std::memory_order_release);
}

void KeAcquireSpinLock(PKSPIN_LOCK lock, KIRQL* oldIrql)
{
    // The level is raised before spinning and, in KeReleaseSpinLock, lowered only after the flag
    // is cleared, so the holder runs at DISPATCH_LEVEL for the whole time it holds the lock.
    KeRaiseIrql(DISPATCH_LEVEL, oldIrql);
    KeAcquireSpinLockAtDpcLevel(lock);
}

void KeReleaseSpinLock(PKSPIN_LOCK lock, KIRQL newIrql)
{
    KeReleaseSpinLockFromDpcLevel(lock);
    KeLowerIrql(newIrql);
}

LONG KeSetEvent(PKEVENT event, KPRIORITY, BOOLEAN)
{
    return event->set() ? 1 : 0;
}

LONG KeResetEvent(PKEVENT event)
{
    return event->reset() ? 1 : 0;
}

void KeClearEvent(PKEVENT event)
{
    event->reset();
}

LONG KeReadStateEvent(PKEVENT event)
{
    return event->isSet() ? 1 : 0;
}

NTSTATUS ObReferenceObjectByHandle(HANDLE handle, ACCESS_MASK desiredAccess, POBJECT_TYPE objectType,
                                   KPROCESSOR_MODE accessMode, PVOID* object, void*)
{
    *object = nullptr;
    if (objectType != ExEventObjectType)
        return STATUS_OBJECT_TYPE_MISMATCH;
    NS_Win32::TKernelObject* found = nullptr;
    // Kernel-mode callers are trusted with any access; requests from a
    // program are checked against the rights its handle grants.
    const NTSTATUS status = NS_Win32::referenceObjectByHandle(handle, accessMode == UserMode ? desiredAccess : 0,
                                                              NS_Win32::EObjectType::Event, &found);
    if (NT_SUCCESS(status))
        *object = static_cast<NS_Win32::TEventObject*>(found);
    return status;
}

void ObDereferenceObject(PVOID object)
{
    // Only events are handed out by reference here.
    static_cast<NS_Win32::TEventObject*>(object)->dereference();
}

} // namespace NS_Kmdf
