// The game directory on a host that tells case apart: every program that
// takes one reads it by the same rule. Beside `game/`, which holds the game,
// stands an empty `GAME/`; whichever way `game` is typed, each program works
// in `game/`, and its messages show the directory in its DOS form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merger/fixture/chart_builder.h"
#include "tests/support/test_support.h"
#include "unpacker/fixture/result_file_builder.h"

namespace qv {
namespace {

using testing::RunResult;
using testing::TempDir;

struct ProgramCase {
  const char* program;
  std::vector<std::string> options;
  const char* input;
  // A file of game/ that the run makes or deletes, and whether it is there
  // after the run.
  const char* file;
  bool fileAfter;
  // What the console shows before the directory's DOS text ("" for nothing).
  const char* shownAfter;
};

const ProgramCase kPrograms[] = {
    {"qvsplit", {"1"}, "", "SHIP1.DAT", true, ""},
    {"qvfuse", {"/m"}, "", "chart.qv", true, "  - opened "},
    {"qvclean", {}, "y\n", "SHIP1.DAT", false, "Kill all game files in "},
};

// How the directory is typed: relative, with a closing "/", or as a host
// path (the temporary directory stands for "@").
const char* const kTypedNames[] = {"game", "game/", "@/game"};

TEST(GameDirectory, EveryProgramWorksInTheDirectoryAsTypedAndShowsItsDosForm) {
  QV_SKIP_UNLESS_POSIX("a file system that tells case apart");
  for (const ProgramCase& c : kPrograms) {
    for (std::string typed : kTypedNames) {
      SCOPED_TRACE(std::string(c.program) + " " + typed);
      TempDir dir;
      std::string name = typed.starts_with("@") ? dir.path() + typed.substr(1) : typed;
      testing::MakeDirectory(dir / "game");
      testing::MakeDirectory(dir / "GAME");
      testing::WriteFile(dir / "game/PLAYER1.RST",
                         result_fixture::Build(result_fixture::SampleResult()).bytes);
      testing::WriteFile(dir / "game/chart1.qv", chart_fixture::SmallChart(1));
      if (!c.fileAfter) testing::WriteFile(dir / ("game/" + std::string(c.file)), "data");
      std::vector<std::string> args = c.options;
      args.push_back(name);
      RunResult run =
          testing::RunExecutable(testing::ProgramPath(c.program), args, dir.path(), c.input);
      EXPECT_EQ(testing::FileExistsOnDisk(dir / ("game/" + std::string(c.file))), c.fileAfter)
          << run.output;
      EXPECT_TRUE(testing::ListDirectory(dir / "GAME").empty());
      std::string shown = AsciiUpperCase(name);
      if (!shown.ends_with("/")) shown += "\\";
      if (*c.shownAfter != '\0') {
        EXPECT_NE(run.output.find(c.shownAfter + shown), std::string::npos) << run.output;
      }
    }
  }
}

// The spelling as typed wins only where it names a directory: a plain file
// `game` stands beside the directory `GAME` that holds the game.
TEST(GameDirectory, ATypedSpellingThatNamesAFileGivesWayToTheDirectory) {
  QV_SKIP_UNLESS_POSIX("a file system that tells case apart");
  TempDir dir;
  testing::WriteFile(dir / "game", "a plain file");
  testing::MakeDirectory(dir / "GAME");
  testing::WriteFile(dir / "GAME/PLAYER1.RST",
                     result_fixture::Build(result_fixture::SampleResult()).bytes);
  RunResult run =
      testing::RunExecutable(testing::ProgramPath("qvsplit"), {"/d", "game"}, dir.path());
  EXPECT_TRUE(run.output.ends_with("\n1 RST file unpacked.\n")) << run.output;
  EXPECT_TRUE(testing::FileExistsOnDisk(dir / "GAME/SHIP1.DAT"));
  EXPECT_EQ(testing::ReadFile(dir / "game"), "a plain file");
}

// A parameter that begins with "/" and names no existing file or directory
// is still a path when its folder exists: each program gives its own message
// for a game directory without its files.
TEST(GameDirectory, APathThatDoesNotExistIsAGameDirectoryWithoutItsFiles) {
  QV_SKIP_UNLESS_POSIX("host paths that begin with \"/\"");
  TempDir dir;
  std::string missing = dir / "no such game";
  struct Case {
    const char* program;
    std::string ending;
    int exitCode;
  };
  const Case cases[] = {
      {"qvsplit", "\n\nNo RST files found - nothing unpacked.\n", 0},
      {"qvfuse", "\n\n\rQVFUSE: Specified directory doesn't contain starcharts files.\n", 1},
      {"qvclean",
       "Kill all game files in " + AsciiUpperCase(missing) +
           "\\ (y/n)?: No player data files found.\n",
       0},
  };
  for (const Case& c : cases) {
    RunResult run =
        testing::RunExecutable(testing::ProgramPath(c.program), {missing}, dir.path(), "y\n");
    EXPECT_TRUE(run.output.ends_with(c.ending)) << c.program << ":\n" << run.output;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.program;
    EXPECT_TRUE(testing::ListDirectory(dir.path()).empty()) << c.program;
  }
}

}  // namespace
}  // namespace qv
