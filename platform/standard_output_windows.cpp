#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/standard_output.h"
#include "platform/windows_console.h"

namespace qv {
namespace {

constexpr size_t kRoom = 4096;

// The console's control handler runs on a thread of its own, so the bytes
// are guarded by a lock.
SRWLOCK lock = SRWLOCK_INIT;
char waiting[kRoom];
size_t filled = 0;
int firstError = 0;

// The errno value that a failed write's system error stands for, as the
// POSIX host would meet it: a full disk, a pipe whose reader has gone (the
// reader of a pipe made by Windows, or of one made by the POSIX host that
// wine runs on), a handle that is none.
int ErrorNumber(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    default:
      return EIO;
  }
}

// Writes the waiting bytes, with the lock held; a console window leaves a
// UTF-8 sequence cut at the end waiting. False on a failed write (the bytes
// are dropped, as a stream drops them).
bool Drain() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  size_t done = 0;
  bool written = true;
  if (IsConsoleWindow(output)) {
    written = WriteToConsoleWindow(output, waiting, filled, done);
  } else {
    while (done < filled && written) {
      DWORD n = 0;
      written = WriteFile(output, waiting + done, static_cast<DWORD>(filled - done), &n, nullptr) &&
                n > 0;
      done += n;
    }
  }
  if (!written) {
    if (firstError == 0) firstError = ErrorNumber(GetLastError());
    done = filled;
  }
  std::memmove(waiting, waiting + done, filled - done);
  filled -= done;
  return written;
}

}  // namespace

bool StandardOutput::Put(std::string_view text) {
  AcquireSRWLockExclusive(&lock);
  const char* bytes = text.data();
  size_t rest = text.size();
  bool written = true;
  while (rest > 0) {
    if (filled == kRoom && !(written = Drain())) break;
    size_t piece = std::min(rest, kRoom - filled);
    std::memcpy(waiting + filled, bytes, piece);
    filled += piece;
    bytes += piece;
    rest -= piece;
  }
  ReleaseSRWLockExclusive(&lock);
  return written;
}

bool StandardOutput::Flush() {
  AcquireSRWLockExclusive(&lock);
  bool written = Drain();
  ReleaseSRWLockExclusive(&lock);
  return written;
}

int StandardOutputError() {
  AcquireSRWLockExclusive(&lock);
  int error = firstError;
  ReleaseSRWLockExclusive(&lock);
  return error;
}

void WriteStandardError(std::string_view text) {
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  while (!text.empty()) {
    DWORD n = 0;
    if (!WriteFile(errors, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) || n == 0) {
      return;
    }
    text.remove_prefix(n);
  }
}

void WritePendingOutput() {
  // The lock stays taken: nothing more is written before the process ends.
  AcquireSRWLockExclusive(&lock);
  Drain();
}

}  // namespace qv
