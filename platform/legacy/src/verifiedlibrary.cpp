/*
 * Loads a shared library only after checking a digest of bytes read into memory. readOnce reads
 * the file once into memory, capped at MaxImageSize. loadVerifiedLibrary hashes those bytes,
 * compares the hash with the expected digest, and on a match writes the same bytes into a sealed
 * memfd that dlopen then loads by its /proc/self/fd path. A registry keyed by digest keeps every
 * handle loaded, so one library is never loaded twice. The registry's lock is held from the lookup
 * through dlopen, so two threads asking for the same digest at once still load it once.
 */
#include <platformlegacy/verifiedlibrary.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace NS_Legacy {

namespace {

struct RRegistry
{
    std::mutex mutex;
    // Loaded images by digest; never unloaded.
    std::map<TDigest, void*> images;
};

RRegistry& registry()
{
    // A function-local static, so it is built on first use, and C++ makes that first construction
    // thread-safe.
    static RRegistry r;
    return r;
}

RLoadedLibrary refuse(ELoadStatus status, std::string reason)
{
    RLoadedLibrary result;
    result.status = status;
    result.reason = std::move(reason);
    return result;
}

// Reads the whole file once, bounded; false with a reason otherwise.
ELoadStatus readOnce(std::string const& path, std::vector<std::uint8_t>& bytes, std::string& reason)
{
    // O_CLOEXEC keeps the descriptor out of any program started meanwhile, and O_NOCTTY keeps a
    // terminal device from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = path + ": " + std::strerror(errno);
        return LOAD_UNREADABLE;
    }
    struct stat info
    {};
    // Directories, devices and pipes are refused: only a regular file has a size worth trusting as
    // the upper bound.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = path + ": not a regular file";
        return LOAD_UNREADABLE;
    }
    // The cap is 64 MiB; a larger file is refused before anything is allocated.
    if (std::uint64_t(info.st_size) > MaxImageSize) {
        ::close(fd);
        reason = path + ": larger than a library may be";
        return LOAD_TOO_LARGE;
    }
    bytes.resize(std::size_t(info.st_size));
    std::size_t done = 0;
    // The file may shrink or grow while it is read: what was read is what
    // counts, but never more than the size seen first.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file stops the loop, and so does a read error other than EINTR; what was read so
        // far is kept and must still match the digest.
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(done);
    return LOAD_OK;
}

bool writeAll(int fd, std::vector<std::uint8_t> const& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes or an error other than EINTR ends with false, and the caller reports
        // the errno.
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace

RLoadedLibrary loadVerifiedLibrary(std::string const& path, TDigest const& expected)
{
    if (path.empty() || path.front() != '/')
        return refuse(LOAD_NOT_ABSOLUTE, "not an absolute path: " + path);
    std::vector<std::uint8_t> bytes;
    std::string reason;
    const ELoadStatus read = readOnce(path, bytes, reason);
    if (read != LOAD_OK)
        return refuse(read, reason);
    if (sha256(bytes.data(), bytes.size()) != expected)
        return refuse(LOAD_DIGEST_MISMATCH, path + ": digest differs from the expected one");

    RRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A known digest returns the existing handle, even when it was asked for under another path;
    // nothing is read into the loader again.
    auto known = r.images.find(expected);
    if (known != r.images.end()) {
        RLoadedLibrary result;
        result.handle = known->second;
        result.status = LOAD_OK;
        return result;
    }
    // The checked bytes go into a sealed anonymous file: nobody can change
    // them between here and the loader.
    const int fd = ::memfd_create("legacy-library", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return refuse(LOAD_FAILED, std::string("memfd_create: ") + std::strerror(errno));
    // Once F_SEAL_WRITE is in place the contents can no longer be written, and F_SEAL_SEAL keeps
    // anyone from removing the seals again.
    if (!writeAll(fd, bytes) ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        return refuse(LOAD_FAILED, "sealing the library copy: " + why);
    }
    // The memfd has no path of its own, so dlopen opens it through this process's /proc entry for
    // the descriptor.
    const std::string image = "/proc/self/fd/" + std::to_string(fd);
    void* handle = ::dlopen(image.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlerror is read straight after dlopen, before close could change the error state.
    const char* error = handle ? nullptr : ::dlerror();
    ::close(fd);
    if (!handle)
        return refuse(LOAD_FAILED, error ? error : "dlopen failed");
    // Recorded only after a successful dlopen, and never dlclose'd, so the handle stays valid for
    // the life of the process.
    r.images.emplace(expected, handle);
    RLoadedLibrary result;
    result.handle = handle;
    result.status = LOAD_OK;
    return result;
}

void* resolveSymbol(void* handle, char const* name)
{
    if (!handle || !name)
        return nullptr;
    return ::dlsym(handle, name);
}

} // namespace NS_Legacy
