// The record kind table drives both merge passes: a kind made merged by a row
// of its own, with its strategy, is indexed in pass 1 and merged in pass 2,
// and a table that pass 2 could not carry out does not compile.
#include "merger/record_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "merger/qvfuse.h"
#include "merger/test_support.h"

namespace qv::testing {
namespace {

using namespace chart_fixture;
using merger::FieldEntry;
using merger::MergeForm;
using merger::MergeStrategy;
using merger::ObjectLayout;
using merger::RecordKind;
using merger::RecordRole;

// A record kind known to the test alone: an id, a count of group 1 and an
// owner of group 0, then the stamp of group 1.
constexpr FieldEntry kMinefieldFields[] = {{0, 2, 0}, {2, 4, 1}, {6, 2, 0}};
constexpr ObjectLayout kMinefieldLayout{kMinefieldFields, std::size(kMinefieldFields), 8, 1, 0};
constexpr MergeStrategy kMinefieldMerge{.form = MergeForm::kFields,
                                        .progress = "minefields",
                                        .fields = &merger::kObjectFields<kMinefieldLayout>,
                                        .lastId = 50};

constexpr size_t kProgramKinds = std::size(merger::kRecordKinds);

// The program's table with the row of `kind` replaced, or added behind the
// last one.
template <size_t kSize>
constexpr std::array<RecordKind, kSize> WithRow(RecordKind row) {
  std::array<RecordKind, kSize> kinds{};
  std::copy(std::begin(merger::kRecordKinds), std::end(merger::kRecordKinds), kinds.begin());
  kinds[static_cast<size_t>(row.kind)] = row;
  return kinds;
}

// The index slot behind those of the program's merged kinds.
constexpr int8_t kNextSlot = merger::MergedKindCount(merger::kRecordKinds);

// Kind 9, a pass-through kind of the program, merged; and kind 13, new.
constexpr auto kKind9Merged =
    WithRow<kProgramKinds>({9, RecordRole::kMerged, 0, kNextSlot, &kMinefieldMerge});
constexpr auto kKind13Added =
    WithRow<kProgramKinds + 1>({13, RecordRole::kMerged, 0, kNextSlot, &kMinefieldMerge});
static_assert(merger::RecordKindsAreValid(kKind9Merged) &&
              merger::RecordKindsAreValid(kKind13Added));

// Tables that pass 2 could not carry out are refused at compile time.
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
constexpr MergeStrategy kEntriesWithoutOwners{
    .form = MergeForm::kOwnerEntries, .progress = "entries", .entrySize = 2, .entryCount = 5};
// Each a row that would lose its records, or merge them wrongly.
constexpr std::array<RecordKind, kProgramKinds> kRefused[] = {
    WithRow<kProgramKinds>({9, RecordRole::kMerged, 0, kNextSlot}),  // no strategy
    WithRow<kProgramKinds>({9, RecordRole::kMerged, 0, kNextSlot, &kNoStrategy}),
    // fields without a layout
    WithRow<kProgramKinds>({9, RecordRole::kMerged, 0, kNextSlot, &kFieldsWithoutLayout}),
    // property records that no object kind merges
    WithRow<kProgramKinds>({9, RecordRole::kMerged, 0, kNextSlot, &kUnownedProperties}),
    // fields that leave bytes out
    WithRow<kProgramKinds>({9, RecordRole::kMerged, 0, kNextSlot, &kGappedMerge}),
    // an id offset that is not the layout's
    WithRow<kProgramKinds>({9, RecordRole::kMerged, 2, kNextSlot, &kMinefieldMerge}),
    // an index slot taken
    WithRow<kProgramKinds>({9, RecordRole::kMerged, 0, 0, &kMinefieldMerge}),
    // entries by owner before the owners are known
    WithRow<kProgramKinds>({1, RecordRole::kMerged, -1, 0, &kEntriesWithoutOwners}),
    // a strategy for a kind that is not merged
    WithRow<kProgramKinds>({9, RecordRole::kPassThrough, -1, -1, &kMinefieldMerge}),
};
static_assert(std::none_of(std::begin(kRefused), std::end(kRefused),
                           [](const auto& kinds) { return merger::RecordKindsAreValid(kinds); }),
              "each table is refused");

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
  EXPECT_NE(run.Output().find(kBulletShown +
                              "Pass 2 (planets) (1 planets) (ships) (0 ships) "
                              "(autobuild) (minefields) (2 minefields)\n" +
                              kBulletShown + "Done.\n"),
            std::string::npos)
      << run.Output();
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
