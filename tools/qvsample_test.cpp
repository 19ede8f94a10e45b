// The sample game generator run as a player runs it: --help explains every
// option and writes nothing, each option it names is taken, and a parameter
// it does not know is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace qv::testing {
namespace {

const std::string kUsage =
    "usage: qvsample DIR [--max] [--players N] [--pages N] [--unpacked] [--full-config]\n";

RunResult RunSample(const TempDir& dir, const std::vector<std::string>& args) {
  RunResult result = RunExecutable(ProgramPath("qvsample"), args, dir.path());
  // The C run-time of Windows ends each line with CR LF.
  std::erase(result.output, '\r');
  std::erase(result.errors, '\r');
  return result;
}

TEST(QvsampleHelp, ShowsTheUsageAndEveryOptionAndWritesNothing) {
  const std::string help =
      kUsage +
      "\n"
      "Writes a sample game into the directory DIR, made when missing, to try the\n"
      "programs on: the result files PLAYER1.RST to PLAYER11.RST (the even players'\n"
      "in the Winplan format), the starcharts files chart1.qv to chart11.qv, the help\n"
      "file QV.RES and the additional help file extra.res. Files of these names in DIR\n"
      "are replaced.\n"
      "\n"
      "Options:\n"
      "  --max          every file as large as its format allows\n"
      "  --players N    the result and starcharts files of players 1 to N only (1 to 11)\n"
      "  --pages N      N pages in each entry of the help menu (1 to 1000; 24, or 1000\n"
      "                 with --max)\n"
      "  --unpacked     also the files of a game in which every player was unpacked, as\n"
      "                 qvclean finds them\n"
      "  --full-config  also a qv-res.cfg of 99 lines, one short of qvenrol's limit\n"
      "  --help         show this text\n"
      "  --version      show the version of the QV utilities and the licence\n";
  // Anywhere among the parameters, it ends the run before a file is written.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"game", "--help"}, {"--max", "--help", "game"}}) {
    SCOPED_TRACE(args[0]);
    TempDir dir;
    RunResult result = RunSample(dir, args);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(SameBytes(help, result.output));
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
  }
}

// The options the help lists, each followed by a number where it shows "N".
std::vector<std::vector<std::string>> OptionsListedInHelp(const std::string& help) {
  static const std::regex option(R"(\n  (--[a-z-]+)( N)?)");
  std::vector<std::vector<std::string>> options;
  for (std::sregex_iterator at(help.begin(), help.end(), option), end; at != end; ++at) {
    if ((*at)[1] == "--help" || (*at)[1] == "--version") continue;
    options.push_back({(*at)[1]});
    if ((*at)[2].matched) options.back().push_back("2");
  }
  return options;
}

TEST(QvsampleHelp, EveryOptionItListsIsTaken) {
  TempDir scratch;
  std::vector<std::vector<std::string>> options =
      OptionsListedInHelp(RunSample(scratch, {"--help"}).output);
  ASSERT_EQ(options.size(), 5u);
  for (std::vector<std::string> args : options) {
    SCOPED_TRACE(args[0]);
    TempDir dir;
    args.insert(args.begin(), "game");
    RunResult result = RunSample(dir, args);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(FileExistsOnDisk(dir / "game/QV.RES"));
  }
}

TEST(QvsampleHelp, RefusesWhatItDoesNotKnowWithTheUsageLine) {
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  };
  const Case cases[] = {
      {{"game", "-help"}, "unknown parameter -help"},  // a second directory
      {{"game", "--hepl"}, "unknown parameter --hepl"},
      {{}, "no directory given"},
      {{"game", "--players", "12"}, "number out of range"},
      {{"game", "--pages"}, "a number must follow the option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    TempDir dir;
    RunResult result = RunSample(dir, c.args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(SameBytes("qvsample: " + c.problem + "\n" + kUsage, result.errors));
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
  }
}

}  // namespace
}  // namespace qv::testing
