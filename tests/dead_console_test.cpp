// The five programs with a console that takes no byte: standard output to a
// pipe whose reader has gone, or to a full device. With SIGPIPE at its default
// action, the first write ends the program by the signal, as an interrupt
// there would (QVENROL writes its first line after its work, the others
// before they touch a file). Where the write fails instead (SIGPIPE ignored,
// a full device, Windows), the program does its whole work as with a
// console, then says on standard error that its output could not be written
// and ends with exit code 1.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cleaner/fixture/game_fixture.h"
#include "glossary/fixture/resource_fixture.h"
#include "merger/fixture/chart_builder.h"
#include "tests/support/test_support.h"
#include "unpacker/fixture/result_file_builder.h"

namespace qv {
namespace {

using testing::DeadOutput;
using testing::RunResult;
using testing::TempDir;

struct ProgramCase {
  std::string program;
  std::vector<std::string> args;
  std::string input;
  std::function<void(const TempDir& dir)> setUp;
  bool firstLineAfterTheWork = false;
};

// Each program on a small game of its own, doing work that changes files.
std::vector<ProgramCase> Cases() {
  return {
      {"qvsplit",
       {},
       "",
       [](const TempDir& dir) {
         testing::WriteFile(dir / "PLAYER1.RST",
                            result_fixture::Build(result_fixture::SampleResult()).bytes);
         testing::WriteFile(dir / "PLAYER2.RST",
                            result_fixture::Build(result_fixture::SampleResult(true)).bytes);
       }},
      {"qvfuse",
       {".", "1"},
       "",
       [](const TempDir& dir) {
         testing::WriteFile(dir / "chart1.qv", chart_fixture::SmallChart(1));
         testing::WriteFile(dir / "chart2.qv", chart_fixture::SmallChart(2));
         testing::WriteFile(dir / "chart.qv", "the old merged file");
       }},
      {"qvtopics",
       {},
       "a\n",
       [](const TempDir& dir) {
         testing::WriteFile(dir / "QV.RES", resource_fixture::SampleHelpFile());
       }},
      {"qvenrol",
       {"extra.res"},
       "",
       [](const TempDir& dir) {
         // QVENROL writes qv-res.cfg beside its own program file.
         std::filesystem::copy_file(testing::ProgramPath("qvenrol"),
                                    testing::HostPath(dir / "qvenrol"));
         testing::WriteFile(dir / "extra.res", resource_fixture::SampleExtraFile());
       },
       true},
      {"qvclean",
       {"3"},
       "",
       [](const TempDir& dir) { cleaner_fixture::WriteFullGame(dir.path()); }},
  };
}

std::string Executable(const ProgramCase& c, const TempDir& dir) {
  return c.program == "qvenrol" ? dir / "qvenrol" : testing::ProgramPath(c.program);
}

// Every file of the directory by name, with its bytes, but the copy of a
// program.
std::map<std::string, std::string> Files(const TempDir& dir) {
  std::map<std::string, std::string> files = cleaner_fixture::Snapshot(dir.path());
  files.erase("qvenrol");
  return files;
}

void ExpectSameFiles(const std::map<std::string, std::string>& expected,
                     const std::map<std::string, std::string>& actual) {
  auto names = [](const std::map<std::string, std::string>& files) {
    std::vector<std::string> all;
    for (const auto& [name, bytes] : files) all.push_back(name);
    return all;
  };
  EXPECT_EQ(names(expected), names(actual));
  for (const auto& [name, bytes] : expected) {
    auto found = actual.find(name);
    if (found != actual.end()) {
      EXPECT_TRUE(testing::SameBytes(bytes, found->second)) << name;
    }
  }
}

// Every file of the directory after a run of `c` with a console that works.
std::map<std::string, std::string> FilesAfterARunWithAConsole(const ProgramCase& c) {
  TempDir dir;
  c.setUp(dir);
  RunResult run = testing::RunExecutable(Executable(c, dir), c.args, dir.path(), c.input);
  EXPECT_EQ(run.errors, "");
  return Files(dir);
}

struct OutputCase {
  DeadOutput output;
  const char* name;
  const char* reason;  // the error's text in the line on standard error
};

TEST(DeadConsole, AWriteThatFailsEndsWithItsLineOnStandardErrorAndStatusOneAfterTheWork) {
  const OutputCase outputs[] = {
#ifdef _WIN32
      {DeadOutput::kClosedPipe, "a pipe without a reader", "Broken pipe"},
#else
      {DeadOutput::kClosedPipeSignalIgnored, "a pipe without a reader, SIGPIPE ignored",
       "Broken pipe"},
      {DeadOutput::kFullDevice, "/dev/full", "No space left on device"},
#endif
  };
  for (const ProgramCase& c : Cases()) {
    const std::map<std::string, std::string> wanted = FilesAfterARunWithAConsole(c);
    for (const OutputCase& o : outputs) {
      SCOPED_TRACE(c.program + " to " + o.name);
      TempDir dir;
      c.setUp(dir);
      RunResult run =
          testing::RunWithDeadOutput(Executable(c, dir), c.args, dir.path(), o.output, c.input);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.errors, c.program + ": standard output: " + o.reason + "\n");
      ExpectSameFiles(wanted, Files(dir));
    }
  }
}

TEST(DeadConsole, SigpipeAtTheFirstWriteEndsTheProgramByTheSignal) {
  QV_SKIP_UNLESS_POSIX("signals");
#ifndef _WIN32
  for (const ProgramCase& c : Cases()) {
    SCOPED_TRACE(c.program);
    TempDir dir;
    c.setUp(dir);
    const std::map<std::string, std::string> wanted =
        c.firstLineAfterTheWork ? FilesAfterARunWithAConsole(c) : Files(dir);
    RunResult run = testing::RunWithDeadOutput(Executable(c, dir), c.args, dir.path(),
                                               DeadOutput::kClosedPipe, c.input);
    EXPECT_EQ(run.exitCode, 128 + SIGPIPE);
    EXPECT_EQ(run.errors, "");
    ExpectSameFiles(wanted, Files(dir));
  }
#endif
}

}  // namespace
}  // namespace qv
