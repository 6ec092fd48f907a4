/*
 * Implements the Win32 facade on top of the object manager and POSIX. CreateFileW resolves a
 * "\\.\<link>" name to a registered device node, wraps it in a file object, lets the node open it
 * and enters it in the handle table. DeviceIoControl, ReadFile and WriteFile look the handle up
 * with the access they need, hold a reference for the call and pass the request to the node.
 * Events live in the same handle table, and LoadLibraryW and GetProcAddress wrap dlopen and dlsym.
 * Each failure stores its error in the calling thread's slot before the call returns its failure
 * value.
 */
#include "handletable_p.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace NS_Win32 {

namespace {

// Each thread has its own slot, so one thread's failure never changes another thread's
// GetLastError.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// fail returns FALSE so that BOOL calls can return it directly. Calls that return a handle call it
// and then return their own failure value.
BOOL fail(DWORD error)
{
    t_lastError = error;
    return FALSE;
}

// Holds one reference to the object a handle names for the length of a call,
// so that a CloseHandle on another thread cannot pull it away.
template <typename T>
class TObjectRef
{
public:
    TObjectRef(HANDLE handle, DWORD access, EObjectType type)
    {
        TKernelObject* object = nullptr;
        m_status = referenceObjectByHandle(handle, access, type, &object);
        // On failure object stays null, m_object is null, and m_status keeps the reason for
        // error().
        m_object = static_cast<T*>(object);
    }
    ~TObjectRef()
    {
        if (m_object)
            m_object->dereference();
    }
    // A copy would drop the same reference twice in its destructor.
    TObjectRef(TObjectRef const&) = delete;
    TObjectRef& operator=(TObjectRef const&) = delete;

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    // The handle's failure as the error code Win32 reports for it.
    DWORD error() const { return m_status == STATUS_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE; }

private:
    T* m_object = nullptr;
    // This is read only through error(), when m_object is null. Any status other than access
    // denied, such as a wrong object type, reports ERROR_INVALID_HANDLE.
    NTSTATUS m_status;
};

// wchar_t holds UTF-32 here; file names go to the system as UTF-8.
std::string toUtf8(LPCWSTR text)
{
    std::string out;
    for (; *text; ++text) {
        const auto c = static_cast<std::uint32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Example: U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string programFolder()
{
    char path[4096];
    // readlink adds no terminator, so only the n bytes it returns are used. On failure the empty
    // result makes LoadLibraryW skip the program's folder.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return {};
    std::string exe(path, static_cast<size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

bool endsWithNoCase(std::string const& text, char const* suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    // Only the last n bytes are compared, ignoring ASCII case, so "Foo.DLL" matches ".dll".
    return strncasecmp(text.c_str() + text.size() - n, suffix, n) == 0;
}

} // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    static const wchar_t kDevicePrefix[] = L"\\\\.\\";
    const size_t prefixLength = sizeof(kDevicePrefix) / sizeof(wchar_t) - 1;
    if (!fileName) {
        fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring path(fileName);
    // A path that is only the prefix names no link and is rejected here too.
    if (path.compare(0, prefixLength, kDevicePrefix) != 0 || path.size() == prefixLength) {
        // Regular files are Qt's business, not this facade's.
        fail(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    // Only opening an existing device synchronously is accepted. shareMode and the security
    // attributes are ignored.
    if (creationDisposition != OPEN_EXISTING || flagsAndAttributes != 0 || templateFile) {
        fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // For "\\.\Foo" the link looked up is "Foo", matched without regard to case.
    auto node = findDeviceLink(path.substr(prefixLength));
    if (!node) {
        fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Only the read and write bits are kept, so a request for GENERIC_READ|SYNCHRONIZE grants just
    // GENERIC_READ. This new reference is the only one.
    auto* file = new TFileObject(std::move(node), desiredAccess & (GENERIC_READ | GENERIC_WRITE));
    const NTSTATUS status = file->node().openFile(*file);
    if (!NT_SUCCESS(status)) {
        // opened is still false, so this drop deletes the object without calling closeFile.
        file->dereference();
        fail(errorFromStatus(status));
        return INVALID_HANDLE_VALUE;
    }
    // opened is set before the handle is entered, so the last close will call closeFile. The
    // handle table takes over the object's reference.
    file->opened = true;
    return N_Handles::insert(file, file->grantedAccess());
}

BOOL CloseHandle(HANDLE object)
{
    // Closing an unknown handle, or closing one a second time, gives ERROR_INVALID_HANDLE.
    if (!N_Handles::close(object))
        return fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer,
                     DWORD outBufferSize, LPDWORD bytesReturned, LPOVERLAPPED overlapped)
{
    // bytesReturned is zeroed first, so it reads 0 after every early failure.
    if (bytesReturned)
        *bytesReturned = 0;
    if (overlapped || (inBufferSize && !inBuffer) || (outBufferSize && !outBuffer))
        return fail(ERROR_INVALID_PARAMETER);
    // The code's access bits name the rights the handle must have been
    // opened with.
    const DWORD codeAccess = (ioControlCode >> 14) & 3;
    // Example: CTL_CODE(0x22, 0x800, METHOD_BUFFERED, FILE_READ_ACCESS) = 0x226000, whose bits
    // 14–15 are 1, so GENERIC_READ is needed. FILE_ANY_ACCESS needs no right, and any file handle
    // passes.
    const DWORD needed =
        ((codeAccess & FILE_READ_ACCESS) ? GENERIC_READ : 0) | ((codeAccess & FILE_WRITE_ACCESS) ? GENERIC_WRITE : 0);
    TObjectRef<TFileObject> file(device, needed, EObjectType::File);
    if (!file.get())
        return fail(file.error());

    const DWORD method = ioControlCode & 3;
    ULONG information = 0;
    NTSTATUS status;
    // METHOD_NEITHER hands the caller's own pointers straight to the node.
    if (method == METHOD_NEITHER) {
        status = file->node().deviceControl(*file.get(), ioControlCode, inBuffer, inBufferSize, outBuffer,
                                            outBufferSize, &information);
    } else {
        // Buffered requests share one system buffer for input and output;
        // direct requests buffer only the input and lend the caller's output.
        const bool buffered = method == METHOD_BUFFERED;
        // Example: a buffered call with 16 bytes in and 512 out needs 512 bytes, which exceeds the
        // 256-byte stack buffer and uses the large one.
        const DWORD systemSize = buffered ? std::max(inBufferSize, outBufferSize) : inBufferSize;
        // A large system buffer is kept per thread: a receive thread drains
        // a ring of over 128 KiB many times a second, and a fresh one each
        // time would be mapped, faulted in and unmapped again. It is
        // cleared like a new one, so no call sees what an earlier one left.
        unsigned char small[256];
        thread_local std::vector<unsigned char> t_large;
        thread_local bool t_largeInUse = false;
        std::vector<unsigned char> nested;
        unsigned char* system = small;
        bool ownsLarge = false;
        if (systemSize > sizeof(small)) {
            // If the node's deviceControl calls DeviceIoControl again on this thread, t_large is
            // already in use, so the inner call gets its own vector. Only the outermost call owns
            // t_large and clears the flag.
            std::vector<unsigned char>& large = t_largeInUse ? nested : t_large;
            if (large.size() < systemSize)
                large.resize(systemSize);
            system = large.data();
            std::memset(system, 0, systemSize);
            ownsLarge = !t_largeInUse;
            t_largeInUse = true;
        }
        struct TRelease
        {
            bool owns;
            // The flag is cleared in a destructor, so it is reset on every way out of the block,
            // exceptions included.
            ~TRelease()
            {
                if (owns)
                    t_largeInUse = false;
            }
        } const release{ownsLarge};
        if (inBufferSize)
            std::memcpy(system, inBuffer, inBufferSize);
        // A buffered call with no output passes null for output; a direct call passes the caller's
        // output buffer itself.
        void* out = buffered ? (outBufferSize ? system : nullptr) : outBuffer;
        status = file->node().deviceControl(*file.get(), ioControlCode, inBufferSize ? system : nullptr, inBufferSize,
                                            out, outBufferSize, &information);
        // The copy back happens only on success and is capped at outBufferSize. If a node reports
        // 600 bytes against a 512-byte buffer, 512 are copied.
        if (buffered && NT_SUCCESS(status) && outBufferSize)
            std::memcpy(outBuffer, system, std::min<DWORD>(information, outBufferSize));
    }
    // The node's count is reported even when the call fails.
    if (bytesReturned)
        *bytesReturned = information;
    if (!NT_SUCCESS(status))
        return fail(errorFromStatus(status));
    return TRUE;
}

namespace {

// ReadFile and WriteFile: one synchronous request on a device file opened
// with the right access.
template <typename Call>
BOOL transferFile(HANDLE file, DWORD access, bool hasBuffer, DWORD length, LPDWORD transferred, LPOVERLAPPED overlapped,
                  Call call)
{
    if (transferred)
        *transferred = 0;
    // A zero length with a null buffer is allowed; hasBuffer is the pointer tested for null.
    if (overlapped || (length && !hasBuffer))
        return fail(ERROR_INVALID_PARAMETER);
    TObjectRef<TFileObject> object(file, access, EObjectType::File);
    if (!object.get())
        return fail(object.error());
    ULONG information = 0;
    // The held reference keeps the file alive through the node's read or write, even if another
    // thread closes the handle.
    const NTSTATUS status = call(*object.get(), &information);
    if (transferred)
        *transferred = information;
    if (!NT_SUCCESS(status))
        return fail(errorFromStatus(status));
    return TRUE;
}

} // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead, LPOVERLAPPED overlapped)
{
    return transferFile(file, GENERIC_READ, buffer, numberOfBytesToRead, numberOfBytesRead, overlapped,
                        [&](TFileObject& object, ULONG* information) {
                            // The lambda captures by reference, which holds because transferFile
                            // calls it before returning.
                            return object.node().read(object, buffer, numberOfBytesToRead, information);
                        });
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD numberOfBytesToWrite, LPDWORD numberOfBytesWritten,
               LPOVERLAPPED overlapped)
{
    return transferFile(file, GENERIC_WRITE, buffer, numberOfBytesToWrite, numberOfBytesWritten, overlapped,
                        [&](TFileObject& object, ULONG* information) {
                            return object.node().write(object, buffer, numberOfBytesToWrite, information);
                        });
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES eventAttributes, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    // EVENT_ALL_ACCESS includes EVENT_MODIFY_STATE and SYNCHRONIZE, so the handle can be set,
    // reset and waited on.
    const DWORD flags = (manualReset ? CREATE_EVENT_MANUAL_RESET : 0) | (initialState ? CREATE_EVENT_INITIAL_SET : 0);
    return CreateEventExW(eventAttributes, name, flags, EVENT_ALL_ACCESS);
}

HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES, LPCWSTR name, DWORD flags, DWORD desiredAccess)
{
    // Failure returns null, not INVALID_HANDLE_VALUE. Any flag bit other than the two known ones
    // is refused.
    if (name || (flags & ~(CREATE_EVENT_MANUAL_RESET | CREATE_EVENT_INITIAL_SET))) {
        fail(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto* event = new TEventObject(flags & CREATE_EVENT_MANUAL_RESET, flags & CREATE_EVENT_INITIAL_SET);
    // desiredAccess is stored as given. A handle created with SYNCHRONIZE alone can be waited on,
    // but SetEvent on it fails with ERROR_ACCESS_DENIED.
    return N_Handles::insert(event, desiredAccess);
}

BOOL SetEvent(HANDLE event)
{
    // A file handle passed here fails the type check and gives ERROR_INVALID_HANDLE.
    TObjectRef<TEventObject> object(event, EVENT_MODIFY_STATE, EObjectType::Event);
    if (!object.get())
        return fail(object.error());
    object->set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    TObjectRef<TEventObject> object(event, EVENT_MODIFY_STATE, EObjectType::Event);
    if (!object.get())
        return fail(object.error());
    object->reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    // Only event objects can be waited on; any other handle gives WAIT_FAILED with the error set.
    TObjectRef<TEventObject> object(handle, SYNCHRONIZE, EObjectType::Event);
    if (!object.get()) {
        fail(object.error());
        return WAIT_FAILED;
    }
    return object->wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    if (!fileName || !*fileName) {
        fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string name = toUtf8(fileName);
    void* image = nullptr;
    // A name that contains a folder is passed to dlopen as given. RTLD_NOW resolves every symbol
    // now, so an unresolved symbol fails the load here.
    if (name.find('/') != std::string::npos) {
        image = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    } else {
        if (endsWithNoCase(name, ".dll"))
            name.resize(name.size() - 4);
        std::vector<std::string> candidates;
        // Example: "Foo.dll" becomes "Foo" and tries libFoo.so then Foo.so; "foo.so.1" keeps its
        // dot and is tried as is.
        if (name.find('.') == std::string::npos) {
            candidates.push_back("lib" + name + ".so");
            candidates.push_back(name + ".so");
        } else {
            candidates.push_back(name);
        }
        const std::string folder = programFolder();
        for (auto const& candidate : candidates) {
            // Each candidate is tried beside the program first, then through dlopen's own search,
            // before the next candidate is tried.
            if (!folder.empty() && (image = dlopen((folder + '/' + candidate).c_str(), RTLD_NOW | RTLD_LOCAL)))
                break;
            if ((image = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)))
                break;
        }
    }
    if (!image) {
        fail(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The hook runs after each successful load and is called outside the table's lock.
    if (ImageLoadNotify notify = N_Handles::imageLoadNotify())
        notify();
    return static_cast<HMODULE>(image);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    if (!module || !procName) {
        fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // module is the handle dlopen returned, so dlsym looks the name up in that library.
    void* symbol = dlsym(module, procName);
    if (!symbol) {
        fail(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

} // namespace NS_Win32
