// A crash at every point of whole runs of QVSPLIT, under both crash models
// (tests/support/crash_points.h). At every point, every file of the game
// directory holds what the run gives it at one of its stages, never torn:
// every result file that is gone has every file its unpacking wrote as that
// player's run or a later one's left it (its data files, the shared RACE.NM,
// its entries in the state files), a file that only players still to come
// write may be anything, and every other file is as it was. A run after the
// crash ends as a run without one.
#include "tests/support/crash_points.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "unpacker/qvsplit.h"
#include "unpacker/test_support.h"

namespace qv::testing {
namespace {

struct Scenario {
  std::string label;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
};

// Every file of the disk as a run leaves it after each player: element 0
// before the run, element i once the i-th player (in ascending order) is
// unpacked, from runs that name the players up to that one.
std::vector<std::map<std::string, std::string>> FilesAfterEachPlayer(
    const Scenario& scenario, const std::vector<int>& players) {
  std::vector<std::map<std::string, std::string>> stages(1);
  for (const auto& [name, bytes] : scenario.files) stages[0][DiskKey(name)] = bytes;
  CrashRun upTo{.program = RunQvsplit, .args = scenario.args, .before = scenario.files};
  for (int player : players) {
    upTo.args.push_back(std::to_string(player));
    stages.push_back(FilesAfter(upTo));
  }
  return stages;
}

std::optional<std::string> Stage(const std::map<std::string, std::string>& stage,
                                 const std::string& key) {
  auto found = stage.find(key);
  return found == stage.end() ? std::nullopt : std::optional<std::string>(found->second);
}

// What the files may hold once the result files of the first `gone` players
// are erased: every file one of its versions, but for the files that only
// players still to come write, which may be anything (they rewrite them).
struct Holdings {
  FileVersions versions;
  std::set<std::string> free;
};

std::vector<Holdings> HoldingsByPlayersGone(
    const std::vector<std::map<std::string, std::string>>& stages) {
  std::set<std::string> keys;
  for (const auto& stage : stages) {
    for (const auto& [key, bytes] : stage) keys.insert(key);
  }
  std::vector<Holdings> byGone(stages.size());
  for (const std::string& key : keys) {
    std::vector<bool> writes(stages.size());
    for (size_t i = 1; i < stages.size(); ++i) {
      writes[i] = Stage(stages[i], key) != Stage(stages[i - 1], key);
    }
    for (size_t gone = 0; gone < stages.size(); ++gone) {
      bool writtenByGone = false, writtenByComing = false;
      for (size_t i = 1; i < stages.size(); ++i) {
        if (writes[i]) (i <= gone ? writtenByGone : writtenByComing) = true;
      }
      if (writtenByComing && !writtenByGone) {
        byGone[gone].free.insert(key);
        continue;
      }
      auto& versions = byGone[gone].versions[key];
      for (size_t i = gone; i < stages.size(); ++i) versions.insert(Stage(stages[i], key));
    }
  }
  return byGone;
}

CrashFigures CheckEveryCrashPoint(const Scenario& scenario, CrashModel model) {
  std::set<int> ascending;
  for (const auto& [name, bytes] : scenario.files) {
    if (name.ends_with(".RST")) ascending.insert(PlayerOfFile(name));
  }
  const std::vector<int> players(ascending.begin(), ascending.end());
  const auto stages = FilesAfterEachPlayer(scenario, players);
  const auto byGone = HoldingsByPlayersGone(stages);
  CrashRun run{.program = RunQvsplit, .args = scenario.args, .before = scenario.files};
  return SweepCrashPoints(run, model, [&](const CrashedDisk& crashed) {
    // The stage of the last player whose result file is gone.
    size_t gone = 0;
    for (size_t i = 1; i <= players.size(); ++i) {
      if (!crashed.count("GAME/PLAYER" + std::to_string(players[i - 1]) + ".RST")) gone = i;
    }
    CrashedDisk settled = crashed;
    for (const std::string& key : byGone[gone].free) settled.erase(key);
    ExpectEveryFileOneOf(settled, byGone[gone].versions);
    return gone > 0;
  });
}

std::string Result(int player, bool winplan) {
  auto contents = result_fixture::SampleGameResult(player, winplan);
  contents.targets.resize(55, result_fixture::Target(static_cast<int16_t>(player)));
  return result_fixture::Build(contents).bytes;
}

TEST(QvsplitCrashPoints, EveryFileIsAsAtOneStageOfTheRunAndARunAfterRepairsIt) {
  const std::map<std::string, std::string> game = {
      {"GAME/PLAYER2.RST", Result(2, true)},   {"GAME/PLAYER4.RST", Result(4, false)},
      {"GAME/PLAYER11.RST", Result(11, true)}, {"GAME/CONTROL.DAT", std::string(6002, '\x07')},
      {"GAME/CONTRL2.DAT", "old control"},     {"GAME/INIT.TMP", std::string(22, '\0')}};
  auto laterFaulty = game;
  laterFaulty["GAME/PLAYER11.RST"] = result_fixture::Truncated(Result(11, true), 400);
  const Scenario scenarios[] = {
      {"no option", {"game"}, game},
      {"option W", {"game", "/w"}, game},
      {"option T", {"game", "/t"}, game},
      {"a later player faulty", {"game"}, laterFaulty},
      {"a later player faulty, option W", {"game", "/w"}, laterFaulty},
  };
  for (CrashModel model : {CrashModel::kSyncedNames, CrashModel::kIndependentNames}) {
    CrashFigures total;
    for (const Scenario& scenario : scenarios) {
      SCOPED_TRACE(scenario.label);
      CrashFigures figures = CheckEveryCrashPoint(scenario, model);
      total += figures;
      if (HasFailure()) return;
    }
    std::printf(
        "%s: %zu crash points, %zu of them with a result file gone; %zu disks, %zu runs after the "
        "crash\n",
        CrashModelName(model).c_str(), total.crashPoints, total.marked, total.disks, total.reruns);
  }
}

}  // namespace
}  // namespace qv::testing
