// The two merge passes, run through the executable: what pass 1 copies and
// warns about, the field merge by stamps, the property merge with its comment
// joining, the autobuild merge, and the output order, compared byte for byte,
// each with extended memory and with option M.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/buffered_streams.h"
#include "merger/test_support.h"

namespace qv::testing {
namespace {

using namespace chart_fixture;

// Planet fields used below: offset, size.
constexpr size_t kOwner = 0, kFriendlyCode = 4, kMines = 7, kMinedNeutronium = 13, kSupplies = 33;
constexpr size_t kNativeRace = 79;
// Ship fields.
constexpr size_t kShipFriendlyCode = 4, kShipName = 45, kCrew = 41, kMission = 33;

// Every case runs twice: with extended memory, which holds each file whole,
// and with option M, which reads each file through one block of its own, so
// that a record that straddles a block boundary has to be pieced together.
enum class Storage { kXms, kDosFiles };

class Merge : public ::testing::TestWithParam<Storage> {
 protected:
  bool WithOptionM() const { return GetParam() == Storage::kDosFiles; }

  std::string MergeIn(const TempDir& dir, std::vector<std::string> args,
                      std::string* console = nullptr) const {
    if (WithOptionM()) args.insert(args.begin(), "-m");
    RunResult result = RunQvfuse(dir, args);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    if (console != nullptr) *console = result.output;
    return ReadOrEmpty(dir / "chart.qv");
  }

  // The storage line and the line of each file the run reads.
  std::string StorageLines(const std::vector<int>& races) const {
    return WithOptionM() ? OpenedLines("", races) : LoadedLines("", races);
  }
};

class QvfusePass1 : public Merge {};
class QvfusePass2 : public Merge {};

std::string StorageName(const ::testing::TestParamInfo<Storage>& info) {
  return info.param == Storage::kXms ? "Xms" : "OptionM";
}

INSTANTIATE_TEST_SUITE_P(, QvfusePass1, ::testing::Values(Storage::kXms, Storage::kDosFiles),
                         StorageName);
INSTANTIATE_TEST_SUITE_P(, QvfusePass2, ::testing::Values(Storage::kXms, Storage::kDosFiles),
                         StorageName);

TEST_P(QvfusePass1, MergesNamesAndStampsAndCopiesRecordsInFileOrder) {
  TempDir dir;
  WriteChart(dir, "chart1.qv",
             ChartBuilder()
                 .Stamp(5)
                 .PlanetNames({"COMMENT", "Owner"})
                 .ShipNames({"Name"})
                 .Record(3, "aaa")
                 .Record(20, "zz")
                 .Record(12, "")
                 .Planet(PlanetBody(1)));
  WriteChart(dir, "chart2.qv",
             ChartBuilder()
                 .Stamp(9)
                 .PlanetNames({"Owner", "Extra"})
                 .ShipNames({"COMMENT"})
                 .Record(3, "aaa")
                 .Record(5, "b"));
  WriteChart(dir, "chart4.qv", ChartBuilder().Stamp(-20).Record(9, "nine"));
  std::string console;
  std::string merged = MergeIn(dir, {"1"}, &console);
  ChartBuilder expected;
  expected.Stamp(9)
      .PlanetNames({"COMMENT", "Owner", "Extra"})
      .ShipNames({"Name", "COMMENT"})
      .Record(3, "aaa")
      .Record(20, "zz")
      .Record(12, "")
      .Record(3, "aaa")
      .Record(5, "b")
      .Record(9, "nine")
      .Planet(PlanetBody(1));
  EXPECT_TRUE(SameBytes(expected.Build(), merged));
  EXPECT_EQ(merged[10], 16 + 8 + 6 + 6 + 5 + 8);  // the first record's offset
  EXPECT_TRUE(SameBytes(kBannerShown + Bullet("Using races 1 2 4") + StorageLines({1, 2, 4}) +
                            kBulletShown + "Pass 1" +
                            Warned("copying unknown record 20 from player 1 verbatim") + "\n" +
                            Bullet("Pass 2") + Bullet("Done."),
                        console));
}

TEST_P(QvfusePass1, EndRecordsDeclaredSizesAndInvalidSizes) {
  TempDir dir;
  std::string longPlanet = PlanetBody(2) + "1234567";  // declared 100, read as 93
  WriteChart(dir, "chart3.qv",
             ChartBuilder()
                 .RecordWithSize(1, 100, longPlanet)
                 .Record(4, "x")
                 .RecordWithSize(3, -5, "")
                 .Record(5, "never reached"));
  WriteChart(dir, "chart5.qv",
             ChartBuilder().Record(11, "eleven").End().Record(12, "behind the end"));
  std::string console;
  std::string merged = MergeIn(dir, {"-v", "5"}, &console);
  ChartBuilder expected;
  expected.Record(11, "eleven").Record(4, "x").Planet(PlanetBody(2));
  EXPECT_TRUE(SameBytes(expected.Build(), merged));
  EXPECT_TRUE(SameBytes(kBannerShown + Bullet("Using races 5 3") + StorageLines({5, 3}) +
                            kBulletShown + "Pass 1 (header) (5) (3)" +
                            Warned("record 3 in player 3's file has invalid size") + "\n" +
                            Bullet("Pass 2 (planets) (1 planets) (ships) (0 ships) (autobuild)") +
                            Bullet("Done."),
                        console));
}

TEST_P(QvfusePass1, RecordsFollowNamesThatTakeMoreThan64Kb) {
  TempDir dir;
  std::vector<std::string> planetNames, shipNames;
  for (int i = 0; i < 200; ++i) {
    planetNames.push_back(std::to_string(i) + std::string(250, 'p'));
    shipNames.push_back(std::to_string(i) + std::string(250, 's'));
  }
  ChartBuilder chart;
  chart.PlanetNames(planetNames).ShipNames(shipNames).Record(3, "after the names");
  WriteChart(dir, "chart1.qv", chart);
  std::string merged = MergeIn(dir, {"1"});
  // The header keeps the low 16 bits of the first record's offset.
  EXPECT_TRUE(SameBytes(chart.Build(), merged));
}

TEST_P(QvfusePass2, FieldsMergeByStampsInRaceOrder) {
  TempDir dir;
  // Race 6 comes first.
  std::string first = PlanetBody(5);
  SetField(first, kOwner, 2, 6);
  SetField(first, kMines, 2, 100);
  SetBytes(first, kFriendlyCode, "abc");
  SetField(first, kMinedNeutronium, 4, 50);
  SetPlanetStamp(first, 1, 5);
  SetPlanetStamp(first, 2, 10);
  std::string second = PlanetBody(5);
  SetField(second, kOwner, 2, 9);
  SetField(second, kMines, 2, 200);
  SetBytes(second, kFriendlyCode, "xyz");  // group 0: the first file's stays
  SetField(second, kMinedNeutronium, 4, 70);
  SetField(second, kSupplies, 4, 33);  // unset in the first file: taken
  SetPlanetStamp(second, 1, 5);        // equal: the first file's stays
  SetPlanetStamp(second, 2, 11);       // larger: group 2 is taken and raised
  SetPlanetStamp(second, 4, -3);
  std::string third = PlanetBody(5);
  SetField(third, kOwner, 2, 10);
  SetField(third, kNativeRace, 2, 4);
  SetPlanetStamp(third, 2, 11);  // equal to the raised stamp: stays 9
  SetPlanetStamp(third, 3, 2);
  std::string lonely = PlanetBody(7);
  SetField(lonely, kOwner, 2, 9);
  SetPlanetStamp(lonely, 3, 77);

  std::string shipEarly = ShipBody(17), shipLate = ShipBody(17), shipOther = ShipBody(17);
  SetBytes(shipEarly, kShipName, "first");
  SetBytes(shipLate, kShipName, "second");
  SetField(shipLate, kCrew, 2, 10);
  SetField(shipLate, kMission, 2, 1);
  SetShipStamp(shipLate, 1, 3);
  SetBytes(shipOther, kShipName, "bee");
  SetBytes(shipOther, kShipFriendlyCode, "fc!");
  SetField(shipOther, kCrew, 2, 99);
  SetField(shipOther, kMission, 2, 5);
  SetShipStamp(shipOther, 1, 4);
  SetShipStamp(shipOther, 2, -1);

  WriteChart(dir, "chart6.qv",
             ChartBuilder().Planet(first).Planet(PlanetBody(600)).Ship(shipEarly).Ship(shipLate));
  WriteChart(dir, "chart9.qv", ChartBuilder().Planet(second).Planet(lonely).Ship(shipOther));
  WriteChart(dir, "chart10.qv", ChartBuilder().Planet(third));

  std::string planet = PlanetBody(5);
  SetField(planet, kOwner, 2, 9);
  SetField(planet, kMines, 2, 200);
  SetBytes(planet, kFriendlyCode, "abc");
  SetField(planet, kMinedNeutronium, 4, 50);
  SetField(planet, kSupplies, 4, 33);
  SetField(planet, kNativeRace, 2, 4);
  SetPlanetStamp(planet, 1, 5);
  SetPlanetStamp(planet, 2, 11);
  SetPlanetStamp(planet, 3, 2);
  std::string ship = shipLate;
  SetBytes(ship, kShipFriendlyCode, "fc!");
  SetField(ship, kCrew, 2, 99);
  SetShipStamp(ship, 1, 4);

  std::string merged = MergeIn(dir, {"6", "9", "10"});
  EXPECT_TRUE(SameBytes(ChartBuilder().Planet(planet).Planet(lonely).Ship(ship).Build(), merged));
}

// A field is unset only when every one of its bytes is 0xFF: a friendly code
// (three bytes, group 0) with one byte of another value is a value, taken
// where the first file has none and kept against a later file's.
TEST_P(QvfusePass2, AFieldWithOneByteOtherThan0xFFIsAValue) {
  TempDir dir;
  ChartBuilder first, second, expected;
  const std::string values[] = {"\xFF\xFF\x41", "\xFF\x41\xFF", "\x41\xFF\xFF"};
  for (int16_t i = 0; i < 3; ++i) {
    std::string unset = PlanetBody(static_cast<int16_t>(10 + i));
    std::string taken = unset;
    SetBytes(taken, kFriendlyCode, values[i]);
    first.Planet(unset);
    second.Planet(taken);
    expected.Planet(taken);
  }
  for (int16_t i = 0; i < 3; ++i) {
    std::string kept = PlanetBody(static_cast<int16_t>(20 + i));
    std::string later = kept;
    SetBytes(kept, kFriendlyCode, values[i]);
    SetBytes(later, kFriendlyCode, "xyz");
    first.Planet(kept);
    second.Planet(later);
    expected.Planet(kept);
  }
  WriteChart(dir, "chart1.qv", first);
  WriteChart(dir, "chart2.qv", second);
  EXPECT_TRUE(SameBytes(expected.Build(), MergeIn(dir, {"1"})));
}

// The records of the second file lie so that a block boundary of the read
// (a block of ReadAheadStream::kBlockSize bytes) falls at every place in one
// record or another: inside the kind and the size of its header, between
// header and body, inside the object id, in every value slot and every string
// of a property record of a few slots and of one of many, and at a body's
// last byte. Each record merges as it does whole: the second file's records
// are merged where the stream holds them, and pieced together where they
// straddle a boundary.
TEST_P(QvfusePass2, RecordsThatStraddleABlockBoundaryMergeAsWhole) {
  TempDir dir;
  constexpr size_t kBlock = ReadAheadStream::kBlockSize;
  constexpr size_t kRecordHeader = 6;  // kind and size
  const std::vector<std::string> planetNames = {"Note", "Value", "Extra"};
  const std::vector<std::string> shipNames = {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"};
  auto text = [](int16_t id) { return std::string(24, static_cast<char>('a' + id % 26)); };
  // Planets' property records take fewer slots than are borrowed in place,
  // ships' more.
  auto planetSlots = [&](int16_t id) {
    return std::vector<Slot>{IntegerSlot(id), StringSlot(text(id)), StringSlot("x")};
  };
  auto shipSlots = [&](int16_t id) {
    return std::vector<Slot>{IntegerSlot(id),  StringSlot(text(id)), IntegerSlot(2),
                             StringSlot("y"),  IntegerSlot(4),       IntegerSlot(5),
                             StringSlot("zz"), IntegerSlot(7),       StringSlot(text(id + 1))};
  };
  ChartBuilder first, second, expected;
  first.PlanetNames(planetNames).ShipNames(shipNames);
  second.PlanetNames(planetNames).ShipNames(shipNames);
  expected.PlanetNames(planetNames).ShipNames(shipNames);
  size_t size = second.Build().size();
  size_t boundary = kBlock;
  // Puts a record into the second file behind a pass-through record that
  // makes it straddle the next boundary it can reach at `place`.
  auto putAt = [&](size_t place, int16_t kind, const std::string& body) {
    while (boundary < size + kRecordHeader + place) boundary += kBlock;
    std::string pad(boundary - place - size - kRecordHeader, 'p');
    second.Record(3, pad).Record(kind, body);
    expected.Record(3, pad);  // copied in pass 1, in file order
    size += 2 * kRecordHeader + pad.size() + body.size();
  };
  // Pass 2 reads the objects in the order of their ids, each object's
  // property record behind it: laid out in that order, each record begins in
  // the block where the read before it ended. The object at place p has the
  // id 255 + p, so that the high byte of every id is set: a read of one byte
  // past the block would not find it.
  const size_t planetPlaces = kRecordHeader + kPlanetBodySize - 1;
  const size_t shipPlaces = kRecordHeader + kShipBodySize - 1;
  const size_t planetPropertyPlaces = kRecordHeader + PropertyBody(1, planetSlots(1)).size() - 1;
  const size_t shipPropertyPlaces = kRecordHeader + PropertyBody(1, shipSlots(1)).size() - 1;
  auto idAt = [](size_t place) { return static_cast<int16_t>(255 + place); };
  std::map<int16_t, std::string> planets, ships;
  for (size_t place = 1; place <= std::max(planetPlaces, planetPropertyPlaces); ++place) {
    int16_t id = idAt(place);
    if (place <= planetPlaces) {
      std::string own = PlanetBody(id), seen = own;
      SetField(own, kSupplies, 4, static_cast<uint32_t>(id));
      SetField(seen, kMines, 2, static_cast<uint32_t>(3 * id));
      first.Planet(own);
      putAt(place, 1, seen);
      SetField(own, kMines, 2, static_cast<uint32_t>(3 * id));
      planets[id] = own;
    }
    if (place <= planetPropertyPlaces) putAt(place, 8, PropertyBody(id, planetSlots(id)));
  }
  for (size_t place = 1; place <= std::max(shipPlaces, shipPropertyPlaces); ++place) {
    int16_t id = idAt(place);
    if (place <= shipPlaces) {
      std::string own = ShipBody(id), seen = own;
      SetField(own, kCrew, 2, static_cast<uint32_t>(id));
      SetBytes(seen, kShipName, "ship " + std::to_string(id));
      first.Ship(own);
      putAt(place, 2, seen);
      SetBytes(own, kShipName, "ship " + std::to_string(id));
      ships[id] = own;
    }
    if (place <= shipPropertyPlaces) putAt(place, 7, PropertyBody(id, shipSlots(id)));
  }
  putAt(kAutobuildBodySize / 2, 6, AutobuildBody(0x22));
  ASSERT_EQ(size, second.Build().size());
  ASSERT_GT(size, ReadAheadStream::kBlockCount * kBlock);
  WriteChart(dir, "chart1.qv", first);
  WriteChart(dir, "chart2.qv", second);

  for (size_t place = 1; place <= std::max(planetPlaces, planetPropertyPlaces); ++place) {
    int16_t id = idAt(place);
    if (planets.count(id)) expected.Planet(planets[id]);
    if (place <= planetPropertyPlaces) expected.PlanetProperties(id, planetSlots(id));
  }
  for (size_t place = 1; place <= std::max(shipPlaces, shipPropertyPlaces); ++place) {
    int16_t id = idAt(place);
    if (ships.count(id)) expected.Ship(ships[id]);
    if (place <= shipPropertyPlaces) expected.ShipProperties(id, shipSlots(id));
  }
  expected.Autobuild(AutobuildBody(0x22));
  EXPECT_TRUE(SameBytes(expected.Build(), MergeIn(dir, {"1"})));
}

// A later file's larger stamp counts only through the fields it brings: a
// group none of whose fields were taken keeps its stamp, and a group whose
// unset field was filled takes the larger stamp, never a smaller one.
TEST_P(QvfusePass2, AStampIsRaisedOnlyWhenAFieldOfItsGroupWasTaken) {
  TempDir dir;
  std::string first = PlanetBody(5);
  SetField(first, kNativeRace, 2, 4);  // group 3
  SetPlanetStamp(first, 3, 1);
  SetPlanetStamp(first, 2, 8);
  std::string second = PlanetBody(5);
  SetPlanetStamp(second, 3, 9);        // no group 3 field set: nothing taken
  SetField(second, kSupplies, 4, 33);  // group 4, unset in the first file
  SetPlanetStamp(second, 4, 6);
  SetField(second, kMines, 2, 200);  // group 2, unset in the first file
  SetPlanetStamp(second, 2, 2);
  WriteChart(dir, "chart1.qv", ChartBuilder().Planet(first));
  WriteChart(dir, "chart2.qv", ChartBuilder().Planet(second));
  std::string planet = first;
  SetField(planet, kSupplies, 4, 33);
  SetField(planet, kMines, 2, 200);
  SetPlanetStamp(planet, 4, 6);
  EXPECT_TRUE(SameBytes(ChartBuilder().Planet(planet).Build(), MergeIn(dir, {"1"})));
}

TEST_P(QvfusePass2, PropertiesComeFromTheFirstFileAndCommentsAreJoined) {
  TempDir dir;
  WriteChart(dir, "chart1.qv",
             ChartBuilder()
                 .PlanetNames({"COMMENT", "Value", "Real"})
                 .ShipNames({"Note"})
                 .PlanetProperties(1, {StringSlot("alpha"), IntegerSlot(5), SingleSlot(1.5f)})
                 .PlanetProperties(2, {StringSlot("alpha")})
                 .PlanetProperties(3, {StringSlot("alpha beta")})
                 .PlanetProperties(4, {})
                 .PlanetProperties(5, {EmptySlot(), EmptySlot()})
                 .PlanetProperties(6, {EmptySlot(), EmptySlot(), EmptySlot(), IntegerSlot(1)})
                 .ShipProperties(3, {StringSlot("x")}));
  WriteChart(dir, "chart2.qv",
             ChartBuilder()
                 .PlanetNames({"Other", "Value", "COMMENT"})
                 .ShipNames({"Note"})
                 .PlanetProperties(1, {IntegerSlot(42), IntegerSlot(7), StringSlot("beta")})
                 .PlanetProperties(2, {EmptySlot(), EmptySlot(), StringSlot("alpha beta")})
                 .PlanetProperties(3, {EmptySlot(), EmptySlot(), StringSlot("alpha")})
                 .PlanetProperties(4, {EmptySlot(), IntegerSlot(7), StringSlot("  ")})
                 .ShipProperties(3, {StringSlot("y")}));
  std::string merged = MergeIn(dir, {"1"});
  ChartBuilder expected;
  expected.PlanetNames({"COMMENT", "Value", "Real", "Other"})
      .ShipNames({"Note"})
      .PlanetProperties(1,
                        {StringSlot("beta alpha"), IntegerSlot(5), RealSlot(1.5), IntegerSlot(42)})
      .PlanetProperties(2, {StringSlot("alpha")})
      .PlanetProperties(3, {StringSlot("alpha beta")})
      .PlanetProperties(4, {EmptySlot(), IntegerSlot(7)})
      .ShipProperties(3, {StringSlot("x")});
  EXPECT_TRUE(SameBytes(expected.Build(), merged));
}

// A later file whose names all map to slots the merged record holds already
// adds only its comment, wherever it keeps it: behind strings, as a number, in
// a slot its short record lacks, or in a record whose last string the file's
// end cuts (in extended memory, where the file ends 2 bytes short of a
// kilobyte, that string runs past the end of the block too).
TEST_P(QvfusePass2, ALaterFileAddsOnlyItsCommentFromWhereverItKeepsIt) {
  TempDir dir;
  ChartBuilder first;
  first.PlanetNames({"COMMENT", "Value", "Note"});
  for (int16_t planet = 1; planet <= 4; ++planet) {
    first.PlanetProperties(planet, {StringSlot("alpha"), IntegerSlot(5), StringSlot("n1")});
  }
  WriteChart(dir, "chart1.qv", first);
  auto second = [](size_t padding) {
    std::string chart =
        ChartBuilder()
            .PlanetNames({"Value", "Note", "COMMENT"})
            .Record(3, std::string(padding, 'p'))
            .PlanetProperties(1, {IntegerSlot(7), StringSlot("n2"), StringSlot("beta")})
            .PlanetProperties(2, {IntegerSlot(7), StringSlot("n2"), IntegerSlot(-3)})
            .PlanetProperties(3, {IntegerSlot(7)})
            .PlanetProperties(
                4, {IntegerSlot(7), StringSlot("n2"), StringSlot("gamma"), StringSlot("cut short")})
            .Build();
    return chart.substr(0, chart.size() - 5);
  };
  WriteFile(dir / "chart2.qv", second((1024 + 1022 - second(0).size() % 1024) % 1024));
  ASSERT_EQ(ReadOrEmpty(dir / "chart2.qv").size() % 1024, 1022u);
  ChartBuilder expected;
  expected.PlanetNames({"COMMENT", "Value", "Note"})
      .Record(3, std::string(ReadOrEmpty(dir / "chart2.qv").size() - second(0).size(), 'p'))
      .PlanetProperties(1, {StringSlot("beta alpha"), IntegerSlot(5), StringSlot("n1")})
      .PlanetProperties(2, {StringSlot("-3 alpha"), IntegerSlot(5), StringSlot("n1")})
      .PlanetProperties(3, {StringSlot("alpha"), IntegerSlot(5), StringSlot("n1")})
      .PlanetProperties(4, {StringSlot("gamma alpha"), IntegerSlot(5), StringSlot("n1")});
  EXPECT_TRUE(SameBytes(expected.Build(), MergeIn(dir, {"1"})));
}

// A joined comment is cut at 255 characters before its spaces are trimmed.
TEST_P(QvfusePass2, JoinedCommentsAreCutThenTrimmed) {
  struct Case {
    std::string later, first, joined;
  } cases[] = {
      {" x ", " y ", "x  y"},  // the first file's comment is trimmed too
      {"   ", "y", "y"},
      {"x", "   ", "x"},
      {std::string(254, 'a'), "bb", std::string(254, 'a')},
      {std::string(250, 'a'), "bc de", std::string(250, 'a') + " bc d"},
      {std::string(252, 'a'), "b  c", std::string(252, 'a') + " b"},
      {std::string(255, 'a'), "b", std::string(255, 'a')},
      {"  " + std::string(253, 'a'), "b", std::string(253, 'a')},
  };
  TempDir dir;
  ChartBuilder first, second, expected;
  first.PlanetNames({"COMMENT"});
  second.PlanetNames({"COMMENT"});
  expected.PlanetNames({"COMMENT"});
  int16_t planet = 0;
  for (const Case& c : cases) {
    ++planet;
    first.PlanetProperties(planet, {StringSlot(c.first)});
    second.PlanetProperties(planet, {StringSlot(c.later)});
    expected.PlanetProperties(planet, {StringSlot(c.joined)});
  }
  WriteChart(dir, "chart1.qv", first);
  WriteChart(dir, "chart2.qv", second);
  EXPECT_TRUE(SameBytes(expected.Build(), MergeIn(dir, {"1"})));
}

// A property record is written whole whatever its size: in one piece up to
// 2048 bytes with its header, in several beyond.
TEST_P(QvfusePass2, PropertyRecordsOfAnySizeAreWrittenWhole) {
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("N" + std::to_string(i));
  // 6 + 4 + the slots and strings: 2048 bytes, 2049 bytes, and 5150.
  std::vector<std::vector<size_t>> lengths = {{248, 248, 248, 248, 248, 248, 248, 246},
                                              {248, 248, 248, 248, 248, 248, 248, 247}};
  lengths.push_back(std::vector<size_t>(20, 250));
  TempDir dir;
  ChartBuilder chart;
  chart.PlanetNames(names);
  int16_t planet = 0;
  for (const std::vector<size_t>& record : lengths) {
    std::vector<Slot> slots;
    for (size_t length : record) slots.push_back(StringSlot(std::string(length, 'a' + planet)));
    chart.PlanetProperties(++planet, slots);
  }
  WriteChart(dir, "chart1.qv", chart);
  EXPECT_TRUE(SameBytes(chart.Build(), MergeIn(dir, {"1"})));
}

TEST_P(QvfusePass2, OutputOrderIsPlanetsThenShipsEachWithItsPropertiesThenAutobuild) {
  TempDir dir;
  WriteChart(dir, "chart2.qv",
             ChartBuilder()
                 .PlanetNames({"P"})
                 .ShipNames({"S"})
                 .Autobuild(AutobuildBody(0x22))
                 .ShipProperties(999, {IntegerSlot(9)})
                 .Ship(ShipBody(999))
                 .Record(10, "copied first")
                 .PlanetProperties(500, {IntegerSlot(5)})
                 .Planet(PlanetBody(500))
                 .ShipProperties(1000, {IntegerSlot(1)})
                 .Ship(ShipBody(1))
                 .Planet(PlanetBody(1)));
  std::string console;
  std::string merged = MergeIn(dir, {"-V"}, &console);
  ChartBuilder expected;
  expected.PlanetNames({"P"})
      .ShipNames({"S"})
      .Record(10, "copied first")
      .Planet(PlanetBody(1))
      .Planet(PlanetBody(500))
      .PlanetProperties(500, {IntegerSlot(5)})
      .Ship(ShipBody(1))
      .Ship(ShipBody(999))
      .ShipProperties(999, {IntegerSlot(9)})
      .Autobuild(AutobuildBody(0x22));
  EXPECT_TRUE(SameBytes(expected.Build(), merged));
  EXPECT_NE(console.find("(2 planets) (ships) (2 ships)"), std::string::npos) << console;
}

// Pass 2 looks up ids 0 to 999: a ship of id 1000 is dropped, and its body
// is taken for nothing else, such as the autobuild record of a file that has
// none.
TEST_P(QvfusePass2, AShipOfId1000IsDroppedAndTouchesNothingElse) {
  TempDir dir;
  ChartBuilder chart;
  chart.Planet(PlanetBody(1)).Ship(ShipBody(1));
  WriteChart(dir, "chart2.qv", chart);
  std::string without = MergeIn(dir, {"2"});
  WriteChart(dir, "chart2.qv", chart.Ship(ShipBody(1000)));
  EXPECT_TRUE(SameBytes(without, MergeIn(dir, {"2"})));
}

TEST_P(QvfusePass2, AutobuildEntriesComeFromTheOwnersFile) {
  TempDir dir;
  std::string owned = PlanetBody(5);
  SetField(owned, kOwner, 2, 9);
  std::string unowned = PlanetBody(8);
  SetField(unowned, kOwner, 2, 0);
  WriteChart(dir, "chart6.qv", ChartBuilder().Autobuild(AutobuildBody(0x11)).Planet(unowned));
  WriteChart(
      dir, "chart9.qv",
      ChartBuilder().Planet(owned).Autobuild(AutobuildBody(0x33)).Autobuild(AutobuildBody(0x22)));
  std::string entries = AutobuildBody(0x11);
  SetAutobuildEntry(entries, 5, 0x22);
  EXPECT_TRUE(SameBytes(ChartBuilder().Planet(owned).Planet(unowned).Autobuild(entries).Build(),
                        MergeIn(dir, {"6", "9"})));

  WriteChart(dir, "chart6.qv", ChartBuilder().Planet(unowned));
  EXPECT_TRUE(
      SameBytes(ChartBuilder().Planet(owned).Planet(unowned).Autobuild(AutobuildBody(0x22)).Build(),
                MergeIn(dir, {"6", "9"})));
}

TEST_P(QvfusePass2, ElevenFullFilesMergeQuickly) {
  TempDir dir;
  for (int race = 1; race <= 11; ++race) {
    WriteChart(dir, "chart" + std::to_string(race) + ".qv", SampleChart(race));
  }
  std::string console;
  std::string merged = MergeIn(dir, {"-v"}, &console);
  EXPECT_NE(console.find("(500 planets) (ships) (999 ships)"), std::string::npos);
  // Planet 1 has the newest mines from race 11 and all eleven comments.
  std::string planet = PlanetBody(1);
  SetField(planet, kOwner, 2, 2);
  SetField(planet, kMines, 2, 11);
  SetPlanetStamp(planet, 2, 11);
  std::string comments = "r11 r10 r9 r8 r7 r6 r5 r4 r3 r2 r1";
  ChartBuilder expected;
  expected.Stamp(11).PlanetNames({"COMMENT", "Value"}).ShipNames({"COMMENT"});
  for (int race = 1; race <= 11; ++race)
    expected.Record(3, "message of race " + std::to_string(race));
  std::string head = expected.Planet(planet).PlanetProperties(1, {StringSlot(comments)}).Build();
  EXPECT_TRUE(SameBytes(head, merged.substr(0, head.size())));
  // Each planet's autobuild entry comes from its owner's file.
  std::string entries = merged.substr(merged.size() - kAutobuildBodySize);
  for (int planet = 1; planet <= 500; ++planet) {
    ASSERT_EQ(entries[kAutobuildEntrySize * static_cast<size_t>(planet - 1)], planet % 11 + 1);
  }
}

}  // namespace
}  // namespace qv::testing
