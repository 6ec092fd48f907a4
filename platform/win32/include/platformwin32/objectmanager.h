#pragma once

// The kernel side of the facade: reference-counted kernel objects, the
// process's handle table, the device namespace that drivers publish their
// links in, and the hook that runs when a library has been loaded.
// Only the driver framework includes this header; programs use win32api.h.

#include <platformwin32/ntstatus.h>
#include <platformwin32/win32api.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace NS_Win32 {

enum class EObjectType { Event, File };

// A kernel object lives while a handle or a reference names it.
class PLATFORMWIN32_EXPORT TKernelObject
{
public:
    explicit TKernelObject(EObjectType type)
        : m_type(type)
    {
    }
    TKernelObject(TKernelObject const&) = delete;
    TKernelObject& operator=(TKernelObject const&) = delete;

    EObjectType type() const { return m_type; }
    void reference();
    // Drops one reference; the last one destroys the object.
    void dereference();

protected:
    virtual ~TKernelObject() = default;
    // Runs once, when the last reference goes, before destruction.
    virtual void lastReferenceGone() {}

private:
    const EObjectType m_type;
    std::atomic<long> m_refs{1};
};

class PLATFORMWIN32_EXPORT TEventObject final : public TKernelObject
{
public:
    TEventObject(bool manualReset, bool initialState);

    // Signals; returns whether it was signalled before.
    bool set();
    // Clears; returns whether it was signalled before.
    bool reset();
    bool isSet() const;
    // Waits until signalled (consuming the signal of an auto-reset event);
    // false when the time-out passed first. INFINITE waits for ever.
    bool wait(DWORD milliseconds);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    const bool m_manualReset;
    bool m_signalled;
};

class TFileObject;

// What a driver framework offers for one named device. Every call is
// synchronous; `information` is the byte (or record) count of the request.
class PLATFORMWIN32_EXPORT IDeviceNode
{
public:
    virtual ~IDeviceNode();
    virtual NTSTATUS openFile(TFileObject& file) = 0;
    // The last reference of an opened file object went away.
    virtual void closeFile(TFileObject& file) = 0;
    virtual NTSTATUS read(TFileObject& file, void* buffer, ULONG length, ULONG* information) = 0;
    virtual NTSTATUS write(TFileObject& file, void const* buffer, ULONG length, ULONG* information) = 0;
    // `systemBuffer` is the one buffer of a buffered request (input copied
    // in, output copied back); direct requests pass the caller's output.
    virtual NTSTATUS deviceControl(TFileObject& file, ULONG code, void* inBuffer, ULONG inLength, void* outBuffer,
                                   ULONG outLength, ULONG* information) = 0;
};

class PLATFORMWIN32_EXPORT TFileObject final : public TKernelObject
{
public:
    TFileObject(std::shared_ptr<IDeviceNode> node, DWORD grantedAccess);

    IDeviceNode& node() const { return *m_node; }
    DWORD grantedAccess() const { return m_access; }
    // The framework's own object for this file, set while it is open.
    void* frameworkObject = nullptr;
    bool opened = false;

private:
    void lastReferenceGone() override;

    std::shared_ptr<IDeviceNode> m_node;
    const DWORD m_access;
};

// Device namespace: a driver publishes "\DosDevices\<name>"; programs open
// "\\.\<name>". Names compare without regard to case.
PLATFORMWIN32_EXPORT NTSTATUS createDeviceLink(std::wstring const& name, std::shared_ptr<IDeviceNode> node);
PLATFORMWIN32_EXPORT NTSTATUS deleteDeviceLink(std::wstring const& name);
PLATFORMWIN32_EXPORT std::shared_ptr<IDeviceNode> findDeviceLink(std::wstring const& name);

// The kernel's lookup of a handle of the calling process: the handle must
// name an object of the given type whose handle grants every bit of
// `desiredAccess`. On success the caller holds one more reference.
PLATFORMWIN32_EXPORT NTSTATUS referenceObjectByHandle(HANDLE handle, DWORD desiredAccess, EObjectType type,
                                                      TKernelObject** object);

// Called after every successful LoadLibraryW, outside the loader's lock;
// the driver framework starts the drivers of a new image from here.
using ImageLoadNotify = void (*)();
PLATFORMWIN32_EXPORT void setImageLoadNotify(ImageLoadNotify notify);

PLATFORMWIN32_EXPORT DWORD errorFromStatus(NTSTATUS status);

} // namespace NS_Win32
