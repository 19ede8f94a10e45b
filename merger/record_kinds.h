// The kinds of starcharts records and what the merge does with each: the one
// table that both merge passes walk. Pass 1 indexes the records of a merged
// kind and copies all others; pass 2 merges the merged kinds in the order of
// the table, each by the strategy of its row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "merger/chart_format.h"
#include "merger/field_merge.h"

namespace qv::merger {

// What the merge does with the records of a kind.
enum class RecordRole : uint8_t {
  kEnd,          // ends the records of a file
  kMerged,       // indexed by object id in pass 1, merged in pass 2
  kPassThrough,  // copied in pass 1 as it is
};

// How pass 2 merges the records of a merged kind.
enum class MergeForm : uint8_t {
  kNone,          // no strategy: refused for a merged kind
  kFields,        // one record per object, merged field by field by the stamps
  kProperties,    // object property records, merged behind each object of the
                  // kind whose strategy names them
  kOwnerEntries,  // one record of entries per object, each entry from the file
                  // of the race that owns the object
};

// The property name list of a file that an object property record indexes.
enum class NameList : uint8_t { kPlanetNames, kShipNames };

// Merges R into M and gives M the object's id (MergeFields<layout>).
using FieldMerge = void (*)(uint8_t* merged, const uint8_t* other, int16_t id);

// A layout with its field merge, made together by kObjectFields so that one
// never comes without the other. The table is checked in constant evaluation,
// where a build with the null sanitizer cannot compare addresses, not even
// with null: "none" is an object too (kNoLayout, kNoMerge), told by its contents.
struct ObjectFields {
  const ObjectLayout& layout;
  FieldMerge merge;
};

template <const ObjectLayout& kLayout>
inline constexpr ObjectFields kObjectFields{kLayout, &MergeFields<kLayout>};

// No fields: refused for a kFields strategy by its empty layout.
inline constexpr ObjectLayout kNoLayout{nullptr, 0, 0, 0, 0};

// The merge strategy of a merged kind; only the members of its form count.
struct MergeStrategy {
  MergeForm form = MergeForm::kNone;
  // The progress note before the merge of the kind; kFields also gives the
  // number of records written followed by a space and this name.
  std::string_view progress = {};
  // kFields: the records' layout and its field merge, the ids merged (1 to
  // lastId), the kind of the objects' property records (or -1), and the byte
  // of the body that holds the owner race for kOwnerEntries (or -1).
  const ObjectFields* fields = &kObjectFields<kNoLayout>;
  int16_t lastId = 0;
  int16_t propertyKind = -1;
  int8_t ownerOffset = -1;
  // kProperties: the name list that the slots index.
  NameList names = NameList::kPlanetNames;
  // kOwnerEntries: entry j - 1 belongs to object j.
  size_t entrySize = 0;
  int entryCount = 0;
};

// The strategy of a kind that has none.
inline constexpr MergeStrategy kNoMerge{};

// One kind of record. A merged kind has an object id, an int16 at `idOffset`
// in the body (or none, -1: the file's one record counts as id 0), a place of
// its own in the record index of each file, and its merge strategy.
struct RecordKind {
  int16_t kind;
  RecordRole role;
  int8_t idOffset;
  int8_t indexSlot;                        // merged kinds only: 0, 1, ...
  const MergeStrategy* merge = &kNoMerge;  // merged kinds only
};

// Pass 2 looks up ids 0 to 999: the index keeps those.
inline constexpr int kLookedUpIds = kShipCount + 1;

inline constexpr MergeStrategy kPlanetMerge{.form = MergeForm::kFields,
                                            .progress = "planets",
                                            .fields = &kObjectFields<kPlanetLayout>,
                                            .lastId = kPlanetCount,
                                            .propertyKind = kPlanetPropertyRecord,
                                            .ownerOffset = 0};
inline constexpr MergeStrategy kShipMerge{.form = MergeForm::kFields,
                                          .progress = "ships",
                                          .fields = &kObjectFields<kShipLayout>,
                                          .lastId = kShipCount,
                                          .propertyKind = kShipPropertyRecord};
inline constexpr MergeStrategy kAutobuildMerge{.form = MergeForm::kOwnerEntries,
                                               .progress = "autobuild",
                                               .entrySize = kAutobuildEntrySize,
                                               .entryCount = kPlanetCount};
inline constexpr MergeStrategy kPlanetPropertyMerge{.form = MergeForm::kProperties,
                                                    .names = NameList::kPlanetNames};
inline constexpr MergeStrategy kShipPropertyMerge{.form = MergeForm::kProperties,
                                                  .names = NameList::kShipNames};

// Every listed kind, at the index of its own number. A kind that is not here
// is copied like a pass-through record, with a warning.
inline constexpr RecordKind kRecordKinds[] = {
    {kEndRecord, RecordRole::kEnd, -1, -1},
    {kPlanetRecord, RecordRole::kMerged, kPlanetLayout.idOffset, 0, &kPlanetMerge},
    {kShipRecord, RecordRole::kMerged, kShipLayout.idOffset, 1, &kShipMerge},
    {3, RecordRole::kPassThrough, -1, -1},
    {4, RecordRole::kPassThrough, -1, -1},
    {5, RecordRole::kPassThrough, -1, -1},
    {kAutobuildRecord, RecordRole::kMerged, -1, 2, &kAutobuildMerge},
    {kShipPropertyRecord, RecordRole::kMerged, kPropertyIdOffset, 3, &kShipPropertyMerge},
    {kPlanetPropertyRecord, RecordRole::kMerged, kPropertyIdOffset, 4, &kPlanetPropertyMerge},
    {9, RecordRole::kPassThrough, -1, -1},
    {10, RecordRole::kPassThrough, -1, -1},
    {11, RecordRole::kPassThrough, -1, -1},
    {12, RecordRole::kPassThrough, -1, -1},
};

using RecordKinds = std::span<const RecordKind>;

// The row of a kind, or null for a kind that is not listed. For the passes
// only: the checks below compare no addresses (see ObjectFields).
constexpr const RecordKind* FindRecordKind(RecordKinds kinds, int16_t kind) {
  if (kind < 0 || static_cast<size_t>(kind) >= kinds.size()) return nullptr;
  return &kinds[static_cast<size_t>(kind)];
}

// The number of merged kinds: the size of a file's record index in kinds.
constexpr int MergedKindCount(RecordKinds kinds) {
  int count = 0;
  for (const RecordKind& row : kinds) count += row.role == RecordRole::kMerged ? 1 : 0;
  return count;
}

namespace record_kinds {

constexpr bool IsForm(const RecordKind& row, MergeForm form) {
  return row.role == RecordRole::kMerged && row.merge->form == form;
}

// Whether `kind` is listed and merged as object property records.
constexpr bool ArePropertyRecords(RecordKinds kinds, int16_t kind) {
  return kind >= 0 && static_cast<size_t>(kind) < kinds.size() &&
         IsForm(kinds[static_cast<size_t>(kind)], MergeForm::kProperties);
}

// How many kFields rows name `kind` as their objects' property records.
constexpr int OwnersOfProperties(RecordKinds kinds, int16_t kind) {
  int owners = 0;
  for (const RecordKind& row : kinds) {
    if (IsForm(row, MergeForm::kFields) && row.merge->propertyKind == kind) ++owners;
  }
  return owners;
}

// Whether a row before `kind` records the owners that kOwnerEntries needs.
constexpr bool OwnersComeBefore(RecordKinds kinds, int16_t kind, int entryCount) {
  for (const RecordKind& row : kinds.first(static_cast<size_t>(kind))) {
    if (IsForm(row, MergeForm::kFields) && row.merge->ownerOffset >= 0 &&
        row.merge->lastId >= entryCount) {
      return true;
    }
  }
  return false;
}

constexpr bool StrategyFits(RecordKinds kinds, const RecordKind& row) {
  const MergeStrategy& merge = *row.merge;
  switch (merge.form) {
    case MergeForm::kNone:
      return false;
    case MergeForm::kFields: {
      const ObjectLayout& layout = merge.fields->layout;
      return layout.fieldCount > 0 && Covers(layout) && merge.lastId >= 1 &&
             merge.lastId < kLookedUpIds && row.idOffset >= 0 &&
             layout.idOffset == static_cast<size_t>(row.idOffset) &&
             merge.ownerOffset < static_cast<int>(layout.dataSize) &&
             (merge.propertyKind == -1 || ArePropertyRecords(kinds, merge.propertyKind));
    }
    case MergeForm::kProperties:
      return row.idOffset >= 0 && OwnersOfProperties(kinds, row.kind) == 1;
    case MergeForm::kOwnerEntries:
      return row.idOffset == -1 && merge.entrySize > 0 && merge.entryCount >= 1 &&
             OwnersComeBefore(kinds, row.kind, merge.entryCount);
  }
  return false;
}

}  // namespace record_kinds

// Rows by kind number, kind 0 the end; merged kinds in index slots 0, 1, ..., each with a
// strategy that pass 2 can carry out (a property kind named by exactly one
// object kind, entries by owner after the kind that records the owners);
// other kinds without one.
constexpr bool RecordKindsAreValid(RecordKinds kinds) {
  int nextSlot = 0;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const RecordKind& row = kinds[i];
    if (row.kind != static_cast<int16_t>(i)) return false;
    if ((row.kind == kEndRecord) != (row.role == RecordRole::kEnd)) return false;
    if (row.role != RecordRole::kMerged) {
      if (row.merge->form != MergeForm::kNone) return false;
      continue;
    }
    if (row.indexSlot != nextSlot++) return false;
    if (!record_kinds::StrategyFits(kinds, row)) return false;
  }
  return true;
}
static_assert(RecordKindsAreValid(kRecordKinds),
              "rows by kind number, kind 0 the end; merged kinds in slots 0, 1, ..., each with a "
              "strategy that "
              "fits it; the others without one");

}  // namespace qv::merger
