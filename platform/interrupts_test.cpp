// A real signal to a real process: SIGINT, SIGTERM, SIGHUP and SIGPIPE remove
// the temporary file of the replacement in progress, leave the target and
// every other file as they were, write the console line still open, and end
// the process by the signal, so that a shell sees 128 + its number.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/test_support.h"

namespace qv {
namespace {

using testing::ListDirectory;

// Waits until `done` holds, 20 seconds at most; whether it does.
bool WaitUntil(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits until the directory holds `count` names.
bool WaitForNames(const std::string& directory, size_t count) {
  return WaitUntil([&] { return ListDirectory(directory).size() >= count; });
}

TEST(Interrupts, RemoveTheTemporaryFileAndEndTheProcessByTheSignal) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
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

// The probe's console: a complete line, then one still open.
constexpr std::string_view kProbeLine = "replacing INIT.TMP\n";
constexpr std::string_view kProbeOpenLine = "waiting";

// Starts the probe on INIT.TMP with its output in a pipe, and waits for its
// complete line, which must come while the probe still runs, and for its
// temporary file, which it makes after its open line.
int StartProbe(const testing::TempDir& dir, int& output, std::vector<std::string> args = {},
               std::vector<int> ignored = {}) {
  args.insert(args.begin(), "INIT.TMP");
  int pid = testing::StartExecutable(QV_INTERRUPT_PROBE, args, dir.path(),
                                     {.output = &output, .ignored = std::move(ignored)});
  EXPECT_EQ(testing::ReadUntil(output, kProbeLine), kProbeLine);
  EXPECT_TRUE(WaitUntil([&] { return testing::FileExistsOnDisk(dir / "INIT.TMP.QVNEW"); }));
  return pid;
}

TEST(Interrupts, TheConsoleShowsEachLineWhenMadeAndTheOpenLineAtTheSignal) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    testing::TempDir dir;
    int output = -1;
    int pid = StartProbe(dir, output);
    kill(pid, signal);
    EXPECT_EQ(testing::ReadUntil(output, ""), kProbeOpenLine);
    close(output);
    EXPECT_EQ(testing::WaitForExit(pid), 128 + signal);
  }
}

// Thirty replacements of as many files end in turn committed, abandoned, and
// abandoned after their temporary file vanished, ten times each, more than
// the table has slots: the replacement of INIT.TMP after them is still noted.
TEST(Interrupts, AReplacementThatEndsGivesItsSlotBack) {
  testing::TempDir dir;
  testing::WriteFile(dir / "INIT.TMP", "old");
  int output = -1;
  int pid = StartProbe(dir, output, {"30", "CONTRL"});
  kill(pid, SIGINT);
  EXPECT_EQ(testing::ReadUntil(output, ""), kProbeOpenLine);
  close(output);
  EXPECT_EQ(testing::WaitForExit(pid), 128 + SIGINT);
  std::vector<std::string> left = {"INIT.TMP"};
  for (int i = 0; i < 30; i += 3) {
    std::string name = "CONTRL" + std::to_string(i);
    EXPECT_EQ(testing::ReadFile(dir / name), "replacement " + std::to_string(i));
    left.push_back(name);
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(ListDirectory(dir.path()), left);
  EXPECT_EQ(testing::ReadFile(dir / "INIT.TMP"), "old");
}

// SIGINT in a background job and SIGHUP under nohup come ignored; the program
// runs on through them, and SIGTERM still ends it cleanly. Of signals pending
// together the lower number comes first, so the ignored one is seen first.
TEST(Interrupts, ASignalIgnoredAtTheStartStaysIgnored) {
  for (int signal : {SIGHUP, SIGINT}) {
    testing::TempDir dir;
    int output = -1;
    int pid = StartProbe(dir, output, {}, {signal});
    kill(pid, signal);
    kill(pid, SIGTERM);
    EXPECT_EQ(testing::ReadUntil(output, ""), kProbeOpenLine);
    close(output);
    EXPECT_EQ(testing::WaitForExit(pid), 128 + SIGTERM) << "signal " << signal;
    EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{}));
  }
}

}  // namespace
}  // namespace qv
