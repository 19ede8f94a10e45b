// The command line, the dialogue, the usage text and spread mode, run through
// the executable.
#include <gtest/gtest.h>

#include <filesystem>

#include "merger/test_support.h"

namespace qv::testing {
namespace {

using chart_fixture::ChartBuilder;

// The text as the host's terminal receives it: the hex escapes are the UTF-8 bytes of the two
// guillemets. A letter from a to f right after such an escape would be taken into it, so keep that
// in mind when the wording changes.
const std::string kUsageShown =
    "Usage: QVFUSE [options] [\xC2\xABgamedir\xC2\xBB] [\xC2\xABrace\xC2\xBB \xC2\xABrace\xC2\xBB "
    "...]\n"
    "\n"
    "This program will merge all Trevic starcharts files from the specified\n"
    "game directory to generate a single file containing all information.\n"
    "The race list, if specified, says which race takes precedence if\n"
    "there are ambiguities. If no race list is given, the lowest race\n"
    "number \"wins\".\n"
    "\n"
    "Example:  QVFUSE game1 6 9 3\n"
    "  merges all starcharts files in `game1', prefer player 6's data to\n"
    "  all others, use player 9 if player 6 won't help, then player 3, then\n"
    "  all others.\n"
    "\n"
    "For options, see the documentation. This program knows the chart file\n"
    "format from Trevic v1.1.7.\n"
    "\n"
    "If invoked without parameters, QVFUSE starts in interactive mode.\n"
    "\n"
    "Bug reports, questions, other feedback to <qvfuse@qv-utilities.example>\n";

// The argument is the number of the planet, not of the race: the race comes from the file name.
// The tests here need a valid file more than its content, so one planet is enough.
ChartBuilder SmallChart(int16_t planet) {
  return ChartBuilder().PlanetNames({"COMMENT"}).Planet(chart_fixture::PlanetBody(planet));
}

// Each row is an argument list that ends the run before any merging. In the second row the usage
// request wins, although an unknown option and a repeated race follow it. In `/sVq' the letters
// are taken one by one in either case, S and V pass, and Q is reported in upper case behind the
// switch character that was typed. In the last row `-' and `/' count for nothing and `3' is a
// race, so `s' is the second directory name.
TEST(QvfuseCommandLine, ErrorsAndUsage) {
  // The first argument doubles as the label of a failed check, so a row needs at least one.
  struct Case {
    std::vector<std::string> args;
    std::string console;  // after the banner
    int exitCode;
  } cases[] = {
      {{"-?"}, kUsageShown, 0},
      {{"/v", "-?", "-x", "6", "6"}, kUsageShown, 0},
      {{"-x"}, Fatal("Invalid option `-X'. Use `qvfuse -?' for help."), 1},
      {{"/sVq"}, Fatal("Invalid option `/Q'. Use `qvfuse -?' for help."), 1},
      // A character that code page 437 lacks is shown whole.
      {{"/v\xD0\x96"}, Fatal("Invalid option `/\xD0\x96'. Use `qvfuse -?' for help."), 1},
      {{"6", "6"}, Fatal("Race number `6' specified twice."), 1},
      {{"game", "other"}, Fatal("Too many directory names."), 1},
      {{"empty"}, Fatal("Specified directory doesn't contain starcharts files."), 1},
      {{"0"}, Fatal("Specified directory doesn't contain starcharts files."), 1},
      {{"-s", "game"}, Fatal("No race numbers specified on command line."), 1},
      {{"game", "-", "/", "3", "s"}, Fatal("Too many directory names."), 1},
  };
  // All rows share one directory, which works because none of them gets as far as writing. A row
  // that merges would change what the following rows find.
  TempDir dir;
  MakeDirectory(dir / "empty");
  MakeDirectory(dir / "game");
  WriteChart(dir, "game/chart1.qv", SmallChart(1));
  for (const Case& c : cases) {
    RunResult result = RunQvfuse(dir, c.args);
    EXPECT_TRUE(SameBytes(kBannerShown + c.console, result.output)) << c.args[0];
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[0];
  }
  // Had a run merged after all, chart.qv would be listed here too.
  EXPECT_EQ(ListDirectory(dir / "game"), std::vector<std::string>{"chart1.qv"});
}

// Races go from 1 to 11, so `12' is read as the game directory, and the switch characters without
// letters are passed over. Race 2 is then found by the scan, not by an argument.
TEST(QvfuseCommandLine, NumbersOutsideTheRacesAndLoneSwitchesAreDirectoriesOrNothing) {
  TempDir dir;
  MakeDirectory(dir / "12");
  WriteChart(dir, "12/chart2.qv", SmallChart(2));
  RunResult result = RunQvfuse(dir, {"-", "12", "/"});
  // A prefix typed without a separator is shown with a backslash, whatever the host uses on disk.
  EXPECT_TRUE(SameBytes(MergeConsole("12\\", {2}), result.output));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(FileExistsOnDisk(dir / "12/chart.qv"));
}

// Race 6 has no file and drops out, which leaves 9 and 3 in the order given. Race 1 was not named
// but has a file, so it follows them: 9, 3, 1.
TEST(QvfuseCommandLine, GivenRacesComeFirstAndAbsentOnesAreDropped) {
  TempDir dir;
  MakeDirectory(dir / "game1");
  for (int race : {1, 3, 9}) {
    WriteChart(dir, "game1/chart" + std::to_string(race) + ".qv", SmallChart(1));
  }
  RunResult result = RunQvfuse(dir, {"game1", "6", "9", "3"});
  EXPECT_TRUE(SameBytes(MergeConsole("GAME1\\", {9, 3, 1}), result.output));
  EXPECT_EQ(result.exitCode, 0);

  // Verbose shows the progress notes; option M keeps DOS files.
  result = RunQvfuse(dir, {"-vm", "game1/"});
  // Without a race list the order is ascending. The three files hold the same planet 1, hence a
  // count of one planet, not three. The typed slash stays in the prefix, and no backslash is added
  // to it.
  std::string expected = kBannerShown + Bullet("Using races 1 3 9") + Bullet("Using DOS files.") +
                         "  - opened GAME1/chart1.qv\n  - opened GAME1/chart3.qv\n"
                         "  - opened GAME1/chart9.qv\n" +
                         Bullet("Pass 1 (header) (1) (3) (9)") +
                         Bullet("Pass 2 (planets) (1 planets) (ships) (0 ships) (autobuild)") +
                         Bullet("Done.");
  EXPECT_TRUE(SameBytes(expected, result.output));
}

// The directory is opened as typed and shown in its DOS form.
TEST(QvfuseCommandLine, AnAbsoluteHostPathIsOpenedWithItsSpelling) {
  // An argument that begins with a slash could also be an option group. Here it has to be taken as
  // a path.
  QV_SKIP_UNLESS_POSIX("host paths that begin with \"/\" and keep their spelling");
  TempDir dir;
  MakeDirectory(dir / "Game");
  WriteChart(dir, "Game/chart4.qv", SmallChart(4));
  RunResult result = RunQvfuse(dir, {dir / "Game"});
  EXPECT_TRUE(SameBytes(MergeConsole(AsciiUpperCase(dir / "Game\\"), {4}), result.output));
}

// A game directory named in the host's character set is found, upper-cased
// in its ASCII letters only, and shown as the host spells it.
TEST(QvfuseCommandLine, NamesInTheHostsCharacterSetShowAsTheHostSpellsThem) {
  // A fresh directory for each name keeps a chart.qv from one round out of the checks of the next.
  for (const std::string& name : HostCharacterSetNames()) {
    TempDir dir;
    MakeDirectory(dir / name);
    WriteChart(dir, name + "/chart2.qv", SmallChart(1));
    RunResult result = RunQvfuse(dir, {name});
    EXPECT_TRUE(SameBytes(MergeConsole(AsciiUpperCase(name) + "\\", {2}), result.output)) << name;
    EXPECT_TRUE(FileExistsOnDisk(dir / (name + "/chart.qv"))) << name;
    // A typed name, as it was typed.
    std::filesystem::remove(HostPath(dir / (name + "/chart.qv")));
    // The first line of input answers the directory question, and the empty second line states no
    // race preference. The chart.qv of the first run is gone by now, so the check for it below can
    // succeed only if this run writes its own.
    result = RunQvfuse(dir, {}, name + "\n\n");
    // The dialogue leaves the name in the case it was typed in, unlike the command line. Comparing
    // the end of the output is enough, since the tests of the dialogue cover the prompts before
    // it.
    EXPECT_TRUE(result.output.ends_with(LoadedLines(name + "\\", {2}) + Bullet("Pass 1") +
                                        Bullet("Pass 2") + Bullet("Done.")))
        << result.output;
    EXPECT_TRUE(FileExistsOnDisk(dir / (name + "/chart.qv"))) << name;
  }
}

const std::string kDialogueIntro =
    "This program will merge Trevic's starcharts files (chartX.qv) from many\n"
    "players into a single file. Please answer the following questions and\n"
    "confirm each answer with [Enter] to begin this process. If you want to\n"
    "cancel, hit [Ctrl-C].\n";
// Answers are read from the input and not echoed, so in the captured output a prompt runs straight
// into whatever is printed next.
const std::string kDirectoryPrompt = "\nGame directory (default: current directory): ";
// Shown once, after a directory has been accepted. A rejected race list repeats the prompt below
// but not this text.
const std::string kPrecedenceHelp =
    "\n"
    "This program merges multiple files. If two or more files contain\n"
    "information which is equally good, this program must decide which one\n"
    "to take into the new file. Therefore, you can specify priorities for\n"
    "each file. For example, if there are Auto Build settings for an unowned\n"
    "planet, they are taken from the highest-priority file. Please enter the\n"
    "race numbers in order of decreasing precedence. E.g., if you want to\n"
    "say that the Cyborgs have highest priority, followed by the Robots,\n"
    "enter `6 9'. All other files will have lowest priority. If you only\n"
    "play one race, enter that race number. If still unsure, just hit\n"
    "[Enter], and I'll try my very best anyway.\n";
const std::string kRacesPrompt = "\nRaces in decreasing order of precedence: ";

// `empty' is refused and `game' accepted. `6 x' is refused as a whole: if its 6 were kept, the 6
// that opens the next line would draw a warning of its own. The last line shows that commas, even
// doubled, and tabs separate numbers. Its second 6 is a warning here, where the command line makes
// it fatal. Race 2 has a file but was not named, so the order is 6, 9, 2.
TEST(QvfuseDialogue, AsksAgainForDirectoriesAndRaceLists) {
  TempDir dir;
  MakeDirectory(dir / "empty");
  MakeDirectory(dir / "game");
  for (int race : {2, 6, 9}) {
    WriteChart(dir, "game/chart" + std::to_string(race) + ".qv", SmallChart(1));
  }
  RunResult result = RunQvfuse(dir, {}, "empty\ngame\n6 x\n6,,9\t6\n");
  std::string expected = kBannerShown + kDialogueIntro + kDirectoryPrompt +
                         "ERROR: This directory does not contain starcharts files. Please enter\n"
                         "       another one.\n" +
                         kDirectoryPrompt + kPrecedenceHelp + kRacesPrompt +
                         "ERROR: invalid race number `x' specified, please try again.\n" +
                         kRacesPrompt +
                         "WARNING: race number `6' specified twice -- ignored second time\n\n" +
                         Bullet("Using races 6 9 2") + LoadedLines("game\\", {6, 9, 2}) +
                         Bullet("Pass 1") + Bullet("Pass 2") + Bullet("Done.");
  EXPECT_TRUE(SameBytes(expected, result.output));
  EXPECT_EQ(result.exitCode, 0);
}

// The files are created in the order 5, 3 and used in the order 3, 5, so the race number decides
// and not the age of the file.
TEST(QvfuseDialogue, EmptyAnswersMeanTheCurrentDirectoryAndNoPreference) {
  TempDir dir;
  WriteChart(dir, "chart5.qv", SmallChart(1));
  WriteChart(dir, "chart3.qv", SmallChart(1));
  RunResult result = RunQvfuse(dir, {}, "\n\n");
  std::string expected = kBannerShown + kDialogueIntro + kDirectoryPrompt + kPrecedenceHelp +
                         kRacesPrompt + "\n" + Bullet("Using races 3 5") + LoadedLines("", {3, 5}) +
                         Bullet("Pass 1") + Bullet("Pass 2") + Bullet("Done.");
  EXPECT_TRUE(SameBytes(expected, result.output));
  EXPECT_TRUE(FileExistsOnDisk(dir / "chart.qv"));
}

// The input stops at the first question, after a refused directory, and after a refused race list.
// A loop that asks again must notice the end of the input, or it would never finish.
TEST(QvfuseDialogue, TheEndOfTheInputEndsTheRun) {
  TempDir dir;
  WriteChart(dir, "chart5.qv", SmallChart(1));
  // The cursor still stands behind the prompt, so a line break comes before the message.
  const std::string fatal = "\n" + Fatal("No answer: the input has ended.");
  struct Case {
    std::string input;
    std::string console;
  } cases[] = {
      {"", kDialogueIntro + kDirectoryPrompt + fatal},
      {"nowhere\n", kDialogueIntro + kDirectoryPrompt +
                        "ERROR: This directory does not contain starcharts files. Please enter\n"
                        "       another one.\n" +
                        kDirectoryPrompt + fatal},
      {"\n1 x\n", kDialogueIntro + kDirectoryPrompt + kPrecedenceHelp + kRacesPrompt +
                      "ERROR: invalid race number `x' specified, please try again.\n" +
                      kRacesPrompt + fatal},
  };
  for (const Case& c : cases) {
    RunResult result = RunQvfuse(dir, {}, c.input);
    EXPECT_TRUE(SameBytes(kBannerShown + c.console, result.output));
    EXPECT_EQ(result.exitCode, 1);
  }
  // The directory does hold a starcharts file, so a run that took the missing answer for an empty
  // one would have merged it.
  EXPECT_FALSE(FileExistsOnDisk(dir / "chart.qv"));
}

// Race 3 has an old file to replace and race 5 has none, so both ways of writing a target are
// covered, once from extended memory and once from the open file.
TEST(QvfuseSpread, CopiesChartQvOverTheNamedRaces) {
  TempDir dir;
  std::string merged = SmallChart(7).Stamp(3).Build();
  WriteFile(dir / "chart.qv", merged);
  WriteFile(dir / "chart3.qv", "old content of race 3");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/S", "3", "5"}, std::vector<std::string>{"-sm", "3", "5"}}) {
    RunResult result = RunQvfuse(dir, args);
    std::string storage = args[0] == "/S" ? Bullet("Using XMS.") + "  - loaded chart.qv into XMS\n"
                                          : Bullet("Using DOS files.") + "  - opened chart.qv\n";
    EXPECT_TRUE(SameBytes(
        kBannerShown + storage + Bullet("chart3.qv.") + Bullet("chart5.qv.") + Bullet("Done."),
        result.output));
    EXPECT_EQ(result.exitCode, 0);
    // The targets are byte for byte the source, its stamp included: spreading copies and does not
    // merge again.
    EXPECT_TRUE(SameBytes(merged, ReadOrEmpty(dir / "chart3.qv")));
    EXPECT_TRUE(SameBytes(merged, ReadOrEmpty(dir / "chart5.qv")));
  }
  // The exact listing also shows that no temporary file stays behind.
  EXPECT_EQ(ListDirectory(dir.path()),
            (std::vector<std::string>{"chart.qv", "chart3.qv", "chart5.qv"}));
}

// The storage line comes first in both cases, because chart.qv is opened after the kind of storage
// has been chosen.
TEST(QvfuseSpread, AMissingOrBadChartQvIsFatal) {
  TempDir dir;
  RunResult result = RunQvfuse(dir, {"-s", "2"});
  EXPECT_TRUE(SameBytes(kBannerShown + Bullet("Using XMS.") + Fatal("Can't open `chart.qv'."),
                        result.output));
  EXPECT_EQ(result.exitCode, 1);
  // The first seven bytes are right and the eighth is wrong, so the whole eight-byte signature has
  // to be compared.
  WriteFile(dir / "chart.qv", "QVchart!and more");
  result = RunQvfuse(dir, {"-s", "2"});
  EXPECT_TRUE(SameBytes(kBannerShown + Bullet("Using XMS.") +
                            Fatal("Bad file format: chart.qv\n"
                                  "This file is not a Trevic 1.0.8 starcharts file. If it's "
                                  "from an\n"
                                  "older Trevic version, load it into Trevic once to convert it "
                                  "to the\n"
                                  "new format."),
                        result.output));
  EXPECT_FALSE(FileExistsOnDisk(dir / "chart2.qv"));
}

// One target that fails costs a warning and nothing else: race 6 is still written and the exit
// code stays 0. The warning stands without a progress line for chart4.qv, because creation fails
// before that name is shown.
TEST(QvfuseSpread, ATargetThatCantBeCreatedIsWarnedAbout) {
  TempDir dir;
  WriteChart(dir, "chart.qv", SmallChart(1));
  MakeDirectory(dir / "chart4.qv");  // refused as a DOS create refuses it
  RunResult result = RunQvfuse(dir, {"-s", "4", "6"});
  EXPECT_TRUE(SameBytes(kBannerShown + LoadedLines("", {}) + "  - loaded chart.qv into XMS\n" +
                            Warned("can't create file chart4.qv") + Bullet("chart6.qv.") +
                            Bullet("Done."),
                        result.output));
  EXPECT_EQ(result.exitCode, 0);
  // The directory in the way is neither removed nor filled.
  EXPECT_EQ(ListDirectory(dir / "chart4.qv"), std::vector<std::string>{});
}

}  // namespace
}  // namespace qv::testing
