// Every disk-changing operation of a registration fails in turn, once or from
// then on: qv-res.cfg is its old or its new content, so no registration is
// ever lost; a configuration that is not new is reported, and so is one
// that the disk did not confirm, with the exit code of a success; a one-time fault
// leaves no temporary file behind. And every prefix of the files it reads.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "glossary/fixture/resource_fixture.h"
#include "glossary/resource_config.h"
#include "platform/faulty_file_system.h"
#include "platform/memory_file_system.h"
#include "registrar/qvenrol.h"
#include "tests/support/test_support.h"

namespace qv::registrar {
namespace {

using Mode = FaultyFileSystem::Mode;

constexpr char kConfig[] = "/QV/qv-res.cfg";

void SetUpTrevicDirectory(MemoryFileSystem& disk, const std::optional<std::string>& config) {
  disk.AddDirectory("/QV");
  disk.AddFile("/QV/extra.res", resource_fixture::ResourceFileBuilder().Add(1, "page").Build());
  if (config) disk.AddFile(kConfig, *config);
}

int RunIn(testing::InProcessHost& run) {
  run.host.programPath = "/QV/QVENROL";
  return run.Run(RunQvenrol);
}

const testing::ReplacementReports kReports = {
    [](const std::string&) {
      return std::vector<std::string>{"ERROR: Can't create QV-RES.CFG.\n"};
    },
    [](const std::string&) {
      return std::string("WARNING: QV-RES.CFG written, but the disk did not confirm it.\n");
    }};

TEST(QvenrolFaultSweep, TheConfigurationIsOldOrNew) {
  const std::optional<std::string> configs[] = {
      std::nullopt,
      "; Trevic Resource Configuration File\r\nleague.res ; ship pages\r\nmaps.res\r\n" +
          std::string(glossary::DosTextReader::kBufferSize, ';') + "\r\nlast.res\r\n"};
  for (const auto& oldConfig : configs) {
    std::optional<std::string> newConfig;
    {
      MemoryFileSystem disk;
      SetUpTrevicDirectory(disk, oldConfig);
      testing::InProcessHost run({"extra.res", "; more"}, "", &disk);
      ASSERT_EQ(RunIn(run), 0) << run.Output();
      newConfig = disk.Contents(kConfig);
      ASSERT_NE(newConfig, oldConfig);
    }
    auto setUp = [&](MemoryFileSystem& disk) { SetUpTrevicDirectory(disk, oldConfig); };
    testing::SweepFaults(setUp, [&](MemoryFileSystem& disk, FaultyFileSystem& files, Mode mode) {
      testing::InProcessHost run({"extra.res", "; more"}, "", &files);
      int exitCode = RunIn(run);
      auto now = disk.Contents(kConfig);
      EXPECT_TRUE(now == oldConfig || now == newConfig) << now.value_or("<missing>");
      if (now != newConfig) {
        EXPECT_EQ(exitCode, 1);
        EXPECT_NE(run.Output().find("ERROR: "), std::string::npos) << run.Output();
      }
      testing::ExpectReplacementsReported(files.Log(), run.Output(), kReports);
      if (run.Output().find(kReports.unconfirmed("")) != std::string::npos) {
        EXPECT_EQ(exitCode, 0);
      }
      if (mode == Mode::kOnce) testing::ExpectNoTemporaryFileLeft(disk);
    });
  }
}

// A read-only qv-res.cfg is read, but refused as a DOS create refuses it, and
// keeps its registrations.
TEST(QvenrolReadOnly, AReadOnlyConfigurationIsNotReplaced) {
  const std::string config = "; Trevic Resource Configuration File\r\nleague.res\r\n";
  MemoryFileSystem disk;
  SetUpTrevicDirectory(disk, config);
  disk.SetReadOnly(kConfig);
  testing::InProcessHost run({"extra.res"}, "", &disk);
  EXPECT_EQ(RunIn(run), 1);
  EXPECT_EQ(run.Output(), "ERROR: Can't create QV-RES.CFG.\n");
  EXPECT_EQ(disk.Contents(kConfig), config);
}

// Whole runs on a disk that fills up at every point in turn: qv-res.cfg is
// old or new and no other file appears.
TEST(QvenrolDiskFull, TheConfigurationIsOldOrNew) {
  const std::string oldConfig = "; Trevic Resource Configuration File\r\nleague.res\r\n";
  MemoryFileSystem initial;
  SetUpTrevicDirectory(initial, oldConfig);
  size_t used = 0;
  for (const auto& [name, bytes] : initial.Files()) used += bytes.size();
  std::map<std::string, std::string> after;
  {
    MemoryFileSystem disk;
    SetUpTrevicDirectory(disk, oldConfig);
    testing::InProcessHost run({"extra.res"}, "", &disk);
    ASSERT_EQ(RunIn(run), 0);
    after = disk.Files();
  }
  for (size_t room = 0;; ++room) {
    MemoryFileSystem disk;
    SetUpTrevicDirectory(disk, oldConfig);
    disk.SetDiskSize(used + room);
    testing::InProcessHost run({"extra.res"}, "", &disk);
    int exitCode = RunIn(run);
    SCOPED_TRACE(std::to_string(room) + " bytes free: " + run.Output());
    if (disk.Files() == after) break;
    EXPECT_EQ(disk.Files(), initial.Files());
    EXPECT_EQ(exitCode, 1);
    ASSERT_LT(room, 10000u);
  }
}

// Every prefix of a valid configuration file and of the resource file to
// register: the program's own message and exit code, never a crash.
TEST(QvenrolPrefixes, EveryPrefixEndsWithTheProgramsOwnMessage) {
  const std::string config =
      "; Trevic Resource Configuration File\r\nleague.res ; ship pages\r\nmaps.res\r\n";
  const std::string resource = resource_fixture::ExtraFile();
  for (bool cutConfig : {true, false}) {
    const std::string& whole = cutConfig ? config : resource;
    testing::PrefixSweep sweep{
        .program = RunQvenrol,
        .args = {"extra.res", "; more"},
        .programPath = "/QV/QVENROL",
        .setUp =
            [&](MemoryFileSystem& disk, std::string_view cut) {
              SetUpTrevicDirectory(disk, cutConfig ? std::string(cut) : config);
              if (!cutConfig) disk.AddFile("/QV/extra.res", cut);
            },
    };
    testing::SweepPrefixes(
        sweep, whole, [&](const testing::PrefixRun& run, MemoryFileSystem& disk) {
          int exitCode = run.exitCode;
          size_t size = run.size;
          const std::string& output = run.output;
          if (exitCode == 0) {
            EXPECT_TRUE(output.ends_with(" has been added to the list.\n") ||
                        output.ends_with("Created QV-RES.CFG and added EXTRA.RES\n"));
            EXPECT_TRUE(disk.Contents(kConfig).value_or("").ends_with("extra.res ; more\r\n"));
          } else {
            EXPECT_EQ(exitCode, 1);
            EXPECT_TRUE(output.starts_with("ERROR: ") && output.find('\n') == output.size() - 1);
            EXPECT_EQ(disk.Contents(kConfig), config);
          }
          if (cutConfig) {
            EXPECT_EQ(exitCode, 0);
          } else {
            EXPECT_EQ(exitCode, size == whole.size() ? 0 : 1);
          }
        });
  }
}

// Every read of a registration fails in turn, part-way or short, once or from
// then on: the run registers as a run without faults does, or refuses with
// exit code 1 and qv-res.cfg unchanged. A failed read of qv-res.cfg is
// "ERROR: I/O error.": its rewrite would lose the lines not read.
TEST(QvenrolReadFaults, AFailedReadChangesNothing) {
  const std::string oldConfig =
      "; Trevic Resource Configuration File\r\nleague.res ; ship pages\r\nmaps.res\r\n" +
      std::string(glossary::DosTextReader::kBufferSize + 88, ';') +
      "\r\nlast.res\r\n";  // more than one read of the reader
  auto setUp = [&](MemoryFileSystem& disk) { SetUpTrevicDirectory(disk, oldConfig); };
  MemoryFileSystem clean;
  setUp(clean);
  testing::InProcessHost faultFree({"extra.res"}, "", &clean);
  ASSERT_EQ(RunIn(faultFree), 0);
  MemoryFileSystem initial;
  setUp(initial);
  bool ioErrorSeen = false;
  testing::SweepReadFaults(setUp, [&](MemoryFileSystem& disk, FaultyFileSystem& files) {
    testing::InProcessHost run({"extra.res"}, "", &files);
    int exitCode = RunIn(run);
    if (exitCode == 0) {
      EXPECT_EQ(run.Output(), faultFree.Output());
      EXPECT_EQ(disk.Files(), clean.Files());
      return;
    }
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(run.Output() == "ERROR: I/O error.\n" ||
                run.Output() == "ERROR: The file extra.res is not a valid Trevic resource file.\n")
        << run.Output();
    ioErrorSeen |= run.Output() == "ERROR: I/O error.\n";
    EXPECT_EQ(disk.Files(), initial.Files());
  });
  EXPECT_TRUE(ioErrorSeen);
}

}  // namespace
}  // namespace qv::registrar
