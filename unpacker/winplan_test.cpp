// The Winplan parts of a result file: KOREn.DAT, RACE.NM, SKOREn.DAT and the
// additional targets that option T adds to TARGETn.EXT.
#include <gtest/gtest.h>

#include "unpacker/test_support.h"

namespace qv::testing {
namespace {

using result_fixture::DatSignature;
using result_fixture::RecordFile;
using result_fixture::ResultContents;

// A small Winplan result with one ship, to which each test adds the signature, targets or UFOs it
// is about.
ResultContents WinplanResult() {
  ResultContents contents;
  contents.winplan = true;
  contents.ships = {result_fixture::Ship(1)};
  return contents;
}

// The whole path without options: the three Winplan files are compared in full, and the sample's
// additional targets must not reach a TARGETn.EXT, which needs option T.
TEST(QvsplitWinplan, WritesKoreRaceNamesAndSkoreByteForByte) {
  Game game;
  ResultContents contents = result_fixture::SampleResult(true);
  game.PutResult(4, contents);
  // Old files of the same player number, which the step before the Winplan section has to delete.
  game.Put("CP4.QV", "old");
  game.Put("CMD4.TXT", "old");
  RunResult run = game.Run({});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.output.ends_with("   2 messages\nErasing PLAYER4.RST\n\n1 RST file unpacked.\n"))
      << run.output;
  EXPECT_TRUE(SameBytes(result_fixture::ExpectedKore(contents), game.Get("KORE4.DAT")));
  EXPECT_TRUE(SameBytes(contents.raceNames, game.Get("RACE.NM")));
  EXPECT_TRUE(SameBytes(result_fixture::ExpectedSkore(contents), game.Get("SKORE4.DAT")));
  EXPECT_FALSE(game.Has("CP4.QV"));
  EXPECT_FALSE(game.Has("CMD4.TXT"));
  EXPECT_FALSE(game.Has("TARGET4.EXT"));
}

// The size is 102 for the header, 4800 + 7800 for the blocks, 4 + 16 for the signature and gap,
// and 10 for the closing signature.
TEST(QvsplitWinplan, KoreWithoutAdditionalTargetsHas12732Bytes) {
  // One valid signature for no targets and one that is neither form: both must give the same
  // KORE1.DAT, with "1211" in it.
  for (std::string signature : {"1211", "ABCD"}) {
    Game game;
    ResultContents contents = WinplanResult();
    contents.targetSignature = signature;
    game.PutResult(1, contents);
    RunResult run = game.Run({"/t"});
    std::string kore = game.Get("KORE1.DAT");
    ASSERT_EQ(kore.size(), 12732u);
    EXPECT_TRUE(SameBytes(
        "1211" + std::string(16, '\0') + result_fixture::SignatureBytes(DatSignature(contents)),
        kore.substr(12702)));
    // The warning comes from the option T step, which reads the signature again; writing KORE1.DAT
    // accepts an unknown one without a word.
    bool warned = run.output.find("WARNING: Invalid KORE signature\n") != std::string::npos;
    EXPECT_EQ(warned, signature != "1211") << run.output;
    EXPECT_FALSE(game.Has("TARGET1.EXT"));
  }
}

// Covers the case where TARGET1.EXT already holds records: the section's targets must be added
// behind them, under a new count and signature.
TEST(QvsplitWinplan, AdditionalTargetsReachTargetExtWithPlainNames) {
  Game game;
  ResultContents contents = WinplanResult();
  contents.targetSignature = "1120";
  // Of these 60, the main target section leaves the 10 after the fiftieth in TARGET1.EXT.
  for (int i = 0; i < 60; ++i)
    contents.targets.push_back(result_fixture::Target(static_cast<int16_t>(i)));
  for (int i = 0; i < 5; ++i) {
    contents.additionalTargets.push_back(
        result_fixture::Target(static_cast<int16_t>(700 + i), "Far " + std::to_string(i)));
  }
  game.PutResult(1, contents);
  RunResult run = game.Run({"/t", "/x"});
  // The notice gives the total in the file, 10 + 5, not just the number added.
  EXPECT_NE(run.output.find("  15 contacts in TARGETx.EXT\n"), std::string::npos) << run.output;
  std::vector<std::string> ext(contents.targets.begin() + 50, contents.targets.end());
  ext.insert(ext.end(), contents.additionalTargets.begin(), contents.additionalTargets.end());
  EXPECT_TRUE(SameBytes(RecordFile(ext, DatSignature(contents)), game.Get("TARGET1.EXT")));
  EXPECT_TRUE(SameBytes(result_fixture::ExpectedKore(contents), game.Get("KORE1.DAT")));
}

// Option A skips the Winplan section and the UFO list but not the additional targets, whose step
// finds its own place in the file.
TEST(QvsplitWinplan, OptionAStillAddsTheAdditionalTargets) {
  Game game;
  ResultContents contents = result_fixture::SampleResult(true);
  game.PutResult(1, contents);
  // Must vanish although no new one is written: the stale files are deleted whether or not the
  // section is unpacked.
  game.Put("KORE1.DAT", "old");
  game.Run({"/a", "-t"});
  EXPECT_FALSE(game.Has("KORE1.DAT"));
  EXPECT_FALSE(game.Has("RACE.NM"));
  EXPECT_FALSE(game.Has("SKORE1.DAT"));
  EXPECT_TRUE(SameBytes(RecordFile(contents.additionalTargets, DatSignature(contents)),
                        game.Get("TARGET1.EXT")));
}

// KOREn.DAT takes every one of up to 5000 additional targets; TARGETn.EXT
// takes them only when all fit in one block of 64 kB, else none, silently.
TEST(QvsplitWinplan, KoreTakesUpTo5000TargetsWhileTargetExtTakesUpTo1927) {
  // The limit, the first count over it and one well beyond: 1927 * 34 = 65518 bytes fit in 65536,
  // while 1928 * 34 = 65552 do not.
  for (int count : {1927, 1928, 2000}) {
    SCOPED_TRACE(std::to_string(count) + " additional targets");
    Game game;
    ResultContents contents = WinplanResult();
    contents.targetSignature = "1120";
    for (int i = 0; i < count; ++i) {
      contents.additionalTargets.push_back(
          result_fixture::Target(static_cast<int16_t>(i + 1), "Far " + std::to_string(i)));
    }
    game.PutResult(1, contents);
    RunResult run = game.Run({"/t", "/x"});
    // Before the records come 102 + 4800 + 7800 + 4 + 16 + 4 = 12726 bytes, the last four being
    // the count; 10 bytes of signature close the file.
    EXPECT_EQ(game.Get("KORE1.DAT").size(), 12726u + 34u * static_cast<size_t>(count) + 10);
    EXPECT_TRUE(SameBytes(result_fixture::ExpectedKore(contents), game.Get("KORE1.DAT")));
    if (count <= 1927) {
      EXPECT_NE(run.output.find("1927 contacts in TARGETx.EXT\n"), std::string::npos) << run.output;
      EXPECT_TRUE(SameBytes(RecordFile(contents.additionalTargets, DatSignature(contents)),
                            game.Get("TARGET1.EXT")));
    } else {
      EXPECT_FALSE(game.Has("TARGET1.EXT"));
      EXPECT_EQ(run.output.find("contacts in"), std::string::npos) << run.output;
    }
    // Too many targets for TARGET1.EXT is not treated as a fault or as data left out, so the
    // result file is still erased.
    EXPECT_TRUE(run.output.ends_with("Erasing PLAYER1.RST\n\n1 RST file unpacked.\n"))
        << run.output;
  }
}

// The values just outside the accepted range of 1 to 5000. Neither marks the result file faulty,
// so the run ends as usual.
TEST(QvsplitWinplan, ACountOutOfRangeEndsKoreAfterTheSecondBlock) {
  for (int32_t count : {0, 5001}) {
    Game game;
    ResultContents contents = WinplanResult();
    contents.targetSignature = "1120";
    contents.additionalCount = count;
    game.PutResult(1, contents);
    RunResult run = game.Run({"/t"});
    EXPECT_TRUE(SameBytes(result_fixture::ExpectedKore(contents), game.Get("KORE1.DAT")));
    // The target signature, gap and count are all absent: 12702 bytes of header and blocks are
    // followed directly by the closing signature.
    EXPECT_EQ(game.Get("KORE1.DAT").size(), 12702u + 10);
    EXPECT_TRUE(run.output.ends_with("1 RST file unpacked.\n"));
  }
}

// Both conditions are tried alone. "00" and "xy" both give sub-version 0, so the list is not even
// looked at; "02" without UFOs reaches the count and stops there.
TEST(QvsplitWinplan, SkoreNeedsASubVersionAndMoreThan100Ufos) {
  struct Case {
    std::string subVersion;
    int ufos;
    bool written;
  };
  for (const Case& c :
       {Case{"00", 3, false}, Case{"xy", 3, false}, Case{"02", 0, false}, Case{"02", 1, true}}) {
    Game game;
    ResultContents contents = WinplanResult();
    contents.subVersion = c.subVersion;
    for (int i = 0; i < c.ufos; ++i)
      contents.ufos.push_back(result_fixture::Ufo(static_cast<uint8_t>(i)));
    game.PutResult(1, contents);
    RunResult run = game.Run({});
    EXPECT_EQ(game.Has("SKORE1.DAT"), c.written) << c.subVersion << c.ufos;
    if (c.written) {
      EXPECT_TRUE(SameBytes(result_fixture::ExpectedSkore(contents), game.Get("SKORE1.DAT")));
    }
    EXPECT_TRUE(run.output.ends_with("1 RST file unpacked.\n")) << run.output;
  }
}

// Damage to the section itself is fatal and gives exit code 1, while damage to the UFO list only
// marks the result file as faulty and gives 0.
TEST(QvsplitWinplan, DamagedWinplanPartsEndWithTheirMessages) {
  ResultContents contents = result_fixture::SampleResult(true);
  contents.ufos.assign(3, result_fixture::Ufo(1));
  result_fixture::BuiltResult built = result_fixture::Build(contents);
  struct Case {
    std::string bytes;
    std::string ending;
    int exitCode;
  };
  uint32_t winplan = built.winplanOffset;
  // The cuts fall in the first block, in the race names and ten bytes into the second UFO record.
  // The names alone would not fail the section; the second block after them does. The last case
  // points at the final byte of the file, where a count of two bytes cannot be read.
  const Case cases[] = {
      {result_fixture::Truncated(built.bytes, winplan + 100),
       "ERROR: Error unpacking Windows part of RST file.\n", 1},
      {result_fixture::Truncated(built.bytes, winplan + 4800 + 300),
       "ERROR: Error unpacking Windows part of RST file.\n", 1},
      {result_fixture::Truncated(built.bytes, built.ufoListOffset + 2 + 78 + 10),
       "ERROR: error unpacking extended UFO database\nFATAL: Error in RST file.\n", 0},
      {result_fixture::WithU32At(built.bytes, 48, static_cast<uint32_t>(built.bytes.size())),
       "ERROR: error reading extended UFO database from RST\nFATAL: Error in RST file.\n", 0},
  };
  for (const Case& c : cases) {
    Game game;
    game.Put("PLAYER1.RST", c.bytes);
    RunResult run = game.Run({});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.output.ends_with(c.ending)) << run.output;
    // The result file must survive each kind of damage, as it still holds data that did not reach
    // the disk.
    EXPECT_TRUE(game.Has("PLAYER1.RST"));
    EXPECT_FALSE(game.Has("INIT.TMP"));
  }
  // A cut-off UFO list still gives all records, the missing bytes zero.
  Game game;
  game.Put("PLAYER1.RST",
           result_fixture::Truncated(built.bytes, built.ufoListOffset + 2 + 78 + 10));
  game.Run({});
  std::string skore = game.Get("SKORE1.DAT");
  // The count in the list, not the bytes that arrived, sets the size: three records although only
  // one is whole.
  ASSERT_EQ(skore.size(), 105u + 3 * 78);
  // The first record is complete and the second has 10 of its 78 bytes, so the zeros are its
  // missing 68 and the 78 of the third.
  EXPECT_TRUE(
      SameBytes(contents.ufos[0] + contents.ufos[1].substr(0, 10) + std::string(68 + 78, '\0'),
                skore.substr(105)));
}

TEST(QvsplitWinplan, AdditionalTargetsCutShortAreReported) {
  ResultContents contents = WinplanResult();
  contents.targetSignature = "1120";
  contents.additionalTargets.assign(3, result_fixture::Target(5));
  // Claims one record more than the three that are there.
  contents.additionalCount = 4;
  Game game;
  result_fixture::BuiltResult built = result_fixture::Build(contents);
  // Without the UFO list behind them, the fourth record is missing.
  game.Put("PLAYER1.RST", result_fixture::Truncated(built.bytes, built.ufoListOffset));
  // Option A is needed here: otherwise copying the same records to KORE1.DAT would fail first and
  // end the run before this step.
  RunResult run = game.Run({"/a", "/t"});
  EXPECT_TRUE(
      run.output.ends_with("ERROR: Unable to read additional targets\n"
                           "FATAL: Error in RST file.\n"))
      << run.output;
  // The records are read before the file is made, so not even an empty one is left.
  EXPECT_FALSE(game.Has("TARGET1.EXT"));
}

TEST(QvsplitWinplan, WinplanFilesThatCannotBeCreatedEndWithTheirMessages) {
  struct Case {
    std::string blocked;  // a directory of that name stands in the way
    std::string ending;
    int exitCode;
  };
  const Case cases[] = {
      {"KORE1.DAT", "   2 messages\nFATAL: Can't create starchart file.\n", 1},
      {"RACE.NM", "   2 messages\nERROR: Error unpacking Windows part of RST file.\n", 1},
      {"SKORE1.DAT",
       "ERROR: can't create extended UFO database file\n\n"
       "1 RST file unpacked.\n",
       0},
      {"TARGET1.EXT",
       "ERROR: Unable to create TARGETx.EXT\n\n"
       "1 RST file unpacked.\n",
       0},
  };
  for (const Case& c : cases) {
    Game game;
    game.PutResult(1, result_fixture::SampleResult(true));
    MakeDirectory(game.dir / c.blocked);
    RunResult run = game.Run({"/t"});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.output.ends_with(c.ending)) << run.output;
    // A result file whose data are not all written is kept.
    EXPECT_TRUE(game.Has("PLAYER1.RST"));
  }
}

// A file left out keeps its own player's result file only: the players
// after it, whose data are complete, are erased as usual.
TEST(QvsplitWinplan, AFileLeftOutKeepsOnlyItsOwnPlayersResultFile) {
  // The files of the middle player are blocked, so that there is one player before and one after
  // to show that the mark does not carry over.
  for (std::string blocked : {"SKORE2.DAT", "TARGET2.EXT"}) {
    Game game;
    for (int player : {1, 2, 3}) game.PutResult(player, result_fixture::SampleResult(true));
    MakeDirectory(game.dir / blocked);
    RunResult run = game.Run({"/t"});
    // The count includes player 2, whose file was unpacked but kept.
    EXPECT_TRUE(run.output.ends_with("Erasing PLAYER3.RST\n\n3 RST files unpacked.\n"))
        << blocked << run.output;
    EXPECT_FALSE(game.Has("PLAYER1.RST")) << blocked;
    EXPECT_TRUE(game.Has("PLAYER2.RST")) << blocked;
    EXPECT_FALSE(game.Has("PLAYER3.RST")) << blocked;
  }
}

// Without the Winplan form no step writes these files, so only the deletion of stale files can
// touch them.
TEST(QvsplitWinplan, APlainResultFileDropsOldWinplanFiles) {
  Game game;
  game.PutResult(1, result_fixture::SampleResult(false));
  game.Put("KORE1.DAT", "old");
  // In lower case, to check that the deletion finds a file whatever the case of its name.
  game.Put("skore1.dat", "old");
  // RACE.NM has no player number and is not among the stale files, so it must stay.
  game.Put("RACE.NM", "other player's");
  game.Run({});
  EXPECT_FALSE(game.Has("KORE1.DAT"));
  EXPECT_FALSE(game.Has("skore1.dat"));
  EXPECT_EQ(game.Get("RACE.NM"), "other player's");
}

}  // namespace
}  // namespace qv::testing
