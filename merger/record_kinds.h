// The kinds of starcharts records and what the merge does with each: the one
// table that both merge passes walk (record_kind_rules.h checks it). Pass 1 indexes the records of
// a merged kind and copies all others; pass 2 merges the merged kinds in the order of the table,
// each by the strategy of its row.
#pragma once

#include <array>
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

// One kind of record, as the passes read it. A merged kind has an object id,
// an int16 at `idOffset` in the body (or none, -1: the file's one record
// counts as id 0), a place of its own in the record index of each file, and
// its merge strategy. RecordKindTable makes the rows from RecordRows.
struct RecordKind {
  int16_t kind;
  RecordRole role;
  int8_t idOffset;
  int8_t indexSlot;                        // merged kinds only: 0, 1, ...
  const MergeStrategy* merge = &kNoMerge;  // merged kinds only
};

// Pass 2 looks up ids 0 to 999 at most: a file's index keeps those it does.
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

// A row as the table is written: what the merge does with the kind. Its
// number is its place in the table, its index slot the count of merged kinds
// before it, and its id offset follows from its strategy.
struct RecordRow {
  RecordRole role;
  const MergeStrategy* merge = &kNoMerge;
};

inline constexpr RecordRow kEnds{RecordRole::kEnd};
inline constexpr RecordRow kCopied{RecordRole::kPassThrough};
constexpr RecordRow Merged(const MergeStrategy& merge) { return {RecordRole::kMerged, &merge}; }

// Where a merged kind's records hold their object id.
constexpr int8_t IdOffset(const RecordRow& row) {
  if (row.role != RecordRole::kMerged) return -1;
  switch (row.merge->form) {
    case MergeForm::kFields:
      return static_cast<int8_t>(row.merge->fields->layout.idOffset);
    case MergeForm::kProperties:
      return static_cast<int8_t>(kPropertyIdOffset);
    case MergeForm::kNone:
    case MergeForm::kOwnerEntries:
      break;
  }
  return -1;
}

template <size_t kCount>
constexpr std::array<RecordKind, kCount> RecordKindTable(
    const std::array<RecordRow, kCount>& rows) {
  std::array<RecordKind, kCount> kinds{};
  int8_t slot = 0;
  for (size_t i = 0; i < kCount; ++i) {
    bool merged = rows[i].role == RecordRole::kMerged;
    kinds[i] = {static_cast<int16_t>(i), rows[i].role, IdOffset(rows[i]),
                merged ? slot++ : int8_t{-1}, rows[i].merge};
  }
  return kinds;
}

// What the merge does with each listed kind, at the index of its number. A
// kind that is not here is copied like a pass-through record, with a warning.
inline constexpr std::array kRecordRows = {
    kEnds,                         // 0
    Merged(kPlanetMerge),          // 1
    Merged(kShipMerge),            // 2
    kCopied,                       // 3
    kCopied,                       // 4
    kCopied,                       // 5
    Merged(kAutobuildMerge),       // 6
    Merged(kShipPropertyMerge),    // 7
    Merged(kPlanetPropertyMerge),  // 8
    kCopied,                       // 9
    kCopied,                       // 10
    kCopied,                       // 11
    kCopied,                       // 12
};

inline constexpr auto kRecordKinds = RecordKindTable(kRecordRows);

using RecordKinds = std::span<const RecordKind>;

// The row of a kind, or null for a kind that is not listed. For the passes
// only: the rules (record_kind_rules.h) compare no addresses (see ObjectFields).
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

}  // namespace qv::merger
