#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/standard_output.h"

namespace qv {
namespace {

constexpr int kStandardOutput = 1;
constexpr size_t kRoom = 4096;

// The signal handler reads what the program writes, so the state is lock-free
// atomics, which a handler may read, and the bytes are published only after
// they are in place. The handler writes the bytes from `claimed` to `filled`:
// those before `claimed` are written or being written.
char waiting[kRoom];
std::atomic<size_t> filled{0};
std::atomic<size_t> claimed{0};
static_assert(std::atomic<size_t>::is_always_lock_free);

// Writes bytes `from` to `to` of the buffer; false when standard output takes
// no more.
bool WriteRange(size_t from, size_t to) {
  while (from < to) {
    ssize_t n = write(kStandardOutput, waiting + from, to - from);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    from += static_cast<size_t>(n);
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
    claimed = done;
  }
  filled = 0;
  claimed = 0;
  return written;
}

}  // namespace

std::streamsize StandardOutput::xsputn(const char* bytes, std::streamsize count) {
  auto rest = static_cast<size_t>(count);
  while (rest > 0) {
    if (filled == kRoom && !Drain()) return 0;
    size_t at = filled;
    size_t piece = std::min(rest, kRoom - at);
    std::memcpy(waiting + at, bytes, piece);
    filled = at + piece;
    bytes += piece;
    rest -= piece;
  }
  return count;
}

int StandardOutput::sync() { return Drain() ? 0 : -1; }

void WritePendingOutput() {
  int saved = errno;
  WriteRange(claimed, filled);
  errno = saved;
}

}  // namespace qv
