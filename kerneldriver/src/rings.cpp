// The one open handle, the CAN ring of that handle, the device's auxiliary
// ring, their lost counters and the events that tell a program that records
// are waiting.

#include "zendrip.h"

namespace NS_Zendrip {

namespace {

// Stores one transfer as one record. A short transfer leaves the rest of
// its 64-byte slot zero, never the bytes of an older record.
void store_record(UCHAR (&record)[RECORD_SIZE], const UCHAR* data, size_t transferred)
{
    const size_t length = transferred < RECORD_SIZE ? transferred : RECORD_SIZE;
    RtlCopyMemory(record, data, length);
    RtlZeroMemory(record + length, RECORD_SIZE - length);
}

void write_lost(UCHAR* out, ULONG lost)
{
    out[0] = static_cast<UCHAR>(lost);
    out[1] = static_cast<UCHAR>(lost >> 8);
    out[2] = static_cast<UCHAR>(lost >> 16);
    out[3] = static_cast<UCHAR>(lost >> 24);
}

// The 8 input bytes carry the program's event handle itself; it is looked
// up in the caller's handle table and must grant the right to set the event.
// Anything else leaves the ring without an event.
PKEVENT reference_event(const void* input)
{
    HANDLE handle = nullptr;
    RtlCopyMemory(&handle, input, sizeof(handle));
    if (!handle)
        return nullptr;
    PVOID object = nullptr;
    if (!NT_SUCCESS(ObReferenceObjectByHandle(handle, EVENT_MODIFY_STATE, ExEventObjectType, UserMode, &object,
                                              nullptr)))
        return nullptr;
    return static_cast<PKEVENT>(object);
}

} // namespace

void file_open(WDFDEVICE device, WDFREQUEST request, WDFFILEOBJECT file_object)
{
    RUsbPrvt* ctx = device_context(device);
    RFilePrvt* file = file_context(file_object);
    if (ctx->open_count >= 1) {
        ZTRACE("file_open ng: %d", ctx->open_count);
        WdfRequestComplete(request, STATUS_UNSUCCESSFUL);
    } else {
        ++ctx->open_count;
        file->canserial_reading = 0;
        KeInitializeSpinLock(&file->canserial_lock);
        file->canserial_count = 0;
        file->canserial_lost = 0;
        file->canserial_started = 0;
        file->canserial_event = nullptr;
        file->slot = 0;
        KIRQL irql;
        KeAcquireSpinLock(&ctx->slots_lock, &irql);
        ctx->handle_slots[file->slot] = file;
        KeReleaseSpinLock(&ctx->slots_lock, irql);
        if (ctx->owner_slot < 0)
            ctx->owner_slot = file->slot;
        WdfRequestComplete(request, STATUS_SUCCESS);
    }
    ZTRACE("file_open exit\n");
}

void file_close(WDFFILEOBJECT file_object)
{
    RUsbPrvt* ctx = device_context(WdfFileObjectGetDevice(file_object));
    RFilePrvt* file = file_context(file_object);
    PKEVENT rstdata_event = nullptr;
    KIRQL irql;
    if (file->slot == ctx->owner_slot) {
        ctx->owner_slot = -1;
        KeAcquireSpinLock(&ctx->rstdata_lock, &irql);
        ctx->rstdata_count = 0;
        ctx->rstdata_lost = 0;
        ctx->rstdata_started = 0;
        rstdata_event = ctx->rstdata_event;
        ctx->rstdata_event = nullptr;
        KeReleaseSpinLock(&ctx->rstdata_lock, irql);
    }
    // The handle leaves its slot under the slot lock, so no completion can
    // still be filling its ring or setting its event afterwards.
    KeAcquireSpinLock(&ctx->slots_lock, &irql);
    KeAcquireSpinLockAtDpcLevel(&file->canserial_lock);
    file->canserial_count = 0;
    file->canserial_lost = 0;
    file->canserial_started = 0;
    PKEVENT canserial_event = file->canserial_event;
    file->canserial_event = nullptr;
    ctx->handle_slots[file->slot] = nullptr;
    KeReleaseSpinLockFromDpcLevel(&file->canserial_lock);
    KeReleaseSpinLock(&ctx->slots_lock, irql);
    if (rstdata_event)
        ObDereferenceObject(rstdata_event);
    if (canserial_event)
        ObDereferenceObject(canserial_event);
    --ctx->open_count;
    ZTRACE("file_close exit\n");
}

void canserial_read_complete(WDFUSBPIPE, WDFMEMORY buffer, size_t transferred, WDFCONTEXT context)
{
    auto* ctx = static_cast<RUsbPrvt*>(context);
    const auto* data = static_cast<const UCHAR*>(WdfMemoryGetBuffer(buffer, nullptr));
    KeAcquireSpinLockAtDpcLevel(&ctx->slots_lock);
    RFilePrvt* file = ctx->handle_slots[0];
    if (file) {
        KeAcquireSpinLockAtDpcLevel(&file->canserial_lock);
        if (file->canserial_started) {
            if (file->canserial_count >= LONG(CANSERIAL_RING_RECORDS)) {
                ++file->canserial_lost;
            } else {
                if (file->canserial_reading == 1)
                    ZTRACE("IRQ SYNC ERROR: CAN !\n");
                store_record(file->canserial_ring[file->canserial_count], data, transferred);
                ++file->canserial_count;
                if (file->canserial_event && !KeReadStateEvent(file->canserial_event))
                    KeSetEvent(file->canserial_event, 0, 0);
            }
        }
        KeReleaseSpinLockFromDpcLevel(&file->canserial_lock);
    }
    KeReleaseSpinLockFromDpcLevel(&ctx->slots_lock);
}

void rstdata_read_complete(WDFUSBPIPE, WDFMEMORY buffer, size_t transferred, WDFCONTEXT context)
{
    auto* ctx = static_cast<RUsbPrvt*>(context);
    const auto* data = static_cast<const UCHAR*>(WdfMemoryGetBuffer(buffer, nullptr));
    KeAcquireSpinLockAtDpcLevel(&ctx->rstdata_lock);
    if (ctx->rstdata_started) {
        if (ctx->rstdata_count >= LONG(RSTDATA_RING_RECORDS)) {
            ++ctx->rstdata_lost;
        } else {
            if (ctx->rstdata_reading == 1)
                ZTRACE("IRQ SYNC ERROR: RST !\n");
            store_record(ctx->rstdata_ring[ctx->rstdata_count], data, transferred);
            ++ctx->rstdata_count;
            if (ctx->rstdata_event && !KeReadStateEvent(ctx->rstdata_event))
                KeSetEvent(ctx->rstdata_event, 0, 0);
        }
    }
    KeReleaseSpinLockFromDpcLevel(&ctx->rstdata_lock);
}

// The pipe stays silent until its target starts again at the next power-up;
// the failure is written to the debug log so that the silence is explained.
BOOLEAN readers_failed(WDFUSBPIPE pipe, NTSTATUS status, USBD_STATUS usbd_status)
{
    ZTRACE("readers_failed pipe %p status 0x%x usbd 0x%x\n", static_cast<void*>(pipe), status, usbd_status);
    return 0;
}

void set_canserial_event(RFilePrvt* file, const void* input)
{
    PKEVENT event = reference_event(input);
    KIRQL irql;
    KeAcquireSpinLock(&file->canserial_lock, &irql);
    file->canserial_count = 0;
    file->canserial_lost = 0;
    file->canserial_started = 0;
    PKEVENT previous = file->canserial_event;
    file->canserial_event = event;
    KeReleaseSpinLock(&file->canserial_lock, irql);
    if (previous)
        ObDereferenceObject(previous);
}

void set_rstdata_event(RUsbPrvt* ctx, const void* input)
{
    PKEVENT event = reference_event(input);
    KIRQL irql;
    KeAcquireSpinLock(&ctx->rstdata_lock, &irql);
    ctx->rstdata_count = 0;
    ctx->rstdata_lost = 0;
    ctx->rstdata_started = 0;
    PKEVENT previous = ctx->rstdata_event;
    ctx->rstdata_event = event;
    KeReleaseSpinLock(&ctx->rstdata_lock, irql);
    if (previous)
        ObDereferenceObject(previous);
}

void start_canserial(RFilePrvt* file, UCHAR on)
{
    KIRQL irql;
    KeAcquireSpinLock(&file->canserial_lock, &irql);
    file->canserial_started = on;
    file->canserial_count = 0;
    file->canserial_lost = 0;
    KeReleaseSpinLock(&file->canserial_lock, irql);
}

void start_rstdata(RUsbPrvt* ctx, UCHAR on)
{
    KIRQL irql;
    KeAcquireSpinLock(&ctx->rstdata_lock, &irql);
    ctx->rstdata_count = 0;
    ctx->rstdata_lost = 0;
    ctx->rstdata_started = on;
    KeReleaseSpinLock(&ctx->rstdata_lock, irql);
}

NTSTATUS read_canserial_ring(RFilePrvt* file, WDFREQUEST request, size_t output_length, ULONG* records)
{
    *records = 0;
    KIRQL irql;
    KeAcquireSpinLock(&file->canserial_lock, &irql);
    file->canserial_lock_irql = irql;
    file->canserial_reading = 1;
    PVOID buffer = nullptr;
    size_t length = 0;
    NTSTATUS status = WdfRequestRetrieveOutputBuffer(request, output_length, &buffer, &length);
    if (!NT_SUCCESS(status)) {
        ZTRACE("Failed to get out buffer %d\n", status);
    } else if (length < CANSERIAL_READOUT_MIN) {
        // The lost counter sits behind the whole record area: a shorter
        // buffer is refused before anything is written.
        status = STATUS_BUFFER_TOO_SMALL;
    } else {
        auto* out = static_cast<UCHAR*>(buffer);
        const LONG count = file->canserial_count;
        RtlCopyMemory(out, file->canserial_ring, size_t(count) * RECORD_SIZE);
        write_lost(out + CANSERIAL_LOST_OFFSET, file->canserial_lost);
        file->canserial_count = 0;
        file->canserial_lost = 0;
        if (file->canserial_event)
            KeResetEvent(file->canserial_event);
        *records = ULONG(count);
    }
    file->canserial_reading = 0;
    KeReleaseSpinLock(&file->canserial_lock, file->canserial_lock_irql);
    return status;
}

NTSTATUS read_rstdata_ring(RUsbPrvt* ctx, RFilePrvt* file, WDFREQUEST request, size_t output_length,
                           ULONG* records)
{
    *records = 0;
    KIRQL irql;
    KeAcquireSpinLock(&ctx->rstdata_lock, &irql);
    ctx->rstdata_lock_irql = irql;
    ctx->rstdata_reading = 1;
    PVOID buffer = nullptr;
    size_t length = 0;
    NTSTATUS status = WdfRequestRetrieveOutputBuffer(request, output_length, &buffer, &length);
    if (!NT_SUCCESS(status)) {
        ZTRACE("Failed to get out buffer %d\n", status);
    } else if (file->slot != ctx->owner_slot) {
        status = STATUS_INVALID_DEVICE_REQUEST;
    } else if (length < RSTDATA_READOUT_MIN) {
        status = STATUS_BUFFER_TOO_SMALL;
    } else {
        auto* out = static_cast<UCHAR*>(buffer);
        const LONG count = ctx->rstdata_count;
        RtlCopyMemory(out, ctx->rstdata_ring, size_t(count) * RECORD_SIZE);
        write_lost(out + RSTDATA_LOST_OFFSET, ctx->rstdata_lost);
        ctx->rstdata_count = 0;
        ctx->rstdata_lost = 0;
        if (ctx->rstdata_event)
            KeResetEvent(ctx->rstdata_event);
        *records = ULONG(count);
    }
    ctx->rstdata_reading = 0;
    KeReleaseSpinLock(&ctx->rstdata_lock, ctx->rstdata_lock_irql);
    return status;
}

} // namespace NS_Zendrip
