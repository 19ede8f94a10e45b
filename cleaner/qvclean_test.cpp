// The clean-up runs of qvclean: named players with players left in INIT.TMP,
// all players after the confirmation, option L, the verbose lines, player 11's
// names, lower-case files and a failing INIT.TMP write.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "cleaner/test_support.h"
#include "platform/file_system.h"

namespace qv::cleaner_test {
namespace {

using qv::testing::SameBytes;
using qv::testing::TempDir;
namespace fx = qv::cleaner_fixture;

// One content for CONTROL.DAT throughout, so that a snapshot shows whether a run left its bytes
// alone.
const std::string kControl = fx::ControlDat();

// The players are flags scanned upwards, so "5 3 5 4" cleans 3, 4 and 5 once each. Player 4 has a
// word in the record but no files: it is reported as not found and its word is still cleared. That
// leaves the words of players 7 and 9, hence "2 player's files remain."
TEST(QvcleanNamedPlayers, CleansThemInAscendingOrderAndRewritesTheRecordOfTheOthers) {
  TempDir dir;
  for (int player : {3, 5, 7, 9}) fx::WriteFiles(dir.path(), fx::PlayerFileNames(player));
  // Work files go in every completed run. The long-kept files need option L, the settings files
  // need option L and no player left, and RACE.NM is in none of the cleaner's lists, so these
  // three groups have to survive.
  fx::WriteFiles(
      dir.path(),
      Joined(
          {fx::LongKeptFileNames(3), fx::WorkFileNames(), fx::SettingsFileNames(), {"RACE.NM"}}));
  fx::WriteFileBytes(dir.path(), "CONTROL.DAT", kControl);
  // Words other than 1 are kept as they are.
  fx::WriteFileBytes(dir.path(), "INIT.TMP", fx::InitTmp({0, 0, 1, 1, 1, 0, 0x0102, 0, 0xFFFF}));
  // The expected state is derived from this snapshot, so a file deleted or changed by mistake
  // fails the test even if no line here names it.
  auto before = fx::Snapshot(dir.path());

  auto result = RunClean(dir.path(), {"5", "3", "5", "4"});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(kBanner + "Player 3 files deleted.\n"
                                  "Player 4 data files not found.\n"
                                  "Player 5 files deleted.\n"
                                  "2 player's files remain.\n",
                        result.output));
  // CONTROL.DAT is not taken out, because it goes only when no player is left.
  auto expected = Without(
      before, Joined({fx::PlayerFileNames(3), fx::PlayerFileNames(5), fx::WorkFileNames()}));
  // The first word belongs to player 1, so the cleared ones are the third to fifth. 0x0102 and
  // 0xFFFF come back unchanged, since any word other than zero counts as a player present.
  expected["INIT.TMP"] = fx::InitTmp({0, 0, 0, 0, 0, 0, 0x0102, 0, 0xFFFF});
  EXPECT_EQ(fx::Snapshot(dir.path()), expected);
}

// Ten bytes hold the words of players 1 to 5. The word of player 6 is cut off and reads as zero,
// so that player is no longer counted. Clearing player 2 leaves 1, 3, 4 and 5, which are written
// back as a full record of 22 bytes.
TEST(QvcleanNamedPlayers, AShortRecordIsWrittenBackWhole) {
  TempDir dir;
  fx::WriteFileBytes(dir.path(), "INIT.TMP", fx::Truncated(fx::InitTmpFor({1, 2, 3, 4, 5, 6}), 10));
  auto result = RunClean(dir.path(), {"2"});
  EXPECT_TRUE(SameBytes(kBanner + "Player 2 data files not found.\n4 player's files remain.\n",
                        result.output));
  EXPECT_TRUE(SameBytes(fx::InitTmpFor({1, 3, 4, 5}), *qv::testing::ReadFile(dir / "INIT.TMP")));
}

// The files the unpacker leaves after unpacking players 3 and 5.
void WriteUnpackedGame(const std::string& directory) {
  // RACE.NM stands for the files a run must never touch, as it is in none of the deletion lists.
  fx::WriteFiles(directory,
                 Joined({fx::UnpackedFileNames(3), fx::UnpackedFileNames(5), {"RACE.NM"}}));
  fx::WriteFileBytes(directory, "CONTROL.DAT", kControl);
  fx::WriteFileBytes(directory, "INIT.TMP", fx::InitTmpFor({3, 5}));
}

// A game of named files, CONTROL.DAT where `control` says and INIT.TMP
// recording `recorded` unless that is empty; the run's console after the
// banner, the files it deletes, and INIT.TMP after it where it stays.
struct CleanCase {
  // Also becomes the test's name, so it has to be unique and made of letters, digits and
  // underscores only, as GoogleTest demands.
  const char* what;
  std::vector<std::string> files;
  bool control;
  // Empty means that there is no INIT.TMP at all; the cleaner then reads a table of zeros and goes
  // on.
  std::vector<int> recorded;
  std::vector<std::string> args;
  // The whole standard input of the run; it matters only where args name no player, as only then
  // the question is asked.
  std::string answer;
  std::string output;
  // Has to name CONTROL.DAT and INIT.TMP too where the run ends the record.
  std::vector<std::string> deleted;
  // Empty means that no rewritten INIT.TMP is expected: it was deleted, or there was none before.
  std::vector<int> recordedAfter;
};

// GoogleTest finds this overload by the argument's namespace and prints the case's name in place
// of the raw bytes of the struct.
void PrintTo(const CleanCase& c, std::ostream* out) { *out << c.what; }

class QvcleanRun : public ::testing::TestWithParam<CleanCase> {};

// Compares the console byte for byte and then the whole directory, so each case also proves that
// nothing outside its deleted list is gone and that no extra file appears.
TEST_P(QvcleanRun, DeletesThePlayersFilesAndKeepsTheRecordOfTheOthers) {
  const CleanCase& c = GetParam();
  TempDir dir;
  fx::WriteFiles(dir.path(), c.files);
  if (c.control) fx::WriteFileBytes(dir.path(), "CONTROL.DAT", kControl);
  if (!c.recorded.empty()) fx::WriteFileBytes(dir.path(), "INIT.TMP", fx::InitTmpFor(c.recorded));
  auto before = fx::Snapshot(dir.path());
  auto result = RunClean(dir.path(), c.args, c.answer);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(kBanner + c.output, result.output));
  auto expected = Without(before, c.deleted);
  // Set after the deletions are taken out, so that the rewritten record replaces the old bytes
  // kept from the snapshot.
  if (!c.recordedAfter.empty()) expected["INIT.TMP"] = fx::InitTmpFor(c.recordedAfter);
  EXPECT_EQ(fx::Snapshot(dir.path()), expected);
}

// The closing line when players were named and none is left, even if none of those named had a
// file.
const std::string kNoneRemain = "No player data files remain.\n";

// Whether players are left is decided by the record and by failed deletions, not by looking for
// files. In the first case player 5 still has files, but without INIT.TMP no player counts as
// left, so CONTROL.DAT goes. In the fourth, player 2 is recorded but has no files: the closing
// line is "No player data files found.", yet the work files, CONTROL.DAT and INIT.TMP are deleted.
// The two cases with option L differ only in whether a player is left, which decides about the
// settings files.
INSTANTIATE_TEST_SUITE_P(
    Cases, QvcleanRun,
    ::testing::Values(
        CleanCase{"WithoutRecordTheControlFileGoesToo",
                  Joined({fx::PlayerFileNames(3), fx::PlayerFileNames(5), fx::LongKeptFileNames(3),
                          fx::SettingsFileNames()}),
                  true,
                  {},
                  {"3"},
                  "",
                  "Player 3 files deleted.\n" + kNoneRemain,
                  Joined({fx::PlayerFileNames(3), {"CONTROL.DAT"}}),
                  {}},
        CleanCase{"NamedPlayerWithoutFilesStillEndsTheRecord",
                  {},
                  true,
                  {6},
                  {"6"},
                  "",
                  "Player 6 data files not found.\n" + kNoneRemain,
                  {"CONTROL.DAT", "INIT.TMP"},
                  {}},
        CleanCase{"AfterUnpackingTwoPlayersCleaningOneLeavesTheOtherRecorded",
                  Joined({fx::UnpackedFileNames(3), fx::UnpackedFileNames(5), {"RACE.NM"}}),
                  true,
                  {3, 5},
                  {"3"},
                  "",
                  "Player 3 files deleted.\n1 player's files remain.\n",
                  fx::UnpackedFileNames(3),
                  {5}},
        CleanCase{"YesWithoutPlayerFilesStillClearsTheSharedFiles",
                  Joined({fx::WorkFileNames(), fx::LongKeptFileNames(2)}),
                  true,
                  {2},
                  {},
                  "y\n",
                  "Kill all game files in current directory (y/n)?: No player data files found.\n",
                  Joined({fx::WorkFileNames(), {"CONTROL.DAT", "INIT.TMP"}}),
                  {}},
        CleanCase{"LongKeptWithPlayersLeftTheSettingsFilesStay",
                  Joined({fx::PlayerFileNames(3), fx::LongKeptFileNames(3), fx::PlayerFileNames(5),
                          fx::LongKeptFileNames(5), fx::SettingsFileNames()}),
                  true,
                  {3, 5},
                  {"/L", "3"},
                  "",
                  "Player 3 files deleted.\n1 player's files remain.\n",
                  Joined({fx::PlayerFileNames(3), fx::LongKeptFileNames(3)}),
                  {5}},
        // Only long-kept files were there: they count as the player's files.
        CleanCase{"LongKeptWithNoPlayerLeftTheSettingsFilesGo",
                  Joined({fx::LongKeptFileNames(3),
                          fx::SettingsFileNames(),
                          fx::LongKeptFileNames(5),
                          {"RACE.NM"}}),
                  false,
                  {3},
                  {"3", "/l"},
                  "",
                  "Player 3 files deleted.\n" + kNoneRemain,
                  Joined({fx::LongKeptFileNames(3), fx::SettingsFileNames(), {"INIT.TMP"}}),
                  {}}),
    [](const auto& info) { return std::string(info.param.what); });

// Only the first character of the answer counts, so " y" is a refusal because of its leading
// blank. The empty string is the end of input, while "\n" is an empty line.
TEST(QvcleanAllPlayers, AnythingButYesLeavesEverything) {
  for (std::string answer : {"n\n", "\n", "", "N\n", "no\n", " y\n", "\r\n"}) {
    // PrintToString shows line breaks as escapes, so that "\n" and "\r\n" can be told apart in a
    // failure message.
    SCOPED_TRACE(::testing::PrintToString(answer));
    TempDir dir;
    WriteUnpackedGame(dir.path());
    // Work files are deleted without regard to players once a run gets past the question, so their
    // survival shows that a refusal ends the run before that step.
    fx::WriteFiles(dir.path(), fx::WorkFileNames());
    auto before = fx::Snapshot(dir.path());
    auto result = RunClean(dir.path(), {}, answer);
    EXPECT_EQ(result.exitCode, 0);
    // No answer at all (the end of input) still ends the prompt's line.
    std::string lineEnd = answer.empty() ? "\n" : "";
    // The typed answer comes from the input and is not part of the output, so after a refusal the
    // text ends right behind the question.
    EXPECT_TRUE(SameBytes(kBanner + "Kill all game files in current directory (y/n)?: " + lineEnd,
                          result.output));
    EXPECT_EQ(fx::Snapshot(dir.path()), before);
  }
}

// "yes" passes by its first letter, and the "y" without a line break shows that a last line cut
// short by the end of input is still an answer.
TEST(QvcleanAllPlayers, YesCleansEveryPlayerWithFilesAndEndsTheRecord) {
  for (const char* answer : {"yes\n", "Y\n", "y"}) {
    SCOPED_TRACE(::testing::PrintToString(answer));
    TempDir dir;
    qv::testing::MakeDirectory(dir / "game");
    std::string game = dir / "game";
    fx::WriteFiles(game, Joined({fx::PlayerFileNames(1),
                                 fx::UnpackedFileNames(4),
                                 fx::PlayerFileNames(11),
                                 fx::LongKeptFileNames(4),
                                 fx::WorkFileNames(),
                                 fx::SettingsFileNames(),
                                 {"RACE.NM"}}));
    fx::WriteFileBytes(game, "CONTROL.DAT", kControl);
    // Player 2 is recorded but has no files. When all players are cleaned, missing ones are not
    // reported, so the output has no line for it, and its word is cleared all the same.
    fx::WriteFileBytes(game, "INIT.TMP", fx::InitTmpFor({1, 2, 4, 11}));
    auto result = RunClean(dir.path(), {"game"}, answer);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(SameBytes(kBanner + "Kill all game files in GAME\\ (y/n)?: "
                                    "Player 1 files deleted.\n"
                                    "Player 4 files deleted.\n"
                                    "Player 11 files deleted.\n"
                                    "No player data files remain.\n",
                          result.output));
    // Written out in full instead of derived from a snapshot: what stays without option L is the
    // long-kept files, the settings files and RACE.NM. CONTROL.DAT, INIT.TMP and the work files
    // are absent, as no player is left.
    std::map<std::string, std::string> expected;
    for (const std::string& name :
         Joined({fx::LongKeptFileNames(4), fx::SettingsFileNames(), {"RACE.NM"}})) {
      expected[name] = "data of " + name;
    }
    EXPECT_EQ(fx::Snapshot(game), expected);
  }
}

// The question names a game directory as the host spells it (upper-cased in
// its ASCII letters only), and the files go from that directory.
TEST(QvcleanAllPlayers, TheQuestionShowsADirectoryNamedInTheHostsCharacterSet) {
  // Each name gets a directory of its own, so one that fails does not disturb the next.
  for (const std::string& name : qv::testing::HostCharacterSetNames()) {
    TempDir dir;
    qv::testing::MakeDirectory(dir / name);
    std::string game = dir / name;
    // The test support's writes, which take UTF-8 paths on every host.
    for (const std::string& file : fx::PlayerFileNames(3))
      qv::testing::WriteFile(game + "/" + file, file);
    qv::testing::WriteFile(game + "/INIT.TMP", fx::InitTmpFor({3}));
    auto result = RunClean(dir.path(), {name}, "y\n");
    // The name is upper-cased by the same function for the expected text, which leaves letters
    // outside ASCII alone; the shown form is for the question only, and the files are opened by
    // another one.
    EXPECT_TRUE(SameBytes(kBanner + "Kill all game files in " + qv::AsciiUpperCase(name) +
                              "\\ (y/n)?: Player 3 files deleted.\nNo player data files remain.\n",
                          result.output))
        << name;
    // The directory held only files of player 3 and the record, so it has to be empty. The absent
    // CONTROL.DAT and work files cause no warning.
    EXPECT_TRUE(qv::testing::ListDirectory(game).empty()) << name;
  }
}

// The lines follow the order of the cleaner's lists, not that in which the files were made.
// MESS353.DAT is MESS35.DAT with player 3's number before the dot. Player 5 is not in the record,
// but is cleaned because it was named. With no player left, CONTROL.DAT and INIT.TMP follow the
// work files, and RN.DAT comes last because of option L.
TEST(QvcleanVerbose, ListsEachDeletedFileBeforeItsPlayerLine) {
  TempDir dir;
  fx::WriteFiles(dir.path(),
                 {"SHIP3.DAT", "BDATA3.DAT", "MESS353.DAT", "CHART3.QV", "TEMP3.TRN", "VPA3.DB",
                  "PATH.DAT", "TEMP.PLN", "RN.DAT", "CONTROL.DAT", "SHIP5.DAT", "MT5.TXT"});
  // A directory by a player file's name is not deleted and not counted.
  qv::testing::MakeDirectory(dir / "GEN3.DAT");
  fx::WriteFileBytes(dir.path(), "INIT.TMP", fx::InitTmpFor({3}));
  auto result = RunClean(dir.path(), {"/x", "5", "/l", "3"});
  EXPECT_TRUE(SameBytes(kBanner + " - BDATA3.DAT\n"
                                  " - SHIP3.DAT\n"
                                  " - MESS353.DAT\n"
                                  " - TEMP3.TRN\n"
                                  " - CHART3.QV\n"
                                  " - VPA3.DB\n"
                                  "Player 3 files deleted.\n"
                                  " - SHIP5.DAT\n"
                                  " - MT5.TXT\n"
                                  "Player 5 files deleted.\n"
                                  " - TEMP.PLN\n"
                                  " - PATH.DAT\n"
                                  " - CONTROL.DAT\n"
                                  " - INIT.TMP\n"
                                  " - RN.DAT\n"
                                  "No player data files remain.\n",
                        result.output));
  // If the directory GEN3.DAT counted as a file that could not be deleted, player 3 would stay on
  // record and INIT.TMP would still be here.
  EXPECT_EQ(qv::testing::ListDirectory(dir.path()), std::vector<std::string>{"GEN3.DAT"});
}

// A number of two digits goes in whole, so MESS35.DAT becomes MESS3511.DAT. The names are spelled
// out here, the 22 player files first and then the 12 long-kept ones, so that the order and
// spelling of both lists are checked without relying on the fixture.
TEST(QvcleanVerbose, PlayerElevenHasTheNumberBeforeEveryDot) {
  const std::vector<std::string> names = {
      "BDATA11.DAT",  "BDATA11.DIS",  "GEN11.DAT",    "MDATA11.DAT",  "PDATA11.DAT",  "PDATA11.DIS",
      "SHIP11.DAT",   "SHIP11.DIS",   "SHIPXY11.DAT", "TARGET11.DAT", "TARGET11.EXT", "VCR11.DAT",
      "OBJ11.QV",     "CONTRL11.DAT", "MESS3511.DAT", "MESS11.DAT",   "MT11.TXT",     "KORE11.DAT",
      "SKORE11.DAT",  "CP11.QV",      "FAT11.TRN",    "TEMP11.TRN",   "CHART11.QV",   "MESS11.QV",
      "FLEET11.QV",   "TEAM11.QV",    "AUTO11.DAT",   "NOTES11.DAT",  "PREF11.DAT",   "TASK11.DAT",
      "CONFIG11.DAT", "VM11.QV",      "CMD11.TXT",    "VPA11.DB"};
  TempDir dir;
  fx::WriteFiles(dir.path(), names);
  // Player 1 stays recorded, so the record is rewritten rather than deleted, with the word of
  // player 11 cleared.
  fx::WriteFileBytes(dir.path(), "INIT.TMP", fx::InitTmpFor({11, 1}));
  auto result = RunClean(dir.path(), {"/X", "11", "/L"});
  std::string expected = kBanner;
  for (const std::string& name : names) expected += " - " + name + "\n";
  expected += "Player 11 files deleted.\n1 player's files remain.\n";
  EXPECT_TRUE(SameBytes(expected, result.output));
  EXPECT_EQ(qv::testing::ListDirectory(dir.path()), std::vector<std::string>{"INIT.TMP"});
  EXPECT_TRUE(SameBytes(fx::InitTmpFor({1}), *qv::testing::ReadFile(dir / "INIT.TMP")));
  // The fixture's lists are the same names.
  EXPECT_EQ(Joined({fx::PlayerFileNames(11), fx::LongKeptFileNames(11)}), names);
}

// Changes ASCII letters only, by adding 32, which turns 'A' (65) into 'a' (97). The list is taken
// by value, so the caller's names stay as they are.
std::vector<std::string> LowerCase(std::vector<std::string> names) {
  for (std::string& name : names) {
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return names;
}

// The files, the directory and the record are in lower case, while the command line says GAME and
// the cleaner's lists are in upper case. This has to work on hosts whose file names are
// case-sensitive too.
TEST(QvcleanLowerCase, NamesMatchFilesIgnoringCaseAndTheRecordKeepsItsSpelling) {
  TempDir dir;
  std::string game = dir / "game";
  qv::testing::MakeDirectory(game);
  fx::WriteFiles(
      game,
      LowerCase(Joined({fx::UnpackedFileNames(3), fx::UnpackedFileNames(5), fx::WorkFileNames()})));
  fx::WriteFileBytes(game, "control.dat", kControl);
  fx::WriteFileBytes(game, "init.tmp", fx::InitTmpFor({3, 5}));
  auto before = fx::Snapshot(game);
  auto result = RunClean(dir.path(), {"GAME", "3", "/x"});
  std::string expected = kBanner;
  // In the cleaner's order and spelling, whatever the spelling on disk.
  const auto unpacked = fx::UnpackedFileNames(3);
  // Going through the full list and picking the unpacked names gives the cleaner's order, whatever
  // order the fixture has for unpacked files.
  for (const std::string& name : fx::PlayerFileNames(3)) {
    if (std::find(unpacked.begin(), unpacked.end(), name) != unpacked.end()) {
      expected += " - " + name + "\n";
    }
  }
  expected += "Player 3 files deleted.\n";
  for (const std::string& name : fx::WorkFileNames()) expected += " - " + name + "\n";
  expected += "1 player's files remain.\n";
  EXPECT_TRUE(SameBytes(expected, result.output));
  auto left = Without(before, LowerCase(Joined({fx::UnpackedFileNames(3), fx::WorkFileNames()})));
  // The rewrite has to go to the existing init.tmp. A second file spelled INIT.TMP beside it would
  // make the snapshots differ. control.dat stays because player 5 is left.
  left["init.tmp"] = fx::InitTmpFor({5});
  EXPECT_EQ(fx::Snapshot(game), left);
}

// The deletions come before the rewrite and are not undone when it fails. The old record then
// still lists player 3, whose files are gone, and the exit code remains 0.
TEST(QvcleanRecordWrite, AFailedWriteWarnsAndKeepsTheOldRecord) {
  TempDir dir;
  WriteUnpackedGame(dir.path());
  // The replacement cannot be created where every name it could take is held
  // by a directory.
  qv::testing::TakeEveryTemporaryName(dir / "INIT.TMP");
  auto before = fx::Snapshot(dir.path());
  auto result = RunClean(dir.path(), {"3"});
  EXPECT_EQ(result.exitCode, 0);
  // The count of players left is printed before the write is tried, so the warning comes last.
  EXPECT_TRUE(SameBytes(kBanner + "Player 3 files deleted.\n"
                                  "1 player's files remain.\n"
                                  "QVCLEAN: Warning - Could not write INIT.TMP.\n",
                        result.output));
  // Only the files of player 3 are missing; INIT.TMP has its old bytes, because a failed
  // replacement keeps the old file.
  EXPECT_EQ(fx::Snapshot(dir.path()), Without(before, fx::UnpackedFileNames(3)));
}

}  // namespace
}  // namespace qv::cleaner_test
