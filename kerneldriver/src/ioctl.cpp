// Read and write requests (device tasks over the bulk pipes) and the
// I/O controls of the default queue.

#include "zendrip_p.h"

namespace NS_Zendrip {

namespace {

ULONG read_u32(const void* input)
{
    const auto* b = static_cast<const UCHAR*>(input);
    return ULONG(b[0]) | (ULONG(b[1]) << 8) | (ULONG(b[2]) << 16) | (ULONG(b[3]) << 24);
}

// An adapter without a bulk pipe still starts; its reads and writes are
// refused here instead of reaching the missing pipe.
constexpr NTSTATUS STATUS_NO_BULK_PIPE = STATUS_INVALID_DEVICE_STATE;

// Fetches the input buffer of an I/O control; false (with the status set)
// when the framework refuses it.
bool input_buffer(WDFREQUEST request, size_t input_length, PVOID* buffer, NTSTATUS* status)
{
    *status = WdfRequestRetrieveInputBuffer(request, input_length, buffer, nullptr);
    if (NT_SUCCESS(*status))
        return true;
    ZTRACE("Failed to get input buffter %d\n", *status);
    return false;
}

bool output_buffer(WDFREQUEST request, size_t output_length, PVOID* buffer, NTSTATUS* status)
{
    *status = WdfRequestRetrieveOutputBuffer(request, output_length, buffer, nullptr);
    if (NT_SUCCESS(*status))
        return true;
    ZTRACE("Failed to get out buffer %d\n", *status);
    return false;
}

// A device-task frame out or its response in: one synchronous transfer of
// the request's whole buffer, bounded by the device's time-out.
void bulk_request(WDFQUEUE queue, WDFREQUEST request, bool in)
{
    RUsbPrvt* ctx = device_context(WdfIoQueueGetDevice(queue));
    WDFUSBPIPE pipe = in ? ctx->bulk_in_pipe : ctx->bulk_out_pipe;
    WDFMEMORY memory;
    NTSTATUS status =
        in ? WdfRequestRetrieveOutputMemory(request, &memory) : WdfRequestRetrieveInputMemory(request, &memory);
    if (!NT_SUCCESS(status)) {
        ZTRACE("WdfRequestRetrieveMemory error 0x%x pipe %p \n", status, static_cast<void*>(pipe));
        WdfRequestCompleteWithInformation(request, status, 0);
        return;
    }
    if (!pipe) {
        WdfRequestCompleteWithInformation(request, STATUS_NO_BULK_PIPE, 0);
        return;
    }
    WDF_MEMORY_DESCRIPTOR descriptor;
    WDF_MEMORY_DESCRIPTOR_INIT_HANDLE(&descriptor, memory, nullptr);
    WDF_REQUEST_SEND_OPTIONS options;
    WDF_REQUEST_SEND_OPTIONS_INIT(&options, 0);
    WDF_REQUEST_SEND_OPTIONS_SET_TIMEOUT(&options,
                                         WDF_REL_TIMEOUT_IN_MS(in ? ctx->read_timeout_ms : ctx->write_timeout_ms));
    ULONG bytes = 0;
    status = in ? WdfUsbTargetPipeReadSynchronously(pipe, request, &options, &descriptor, &bytes)
                : WdfUsbTargetPipeWriteSynchronously(pipe, request, &options, &descriptor, &bytes);
    if (!NT_SUCCESS(status) && !in)
        ZTRACE("Failed to send buffer %d\n", status);
    WdfRequestCompleteWithInformation(request, status, NT_SUCCESS(status) ? bytes : 0);
}

} // namespace

void io_read(WDFQUEUE queue, WDFREQUEST request, size_t)
{
    bulk_request(queue, request, true);
}

void io_write(WDFQUEUE queue, WDFREQUEST request, size_t)
{
    bulk_request(queue, request, false);
}

void io_device_control(WDFQUEUE queue, WDFREQUEST request, size_t output_length, size_t input_length, ULONG code)
{
    RUsbPrvt* ctx = device_context(WdfIoQueueGetDevice(queue));
    RFilePrvt* file = file_context(WdfRequestGetFileObject(request));
    const bool owner = file->slot == ctx->owner_slot;
    NTSTATUS status = STATUS_INVALID_DEVICE_REQUEST;
    ULONG_PTR information = 0;

    // Codes with an input of fixed length: the buffer first, then the
    // length, then (for owner-only codes) the owner, then the effect.
    auto with_input = [&](size_t required, bool allowed, auto act) {
        PVOID in = nullptr;
        if (!input_buffer(request, input_length, &in, &status))
            return;
        status = STATUS_INVALID_DEVICE_REQUEST;
        if (input_length != required || !allowed)
            return;
        act(static_cast<UCHAR*>(in));
        status = STATUS_SUCCESS;
    };

    switch (code) {
    case IOCTL_SET_WRITE_TIMEOUT: with_input(4, true, [&](UCHAR* in) { ctx->write_timeout_ms = read_u32(in); }); break;
    case IOCTL_SET_READ_TIMEOUT: with_input(4, true, [&](UCHAR* in) { ctx->read_timeout_ms = read_u32(in); }); break;
    case IOCTL_ECHO: {
        PVOID in = nullptr;
        PVOID out = nullptr;
        if (!input_buffer(request, input_length, &in, &status) || !output_buffer(request, output_length, &out, &status))
            break;
        if (input_length != output_length) {
            ZTRACE("lenthe failed\n");
            status = STATUS_UNSUCCESSFUL;
            break;
        }
        // Buffered: input and output may be one and the same buffer.
        if (out != in)
            __builtin_memmove(out, in, input_length);
        information = input_length;
        status = STATUS_SUCCESS;
        break;
    }
    case IOCTL_SET_CANSERIAL_EVENT: with_input(8, true, [&](UCHAR* in) { set_canserial_event(file, in); }); break;
    case IOCTL_START_CANSERIAL: with_input(1, true, [&](UCHAR* in) { start_canserial(file, *in); }); break;
    case IOCTL_SET_RSTDATA_EVENT: with_input(8, owner, [&](UCHAR* in) { set_rstdata_event(ctx, in); }); break;
    case IOCTL_START_RSTDATA: with_input(1, owner, [&](UCHAR* in) { start_rstdata(ctx, *in); }); break;
    case IOCTL_READ_CANSERIAL_RING:
    case IOCTL_READ_RSTDATA_RING: {
        ULONG records = 0;
        status = code == IOCTL_READ_CANSERIAL_RING ? read_canserial_ring(file, request, output_length, &records)
                                                   : read_rstdata_ring(ctx, file, request, output_length, &records);
        information = records;
        break;
    }
    case IOCTL_QUERY_OWNER: {
        PVOID out = nullptr;
        if (!output_buffer(request, output_length, &out, &status))
            break;
        status = STATUS_INVALID_DEVICE_REQUEST;
        if (output_length != 1)
            break;
        *static_cast<UCHAR*>(out) = owner ? 1 : 0;
        information = 1;
        status = STATUS_SUCCESS;
        break;
    }
    default: break;
    }
    WdfRequestCompleteWithInformation(request, status, information);
}

} // namespace NS_Zendrip
