// The file system of the host this build runs on: WindowsFileSystem on
// Windows, PosixFileSystem elsewhere. HostMain uses it, and so do tests that
// work on real files whatever the host.
#pragma once

#ifdef _WIN32
#include "platform/windows_file_system.h"
#else
#include "platform/posix_file_system.h"
#endif

namespace qv {

#ifdef _WIN32
using NativeFileSystem = WindowsFileSystem;
#else
using NativeFileSystem = PosixFileSystem;
#endif

}  // namespace qv
