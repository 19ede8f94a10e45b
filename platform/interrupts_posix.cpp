#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/interrupts.h"
#include "platform/standard_output.h"

namespace qv {
namespace {

// A run has a few replacements in progress at a time (QVSPLIT three, the
// state files and RACE.NM); a few more slots cost little.
constexpr size_t kSlots = 8;

// Each noted path is a copy on the heap, made before its flag is set and
// freed after it is cleared, outside the handler: the table takes a few
// bytes of one page, where room for a whole path in each slot took a page
// for each file noted.
volatile sig_atomic_t used[kSlots];
char* paths[kSlots];

// SIGPIPE comes at a write to the console whose reader has gone; ignored, that
// write fails instead (StandardOutputError).
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void OnInterrupt(int signal) {
  for (size_t slot = 0; slot < kSlots; ++slot) {
    if (used[slot]) unlink(paths[slot]);
  }
  // Last, since it may wait for a reader of the output: the line still open.
  // After SIGPIPE this write raises the signal again, which now ends the
  // program.
  WritePendingOutput();
  // SA_RESETHAND has put the default action back, and SA_NODEFER lets the
  // signal through at once: the program ends as the signal demands.
  raise(signal);
}

// Holds the interrupt signals back until the mask in `before` is set again.
void HoldInterrupts(sigset_t& before) {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &before);
}

}  // namespace

void RemoveTemporaryFilesOnInterrupt() {
  // Each handler goes in with one call that also gives the action before
  // it; one that finds its signal ignored by whoever started the program
  // puts that back, so the signal stays ignored. The signals wait meanwhile,
  // and one that came while its signal was ignored is dropped as it would
  // have been.
  sigset_t before;
  HoldInterrupts(before);
  for (int signal : kSignals) {
    struct sigaction action, old;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    // The other interrupts wait while the handler runs; its own signal, raised
    // again, is let through.
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) {
      if (other != signal) sigaddset(&action.sa_mask, other);
    }
    if (sigaction(signal, &action, &old) == 0 && old.sa_handler == SIG_IGN) {
      sigaction(signal, &old, nullptr);
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool CreateNotedTemporaryFile(const HostPathText& path, const std::function<bool()>& create) {
  // The copy is made first, so that nothing fails while the interrupts are
  // held.
  std::unique_ptr<char[]> copy;
  if (path.find('\0') == std::string::npos) {
    copy = std::make_unique_for_overwrite<char[]>(path.size() + 1);
    std::memcpy(copy.get(), path.c_str(), path.size() + 1);
  }
  sigset_t before;
  HoldInterrupts(before);
  bool created = create();
  if (created && copy) {
    for (size_t slot = 0; slot < kSlots; ++slot) {
      if (used[slot]) continue;
      paths[slot] = copy.release();
      std::atomic_signal_fence(std::memory_order_seq_cst);
      used[slot] = 1;
      break;
    }
  }
  // An interrupt that came meanwhile is handled now, with the path noted.
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return created;
}

void ForgetTemporaryFile(const HostPathText& path) {
  for (size_t slot = 0; slot < kSlots; ++slot) {
    if (used[slot] && path == paths[slot]) {
      used[slot] = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      delete[] std::exchange(paths[slot], nullptr);
    }
  }
}

}  // namespace qv
