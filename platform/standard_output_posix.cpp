#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/standard_output.h"

namespace qv {
namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;
constexpr size_t kRoom = 4096;

// The signal handler reads what the program writes, so the state is lock-free
// atomics, which a handler may read, and the bytes are published only after
// they are in place. The handler writes the bytes from `claimed` to `filled`:
// those before `claimed` are written or being written.
char waiting[kRoom];
std::atomic<size_t> filled{0};
std::atomic<size_t> claimed{0};
static_assert(std::atomic<size_t>::is_always_lock_free);
int firstError = 0;

// Writes `size` bytes to the descriptor `fd`; false when it takes no more.
bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes every waiting byte and empties the buffer; false on a failed write
// (the bytes are dropped, as a stream drops them).
bool Drain() {
  size_t to = filled;
  bool written = true;
  for (size_t done = 0; done < to && written;) {
    // An interrupt during the write takes these bytes as written: a write
    // cut short by it is then the only way to lose some, never to show them
    // twice.
    claimed = to;
    ssize_t n = write(kStandardOutput, waiting + done, to - done);
    if (n > 0) done += static_cast<size_t>(n);
    written = n > 0 || (n < 0 && errno == EINTR);
    if (!written && firstError == 0) firstError = n < 0 ? errno : EIO;
    claimed = done;
  }
  filled = 0;
  claimed = 0;
  return written;
}

}  // namespace

bool StandardOutput::Put(std::string_view text) {
  const char* bytes = text.data();
  size_t rest = text.size();
  while (rest > 0) {
    if (filled == kRoom && !Drain()) return false;
    size_t at = filled;
    size_t piece = std::min(rest, kRoom - at);
    std::memcpy(waiting + at, bytes, piece);
    filled = at + piece;
    bytes += piece;
    rest -= piece;
  }
  return true;
}

bool StandardOutput::Flush() { return Drain(); }

int StandardOutputError() { return firstError; }

void WriteStandardError(std::string_view text) {
  WriteAll(kStandardError, text.data(), text.size());
}

void WritePendingOutput() {
  int saved = errno;
  size_t from = claimed;
  size_t to = filled;
  if (from < to) WriteAll(kStandardOutput, waiting + from, to - from);
  errno = saved;
}

}  // namespace qv
