// A real signal to a real process: SIGINT, SIGTERM and SIGHUP remove the
// temporary file of the replacement in progress, leave the target and every
// other file as they were, and end the process by the signal, so that a shell
// sees 128 + its number.
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/support/test_support.h"

namespace qv {
namespace {

using testing::ListDirectory;

// Waits until the directory holds `count` names.
bool WaitForNames(const std::string& directory, size_t count) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ListDirectory(directory).size() < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(Interrupts, RemoveTheTemporaryFileAndEndTheProcessByTheSignal) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    testing::TempDir dir;
    testing::WriteFile(dir / "INIT.TMP", "old");
    // A file of the user's at the first temporary name: not the run's own.
    testing::WriteFile(dir / "INIT.TMP.QVNEW", "the user's");
    int pid = testing::StartExecutable(QV_INTERRUPT_PROBE, {"INIT.TMP"}, dir.path());
    bool started = WaitForNames(dir.path(), 3);
    EXPECT_EQ(ListDirectory(dir.path()),
              (std::vector<std::string>{"INIT.TMP", "INIT.TMP.1.QVNEW", "INIT.TMP.QVNEW"}));
    kill(pid, signal);
    EXPECT_EQ(testing::WaitForExit(pid), 128 + signal);
    ASSERT_TRUE(started);
    EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"INIT.TMP", "INIT.TMP.QVNEW"}));
    EXPECT_EQ(testing::ReadFile(dir / "INIT.TMP"), "old");
    EXPECT_EQ(testing::ReadFile(dir / "INIT.TMP.QVNEW"), "the user's");
  }
}

}  // namespace
}  // namespace qv
