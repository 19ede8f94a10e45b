// The field merge of planet and ship records, instantiated per layout so that
// the fields of a record are merged without a loop or a branch per field; a
// merge strategy (merger/record_kinds.h) names the instance of its layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "merger/chart_format.h"
#include "platform/little_endian.h"

namespace qv::merger {
namespace field_merge {

// A field of two, four or eight bytes as one unsigned integer in the host's
// byte order: the merge only tests a field for 0xFF bytes and moves it, which
// no byte order changes, so a field is loaded and stored as one word.
template <typename Word>
Word Load(const uint8_t* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

template <typename Word>
void Store(uint8_t* bytes, Word word) {
  std::memcpy(bytes, &word, sizeof word);
}

template <size_t kSize>
using FieldWord = std::conditional_t<kSize == 2, uint16_t, uint32_t>;

// Whether every byte of the field is 0xFF; of a size the compiler knows, so
// that a field of two or four bytes is one comparison.
template <size_t kSize>
bool IsUnset(const uint8_t* field) {
  if constexpr (kSize == 2 || kSize == 4) {
    return Load<FieldWord<kSize>>(field) == static_cast<FieldWord<kSize>>(~FieldWord<kSize>{0});
  } else if constexpr (kSize == 3) {
    return (Load<uint16_t>(field) == 0xFFFF) & (field[2] == 0xFF);
  } else {
    // Eight bytes at a time, the last eight overlapping the ones before.
    static_assert(kSize >= 8, "fields of 2 to 4 bytes or of 8 and more");
    bool unset = true;
    for (size_t i = 0; i + 8 < kSize; i += 8) unset &= Load<uint64_t>(field + i) == ~uint64_t{0};
    return unset & (Load<uint64_t>(field + kSize - 8) == ~uint64_t{0});
  }
}

// One field of R merged into M: taken when set in R and unset in M, or when
// its group's stamp is newer in R. Fields of two and four bytes are chosen
// without a branch: which way goes differs from field to field.
template <FieldEntry kField>
void MergeField(uint8_t* merged, const uint8_t* other, const bool (&newer)[5], bool (&touched)[5]) {
  const uint8_t* from = other + kField.offset;
  uint8_t* to = merged + kField.offset;
  bool set = !IsUnset<kField.size>(from);
  bool take = set & (IsUnset<kField.size>(to) | newer[kField.group]);
  if constexpr (kField.size == 2 || kField.size == 4) {
    using Word = FieldWord<kField.size>;
    Store<Word>(to, take ? Load<Word>(from) : Load<Word>(to));
  } else if (take) {
    std::memcpy(to, from, kField.size);
  }
  touched[kField.group] |= take;
}

inline int16_t Stamp(const uint8_t* body, const ObjectLayout& layout, int group) {
  return GetS16(body + layout.StampOffset(group));
}

}  // namespace field_merge

// Merges R into M field by field, as MergeField says; the stamps are those of
// M before the merge (the fields hold none of them), and a group's stamp is
// raised where a field of the group was taken and R's stamp is larger. M's id
// field becomes `id`.
template <const ObjectLayout& kLayout>
void MergeFields(uint8_t* merged, const uint8_t* other, int16_t id) {
  using field_merge::Stamp;
  static_assert(kLayout.stampCount <= 4, "field groups 0 to 4");
  bool newer[5] = {};  // group 0 has no stamp: never newer
  for (int group = 1; group <= kLayout.stampCount; ++group) {
    newer[group] = Stamp(merged, kLayout, group) < Stamp(other, kLayout, group);
  }
  bool touched[5] = {};
  [&]<size_t... kIndex>(std::index_sequence<kIndex...>) {
    (field_merge::MergeField<kLayout.fields[kIndex]>(merged, other, newer, touched), ...);
  }
  (std::make_index_sequence<kLayout.fieldCount>{});
  for (int group = 1; group <= kLayout.stampCount; ++group) {
    if (touched[group] && newer[group]) {
      PutU16(merged + kLayout.StampOffset(group),
             static_cast<uint16_t>(Stamp(other, kLayout, group)));
    }
  }
  PutU16(merged + kLayout.idOffset, static_cast<uint16_t>(id));
}

}  // namespace qv::merger
