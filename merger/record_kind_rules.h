// The rules that a record kind table follows for pass 2 to carry it out. Each
// is a check of its own for each kind: a table that breaks one does not
// compile, and the compiler names the rule and the kind.
#pragma once

#include <cstddef>
#include <utility>

#include "merger/chart_format.h"
#include "merger/record_kinds.h"

namespace qv::merger {

// Each rule, for the row of kind `kind`; a rule of one form holds for the
// rows of the other forms.
namespace record_kinds {

constexpr bool IsForm(const RecordKind& row, MergeForm form) {
  return row.role == RecordRole::kMerged && row.merge->form == form;
}

constexpr bool EndsOnlyAtKindZero(RecordKinds kinds, size_t kind) {
  return (kind == kEndRecord) == (kinds[kind].role == RecordRole::kEnd);
}

constexpr bool StrategyOnlyWhenMerged(RecordKinds kinds, size_t kind) {
  return kinds[kind].role == RecordRole::kMerged || kinds[kind].merge->form == MergeForm::kNone;
}

constexpr bool MergedHasStrategy(RecordKinds kinds, size_t kind) {
  return kinds[kind].role != RecordRole::kMerged || kinds[kind].merge->form != MergeForm::kNone;
}

constexpr bool FieldsHaveLayout(RecordKinds kinds, size_t kind) {
  return !IsForm(kinds[kind], MergeForm::kFields) ||
         kinds[kind].merge->fields->layout.fieldCount > 0;
}

constexpr bool FieldsCoverTheData(RecordKinds kinds, size_t kind) {
  return !IsForm(kinds[kind], MergeForm::kFields) || Covers(kinds[kind].merge->fields->layout);
}

constexpr bool FieldIdsAreLookedUp(RecordKinds kinds, size_t kind) {
  const MergeStrategy& merge = *kinds[kind].merge;
  return !IsForm(kinds[kind], MergeForm::kFields) ||
         (merge.lastId >= 1 && merge.lastId < kLookedUpIds);
}

constexpr bool OwnerLiesInTheData(RecordKinds kinds, size_t kind) {
  const MergeStrategy& merge = *kinds[kind].merge;
  return !IsForm(kinds[kind], MergeForm::kFields) ||
         merge.ownerOffset < static_cast<int>(merge.fields->layout.dataSize);
}

constexpr bool PropertyKindIsMergedAsProperties(RecordKinds kinds, size_t kind) {
  int16_t properties = kinds[kind].merge->propertyKind;
  return !IsForm(kinds[kind], MergeForm::kFields) || properties == -1 ||
         (properties >= 0 && static_cast<size_t>(properties) < kinds.size() &&
          IsForm(kinds[static_cast<size_t>(properties)], MergeForm::kProperties));
}

constexpr bool PropertiesHaveOneObjectKind(RecordKinds kinds, size_t kind) {
  int owners = 0;
  for (const RecordKind& row : kinds) {
    if (IsForm(row, MergeForm::kFields) && row.merge->propertyKind == static_cast<int16_t>(kind)) {
      ++owners;
    }
  }
  return !IsForm(kinds[kind], MergeForm::kProperties) || owners == 1;
}

constexpr bool EntriesHaveSizeAndCount(RecordKinds kinds, size_t kind) {
  const MergeStrategy& merge = *kinds[kind].merge;
  return !IsForm(kinds[kind], MergeForm::kOwnerEntries) ||
         (merge.entrySize > 0 && merge.entryCount >= 1 && merge.entryCount < kLookedUpIds);
}

// The rows before `kind` that record owners, and those of them that record
// the owner of every object with an entry of `kind`.
constexpr int OwnerKindsBefore(RecordKinds kinds, size_t kind, int lastId) {
  int count = 0;
  for (const RecordKind& row : kinds.first(kind)) {
    if (IsForm(row, MergeForm::kFields) && row.merge->ownerOffset >= 0 &&
        row.merge->lastId >= lastId) {
      ++count;
    }
  }
  return count;
}

constexpr bool OwnersComeBeforeEntries(RecordKinds kinds, size_t kind) {
  return !IsForm(kinds[kind], MergeForm::kOwnerEntries) ||
         OwnerKindsBefore(kinds, kind, kinds[kind].merge->entryCount) >= 1;
}

// The merge keeps one owner per object id: a second kind would overwrite
// the owners of the first before the entries are taken.
constexpr bool OneOwnerKindBeforeEntries(RecordKinds kinds, size_t kind) {
  return !IsForm(kinds[kind], MergeForm::kOwnerEntries) || OwnerKindsBefore(kinds, kind, 0) <= 1;
}

// Each rule, checked for one kind: a table that breaks one does not compile,
// and the compiler names the rule and, in the instantiation, the kind.
template <const auto& kTable, size_t kKind>
struct KindFollowsTheRules {
  static_assert(EndsOnlyAtKindZero(kTable, kKind), "kind 0, and no other, ends the records");
  static_assert(StrategyOnlyWhenMerged(kTable, kKind), "a kind that is not merged has no strategy");
  static_assert(MergedHasStrategy(kTable, kKind), "a merged kind has a strategy");
  static_assert(FieldsHaveLayout(kTable, kKind), "a kind merged by fields has a layout");
  static_assert(FieldsCoverTheData(kTable, kKind),
                "the fields of a layout cover its data, in groups that have stamps");
  static_assert(FieldIdsAreLookedUp(kTable, kKind),
                "the ids of a kind merged by fields are 1 to at most 999");
  static_assert(OwnerLiesInTheData(kTable, kKind), "the owner byte lies in the layout's data");
  static_assert(PropertyKindIsMergedAsProperties(kTable, kKind),
                "the property kind of a kind merged by fields is merged as property records");
  static_assert(PropertiesHaveOneObjectKind(kTable, kKind),
                "property records are merged behind exactly one kind merged by fields");
  static_assert(EntriesHaveSizeAndCount(kTable, kKind),
                "entries by owner have a size and a count of at most 999");
  static_assert(OwnersComeBeforeEntries(kTable, kKind),
                "entries by owner come after a kind that records the owner of each of them");
  static_assert(OneOwnerKindBeforeEntries(kTable, kKind),
                "entries by owner come after one kind that records owners, not two");
  static constexpr bool kFollows = true;
};

template <const auto& kTable, size_t... kKinds>
constexpr bool AllKindsFollowTheRules(std::index_sequence<kKinds...>) {
  return (KindFollowsTheRules<kTable, kKinds>::kFollows && ...);
}

}  // namespace record_kinds

// True for a table that pass 2 can carry out; any other does not compile.
template <const auto& kTable>
inline constexpr bool RecordKindsAreValid =
    record_kinds::AllKindsFollowTheRules<kTable>(std::make_index_sequence<std::size(kTable)>());
static_assert(RecordKindsAreValid<kRecordKinds>);
static_assert(record_kinds::IsForm(kRecordKinds[kPlanetRecord], MergeForm::kFields) &&
                  record_kinds::IsForm(kRecordKinds[kShipRecord], MergeForm::kFields) &&
                  record_kinds::IsForm(kRecordKinds[kAutobuildRecord], MergeForm::kOwnerEntries) &&
                  record_kinds::IsForm(kRecordKinds[kShipPropertyRecord], MergeForm::kProperties) &&
                  record_kinds::IsForm(kRecordKinds[kPlanetPropertyRecord], MergeForm::kProperties),
              "the rows of the named kinds sit at their numbers");

}  // namespace qv::merger
