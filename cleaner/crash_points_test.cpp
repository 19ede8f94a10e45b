// A crash at every point of a clean-up, under both crash models
// (tests/support/crash_points.h): every file is as it was or as the run
// leaves it, INIT.TMP is never torn, a player is marked clean (its word 0, or
// no INIT.TMP at all) only once every file of it is gone, and a run after the
// crash ends as one without it.
#include "tests/support/crash_points.h"

#include <gtest/gtest.h>

#include "cleaner/fixture/game_fixture.h"
#include "cleaner/qvclean.h"
#include "common/game_files.h"
#include "platform/little_endian.h"

namespace qv::cleaner {
namespace {

namespace fixture = cleaner_fixture;

testing::CrashRun Game(std::vector<std::string> args) {
  testing::CrashRun run{.program = RunQvclean, .args = std::move(args)};
  for (int player : {3, 5}) {
    for (const auto& name : fixture::UnpackedFileNames(player)) run.before["GAME/" + name] = name;
  }
  run.before["GAME/INIT.TMP"] = fixture::InitTmpFor({3, 5});
  run.before["GAME/CONTROL.DAT"] = fixture::ControlDat();
  run.before["GAME/NOTES.TXT"] = "the player's own notes";
  return run;
}

void ExpectCleanOnlyWithoutFiles(const testing::CrashedDisk& disk,
                                 const std::vector<int>& cleaned) {
  auto init = disk.find("GAME/INIT.TMP");
  if (init != disk.end() && !init->second) return;  // torn: the check of every file says so
  for (int player : cleaned) {
    bool marked =
        init == disk.end() || GetU16(reinterpret_cast<const uint8_t*>(init->second->data()) +
                                     2 * static_cast<size_t>(player - 1)) == 0;
    if (!marked) continue;
    for (const auto& name : fixture::UnpackedFileNames(player)) {
      EXPECT_FALSE(disk.count(testing::DiskKey("GAME/" + name)))
          << "player " << player << " marked clean, but " << name << " is there";
    }
  }
}

TEST(QvcleanCrashPoints, APlayerIsMarkedCleanOnlyOnceItsFilesAreGone) {
  const struct {
    const char* label;
    std::vector<std::string> args;
    std::vector<int> cleaned;
  } cases[] = {
      {"qvclean, INIT.TMP rewritten", {"game", "3"}, {3}},
      {"qvclean, INIT.TMP deleted", {"game", "3", "5"}, {3, 5}},
  };
  for (const auto& c : cases) {
    testing::ExpectOldOrNewAtEveryCrash(
        Game(c.args), c.label,
        [&](const testing::CrashedDisk& disk) { ExpectCleanOnlyWithoutFiles(disk, c.cleaned); });
  }
}

}  // namespace
}  // namespace qv::cleaner
