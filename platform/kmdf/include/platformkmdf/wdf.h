/*
 * Declares the framework calls a driver makes, with every object handed back as an opaque handle
 * and every setup passed through a configuration struct. Each struct has an _INIT helper that
 * zero-fills it, stores its Size and sets defaults; the driver then fills in its callbacks and
 * hands the struct to a create call. A driver typically calls WdfDriverCreate from its entry point
 * with a device-add callback. That callback configures the WDFDEVICE_INIT through the
 * WdfDeviceInitSet calls, which must come before WdfDeviceCreate consumes it, and then creates the
 * queue, links and interfaces. USB work runs from a target device to a selected configuration, its
 * pipes, and either synchronous transfers or a continuous reader per pipe.
 */
#pragma once

// The driver framework's programming interface, as far as the suite's
// kernel driver uses it: driver and device objects with typed contexts,
// file objects, the default I/O queue and its requests, memory objects,
// symbolic links and device interfaces, and USB targets with their pipes
// and continuous readers. Names, arguments and results follow the
// framework's public documentation.
//
// Callbacks of the default queue and of file objects run at passive level
// on the requesting thread, one at a time under the device's
// synchronisation lock when the driver asked for device scope.
// Continuous-reader completions run at dispatch level on a thread of their
// reader, concurrently with the queue.

#include <platformkmdf/ntddk.h>
#include <platformkmdf/usb.h>
#include <platformkmdf/usbbus.h>

namespace NS_Kmdf {

// Every handle alias below is the same FxObject pointer type. The compiler therefore accepts a
// queue where a device is expected, and functions cannot be overloaded on handle kinds.
struct FxObject;
using WDFOBJECT = FxObject*;
using WDFDRIVER = FxObject*;
using WDFDEVICE = FxObject*;
using WDFQUEUE = FxObject*;
using WDFREQUEST = FxObject*;
using WDFFILEOBJECT = FxObject*;
using WDFMEMORY = FxObject*;
using WDFUSBDEVICE = FxObject*;
using WDFUSBINTERFACE = FxObject*;
using WDFUSBPIPE = FxObject*;
using WDFIOTARGET = FxObject*;
using WDFCMRESLIST = FxObject*;
using WDFCONTEXT = void*;
// A null handle, passed where a call takes an optional handle.
constexpr FxObject* WDF_NO_HANDLE = nullptr;

// Holds only the service name; it is the object that DRIVER_INITIALIZE receives and
// WdfDriverCreate takes.
struct DRIVER_OBJECT
{
    std::wstring serviceName;
};

// WdfUseDefault leaves the choice to the framework instead of forcing it on or off.
enum WDF_TRI_STATE { WdfFalse = 0, WdfTrue = 1, WdfUseDefault = 2 };

// ---- Object attributes and contexts ---------------------------------------

enum WDF_EXECUTION_LEVEL {
    WdfExecutionLevelInvalid = 0,
    WdfExecutionLevelInheritFromParent,
    WdfExecutionLevelPassive,
    WdfExecutionLevelDispatch,
};

enum WDF_SYNCHRONIZATION_SCOPE {
    WdfSynchronizationScopeInvalid = 0,
    WdfSynchronizationScopeInheritFromParent,
    WdfSynchronizationScopeDevice,
    WdfSynchronizationScopeQueue,
    WdfSynchronizationScopeNone,
};

// Describes one context type: its name as text and its sizeof. Its address is what a creation
// attribute and a later context lookup compare.
struct WDF_OBJECT_CONTEXT_TYPE_INFO
{
    const char* ContextName;
    size_t ContextSize;
};

// Zero ParentObject and a null ContextTypeInfo mean no parent and no context. Size lets the callee
// check that the struct it received is this layout.
struct WDF_OBJECT_ATTRIBUTES
{
    ULONG Size;
    WDF_EXECUTION_LEVEL ExecutionLevel;
    WDF_SYNCHRONIZATION_SCOPE SynchronizationScope;
    WDFOBJECT ParentObject;
    size_t ContextSizeOverride;
    const WDF_OBJECT_CONTEXT_TYPE_INFO* ContextTypeInfo;
};
using PWDF_OBJECT_ATTRIBUTES = WDF_OBJECT_ATTRIBUTES*;
#define WDF_NO_OBJECT_ATTRIBUTES nullptr

// Zero-fills everything first, so ParentObject is null, ContextTypeInfo is null and
// ContextSizeOverride is 0. Only the two levels are set to inherit from the parent.
inline void WDF_OBJECT_ATTRIBUTES_INIT(PWDF_OBJECT_ATTRIBUTES attributes)
{
    *attributes = WDF_OBJECT_ATTRIBUTES{};
    attributes->Size = sizeof(WDF_OBJECT_ATTRIBUTES);
    attributes->ExecutionLevel = WdfExecutionLevelInheritFromParent;
    attributes->SynchronizationScope = WdfSynchronizationScopeInheritFromParent;
}

// The object's context, zero-filled at creation, or none when the type
// asked for is not the one the object was created with.
PLATFORMKMDF_EXPORT PVOID WdfObjectGetTypedContextWorker(WDFOBJECT handle,
                                                         const WDF_OBJECT_CONTEXT_TYPE_INFO* typeInfo);

// Defines, for one context type, an accessor for its type info and a casting function named by the
// caller. Because the accessor is inline, every translation unit shares its one static info. The
// casting function returns null when the object carries a different context type. The macro must
// appear before either attribute macro below names the same type, since they paste
// WdfContextTypeInfo_ onto it unqualified.
#define WDF_DECLARE_CONTEXT_TYPE_WITH_NAME(_contexttype, _castingfunction)                                             \
    inline const ::NS_Kmdf::WDF_OBJECT_CONTEXT_TYPE_INFO* WdfContextTypeInfo_##_contexttype()                          \
    {                                                                                                                  \
        static const ::NS_Kmdf::WDF_OBJECT_CONTEXT_TYPE_INFO info{#_contexttype, sizeof(_contexttype)};                \
        return &info;                                                                                                  \
    }                                                                                                                  \
    inline _contexttype* _castingfunction(::NS_Kmdf::WDFOBJECT handle)                                                 \
    {                                                                                                                  \
        return static_cast<_contexttype*>(                                                                             \
            ::NS_Kmdf::WdfObjectGetTypedContextWorker(handle, WdfContextTypeInfo_##_contexttype()));                   \
    }

// Resets the whole attributes struct and then attaches the context type. The do-while(0) makes it
// a single statement, safe after an unbraced if.
#define WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE(_attributes, _contexttype)                                             \
    do {                                                                                                               \
        ::NS_Kmdf::WDF_OBJECT_ATTRIBUTES_INIT(_attributes);                                                            \
        (_attributes)->ContextTypeInfo = WdfContextTypeInfo_##_contexttype();                                          \
    } while (0)

// Unlike the INIT variant, this only replaces ContextTypeInfo and keeps every other field already
// set.
#define WDF_OBJECT_ATTRIBUTES_SET_CONTEXT_TYPE(_attributes, _contexttype)                                              \
    ((_attributes)->ContextTypeInfo = WdfContextTypeInfo_##_contexttype())

// ---- Driver ---------------------------------------------------------------

using PFN_WDF_DRIVER_DEVICE_ADD = NTSTATUS (*)(WDFDRIVER driver, struct WDFDEVICE_INIT* deviceInit);
using PFN_WDF_DRIVER_UNLOAD = void (*)(WDFDRIVER driver);

// DriverInitFlags, DriverPoolTag and EvtDriverUnload stay zero or null unless the caller sets them
// after WDF_DRIVER_CONFIG_INIT.
struct WDF_DRIVER_CONFIG
{
    ULONG Size;
    PFN_WDF_DRIVER_DEVICE_ADD EvtDriverDeviceAdd;
    PFN_WDF_DRIVER_UNLOAD EvtDriverUnload;
    ULONG DriverInitFlags;
    ULONG DriverPoolTag;
};
using PWDF_DRIVER_CONFIG = WDF_DRIVER_CONFIG*;

inline void WDF_DRIVER_CONFIG_INIT(PWDF_DRIVER_CONFIG config, PFN_WDF_DRIVER_DEVICE_ADD deviceAdd)
{
    *config = WDF_DRIVER_CONFIG{};
    config->Size = sizeof(WDF_DRIVER_CONFIG);
    config->EvtDriverDeviceAdd = deviceAdd;
}

// The driver config supplies the device-add callback that later receives each WDFDEVICE_INIT.
PLATFORMKMDF_EXPORT NTSTATUS WdfDriverCreate(PDRIVER_OBJECT driverObject, PCUNICODE_STRING registryPath,
                                             PWDF_OBJECT_ATTRIBUTES driverAttributes, PWDF_DRIVER_CONFIG driverConfig,
                                             WDFDRIVER* driver);

// ---- Device ---------------------------------------------------------------

struct WDFDEVICE_INIT;
using PWDFDEVICE_INIT = WDFDEVICE_INIT*;

enum WDF_POWER_DEVICE_STATE {
    WdfPowerDeviceInvalid = 0,
    WdfPowerDeviceD0,
    WdfPowerDeviceD1,
    WdfPowerDeviceD2,
    WdfPowerDeviceD3,
    WdfPowerDeviceD3Final,
    WdfPowerDevicePrepareForHibernation,
    WdfPowerDeviceMaximum,
};

using PFN_WDF_DEVICE_D0_ENTRY = NTSTATUS (*)(WDFDEVICE device, WDF_POWER_DEVICE_STATE previousState);
using PFN_WDF_DEVICE_D0_EXIT = NTSTATUS (*)(WDFDEVICE device, WDF_POWER_DEVICE_STATE targetState);
using PFN_WDF_DEVICE_PREPARE_HARDWARE = NTSTATUS (*)(WDFDEVICE device, WDFCMRESLIST resourcesRaw,
                                                     WDFCMRESLIST resourcesTranslated);
using PFN_WDF_DEVICE_RELEASE_HARDWARE = NTSTATUS (*)(WDFDEVICE device, WDFCMRESLIST resourcesTranslated);
using PFN_WDF_DEVICE_SURPRISE_REMOVAL = void (*)(WDFDEVICE device);
using PFN_WDF_DEVICE_QUERY_REMOVE = NTSTATUS (*)(WDFDEVICE device);

// Any callback left null is not called; the INIT helper leaves all of them null.
struct WDF_PNPPOWER_EVENT_CALLBACKS
{
    ULONG Size;
    PFN_WDF_DEVICE_D0_ENTRY EvtDeviceD0Entry;
    PFN_WDF_DEVICE_D0_EXIT EvtDeviceD0Exit;
    PFN_WDF_DEVICE_PREPARE_HARDWARE EvtDevicePrepareHardware;
    PFN_WDF_DEVICE_RELEASE_HARDWARE EvtDeviceReleaseHardware;
    PFN_WDF_DEVICE_SURPRISE_REMOVAL EvtDeviceSurpriseRemoval;
    PFN_WDF_DEVICE_QUERY_REMOVE EvtDeviceQueryRemove;
};
using PWDF_PNPPOWER_EVENT_CALLBACKS = WDF_PNPPOWER_EVENT_CALLBACKS*;

// Sets only Size; the driver assigns just the callbacks it handles.
inline void WDF_PNPPOWER_EVENT_CALLBACKS_INIT(PWDF_PNPPOWER_EVENT_CALLBACKS callbacks)
{
    *callbacks = WDF_PNPPOWER_EVENT_CALLBACKS{};
    callbacks->Size = sizeof(WDF_PNPPOWER_EVENT_CALLBACKS);
}

using PFN_WDF_DEVICE_FILE_CREATE = void (*)(WDFDEVICE device, WDFREQUEST request, WDFFILEOBJECT fileObject);
using PFN_WDF_FILE_CLOSE = void (*)(WDFFILEOBJECT fileObject);
using PFN_WDF_FILE_CLEANUP = void (*)(WDFFILEOBJECT fileObject);

enum WDF_FILEOBJECT_CLASS {
    WdfFileObjectInvalid = 0,
    WdfFileObjectNotRequired = 1,
    WdfFileObjectWdfCanUseFsContext = 2,
    WdfFileObjectWdfCanUseFsContext2 = 3,
    WdfFileObjectWdfCannotUseFsContexts = 4,
};

// Per-file-handle callbacks: create when a handle opens, cleanup and close as it goes away.
struct WDF_FILEOBJECT_CONFIG
{
    ULONG Size;
    PFN_WDF_DEVICE_FILE_CREATE EvtDeviceFileCreate;
    PFN_WDF_FILE_CLOSE EvtFileClose;
    PFN_WDF_FILE_CLEANUP EvtFileCleanup;
    WDF_TRI_STATE AutoForwardCleanupClose;
    WDF_FILEOBJECT_CLASS FileObjectClass;
};
using PWDF_FILEOBJECT_CONFIG = WDF_FILEOBJECT_CONFIG*;

// Beyond the three callbacks, it picks the framework's default for forwarding cleanup and close.
// It also uses WdfFileObjectWdfCannotUseFsContexts as the file object class.
inline void WDF_FILEOBJECT_CONFIG_INIT(PWDF_FILEOBJECT_CONFIG config, PFN_WDF_DEVICE_FILE_CREATE create,
                                       PFN_WDF_FILE_CLOSE close, PFN_WDF_FILE_CLEANUP cleanup)
{
    *config = WDF_FILEOBJECT_CONFIG{};
    config->Size = sizeof(WDF_FILEOBJECT_CONFIG);
    config->EvtDeviceFileCreate = create;
    config->EvtFileClose = close;
    config->EvtFileCleanup = cleanup;
    config->AutoForwardCleanupClose = WdfUseDefault;
    config->FileObjectClass = WdfFileObjectWdfCannotUseFsContexts;
}

// How read and write buffers reach the driver; a driver picks one with WdfDeviceInitSetIoType
// before WdfDeviceCreate.
enum WDF_DEVICE_IO_TYPE {
    WdfDeviceIoUndefined = 0,
    WdfDeviceIoNeither,
    WdfDeviceIoBuffered,
    WdfDeviceIoDirect,
};

// These setters all act on the init structure, so they are called before WdfDeviceCreate.
PLATFORMKMDF_EXPORT void WdfDeviceInitSetPnpPowerEventCallbacks(PWDFDEVICE_INIT deviceInit,
                                                                PWDF_PNPPOWER_EVENT_CALLBACKS callbacks);
PLATFORMKMDF_EXPORT void WdfDeviceInitSetFileObjectConfig(PWDFDEVICE_INIT deviceInit,
                                                          PWDF_FILEOBJECT_CONFIG fileObjectConfig,
                                                          PWDF_OBJECT_ATTRIBUTES fileObjectAttributes);
PLATFORMKMDF_EXPORT void WdfDeviceInitSetIoType(PWDFDEVICE_INIT deviceInit, WDF_DEVICE_IO_TYPE ioType);
// Takes the address of the init pointer rather than the pointer itself, because creating the
// device consumes that init.
PLATFORMKMDF_EXPORT NTSTATUS WdfDeviceCreate(PWDFDEVICE_INIT* deviceInit, PWDF_OBJECT_ATTRIBUTES deviceAttributes,
                                             WDFDEVICE* device);
// Registers an interface by class GUID that clients can enumerate. The reference string may tell
// apart several interfaces of one class on the same device.
PLATFORMKMDF_EXPORT NTSTATUS WdfDeviceCreateDeviceInterface(WDFDEVICE device, const GUID* interfaceClassGuid,
                                                            PCUNICODE_STRING referenceString);
// Link names live under "\DosDevices\" (or "\??\").
PLATFORMKMDF_EXPORT NTSTATUS WdfDeviceCreateSymbolicLink(WDFDEVICE device, PCUNICODE_STRING symbolicLinkName);
// Maps a file handle back to the device it was opened on, for example inside a close callback that
// gets no device.
PLATFORMKMDF_EXPORT WDFDEVICE WdfFileObjectGetDevice(WDFFILEOBJECT fileObject);

// ---- Queue and requests ---------------------------------------------------

enum WDF_IO_QUEUE_DISPATCH_TYPE {
    WdfIoQueueDispatchInvalid = 0,
    WdfIoQueueDispatchSequential,
    WdfIoQueueDispatchParallel,
    WdfIoQueueDispatchManual,
};

using PFN_WDF_IO_QUEUE_IO_READ = void (*)(WDFQUEUE queue, WDFREQUEST request, size_t length);
using PFN_WDF_IO_QUEUE_IO_WRITE = void (*)(WDFQUEUE queue, WDFREQUEST request, size_t length);
using PFN_WDF_IO_QUEUE_IO_DEVICE_CONTROL = void (*)(WDFQUEUE queue, WDFREQUEST request, size_t outputBufferLength,
                                                    size_t inputBufferLength, ULONG ioControlCode);

// DefaultQueue marks the queue that receives every request the device gets. Null EvtIo callbacks
// leave that kind of request unhandled by the driver.
struct WDF_IO_QUEUE_CONFIG
{
    ULONG Size;
    WDF_IO_QUEUE_DISPATCH_TYPE DispatchType;
    WDF_TRI_STATE PowerManaged;
    BOOLEAN AllowZeroLengthRequests;
    BOOLEAN DefaultQueue;
    PFN_WDF_IO_QUEUE_IO_READ EvtIoRead;
    PFN_WDF_IO_QUEUE_IO_WRITE EvtIoWrite;
    PFN_WDF_IO_QUEUE_IO_DEVICE_CONTROL EvtIoDeviceControl;
};
using PWDF_IO_QUEUE_CONFIG = WDF_IO_QUEUE_CONFIG*;

// Sets the dispatch type, the default power management and DefaultQueue. AllowZeroLengthRequests
// stays 0 and all three callbacks stay null for the caller to fill.
inline void WDF_IO_QUEUE_CONFIG_INIT_DEFAULT_QUEUE(PWDF_IO_QUEUE_CONFIG config, WDF_IO_QUEUE_DISPATCH_TYPE dispatchType)
{
    *config = WDF_IO_QUEUE_CONFIG{};
    config->Size = sizeof(WDF_IO_QUEUE_CONFIG);
    config->DispatchType = dispatchType;
    config->PowerManaged = WdfUseDefault;
    config->DefaultQueue = 1;
}

PLATFORMKMDF_EXPORT NTSTATUS WdfIoQueueCreate(WDFDEVICE device, PWDF_IO_QUEUE_CONFIG config,
                                              PWDF_OBJECT_ATTRIBUTES queueAttributes, WDFQUEUE* queue);
PLATFORMKMDF_EXPORT WDFDEVICE WdfIoQueueGetDevice(WDFQUEUE queue);

// Each request is completed exactly once, with a status and, in the WithInformation form, a value
// such as a byte count.
PLATFORMKMDF_EXPORT void WdfRequestComplete(WDFREQUEST request, NTSTATUS status);
PLATFORMKMDF_EXPORT void WdfRequestCompleteWithInformation(WDFREQUEST request, NTSTATUS status, ULONG_PTR information);
// minimumRequiredLength lets the call reject buffers shorter than the driver needs. The length
// written back is the full buffer length.
PLATFORMKMDF_EXPORT NTSTATUS WdfRequestRetrieveInputBuffer(WDFREQUEST request, size_t minimumRequiredLength,
                                                           PVOID* buffer, size_t* length);
PLATFORMKMDF_EXPORT NTSTATUS WdfRequestRetrieveOutputBuffer(WDFREQUEST request, size_t minimumRequiredSize,
                                                            PVOID* buffer, size_t* length);
// These give the same buffers as WDFMEMORY handles, which a memory descriptor of handle type can
// then pass on to a pipe transfer.
PLATFORMKMDF_EXPORT NTSTATUS WdfRequestRetrieveInputMemory(WDFREQUEST request, WDFMEMORY* memory);
PLATFORMKMDF_EXPORT NTSTATUS WdfRequestRetrieveOutputMemory(WDFREQUEST request, WDFMEMORY* memory);
PLATFORMKMDF_EXPORT WDFFILEOBJECT WdfRequestGetFileObject(WDFREQUEST request);

// ---- Memory ---------------------------------------------------------------

enum POOL_TYPE { NonPagedPool = 0, PagedPool = 1 };

// Returns both the handle and the buffer pointer, so the caller can write into the buffer without
// a WdfMemoryGetBuffer call.
PLATFORMKMDF_EXPORT NTSTATUS WdfMemoryCreate(PWDF_OBJECT_ATTRIBUTES attributes, POOL_TYPE poolType, ULONG poolTag,
                                             size_t bufferSize, WDFMEMORY* memory, PVOID* buffer);
PLATFORMKMDF_EXPORT PVOID WdfMemoryGetBuffer(WDFMEMORY memory, size_t* bufferSize);

enum WDF_MEMORY_DESCRIPTOR_TYPE {
    WdfMemoryDescriptorTypeInvalid = 0,
    WdfMemoryDescriptorTypeBuffer,
    WdfMemoryDescriptorTypeMdl,
    WdfMemoryDescriptorTypeHandle,
};

// A window into a memory object: BufferLength bytes starting BufferOffset bytes in.
struct WDFMEMORY_OFFSET
{
    size_t BufferOffset;
    size_t BufferLength;
};
using PWDFMEMORY_OFFSET = WDFMEMORY_OFFSET*;

// Type says which member of the union is meant: BufferType for a plain pointer, HandleType for a
// memory object.
struct WDF_MEMORY_DESCRIPTOR
{
    WDF_MEMORY_DESCRIPTOR_TYPE Type;
    union
    {
        struct
        {
            PVOID Buffer;
            ULONG Length;
        } BufferType;
        struct
        {
            WDFMEMORY Memory;
            PWDFMEMORY_OFFSET Offsets;
        } HandleType;
    } u;
};
using PWDF_MEMORY_DESCRIPTOR = WDF_MEMORY_DESCRIPTOR*;

// Zeroes the descriptor first, so the union's other member carries nothing left over.
inline void WDF_MEMORY_DESCRIPTOR_INIT_HANDLE(PWDF_MEMORY_DESCRIPTOR descriptor, WDFMEMORY memory,
                                              PWDFMEMORY_OFFSET offsets)
{
    *descriptor = WDF_MEMORY_DESCRIPTOR{};
    descriptor->Type = WdfMemoryDescriptorTypeHandle;
    descriptor->u.HandleType.Memory = memory;
    descriptor->u.HandleType.Offsets = offsets;
}

// Length is a ULONG, so a size_t length must be narrowed by the caller.
inline void WDF_MEMORY_DESCRIPTOR_INIT_BUFFER(PWDF_MEMORY_DESCRIPTOR descriptor, PVOID buffer, ULONG length)
{
    *descriptor = WDF_MEMORY_DESCRIPTOR{};
    descriptor->Type = WdfMemoryDescriptorTypeBuffer;
    descriptor->u.BufferType.Buffer = buffer;
    descriptor->u.BufferType.Length = length;
}

// ---- Sending requests -----------------------------------------------------

constexpr ULONG WDF_REQUEST_SEND_OPTION_TIMEOUT = 0x1;

// Timeout is read only when Flags has WDF_REQUEST_SEND_OPTION_TIMEOUT.
struct WDF_REQUEST_SEND_OPTIONS
{
    ULONG Size;
    ULONG Flags;
    LONGLONG Timeout; // negative: relative, in units of 100 ns
};
using PWDF_REQUEST_SEND_OPTIONS = WDF_REQUEST_SEND_OPTIONS*;

inline void WDF_REQUEST_SEND_OPTIONS_INIT(PWDF_REQUEST_SEND_OPTIONS options, ULONG flags)
{
    *options = WDF_REQUEST_SEND_OPTIONS{};
    options->Size = sizeof(WDF_REQUEST_SEND_OPTIONS);
    options->Flags = flags;
}

// Ors the flag in, keeping any flags given to the INIT call.
inline void WDF_REQUEST_SEND_OPTIONS_SET_TIMEOUT(PWDF_REQUEST_SEND_OPTIONS options, LONGLONG timeout)
{
    options->Flags |= WDF_REQUEST_SEND_OPTION_TIMEOUT;
    options->Timeout = timeout;
}

// Converts milliseconds into the negative relative form in 100 ns units; for example, 500 ms gives
// 500 × 10000 = 5,000,000, negated to -5,000,000. The cast to 64 bits before multiplying keeps
// even the largest ULONG from overflowing.
constexpr LONGLONG WDF_REL_TIMEOUT_IN_MS(ULONG ms)
{
    return -static_cast<LONGLONG>(ms) * 10000;
}

// What WdfIoTargetStop does with requests already sent: cancel them, wait for them, or leave them
// pending.
enum WDF_IO_TARGET_SENT_IO_ACTION {
    WdfIoTargetSentIoUndefined = 0,
    WdfIoTargetCancelSentIo,
    WdfIoTargetWaitForSentIoToComplete,
    WdfIoTargetLeaveSentIoPending,
};

// WdfIoTargetStart reverses WdfIoTargetStop on the target of a pipe, such as one whose continuous
// reader is to resume.
PLATFORMKMDF_EXPORT NTSTATUS WdfIoTargetStart(WDFIOTARGET ioTarget);
PLATFORMKMDF_EXPORT void WdfIoTargetStop(WDFIOTARGET ioTarget, WDF_IO_TARGET_SENT_IO_ACTION action);

// ---- USB target -----------------------------------------------------------

enum WdfUsbTargetDeviceSelectConfigType {
    WdfUsbTargetDeviceSelectConfigTypeInvalid = 0,
    WdfUsbTargetDeviceSelectConfigTypeDeconfig = 1,
    WdfUsbTargetDeviceSelectConfigTypeSingleInterface = 2,
};

// For the single-interface type, the SingleInterface fields describe the interface that was
// configured and its pipe count.
struct WDF_USB_DEVICE_SELECT_CONFIG_PARAMS
{
    ULONG Size;
    WdfUsbTargetDeviceSelectConfigType Type;
    struct
    {
        struct
        {
            UCHAR NumberConfiguredPipes;
            WDFUSBINTERFACE ConfiguredUsbInterface;
        } SingleInterface;
    } Types;
};
using PWDF_USB_DEVICE_SELECT_CONFIG_PARAMS = WDF_USB_DEVICE_SELECT_CONFIG_PARAMS*;

// Sets only Size and Type; every SingleInterface field starts zeroed.
inline void WDF_USB_DEVICE_SELECT_CONFIG_PARAMS_INIT_SINGLE_INTERFACE(PWDF_USB_DEVICE_SELECT_CONFIG_PARAMS params)
{
    *params = WDF_USB_DEVICE_SELECT_CONFIG_PARAMS{};
    params->Size = sizeof(WDF_USB_DEVICE_SELECT_CONFIG_PARAMS);
    params->Type = WdfUsbTargetDeviceSelectConfigTypeSingleInterface;
}

// Selecting with this type unconfigures the device, with no interface chosen.
inline void WDF_USB_DEVICE_SELECT_CONFIG_PARAMS_INIT_DECONFIG(PWDF_USB_DEVICE_SELECT_CONFIG_PARAMS params)
{
    *params = WDF_USB_DEVICE_SELECT_CONFIG_PARAMS{};
    params->Size = sizeof(WDF_USB_DEVICE_SELECT_CONFIG_PARAMS);
    params->Type = WdfUsbTargetDeviceSelectConfigTypeDeconfig;
}

// These values are not the USB endpoint type codes: bulk is 3 here but 2 in bmAttributes, so map
// between the two instead of casting.
enum WDF_USB_PIPE_TYPE {
    WdfUsbPipeTypeInvalid = 0,
    WdfUsbPipeTypeControl,
    WdfUsbPipeTypeIsochronous,
    WdfUsbPipeTypeBulk,
    WdfUsbPipeTypeInterrupt,
};

// EndpointAddress keeps the USB form, with the direction in bit 7; PipeType uses the enum above.
struct WDF_USB_PIPE_INFORMATION
{
    ULONG Size;
    ULONG MaximumPacketSize;
    UCHAR EndpointAddress;
    UCHAR Interval;
    UCHAR SettingIndex;
    WDF_USB_PIPE_TYPE PipeType;
    ULONG MaximumTransferSize;
};
using PWDF_USB_PIPE_INFORMATION = WDF_USB_PIPE_INFORMATION*;

inline void WDF_USB_PIPE_INFORMATION_INIT(PWDF_USB_PIPE_INFORMATION info)
{
    *info = WDF_USB_PIPE_INFORMATION{};
    info->Size = sizeof(WDF_USB_PIPE_INFORMATION);
}

using PFN_WDF_USB_READER_COMPLETION_ROUTINE = void (*)(WDFUSBPIPE pipe, WDFMEMORY buffer, size_t numBytesTransferred,
                                                       WDFCONTEXT context);
using PFN_WDF_USB_READERS_FAILED = BOOLEAN (*)(WDFUSBPIPE pipe, NTSTATUS status, USBD_STATUS usbdStatus);

// TransferLength is the size of each read. NumPendingReads is how many reads stay outstanding at
// once. The failure callback stays null unless set.
struct WDF_USB_CONTINUOUS_READER_CONFIG
{
    ULONG Size;
    size_t TransferLength;
    size_t HeaderLength;
    size_t TrailerLength;
    UCHAR NumPendingReads; // 0: the framework's default
    PWDF_OBJECT_ATTRIBUTES BufferAttributes;
    PFN_WDF_USB_READER_COMPLETION_ROUTINE EvtUsbTargetPipeReadComplete;
    WDFCONTEXT EvtUsbTargetPipeReadCompleteContext;
    PFN_WDF_USB_READERS_FAILED EvtUsbTargetPipeReadersFailed;
};
using PWDF_USB_CONTINUOUS_READER_CONFIG = WDF_USB_CONTINUOUS_READER_CONFIG*;

// Sets the completion routine, its context and the transfer length. Header, trailer, pending
// count, buffer attributes and the failure callback stay zero or null.
inline void WDF_USB_CONTINUOUS_READER_CONFIG_INIT(PWDF_USB_CONTINUOUS_READER_CONFIG config,
                                                  PFN_WDF_USB_READER_COMPLETION_ROUTINE readComplete,
                                                  WDFCONTEXT context, size_t transferLength)
{
    *config = WDF_USB_CONTINUOUS_READER_CONFIG{};
    config->Size = sizeof(WDF_USB_CONTINUOUS_READER_CONFIG);
    config->EvtUsbTargetPipeReadComplete = readComplete;
    config->EvtUsbTargetPipeReadCompleteContext = context;
    config->TransferLength = transferLength;
}

// Creates the USB target for a device; descriptor reads, configuration selection and pipe access
// all start from its handle.
PLATFORMKMDF_EXPORT NTSTATUS WdfUsbTargetDeviceCreate(WDFDEVICE device, PWDF_OBJECT_ATTRIBUTES attributes,
                                                      WDFUSBDEVICE* usbDevice);
// configDescriptorLength gives the buffer size on entry and holds the length on return.
PLATFORMKMDF_EXPORT NTSTATUS WdfUsbTargetDeviceRetrieveConfigDescriptor(WDFUSBDEVICE usbDevice, PVOID configDescriptor,
                                                                        USHORT* configDescriptorLength);
PLATFORMKMDF_EXPORT void WdfUsbTargetDeviceGetDeviceDescriptor(WDFUSBDEVICE usbDevice,
                                                               PUSB_DEVICE_DESCRIPTOR usbDeviceDescriptor);
// Once this succeeds, the interface in params yields the pipes through
// WdfUsbInterfaceGetNumConfiguredPipes and WdfUsbInterfaceGetConfiguredPipe.
PLATFORMKMDF_EXPORT NTSTATUS WdfUsbTargetDeviceSelectConfig(WDFUSBDEVICE usbDevice,
                                                            PWDF_OBJECT_ATTRIBUTES pipeAttributes,
                                                            PWDF_USB_DEVICE_SELECT_CONFIG_PARAMS params);
PLATFORMKMDF_EXPORT UCHAR WdfUsbInterfaceGetNumConfiguredPipes(WDFUSBINTERFACE usbInterface);
// pipeIndex runs from 0 to below the count WdfUsbInterfaceGetNumConfiguredPipes returns. pipeInfo,
// when given, is filled with that pipe's endpoint details.
PLATFORMKMDF_EXPORT WDFUSBPIPE WdfUsbInterfaceGetConfiguredPipe(WDFUSBINTERFACE usbInterface, UCHAR pipeIndex,
                                                                PWDF_USB_PIPE_INFORMATION pipeInfo);
PLATFORMKMDF_EXPORT WDFIOTARGET WdfUsbTargetPipeGetIoTarget(WDFUSBPIPE pipe);
// Sets up reads that the framework keeps outstanding on an input pipe. Its completions run at
// dispatch level on a reader thread, alongside the queue callbacks.
PLATFORMKMDF_EXPORT NTSTATUS WdfUsbTargetPipeConfigContinuousReader(WDFUSBPIPE pipe,
                                                                    PWDF_USB_CONTINUOUS_READER_CONFIG config);
// These block until the transfer ends or the send options' timeout expires. The byte count comes
// back through the last argument.
PLATFORMKMDF_EXPORT NTSTATUS WdfUsbTargetPipeReadSynchronously(WDFUSBPIPE pipe, WDFREQUEST request,
                                                               PWDF_REQUEST_SEND_OPTIONS requestOptions,
                                                               PWDF_MEMORY_DESCRIPTOR memoryDescriptor,
                                                               ULONG* bytesRead);
PLATFORMKMDF_EXPORT NTSTATUS WdfUsbTargetPipeWriteSynchronously(WDFUSBPIPE pipe, WDFREQUEST request,
                                                                PWDF_REQUEST_SEND_OPTIONS requestOptions,
                                                                PWDF_MEMORY_DESCRIPTOR memoryDescriptor,
                                                                ULONG* bytesWritten);

} // namespace NS_Kmdf
