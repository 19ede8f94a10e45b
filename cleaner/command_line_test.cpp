// The command line of qvclean: the usage screen, the parameters it refuses
// before touching a file, the options it accepts, and the game directory.
#include <string>
#include <vector>

#include "cleaner/test_support.h"

namespace qv::cleaner_test {
namespace {

using qv::testing::SameBytes;
using qv::testing::TempDir;
namespace fx = qv::cleaner_fixture;

const std::string kUsage =
    "Usage: QVCLEAN [/xl] [directory] [player ...]\n"
    "\n"
    "Options may appear in any order, but must be separated by spaces.\n"
    "Default is `delete all player's files', which may be overridden by\n"
    "specifying a list of players.\n"
    "\n"
    "/x\tverbose, show all file names\n"
    "/l\tremove files usually kept longer (`Auto' options, statistics, etc.),\n"
    "\tthose are retained by default.\n"
    "\n";

// A game directory with two recorded players and every kind of file.
void WriteGame(const std::string& directory) {
  fx::WriteFiles(directory, fx::PlayerFileNames(3));
  fx::WriteFiles(directory, fx::LongKeptFileNames(3));
  fx::WriteFiles(directory, fx::PlayerFileNames(5));
  fx::WriteFiles(directory, fx::WorkFileNames());
  fx::WriteFiles(directory, fx::SettingsFileNames());
  fx::WriteFileBytes(directory, "CONTROL.DAT", fx::ControlDat());
  fx::WriteFileBytes(directory, "INIT.TMP", fx::InitTmpFor({3, 5}));
}

// Runs qvclean in the game of WriteGame and expects `output` after the banner,
// exit code 0 and every file as it was.
void ExpectNothingTouched(const std::vector<std::string>& args, const std::string& input,
                          const std::string& output) {
  SCOPED_TRACE(::testing::PrintToString(args));
  TempDir dir;
  WriteGame(dir.path());
  auto before = fx::Snapshot(dir.path());
  auto result = RunClean(dir.path(), args, input);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(kBanner + output, result.output));
  EXPECT_EQ(fx::Snapshot(dir.path()), before);
}

struct StoppingCase {
  std::vector<std::string> args;
  std::string output;  // after the banner
};

TEST(QvcleanCommandLine, UsageAndInvalidParametersEndTheRunBeforeAnyFileIsTouched) {
  const StoppingCase cases[] = {
      {{"/?"}, kUsage},
      {{"-?"}, kUsage},
      {{"3", "/?", "/Q"}, kUsage},
      {{"/XL"}, kInvalid},  // options cannot be combined
      {{"/X/L"}, kInvalid},
      {{"-"}, kInvalid},
      {{"/Q"}, kInvalid},
      {{"/D"}, kInvalid},  // an unpacker option, not a cleaner one
      {{"/1"}, kInvalid},
      {{"0"}, kInvalid},
      {{"12"}, kInvalid},  // a number, never a directory
      {{"-1"}, kInvalid},
      {{"+12"}, kInvalid},
      {{"003", "0011", "0012"}, kInvalid},
      {{"99999999999999999999"}, kInvalid},
      {{"3", "/Q", "/?"}, kInvalid},  // the usage screen is never reached
      {{"gamea", "3", "gameb"}, kInvalid},
      {{""}, kInvalid},  // would otherwise name the root directory
      {{"3", ""}, kInvalid},
  };
  // A yes is at hand in case the confirmation were wrongly reached.
  for (const StoppingCase& c : cases) ExpectNothingTouched(c.args, "y\n", c.output);
}

// Runs the same clean-up of player 3 with each set of options and expects the
// same console text and the same files left.
void ExpectSameRuns(const std::vector<std::vector<std::string>>& variants) {
  std::string firstOutput;
  std::map<std::string, std::string> firstFiles;
  for (size_t i = 0; i < variants.size(); ++i) {
    SCOPED_TRACE(::testing::PrintToString(variants[i]));
    TempDir dir;
    WriteGame(dir.path());
    auto result = RunClean(dir.path(), variants[i]);
    EXPECT_EQ(result.exitCode, 0);
    if (i == 0) {
      firstOutput = result.output;
      firstFiles = fx::Snapshot(dir.path());
      continue;
    }
    EXPECT_TRUE(SameBytes(firstOutput, result.output));
    EXPECT_EQ(fx::Snapshot(dir.path()), firstFiles);
  }
}

TEST(QvcleanCommandLine, OptionWChangesNothing) {
  ExpectSameRuns({{"3"}, {"/W", "3"}, {"3", "-w"}});
}

TEST(QvcleanCommandLine, OptionsTakeEitherLeadAndEitherCase) {
  ExpectSameRuns({{"/X", "/L", "3"}, {"-x", "-l", "3"}, {"3", "/l", "-X"}});
  TempDir dir;
  WriteGame(dir.path());
  auto result = RunClean(dir.path(), {"-x", "3"});
  EXPECT_NE(result.output.find("\n - BDATA3.DAT\n"), std::string::npos) << result.output;
}

struct PromptCase {
  std::vector<std::string> args;
  std::string shown;
};

TEST(QvcleanCommandLine, ConfirmationNamesTheGameDirectoryWithItsSeparator) {
  const PromptCase cases[] = {
      {{}, "current directory"}, {{"/x"}, "current directory"},
      {{"game"}, "GAME\\"},      {{"Game\\"}, "GAME\\"},
      {{"sub/"}, "SUB/"},        {{"C:"}, "C:"},
      {{"a:b"}, "A:B\\"},
  };
  for (const PromptCase& c : cases) {
    ExpectNothingTouched(c.args, "n\n", "Kill all game files in " + c.shown + " (y/n)?: ");
  }
}

TEST(QvcleanCommandLine, AnAbsoluteDirectoryIsTheGameDirectory) {
  TempDir dir;
  std::string game = dir / "game";
  qv::testing::MakeDirectory(game);
  WriteGame(game);
  auto result = RunClean(dir.path(), {"3", game});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(
      SameBytes(kBanner + "Player 3 files deleted.\n1 player's files remain.\n", result.output));
  EXPECT_FALSE(qv::testing::FileExistsOnDisk(game + "/SHIP3.DAT"));
  EXPECT_TRUE(qv::testing::FileExistsOnDisk(game + "/SHIP5.DAT"));
}

// Upper-casing the directory would name the other of two directories that
// differ only in case; the files are looked for in the one that was typed.
TEST(QvcleanCommandLine, TheDirectoryAsTypedIsCleanedNotItsUpperCaseTwin) {
  QV_SKIP_UNLESS_POSIX("a file system that tells names apart by case");
  TempDir dir;
  for (const char* name : {"GAME", "Game"}) {
    qv::testing::MakeDirectory(dir / name);
    WriteGame(dir / name);
  }
  auto twin = fx::Snapshot(dir / "GAME");
  auto result = RunClean(dir.path(), {"Game", "3"});
  EXPECT_TRUE(
      SameBytes(kBanner + "Player 3 files deleted.\n1 player's files remain.\n", result.output));
  EXPECT_EQ(fx::Snapshot(dir / "GAME"), twin);
  EXPECT_FALSE(qv::testing::FileExistsOnDisk(dir / "Game/SHIP3.DAT"));
  EXPECT_TRUE(SameBytes(fx::InitTmpFor({5}), *qv::testing::ReadFile(dir / "Game/INIT.TMP")));
}

}  // namespace
}  // namespace qv::cleaner_test
