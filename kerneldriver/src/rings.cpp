// The one open handle, the CAN ring of that handle, the device's auxiliary
// ring, their lost counters and the events that tell a program that records
// are waiting.

#include "zendrip_p.h"

namespace NS_Zendrip {

namespace {

// The fields of one ring: the CAN ring of a handle or the auxiliary ring of
// the device. Both follow the same rules; only capacity and layout differ.
struct RRing
{
    UCHAR (*records)[RECORD_SIZE];
    LONG capacity;
    ULONG lost_offset;
    UCHAR& started;
    LONG& count;
    ULONG& lost;
    PKEVENT& event;
    UCHAR& reading;
    KSPIN_LOCK& lock;
    KIRQL& lock_irql;
    UCHAR& removed;
    const char* sync_error;
};

RRing can_ring(RFilePrvt* file)
{
    return {file->canserial_ring,  LONG(CANSERIAL_RING_RECORDS), CANSERIAL_LOST_OFFSET,   file->canserial_started,
            file->canserial_count, file->canserial_lost,         file->canserial_event,   file->canserial_reading,
            file->canserial_lock,  file->canserial_lock_irql,    file->canserial_removed, "IRQ SYNC ERROR: CAN !\n"};
}

RRing aux_ring(RUsbPrvt* ctx)
{
    return {ctx->rstdata_ring,  LONG(RSTDATA_RING_RECORDS), RSTDATA_LOST_OFFSET,  ctx->rstdata_started,
            ctx->rstdata_count, ctx->rstdata_lost,          ctx->rstdata_event,   ctx->rstdata_reading,
            ctx->rstdata_lock,  ctx->rstdata_lock_irql,     ctx->rstdata_removed, "IRQ SYNC ERROR: RST !\n"};
}

// Stores one completed transfer while delivery is on; a full ring only
// counts it as lost. Runs at dispatch level.
void ring_store(RRing ring, WDFMEMORY buffer, size_t transferred)
{
    const auto* data = static_cast<const UCHAR*>(WdfMemoryGetBuffer(buffer, nullptr));
    KeAcquireSpinLockAtDpcLevel(&ring.lock);
    if (ring.started) {
        if (ring.count >= ring.capacity) {
            ++ring.lost;
        } else {
            if (ring.reading == 1)
                ZTRACE("%s", ring.sync_error);
            // A short transfer leaves the rest of its 64-byte slot zero,
            // never the bytes of an older record.
            const size_t length = transferred < RECORD_SIZE ? transferred : RECORD_SIZE;
            RtlCopyMemory(ring.records[ring.count], data, length);
            RtlZeroMemory(ring.records[ring.count] + length, RECORD_SIZE - length);
            ++ring.count;
            if (ring.event && !KeReadStateEvent(ring.event))
                KeSetEvent(ring.event, 0, 0);
        }
    }
    KeReleaseSpinLockFromDpcLevel(&ring.lock);
}

enum class EEvent { Keep, Replace };

// Empties the ring and sets its delivery flag, and its event when asked to;
// returns the event it no longer holds, whose reference the caller drops.
// Done under the ring lock, so that a completion never signals an event
// whose reference is gone.
PKEVENT ring_reset(RRing ring, UCHAR started, EEvent what = EEvent::Keep, PKEVENT event = nullptr)
{
    KIRQL irql;
    KeAcquireSpinLock(&ring.lock, &irql);
    ring.count = 0;
    ring.lost = 0;
    ring.started = started;
    PKEVENT previous = nullptr;
    if (what == EEvent::Replace) {
        previous = ring.event;
        ring.event = event;
    }
    KeReleaseSpinLock(&ring.lock, irql);
    return previous;
}

void drop_event(PKEVENT event)
{
    if (event)
        ObDereferenceObject(event);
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
    if (!NT_SUCCESS(
            ObReferenceObjectByHandle(handle, EVENT_MODIFY_STATE, ExEventObjectType, UserMode, &object, nullptr)))
        return nullptr;
    return static_cast<PKEVENT>(object);
}

// Hands every record over in one copy, with the lost counter behind the
// record area, then empties the ring and resets its event.
NTSTATUS ring_read_out(RRing ring, WDFREQUEST request, size_t output_length, bool allowed, ULONG* records)
{
    *records = 0;
    KIRQL irql;
    KeAcquireSpinLock(&ring.lock, &irql);
    ring.lock_irql = irql;
    ring.reading = 1;
    PVOID buffer = nullptr;
    size_t length = 0;
    NTSTATUS status = WdfRequestRetrieveOutputBuffer(request, output_length, &buffer, &length);
    if (!NT_SUCCESS(status)) {
        ZTRACE("Failed to get out buffer %d\n", status);
    } else if (!allowed) {
        status = STATUS_INVALID_DEVICE_REQUEST;
    } else if (ring.removed) {
        // Checked under the ring lock: a read-out never resets the event
        // that the removal has set.
        status = STATUS_DEVICE_NOT_CONNECTED;
    } else if (length < ring.lost_offset + 4) {
        // A shorter buffer is refused before anything is written.
        status = STATUS_BUFFER_TOO_SMALL;
    } else {
        auto* out = static_cast<UCHAR*>(buffer);
        RtlCopyMemory(out, ring.records, size_t(ring.count) * RECORD_SIZE);
        out += ring.lost_offset;
        out[0] = static_cast<UCHAR>(ring.lost);
        out[1] = static_cast<UCHAR>(ring.lost >> 8);
        out[2] = static_cast<UCHAR>(ring.lost >> 16);
        out[3] = static_cast<UCHAR>(ring.lost >> 24);
        *records = ULONG(ring.count);
        ring.count = 0;
        ring.lost = 0;
        if (ring.event)
            KeResetEvent(ring.event);
    }
    ring.reading = 0;
    KeReleaseSpinLock(&ring.lock, ring.lock_irql);
    return status;
}

// Ends delivery for good and sets the ring's event, if it has one.
void ring_removed(RRing ring)
{
    KIRQL irql;
    KeAcquireSpinLock(&ring.lock, &irql);
    ring.started = 0;
    ring.removed = 1;
    if (ring.event)
        KeSetEvent(ring.event, 0, 0);
    KeReleaseSpinLock(&ring.lock, irql);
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
        file->canserial_removed = 0;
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
    if (file->slot == ctx->owner_slot) {
        ctx->owner_slot = -1;
        drop_event(ring_reset(aux_ring(ctx), 0, EEvent::Replace));
    }
    // The handle leaves its slot under the slot lock, so no completion can
    // still be filling its ring or setting its event afterwards.
    KIRQL irql;
    KeAcquireSpinLock(&ctx->slots_lock, &irql);
    PKEVENT event = ring_reset(can_ring(file), 0, EEvent::Replace);
    ctx->handle_slots[file->slot] = nullptr;
    KeReleaseSpinLock(&ctx->slots_lock, irql);
    drop_event(event);
    --ctx->open_count;
    ZTRACE("file_close exit\n");
}

void canserial_read_complete(WDFUSBPIPE, WDFMEMORY buffer, size_t transferred, WDFCONTEXT context)
{
    auto* ctx = static_cast<RUsbPrvt*>(context);
    KeAcquireSpinLockAtDpcLevel(&ctx->slots_lock);
    if (RFilePrvt* file = ctx->handle_slots[0])
        ring_store(can_ring(file), buffer, transferred);
    KeReleaseSpinLockFromDpcLevel(&ctx->slots_lock);
}

void rstdata_read_complete(WDFUSBPIPE, WDFMEMORY buffer, size_t transferred, WDFCONTEXT context)
{
    ring_store(aux_ring(static_cast<RUsbPrvt*>(context)), buffer, transferred);
}

// The pipe stays silent until its target starts again at the next power-up;
// the failure is written to the debug log so that the silence is explained.
BOOLEAN readers_failed(WDFUSBPIPE pipe, NTSTATUS status, USBD_STATUS usbd_status)
{
    ZTRACE("readers_failed pipe %p status 0x%x usbd 0x%x\n", static_cast<void*>(pipe), status, usbd_status);
    return 0;
}

// Registering an event also switches delivery off and empties the ring.
void set_canserial_event(RFilePrvt* file, const void* input)
{
    drop_event(ring_reset(can_ring(file), 0, EEvent::Replace, reference_event(input)));
}

void set_rstdata_event(RUsbPrvt* ctx, const void* input)
{
    drop_event(ring_reset(aux_ring(ctx), 0, EEvent::Replace, reference_event(input)));
}

void start_canserial(RFilePrvt* file, UCHAR on)
{
    ring_reset(can_ring(file), on);
}

void start_rstdata(RUsbPrvt* ctx, UCHAR on)
{
    ring_reset(aux_ring(ctx), on);
}

NTSTATUS read_canserial_ring(RFilePrvt* file, WDFREQUEST request, size_t output_length, ULONG* records)
{
    return ring_read_out(can_ring(file), request, output_length, true, records);
}

NTSTATUS read_rstdata_ring(RUsbPrvt* ctx, RFilePrvt* file, WDFREQUEST request, size_t output_length, ULONG* records)
{
    return ring_read_out(aux_ring(ctx), request, output_length, file->slot == ctx->owner_slot, records);
}

void rings_removed(RUsbPrvt* ctx)
{
    // The slot lock keeps the handle from closing meanwhile.
    KIRQL irql;
    KeAcquireSpinLock(&ctx->slots_lock, &irql);
    if (RFilePrvt* file = ctx->handle_slots[0])
        ring_removed(can_ring(file));
    KeReleaseSpinLock(&ctx->slots_lock, irql);
    ring_removed(aux_ring(ctx));
}

} // namespace NS_Zendrip
