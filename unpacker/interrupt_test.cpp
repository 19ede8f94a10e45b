// A real qvsplit stopped by Ctrl-C has shown every line up to then: which
// result files it unpacked and erased. The second result file is a FIFO that
// no one writes, so the run waits there with the first one done.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
}  // namespace qv::testing
