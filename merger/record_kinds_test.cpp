// The record kind table drives both merge passes: a kind made merged by a row
// of its own, with its strategy, is indexed in pass 1 and merged in pass 2,
// and a table that pass 2 could not carry out does not compile.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "merger/qvfuse.h"
#include "merger/record_kind_rules.h"
#include "merger/test_support.h"

namespace qv::testing {
namespace {

using namespace chart_fixture;
using merger::FieldEntry;
using merger::Merged;
using merger::MergeForm;
using merger::MergeStrategy;
using merger::ObjectLayout;
using merger::RecordKind;
using merger::RecordRole;
using merger::RecordRow;

// A record kind known to the test alone: an id, a count of group 1 and an
// owner of group 0, then the stamp of group 1.
constexpr FieldEntry kMinefieldFields[] = {{0, 2, 0}, {2, 4, 1}, {6, 2, 0}};
constexpr ObjectLayout kMinefieldLayout{kMinefieldFields, std::size(kMinefieldFields), 8, 1, 0};
constexpr MergeStrategy kMinefieldMerge{.form = MergeForm::kFields,
                                        .progress = "minefields",
                                        .fields = &merger::kObjectFields<kMinefieldLayout>,
                                        .lastId = 50};

constexpr size_t kProgramKinds = std::size(merger::kRecordRows);

// The program's table with the row of `kind` replaced, or added behind the
// last one.
template <size_t kSize = kProgramKinds>
constexpr std::array<RecordKind, kSize> WithRow(size_t kind, RecordRow row) {
  std::array<RecordRow, kSize> rows{};
  rows.fill(merger::kCopied);
  std::copy(std::begin(merger::kRecordRows), std::end(merger::kRecordRows), rows.begin());
  rows[kind] = row;
  return merger::RecordKindTable(rows);
}

// Kind 9, a pass-through kind of the program, merged; and kind 13, new.
constexpr auto kKind9Merged = WithRow(9, Merged(kMinefieldMerge));
constexpr auto kKind13Added = WithRow<kProgramKinds + 1>(13, Merged(kMinefieldMerge));
static_assert(merger::RecordKindsAreValid<kKind9Merged>);
static_assert(merger::RecordKindsAreValid<kKind13Added>);

// The number, the index slot and the id offset of a row follow from its place
// and its strategy.
static_assert(kKind9Merged[9].kind == 9 && kKind9Merged[9].idOffset == 0 &&
              kKind9Merged[9].indexSlot ==
                  merger::MergedKindCount(merger::RecordKinds(kKind9Merged).first(9)));
static_assert(merger::kRecordKinds[merger::kPlanetRecord].idOffset == 2 &&
              merger::kRecordKinds[merger::kPlanetPropertyRecord].idOffset == 0 &&
              merger::kRecordKinds[merger::kAutobuildRecord].idOffset == -1 &&
              merger::kRecordKinds[merger::kShipRecord].indexSlot == 1 &&
              merger::kRecordKinds[3].indexSlot == -1);

// Tables that pass 2 could not carry out are refused at compile time, each by
// the rule it breaks, at the kind that breaks it.
constexpr MergeStrategy kNoStrategy{};
constexpr MergeStrategy kUnownedProperties{.form = MergeForm::kProperties};
constexpr MergeStrategy kFieldsWithoutLayout{
    .form = MergeForm::kFields, .progress = "fields", .lastId = 50};
constexpr FieldEntry kGappedFields[] = {{0, 2, 0}, {4, 4, 1}};
constexpr ObjectLayout kGappedLayout{kGappedFields, std::size(kGappedFields), 8, 1, 0};
constexpr MergeStrategy kGappedMerge{.form = MergeForm::kFields,
                                     .progress = "gaps",
                                     .fields = &merger::kObjectFields<kGappedLayout>,
                                     .lastId = 50};
constexpr MergeStrategy kTooManyIds{.form = MergeForm::kFields,
                                    .progress = "minefields",
                                    .fields = &merger::kObjectFields<kMinefieldLayout>,
                                    .lastId = 1000};
constexpr MergeStrategy kOwnerBeyondData{.form = MergeForm::kFields,
                                         .progress = "minefields",
                                         .fields = &merger::kObjectFields<kMinefieldLayout>,
                                         .lastId = 50,
                                         .ownerOffset = 8};
constexpr MergeStrategy kPropertiesOfPassThrough{.form = MergeForm::kFields,
                                                 .progress = "minefields",
                                                 .fields = &merger::kObjectFields<kMinefieldLayout>,
                                                 .lastId = 50,
                                                 .propertyKind = 10};
constexpr MergeStrategy kEmptyEntries{.form = MergeForm::kOwnerEntries, .progress = "entries"};
constexpr MergeStrategy kEntriesWithoutOwners{
    .form = MergeForm::kOwnerEntries, .progress = "entries", .entrySize = 2, .entryCount = 5};
// Owners of minefields 1 to 500, recorded after those of the planets: the
// autobuild entries behind them would come from the minefields' owners.
constexpr MergeStrategy kSecondOwners{.form = MergeForm::kFields,
                                      .progress = "minefields",
                                      .fields = &merger::kObjectFields<kMinefieldLayout>,
                                      .lastId = 500,
                                      .ownerOffset = 6};

using Rule = bool (*)(merger::RecordKinds, size_t);
struct Refused {
  std::array<RecordKind, kProgramKinds> kinds;
  Rule rule;
  size_t kind;
};

namespace rules = merger::record_kinds;
// Each a table that would lose records, or merge them wrongly.
constexpr Refused kRefused[] = {
    {WithRow(3, merger::kEnds), rules::EndsOnlyAtKindZero, 3},
    {WithRow(0, merger::kCopied), rules::EndsOnlyAtKindZero, 0},
    {WithRow(9, {RecordRole::kPassThrough, &kMinefieldMerge}), rules::StrategyOnlyWhenMerged, 9},
    {WithRow(9, {RecordRole::kMerged}), rules::MergedHasStrategy, 9},
    {WithRow(9, Merged(kNoStrategy)), rules::MergedHasStrategy, 9},
    {WithRow(9, Merged(kFieldsWithoutLayout)), rules::FieldsHaveLayout, 9},
    {WithRow(9, Merged(kGappedMerge)), rules::FieldsCoverTheData, 9},
    {WithRow(9, Merged(kTooManyIds)), rules::FieldIdsAreLookedUp, 9},
    {WithRow(9, Merged(kOwnerBeyondData)), rules::OwnerLiesInTheData, 9},
    {WithRow(9, Merged(kPropertiesOfPassThrough)), rules::PropertyKindIsMergedAsProperties, 9},
    {WithRow(9, Merged(kUnownedProperties)), rules::PropertiesHaveOneObjectKind, 9},
    {WithRow(merger::kAutobuildRecord, Merged(kEmptyEntries)), rules::EntriesHaveSizeAndCount,
     merger::kAutobuildRecord},
    {WithRow(1, Merged(kEntriesWithoutOwners)), rules::OwnersComeBeforeEntries, 1},
    {WithRow(3, Merged(kSecondOwners)), rules::OneOwnerKindBeforeEntries, merger::kAutobuildRecord},
};
static_assert(std::none_of(std::begin(kRefused), std::end(kRefused),
                           [](const Refused& refused) {
                             return refused.rule(refused.kinds, refused.kind);
                           }),
              "each table breaks its rule");
// The same owners after the autobuild entries are taken are no harm.
constexpr auto kOwnersAfterEntries = WithRow(9, Merged(kSecondOwners));
static_assert(merger::RecordKindsAreValid<kOwnersAfterEntries>);

std::string Minefield(int16_t id, int32_t count, uint16_t owner, int16_t stamp) {
  std::string body;
  AppendU16(body, static_cast<uint16_t>(id));
  AppendU32(body, static_cast<uint32_t>(count));
  AppendU16(body, owner);
  AppendU16(body, static_cast<uint16_t>(stamp));
  return body;
}

int RunWithKind9Merged(Host& host) { return merger::RunQvfuseWithKinds(host, kKind9Merged); }
int RunWithKind13Added(Host& host) { return merger::RunQvfuseWithKinds(host, kKind13Added); }

struct AddedKind {
  const char* name;
  int16_t kind;
  RunFunction run;
};

void PrintTo(const AddedKind& added, std::ostream* out) { *out << added.name; }

class QvfuseRecordKind : public ::testing::TestWithParam<AddedKind> {};

TEST_P(QvfuseRecordKind, IsMergedByTheStrategyOfItsRow) {
  const AddedKind& added = GetParam();
  TempDir dir;
  // Minefield 4 in both files: the count of the newer stamp, the owner that
  // only the second file knows; 2 in the second only; 60 beyond the last id.
  WriteChart(dir, "chart1.qv",
             ChartBuilder()
                 .Record(3, "keep")
                 .Record(added.kind, Minefield(4, 100, 0xFFFF, 3))
                 .Record(added.kind, Minefield(60, 1, 1, 1))
                 .Planet(PlanetBody(7)));
  WriteChart(dir, "chart2.qv",
             ChartBuilder()
                 .Record(added.kind, Minefield(2, 20, 2, 1))
                 .Record(added.kind, Minefield(4, 200, 7, 5)));
  InProcessHost run({"/v", dir.path(), "1", "2"});
  EXPECT_EQ(run.Run(added.run), 0);
  // Its notes in pass 2 behind those of the kinds before it, whatever other
  // kinds the program merges.
  EXPECT_NE(run.Output().find(kBulletShown +
                              "Pass 2 (planets) (1 planets) (ships) (0 ships) (autobuild) "),
            std::string::npos)
      << run.Output();
  EXPECT_NE(run.Output().find(" (minefields) (2 minefields)"), std::string::npos) << run.Output();
  EXPECT_TRUE(run.Output().ends_with(kBulletShown + "Done.\n")) << run.Output();
  // The merged kinds in the order of the table, the new one last.
  std::string expected = ChartBuilder()
                             .Record(3, "keep")
                             .Planet(PlanetBody(7))
                             .Record(added.kind, Minefield(2, 20, 2, 1))
                             .Record(added.kind, Minefield(4, 200, 7, 5))
                             .Build();
  EXPECT_TRUE(SameBytes(expected, ReadOrEmpty(dir / "chart.qv")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, QvfuseRecordKind,
                         ::testing::Values(AddedKind{"Kind9MadeMerged", 9, RunWithKind9Merged},
                                           AddedKind{"Kind13Added", 13, RunWithKind13Added}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::testing
