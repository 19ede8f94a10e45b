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

// The options of the usage line, each with " N" where it takes a number.
std::vector<std::string> OptionsOfTheUsage() {
  static const std::regex option(R"(\[(--[a-z-]+( N)?)\])");
  std::vector<std::string> options;
  for (std::sregex_iterator at(kUsage.begin(), kUsage.end(), option), end; at != end; ++at) {
    options.push_back((*at)[1]);
  }
  return options;
}

TEST(QvsampleHelp, ShowsTheUsageAndEveryOptionAndWritesNothing) {
  // Anywhere among the parameters, it ends the run before a file is written.
  std::string help;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"game", "--help"}, {"--max", "--help", "game"}}) {
    SCOPED_TRACE(args[0]);
    TempDir dir;
    RunResult result = RunSample(dir, args);
    EXPECT_EQ(result.exitCode, 0);
    if (help.empty()) help = result.output;
    EXPECT_TRUE(SameBytes(help, result.output));
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
  }
  // The usage line, what it writes, then each option of the usage line with
  // its description, then --help and --version.
  EXPECT_TRUE(help.starts_with(kUsage + "\nWrites a sample game into the directory DIR")) << help;
  for (const char* file : {"PLAYER1.RST", "chart11.qv", "QV.RES", "extra.res"}) {
    EXPECT_NE(help.find(file), std::string::npos) << file;
  }
  std::vector<std::string> listed;
  for (const std::vector<std::string>& option : OptionsListedInHelp(help)) {
    listed.push_back(option[0] + (option.size() > 1 ? " N" : ""));
  }
  EXPECT_EQ(listed, OptionsOfTheUsage());
  EXPECT_NE(help.find("\nOptions:\n"), std::string::npos);
  EXPECT_TRUE(
      help.ends_with("\n  --help         show this text\n"
                     "  --version      show the version of the QV utilities and the licence\n"))
      << help;
  std::regex described(R"(\n  --[a-z-]+( N)? +[^ \n])");
  EXPECT_EQ(std::distance(std::sregex_iterator(help.begin(), help.end(), described),
                          std::sregex_iterator()),
            static_cast<long>(listed.size()) + 2)
      << "each option with its description";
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
