// A whole run: every player of a game directory, the summary, the state files
// CONTROL.DAT, INIT.TMP and CONTRLn.DAT, and lower-case names on disk.
#include <gtest/gtest.h>

#include "platform/little_endian.h"
#include "unpacker/test_support.h"

namespace qv::testing {
namespace {

using result_fixture::ResultContents;

// Builds INIT.TMP as 11 words of two bytes, low byte first, with 1 for each player named. Player 8
// has the word at 2 * (8 - 1), so byte 14 is set.
std::string InitWords(std::initializer_list<int> players) {
  std::string words(22, '\0');
  for (int player : players) words[2 * (player - 1)] = 1;
  return words;
}

// Gives each player contents of its own, so that a mix-up between players shows. The ship numbers
// never meet: player 3 has ships 3 and 603, one on each side of 500, where the control file
// entries split. Even players get the sample with the Winplan part.
ResultContents ResultOf(int player) {
  ResultContents contents = result_fixture::SampleResult(player % 2 == 0);
  contents.ships = {result_fixture::Ship(static_cast<int16_t>(player)),
                    result_fixture::Ship(static_cast<int16_t>(600 + player))};
  contents.disSignature[0] = static_cast<uint8_t>('A' + player);
  return contents;
}

TEST(QvsplitRun, UnpacksAWholeLowerCaseGameDirectoryThenFindsNothing) {
  QV_SKIP_UNLESS_POSIX("a file system that tells names apart by case");
  Game game;
  MakeDirectory(game.dir / "game");
  for (int player = 1; player <= 11; ++player) {
    WriteFile(game.dir / ("game/player" + std::to_string(player) + ".rst"),
              result_fixture::Build(ResultOf(player)).bytes);
  }
  // A file already there under a lower-case name has to be overwritten in place. A second
  // SHIP3.DAT beside it would leave the directory with two versions of the same data.
  WriteFile(game.dir / "game/ship3.dat", "old ships");
  RunResult run = game.Run({"game"});
  EXPECT_EQ(run.exitCode, 0);
  std::string expected = kBanner;
  // Players are unpacked by number, so 10 and 11 come after 9, and the names are shown in capitals
  // although the files on disk are in lower case.
  for (int player = 1; player <= 11; ++player) {
    std::string n = std::to_string(player);
    expected += "Unpacking PLAYER" + n + ".RST:\n   2 ships\n   5 planets\n   1 starbase\n" +
                "   2 messages\nErasing PLAYER" + n + ".RST\n\n";
  }
  expected += "11 RST files unpacked.\n";
  EXPECT_TRUE(SameBytes(expected, run.output));

  for (int player = 1; player <= 11; ++player) {
    std::string n = std::to_string(player);
    ResultContents contents = ResultOf(player);
    EXPECT_FALSE(FileExistsOnDisk(game.dir / ("game/player" + n + ".rst")));
    std::string ships = player == 3 ? "game/ship3.dat" : "game/SHIP" + n + ".DAT";
    EXPECT_TRUE(SameBytes(
        result_fixture::RecordFile(contents.ships, result_fixture::DatSignature(contents)),
        ReadFile(game.dir / ships).value_or("")))
        << player;
    EXPECT_TRUE(SameBytes(result_fixture::ExpectedGenFile(contents),
                          ReadFile(game.dir / ("game/GEN" + n + ".DAT")).value_or("")));
    // The sample has a Winplan part for even players only, and KOREn.DAT comes from that part.
    EXPECT_EQ(FileExistsOnDisk(game.dir / ("game/KORE" + n + ".DAT")), player % 2 == 0);
  }
  EXPECT_FALSE(FileExistsOnDisk(game.dir / "game/SHIP3.DAT"));
  EXPECT_TRUE(SameBytes(InitWords({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
                        ReadFile(game.dir / "game/INIT.TMP").value_or("")));
  std::string control = ReadFile(game.dir / "game/CONTROL.DAT").value_or("");
  // 2499 entries of 4 bytes. The ships above 500 force the long form.
  ASSERT_EQ(control.size(), 9996u);
  const auto* entries = reinterpret_cast<const uint8_t*>(control.data());
  for (int player = 1; player <= 11; ++player) {
    ResultContents contents = ResultOf(player);
    EXPECT_EQ(GetU32(entries + 4 * (player - 1)), result_fixture::RecordSum(contents.ships[0]));
    // A ship above 500 has its entry at its number plus 1500: ship 601 of player 1 is entry 2101,
    // at byte 4 * 2100 = 8400.
    EXPECT_EQ(GetU32(entries + 4 * (player + 2100 - 1)),
              result_fixture::RecordSum(contents.ships[1]));
  }

  // The first run erased the result files, so none is left to open. The help hint is missing from
  // the output because a directory was given.
  RunResult again = game.Run({"game"});
  EXPECT_TRUE(SameBytes(kBanner + "No RST files found - nothing unpacked.\n", again.output));
}

TEST(QvsplitRun, InitTmpGainsTheUnpackedPlayersAndKeepsTheRest) {
  struct Case {
    std::string before;
    std::string after;
  };
  // A short file that ends after player 5's word. The run must read the missing words as 0 and
  // write back all 22 bytes, with player 8 added.
  std::string tenBytes = InitWords({1, 2, 3, 4, 5}).substr(0, 10);
  tenBytes[2] = 7;  // a value of the file's own is kept as it is
  std::string tenAfter = InitWords({1, 2, 3, 4, 5, 8});
  tenAfter[2] = 7;
  const Case cases[] = {
      {InitWords({1, 2}), InitWords({1, 2, 8})},
      {tenBytes, tenAfter},
      {"<none>", InitWords({8})},
  };
  for (const Case& c : cases) {
    Game game;
    if (c.before != "<none>") game.Put("INIT.TMP", c.before);
    game.PutResult(8, result_fixture::SampleResult());
    game.Run({});
    EXPECT_TRUE(SameBytes(c.after, game.Get("INIT.TMP")));
  }
}

TEST(QvsplitRun, ControlFileGrowsToAllEntriesForShipsBeyond500) {
  Game game;
  // The short form of the file: 1500 entries make 6000 bytes, and the last 2 belong to entry 1501.
  // Byte 0 lies in the entry of ship 1, which is not in this result, so its 9 must survive the
  // run.
  std::string before(6002, '\0');
  before[0] = 9;
  game.Put("CONTROL.DAT", before);
  ResultContents contents;
  contents.ships = {result_fixture::Ship(600)};
  game.PutResult(1, contents);
  game.Run({});
  std::string control = game.Get("CONTROL.DAT");
  ASSERT_EQ(control.size(), 9996u);
  EXPECT_EQ(control[0], 9);
  EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(control.data()) + 4 * 2099),
            result_fixture::RecordSum(contents.ships[0]));
  // Ships up to 500 only: the 6002 bytes of the game's own files.
  Game small;
  small.PutResult(1, result_fixture::SampleResult());
  small.Run({});
  EXPECT_EQ(small.Get("CONTROL.DAT").size(), 6002u);
}

// The short length holds while nothing beyond the objects' entries is set,
// right up to the last starbase; one set entry past it, read or unpacked,
// takes every entry to the file, down to the last one.
TEST(QvsplitRun, ControlFileLengthAtTheEdgesOfTheObjectEntries) {
  struct Case {
    const char* what;
    std::string before;  // CONTROL.DAT before the run; empty: none
    ResultContents contents;
    size_t size;
    int entry;  // that holds the record's sum, 0: none
  };
  ResultContents lastStarbase;
  // Starbase 500 has entry 1500, the last that fits whole into the short form: bytes 5996 to 5999.
  lastStarbase.starbases = {result_fixture::Starbase(500)};
  ResultContents lastShip;
  lastShip.ships = {result_fixture::Ship(999)};
  std::string halfEntry(6002, '\0');
  // The second byte of entry 1501, of which the short file holds just two bytes. Filled up with
  // zeros the entry reads 0x100, and being set it forces the long form.
  halfEntry[6001] = 1;
  Case cases[] = {
      {"starbase 500", "", lastStarbase, 6002, 1500},
      {"ship 999", "", lastShip, 9996, 2499},
      {"entry 1501 read", halfEntry, lastStarbase, 9996, 1500},
  };
  for (const Case& c : cases) {
    Game game;
    if (!c.before.empty()) game.Put("CONTROL.DAT", c.before);
    game.PutResult(1, c.contents);
    game.Run({});
    std::string control = game.Get("CONTROL.DAT");
    ASSERT_EQ(control.size(), c.size) << c.what;
    const auto* bytes = reinterpret_cast<const uint8_t*>(control.data());
    const std::string& record = c.entry == 1500 ? c.contents.starbases[0] : c.contents.ships[0];
    EXPECT_EQ(GetU32(bytes + 4 * (c.entry - 1)), result_fixture::RecordSum(record)) << c.what;
    if (!c.before.empty()) {
      // Entry 1501 starts at byte 4 * 1500 = 6000; the half that was read must come back as a
      // whole entry.
      EXPECT_EQ(GetU32(bytes + 4 * 1500), 0x100u) << c.what;
    }
  }
}

TEST(QvsplitRun, OptionWKeepsAControlFilePerPlayerAndDropsControlDat) {
  Game game;
  // Filled with a value other than zero and in the long form, so that anything carried over from
  // it into a CONTRLn.DAT would show in the comparison below.
  game.Put("CONTROL.DAT", std::string(9996, '\x05'));
  ResultContents first;
  first.ships = {result_fixture::Ship(1)};
  ResultContents second;
  second.ships = {result_fixture::Ship(2)};
  game.PutResult(1, first);
  game.PutResult(2, second);
  game.Put("CONTRL2.DAT", "old");
  RunResult run = game.Run({"/w"});
  EXPECT_TRUE(run.output.ends_with("2 RST files unpacked.\n")) << run.output;
  EXPECT_FALSE(game.Has("CONTROL.DAT"));
  for (int player : {1, 2}) {
    // Each file holds its own player's ship and zeros elsewhere. CONTRL2.DAT must therefore show
    // neither its old content nor the entry of ship 1, unpacked just before in the same run.
    std::string expected(6002, '\0');
    std::string ship = player == 1 ? first.ships[0] : second.ships[0];
    for (int b = 0; b < 4; ++b) {
      // The sum is stored low byte first in the entry of the ship, which here has the player's
      // number: ship 2 takes bytes 4 to 7.
      expected[4 * (player - 1) + b] =
          static_cast<char>(result_fixture::RecordSum(ship) >> (8 * b));
    }
    EXPECT_TRUE(SameBytes(expected, game.Get("CONTRL" + std::to_string(player) + ".DAT")));
  }
  // Nothing unpacked: CONTROL.DAT stays.
  Game idle;
  // CONTROL.DAT is deleted while the first unpacked player's batch is stored, a step that a run
  // without result files does not reach.
  idle.Put("CONTROL.DAT", "keep");
  idle.Run({"/w"});
  EXPECT_EQ(idle.Get("CONTROL.DAT"), "keep");
}

// A turn of players 4 and 10 unpacked; in the next one player 10's result
// file is cut short. Player 4's result file is erased, so the state files
// (CONTROL.DAT, or CONTRL4.DAT with option W, and INIT.TMP) must hold its
// new entries: as a run of player 4 alone leaves them.
TEST(QvsplitRun, AFaultyLaterResultFileKeepsTheEntriesOfTheErasedOnes) {
  // Keeps the number of the first ship but changes its record, so that its entry in the control
  // file gets a new sum and a stale entry can be told from a fresh one.
  auto nextTurn = [](int player) {
    ResultContents contents = ResultOf(player);
    contents.ships[0] = result_fixture::Ship(static_cast<int16_t>(player), 77);
    contents.planets = {result_fixture::Planet(static_cast<int16_t>(30 + player), 78)};
    return contents;
  };
  for (std::string option : {"", "/w"}) {
    SCOPED_TRACE(option);
    std::vector<std::string> args = {"."};
    if (!option.empty()) args.push_back(option);
    // Both directories go through the same first turn. In the second, `game` also meets the
    // damaged file of player 10, while `alone` unpacks just player 4 and serves as the model.
    Game game, alone;
    for (Game* g : {&game, &alone}) {
      g->PutResult(4, ResultOf(4));
      g->PutResult(10, ResultOf(10));
      g->Put("INIT.TMP", InitWords({5}));
      g->Run(args);
      g->PutResult(4, nextTurn(4));
      // Takes back the words that the first turn set; otherwise player 4's word would be there
      // even if the second run saved nothing.
      g->Put("INIT.TMP", InitWords({5}));  // player 4's files cleaned meanwhile
    }
    std::string stateFile = option.empty() ? "CONTROL.DAT" : "CONTRL4.DAT";
    std::string turnBefore = game.Get(stateFile);
    game.Put("PLAYER10.RST",
             result_fixture::Truncated(result_fixture::Build(nextTurn(10)).bytes, 400));
    RunResult run = game.Run(args);
    // A damaged result file ends the run with a message but still with exit code 0.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(
        run.output.ends_with("Erasing PLAYER4.RST\n\nUnpacking PLAYER10.RST:\n"
                             "FATAL: Error in RST file.\n"))
        << run.output;
    EXPECT_FALSE(game.Has("PLAYER4.RST"));
    // The file that could not be unpacked must stay, as its data exist nowhere else in the
    // directory.
    EXPECT_TRUE(game.Has("PLAYER10.RST"));
    args.push_back("4");
    alone.Run(args);
    // Guards the comparison that follows: if neither run had stored the new entries, the two files
    // would match as well.
    EXPECT_NE(game.Get(stateFile), turnBefore);
    EXPECT_TRUE(SameBytes(alone.Get(stateFile), game.Get(stateFile)));
    EXPECT_TRUE(SameBytes(alone.Get("INIT.TMP"), game.Get("INIT.TMP")));
    // Player 5 is kept from before the run and 4 is added; 10 must be absent, since its unpacking
    // failed before its word was set.
    EXPECT_EQ(game.Get("INIT.TMP"), InitWords({4, 5}));
  }
}

}  // namespace
}  // namespace qv::testing
