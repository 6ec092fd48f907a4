// Loading, adding and preparing the adapter's device: descriptors, link
// name, pipes and their continuous readers, power and removal.

#include "zendrip_p.h"

namespace NS_Zendrip {

namespace {

// The interface class is copied field by field from the shared header into the kernel GUID type,
// so programs and the driver use one definition.
const GUID kInterfaceClass = {DEVICE_INTERFACE_CLASS.data1,
                              DEVICE_INTERFACE_CLASS.data2,
                              DEVICE_INTERFACE_CLASS.data3,
                              {DEVICE_INTERFACE_CLASS.data4[0], DEVICE_INTERFACE_CLASS.data4[1],
                               DEVICE_INTERFACE_CLASS.data4[2], DEVICE_INTERFACE_CLASS.data4[3],
                               DEVICE_INTERFACE_CLASS.data4[4], DEVICE_INTERFACE_CLASS.data4[5],
                               DEVICE_INTERFACE_CLASS.data4[6], DEVICE_INTERFACE_CLASS.data4[7]}};

// Pool tag "QNYW" as it reads in memory.
constexpr ULONG kPoolTag = ULONG('Q') | (ULONG('N') << 8) | (ULONG('Y') << 16) | (ULONG('W') << 24);

// The names live in the public header, which the CAN library shares.
PCWSTR link_name(USHORT id_product)
{
    // A product id missing from the table yields the shared fallback path; every result is a
    // static wide string, so it outlives the UNICODE_STRING that points to it.
    return linkPathOf(id_product);
}

void driver_unload(WDFDRIVER)
{
    ZTRACE("wynq driver unload\n");
}

// Two-call pattern: a null buffer asks only for the length, and any other status, success
// included, is returned as is, leaving the descriptor null.
NTSTATUS get_config_descriptor(RUsbPrvt* ctx)
{
    ctx->config_descriptor = nullptr;
    ctx->config_descriptor_length = 0;
    NTSTATUS status =
        WdfUsbTargetDeviceRetrieveConfigDescriptor(ctx->usb_device, nullptr, &ctx->config_descriptor_length);
    if (status != STATUS_BUFFER_TOO_SMALL)
        return status;
    WDF_OBJECT_ATTRIBUTES attributes;
    WDF_OBJECT_ATTRIBUTES_INIT(&attributes);
    // The buffer's parent is the USB target, so the framework frees it with that object and no
    // explicit free is needed.
    attributes.ParentObject = ctx->usb_device;
    WDFMEMORY memory;
    PVOID buffer = nullptr;
    status = WdfMemoryCreate(&attributes, NonPagedPool, kPoolTag, ctx->config_descriptor_length, &memory, &buffer);
    if (!NT_SUCCESS(status))
        return status;
    ctx->config_descriptor = static_cast<PUSB_CONFIGURATION_DESCRIPTOR>(buffer);
    return WdfUsbTargetDeviceRetrieveConfigDescriptor(ctx->usb_device, ctx->config_descriptor,
                                                      &ctx->config_descriptor_length);
}

// Every pipe field is cleared first, so any pipe this configuration lacks stays null and later
// loops skip it; interrupt OUT pipes are ignored.
void setup_pipes(RUsbPrvt* ctx, WDFUSBINTERFACE usb_interface, UCHAR pipe_count)
{
    ctx->bulk_in_pipe = nullptr;
    ctx->bulk_out_pipe = nullptr;
    for (auto& pipe : ctx->canserial_pipes)
        pipe = nullptr;
    ctx->rstdata_pipe = nullptr;

    for (UCHAR index = 0; index < pipe_count; ++index) {
        WDF_USB_PIPE_INFORMATION info;
        WDF_USB_PIPE_INFORMATION_INIT(&info);
        WDFUSBPIPE pipe = WdfUsbInterfaceGetConfiguredPipe(usb_interface, index, &info);
        if (!pipe)
            continue;
        // The endpoint address's direction bit is set for IN endpoints.
        const bool in = info.EndpointAddress & USB_ENDPOINT_DIRECTION_MASK;
        if (info.PipeType == WdfUsbPipeTypeBulk) {
            (in ? ctx->bulk_in_pipe : ctx->bulk_out_pipe) = pipe;
        } else if (info.PipeType == WdfUsbPipeTypeInterrupt && in) {
            // Endpoints 0x83 to 0x85 fill slots 0 to 2, for example 0x84 gives slot 1; every other
            // interrupt IN endpoint becomes the rstdata pipe, the last one found replacing any
            // earlier.
            if (info.EndpointAddress >= 0x83 && info.EndpointAddress <= 0x85) {
                ctx->canserial_pipes[info.EndpointAddress - 0x83] = pipe;
                ZTRACE("find endpoint canserial:0x%X\n", info.EndpointAddress);
            } else {
                ctx->rstdata_pipe = pipe;
                ctx->rstdata_interval = info.Interval;
                ZTRACE("find endpoint rstdata:0x%X\n", info.EndpointAddress);
            }
        }
    }
}

// Order matters: the target must exist before its descriptors are read, and pipes exist only after
// a configuration is selected; a link failure fails preparation, while a reader setup failure is
// only traced.
NTSTATUS device_prepare_hardware(WDFDEVICE device, WDFCMRESLIST, WDFCMRESLIST)
{
    RUsbPrvt* ctx = device_context(device);
    NTSTATUS status = WdfUsbTargetDeviceCreate(device, WDF_NO_OBJECT_ATTRIBUTES, &ctx->usb_device);
    if (!NT_SUCCESS(status))
        return status;
    status = get_config_descriptor(ctx);
    if (!NT_SUCCESS(status))
        return status;

    USB_DEVICE_DESCRIPTOR descriptor;
    WdfUsbTargetDeviceGetDeviceDescriptor(ctx->usb_device, &descriptor);
    UNICODE_STRING link;
    // For product id 0x0100 the link is "\DosDevices\WYNQ_GHWDEV0", which a program opens as
    // "\\.\WYNQ_GHWDEV0".
    RtlInitUnicodeString(&link, link_name(descriptor.idProduct));
    status = WdfDeviceCreateSymbolicLink(device, &link);
    if (!NT_SUCCESS(status)) {
        ZTRACE("WdfDeviceCreateSymbolicLink  err 0x%x \n", status);
        return status;
    }
    ZTRACE("WdfDeviceCreateSymbolicLink  finsihed 0x%x \n", 0);

    WDF_USB_DEVICE_SELECT_CONFIG_PARAMS params;
    // The selection fills params with the configured interface and its pipe count, which
    // setup_pipes reads.
    WDF_USB_DEVICE_SELECT_CONFIG_PARAMS_INIT_SINGLE_INTERFACE(&params);
    status = WdfUsbTargetDeviceSelectConfig(ctx->usb_device, WDF_NO_OBJECT_ATTRIBUTES, &params);
    if (!NT_SUCCESS(status))
        return status;
    setup_pipes(ctx, params.Types.SingleInterface.ConfiguredUsbInterface,
                params.Types.SingleInterface.NumberConfiguredPipes);

    for (WDFUSBPIPE pipe : ctx->canserial_pipes) {
        if (!pipe)
            continue;
        WDF_USB_CONTINUOUS_READER_CONFIG config;
        // Each completion carries at most RECORD_SIZE bytes, 64, one record; two reads stay
        // pending on each CAN pipe, while the rstdata reader keeps the framework's default.
        WDF_USB_CONTINUOUS_READER_CONFIG_INIT(&config, canserial_read_complete, ctx, RECORD_SIZE);
        config.NumPendingReads = 2;
        config.EvtUsbTargetPipeReadersFailed = readers_failed;
        if (!NT_SUCCESS(WdfUsbTargetPipeConfigContinuousReader(pipe, &config)))
            ZTRACE("canserial pipe read failed!\n");
    }
    if (ctx->rstdata_pipe) {
        WDF_USB_CONTINUOUS_READER_CONFIG config;
        WDF_USB_CONTINUOUS_READER_CONFIG_INIT(&config, rstdata_read_complete, ctx, RECORD_SIZE);
        config.EvtUsbTargetPipeReadersFailed = readers_failed;
        if (!NT_SUCCESS(WdfUsbTargetPipeConfigContinuousReader(ctx->rstdata_pipe, &config))) {
            ZTRACE("bufsize %d \n", 16);
            ZTRACE("rstdata pipe read Failed!\n");
        }
    }
    ZTRACE("wynq device init\n");
    return STATUS_SUCCESS;
}

NTSTATUS device_release_hardware(WDFDEVICE device, WDFCMRESLIST)
{
    RUsbPrvt* ctx = device_context(device);
    // The framework zeroes the context, so if target creation failed there is nothing to
    // deconfigure.
    if (!ctx->usb_device)
        return STATUS_SUCCESS;
    WDF_USB_DEVICE_SELECT_CONFIG_PARAMS params;
    WDF_USB_DEVICE_SELECT_CONFIG_PARAMS_INIT_DECONFIG(&params);
    return WdfUsbTargetDeviceSelectConfig(ctx->usb_device, WDF_NO_OBJECT_ATTRIBUTES, &params);
}

// The interrupt pipes in the order their targets start and stop.
template <typename F>
void for_each_reader_pipe(RUsbPrvt* ctx, F&& f)
{
    // CAN pipes in slot order, then rstdata; entry to and exit from the working state both use
    // this order.
    for (WDFUSBPIPE pipe : ctx->canserial_pipes)
        if (pipe)
            f(pipe);
    if (ctx->rstdata_pipe)
        f(ctx->rstdata_pipe);
}

NTSTATUS device_d0_entry(WDFDEVICE device, WDF_POWER_DEVICE_STATE previous_state)
{
    ZTRACE("enter device_d0_entry PreviousState %d \n", previous_state);
    // A target that fails to start is only traced; the device still enters the working state.
    for_each_reader_pipe(device_context(device), [](WDFUSBPIPE pipe) {
        if (!NT_SUCCESS(WdfIoTargetStart(WdfUsbTargetPipeGetIoTarget(pipe))))
            ZTRACE("Failed to start IoTarget!\n");
    });
    return STATUS_SUCCESS;
}

NTSTATUS device_d0_exit(WDFDEVICE device, WDF_POWER_DEVICE_STATE)
{
    for_each_reader_pipe(device_context(device), [](WDFUSBPIPE pipe) {
        // Pending continuous reads are cancelled instead of waited for, so leaving the working
        // state does not block on the device.
        WdfIoTargetStop(WdfUsbTargetPipeGetIoTarget(pipe), WdfIoTargetCancelSentIo);
    });
    return STATUS_SUCCESS;
}

// A program waiting for records would otherwise never learn that none will
// come: its events are set, and its next read-out fails.
void device_surprise_removal(WDFDEVICE device)
{
    ZTRACE("enter device_surprise_removal \n");
    rings_removed(device_context(device));
}

// A program holding the device open vetoes an orderly removal.
NTSTATUS device_query_remove(WDFDEVICE device)
{
    return device_context(device)->open_count > 0 ? STATUS_ACCESS_DENIED : STATUS_SUCCESS;
}

NTSTATUS device_add(WDFDRIVER, PWDFDEVICE_INIT device_init)
{
    // All callbacks and configs are set on device_init before WdfDeviceCreate, which takes over
    // the init structure.
    WDF_PNPPOWER_EVENT_CALLBACKS pnp;
    WDF_PNPPOWER_EVENT_CALLBACKS_INIT(&pnp);
    pnp.EvtDeviceD0Entry = device_d0_entry;
    pnp.EvtDeviceD0Exit = device_d0_exit;
    pnp.EvtDevicePrepareHardware = device_prepare_hardware;
    pnp.EvtDeviceReleaseHardware = device_release_hardware;
    pnp.EvtDeviceSurpriseRemoval = device_surprise_removal;
    pnp.EvtDeviceQueryRemove = device_query_remove;
    WdfDeviceInitSetPnpPowerEventCallbacks(device_init, &pnp);

    WDF_FILEOBJECT_CONFIG file_config;
    WDF_FILEOBJECT_CONFIG_INIT(&file_config, file_open, file_close, nullptr);
    WDF_OBJECT_ATTRIBUTES file_attributes;
    // Each open handle gets its own RFilePrvt context.
    WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE(&file_attributes, RFilePrvt);
    WdfDeviceInitSetFileObjectConfig(device_init, &file_config, &file_attributes);

    // Direct I/O maps the caller's buffer instead of copying it through the system.
    WdfDeviceInitSetIoType(device_init, WdfDeviceIoDirect);

    WDF_OBJECT_ATTRIBUTES device_attributes;
    WDF_OBJECT_ATTRIBUTES_INIT_CONTEXT_TYPE(&device_attributes, RUsbPrvt);
    WDFDEVICE device;
    NTSTATUS status = WdfDeviceCreate(&device_init, &device_attributes, &device);
    if (!NT_SUCCESS(status)) {
        ZTRACE("WdfDeviceCreate err 0x%x \n", status);
        return status;
    }
    status = WdfDeviceCreateDeviceInterface(device, &kInterfaceClass, nullptr);
    if (!NT_SUCCESS(status)) {
        ZTRACE("WdfDeviceCreateDeviceInterface err 0x%x \n", status);
        return status;
    }
    WDF_IO_QUEUE_CONFIG queue_config;
    // Sequential dispatch passes this queue's requests to the driver one at a time.
    WDF_IO_QUEUE_CONFIG_INIT_DEFAULT_QUEUE(&queue_config, WdfIoQueueDispatchSequential);
    queue_config.EvtIoRead = io_read;
    queue_config.EvtIoWrite = io_write;
    queue_config.EvtIoDeviceControl = io_device_control;
    WDFQUEUE queue;
    status = WdfIoQueueCreate(device, &queue_config, WDF_NO_OBJECT_ATTRIBUTES, &queue);
    if (!NT_SUCCESS(status)) {
        ZTRACE("Create IoQueueReadWrite ERROR\n");
        return status;
    }

    RUsbPrvt* ctx = device_context(device);
    // Both timeouts start at 200 ms, the owner slot at -1, and both spin locks are initialized
    // before this returns.
    ctx->read_timeout_ms = 200;
    ctx->write_timeout_ms = 200;
    ctx->open_count = 0;
    ctx->owner_slot = -1;
    KeInitializeSpinLock(&ctx->rstdata_lock);
    KeInitializeSpinLock(&ctx->slots_lock);
    ZTRACE("wynq device add\n");
    return STATUS_SUCCESS;
}

} // namespace

} // namespace NS_Zendrip

using namespace NS_Zendrip;

extern "C" __attribute__((visibility("default"))) NTSTATUS DriverEntry(PDRIVER_OBJECT driver_object,
                                                                       PUNICODE_STRING registry_path)
{
    WDF_DRIVER_CONFIG config;
    WDF_DRIVER_CONFIG_INIT(&config, device_add);
    config.EvtDriverUnload = driver_unload;
    WDF_OBJECT_ATTRIBUTES attributes;
    WDF_OBJECT_ATTRIBUTES_INIT(&attributes);
    // Passive level with device scope makes the framework call one device's callbacks one at a
    // time, at passive level.
    attributes.ExecutionLevel = WdfExecutionLevelPassive;
    attributes.SynchronizationScope = WdfSynchronizationScopeDevice;
    const NTSTATUS status = WdfDriverCreate(driver_object, registry_path, &attributes, &config, nullptr);
    // The trace is written whatever the status; the create result is what the loader receives.
    ZTRACE("wynq driver load\n");
    return status;
}

namespace {

// The image announces its entry point to the framework as it is loaded.
struct RImageRegistration
{
    // The constructor runs during static initialization and hands DriverEntry to NS_Kmdf under the
    // name "zendrip".
    RImageRegistration() { NS_Kmdf::registerDriverImage(L"zendrip", &DriverEntry); }
} g_registration;

} // namespace
