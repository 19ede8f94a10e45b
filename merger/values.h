// Typed property values of object property records: the 6-byte value slot
// (the same bytes in memory and in the file), the six-byte real and its
// conversions, the text form used to compare values, the value set that holds
// one record's slots, and the packed string list that holds a name list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/stream.h"
#include "common/strings.h"
#include "common/text.h"
#include "platform/heap.h"
#include "platform/little_endian.h"

namespace qv::merger {

inline constexpr size_t kSlotSize = 6;
inline constexpr size_t kSlotDataOffset = 2;

inline constexpr uint16_t kTagEmpty = 0x0100;
inline constexpr uint16_t kTagInteger = 0x0200;
inline constexpr uint16_t kTagBoolean = 0x0300;
inline constexpr uint16_t kTagString = 0x0400;
inline constexpr uint16_t kTagSingle = 0x0500;

// A six-byte real exactly as stored: byte 0 the exponent (0 is zero), bytes
// 1..5 the 39-bit fraction with the sign in the top bit of byte 5.
struct SixByteReal {
  uint8_t bytes[kSlotSize] = {};
  friend bool operator==(const SixByteReal&, const SixByteReal&) = default;
};

// The six-byte real of an IEEE single (its 32 bits); see RealFromSingle.
SixByteReal RealFromSingle(uint32_t singleBits);
// The value of a six-byte real; exact, since the fraction has 39 bits.
double RealToDouble(const SixByteReal& real);

enum class ValueKind { kEmpty, kInteger, kReal, kString, kBoolean };

struct PropertyValue {
  ValueKind kind = ValueKind::kEmpty;
  int32_t number = 0;  // integer and boolean
  SixByteReal real;    // real
  Text string;         // string

  static PropertyValue Integer(int32_t value) { return {ValueKind::kInteger, value, {}, {}}; }
  static PropertyValue Boolean(int32_t value) { return {ValueKind::kBoolean, value, {}, {}}; }
  static PropertyValue Real(const SixByteReal& value) { return {ValueKind::kReal, 0, value, {}}; }
  static PropertyValue String(const Text& value) { return {ValueKind::kString, 0, {}, value}; }
};

// Decimal for integers, two decimals without trailing zeros for reals, YES or
// NO for booleans, the string itself, and the empty text for empty.
Text TextForm(const PropertyValue& value);

// The value of a slot's 6 bytes, for every tag but the string tag (whose
// string lies elsewhere).
PropertyValue ValueOfSlot(const uint8_t* slot);

// Where the strings of some slots of an object property record lie when the
// record lies whole in `held` (its 6 × n slot bytes, then its strings): for
// each slot among `wanted` (ascending indices below n), the offset in `held`
// of its string's length byte, or 0 where the slot holds no string. False
// where the record runs past `held`.
bool FindHeldStrings(std::span<const uint8_t> held, uint32_t n, std::span<const uint32_t> wanted,
                     std::vector<size_t>& at);

// The slots of one object property record. The slot bytes live in one heap
// block; a string slot's heap copy is held beside it (a host pointer does not
// fit the 4 data bytes), and its data bytes say 1 when it holds a string.
class ValueSet {
 public:
  static constexpr int16_t kLargestMadeCount = 10000;
  static constexpr uint32_t kSmallestCount = 8;

  explicit ValueSet(Heap& heap) : heap_(heap) {}
  ~ValueSet() { Free(); }
  ValueSet(const ValueSet&) = delete;
  ValueSet& operator=(const ValueSet&) = delete;

  // At least 8 empty slots; false (and no slots) for a count above 10000 or
  // when the checking allocator has no block.
  bool Make(int16_t count);
  uint32_t Count() const { return count_; }
  PropertyValue Get(uint32_t index) const;
  // Grows the set when needed (out of memory ends the run); a non-empty
  // string whose heap copy can't be had leaves the slot as it was.
  void Set(uint32_t index, const PropertyValue& value);
  // Set(index, PropertyValue::String(string)), without making a Text.
  void SetString(uint32_t index, std::string_view string) { SetString(index, string, {}); }
  // The same for the string of `front`, a space and `back`, or either alone
  // where the other is empty, made in its heap copy.
  void SetString(uint32_t index, std::string_view front, std::string_view back);
  // Set(index, from.Get(fromIndex)), without copying a string through a Text.
  void CopySlot(uint32_t index, const ValueSet& from, uint32_t fromIndex);
  // The slot's string when it holds one (the empty view for none), else the
  // text form (TextForm(Get(index))), made in `scratch`.
  std::string_view ViewOfSlot(uint32_t index, Text& scratch) const;
  // The count less the trailing run of empty-tagged slots.
  uint32_t UsedCount() const;
  // The number of slots before the first empty-tagged one.
  uint32_t SetPrefixCount() const;
  // Get(index).kind == ValueKind::kEmpty, without copying a string.
  bool IsEmpty(uint32_t index) const { return index >= count_ || Tag(index) == kTagEmpty; }
  // Frees the slots and their strings, as the destructor does.
  void Release() { Free(); }

  // The first n slots as stored, then their strings in slot order.
  void WriteSlots(Stream& stream, uint32_t n) const;
  // The number of bytes WriteSlots(stream, n) writes.
  size_t WrittenSize(uint32_t n) const;
  // Copies those bytes to `bytes`, which has room for WrittenSize(n) of them.
  void CopySlotsTo(uint8_t* bytes, uint32_t n) const;
  // Fills slots 0..n-1 (n at most Count()) from the stream: 6 × n bytes, then
  // a string for every string slot whose data bytes are not all zero.
  void ReadSlots(Stream& stream, uint32_t n);
  // Make(count), then ReadSlots(stream, count); false where Make fails. Where
  // the stream holds all of a record of 8 slots or more in memory, the set
  // borrows its bytes there instead of copying them: its slots and strings
  // are those bytes, valid until the stream reads again, and the heap is
  // charged what the copies would take, so that its accounting is the same.
  // A borrowed set is only read from (the merge reads each file's records
  // so).
  bool Read(Stream& stream, int16_t count);

 private:
  uint8_t* Slot(uint32_t index) const { return slots_ + index * kSlotSize; }
  uint16_t Tag(uint32_t index) const { return GetU16(Slot(index)); }
  void SetTag(uint32_t index, uint16_t tag) { PutU16(Slot(index), tag); }
  void Grow(uint32_t index);
  // Calls put(bytes, count) for each piece WriteSlots(stream, n) writes.
  template <typename Put>
  void ForEachWrittenPiece(uint32_t n, Put&& put) const;
  void StoreString(uint32_t index, HeapText copy);
  // Frees the slot's string when it holds one.
  void DropString(uint32_t index);
  // Writes the value into a slot that exists; a string's copy is `copy`.
  void Store(uint32_t index, const PropertyValue& value, HeapText copy);
  // The string that follows in the stream, in a heap text of its own (null
  // for the empty one, or when memory is short: the string is read anyway).
  HeapText ReadHeapString(Stream& stream);
  // The same for a string held in memory: its length byte, then its characters.
  HeapText CopyHeldString(const uint8_t* lengthAndChars);
  // Read's borrowing of a record held whole in `held`; false (with nothing
  // taken) where it is not held whole or the heap has no room for the slots.
  bool Borrow(std::span<const uint8_t> held, uint32_t n, size_t& used);
  void Free();

  Heap& heap_;
  uint8_t* slots_ = nullptr;
  size_t blockSize_ = 0;
  uint32_t count_ = 0;
  std::vector<HeapText> strings_;
  // What a borrowed set lies in, and what the heap was charged for it.
  std::span<const uint8_t> borrowed_;
  size_t charged_ = 0;
};

// Length-prefixed strings back to back in one buffer that grows by 64 bytes
// and always keeps a spare byte behind its entries.
class PackedStringList {
 public:
  static constexpr size_t kSmallestCapacity = 16;
  static constexpr size_t kGrowth = 64;
  static constexpr size_t kLargestCapacity = 0xFFFF;

  // Out of memory (or a list passing 65535 bytes) ends the run.
  explicit PackedStringList(Heap& heap, size_t capacity = kSmallestCapacity);
  ~PackedStringList();
  PackedStringList(const PackedStringList&) = delete;
  PackedStringList& operator=(const PackedStringList&) = delete;

  uint16_t Add(const Text& name);
  // The index of the first entry equal to `name` (case-sensitive), or -1.
  int32_t Find(const Text& name) const;
  uint16_t Count() const { return count_; }
  size_t Capacity() const { return capacity_; }
  const uint8_t* Bytes() const { return buffer_; }
  size_t UsedBytes() const { return used_; }

 private:
  Heap& heap_;
  uint8_t* buffer_ = nullptr;
  size_t capacity_ = 0;
  size_t used_ = 0;
  uint16_t count_ = 0;
  // Finding a name walks no entries: the first index of each name is kept.
  std::unordered_map<std::string, uint16_t> firstIndex_;
};

}  // namespace qv::merger
