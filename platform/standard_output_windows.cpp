#include <windows.h>

#include <algorithm>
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

// Writes the waiting bytes, with the lock held; a console window leaves a
// UTF-8 sequence cut at the end waiting. False on a failed write (the bytes
// are dropped, as a stream drops them).
bool Drain() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  size_t done = 0;
  bool written = true;
  if (IsConsoleWindow(output)) {
    done = WriteToConsoleWindow(output, waiting, filled);
  } else {
    while (done < filled && written) {
      DWORD n = 0;
      written = WriteFile(output, waiting + done, static_cast<DWORD>(filled - done), &n, nullptr) &&
                n > 0;
      done += n;
    }
    if (!written) done = filled;
  }
  std::memmove(waiting, waiting + done, filled - done);
  filled -= done;
  return written;
}

}  // namespace

std::streamsize StandardOutput::xsputn(const char* bytes, std::streamsize count) {
  AcquireSRWLockExclusive(&lock);
  auto rest = static_cast<size_t>(count);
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
  return written ? count : 0;
}

int StandardOutput::sync() {
  AcquireSRWLockExclusive(&lock);
  bool written = Drain();
  ReleaseSRWLockExclusive(&lock);
  return written ? 0 : -1;
}

void WritePendingOutput() {
  // The lock stays taken: nothing more is written before the process ends.
  AcquireSRWLockExclusive(&lock);
  Drain();
}

}  // namespace qv
