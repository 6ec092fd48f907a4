/*
 * Runs kernel-mode framework drivers inside a user process by reproducing the framework's object
 * model, plug and play, and I/O path. Objects form a tree in which a parent's destructor deletes
 * its children and frees each object's zeroed context. A shared plug-and-play record holds at most
 * one driver, the driver entry points waiting to run on the next image load, and the plugged bus
 * devices keyed by id. Starting a device calls the driver's add, prepare-hardware and D0 callbacks
 * and then powers its default queue. Opens, closes, reads, writes and controls from the object
 * manager arrive at a device node, which builds a request on the caller's stack and passes it
 * through the sequential queue to the driver synchronously. Buffer retrieval and memory objects
 * work only on those live requests.
 */
#include "fxobjects_p.h"

#include <platformdriverstore/driverstore.h>

#include <QString>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace NS_Kmdf {

// ---- Objects and contexts -------------------------------------------------

FxObject::FxObject(EFxKind kind_, FxObject* parent_)
    : kind(kind_)
    , parent(parent_)
{
    // Joining the parent's child list is what lets the parent's destructor delete this object;
    // with a null parent, whoever created the object must delete it.
    if (parent)
        parent->children.push_back(this);
}

FxObject::~FxObject()
{
    // Children go first, newest first, as the framework deletes them.
    while (!children.empty()) {
        // Taking children from the back deletes the most recently created ones first.
        FxObject* child = children.back();
        children.pop_back();
        // The child is unlinked before it is deleted, so it holds no pointer into a parent that is
        // being torn down.
        child->parent = nullptr;
        delete child;
    }
    // Objects that never got a context hold null here, and freeing null does nothing.
    std::free(context);
}

void FxObject::allocateContext(const WDF_OBJECT_ATTRIBUTES* attributes)
{
    if (!attributes || !attributes->ContextTypeInfo)
        return;
    size_t size = attributes->ContextTypeInfo->ContextSize;
    // The larger of the two sizes wins: a ContextSize of 16 with an override of 64 gives 64, and
    // with an override of 8 it gives 16.
    if (attributes->ContextSizeOverride > size)
        size = attributes->ContextSizeOverride;
    // A zero size still gets one byte, so the context pointer is non-null and the typed-context
    // lookup does not treat the object as having no context.
    context = std::calloc(1, size ? size : 1);
    contextType = attributes->ContextTypeInfo;
}

// Unlinking first keeps the parent's destructor from deleting this object a second time. Each
// object sits in its parent's list once, so stopping at the first match is enough.
void FxObject::destroy()
{
    if (parent) {
        auto& siblings = parent->children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (*it == this) {
                siblings.erase(it);
                break;
            }
        }
        parent = nullptr;
    }
    delete this;
}

// Returns the object's context only if a context was allocated and its type matches the one asked
// for, either as the same descriptor or by name.
PVOID WdfObjectGetTypedContextWorker(WDFOBJECT handle, const WDF_OBJECT_CONTEXT_TYPE_INFO* typeInfo)
{
    if (!handle || !handle->context || !handle->contextType)
        return nullptr;
    // The same context type seen from two libraries has two descriptions;
    // their names tell them apart.
    if (handle->contextType != typeInfo && std::strcmp(handle->contextType->ContextName, typeInfo->ContextName) != 0)
        return nullptr;
    return handle->context;
}

// Only blocks that WdfMemoryCreate allocated are freed. The request-side wrappers point at the
// caller's buffers and leave owned false.
FxMemory::~FxMemory()
{
    if (owned)
        std::free(buffer);
}

FxFileObject::FxFileObject(FxDevice* device_)
    : FxObject(EFxKind::File, nullptr)
    , device(device_)
{
}

// A request has no parent, and its two memory wrappers are built with a null parent too, so no
// tree tries to delete these members or the request itself.
FxRequest::FxRequest(ERequestType type_, FxFileObject* file_)
    : FxObject(EFxKind::Request, nullptr)
    , type(type_)
    , file(file_)
    , inMemory(nullptr)
    , outMemory(nullptr)
{
}

// A device has no parent. Its TDeviceNode destroys it, and with it the device's children such as
// its queue.
FxDevice::FxDevice(FxDriver* driver_, std::shared_ptr<IUsbBusDevice> bus_)
    : FxObject(EFxKind::Device, nullptr)
    , driver(driver_)
    , bus(std::move(bus_))
{
}

// ---- Plug and play --------------------------------------------------------

namespace {

// One plugged bus device. The node stays empty until the device has been started, for example
// while no driver is loaded yet.
struct RPnpDevice
{
    std::shared_ptr<IUsbBusDevice> bus;
    std::shared_ptr<TDeviceNode> node;
};

struct RPnp
{
    // Plug-and-play operations run one at a time, as the system's PnP
    // manager runs them.
    std::mutex mutex;
    // The single driver. WdfDriverCreate refuses to create a second one.
    FxDriver* driver = nullptr;
    struct RImage
    {
        std::wstring serviceName;
        DRIVER_INITIALIZE* entry;
        std::wstring file;
    };
    // Entry points registered during image loading. They run later, from the image-load
    // notification.
    std::vector<RImage> pendingImages;
    // The file of the image whose entry point created the driver.
    std::wstring boundImage;
    std::map<int, RPnpDevice> devices;
    // Ids start at 1, so the 0 that plug returns on failure can never be a valid id. Ids are never
    // reused.
    int nextId = 1;
};

RPnp& pnp()
{
    // The record is allocated on the heap and never freed, so it stays usable during static
    // destruction.
    static RPnp* instance = new RPnp;
    return *instance;
}

// Removes the object-manager names made by WdfDeviceCreateSymbolicLink, which drops the references
// those links held on the node, and forgets the recorded interfaces.
void deleteLinks(FxDevice* device)
{
    for (auto const& name : device->links)
        NS_Win32::deleteDeviceLink(name);
    device->links.clear();
    device->interfaces.clear();
}

// Brings an added device up: prepare hardware, then D0. Runs under the
// PnP lock.
bool startDevice(RPnpDevice& record)
{
    auto& state = pnp();
    // The driver's add callback is expected to call WdfDeviceCreate, which stores the new node in
    // init.created.
    WDFDEVICE_INIT init;
    init.driver = state.driver;
    init.bus = record.bus;
    NTSTATUS status = state.driver->config.EvtDriverDeviceAdd(state.driver, &init);
    // If the add fails, the links are deleted. Leaving this function then drops init and, with it,
    // the framework's hold on the node.
    if (!NT_SUCCESS(status) || !init.created) {
        if (init.created)
            deleteLinks(init.created->device());
        return false;
    }
    FxDevice* device = init.created->device();
    // With no prepare callback, status keeps the successful result of the add.
    if (device->pnp.EvtDevicePrepareHardware)
        status = device->pnp.EvtDevicePrepareHardware(device, nullptr, nullptr);
    if (NT_SUCCESS(status) && device->pnp.EvtDeviceD0Entry) {
        status = device->pnp.EvtDeviceD0Entry(device, WdfPowerDeviceD3Final);
        // If D0 entry fails, the work of prepare-hardware is undone: pipe targets are stopped and
        // the hardware is released.
        if (!NT_SUCCESS(status)) {
            stopUsbTargets(device);
            if (device->pnp.EvtDeviceReleaseHardware)
                device->pnp.EvtDeviceReleaseHardware(device, nullptr);
        }
    }
    if (!NT_SUCCESS(status)) {
        // Marking the device removed makes later opens fail. Purging the queue fails any request
        // that is waiting on it.
        device->removed = true;
        if (device->defaultQueue)
            device->defaultQueue->purge(STATUS_NO_SUCH_DEVICE);
        deleteLinks(device);
        return false;
    }
    // The queue is powered only once D0 has succeeded, so a power-managed queue holds its requests
    // until the device is up.
    if (device->defaultQueue)
        device->defaultQueue->setPowered(true);
    // A non-empty node marks the record as started, so a later driver load does not start it
    // again.
    record.node = std::move(init.created);
    return true;
}

// Takes a started device down for good: requests fail from here on, the
// driver powers it down and releases the hardware, its names disappear.
void stopDevice(RPnpDevice& record, bool surprise)
{
    // The queue is purged before D0 exit. Purging waits for any request that is inside the driver,
    // so no I/O callback overlaps the power-down or the release of the hardware. A surprise
    // removal fails requests with DEVICE_NOT_CONNECTED, an orderly one with NO_SUCH_DEVICE.
    FxDevice* device = record.node->device();
    if (surprise && device->pnp.EvtDeviceSurpriseRemoval)
        device->pnp.EvtDeviceSurpriseRemoval(device);
    device->removed = true;
    if (device->defaultQueue)
        device->defaultQueue->purge(surprise ? STATUS_DEVICE_NOT_CONNECTED : STATUS_NO_SUCH_DEVICE);
    if (device->pnp.EvtDeviceD0Exit)
        device->pnp.EvtDeviceD0Exit(device, WdfPowerDeviceD3Final);
    stopUsbTargets(device);
    if (device->pnp.EvtDeviceReleaseHardware)
        device->pnp.EvtDeviceReleaseHardware(device, nullptr);
    deleteLinks(device);
}

void runPendingDriverEntries()
{
    auto& state = pnp();
    // Driver entries run with this non-recursive mutex held, so they must not call the N_Pnp
    // functions, which take the same mutex.
    std::lock_guard<std::mutex> lock(state.mutex);
    // Moving leaves the source in a valid but unspecified state, so the clear guarantees an empty
    // list.
    auto images = std::move(state.pendingImages);
    state.pendingImages.clear();
    for (auto const& image : images) {
        DRIVER_OBJECT driverObject{image.serviceName};
        // For example, a service named "foo" gets a registry path ending in "\Services\foo".
        std::wstring path = L"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\" + image.serviceName;
        UNICODE_STRING registryPath;
        RtlInitUnicodeString(&registryPath, path.c_str());
        // Only the entry that first brings a driver into being sets boundImage.
        const bool hadDriver = state.driver != nullptr;
        image.entry(&driverObject, &registryPath);
        if (!hadDriver && state.driver)
            state.boundImage = image.file;
    }
    if (!state.driver)
        return;
    // Devices that were waiting for a driver get it now.
    for (auto it = state.devices.begin(); it != state.devices.end();) {
        // A waiting device whose start fails is dropped from the table.
        if (!it->second.node && !startDevice(it->second))
            it = state.devices.erase(it);
        else
            ++it;
    }
}

struct RImageHook
{
    // The constructor of this static object installs the hook when the library is loaded.
    RImageHook() { NS_Win32::setImageLoadNotify(&runPendingDriverEntries); }
} g_imageHook;

} // namespace

void registerDriverImage(const wchar_t* serviceName, DRIVER_INITIALIZE* entry)
{
    auto& state = pnp();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The file the entry point lies in: the image the loader is loading.
    Dl_info where{};
    std::wstring file;
    // dladdr names the shared object that contains the entry point. If it fails, the file stays
    // empty.
    if (dladdr(reinterpret_cast<void*>(entry), &where) && where.dli_fname)
        file = QString::fromLocal8Bit(where.dli_fname).toStdWString();
    state.pendingImages.push_back({serviceName, entry, file});
}

namespace N_Pnp {

// Starts the device at once if a driver exists; otherwise the record waits with an empty node
// until runPendingDriverEntries starts it. For example, the first call returns 1, and a failed
// start returns 0 and uses up its id.
int plug(std::shared_ptr<IUsbBusDevice> device)
{
    auto& state = pnp();
    std::lock_guard<std::mutex> lock(state.mutex);
    const int id = state.nextId++;
    RPnpDevice& record = state.devices[id];
    record.bus = std::move(device);
    if (state.driver && !startDevice(record)) {
        state.devices.erase(id);
        return 0;
    }
    return id;
}

NTSTATUS requestRemoval(int id)
{
    auto& state = pnp();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.devices.find(id);
    if (it == state.devices.end())
        return STATUS_NO_SUCH_DEVICE;
    if (it->second.node) {
        FxDevice* device = it->second.node->device();
        // The query-remove callback can veto the removal. The device then stays started and stays
        // in the table.
        if (device->pnp.EvtDeviceQueryRemove) {
            const NTSTATUS status = device->pnp.EvtDeviceQueryRemove(device);
            if (!NT_SUCCESS(status))
                return status;
        }
        stopDevice(it->second, false);
    }
    // Erasing the record drops the plug-and-play manager's hold on the node. A device that was
    // never started is simply forgotten.
    state.devices.erase(it);
    return STATUS_SUCCESS;
}

// Unlike requestRemoval, this removal cannot be vetoed.
void surpriseRemoval(int id)
{
    auto& state = pnp();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.devices.find(id);
    if (it == state.devices.end())
        return;
    if (it->second.node)
        stopDevice(it->second, true);
    state.devices.erase(it);
}

std::wstring driverImageFor(const wchar_t* serviceName, std::wstring const& besideProgram)
{
    // An image registered in the driver store wins; an empty result falls back to the copy beside
    // the program.
    const QString registered = NS_DrvStore::registeredImage(QString::fromWCharArray(serviceName));
    return registered.isEmpty() ? besideProgram : registered.toStdWString();
}

std::wstring boundDriverImage()
{
    auto& state = pnp();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.boundImage;
}

} // namespace N_Pnp

// ---- Driver and device ----------------------------------------------------

NTSTATUS WdfDriverCreate(PDRIVER_OBJECT, PCUNICODE_STRING, PWDF_OBJECT_ATTRIBUTES driverAttributes,
                         PWDF_DRIVER_CONFIG driverConfig, WDFDRIVER* driver)
{
    if (!driverConfig || !driverConfig->EvtDriverDeviceAdd)
        return STATUS_INVALID_PARAMETER;
    // No lock is taken here because the driver entry calling this already runs under the
    // plug-and-play lock in runPendingDriverEntries.
    auto& state = pnp(); // the caller runs under the PnP lock
    if (state.driver)
        return STATUS_OBJECT_NAME_COLLISION;
    auto* fx = new FxDriver;
    fx->config = *driverConfig;
    // Device scope is the only synchronisation scope copied from the attributes; every other value
    // leaves the driver at None.
    if (driverAttributes && driverAttributes->SynchronizationScope == WdfSynchronizationScopeDevice)
        fx->syncScope = WdfSynchronizationScopeDevice;
    fx->allocateContext(driverAttributes);
    state.driver = fx;
    if (driver)
        *driver = fx;
    return STATUS_SUCCESS;
}

void WdfDeviceInitSetPnpPowerEventCallbacks(PWDFDEVICE_INIT deviceInit, PWDF_PNPPOWER_EVENT_CALLBACKS callbacks)
{
    deviceInit->pnp = *callbacks;
}

void WdfDeviceInitSetFileObjectConfig(PWDFDEVICE_INIT deviceInit, PWDF_FILEOBJECT_CONFIG fileObjectConfig,
                                      PWDF_OBJECT_ATTRIBUTES fileObjectAttributes)
{
    deviceInit->fileConfig = *fileObjectConfig;
    // The flag records whether attributes were given, because fileAttributes is copied only in
    // that case.
    deviceInit->hasFileAttributes = fileObjectAttributes != nullptr;
    if (fileObjectAttributes)
        deviceInit->fileAttributes = *fileObjectAttributes;
}

void WdfDeviceInitSetIoType(PWDFDEVICE_INIT deviceInit, WDF_DEVICE_IO_TYPE ioType)
{
    deviceInit->ioType = ioType;
}

NTSTATUS WdfDeviceCreate(PWDFDEVICE_INIT* deviceInit, PWDF_OBJECT_ATTRIBUTES deviceAttributes, WDFDEVICE* device)
{
    // A second create on the same init is rejected because created is already set.
    if (!deviceInit || !*deviceInit || (*deviceInit)->created)
        return STATUS_INVALID_PARAMETER;
    WDFDEVICE_INIT* init = *deviceInit;
    auto* fx = new FxDevice(init->driver, init->bus);
    fx->pnp = init->pnp;
    fx->fileConfig = init->fileConfig;
    fx->fileAttributes = init->fileAttributes;
    fx->hasFileAttributes = init->hasFileAttributes;
    fx->ioType = init->ioType;
    // The device inherits the driver's scope unless its attributes name a concrete one. For
    // example, a driver with Device scope and device attributes set to None yields None.
    fx->syncScope = init->driver->syncScope;
    if (deviceAttributes && deviceAttributes->SynchronizationScope != WdfSynchronizationScopeInheritFromParent &&
        deviceAttributes->SynchronizationScope != WdfSynchronizationScopeInvalid)
        fx->syncScope = deviceAttributes->SynchronizationScope;
    fx->allocateContext(deviceAttributes);
    // The node owns the device, and the device keeps only a weak pointer back to it, so the two do
    // not keep each other alive.
    auto node = std::make_shared<TDeviceNode>(fx);
    fx->node = node;
    init->created = std::move(node);
    *deviceInit = nullptr;
    *device = fx;
    return STATUS_SUCCESS;
}

NTSTATUS WdfDeviceCreateDeviceInterface(WDFDEVICE device, const GUID* interfaceClassGuid, PCUNICODE_STRING)
{
    if (!interfaceClassGuid)
        return STATUS_INVALID_PARAMETER;
    // The interface GUID is only recorded on the device. The reference string is ignored, and
    // deleteLinks clears the list.
    static_cast<FxDevice*>(device)->interfaces.push_back(*interfaceClassGuid);
    return STATUS_SUCCESS;
}

NTSTATUS WdfDeviceCreateSymbolicLink(WDFDEVICE device, PCUNICODE_STRING symbolicLinkName)
{
    auto* fx = static_cast<FxDevice*>(device);
    if (!symbolicLinkName || !symbolicLinkName->Buffer)
        return STATUS_INVALID_PARAMETER;
    // Length counts bytes, so it is divided by the character size.
    std::wstring name(symbolicLinkName->Buffer, symbolicLinkName->Length / sizeof(WCHAR));
    static const std::wstring prefixes[] = {L"\\DosDevices\\", L"\\??\\"};
    bool known = false;
    for (auto const& prefix : prefixes) {
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            name.erase(0, prefix.size());
            known = true;
            break;
        }
    }
    if (!known)
        return STATUS_INVALID_PARAMETER;
    // The link receives a shared pointer to the node, so it keeps the node and its device alive
    // until the link is deleted.
    const NTSTATUS status = NS_Win32::createDeviceLink(name, fx->node.lock());
    if (NT_SUCCESS(status))
        fx->links.push_back(name);
    return status;
}

WDFDEVICE WdfFileObjectGetDevice(WDFFILEOBJECT fileObject)
{
    return static_cast<FxFileObject*>(fileObject)->device;
}

// ---- Device node: the way in from the object manager ----------------------

TDeviceNode::~TDeviceNode()
{
    // Destroying the device also deletes its tree: the queue, any memory parented to it, and any
    // other children.
    m_device->destroy();
}

NTSTATUS TDeviceNode::openFile(NS_Win32::TFileObject& file)
{
    FxDevice* device = m_device;
    // A device that failed to start or has been removed accepts no new opens.
    if (device->removed)
        return STATUS_NO_SUCH_DEVICE;
    auto* fx = new FxFileObject(device);
    fx->allocateContext(device->hasFileAttributes ? &device->fileAttributes : nullptr);
    // The create request lives on this stack. If the driver's callback leaves it incomplete, it is
    // completed below with UNSUCCESSFUL.
    FxRequest request(ERequestType::Create, fx);
    if (device->fileConfig.EvtDeviceFileCreate)
        device->synchronised([&] { device->fileConfig.EvtDeviceFileCreate(device, &request, fx); });
    else
        WdfRequestComplete(&request, STATUS_SUCCESS);
    if (!request.completed)
        WdfRequestComplete(&request, STATUS_UNSUCCESSFUL);
    // On a failed create the file object is deleted, and the caller's file gets no framework
    // object.
    if (!NT_SUCCESS(request.status)) {
        delete fx;
        return request.status;
    }
    file.frameworkObject = fx;
    return request.status;
}

// Close does not check removed, so the driver's close callback still runs for files that were
// opened before a removal.
void TDeviceNode::closeFile(NS_Win32::TFileObject& file)
{
    auto* fx = static_cast<FxFileObject*>(file.frameworkObject);
    FxDevice* device = m_device;
    if (device->fileConfig.EvtFileClose)
        device->synchronised([&] { device->fileConfig.EvtFileClose(fx); });
    file.frameworkObject = nullptr;
    delete fx;
}

NTSTATUS TDeviceNode::send(FxRequest& request, ULONG* information)
{
    FxQueue* queue = m_device->defaultQueue;
    *information = 0;
    if (!queue)
        return STATUS_INVALID_DEVICE_REQUEST;
    auto const& config = queue->config;
    // Each request type needs its matching queue callback. Create requests never reach the queue.
    const bool hasCallback = (request.type == ERequestType::Read && config.EvtIoRead) ||
                             (request.type == ERequestType::Write && config.EvtIoWrite) ||
                             (request.type == ERequestType::DeviceControl && config.EvtIoDeviceControl);
    if (!hasCallback)
        return STATUS_INVALID_DEVICE_REQUEST;
    // Zero-length reads and writes are completed by the framework unless
    // the queue asked for them.
    if (!config.AllowZeroLengthRequests && ((request.type == ERequestType::Read && request.outLength == 0) ||
                                            (request.type == ERequestType::Write && request.inLength == 0)))
        return STATUS_SUCCESS;
    // present blocks until the driver has completed the request or the queue has failed it.
    queue->present(request);
    *information = static_cast<ULONG>(request.information);
    return request.status;
}

NTSTATUS TDeviceNode::read(NS_Win32::TFileObject& file, void* buffer, ULONG length, ULONG* information)
{
    FxRequest request(ERequestType::Read, static_cast<FxFileObject*>(file.frameworkObject));
    request.outBuffer = buffer;
    request.outLength = length;
    return send(request, information);
}

NTSTATUS TDeviceNode::write(NS_Win32::TFileObject& file, void const* buffer, ULONG length, ULONG* information)
{
    FxRequest request(ERequestType::Write, static_cast<FxFileObject*>(file.frameworkObject));
    request.inBuffer = const_cast<void*>(buffer);
    request.inLength = length;
    return send(request, information);
}

NTSTATUS TDeviceNode::deviceControl(NS_Win32::TFileObject& file, ULONG code, void* inBuffer, ULONG inLength,
                                    void* outBuffer, ULONG outLength, ULONG* information)
{
    FxRequest request(ERequestType::DeviceControl, static_cast<FxFileObject*>(file.frameworkObject));
    request.code = code;
    request.inBuffer = inBuffer;
    request.inLength = inLength;
    request.outBuffer = outBuffer;
    request.outLength = outLength;
    return send(request, information);
}

// ---- Queue ----------------------------------------------------------------

FxQueue::FxQueue(FxDevice* device_, WDF_IO_QUEUE_CONFIG const& config_)
    : FxObject(EFxKind::Queue, device_)
    , device(device_)
    , config(config_)
{
}

// Tickets enforce arrival order. If threads hold tickets 0, 1 and 2, the holder of 1 waits until
// serving reaches 1, and for a power-managed queue also until the queue is powered.
void FxQueue::present(FxRequest& request)
{
    const bool powerManaged = config.PowerManaged != WdfFalse;
    std::unique_lock<std::mutex> lock(mutex);
    const std::uint64_t ticket = nextTicket++;
    cond.wait(lock, [&] { return purged || (serving == ticket && (powered || !powerManaged)); });
    // A purged request is completed without reaching the driver. serving is not advanced, but
    // purged is never cleared, so every later waiter also returns through this branch.
    if (purged) {
        request.completed = true;
        request.status = purgeStatus;
        request.information = 0;
        return;
    }
    // busy is set while the lock is still held, so setPowered(false) and purge see the request
    // before it enters the driver and wait for it.
    busy = true;
    lock.unlock();

    device->synchronised([&] {
        switch (request.type) {
        case ERequestType::Read: config.EvtIoRead(this, &request, request.outLength); break;
        case ERequestType::Write: config.EvtIoWrite(this, &request, request.inLength); break;
        case ERequestType::DeviceControl:
            config.EvtIoDeviceControl(this, &request, request.outLength, request.inLength, request.code);
            break;
        case ERequestType::Create: break;
        }
    });
    if (!request.completed) {
        // This framework keeps no request pending for a driver.
        DbgPrintEx(DPFLTR_IHVDRIVER_ID, DPFLTR_ERROR_LEVEL, "framework: request left incomplete by the driver\n");
        WdfRequestComplete(&request, STATUS_UNSUCCESSFUL);
    }

    // Advancing serving under the lock and waking all waiters lets the holder of the next ticket
    // proceed.
    lock.lock();
    busy = false;
    ++serving;
    cond.notify_all();
}

void FxQueue::setPowered(bool on)
{
    std::unique_lock<std::mutex> lock(mutex);
    powered = on;
    cond.notify_all();
    // Powering down waits for the request inside the driver to finish. Power-managed requests that
    // arrive later wait until power returns.
    if (!on)
        cond.wait(lock, [this] { return !busy; });
}

void FxQueue::purge(NTSTATUS status)
{
    std::unique_lock<std::mutex> lock(mutex);
    // Nothing in this file clears purged, so once a queue is purged it fails every later request.
    purged = true;
    purgeStatus = status;
    cond.notify_all();
    cond.wait(lock, [this] { return !busy; });
}

NTSTATUS WdfIoQueueCreate(WDFDEVICE device, PWDF_IO_QUEUE_CONFIG config, PWDF_OBJECT_ATTRIBUTES queueAttributes,
                          WDFQUEUE* queue)
{
    auto* fx = static_cast<FxDevice*>(device);
    // Only a sequential default queue is supported. As a child of the device, it is deleted with
    // the device's tree.
    if (!config || config->DispatchType != WdfIoQueueDispatchSequential || !config->DefaultQueue)
        return STATUS_NOT_SUPPORTED;
    if (fx->defaultQueue)
        return STATUS_OBJECT_NAME_COLLISION;
    // The queue starts unpowered. startDevice powers it after D0 entry succeeds.
    auto* q = new FxQueue(fx, *config);
    q->allocateContext(queueAttributes);
    fx->defaultQueue = q;
    if (queue)
        *queue = q;
    return STATUS_SUCCESS;
}

WDFDEVICE WdfIoQueueGetDevice(WDFQUEUE queue)
{
    return static_cast<FxQueue*>(queue)->device;
}

// ---- Requests -------------------------------------------------------------

void WdfRequestCompleteWithInformation(WDFREQUEST request, NTSTATUS status, ULONG_PTR information)
{
    auto* fx = static_cast<FxRequest*>(request);
    // A second completion is logged and ignored, so the first status and information stand.
    if (fx->completed) {
        DbgPrintEx(DPFLTR_IHVDRIVER_ID, DPFLTR_ERROR_LEVEL, "framework: request completed twice\n");
        return;
    }
    fx->status = status;
    fx->information = information;
    fx->completed = true;
}

void WdfRequestComplete(WDFREQUEST request, NTSTATUS status)
{
    // Completing without information reports zero bytes.
    WdfRequestCompleteWithInformation(request, status, 0);
}

namespace {

enum class EBufferSide { Input, Output };

NTSTATUS requestBuffer(FxRequest* request, EBufferSide side, void** buffer, size_t* length)
{
    // Writes have only an input buffer, reads only an output buffer, and device controls have
    // both.
    const bool allowed = side == EBufferSide::Input
                             ? (request->type == ERequestType::Write || request->type == ERequestType::DeviceControl)
                             : (request->type == ERequestType::Read || request->type == ERequestType::DeviceControl);
    // Device-control codes whose low two bits are 3 are the METHOD_NEITHER transfer type of
    // CTL_CODE. No buffer is handed out for them.
    if (!allowed || (request->type == ERequestType::DeviceControl && (request->code & 3) == 3))
        return STATUS_INVALID_DEVICE_REQUEST;
    // Once a request is completed, its buffers can no longer be retrieved.
    if (request->completed)
        return STATUS_INVALID_DEVICE_STATE;
    *buffer = side == EBufferSide::Input ? request->inBuffer : request->outBuffer;
    *length = side == EBufferSide::Input ? request->inLength : request->outLength;
    // An empty or null buffer is reported as too small.
    if (*length == 0 || !*buffer)
        return STATUS_BUFFER_TOO_SMALL;
    return STATUS_SUCCESS;
}

NTSTATUS retrieveBuffer(WDFREQUEST request, EBufferSide side, size_t minimum, PVOID* buffer, size_t* length)
{
    void* found = nullptr;
    size_t size = 0;
    NTSTATUS status = requestBuffer(static_cast<FxRequest*>(request), side, &found, &size);
    // For example, asking for at least 8 bytes from a 4-byte buffer fails with BUFFER_TOO_SMALL,
    // sets the buffer to null, and sets the length to 0.
    if (NT_SUCCESS(status) && size < minimum)
        status = STATUS_BUFFER_TOO_SMALL;
    *buffer = NT_SUCCESS(status) ? found : nullptr;
    if (length)
        *length = NT_SUCCESS(status) ? size : 0;
    return status;
}

NTSTATUS retrieveMemory(WDFREQUEST request, EBufferSide side, WDFMEMORY* memory)
{
    auto* fx = static_cast<FxRequest*>(request);
    void* found = nullptr;
    size_t size = 0;
    const NTSTATUS status = requestBuffer(fx, side, &found, &size);
    *memory = nullptr;
    if (!NT_SUCCESS(status))
        return status;
    // The wrapper is a member of the request and is refilled on each call. It owns nothing and is
    // valid only while the request's sender is still in its call.
    FxMemory& wrapper = side == EBufferSide::Input ? fx->inMemory : fx->outMemory;
    wrapper.buffer = found;
    wrapper.size = size;
    *memory = &wrapper;
    return STATUS_SUCCESS;
}

} // namespace

NTSTATUS WdfRequestRetrieveInputBuffer(WDFREQUEST request, size_t minimumRequiredLength, PVOID* buffer, size_t* length)
{
    return retrieveBuffer(request, EBufferSide::Input, minimumRequiredLength, buffer, length);
}

NTSTATUS WdfRequestRetrieveOutputBuffer(WDFREQUEST request, size_t minimumRequiredSize, PVOID* buffer, size_t* length)
{
    return retrieveBuffer(request, EBufferSide::Output, minimumRequiredSize, buffer, length);
}

NTSTATUS WdfRequestRetrieveInputMemory(WDFREQUEST request, WDFMEMORY* memory)
{
    return retrieveMemory(request, EBufferSide::Input, memory);
}

NTSTATUS WdfRequestRetrieveOutputMemory(WDFREQUEST request, WDFMEMORY* memory)
{
    return retrieveMemory(request, EBufferSide::Output, memory);
}

WDFFILEOBJECT WdfRequestGetFileObject(WDFREQUEST request)
{
    return static_cast<FxRequest*>(request)->file;
}

// ---- Memory ---------------------------------------------------------------

NTSTATUS WdfMemoryCreate(PWDF_OBJECT_ATTRIBUTES attributes, POOL_TYPE, ULONG, size_t bufferSize, WDFMEMORY* memory,
                         PVOID* buffer)
{
    // A zero size is rejected. The pool type and tag are ignored.
    if (bufferSize == 0 || !memory)
        return STATUS_INVALID_PARAMETER;
    // Without an explicit parent, the memory is parented to the driver and is deleted with it.
    FxObject* parent = attributes && attributes->ParentObject ? attributes->ParentObject : pnp().driver;
    void* block = std::calloc(1, bufferSize);
    if (!block)
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* fx = new FxMemory(parent);
    fx->buffer = block;
    fx->size = bufferSize;
    // Setting owned makes the destructor free the block.
    fx->owned = true;
    fx->allocateContext(attributes);
    *memory = fx;
    if (buffer)
        *buffer = block;
    return STATUS_SUCCESS;
}

// Returns the stored pointer and, if asked, the size recorded when the buffer was allocated or
// retrieved.
PVOID WdfMemoryGetBuffer(WDFMEMORY memory, size_t* bufferSize)
{
    auto* fx = static_cast<FxMemory*>(memory);
    if (bufferSize)
        *bufferSize = fx->size;
    return fx->buffer;
}

} // namespace NS_Kmdf
