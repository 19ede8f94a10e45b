// Real signals sent to a real qvsplit. Stopped by Ctrl-C, it has shown every
// line up to then: which result files it unpacked and erased (the second
// result file is a FIFO that no one writes, so the run waits there with the
// first one done). Sent SIGINT or SIGTERM once it has erased a result file of
// a large game, it ends by the signal, no temporary file stays, and every
// result file that is gone has its data files as a whole run writes them and
// its entries in CONTROL.DAT and INIT.TMP; RACE.NM is never cut.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "unpacker/qvsplit.h"
#include "unpacker/test_support.h"

namespace qv::testing {
namespace {

TEST(QvsplitInterrupt, CtrlCFindsEveryLineShownUpToThen) {
  Game game;
  game.PutResult(1, result_fixture::SampleResult(false));
  ASSERT_EQ(mkfifo((game.dir / "PLAYER2.RST").c_str(), 0600), 0);
  int output = -1;
  int pid = StartExecutable(ProgramPath("qvsplit"), {}, game.dir.path(), {.output = &output});
  const std::string shown = kBanner +
                            "Unpacking PLAYER1.RST:\n   3 ships\n   5 planets\n   1 starbase\n"
                            "   2 messages\nErasing PLAYER1.RST\n\n";
  // All of it comes while qvsplit waits for the FIFO.
  EXPECT_TRUE(SameBytes(shown, ReadUntil(output, "Erasing PLAYER1.RST\n\n")));
  kill(pid, SIGINT);
  EXPECT_EQ(ReadUntil(output, ""), "");
  close(output);
  kill(pid, SIGKILL);  // no effect once it has ended, as it must have by now
  EXPECT_EQ(WaitForExit(pid), 128 + SIGINT);
  EXPECT_FALSE(game.Has("PLAYER1.RST"));
}

constexpr int kPlayers = 11;

std::string ResultName(int player) { return "PLAYER" + std::to_string(player) + ".RST"; }

TEST(QvsplitInterrupt, ASignalAfterAnErasureLeavesEveryErasedPlayerWhole) {
  // RACE.NM of an earlier turn, whose result file is long gone: every player
  // replaces it.
  std::map<std::string, std::string> before = {{"CONTROL.DAT", std::string(6002, '\x07')},
                                               {"INIT.TMP", std::string(22, '\0')},
                                               {"RACE.NM", std::string(682, 'r')}};
  for (int player = 1; player <= kPlayers; ++player) {
    before[ResultName(player)] =
        result_fixture::Build(result_fixture::LargestResult(player, 300)).bytes;
  }
  const std::vector<std::string> stateFiles = {"CONTROL.DAT", "INIT.TMP", "RACE.NM"};
  const auto states = StatesAfterEachPlayer({}, before, stateFiles);
  Game whole;
  for (const auto& [name, bytes] : before) whole.Put(name, bytes);
  ASSERT_EQ(whole.Run({}).exitCode, 0);

  for (int signal : {SIGINT, SIGTERM}) {
    // A run that ends before the signal arrives is tried again.
    int interrupted = 0;
    for (int attempt = 0; attempt < 20 && interrupted == 0; ++attempt) {
      Game game;
      for (const auto& [name, bytes] : before) game.Put(name, bytes);
      int pid = StartExecutable(ProgramPath("qvsplit"), {}, game.dir.path());
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (game.Has(ResultName(1)) && std::chrono::steady_clock::now() < until) {
      }
      kill(pid, signal);
      int status = WaitForExit(pid);
      size_t gone = 0;
      for (int player = 1; player <= kPlayers; ++player) {
        if (game.Has(ResultName(player))) continue;
        gone = static_cast<size_t>(player);
        for (const std::string& name : whole.Names()) {
          if (PlayerOfFile(name) == player) {
            EXPECT_TRUE(SameBytes(whole.Get(name), game.Get(name)))
                << ResultName(player) << " gone, but not " << name;
          }
        }
      }
      for (const std::string& name : stateFiles) {
        bool held = false;
        for (size_t i = gone; i < states.size(); ++i)
          held = held || states[i].at(name) == game.Get(name);
        EXPECT_TRUE(held) << name << " lacks the entries of a player whose result file is gone";
      }
      for (const std::string& name : game.Names()) EXPECT_FALSE(name.ends_with(".QVNEW")) << name;
      if (status == 0) continue;
      EXPECT_EQ(status, 128 + signal);
      if (gone < kPlayers) ++interrupted;
    }
    EXPECT_EQ(interrupted, 1) << "no run was interrupted between its players";
  }
}

}  // namespace
}  // namespace qv::testing
