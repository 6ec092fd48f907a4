#pragma once

// The framework's objects behind the opaque handles of wdf.h.

#include <platformkmdf/wdf.h>
#include <platformwin32/objectmanager.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace NS_Kmdf {

enum class EFxKind { Driver, Device, Queue, Request, File, Memory, UsbDevice, UsbInterface, UsbPipe };

// Every object has a parent (except the driver) and is deleted with it.
struct FxObject
{
    FxObject(EFxKind kind, FxObject* parent);
    virtual ~FxObject();
    FxObject(FxObject const&) = delete;
    FxObject& operator=(FxObject const&) = delete;

    // Allocates the zero-filled context that the attributes ask for.
    void allocateContext(const WDF_OBJECT_ATTRIBUTES* attributes);
    // Unlinks from the parent and deletes the object with its children.
    void destroy();

    const EFxKind kind;
    FxObject* parent;
    std::vector<FxObject*> children;
    void* context = nullptr;
    const WDF_OBJECT_CONTEXT_TYPE_INFO* contextType = nullptr;
};

struct FxDriver : FxObject
{
    FxDriver()
        : FxObject(EFxKind::Driver, nullptr)
    {
    }
    WDF_DRIVER_CONFIG config{};
    WDF_SYNCHRONIZATION_SCOPE syncScope = WdfSynchronizationScopeNone;
};

struct FxMemory : FxObject
{
    explicit FxMemory(FxObject* parent)
        : FxObject(EFxKind::Memory, parent)
    {
    }
    ~FxMemory() override;
    void* buffer = nullptr;
    size_t size = 0;
    bool owned = false;
};

struct FxDevice;
class TDeviceNode;

struct FxFileObject : FxObject
{
    explicit FxFileObject(FxDevice* device);
    FxDevice* device;
};

enum class ERequestType { Create, Read, Write, DeviceControl };

// Requests live on the stack of the thread that sent them; the driver sees
// them only until it completes them.
struct FxRequest : FxObject
{
    FxRequest(ERequestType type, FxFileObject* file);
    ERequestType type;
    FxFileObject* file;
    void* inBuffer = nullptr;
    size_t inLength = 0;
    void* outBuffer = nullptr;
    size_t outLength = 0;
    ULONG code = 0;
    bool completed = false;
    NTSTATUS status = STATUS_PENDING_REQUEST;
    ULONG_PTR information = 0;
    FxMemory inMemory;
    FxMemory outMemory;

    static constexpr NTSTATUS STATUS_PENDING_REQUEST = 0x00000103;
};

// Sequential queue: requests are presented in arrival order, one at a time;
// a power-managed queue holds them while the device is out of D0.
struct FxQueue : FxObject
{
    FxQueue(FxDevice* device, WDF_IO_QUEUE_CONFIG const& config);
    // Runs the request through the driver on the calling thread and returns
    // once it is completed.
    void present(FxRequest& request);
    void setPowered(bool powered);
    // Fails every waiting and later request with `status`.
    void purge(NTSTATUS status);

    FxDevice* device;
    WDF_IO_QUEUE_CONFIG config;
    std::mutex mutex;
    std::condition_variable cond;
    std::uint64_t nextTicket = 0;
    std::uint64_t serving = 0;
    bool powered = false;
    bool busy = false;
    bool purged = false;
    NTSTATUS purgeStatus = STATUS_SUCCESS;
};

struct FxUsbDevice;

struct FxDevice : FxObject
{
    FxDevice(FxDriver* driver, std::shared_ptr<IUsbBusDevice> bus);
    // Runs a callback under the device's synchronisation lock when the
    // driver asked for device scope.
    template <typename F>
    void synchronised(F&& f)
    {
        if (syncScope == WdfSynchronizationScopeDevice) {
            std::lock_guard<std::mutex> lock(syncLock);
            f();
        } else {
            f();
        }
    }

    FxDriver* driver;
    std::shared_ptr<IUsbBusDevice> bus;
    std::weak_ptr<TDeviceNode> node;
    WDF_PNPPOWER_EVENT_CALLBACKS pnp{};
    WDF_FILEOBJECT_CONFIG fileConfig{};
    WDF_OBJECT_ATTRIBUTES fileAttributes{};
    bool hasFileAttributes = false;
    WDF_DEVICE_IO_TYPE ioType = WdfDeviceIoBuffered;
    WDF_SYNCHRONIZATION_SCOPE syncScope = WdfSynchronizationScopeNone;
    std::mutex syncLock;
    FxQueue* defaultQueue = nullptr;
    FxUsbDevice* usb = nullptr;
    std::vector<std::wstring> links;
    std::vector<GUID> interfaces;
    std::atomic<bool> removed{false};
};

struct WDFDEVICE_INIT
{
    FxDriver* driver = nullptr;
    std::shared_ptr<IUsbBusDevice> bus;
    WDF_PNPPOWER_EVENT_CALLBACKS pnp{};
    WDF_FILEOBJECT_CONFIG fileConfig{};
    WDF_OBJECT_ATTRIBUTES fileAttributes{};
    bool hasFileAttributes = false;
    WDF_DEVICE_IO_TYPE ioType = WdfDeviceIoBuffered;
    std::shared_ptr<TDeviceNode> created;
};

// What the object manager sees of a framework device: it owns the device's
// object tree and lives as long as the plug-and-play manager, a link or an
// open file needs it.
class TDeviceNode final : public NS_Win32::IDeviceNode
{
public:
    explicit TDeviceNode(FxDevice* device)
        : m_device(device)
    {
    }
    ~TDeviceNode() override;

    FxDevice* device() const { return m_device; }

    NTSTATUS openFile(NS_Win32::TFileObject& file) override;
    void closeFile(NS_Win32::TFileObject& file) override;
    NTSTATUS read(NS_Win32::TFileObject& file, void* buffer, ULONG length, ULONG* information) override;
    NTSTATUS write(NS_Win32::TFileObject& file, void const* buffer, ULONG length, ULONG* information) override;
    NTSTATUS deviceControl(NS_Win32::TFileObject& file, ULONG code, void* inBuffer, ULONG inLength, void* outBuffer,
                           ULONG outLength, ULONG* information) override;

private:
    NTSTATUS send(FxRequest& request, ULONG* information);

    FxDevice* m_device;
};

// ---- USB ------------------------------------------------------------------

struct FxUsbPipe;

// A continuous reader: keeps reads pending on its pipe on a thread of its
// own and hands each completed transfer to the driver at dispatch level.
struct FxReader
{
    FxReader(FxUsbPipe* pipe, WDF_USB_CONTINUOUS_READER_CONFIG const& config);
    ~FxReader();
    void start();
    void stop();

    FxUsbPipe* pipe;
    WDF_USB_CONTINUOUS_READER_CONFIG config;
    std::vector<std::unique_ptr<FxMemory>> buffers;
    std::thread thread;
    std::atomic<bool> stopping{false};

private:
    void run();
};

struct FxUsbPipe : FxObject
{
    FxUsbPipe(FxObject* parent, FxUsbDevice* usb, WDF_USB_PIPE_INFORMATION const& info);
    ~FxUsbPipe() override;
    FxUsbDevice* usb;
    WDF_USB_PIPE_INFORMATION info;
    std::unique_ptr<FxReader> reader;
    std::atomic<bool> started{true};
};

struct FxUsbInterface : FxObject
{
    FxUsbInterface(FxUsbDevice* usb);
    std::vector<FxUsbPipe*> pipes;
};

struct FxUsbDevice : FxObject
{
    FxUsbDevice(FxDevice* device);
    FxDevice* device;
    std::shared_ptr<IUsbBusDevice> bus;
    USB_DEVICE_DESCRIPTOR deviceDescriptor{};
    std::vector<std::uint8_t> configuration;
    FxUsbInterface* configured = nullptr;
};

// Stops every started pipe target of the device (power-down and removal).
void stopUsbTargets(FxDevice* device);

} // namespace NS_Kmdf
