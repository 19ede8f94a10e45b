// Every disk-changing operation of a merge or a spread fails in turn, once or
// from then on: chart.qv and the spread targets are each their old or their
// new content, never partial; a target that is not new is reported; every
// failure of a replacement is reported, and no success as one; the temporary
// file is synced and closed before its rename; a one-time fault leaves no
// temporary file behind.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "merger/fixture/chart_builder.h"
#include "merger/qvfuse.h"
#include "merger/test_support.h"
#include "platform/faulty_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"

namespace qv::merger {
namespace {

using Mode = FaultyFileSystem::Mode;

struct Scenario {
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  std::vector<std::string> targets;
};

const testing::ReplacementReports kReports = {
    [](const std::string& target) {
      return std::vector<std::string>{"\rQVFUSE: Can't create output file.\n",
                                      "\rQVFUSE: Can't write output file.\n",
                                      "\rQVFUSE: warning: can't create file " + target + "\n"};
    },
    [](const std::string& target) {
      return "\rQVFUSE: warning: file " + target + " written, but the disk did not confirm it\n";
    }};

void Sweep(const Scenario& scenario) {
  auto setUp = [&](MemoryFileSystem& disk) {
    for (const auto& [name, bytes] : scenario.files) disk.AddFile(name, bytes);
  };
  std::map<std::string, std::optional<std::string>> oldContent, newContent;
  {
    MemoryFileSystem disk;
    setUp(disk);
    testing::InProcessHost run(scenario.args, "", &disk);
    ASSERT_EQ(run.Run(RunQvfuse), 0) << run.Output();
    for (const auto& name : scenario.targets) {
      newContent[name] = disk.Contents(name);
      auto old = scenario.files.find(name);
      if (old != scenario.files.end()) oldContent[name] = old->second;
      ASSERT_NE(newContent[name], oldContent[name]) << name;
    }
  }
  testing::SweepFaults(setUp, [&](MemoryFileSystem& disk, FaultyFileSystem& files, Mode mode) {
    testing::InProcessHost run(scenario.args, "", &files);
    int exitCode = run.Run(RunQvfuse);
    EXPECT_TRUE(exitCode == 0 || exitCode == 1) << run.Output();
    for (const auto& name : scenario.targets) {
      auto now = disk.Contents(name);
      EXPECT_TRUE(now == oldContent[name] || now == newContent[name])
          << name << " is neither old nor new: " << now.value_or("<missing>").size() << " bytes";
      if (now != newContent[name]) {
        EXPECT_NE(run.Output().find("QVFUSE: "), std::string::npos) << run.Output();
      }
    }
    testing::ExpectReplacementsReported(files.Log(), run.Output(), kReports);
    if (mode == Mode::kOnce) testing::ExpectNoTemporaryFileLeft(disk);
  });
}

std::string Chart(int race) { return chart_fixture::SmallChart(race); }

TEST(QvfuseFaultSweep, MergeInExtendedMemoryAndInDosFiles) {
  for (const char* storage : {"", "-m"}) {
    Scenario scenario;
    if (*storage) scenario.args.push_back(storage);
    scenario.args.push_back("GAME");
    scenario.files = {{"GAME/chart1.qv", Chart(1)},
                      {"GAME/chart2.qv", testing::LargeChart(2)},
                      {"GAME/chart3.qv", Chart(3)},
                      {"GAME/chart.qv", "the old merged file"}};
    scenario.targets = {"GAME/chart.qv"};
    SCOPED_TRACE(storage);
    Sweep(scenario);
  }
}

TEST(QvfuseFaultSweep, SpreadToAnOldAndANewTarget) {
  Scenario scenario;
  scenario.args = {"-s", "GAME", "3", "5"};
  scenario.files = {{"GAME/chart.qv", testing::LargeChart(4)},
                    {"GAME/chart3.qv", "race 3's old chart"}};
  scenario.targets = {"GAME/chart3.qv", "GAME/chart5.qv"};
  Sweep(scenario);
}

// Whole runs on a disk that fills up at every point in turn: every file of
// the game directory is its old or its new content, and nothing else appears.
TEST(QvfuseDiskFull, EveryFileIsOldOrNew) {
  std::vector<Scenario> scenarios(2);
  scenarios[0].args = {"GAME"};
  scenarios[0].files = {{"GAME/chart1.qv", Chart(1)},
                        {"GAME/chart2.qv", Chart(2)},
                        {"GAME/chart.qv", "the old merged file"}};
  scenarios[1].args = {"-s", "GAME", "3", "5"};
  scenarios[1].files = {{"GAME/chart.qv", Chart(4)}, {"GAME/chart3.qv", "race 3's old chart"}};
  for (const Scenario& scenario : scenarios) {
    std::map<std::string, std::string> after;
    size_t used = 0;
    {
      MemoryFileSystem disk;
      for (const auto& [name, bytes] : scenario.files) disk.AddFile(name, bytes);
      for (const auto& [name, bytes] : scenario.files) used += bytes.size();
      testing::InProcessHost run(scenario.args, "", &disk);
      ASSERT_EQ(run.Run(RunQvfuse), 0);
      after = disk.Files();
    }
    bool allNew = false;
    for (size_t room = 0; !allNew; room += room < 300 ? 1 : 23) {
      MemoryFileSystem disk;
      for (const auto& [name, bytes] : scenario.files) disk.AddFile(name, bytes);
      disk.SetDiskSize(used + room);
      testing::InProcessHost run(scenario.args, "", &disk);
      run.Run(RunQvfuse);
      SCOPED_TRACE(std::to_string(room) + " bytes free: " + run.Output());
      allNew = disk.Files() == after;
      for (const auto& [name, bytes] : disk.Files()) {
        auto old = scenario.files.find(name);
        bool isOld = old != scenario.files.end() && old->second == bytes;
        bool isNew = after.count(name) && after.at(name) == bytes;
        EXPECT_TRUE(isOld || isNew) << name;
      }
      ASSERT_LT(room, 100000u) << "the run never succeeds";
    }
  }
}

}  // namespace
}  // namespace qv::merger
