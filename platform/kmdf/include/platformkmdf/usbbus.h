#pragma once

// The bus side of the framework: what a USB device (real or simulated)
// offers the host, and the plug-and-play manager that binds devices to the
// loaded driver and takes them away again.

#include <platformkmdf/ntddk.h>
#include <platformkmdf/usb.h>

#include <memory>
#include <string>
#include <vector>

namespace NS_Kmdf {

// One USB device on the bus. Transfers block the calling thread; every
// call may come from any thread.
class PLATFORMKMDF_EXPORT IUsbBusDevice
{
public:
    virtual ~IUsbBusDevice();

    virtual USB_DEVICE_DESCRIPTOR deviceDescriptor() const = 0;
    // The whole configuration: configuration, interface and endpoint
    // descriptors, wTotalLength bytes.
    virtual std::vector<std::uint8_t> configurationDescriptor() const = 0;

    // One transfer on an endpoint. `timeoutMs` 0 waits without limit.
    // A stopped (aborted) endpoint fails at once with STATUS_CANCELLED until
    // it is reset; a device gone from the bus fails with
    // STATUS_DEVICE_NOT_CONNECTED.
    virtual NTSTATUS transferIn(std::uint8_t endpoint, void* buffer, ULONG length, ULONG timeoutMs,
                                ULONG* transferred) = 0;
    virtual NTSTATUS transferOut(std::uint8_t endpoint, void const* buffer, ULONG length, ULONG timeoutMs,
                                 ULONG* transferred) = 0;
    virtual void abortEndpoint(std::uint8_t endpoint) = 0;
    virtual void resetEndpoint(std::uint8_t endpoint) = 0;
};

namespace N_Pnp {

// Binds the device to the loaded driver and starts it (device add, prepare
// hardware, D0 entry). A device plugged while no driver is loaded waits
// until one is. Returns the device's id for the calls below (0 on failure).
PLATFORMKMDF_EXPORT int plug(std::shared_ptr<IUsbBusDevice> device);
// Orderly removal: the driver may veto it (query remove); returns its
// status. On success the device is stopped and deleted.
PLATFORMKMDF_EXPORT NTSTATUS requestRemoval(int id);
// The device left the bus: no veto, open handles stay valid but their
// requests fail; the framework deletes the device when the last one closes.
PLATFORMKMDF_EXPORT void surpriseRemoval(int id);

// The driver image to load for a service: the one registered in the user's
// driver store when there is one and its file is whole, else
// `besideProgram` (the image shipped beside the program).
PLATFORMKMDF_EXPORT std::wstring driverImageFor(const wchar_t* serviceName, std::wstring const& besideProgram);
// The file of the driver image that devices are bound to; empty while no
// driver is loaded.
PLATFORMKMDF_EXPORT std::wstring boundDriverImage();

} // namespace N_Pnp

// A driver image announces its entry point when it is loaded; the framework
// calls the entry once the loader is done, then binds waiting devices to it.
struct DRIVER_OBJECT;
using PDRIVER_OBJECT = DRIVER_OBJECT*;
using DRIVER_INITIALIZE = NTSTATUS(PDRIVER_OBJECT driverObject, PUNICODE_STRING registryPath);
PLATFORMKMDF_EXPORT void registerDriverImage(const wchar_t* serviceName, DRIVER_INITIALIZE* entry);

} // namespace NS_Kmdf
