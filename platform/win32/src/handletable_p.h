#pragma once

// The process's handle table, shared by the facade and the object manager.

#include <platformwin32/objectmanager.h>

namespace NS_Win32 {
namespace N_Handles {

// Enters the object with the access granted to the new handle; the table
// takes over the caller's reference.
HANDLE insert(TKernelObject* object, DWORD grantedAccess);
// Removes the handle and drops the table's reference; false when unknown.
bool close(HANDLE handle);
// The hook of setImageLoadNotify, or none.
ImageLoadNotify imageLoadNotify();

} // namespace N_Handles
} // namespace NS_Win32
