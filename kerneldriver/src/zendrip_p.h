#pragma once

// Contexts and routines of the driver, shared by its three sources.

#include <platformkmdf/wdf.h>
#include <zendrip/ioctlcodes.h>
#include <zendrip/linknames.h>

namespace NS_Zendrip {

using namespace NS_Kmdf;

#define ZTRACE(...) ::NS_Kmdf::DbgPrintEx(::NS_Kmdf::DPFLTR_IHVDRIVER_ID, ::NS_Kmdf::DPFLTR_ERROR_LEVEL, __VA_ARGS__)

constexpr int CANSERIAL_PIPES = 3;

// Per open handle, attached to its file object; zero-filled at creation.
struct RFilePrvt
{
    LONG slot;
    UCHAR canserial_started;
    UCHAR canserial_ring[CANSERIAL_RING_RECORDS][RECORD_SIZE];
    LONG canserial_count;
    ULONG canserial_lost;
    PKEVENT canserial_event;
    UCHAR canserial_reading;
    KSPIN_LOCK canserial_lock;
    KIRQL canserial_lock_irql;
    // Set when the adapter was pulled out: read-outs fail from then on and
    // leave the event set.
    UCHAR canserial_removed;
};
WDF_DECLARE_CONTEXT_TYPE_WITH_NAME(RFilePrvt, file_context)

// Per adapter, attached to its device; zero-filled at creation.
struct RUsbPrvt
{
    PUSB_CONFIGURATION_DESCRIPTOR config_descriptor;
    USHORT config_descriptor_length;
    WDFUSBDEVICE usb_device;
    WDFUSBPIPE bulk_in_pipe;
    WDFUSBPIPE bulk_out_pipe;
    WDFUSBPIPE canserial_pipes[CANSERIAL_PIPES];
    WDFUSBPIPE rstdata_pipe;
    UCHAR rstdata_interval;
    UCHAR rstdata_started;
    PKEVENT rstdata_event;
    LONG rstdata_count;
    ULONG rstdata_lost;
    UCHAR rstdata_ring[RSTDATA_RING_RECORDS][RECORD_SIZE];
    ULONG read_timeout_ms;
    ULONG write_timeout_ms;
    LONG open_count;
    RFilePrvt* handle_slots[1];
    LONG owner_slot;
    UCHAR rstdata_reading;
    KSPIN_LOCK rstdata_lock;
    KIRQL rstdata_lock_irql;
    // Guards handle_slots: a CAN completion looks the handle up and fills
    // its ring under this lock, so a closing handle is never written to
    // after it left its slot.
    KSPIN_LOCK slots_lock;
    // The auxiliary ring's counterpart of canserial_removed.
    UCHAR rstdata_removed;
};
WDF_DECLARE_CONTEXT_TYPE_WITH_NAME(RUsbPrvt, device_context)

// Handles, rings and events.
void file_open(WDFDEVICE device, WDFREQUEST request, WDFFILEOBJECT file_object);
void file_close(WDFFILEOBJECT file_object);
void canserial_read_complete(WDFUSBPIPE pipe, WDFMEMORY buffer, size_t transferred, WDFCONTEXT context);
void rstdata_read_complete(WDFUSBPIPE pipe, WDFMEMORY buffer, size_t transferred, WDFCONTEXT context);
BOOLEAN readers_failed(WDFUSBPIPE pipe, NTSTATUS status, USBD_STATUS usbd_status);
void set_canserial_event(RFilePrvt* file, const void* input);
void set_rstdata_event(RUsbPrvt* ctx, const void* input);
void start_canserial(RFilePrvt* file, UCHAR on);
void start_rstdata(RUsbPrvt* ctx, UCHAR on);
NTSTATUS read_canserial_ring(RFilePrvt* file, WDFREQUEST request, size_t output_length, ULONG* records);
NTSTATUS read_rstdata_ring(RUsbPrvt* ctx, RFilePrvt* file, WDFREQUEST request, size_t output_length, ULONG* records);
// The adapter was pulled out: delivery ends and every registered event is
// set for good, so that a program waiting on one wakes and learns it from
// its next read-out.
void rings_removed(RUsbPrvt* ctx);

// Requests of the default queue.
void io_read(WDFQUEUE queue, WDFREQUEST request, size_t length);
void io_write(WDFQUEUE queue, WDFREQUEST request, size_t length);
void io_device_control(WDFQUEUE queue, WDFREQUEST request, size_t output_length, size_t input_length, ULONG code);

} // namespace NS_Zendrip
