/*
 * Implements the framework's USB target calls over an IUsbBusDevice taken from the device.
 * WdfUsbTargetDeviceCreate copies the device and configuration descriptors. Selecting a
 * single-interface configuration parses those bytes into one FxUsbInterface that owns an FxUsbPipe
 * for each endpoint of its first alternate setting. A pipe then moves data in one of two ways. It
 * can make synchronous reads and writes that go straight to the bus, or it can have a continuous
 * reader: an FxReader thread that cycles through preallocated buffers and hands each completed
 * read to the driver's callback at DISPATCH_LEVEL. WdfIoTargetStart and WdfIoTargetStop gate both,
 * the first through the pipe's started flag and the second by starting and stopping the reader.
 * The two ways exclude each other on a pipe.
 */
#include "fxobjects_p.h"

#include <pthread.h>

#include <cstring>

namespace NS_Kmdf {

IUsbBusDevice::~IUsbBusDevice() = default;

// The device is kept both as the framework parent and in `device`, which WdfIoTargetStart reads to
// refuse starting after removal.
FxUsbDevice::FxUsbDevice(FxDevice* device_)
    : FxObject(EFxKind::UsbDevice, device_)
    , device(device_)
{
}

FxUsbInterface::FxUsbInterface(FxUsbDevice* usb)
    : FxObject(EFxKind::UsbInterface, usb)
{
}

FxUsbPipe::FxUsbPipe(FxObject* parent_, FxUsbDevice* usb_, WDF_USB_PIPE_INFORMATION const& info_)
    : FxObject(EFxKind::UsbPipe, parent_)
    , usb(usb_)
    , info(info_)
{
}

FxUsbPipe::~FxUsbPipe()
{
    // Joins the reader thread in the destructor body, while info and usb are still valid, because
    // run() reads both until it returns.
    if (reader)
        reader->stop();
}

// ---- Continuous reader ----------------------------------------------------

FxReader::FxReader(FxUsbPipe* pipe_, WDF_USB_CONTINUOUS_READER_CONFIG const& config_)
    : pipe(pipe_)
    , config(config_)
{
    // Buffers are made once; each completion lends one to the driver.
    const size_t pending = config.NumPendingReads ? config.NumPendingReads : 2;
    // Each buffer holds header, data and trailer; for example a header of 4, a transfer of 64 and
    // a trailer of 0 give 68-byte buffers with the data read in at offset 4. With NumPendingReads
    // 0, two buffers are made.
    const size_t size = config.HeaderLength + config.TransferLength + config.TrailerLength;
    for (size_t i = 0; i < pending; ++i) {
        auto memory = std::make_unique<FxMemory>(nullptr);
        // Zero-filled, so header and trailer bytes that the bus never writes read as 0.
        memory->buffer = std::calloc(1, size);
        memory->size = size;
        memory->owned = true;
        buffers.push_back(std::move(memory));
    }
}

FxReader::~FxReader()
{
    stop();
}

void FxReader::start()
{
    // A joinable thread that has set stopping has ended or is ending by itself (see the end of
    // run), so it is joined and a new one started; one that has not set stopping is still reading
    // and start does nothing.
    if (thread.joinable()) {
        if (!stopping.load())
            return; // running
        thread.join();
    }
    // The endpoint is reset before every new thread, and stopping is cleared before the thread
    // exists, so run's loop condition sees false on its first check.
    pipe->usb->bus->resetEndpoint(pipe->info.EndpointAddress);
    stopping = false;
    thread = std::thread([this] { run(); });
    // Named, so that tools and measurements can tell the host's readers
    // from the driver's and the program's own threads.
    pthread_setname_np(thread.native_handle(), "usb reader");
}

void FxReader::stop()
{
    if (!thread.joinable())
        return;
    // Set before the abort, so the transfer that the abort ends is seen as a stop and never
    // reaches the completion callback.
    stopping = true;
    pipe->usb->bus->abortEndpoint(pipe->info.EndpointAddress);
    thread.join();
}

void FxReader::run()
{
    IUsbBusDevice& bus = *pipe->usb->bus;
    size_t next = 0;
    while (!stopping.load()) {
        // Buffers are used round robin: with two buffers the reads go 0, 1, 0, 1, so a buffer
        // handed to the driver is filled again after buffers.size() more reads.
        FxMemory& memory = *buffers[next];
        next = (next + 1) % buffers.size();
        ULONG transferred = 0;
        auto* data = static_cast<std::uint8_t*>(memory.buffer) + config.HeaderLength;
        const NTSTATUS status = bus.transferIn(pipe->info.EndpointAddress, data,
                                               static_cast<ULONG>(config.TransferLength), 0, &transferred);
        // Stopped, or the device left the bus: nothing to report, the
        // framework is taking the target down.
        if (stopping.load() || status == STATUS_DEVICE_NOT_CONNECTED)
            break;
        if (!NT_SUCCESS(status)) {
            // Without a readers-failed callback the framework resets the pipe
            // and keeps reading; with one, the driver decides.
            BOOLEAN restart = 1;
            if (config.EvtUsbTargetPipeReadersFailed)
                restart = config.EvtUsbTargetPipeReadersFailed(pipe, status, 0);
            if (!restart)
                break;
            bus.resetEndpoint(pipe->info.EndpointAddress);
            continue;
        }
        KIRQL old;
        // The callback runs on the reader thread at DISPATCH_LEVEL, and the thread's earlier level
        // is restored afterwards.
        KeRaiseIrql(DISPATCH_LEVEL, &old);
        config.EvtUsbTargetPipeReadComplete(pipe, &memory, transferred, config.EvtUsbTargetPipeReadCompleteContext);
        KeLowerIrql(old);
    }
    // Any exit from the loop leaves stopping set, which tells start() that the thread has ended
    // and must be joined before a new one begins.
    stopping = true;
}

// ---- Target device --------------------------------------------------------

NTSTATUS WdfUsbTargetDeviceCreate(WDFDEVICE device, PWDF_OBJECT_ATTRIBUTES attributes, WDFUSBDEVICE* usbDevice)
{
    auto* fx = static_cast<FxDevice*>(device);
    // A device without a bus cannot have a USB target, and only one target is made per device.
    if (!fx->bus)
        return STATUS_INVALID_DEVICE_STATE;
    if (fx->usb)
        return STATUS_OBJECT_NAME_COLLISION;
    auto* usb = new FxUsbDevice(fx);
    usb->bus = fx->bus;
    usb->deviceDescriptor = fx->bus->deviceDescriptor();
    usb->configuration = fx->bus->configurationDescriptor();
    // Too short a configuration to hold its fixed header is treated as a device that has left; the
    // object is destroyed before any context is made. configureSingleInterface relies on this size
    // check before it copies the header.
    if (usb->configuration.size() < sizeof(USB_CONFIGURATION_DESCRIPTOR)) {
        usb->destroy();
        return STATUS_DEVICE_NOT_CONNECTED;
    }
    usb->allocateContext(attributes);
    fx->usb = usb;
    *usbDevice = usb;
    return STATUS_SUCCESS;
}

NTSTATUS WdfUsbTargetDeviceRetrieveConfigDescriptor(WDFUSBDEVICE usbDevice, PVOID configDescriptor,
                                                    USHORT* configDescriptorLength)
{
    auto* usb = static_cast<FxUsbDevice*>(usbDevice);
    const auto total = static_cast<USHORT>(usb->configuration.size());
    // The usual two-call pattern: a null buffer or a short length returns the needed size in
    // configDescriptorLength with STATUS_BUFFER_TOO_SMALL, so the caller can allocate it and call
    // again.
    if (!configDescriptor || *configDescriptorLength < total) {
        *configDescriptorLength = total;
        return STATUS_BUFFER_TOO_SMALL;
    }
    std::memcpy(configDescriptor, usb->configuration.data(), total);
    *configDescriptorLength = total;
    return STATUS_SUCCESS;
}

void WdfUsbTargetDeviceGetDeviceDescriptor(WDFUSBDEVICE usbDevice, PUSB_DEVICE_DESCRIPTOR usbDeviceDescriptor)
{
    *usbDeviceDescriptor = static_cast<FxUsbDevice*>(usbDevice)->deviceDescriptor;
}

namespace {

WDF_USB_PIPE_TYPE pipeType(std::uint8_t attributes)
{
    // The mask leaves four values and three are listed, so the one that falls to default is
    // interrupt.
    switch (attributes & USB_ENDPOINT_TYPE_MASK) {
    case USB_ENDPOINT_TYPE_CONTROL: return WdfUsbPipeTypeControl;
    case USB_ENDPOINT_TYPE_ISOCHRONOUS: return WdfUsbPipeTypeIsochronous;
    case USB_ENDPOINT_TYPE_BULK: return WdfUsbPipeTypeBulk;
    default: return WdfUsbPipeTypeInterrupt;
    }
}

// Walks the configuration descriptor: the first interface's first
// alternate setting and the endpoints that follow it.
NTSTATUS configureSingleInterface(FxUsbDevice* usb)
{
    auto const& bytes = usb->configuration;
    USB_CONFIGURATION_DESCRIPTOR config;
    std::memcpy(&config, bytes.data(), sizeof(config));
    // Only configurations that declare exactly one interface are accepted.
    if (config.bDescriptorType != USB_CONFIGURATION_DESCRIPTOR_TYPE || config.bNumInterfaces != 1)
        return STATUS_INVALID_PARAMETER;
    auto* iface = new FxUsbInterface(usb);
    bool inInterface = false;
    bool seenInterface = false;
    size_t offset = 0;
    // The walk starts at offset 0, on the configuration descriptor itself, which matches neither
    // type and is stepped over by its own length.
    while (offset + 2 <= bytes.size()) {
        const std::uint8_t length = bytes[offset];
        const std::uint8_t type = bytes[offset + 1];
        // A length below 2 would never advance the offset, and one that runs past the end would
        // read beyond the bytes, so both end the walk.
        if (length < 2 || offset + length > bytes.size())
            break;
        if (type == USB_INTERFACE_DESCRIPTOR_TYPE && length >= sizeof(USB_INTERFACE_DESCRIPTOR)) {
            USB_INTERFACE_DESCRIPTOR desc;
            std::memcpy(&desc, &bytes[offset], sizeof(desc));
            // Only the first interface descriptor with alternate setting 0 turns collection on;
            // any later interface descriptor turns it off. For interface alt 0, endpoints 0x81 and
            // 0x02, interface alt 1, endpoint 0x81, two pipes result.
            inInterface = !seenInterface && desc.bAlternateSetting == 0;
            seenInterface = seenInterface || inInterface;
        } else if (type == USB_ENDPOINT_DESCRIPTOR_TYPE && inInterface && length >= sizeof(USB_ENDPOINT_DESCRIPTOR)) {
            USB_ENDPOINT_DESCRIPTOR desc;
            std::memcpy(&desc, &bytes[offset], sizeof(desc));
            WDF_USB_PIPE_INFORMATION info;
            WDF_USB_PIPE_INFORMATION_INIT(&info);
            info.MaximumPacketSize = desc.wMaxPacketSize;
            info.EndpointAddress = desc.bEndpointAddress;
            info.Interval = desc.bInterval;
            info.PipeType = pipeType(desc.bmAttributes);
            // Every pipe reports the same fixed maximum transfer size of 4 MiB, whatever the
            // endpoint.
            info.MaximumTransferSize = 4 * 1024 * 1024;
            iface->pipes.push_back(new FxUsbPipe(iface, usb, info));
        }
        offset += length;
    }
    // A configuration with no interface at alternate setting 0 leaves no usable interface, so the
    // empty one is destroyed.
    if (!seenInterface) {
        iface->destroy();
        return STATUS_INVALID_PARAMETER;
    }
    usb->configured = iface;
    return STATUS_SUCCESS;
}

} // namespace

NTSTATUS WdfUsbTargetDeviceSelectConfig(WDFUSBDEVICE usbDevice, PWDF_OBJECT_ATTRIBUTES,
                                        PWDF_USB_DEVICE_SELECT_CONFIG_PARAMS params)
{
    auto* usb = static_cast<FxUsbDevice*>(usbDevice);
    switch (params->Type) {
    case WdfUsbTargetDeviceSelectConfigTypeDeconfig:
        if (usb->configured) {
            // Destroying the interface after its readers stop keeps any reader thread from
            // touching a pipe that is gone.
            usb->configured->destroy(); // stops the pipes' readers
            usb->configured = nullptr;
        }
        return STATUS_SUCCESS;
    case WdfUsbTargetDeviceSelectConfigTypeSingleInterface: {
        // A second single-interface selection must come after a deconfiguration.
        if (usb->configured)
            return STATUS_INVALID_DEVICE_STATE;
        const NTSTATUS status = configureSingleInterface(usb);
        if (!NT_SUCCESS(status))
            return status;
        params->Types.SingleInterface.ConfiguredUsbInterface = usb->configured;
        params->Types.SingleInterface.NumberConfiguredPipes = static_cast<UCHAR>(usb->configured->pipes.size());
        return STATUS_SUCCESS;
    }
    default: return STATUS_INVALID_PARAMETER;
    }
}

UCHAR WdfUsbInterfaceGetNumConfiguredPipes(WDFUSBINTERFACE usbInterface)
{
    return static_cast<UCHAR>(static_cast<FxUsbInterface*>(usbInterface)->pipes.size());
}

WDFUSBPIPE WdfUsbInterfaceGetConfiguredPipe(WDFUSBINTERFACE usbInterface, UCHAR pipeIndex,
                                            PWDF_USB_PIPE_INFORMATION pipeInfo)
{
    auto* iface = static_cast<FxUsbInterface*>(usbInterface);
    // An index beyond the configured pipes gives null, and pipeInfo is optional.
    if (pipeIndex >= iface->pipes.size())
        return nullptr;
    FxUsbPipe* pipe = iface->pipes[pipeIndex];
    if (pipeInfo)
        *pipeInfo = pipe->info;
    return pipe;
}

WDFIOTARGET WdfUsbTargetPipeGetIoTarget(WDFUSBPIPE pipe)
{
    return pipe; // a pipe is its own I/O target
}

NTSTATUS WdfUsbTargetPipeConfigContinuousReader(WDFUSBPIPE pipe, PWDF_USB_CONTINUOUS_READER_CONFIG config)
{
    auto* fx = static_cast<FxUsbPipe*>(pipe);
    if (!config || !config->EvtUsbTargetPipeReadComplete || config->TransferLength == 0)
        return STATUS_INVALID_PARAMETER;
    // Continuous readers exist only for IN endpoints (direction bit set) of interrupt or bulk
    // type.
    if (!(fx->info.EndpointAddress & USB_ENDPOINT_DIRECTION_MASK) ||
        (fx->info.PipeType != WdfUsbPipeTypeInterrupt && fx->info.PipeType != WdfUsbPipeTypeBulk))
        return STATUS_INVALID_DEVICE_REQUEST;
    // One reader per pipe; it is created here but only starts in WdfIoTargetStart.
    if (fx->reader)
        return STATUS_INVALID_DEVICE_STATE;
    fx->reader = std::make_unique<FxReader>(fx, *config);
    return STATUS_SUCCESS;
}

NTSTATUS WdfIoTargetStart(WDFIOTARGET ioTarget)
{
    auto* pipe = static_cast<FxUsbPipe*>(ioTarget);
    // After removal a pipe cannot be started, so no new reads reach a device that is gone.
    if (pipe->usb->device->removed)
        return STATUS_INVALID_DEVICE_STATE;
    pipe->started = true;
    if (pipe->reader)
        pipe->reader->start();
    return STATUS_SUCCESS;
}

void WdfIoTargetStop(WDFIOTARGET ioTarget, WDF_IO_TARGET_SENT_IO_ACTION)
{
    auto* pipe = static_cast<FxUsbPipe*>(ioTarget);
    // The sent-I/O action is ignored: stopping the reader aborts its transfer and joins its thread
    // whatever the caller asks.
    pipe->started = false;
    if (pipe->reader)
        pipe->reader->stop();
}

void stopUsbTargets(FxDevice* device)
{
    // Without a target or a selected configuration there are no pipes to stop.
    if (!device->usb || !device->usb->configured)
        return;
    for (FxUsbPipe* pipe : device->usb->configured->pipes)
        WdfIoTargetStop(pipe, WdfIoTargetCancelSentIo);
}

// ---- Synchronous transfers ------------------------------------------------

namespace {

NTSTATUS describe(PWDF_MEMORY_DESCRIPTOR descriptor, void** buffer, ULONG* length)
{
    if (!descriptor)
        return STATUS_INVALID_PARAMETER;
    if (descriptor->Type == WdfMemoryDescriptorTypeBuffer) {
        *buffer = descriptor->u.BufferType.Buffer;
        *length = descriptor->u.BufferType.Length;
        return STATUS_SUCCESS;
    }
    if (descriptor->Type == WdfMemoryDescriptorTypeHandle && descriptor->u.HandleType.Memory) {
        auto* memory = static_cast<FxMemory*>(descriptor->u.HandleType.Memory);
        size_t offset = 0;
        size_t length64 = memory->size;
        if (auto* offsets = descriptor->u.HandleType.Offsets) {
            // With offsets, a BufferLength of 0 means everything from the offset on: for a
            // 100-byte memory, offset 40 and length 0 give 60 bytes, while length 70 is refused
            // because only 60 remain. An offset equal to the size is allowed and gives 0 bytes.
            if (offsets->BufferOffset > memory->size)
                return STATUS_INVALID_PARAMETER;
            offset = offsets->BufferOffset;
            length64 = offsets->BufferLength ? offsets->BufferLength : memory->size - offset;
            if (length64 > memory->size - offset)
                return STATUS_INVALID_PARAMETER;
        }
        *buffer = static_cast<std::uint8_t*>(memory->buffer) + offset;
        *length = static_cast<ULONG>(length64);
        return STATUS_SUCCESS;
    }
    return STATUS_INVALID_PARAMETER;
}

// A relative time-out in 100 ns units as whole milliseconds; 0 waits
// without limit.
ULONG timeoutOf(PWDF_REQUEST_SEND_OPTIONS options)
{
    // Zero or positive (absolute) times and missing options give 0, which waits without limit.
    if (!options || !(options->Flags & WDF_REQUEST_SEND_OPTION_TIMEOUT) || options->Timeout >= 0)
        return 0;
    // Rounds up so that short time-outs do not become 0: -15000 (1.5 ms) gives (15000 + 9999) /
    // 10000 = 2, and -1 gives 1 ms. Results above 0xFFFFFFF are capped there.
    const LONGLONG ms = (-options->Timeout + 9999) / 10000;
    return static_cast<ULONG>(ms > 0xFFFFFFF ? 0xFFFFFFF : ms);
}

NTSTATUS transfer(WDFUSBPIPE pipe, bool in, PWDF_REQUEST_SEND_OPTIONS options, PWDF_MEMORY_DESCRIPTOR descriptor,
                  ULONG* transferred)
{
    auto* fx = static_cast<FxUsbPipe*>(pipe);
    if (transferred)
        *transferred = 0;
    const bool pipeIn = fx->info.EndpointAddress & USB_ENDPOINT_DIRECTION_MASK;
    // The requested direction must match the endpoint's, and only bulk and interrupt pipes carry
    // these transfers.
    if (pipeIn != in || (fx->info.PipeType != WdfUsbPipeTypeBulk && fx->info.PipeType != WdfUsbPipeTypeInterrupt))
        return STATUS_INVALID_DEVICE_REQUEST;
    // A pipe must be started, and a pipe with a continuous reader refuses synchronous transfers,
    // since its endpoint is already in use by the reader thread.
    if (!fx->started || fx->reader)
        return STATUS_INVALID_DEVICE_STATE;
    void* buffer = nullptr;
    ULONG length = 0;
    NTSTATUS status = describe(descriptor, &buffer, &length);
    if (!NT_SUCCESS(status))
        return status;
    ULONG done = 0;
    status = in ? fx->usb->bus->transferIn(fx->info.EndpointAddress, buffer, length, timeoutOf(options), &done)
                : fx->usb->bus->transferOut(fx->info.EndpointAddress, buffer, length, timeoutOf(options), &done);
    if (transferred)
        *transferred = NT_SUCCESS(status) ? done : 0;
    return status;
}

} // namespace

NTSTATUS WdfUsbTargetPipeReadSynchronously(WDFUSBPIPE pipe, WDFREQUEST, PWDF_REQUEST_SEND_OPTIONS requestOptions,
                                           PWDF_MEMORY_DESCRIPTOR memoryDescriptor, ULONG* bytesRead)
{
    return transfer(pipe, true, requestOptions, memoryDescriptor, bytesRead);
}

NTSTATUS WdfUsbTargetPipeWriteSynchronously(WDFUSBPIPE pipe, WDFREQUEST, PWDF_REQUEST_SEND_OPTIONS requestOptions,
                                            PWDF_MEMORY_DESCRIPTOR memoryDescriptor, ULONG* bytesWritten)
{
    return transfer(pipe, false, requestOptions, memoryDescriptor, bytesWritten);
}

} // namespace NS_Kmdf
