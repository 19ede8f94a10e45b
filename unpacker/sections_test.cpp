// The main sections of a result file: the data files and their signatures,
// counts, checksums, GENn.DAT, control entries and the 64 kB limit.
#include <gtest/gtest.h>

#include "platform/little_endian.h"
#include "unpacker/test_support.h"

namespace qv::testing {
namespace {

using result_fixture::DatSignature;
using result_fixture::RecordFile;
using result_fixture::ResultContents;

// CONTROL.DAT starts with entry 1, without the table's unused element 0, so entry 5 is read from
// byte 16. The length is not checked here; the caller must have done so.
uint32_t ControlEntry(const std::string& control, int entry) {
  return GetU32(reinterpret_cast<const uint8_t*>(control.data()) + 4 * (entry - 1));
}

TEST(QvsplitSections, WriteEveryDataFileByteForByte) {
  Game game;
  ResultContents contents = result_fixture::SampleResult();
  game.PutResult(3, contents);
  RunResult run = game.Run({});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes(kBanner + "Unpacking PLAYER3.RST:\n"
                                  "   3 ships\n"
                                  "   5 planets\n"
                                  "   1 starbase\n"
                                  "   2 messages\n"
                                  "Erasing PLAYER3.RST\n"
                                  "\n"
                                  "1 RST file unpacked.\n",
                        run.output));
  // The two signatures differ: .DAT files end in one derived from the contents, .DIS files in the
  // one the contents carry. Twins are otherwise equal byte for byte.
  auto dat = DatSignature(contents);
  auto dis = contents.disSignature;
  EXPECT_TRUE(SameBytes(RecordFile(contents.ships, dat), game.Get("SHIP3.DAT")));
  EXPECT_TRUE(SameBytes(RecordFile(contents.ships, dis), game.Get("SHIP3.DIS")));
  EXPECT_TRUE(SameBytes(RecordFile(contents.planets, dat), game.Get("PDATA3.DAT")));
  EXPECT_TRUE(SameBytes(RecordFile(contents.planets, dis), game.Get("PDATA3.DIS")));
  EXPECT_TRUE(SameBytes(RecordFile(contents.starbases, dat), game.Get("BDATA3.DAT")));
  EXPECT_TRUE(SameBytes(RecordFile(contents.starbases, dis), game.Get("BDATA3.DIS")));
  EXPECT_TRUE(SameBytes(RecordFile(contents.targets, dat), game.Get("TARGET3.DAT")));
  EXPECT_TRUE(SameBytes(RecordFile(contents.combats, dat), game.Get("VCR3.DAT")));
  // Ship positions have no count word, so the signature follows the raw block directly.
  EXPECT_TRUE(SameBytes(contents.shipPositions + result_fixture::SignatureBytes(dat),
                        game.Get("SHIPXY3.DAT")));
  EXPECT_TRUE(SameBytes(result_fixture::ExpectedGenFile(contents), game.Get("GEN3.DAT")));
  EXPECT_TRUE(SameBytes(result_fixture::ExpectedMdata(contents.messages), game.Get("MDATA3.DAT")));
  EXPECT_TRUE(SameBytes(std::string(2, '\0'), game.Get("MESS3.DAT")));
  // The full list also proves what is absent: PLAYER3.RST is erased after a good run, and no
  // TARGET3.EXT or .DIS twin of an unchecksummed section appears.
  EXPECT_EQ(game.Names(), (std::vector<std::string>{
                              "BDATA3.DAT", "BDATA3.DIS", "CONTROL.DAT", "GEN3.DAT", "INIT.TMP",
                              "MDATA3.DAT", "MESS3.DAT", "PDATA3.DAT", "PDATA3.DIS", "SHIP3.DAT",
                              "SHIP3.DIS", "SHIPXY3.DAT", "TARGET3.DAT", "VCR3.DAT"}));
}

TEST(QvsplitSections, CountLinesFollowTheCountsAndOptionX) {
  Game game;
  ResultContents contents;
  contents.ships = {};
  contents.planets = {result_fixture::Planet(1)};
  contents.starbases = {result_fixture::Starbase(1), result_fixture::Starbase(2)};
  contents.targets = {result_fixture::Target(1)};
  contents.combats = {};
  // Fifteen ships show the padding to four characters with a two-digit number; the other counts
  // show that 1 takes the singular and 0 the plural.
  for (int i = 0; i < 15; ++i)
    contents.ships.push_back(result_fixture::Ship(static_cast<int16_t>(i + 1)));
  game.PutResult(1, contents);
  RunResult run = game.Run({"/x"});
  EXPECT_TRUE(SameBytes(kBanner + "Unpacking PLAYER1.RST:\n"
                                  "  15 ships\n"
                                  "   1 planet\n"
                                  "   2 starbases\n"
                                  "   1 contact\n"
                                  "   0 combat recordings\n"
                                  "   0 messages\n"
                                  "Erasing PLAYER1.RST\n\n"
                                  "1 RST file unpacked.\n",
                        run.output));
  EXPECT_EQ(game.Get("VCR1.DAT").size(), 12u);
}

// An empty section passes the checksum step with a sum of 0 over no records, so both twins are
// written, each of 2 count bytes and 10 signature bytes.
TEST(QvsplitSections, EmptyShipSectionGivesCountAndSignatureOnly) {
  Game game;
  ResultContents contents;
  game.PutResult(2, contents);
  RunResult run = game.Run({});
  EXPECT_NE(run.output.find("   0 ships\n"), std::string::npos);
  EXPECT_TRUE(
      SameBytes(std::string(2, '\0') + result_fixture::SignatureBytes(DatSignature(contents)),
                game.Get("SHIP2.DAT")));
  EXPECT_EQ(game.Get("SHIP2.DIS").size(), 12u);
}

TEST(QvsplitSections, DatSignatureBytesWrapAround) {
  Game game;
  ResultContents contents;
  // Signature byte 9 follows the two count bytes, so it is byte 11 of the file. In the .DAT it is
  // greater by 10: 250 + 10 = 260, which leaves 4 in a byte.
  contents.disSignature[9] = 250;
  game.PutResult(2, contents);
  game.Run({});
  std::string ship = game.Get("SHIP2.DAT");
  ASSERT_EQ(ship.size(), 12u);
  EXPECT_EQ(static_cast<uint8_t>(ship[11]), 4);
  EXPECT_EQ(static_cast<uint8_t>(game.Get("SHIP2.DIS")[11]), 250);
}

TEST(QvsplitSections, AcceptsUpTo64kBAndStopsBeyondAfterTheCountLine) {
  {
    Game game;
    ResultContents contents;
    // The limit is 65520 bytes of records, without count and signature. 612 ships of 107 bytes
    // take 65484, and 420 starbases of 156 bytes take exactly 65520, so both must pass.
    contents.ships.assign(612, result_fixture::Ship(0));
    contents.starbases.assign(420, result_fixture::Starbase(0));
    game.PutResult(1, contents);
    RunResult run = game.Run({});
    EXPECT_TRUE(run.output.ends_with("1 RST file unpacked.\n")) << run.output;
    EXPECT_EQ(game.Get("SHIP1.DAT").size(), 2u + 612 * 107 + 10);
    EXPECT_EQ(game.Get("BDATA1.DIS").size(), 2u + 65520 + 10);
  }
  Game game;
  ResultContents contents;
  // One ship more makes 613 * 107 = 65591 bytes. The size is tested after the count line is
  // printed but before the records are read or a data file is created, so just the result file
  // remains.
  contents.ships.assign(613, result_fixture::Ship(0));
  game.PutResult(1, contents);
  RunResult run = game.Run({});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes(
      kBanner + "Unpacking PLAYER1.RST:\n"
                " 613 ships\n"
                "FATAL: Empire too large. This QVSPLIT doesn't support RST chunks larger\n"
                "       than 64 kB. Run QVCLEAN as soon as possible to avoid errors.\n",
      run.output));
  EXPECT_EQ(game.Names(), std::vector<std::string>{"PLAYER1.RST"});
}

TEST(QvsplitSections, ShipPositionSizeDependsOnTheRoomBeforeTheGenBlock) {
  // The block's size is chosen by the distance to the GEN block, which the filler's length sets
  // here. 7991 falls one short of the long form and gives 4000 bytes; 7992 and 9000 both give
  // 7992, and the rest of the 9000 is left out.
  for (size_t room : {7991u, 7992u, 9000u}) {
    Game game;
    ResultContents contents;
    contents.shipPositions = result_fixture::Filler(room, 7);
    game.PutResult(1, contents);
    game.Run({});
    size_t expected = room >= 7992 ? 7992 : 4000;
    EXPECT_TRUE(SameBytes(contents.shipPositions.substr(0, expected) +
                              result_fixture::SignatureBytes(DatSignature(contents)),
                          game.Get("SHIPXY1.DAT")))
        << room;
  }
}

TEST(QvsplitSections, OptionTMovesTargetsBeyondTheFiftiethToTargetExt) {
  // Fifty targets fit in the .DAT, so no .EXT is made; the fifty-first moves to an .EXT with its
  // own count of 1 and its own signature.
  for (int count : {50, 51}) {
    Game game;
    ResultContents contents;
    for (int i = 0; i < count; ++i)
      contents.targets.push_back(result_fixture::Target(static_cast<int16_t>(i)));
    game.PutResult(1, contents);
    // An old .EXT is deleted before the targets are unpacked, whether or not a new one follows.
    game.Put("TARGET1.EXT", "stale");
    game.Run({"/t"});
    auto dat = DatSignature(contents);
    std::vector<std::string> first(contents.targets.begin(), contents.targets.begin() + 50);
    EXPECT_TRUE(SameBytes(RecordFile(first, dat), game.Get("TARGET1.DAT")));
    if (count == 50) {
      EXPECT_FALSE(game.Has("TARGET1.EXT"));
    } else {
      EXPECT_TRUE(SameBytes(RecordFile({contents.targets[50]}, dat), game.Get("TARGET1.EXT")));
    }
  }
  Game game;
  ResultContents contents;
  contents.targets.assign(60, result_fixture::Target(1));
  game.PutResult(1, contents);
  game.Put("TARGET1.EXT", "stale");
  game.Run({});
  EXPECT_EQ(game.Get("TARGET1.DAT").size(), 2u + 60 * 34 + 10);
  EXPECT_FALSE(game.Has("TARGET1.EXT"));
}

TEST(QvsplitSections, OptionFWarnsOfAChecksumErrorAndWritesTheFiles) {
  // The difference is expected minus computed, shown as a signed number: as an unsigned one, -3
  // would print as 4294967293.
  for (int32_t error : {3, -3}) {
    Game game;
    ResultContents contents = result_fixture::SampleResult();
    contents.planetChecksumError = error;
    game.PutResult(1, contents);
    RunResult run = game.Run({"/f"});
    std::string line =
        "WARNING: Ignoring checksum error in planets (off by " + std::to_string(error) + ").\n";
    EXPECT_NE(run.output.find("   5 planets\n" + line + "   1 starbase\n"), std::string::npos)
        << run.output;
    EXPECT_TRUE(
        SameBytes(RecordFile(contents.planets, DatSignature(contents)), game.Get("PDATA1.DAT")));
    EXPECT_TRUE(run.output.ends_with("1 RST file unpacked.\n"));
  }
}

TEST(QvsplitSections, AChecksumErrorStopsTheRunBeforeTheSectionIsWritten) {
  for (bool extended : {false, true}) {
    Game game;
    ResultContents contents = result_fixture::SampleResult();
    contents.starbaseChecksumError = 1;
    game.PutResult(1, contents);
    game.Put("INIT.TMP", std::string(22, '\0'));
    RunResult run =
        game.Run(extended ? std::vector<std::string>{"/x"} : std::vector<std::string>{});
    std::string expected = "   1 starbase\n";
    if (extended) expected += "ERROR: Checksum error in starbases.\n";
    expected += "FATAL: Error in RST file.\n";
    EXPECT_TRUE(run.output.ends_with(expected)) << run.output;
    EXPECT_EQ(run.exitCode, 0);
    // Ships and planets come before the starbases and keep their files. The failed section leaves
    // no BDATA files, and the run ends without CONTROL.DAT or GEN1.DAT.
    EXPECT_EQ(game.Names(), (std::vector<std::string>{"INIT.TMP", "PDATA1.DAT", "PDATA1.DIS",
                                                      "PLAYER1.RST", "SHIP1.DAT", "SHIP1.DIS"}));
  }
}

TEST(QvsplitSections, RecordSumsGoToTheControlEntriesOfTheirObjects) {
  Game game;
  ResultContents contents;
  // Keys above 500 are shifted by 1500, so ship 600 goes to entry 2100. Keys 0 and -4 give entries
  // below 1 and are dropped.
  contents.ships = {result_fixture::Ship(600), result_fixture::Ship(0), result_fixture::Ship(-4),
                    result_fixture::Ship(5)};
  // Planets count from base 500: 7 goes to entry 507, while 501 becomes 501 + 1500 + 500 = 2501,
  // beyond the last entry 2499, and is dropped.
  contents.planets = {result_fixture::Planet(7), result_fixture::Planet(501)};
  // 500 is the highest key that is not shifted: 1000 + 500 = 1500.
  contents.starbases = {result_fixture::Starbase(500)};
  game.PutResult(1, contents);
  // 6002 bytes are 1500 whole entries and two bytes of entry 1501. The file is written back at
  // full size, 2499 * 4 = 9996 bytes, with zeros where nothing was read or entered.
  game.Put("CONTROL.DAT", std::string(6002, '\x01'));
  game.Run({});
  std::string control = game.Get("CONTROL.DAT");
  ASSERT_EQ(control.size(), 9996u);
  EXPECT_EQ(ControlEntry(control, 2100), result_fixture::RecordSum(contents.ships[0]));
  EXPECT_EQ(ControlEntry(control, 5), result_fixture::RecordSum(contents.ships[3]));
  EXPECT_EQ(ControlEntry(control, 507), result_fixture::RecordSum(contents.planets[0]));
  EXPECT_EQ(ControlEntry(control, 1500), result_fixture::RecordSum(contents.starbases[0]));
  EXPECT_EQ(ControlEntry(control, 1), 0x01010101u);  // kept from before
  EXPECT_EQ(ControlEntry(control, 1501), 0x0101u);   // half an entry was read
  EXPECT_EQ(ControlEntry(control, 2101), 0u);
}

TEST(QvsplitSections, TruncatedOrNegativeSectionsMakeTheFileFaulty) {
  ResultContents contents = result_fixture::SampleResult();
  result_fixture::BuiltResult built = result_fixture::Build(contents);
  // sectionOffsets has the planets at 3, counting from one, while the pointer fields count from
  // zero, so 4 * 3 is the starbases' pointer. The count 0x8001 is negative when read as signed. A
  // pointer of 0 leads to an offset before the start of the file, so the seek fails and the count
  // cannot be read.
  const std::string cases[] = {
      result_fixture::Truncated(built.bytes, 31),
      result_fixture::Truncated(built.bytes, built.sectionOffsets[7] + 100),    // GEN block
      result_fixture::Truncated(built.bytes, built.sectionOffsets[8] + 50),     // combat records
      result_fixture::WithU16At(built.bytes, built.sectionOffsets[3], 0x8001),  // planet count
      result_fixture::WithU32At(built.bytes, 4 * 3, 0),                         // starbase pointer
      result_fixture::WithU32At(built.bytes, 4 * 0, 0xFFFFFFF0),                // ship pointer
  };
  for (const std::string& bytes : cases) {
    Game game;
    game.Put("PLAYER1.RST", bytes);
    RunResult run = game.Run({});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.ends_with("FATAL: Error in RST file.\n")) << run.output;
    EXPECT_TRUE(game.Has("PLAYER1.RST"));
    // GEN1.DAT is absent even when the fault lies in the combat records, the last of the main
    // sections, after earlier data files have been written.
    EXPECT_FALSE(game.Has("GEN1.DAT"));
  }
}

}  // namespace
}  // namespace qv::testing
