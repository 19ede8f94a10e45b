// Interrupts that end a run: SIGINT, SIGTERM, SIGHUP and SIGPIPE (a reader of
// the console output that has gone, as `| head` leaves it) on POSIX, Ctrl-C,
// Ctrl-Break and the closing of the console window on Windows. Before the
// program ends as the interrupt demands (on POSIX by the signal's default
// action, so that a shell sees 130 for SIGINT, 141 for SIGPIPE and 143 for
// SIGTERM), the temporary files of the replacements in progress are removed,
// so that an interrupted run leaves its old files and nothing else. The
// host's file system notes each temporary file it creates and forgets it when
// it is renamed or deleted; the table is fixed, so that the handler needs no
// memory and calls only what a signal handler may call.
#pragma once

#include <functional>
#include <string>

namespace qv {

#ifdef _WIN32
using HostPathText = std::wstring;
#else
using HostPathText = std::string;
#endif

// Installs the handlers; HostMain calls it once.
void RemoveTemporaryFilesOnInterrupt();

// Runs `create`, which makes a temporary file at `path` and answers whether
// it did, with interrupts held, and notes the path when it did, so that no
// interrupt finds the file made but not noted. A path with a NUL in it, or a
// full table, is not noted (an interrupt then leaves that file).
bool CreateNotedTemporaryFile(const HostPathText& path, const std::function<bool()>& create);
// Forgets a noted path (after its rename, or its deletion whether done or
// not); no-op for others.
void ForgetTemporaryFile(const HostPathText& path);

}  // namespace qv
