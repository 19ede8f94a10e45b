// The real programs with faults from the operating system: open, read,
// write, fsync, close, rename and unlink fail with real error numbers, through
// libfiu and a small preload library that fails only calls on the files of
// the game (never the console's), the k-th of them or every one. Each run
// ends with the program's own message and exit code, as the run without
// faults does or with a reported failure; every state file is old or new, a
// result file goes only with all its data, no temporary file stays. And the
// DOS code that each error number maps to in the host layer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cleaner/fixture/game_fixture.h"
#include "glossary/fixture/resource_fixture.h"
#include "glossary/resource_config.h"
#include "merger/fixture/chart_builder.h"
#include "tests/support/test_support.h"
#include "unpacker/fixture/result_file_builder.h"

namespace qv {
namespace {

#ifdef QV_FIU_SKIP_REASON

TEST(OperatingSystemFaults, NeedLibfiu) {
  GTEST_SKIP() << QV_FIU_SKIP_REASON ": the runs with faults from the operating system are skipped";
}

#else

using testing::RunResult;
using testing::TempDir;
using Files = std::map<std::string, std::string>;

// The dynamically linked twin of a program, whose C library calls the
// preloaded library can fail.
std::string ProgramPath(const std::string& program) {
  return std::string(QV_FIU_BIN_DIR) + "/" + program;
}

struct Fault {
  std::string call;
  int error;
  long nth;
  bool fromThenOn;
};

struct FaultRun {
  RunResult result;
  long calls = 0;     // calls of the kind on the game's files
  long failures = 0;  // of them failed
};

// Runs `program` in `directory` with the calls of `fault` on files below
// `match` failing.
FaultRun RunWithFault(const std::string& program, const std::vector<std::string>& args,
                      const std::string& directory, const std::string& match, const Fault& fault,
                      const std::string& report, const std::string& input = "") {
  std::remove(report.c_str());
  std::vector<std::string> environment = {
      std::string("LD_PRELOAD=") + QV_FIU_PRELOAD,
      "QV_FIU_CALL=" + fault.call,
      "QV_FIU_ERRNO=" + std::to_string(fault.error),
      "QV_FIU_NTH=" + std::to_string(fault.nth),
      std::string("QV_FIU_ON=") + (fault.fromThenOn ? "on" : "once"),
      "QV_FIU_MATCH=" + match,
      "QV_FIU_REPORT=" + report};
  FaultRun run;
  run.result = testing::RunExecutable(program, args, directory, input, environment);
  if (auto counts = testing::ReadFile(report)) {
    std::sscanf(counts->c_str(), "%ld %ld", &run.calls, &run.failures);
  }
  return run;
}

Files Snapshot(const std::string& directory) {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::string name = std::filesystem::relative(entry.path(), directory).string();
    files[name] = *testing::ReadFile(entry.path().string());
  }
  return files;
}

void Fill(const std::string& directory, const Files& files) {
  for (const auto& [name, bytes] : files) {
    std::filesystem::path path = std::filesystem::path(directory) / name;
    std::filesystem::create_directories(path.parent_path());
    testing::WriteFile(path.string(), bytes);
  }
}

// One program's job on a game directory, and what it may end with.
struct Job {
  std::string program;
  std::vector<std::string> args;
  Files files;  // below the run's directory; the game's files below "game/"
  std::string input;
  std::vector<int> exitCodes;
  std::vector<std::string> failureMessages;
  std::vector<std::string> stateFiles;  // each old or new, never anything else
  bool keepsResultFilesWithTheirData = false;
  // Files the run may leave as far as it got when it reports a failure.
  std::vector<std::string> partialFiles;
  std::string executable;   // when not the built program itself (a link to it)
  bool workInGame = false;  // run in "game/" rather than above it
};

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& n : names) {
    if (n == name) return true;
  }
  return false;
}

// QVSPLIT run again without faults in `directory` repairs what the run with
// faults left: every file below `root` but the state files and temporary
// files that could not be deleted becomes as the run without faults left it.
void ExpectRepairedByARunWithoutFaults(const Job& job, const std::string& executable,
                                       const std::string& directory, const std::string& root,
                                       const Files& faultFree) {
  RunResult again = testing::RunExecutable(executable, job.args, directory, job.input);
  EXPECT_EQ(again.exitCode, 0) << again.output;
  testing::ExpectRepaired(Snapshot(root), faultFree, job.stateFiles, again.output);
}

// The calls of the kind `call` fail one at a time, then all of them, with
// each of the error numbers `errors`.
void SweepJob(const Job& job, const std::string& call, const std::vector<int>& errors) {
  TempDir scratch;
  const std::string report = scratch / "report";
  auto prepare = [&](TempDir& dir) {
    Fill(dir.path(), job.files);
    if (!job.executable.empty()) {
      std::filesystem::create_symlink(ProgramPath(job.program), dir / job.executable);
    }
  };
  auto where = [&](TempDir& dir) { return job.workInGame ? dir / "game" : dir.path(); };
  auto executable = [&](TempDir& dir) {
    return job.executable.empty() ? ProgramPath(job.program) : dir / job.executable;
  };
  TempDir clean;
  prepare(clean);
  RunResult faultFree =
      testing::RunExecutable(executable(clean), job.args, where(clean), job.input);
  ASSERT_EQ(faultFree.exitCode, 0) << faultFree.output;
  const Files before = job.files;
  Files after = Snapshot(clean.path());
  int runs = 0;
  int faulted = 0;  // runs in which calls failed
  for (int error : errors) {
    for (long nth = 1;; ++nth) {
      for (bool fromThenOn : {false, true}) {
        if (fromThenOn && nth > 1) continue;  // every call, once per kind
        TempDir dir;
        prepare(dir);
        Fault fault{call, error, nth, fromThenOn};
        FaultRun run = RunWithFault(executable(dir), job.args, where(dir), dir / "game/", fault,
                                    report, job.input);
        ++runs;
        if (run.failures > 0) ++faulted;
        SCOPED_TRACE(job.program + ": " + call + " fails with errno " + std::to_string(error) +
                     " at call " + std::to_string(nth) + (fromThenOn ? " and on" : "") + "\n" +
                     run.result.output + run.result.errors);
        bool allowed = false;
        for (int code : job.exitCodes) allowed |= run.result.exitCode == code;
        EXPECT_TRUE(allowed) << "exit code " << run.result.exitCode << run.result.errors;
        Files now = Snapshot(dir.path());
        if (run.result.output == faultFree.output) {
          EXPECT_EQ(now, after) << "the run reports success, but its files differ";
        } else {
          bool reported = false;
          for (const auto& message : job.failureMessages) {
            reported |= run.result.output.find(message) != std::string::npos;
          }
          EXPECT_TRUE(reported) << "a failure the run does not report";
        }
        for (const auto& name : job.stateFiles) {
          auto old = before.find(name);
          auto made = after.find(name);
          auto is = now.find(name);
          bool isOld =
              old == before.end() ? is == now.end() : is != now.end() && is->second == old->second;
          bool isNew =
              made == after.end() ? is == now.end() : is != now.end() && is->second == made->second;
          EXPECT_TRUE(isOld || isNew) << name << " is neither old nor new";
        }
        for (const auto& [name, bytes] : now) {
          // A temporary file may stay only when deleting it failed.
          if (call != "unlink") {
            EXPECT_EQ(name.find(".QVNEW"), std::string::npos) << name;
          }
          if (Contains(job.stateFiles, name) || Contains(job.partialFiles, name) ||
              name.find(".QVNEW") != std::string::npos || job.keepsResultFilesWithTheirData) {
            continue;  // the last: QVSPLIT's data files, checked below
          }
          auto old = before.find(name);
          auto made = after.find(name);
          bool isOld = old != before.end() && old->second == bytes;
          bool isNew = made != after.end() && made->second == bytes;
          EXPECT_TRUE(isOld || isNew) << name << " is neither as before nor as without faults";
        }
        if (job.keepsResultFilesWithTheirData) {
          testing::ExpectOnlyTheStoppedPlayersDataCut(before, after, now, run.result.output,
                                                      job.stateFiles);
          ExpectRepairedByARunWithoutFaults(job, executable(dir), where(dir), dir.path(), after);
          for (const auto& [name, bytes] : before) {
            if (!name.ends_with(".RST") || now.count(name)) continue;
            for (const auto& [file, expected] : after) {
              if (testing::PlayerOfFile(file) != testing::PlayerOfFile(name)) continue;
              EXPECT_TRUE(now.count(file) && now[file] == expected)
                  << name << " erased, but " << file << " is not as written in full";
            }
          }
        }
        if (fromThenOn) continue;
        if (run.failures == 0) goto next;  // every call of the kind was failed once
      }
    }
  next:;
  }
  // Every job opens the game's files: a sweep of the opens where none failed
  // had faults that never reached the program.
  if (call == "open") {
    EXPECT_GT(faulted, 0) << "no call of the program was failed";
  }
  ::testing::Test::RecordProperty("runs", runs);
  std::printf("%s, %s: %d runs, %d with failed calls\n", job.program.c_str(), call.c_str(), runs,
              faulted);
}

const std::map<std::string, std::vector<int> > kErrors = {
    {"open", {EIO, EACCES, ENOTDIR, ELOOP}},
    {"read", {EIO}},
    {"write", {EIO, ENOSPC, EDQUOT}},
    {"fsync", {EIO, EROFS}},
    {"close", {EIO, EDQUOT}},
    {"rename", {EXDEV, EPERM}},
    {"unlink", {EACCES, EPERM, ENAMETOOLONG}}};

std::string WinplanResult() {
  auto contents = result_fixture::SampleResult(true);
  contents.ufos.assign(2, result_fixture::Ufo(4));
  contents.targetSignature = "1120";
  contents.additionalTargets.assign(3, result_fixture::Target(7));
  return result_fixture::Build(contents).bytes;
}

// Each program's sweep is one test per kind of call, so that a test run on
// many cores shares the sweeps out among them.
class OperatingSystemFaultsOf : public ::testing::TestWithParam<std::string> {
 protected:
  void Sweep(const Job& job) { SweepJob(job, GetParam(), kErrors.at(GetParam())); }
};

std::vector<std::string> KindsOfCall() {
  std::vector<std::string> kinds;
  for (const auto& [call, errors] : kErrors) kinds.push_back(call);
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(Calls, OperatingSystemFaultsOf, ::testing::ValuesIn(KindsOfCall()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

TEST_P(OperatingSystemFaultsOf, Qvsplit) {
  Job job;
  job.program = "qvsplit";
  job.args = {"/t", "game", "1"};
  job.files = {{"game/PLAYER1.RST", WinplanResult()},
               {"game/CONTROL.DAT", std::string(6002, '\x07')},
               {"game/INIT.TMP", std::string(22, '\x00')}};
  job.exitCodes = {0, 1};
  job.failureMessages = {"FATAL: ", "ERROR: ", "WARNING: ", ": Error!", "Can't open"};
  job.stateFiles = {"game/CONTROL.DAT", "game/INIT.TMP"};
  job.keepsResultFilesWithTheirData = true;
  Sweep(job);
}

TEST_P(OperatingSystemFaultsOf, QvfuseMergeAndSpread) {
  Job job;
  job.program = "qvfuse";
  job.args = {"game"};
  // One file larger than the whole read-ahead and the copy buffer.
  job.files = {{"game/chart1.qv", chart_fixture::SmallChart(1)},
               {"game/chart2.qv", chart_fixture::SampleChart(2).Build()},
               {"game/chart.qv", "the old merged file"}};
  job.exitCodes = {0, 1};
  job.failureMessages = {"QVFUSE: "};
  job.stateFiles = {"game/chart.qv"};
  Sweep(job);
  job.files["game/chart.qv"] = chart_fixture::SampleChart(4).Build();
  job.args = {"-s", "game", "1", "3"};
  job.stateFiles = {"game/chart1.qv", "game/chart3.qv"};
  Sweep(job);
}

TEST_P(OperatingSystemFaultsOf, Qvtopics) {
  Job job;
  job.program = "qvtopics";
  // QV.RES larger than the whole read-ahead, qv-res.cfg than the reader's
  // buffer; the tree entry reads its pages to the end of QV.RES and writes a
  // glossary larger than the write-behind buffer.
  job.files = {{"game/QV.RES", resource_fixture::SampleHelpFile(200)},
               {"game/EXTRA.RES", resource_fixture::SampleExtraFile()},
               {"game/qv-res.cfg", "; " + std::string(glossary::DosTextReader::kBufferSize, '-') +
                                       "\r\nextra.res\r\n"}};
  job.input = "b\n";
  job.exitCodes = {0};
  job.failureMessages = {"WARNING: ", "Error in resource file", "Can't open", "Can't create"};
  job.partialFiles = {"game/RULES.TXT"};
  job.workInGame = true;  // it looks for its files in the current directory
  Sweep(job);
}

TEST_P(OperatingSystemFaultsOf, Qvenrol) {
  Job job;
  job.program = "qvenrol";
  job.executable = "game/qvenrol";  // registers beside the program it was started as
  job.args = {"extra.res", "; league pages"};
  job.files = {
      {"game/extra.res", resource_fixture::ExtraFile()},
      {"game/qv-res.cfg", "; Trevic Resource Configuration File\r\nleague.res ; ship pages\r\n" +
                              std::string(glossary::DosTextReader::kBufferSize, ';') + "\r\n"}};
  job.exitCodes = {0, 1};
  job.failureMessages = {"ERROR: ", "WARNING: "};
  job.stateFiles = {"game/qv-res.cfg"};
  Sweep(job);
}

TEST_P(OperatingSystemFaultsOf, Qvclean) {
  Job job;
  job.program = "qvclean";
  job.args = {"game", "3"};
  for (int player : {3, 5}) {
    for (const auto& name : cleaner_fixture::UnpackedFileNames(player)) {
      job.files["game/" + name] = name;
    }
  }
  job.files["game/INIT.TMP"] = cleaner_fixture::InitTmpFor({3, 5});
  job.files["game/CONTROL.DAT"] = cleaner_fixture::ControlDat();
  job.exitCodes = {0};
  job.failureMessages = {"QVCLEAN: "};
  job.stateFiles = {"game/INIT.TMP", "game/CONTROL.DAT"};
  Sweep(job);
}

// The DOS code each error number gives, operation by operation, through the
// host layer on real files.
TEST(OperatingSystemFaults, ErrorNumbersMapToDosCodes) {
  struct Expected {
    int error;
    int code;
  };
  const std::vector<Expected> table = {{EIO, 29},  {ENOSPC, 31}, {EDQUOT, 31}, {EACCES, 5},
                                       {EPERM, 5}, {EROFS, 5},   {ENOTDIR, 3}, {ENAMETOOLONG, 3},
                                       {ELOOP, 3}, {EXDEV, 17}};
  TempDir scratch;
  for (const char* op : {"open", "read", "write", "fsync", "close", "rename", "unlink"}) {
    for (const Expected& expected : table) {
      TempDir dir;
      testing::MakeDirectory(dir / "game");
      testing::WriteFile(dir / "game/f", "0123456789");
      std::vector<std::string> args = {op, dir / "game/f"};
      if (std::string(op) == "rename") args.push_back(dir / "game/g");
      FaultRun run = RunWithFault(QV_FIU_PROBE, args, dir.path(), dir / "game/",
                                  {op, expected.error, 1, false}, scratch / "report");
      int code = -1;
      size_t done = 0;
      std::sscanf(run.result.output.c_str(), "%d %zu", &code, &done);
      SCOPED_TRACE(std::string(op) + " with errno " + std::to_string(expected.error));
      EXPECT_EQ(run.failures, 1);
      int want = expected.code;
      if (std::string(op) == "read" && expected.error == EIO) want = 30;  // read fault
      // A full disk shows as a short write, as DOS reports it: of the three
      // bytes, what fitted (the first) is written, then the rest is refused.
      size_t wantDone = 0;
      if (std::string(op) == "write" && (expected.error == ENOSPC || expected.error == EDQUOT)) {
        want = 0;
        wantDone = 1;
      }
      EXPECT_EQ(code, want);
      EXPECT_EQ(done, wantDone);
    }
  }
}

#endif

}  // namespace
}  // namespace qv
