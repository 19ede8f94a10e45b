#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/interrupts.h"
#include "platform/standard_output.h"

namespace qv {
namespace {

// A run has one replacement in progress at a time; a few more slots cost
// little.
constexpr size_t kSlots = 8;
constexpr size_t kPathRoom = 4096;

// The flags lie together, apart from the paths: a run that notes no file,
// or one, touches one page of them rather than a page for each slot.
volatile sig_atomic_t used[kSlots];
char paths[kSlots][kPathRoom];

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

}  // namespace

void RemoveTemporaryFilesOnInterrupt() {
  for (int signal : kSignals) {
    struct sigaction old;
    // A signal ignored by whoever started the program stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    // The other interrupts wait while the handler runs; its own signal, raised
    // again, is let through.
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) {
      if (other != signal) sigaddset(&action.sa_mask, other);
    }
    sigaction(signal, &action, nullptr);
  }
}

bool CreateNotedTemporaryFile(const HostPathText& path, const std::function<bool()>& create) {
  sigset_t held, before;
  sigemptyset(&held);
  for (int signal : kSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &before);
  bool created = create();
  if (created && path.size() < kPathRoom && path.find('\0') == std::string::npos) {
    for (size_t slot = 0; slot < kSlots; ++slot) {
      if (used[slot]) continue;
      std::memcpy(paths[slot], path.c_str(), path.size() + 1);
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
    }
  }
}

}  // namespace qv
