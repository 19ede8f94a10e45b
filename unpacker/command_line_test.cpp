// The command line: options, players, the directory, the usage screen and the
// lines of a run that finds nothing.
#include <gtest/gtest.h>

#include "unpacker/test_support.h"

#ifndef _WIN32
#include "platform/posix_file_system.h"
#endif

namespace qv::testing {
namespace {

// The text is compared byte for byte after kBanner, so the tab behind each option letter, the
// order of the options and the final newline all count. A change to the option table has to be
// made here too.
const std::string kUsage =
    "Usage: QVSPLIT [options...] [player...] [directory]\n"
    "\n"
    "The parameters may appear in any order, but must be separated by spaces.\n"
    "\n"
    "Valid options:\n"
    " /d\tdon't erase RSTs after unpacking\n"
    " /x\tfor extended status messages\n"
    " /w\tcreate Winplan files\n"
    " /t\tcreate TARGETx.EXT files\n"
    " /f\tignore checksum errors\n"
    " /a\tdon't unpack Winplan section of RSTs\n"
    "\n"
    "Report bugs to <qv-utilities@example.org>\n";
const std::string kInvalid = "Invalid Parameter. QVSPLIT /? for help.\n";
const std::string kNothing = "No RST files found - nothing unpacked.\n";
// Follows kNothing when no directory was given. With a directory on the command line the run ends
// at kNothing.
const std::string kHelpHint = "Type \"QVSPLIT /?\" for a help screen.\n";

// Parameters are taken in order and the first one that ends the program decides the output: "/?"
// before "/q" gives the usage screen, "/q" before "/?" the invalid-parameter line. "-" introduces
// options as "/" does, and letters can share one parameter, so "/dq" fails although "d" is known.
// "12" and "13" both lie past the last player, 11, so they count as two directories, and a second
// directory is invalid just as "other" is after "game".
TEST(QvsplitCommandLine, EndsEarlyOnUsageAndInvalidParametersWithoutTouchingFiles) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const Case cases[] = {
      {{"/?"}, kUsage},
      {{"-x?"}, kUsage},
      {{"/?", "/q"}, kUsage},
      {{"/q", "/?"}, kInvalid},
      {{"/dq"}, kInvalid},
      {{"-d/x/z"}, kInvalid},
      {{"game", "other"}, kInvalid},
      {{"12", "13"}, kInvalid},
  };
  for (const Case& c : cases) {
    Game game;
    // Gives the run something to unpack, so that a run that went on past the bad parameter would
    // show in the directory listing.
    game.PutResult(3, result_fixture::SampleResult());
    RunResult run = game.Run(c.args);
    // Ending early is no failure to the caller: an invalid parameter also exits with 0.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(SameBytes(kBanner + c.output, run.output)) << c.args[0];
    EXPECT_EQ(game.Names(), std::vector<std::string>{"PLAYER3.RST"}) << c.args[0];
  }
}

TEST(QvsplitCommandLine, ReportsNothingFoundWithTheHelpHintOnlyWithoutADirectory) {
  Game game;
  // The directory exists but is empty, so the second run also finds nothing and differs from the
  // first in the missing hint alone.
  MakeDirectory(game.dir / "game");
  RunResult here = game.Run({});
  EXPECT_EQ(here.exitCode, 0);
  EXPECT_TRUE(SameBytes(kBanner + kNothing + kHelpHint, here.output));
  RunResult there = game.Run({"game"});
  EXPECT_TRUE(SameBytes(kBanner + kNothing, there.output));
  EXPECT_EQ(game.Names(), std::vector<std::string>{"game"});
}

TEST(QvsplitCommandLine, PlayersDirectoryAndOptionsMayComeInAnyOrder) {
  Game game;
  MakeDirectory(game.dir / "game");
  // The name is lower case on disk while the output shows PLAYER3.RST, so the file must be found
  // whatever its case.
  WriteFile(game.dir / "game/player3.rst",
            result_fixture::Build(result_fixture::SampleResult()).bytes);
  // Player 3 is named twice, on both sides of an option, and is still unpacked and counted once.
  RunResult run = game.Run({"3", "/d", "3", "game"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("Unpacking PLAYER3.RST:\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Erasing"), std::string::npos);
  EXPECT_TRUE(run.output.ends_with("\n1 RST file unpacked.\n")) << run.output;
  EXPECT_TRUE(FileExistsOnDisk(game.dir / "game/player3.rst"));
  EXPECT_TRUE(FileExistsOnDisk(game.dir / "game/SHIP3.DAT"));
}

// 12 is past the last player, so it names the directory. With no player named, the run finds
// PLAYER1.RST there by itself.
TEST(QvsplitCommandLine, TakesANumberOutsideThePlayersAsTheDirectory) {
  Game game;
  MakeDirectory(game.dir / "12");
  WriteFile(game.dir / "12/PLAYER1.RST",
            result_fixture::Build(result_fixture::SampleResult()).bytes);
  RunResult run = game.Run({"12"});
  EXPECT_TRUE(run.output.ends_with("1 RST file unpacked.\n")) << run.output;
  EXPECT_TRUE(FileExistsOnDisk(game.dir / "12/GEN1.DAT"));
}

// Leading zeros make no number too long to be a player, and a number past
// the players, however long, neither wraps round into them nor stops at the
// player its first digits name.
TEST(QvsplitCommandLine, APlayerNumberMayHaveAnyNumberOfLeadingZeros) {
  struct Case {
    std::string parameter;
    int player;  // 0: the parameter is the directory
  };
  // 4294967299 is 2^32 + 3 and 18446744073709551619 is 2^64 + 3, so a 32-bit or 64-bit overflow
  // would turn them into player 3. "110" would become player 11 if reading stopped after two
  // digits.
  const Case cases[] = {
      {"000003", 3},     {"0000000000000000000000000011", 11}, {"000012", 0}, {"110", 0},
      {"4294967299", 0}, {"18446744073709551619", 0},
  };
  for (const Case& c : cases) {
    Game game;
    game.PutResult(3, result_fixture::SampleResult());
    game.PutResult(11, result_fixture::SampleResult());
    // The directory is made even when the parameter should be a player, so either reading finds a
    // file to unpack. The count is then 1 both ways, and the GEN file that appears tells which
    // reading was taken.
    MakeDirectory(game.dir / c.parameter);
    game.Put(c.parameter + "/PLAYER1.RST",
             result_fixture::Build(result_fixture::SampleResult()).bytes);
    RunResult run = game.Run({c.parameter, "/d"});
    std::string unpacked =
        c.player == 0 ? c.parameter + "/GEN1.DAT" : "GEN" + std::to_string(c.player) + ".DAT";
    EXPECT_TRUE(run.output.ends_with("\n1 RST file unpacked.\n")) << c.parameter << run.output;
    EXPECT_TRUE(game.Has(unpacked)) << c.parameter;
  }
}

// A game directory named in the host's character set: the parameter is
// upper-cased in its ASCII letters only and still finds the directory.
TEST(QvsplitCommandLine, UnpacksInADirectoryNamedInTheHostsCharacterSet) {
  for (const std::string& name : HostCharacterSetNames()) {
    Game game;
    MakeDirectory(game.dir / name);
    game.Put(name + "/PLAYER3.RST", result_fixture::Build(result_fixture::SampleResult()).bytes);
    RunResult run = game.Run({name});
    EXPECT_TRUE(run.output.ends_with("\n1 RST file unpacked.\n")) << name << run.output;
    EXPECT_TRUE(game.Has(name + "/GEN3.DAT")) << name;
    // Without option D the result file is erased, so the deletion has to reach the same directory
    // as the reading and writing did.
    EXPECT_FALSE(game.Has(name + "/PLAYER3.RST")) << name;
  }
}

TEST(QvsplitCommandLine, TakesAnExistingPathThatBeginsWithASlashAsTheDirectory) {
  Game game;
  game.PutResult(4, result_fixture::SampleResult());
  // On a POSIX host this absolute path starts with the character that also introduces options. The
  // "/d" behind it must still work as an option, which the kept PLAYER4.RST shows.
  RunResult run = game.Run({game.dir.path(), "/d"});
  EXPECT_TRUE(run.output.ends_with("1 RST file unpacked.\n")) << run.output;
  EXPECT_TRUE(game.Has("PLAYER4.RST"));
  EXPECT_TRUE(game.Has("GEN4.DAT"));
}

// Case folding folds the letters only: "[" and "{", "@" and "`", "]" and "}",
// "\\" and "|" differ by the bit that tells a letter's case, and are different
// characters all the same. The directory lookup ignoring case, alone and in
// a run, finds the letters' pair and none of the others.
TEST(QvsplitCommandLine, CaseFoldingFoldsTheLettersOnly) {
  QV_SKIP_UNLESS_POSIX("names that hold \"|\" and \"\\\\\" and a host that tells case apart");
  struct Case {
    std::string typed;
    std::string existing;
    bool found;
  };
  // "[" is 0x5B and "{" is 0x7B, so folding by the bit 0x20 alone would make them equal; "^" and
  // "~" differ the same way. Three pairs are tried in both directions, and GAME1 is the one that
  // must match.
  const Case cases[] = {
      {"game[1", "game{1", false}, {"game{1", "game[1", false},  {"game@1", "game`1", false},
      {"game`1", "game@1", false}, {"game]1", "game}1", false},  {"game}1", "game]1", false},
      {"game^1", "game~1", false}, {"game|1", "game\\1", false}, {"GAME1", "game1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " for " + c.existing);
    Game game;
    MakeDirectory(game.dir / c.existing);
    game.Put(c.existing + "/PLAYER3.RST",
             result_fixture::Build(result_fixture::SampleResult()).bytes);
#ifndef _WIN32
    std::string resolved = ResolveHostPath(game.dir / (c.typed + "/PLAYER3.RST"));
    EXPECT_EQ(resolved == game.dir / (c.existing + "/PLAYER3.RST"), c.found) << resolved;
#endif
    // Naming player 3 makes a failed lookup visible as a "Can't open" line; "/d" keeps the result
    // file when the lookup succeeds.
    RunResult run = game.Run({"/d", "3", c.typed});
    EXPECT_EQ(game.Has(c.existing + "/GEN3.DAT"), c.found) << run.output;
    if (!c.found) {
      EXPECT_TRUE(SameBytes(kBanner + "Can't open PLAYER3.RST.\n\n" + kNothing, run.output));
    }
  }
}

// The missing player 2 is reported ahead of the unpacking of player 5, although 5 comes first on
// the command line. It neither stops the run nor adds to the final count.
TEST(QvsplitCommandLine, NamedPlayersWithoutAResultFileAreReported) {
  Game game;
  game.PutResult(5, result_fixture::SampleResult());
  RunResult run = game.Run({"5", "2"});
  EXPECT_TRUE(
      run.output.starts_with(kBanner + "Can't open PLAYER2.RST.\n\nUnpacking PLAYER5.RST:\n"))
      << run.output;
  EXPECT_TRUE(run.output.ends_with("Erasing PLAYER5.RST\n\n1 RST file unpacked.\n")) << run.output;
}

}  // namespace
}  // namespace qv::testing
