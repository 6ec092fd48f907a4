/*
 * Keeps the state shared across the Win32 facade, all under one mutex: a table from handle values
 * to reference-counted kernel objects and the access each handle was granted, a case-insensitive
 * table from device link names to device nodes, and the image-load hook. Callers turn a handle
 * into an object with referenceObjectByHandle, which checks type and access and adds a reference
 * that the caller must drop with dereference. The last dereference runs the object's
 * lastReferenceGone before deleting it, so a file object closes its device file first. Events keep
 * their own mutex and condition variable.
 */
#include "handletable_p.h"

#include <cwctype>
#include <map>
#include <unordered_map>

namespace NS_Win32 {

void TKernelObject::reference()
{
    // Relaxed ordering is enough here because a reference is only added while the caller already
    // holds one, or under the table lock while the table holds one, so the object cannot be freed
    // meanwhile.
    m_refs.fetch_add(1, std::memory_order_relaxed);
}

void TKernelObject::dereference()
{
    // fetch_sub returns the count before the drop, so 1 means this was the last reference. acq_rel
    // makes every earlier holder's writes visible to the thread that deletes, and
    // lastReferenceGone runs while the object is still whole.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        lastReferenceGone();
        delete this;
    }
}

TEventObject::TEventObject(bool manualReset, bool initialState)
    : TKernelObject(EObjectType::Event)
    , m_manualReset(manualReset)
    , m_signalled(initialState)
{
}

bool TEventObject::set()
{
    bool before;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        before = m_signalled;
        m_signalled = true;
    }
    // Waiters are woken after the lock is released. A manual-reset event stays signalled, so it
    // wakes all of them; an auto-reset event wakes one, which clears it in wait. set returns the
    // state from before the call.
    if (m_manualReset)
        m_cond.notify_all();
    else
        m_cond.notify_one();
    return before;
}

bool TEventObject::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool before = m_signalled;
    m_signalled = false;
    return before;
}

bool TEventObject::isSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_signalled;
}

bool TEventObject::wait(DWORD milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto ready = [this] { return m_signalled; };
    // The predicate guards against spurious wakeups. Any value other than INFINITE, 0 included, is
    // a timeout, so 0 only checks the current state.
    if (milliseconds == INFINITE)
        m_cond.wait(lock, ready);
    else if (!m_cond.wait_for(lock, std::chrono::milliseconds(milliseconds), ready))
        return false;
    // The waiter that wakes consumes an auto-reset event, so each set lets only one waiter return
    // true. A manual-reset event stays signalled until reset.
    if (!m_manualReset)
        m_signalled = false;
    return true;
}

IDeviceNode::~IDeviceNode() = default;

TFileObject::TFileObject(std::shared_ptr<IDeviceNode> node, DWORD grantedAccess)
    : TKernelObject(EObjectType::File)
    , m_node(std::move(node))
    , m_access(grantedAccess)
{
}

void TFileObject::lastReferenceGone()
{
    // CreateFileW sets opened only after openFile succeeded, so a file whose open failed is
    // deleted without a closeFile call.
    if (opened)
        m_node->closeFile(*this);
}

namespace {

struct RHandleEntry
{
    TKernelObject* object;
    DWORD access;
};

struct RObjectManager
{
    std::mutex mutex;
    // Keyed by handle value; each entry owns one reference to its object.
    std::unordered_map<std::uintptr_t, RHandleEntry> handles;
    // Handle values are never reused, so a stale value names nothing.
    std::uintptr_t nextHandle = 0x100;
    // Keys pass through foldCase, so lookups ignore case.
    std::map<std::wstring, std::shared_ptr<IDeviceNode>> links;
    ImageLoadNotify imageNotify = nullptr;
};

RObjectManager& manager()
{
    // Never destroyed: threads of drivers may still look at it while the
    // process exits.
    static RObjectManager* instance = new RObjectManager;
    return *instance;
}

std::wstring foldCase(std::wstring name)
{
    // towupper follows the current C locale and maps each wchar_t on its own, so "mydev" and
    // "MyDev" both become "MYDEV".
    for (auto& c : name)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return name;
}

} // namespace

namespace N_Handles {

HANDLE insert(TKernelObject* object, DWORD grantedAccess)
{
    auto& om = manager();
    std::lock_guard<std::mutex> lock(om.mutex);
    // Values run 0x100, 0x104, 0x108 and so on. They stay multiples of 4, so none equals
    // INVALID_HANDLE_VALUE, whose bits are all ones.
    const std::uintptr_t value = om.nextHandle;
    om.nextHandle += 4;
    om.handles.emplace(value, RHandleEntry{object, grantedAccess});
    return reinterpret_cast<HANDLE>(value);
}

bool close(HANDLE handle)
{
    auto& om = manager();
    TKernelObject* object = nullptr;
    {
        std::lock_guard<std::mutex> lock(om.mutex);
        auto it = om.handles.find(reinterpret_cast<std::uintptr_t>(handle));
        // An unknown or already closed handle gives false. The entry is erased before the
        // reference is dropped, so no other thread can find it afterwards.
        if (it == om.handles.end())
            return false;
        object = it->second.object;
        om.handles.erase(it);
    }
    // Outside the table's lock: closing a file calls into its driver.
    object->dereference();
    return true;
}

} // namespace N_Handles

NTSTATUS referenceObjectByHandle(HANDLE handle, DWORD desiredAccess, EObjectType type, TKernelObject** object)
{
    *object = nullptr;
    auto& om = manager();
    std::lock_guard<std::mutex> lock(om.mutex);
    auto it = om.handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == om.handles.end())
        return STATUS_INVALID_HANDLE;
    // The checks run in this order: unknown handle, wrong type, then access. The grant must cover
    // every requested bit: granted 0x80000000 (read) against desired 0xC0000000 (read and write)
    // fails, while a desired access of 0 always passes.
    if (it->second.object->type() != type)
        return STATUS_OBJECT_TYPE_MISMATCH;
    if ((it->second.access & desiredAccess) != desiredAccess)
        return STATUS_ACCESS_DENIED;
    // The reference is taken under the table lock, so a concurrent close cannot delete the object
    // between the lookup and the reference.
    it->second.object->reference();
    *object = it->second.object;
    return STATUS_SUCCESS;
}

NTSTATUS createDeviceLink(std::wstring const& name, std::shared_ptr<IDeviceNode> node)
{
    auto& om = manager();
    std::lock_guard<std::mutex> lock(om.mutex);
    // emplace leaves the table unchanged when the folded name already exists, so a second link
    // that differs only in case collides.
    if (!om.links.emplace(foldCase(name), std::move(node)).second)
        return STATUS_OBJECT_NAME_COLLISION;
    return STATUS_SUCCESS;
}

NTSTATUS deleteDeviceLink(std::wstring const& name)
{
    auto& om = manager();
    // gone is declared before the lock, so it is destroyed after the lock is released. If it held
    // the node's last owner, the node is released outside the table's lock.
    std::shared_ptr<IDeviceNode> gone;
    std::lock_guard<std::mutex> lock(om.mutex);
    auto it = om.links.find(foldCase(name));
    if (it == om.links.end())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    gone = std::move(it->second);
    om.links.erase(it);
    return STATUS_SUCCESS;
}

std::shared_ptr<IDeviceNode> findDeviceLink(std::wstring const& name)
{
    auto& om = manager();
    std::lock_guard<std::mutex> lock(om.mutex);
    auto it = om.links.find(foldCase(name));
    // The caller gets its own shared_ptr, so the node stays alive even if deleteDeviceLink removes
    // the link during use.
    return it == om.links.end() ? nullptr : it->second;
}

void setImageLoadNotify(ImageLoadNotify notify)
{
    auto& om = manager();
    std::lock_guard<std::mutex> lock(om.mutex);
    om.imageNotify = notify;
}

namespace N_Handles {
ImageLoadNotify imageLoadNotify()
{
    auto& om = manager();
    std::lock_guard<std::mutex> lock(om.mutex);
    // The hook is returned by value, so the caller invokes it outside the table's lock.
    return om.imageNotify;
}
} // namespace N_Handles

DWORD errorFromStatus(NTSTATUS status)
{
    switch (status) {
    case STATUS_SUCCESS: return ERROR_SUCCESS;
    case STATUS_INVALID_DEVICE_REQUEST: return ERROR_INVALID_FUNCTION;
    case STATUS_NOT_IMPLEMENTED: return ERROR_INVALID_FUNCTION;
    case STATUS_NO_SUCH_DEVICE: return ERROR_FILE_NOT_FOUND;
    case STATUS_OBJECT_NAME_NOT_FOUND: return ERROR_FILE_NOT_FOUND;
    case STATUS_ACCESS_DENIED: return ERROR_ACCESS_DENIED;
    case STATUS_DELETE_PENDING: return ERROR_ACCESS_DENIED;
    case STATUS_INVALID_HANDLE: return ERROR_INVALID_HANDLE;
    case STATUS_OBJECT_TYPE_MISMATCH: return ERROR_INVALID_HANDLE;
    case STATUS_INSUFFICIENT_RESOURCES: return ERROR_NOT_ENOUGH_MEMORY;
    case STATUS_INVALID_DEVICE_STATE: return ERROR_BAD_COMMAND;
    case STATUS_NOT_SUPPORTED: return ERROR_NOT_SUPPORTED;
    case STATUS_INVALID_PARAMETER: return ERROR_INVALID_PARAMETER;
    case STATUS_IO_TIMEOUT: return ERROR_SEM_TIMEOUT;
    case STATUS_BUFFER_TOO_SMALL: return ERROR_INSUFFICIENT_BUFFER;
    case STATUS_OBJECT_NAME_COLLISION: return ERROR_ALREADY_EXISTS;
    case STATUS_CANCELLED: return ERROR_OPERATION_ABORTED;
    case STATUS_DEVICE_NOT_CONNECTED: return ERROR_DEVICE_NOT_CONNECTED;
    // Any status not listed becomes ERROR_GEN_FAILURE. Several statuses share one code; for
    // example, both STATUS_INVALID_HANDLE and STATUS_OBJECT_TYPE_MISMATCH give
    // ERROR_INVALID_HANDLE.
    default: return ERROR_GEN_FAILURE;
    }
}

} // namespace NS_Win32
