/*
 * Opens a path read-only, without following a final symbolic link and without blocking, then
 * confirms on the descriptor that it is a regular file.
 */
#include <platformwin32/regularfile.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NS_Win32 {

RRegularFile openRegularFile(char const* path)
{
    RRegularFile result;
    // O_NONBLOCK: opening a FIFO without a writer would wait for one.
    result.fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (result.fd < 0) {
        result.error = errno;
        // O_NOFOLLOW reports a link as the last component with ELOOP. Any other errno leaves the
        // default Unreadable.
        if (result.error == ENOENT || result.error == ENOTDIR)
            result.state = ERegularFile::Missing;
        else if (result.error == ELOOP)
            result.state = ERegularFile::SymbolicLink;
        return result;
    }
    struct stat status;
    // The type is checked on the open descriptor rather than the path, so the entry cannot be
    // swapped after the check.
    if (::fstat(result.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(result.fd);
        result.fd = -1;
        result.state = ERegularFile::NotRegular;
        return result;
    }
    result.mode = status.st_mode;
    result.state = ERegularFile::Opened;
    return result;
}

} // namespace NS_Win32
