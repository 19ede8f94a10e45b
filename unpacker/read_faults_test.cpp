// Every read of a run fails in turn, part-way or short, once or from then on:
// the run ends as a run without faults does, to the byte, or with its own
// message, every file as it was or as that run leaves it, and a result file
// gone only when every data file of its player is complete.
#include <gtest/gtest.h>

#include "platform/faulty_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"
#include "unpacker/fixture/result_file_builder.h"
#include "unpacker/qvsplit.h"
#include "unpacker/test_support.h"

namespace qv::unpacker {
namespace {

std::string Result(bool winplan) {
  auto contents = result_fixture::SampleResult(winplan);
  if (winplan) {
    contents.ufos.assign(2, result_fixture::Ufo(4));
    contents.targetSignature = "1120";
    contents.additionalTargets.assign(3, result_fixture::Target(7));
  }
  return result_fixture::Build(contents).bytes;
}

void SweepReads(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& before) {
  std::vector<std::string> stateFiles;
  for (const char* name : {"GAME/CONTROL.DAT", "GAME/INIT.TMP"}) stateFiles.push_back(name);
  const auto versions = testing::StateVersions(args, before, stateFiles);
  testing::SweepReadFaultsOfRuns(
      RunQvsplit, args, before,
      {"FATAL: Error in RST file.", "FATAL: Can't read ", "FATAL: Can't write "}, {0},
      [&](const auto& after, const auto& now) {
        for (const auto& [name, bytes] : before) {
          if (!name.ends_with(".RST") || now.count(name)) continue;
          for (const auto& [file, expected] : after) {
            if (testing::PlayerOfFile(file) != testing::PlayerOfFile(name)) continue;
            EXPECT_TRUE(now.count(file) && now.at(file) == expected)
                << name << " erased, but " << file << " is not as written in full";
          }
        }
      },
      // The state files stand as after an earlier player when a later one fails.
      [&](const std::string& name, const std::string& bytes) {
        auto found = versions.find(name);
        return found != versions.end() && found->second.count(bytes) != 0;
      });
}

// Player 4's MDATA4.DAT goes to the disk in more than one write.
TEST(QvsplitReadFaults, ResultFilesTheStateFilesAndTheTargetsKept) {
  std::string targets(2 + 34, '\x05');
  targets[0] = 1;
  targets[1] = 0;
  std::string large =
      result_fixture::Build(testing::WithMessagesPastTheFlushSize(result_fixture::SampleResult()))
          .bytes;
  SweepReads({"game", "/t"}, {{"GAME/PLAYER1.RST", Result(true)},
                              {"GAME/PLAYER4.RST", large},
                              {"GAME/CONTROL.DAT", std::string(6002, '\x07')},
                              {"GAME/INIT.TMP", std::string(20, '\x01')},
                              {"GAME/TARGET1.EXT", targets}});
}

TEST(QvsplitReadFaults, WinplanControlFiles) {
  SweepReads({"game", "/w"}, {{"GAME/PLAYER2.RST", Result(true)},
                              {"GAME/CONTRL2.DAT", "old control"},
                              {"GAME/INIT.TMP", std::string(22, '\x00')}});
}

}  // namespace
}  // namespace qv::unpacker
