#pragma once

// Opening a file that must be a regular file of its own, as the files of a
// driver package must: a symbolic link is not followed (also not one put
// in the entry's place after it was listed or checked), so nothing from
// outside is read through it, and a FIFO or device is not waited on. Qt
// cannot open a file that way; the caller hands the descriptor to
// QFile::open(int, ...).

#include <platformwin32/platformwin32_global.h>

namespace NS_Win32 {

// What openRegularFile found.
enum class ERegularFile {
    Opened,       // a regular file, open for reading
    Missing,      // no such entry, or a folder on its way is missing
    SymbolicLink, // a symbolic link, left unfollowed
    NotRegular,   // a folder, FIFO, socket or device
    Unreadable,   // could not be opened for another reason (see `error`)
};

struct RRegularFile
{
    ERegularFile state = ERegularFile::Unreadable;
    // When opened: read-only and closed on exec; the caller closes it.
    int fd = -1;
    // The errno of a failed open (Missing, SymbolicLink, Unreadable).
    int error = 0;
    // When opened: the file's type and permission bits (st_mode).
    unsigned int mode = 0;
};

// `path` in the file system's encoding (QFile::encodeName).
PLATFORMWIN32_EXPORT RRegularFile openRegularFile(char const* path);

} // namespace NS_Win32
