#include "merger/values.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/process.h"

namespace qv::merger {
namespace {

constexpr int kSingleExponentShift = 23;
constexpr uint32_t kSingleMantissaMask = 0x7FFFFF;
constexpr uint32_t kSingleExponentMask = 0xFF;
// Exponent 254 plus the bias of 2 would be 256, which wraps to 0 in the exponent byte and would
// mean zero, so these exponents become the largest real instead.
constexpr uint32_t kTopSingleExponents = 254;  // 254 and 255 (infinities, NaNs)
constexpr int kSingleToRealBias = 2;           // 129 - 127
constexpr int kRealBias = 129;
constexpr int kRealFractionBits = 39;
constexpr uint64_t kRealFractionMask = (uint64_t{1} << kRealFractionBits) - 1;
// Puts a single's 23 fraction bits at the top of the 39-bit fraction; the 16 bits below them stay
// zero.
constexpr int kMantissaShift = kRealFractionBits - kSingleExponentShift;  // 16

// Byte 5 is the most significant and goes in first; byte 0, the exponent, is left out.
uint64_t RealMantissa(const SixByteReal& real) {
  uint64_t bits = 0;
  for (int i = 5; i >= 1; --i) bits = (bits << 8) | real.bytes[i];
  return bits;  // the sign in bit 39, the fraction below it
}

void SetRealMantissa(SixByteReal& real, uint64_t bits) {
  for (int i = 1; i <= 5; ++i) {
    real.bytes[i] = static_cast<uint8_t>(bits);
    bits >>= 8;
  }
}

// Copies a string of up to 255 characters by fixed-size moves, sixteen bytes
// at a time and the last sixteen overlapping the ones before (eight or four
// for a shorter one): a memcpy of a length known to be below 256 becomes a
// string move instruction, which is slow to start, and a loop the compiler
// vectorizes ends in a byte at a time (QVFUSE's joins of comments took 4 %
// more of its instructions with it). Gives the byte behind the copy.
template <size_t kSize>
void MoveFixed(uint8_t* to, const char* from) {
  std::memcpy(to, from, kSize);
}

uint8_t* CopyChars(uint8_t* to, std::string_view chars) {
  const char* from = chars.data();
  size_t n = chars.size();
  if (n >= 16) {
    for (size_t i = 0; i + 16 < n; i += 16) MoveFixed<16>(to + i, from + i);
    MoveFixed<16>(to + n - 16, from + n - 16);
  } else if (n >= 8) {
    MoveFixed<8>(to, from);
    MoveFixed<8>(to + n - 8, from + n - 8);
  } else if (n >= 4) {
    MoveFixed<4>(to, from);
    MoveFixed<4>(to + n - 4, from + n - 4);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = static_cast<uint8_t>(from[i]);
  }
  return to + n;
}

Text NumberText(std::string_view digits) {
  Text text(digits);
  if (!text.empty() && text[0] == ' ') text.DropFront(1);
  return text;
}

Text RealText(const SixByteReal& real) {
  // The largest real is just below 2^127, which has 39 digits, so sign, point and two decimals fit
  // easily.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, RealToDouble(real),
                              std::chars_format::fixed, 2);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  // Stripping zeros stops at the point, which goes last: 2.50 becomes 2.5, and 100.00 becomes 100,
  // not 1.
  if (text.find('E') == std::string_view::npos) {
    while (!text.empty() && text.back() == '0') text.remove_suffix(1);
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  }
  return NumberText(text);
}

}  // namespace

// For example -1.5, 0xBFC00000, has exponent 127 and fraction 0x400000. Byte 0 becomes 129; the
// fraction shifted by 16, with the sign in bit 39, is 0xC000000000, so byte 5 is 0xC0 and bytes 1
// to 4 are 0.
SixByteReal RealFromSingle(uint32_t singleBits) {
  SixByteReal real;
  uint32_t exponent = (singleBits >> kSingleExponentShift) & kSingleExponentMask;
  uint64_t sign = static_cast<uint64_t>(singleBits >> 31) << kRealFractionBits;
  if (exponent == 0) return real;  // zero, denormals too; the sign is dropped
  if (exponent >= kTopSingleExponents) {
    real.bytes[0] = 0xFF;
    SetRealMantissa(real, sign | kRealFractionMask);
    return real;
  }
  real.bytes[0] = static_cast<uint8_t>(exponent + kSingleToRealBias);
  SetRealMantissa(
      real, sign | (static_cast<uint64_t>(singleBits & kSingleMantissaMask) << kMantissaShift));
  return real;
}

// The leading 1 of the fraction is implied, not stored: exponent 129 with only fraction bit 38 set
// gives (1 + 0.5) × 2^0 = 1.5.
double RealToDouble(const SixByteReal& real) {
  if (real.bytes[0] == 0) return 0.0;
  uint64_t bits = RealMantissa(real);
  double fraction =
      1.0 + std::ldexp(static_cast<double>(bits & kRealFractionMask), -kRealFractionBits);
  double value = std::ldexp(fraction, real.bytes[0] - kRealBias);
  return (bits >> kRealFractionBits) != 0 ? -value : value;
}

// Values of different kinds can share a form: the integer 3 and the real 3.00 both give "3".
Text TextForm(const PropertyValue& value) {
  switch (value.kind) {
    case ValueKind::kEmpty:
      return {};
    case ValueKind::kString:
      return value.string;
    case ValueKind::kInteger:
      return NumberText(std::to_string(value.number));
    case ValueKind::kBoolean:
      return NumberText(value.number != 0 ? "YES" : "NO");
    case ValueKind::kReal:
      return RealText(value.real);
  }
  return {};
}

PropertyValue ValueOfSlot(const uint8_t* slot) {
  int32_t data = GetS32(slot + kSlotDataOffset);
  switch (GetU16(slot)) {
    case kTagEmpty:
    case kTagString:
      return {};
    case kTagInteger:
      return PropertyValue::Integer(data);
    case kTagBoolean:
      return PropertyValue::Boolean(data);
    case kTagSingle:
      return PropertyValue::Real(RealFromSingle(GetU32(slot + kSlotDataOffset)));
    default: {
      SixByteReal real;
      std::memcpy(real.bytes, slot, kSlotSize);
      return PropertyValue::Real(real);
    }
  }
}

bool FindHeldStrings(std::span<const uint8_t> held, uint32_t n, std::span<const uint32_t> wanted,
                     std::vector<size_t>& at) {
  if (at.size() != wanted.size()) at.resize(wanted.size());
  size_t size = n * kSlotSize;
  if (held.size() < size) return false;
  // The walk keeps its figures in pointers and locals, and looks at the wanted
  // slots only at string slots; each wanted slot's offset is written once, as
  // the walk passes it (0 for those it passes without a string).
  const uint8_t* bytes = held.data();
  const uint8_t* end = bytes + held.size();
  const uint8_t* next = bytes + size;  // where the next string starts
  const uint32_t* want = wanted.data();
  const uint32_t* lastWant = want + wanted.size();
  size_t* offset = at.data();
  uint32_t index = 0;
  for (const uint8_t* slot = bytes; slot < bytes + size; slot += kSlotSize, ++index) {
    if (GetU16(slot) != kTagString || GetU32(slot + kSlotDataOffset) == 0) continue;
    if (next >= end || next[0] >= end - next) return false;  // its characters run past
    for (; want < lastWant && *want < index; ++want) *offset++ = 0;
    if (want < lastWant && *want == index) {
      *offset++ = static_cast<size_t>(next - bytes);
      ++want;
    }
    next += size_t{1} + next[0];
  }
  for (; want < lastWant; ++want) *offset++ = 0;
  return true;
}

// Value sets.

bool ValueSet::Make(int16_t count) {
  // The old slots go first, so a refused count or a failed allocation leaves an empty set, not the
  // previous record.
  Free();
  if (count > kLargestMadeCount) return false;
  uint32_t slots =
      count < static_cast<int16_t>(kSmallestCount) ? kSmallestCount : static_cast<uint32_t>(count);
  // At most 10000 × 6 = 60000 bytes, so the cast to 16 bits below loses nothing.
  size_t size = slots * kSlotSize;
  slots_ = static_cast<uint8_t*>(AllocateZeroed(heap_, static_cast<uint16_t>(size)));
  if (slots_ == nullptr) return false;
  blockSize_ = size;
  strings_.assign(slots, nullptr);
  // Zeroed slots are not empty ones: tag 0 would be read by Get as a real zero.
  for (uint32_t i = 0; i < slots; ++i) SetTag(i, kTagEmpty);
  count_ = slots;
  return true;
}

// A borrowed set's slots and strings lie inside the stream's memory, so they must not be freed one
// by one; only the charge is returned. Calling this on a set that is already empty does nothing.
void ValueSet::Free() {
  if (!borrowed_.empty()) {
    heap_.Discharge(charged_);  // the slots and every string at once
    charged_ = 0;
    borrowed_ = {};
  } else {
    for (HeapText text : strings_) {
      if (text != nullptr) DisposeString(heap_, text);
    }
    if (slots_ != nullptr) heap_.Free(slots_, blockSize_);
  }
  strings_.clear();
  slots_ = nullptr;
  blockSize_ = 0;
  count_ = 0;
}

PropertyValue ValueSet::Get(uint32_t index) const {
  if (index >= count_) return {};
  if (Tag(index) == kTagString) return PropertyValue::String(TextOf(strings_[index]));
  return ValueOfSlot(Slot(index));
}

void ValueSet::Grow(uint32_t index) {
  assert(borrowed_.empty());  // a borrowed set is only read from
  uint32_t slots = count_ == 0 ? kSmallestCount : count_ + 16;
  if (slots < index + 1) slots = index + 1;
  size_t size = slots * kSlotSize;
  auto* grown = static_cast<uint8_t*>(heap_.AllocateOrHalt(size));
  uint8_t* old = slots_;
  size_t oldSize = blockSize_;
  slots_ = grown;
  // The old slots are copied over; only the new ones are made empty.
  if (old != nullptr) {
    std::memcpy(slots_, old, oldSize);
    heap_.Free(old, oldSize);
  }
  for (uint32_t i = count_; i < slots; ++i) {
    std::memset(Slot(i), 0, kSlotSize);
    SetTag(i, kTagEmpty);
  }
  blockSize_ = size;
  strings_.resize(slots, nullptr);
  count_ = slots;
}

// The data bytes are the flag that tells a later reader whether a string follows the slots, so
// they must agree with the pointer. The tag is the caller's to set.
void ValueSet::StoreString(uint32_t index, HeapText copy) {
  strings_[index] = copy;
  PutU32(Slot(index) + kSlotDataOffset, copy != nullptr ? 1 : 0);
}

void ValueSet::Set(uint32_t index, const PropertyValue& value) {
  if (index >= count_) {
    // A slot past the end already reads as empty, so there is nothing to store or grow for.
    if (value.kind == ValueKind::kEmpty) return;
    Grow(index);
  }
  HeapText copy = nullptr;
  if (value.kind == ValueKind::kString) {
    // The copy is made before Store disposes of the old string, so a failed allocation can still
    // leave the slot untouched.
    copy = NewString(heap_, value.string);
    if (!value.string.empty() && copy == nullptr) return;
  }
  Store(index, value, copy);
}

void ValueSet::SetString(uint32_t index, std::string_view front, std::string_view back) {
  if (front.empty()) std::swap(front, back);
  front = front.substr(0, Text::kMaxLength);
  size_t length = front.size();
  if (!back.empty() && length < Text::kMaxLength) {
    back = back.substr(0, Text::kMaxLength - length - 1);
    length += 1 + back.size();
  } else {
    back = {};
  }
  if (index >= count_) Grow(index);
  HeapText copy = nullptr;
  if (length > 0) {
    // Every byte of the block is written below: no zero-filling first.
    copy = static_cast<HeapText>(heap_.Allocate(length + 1));
    if (copy == nullptr) return;
    copy[0] = static_cast<uint8_t>(length);
    uint8_t* end = CopyChars(copy + 1, front);
    if (!back.empty()) {
      *end = ' ';
      CopyChars(end + 1, back);
    }
  }
  DropString(index);
  SetTag(index, kTagString);
  StoreString(index, copy);
}

void ValueSet::CopySlot(uint32_t index, const ValueSet& from, uint32_t fromIndex) {
  uint16_t tag = fromIndex < from.count_ ? from.Tag(fromIndex) : kTagEmpty;
  bool sixByteReal = tag != kTagEmpty && tag != kTagInteger && tag != kTagBoolean &&
                     tag != kTagString && tag != kTagSingle;
  if ((tag == kTagInteger || tag == kTagBoolean || sixByteReal) && index < count_ &&
      Tag(index) != kTagString) {
    // What Set stores for such a value: the same six bytes, those of a zero
    // real with its bytes 0 and 1 zero.
    assert(borrowed_.empty());
    uint8_t* slot = Slot(index);
    std::memcpy(slot, from.Slot(fromIndex), kSlotSize);
    if (sixByteReal && slot[0] == 0) slot[1] = 0;
    return;
  }
  if (tag != kTagString) {
    Set(index, from.Get(fromIndex));
    return;
  }
  HeapText source = from.strings_[fromIndex];
  SetString(index, source == nullptr
                       ? std::string_view()
                       : std::string_view(reinterpret_cast<const char*>(source + 1), source[0]));
}

// The view points into the slot's own string or into `scratch`, so it lasts only until that slot
// or `scratch` changes.
std::string_view ValueSet::ViewOfSlot(uint32_t index, Text& scratch) const {
  if (index < count_ && Tag(index) == kTagString) {
    HeapText text = strings_[index];
    if (text == nullptr) return {};
    return std::string_view(reinterpret_cast<const char*>(text + 1), text[0]);
  }
  scratch = TextForm(Get(index));
  return scratch.view();
}

void ValueSet::DropString(uint32_t index) {
  assert(borrowed_.empty());
  if (Tag(index) == kTagString) {
    DisposeString(heap_, strings_[index]);
    strings_[index] = nullptr;
  }
}

void ValueSet::Store(uint32_t index, const PropertyValue& value, HeapText copy) {
  DropString(index);
  uint8_t* slot = Slot(index);
  switch (value.kind) {
    case ValueKind::kEmpty:
      SetTag(index, kTagEmpty);
      break;
    case ValueKind::kInteger:
      SetTag(index, kTagInteger);
      PutU32(slot + kSlotDataOffset, static_cast<uint32_t>(value.number));
      break;
    case ValueKind::kBoolean:
      SetTag(index, kTagBoolean);
      PutU32(slot + kSlotDataOffset, static_cast<uint32_t>(value.number));
      break;
    case ValueKind::kString:
      SetTag(index, kTagString);
      StoreString(index, copy);
      break;
    case ValueKind::kReal:
      std::memcpy(slot, value.real.bytes, kSlotSize);
      if (slot[0] == 0) slot[1] = 0;
      break;
  }
}

// Only the end is trimmed: with values in slots 0 and 2 of 8, the result is 3 and the empty slot 1
// is kept.
uint32_t ValueSet::UsedCount() const {
  uint32_t used = count_;
  while (used > 0 && Tag(used - 1) == kTagEmpty) --used;
  return used;
}

uint32_t ValueSet::SetPrefixCount() const {
  uint32_t set = 0;
  while (set < count_ && Tag(set) != kTagEmpty) ++set;
  return set;
}

template <typename Put>
void ValueSet::ForEachWrittenPiece(uint32_t n, Put&& put) const {
  // 6 × n stays below 65536 in one write only for n up to 10922.
  constexpr uint32_t kSlotsPerWrite = 10000;
  for (uint32_t first = 0; first < n; first += kSlotsPerWrite) {
    uint32_t now = std::min(n - first, kSlotsPerWrite);
    put(Slot(first), static_cast<uint16_t>(now * kSlotSize));
  }
  // A heap text is a string as the file holds it: its length byte, then its
  // characters.
  for (uint32_t i = 0; i < n; ++i) {
    HeapText text = Tag(i) == kTagString ? strings_[i] : nullptr;
    if (text != nullptr) put(text, static_cast<uint16_t>(text[0] + 1));
  }
}

void ValueSet::WriteSlots(Stream& stream, uint32_t n) const {
  ForEachWrittenPiece(
      n, [&](const uint8_t* bytes, uint16_t count) { stream.WriteBlock(bytes, count); });
}

void ValueSet::CopySlotsTo(uint8_t* bytes, uint32_t n) const {
  ForEachWrittenPiece(n, [&](const uint8_t* piece, uint16_t count) {
    std::memcpy(bytes, piece, count);
    bytes += count;
  });
}

size_t ValueSet::WrittenSize(uint32_t n) const {
  size_t size = n * kSlotSize;
  for (uint32_t i = 0; i < n; ++i) {
    HeapText text = Tag(i) == kTagString ? strings_[i] : nullptr;
    if (text != nullptr) size += size_t{1} + text[0];
  }
  return size;
}

void ValueSet::ReadSlots(Stream& stream, uint32_t n) {
  if (n == 0) return;
  // The size must fit 16 bits; Read sees to that by letting Make refuse counts above 10000.
  auto size = static_cast<uint16_t>(n * kSlotSize);
  // Where the stream holds the record in memory it is taken from there in
  // place, as far as it goes; the rest is read.
  std::span<const uint8_t> held = stream.Held();
  size_t used = 0;
  if (held.size() >= size) {
    std::memcpy(slots_, held.data(), size);
    used = size;
  } else {
    stream.ReadBlock(slots_, size);
    // With nothing held, the first loop stops at the first slot that has a string, and the second
    // loop reads from there.
    held = {};
  }
  uint32_t i = 0;
  for (; i < n; ++i) {
    if (Tag(i) != kTagString) continue;
    if (GetU32(Slot(i) + kSlotDataOffset) == 0) {
      StoreString(i, nullptr);
      continue;
    }
    // Stops at a string that is not held whole. With 8 slots and 51 bytes held, a 3-character
    // string at 48 would end at 52, so it is left to the stream.
    if (used >= held.size() || used + 1 + held[used] > held.size()) break;
    StoreString(i, CopyHeldString(held.data() + used));
    used += size_t{1} + held[used];
  }
  // Copying from memory did not move the stream, so it must skip those bytes before the second
  // loop reads; that loop goes on at the same slot i.
  if (used > 0) stream.Seek(stream.GetPos() + static_cast<int32_t>(used));
  for (; i < n; ++i) {
    if (Tag(i) != kTagString) continue;
    bool follows = GetU32(Slot(i) + kSlotDataOffset) != 0;
    StoreString(i, follows ? ReadHeapString(stream) : nullptr);
  }
}

bool ValueSet::Read(Stream& stream, int16_t count) {
  std::span<const uint8_t> held = stream.Held();
  size_t used = 0;
  // Below 8 slots the set needs empty padding, which the stream's bytes can't supply: a count of 3
  // has its strings, not slots, after the third slot.
  if (count >= static_cast<int16_t>(kSmallestCount) && count <= kLargestMadeCount &&
      Borrow(held, static_cast<uint32_t>(count), used)) {
    stream.Seek(stream.GetPos() + static_cast<int32_t>(used));
    return true;
  }
  if (!Make(count)) return false;
  // A negative count gets 8 empty slots from Make and reads nothing.
  ReadSlots(stream, static_cast<uint32_t>(std::max<int16_t>(count, 0)));
  return true;
}

bool ValueSet::Borrow(std::span<const uint8_t> held, uint32_t n, size_t& used) {
  Free();
  size_t size = n * kSlotSize;
  // The charges in the order of Make's slot block and ReadSlots' copies, with
  // the same outcomes.
  if (held.size() < size || !heap_.Charge(size)) return false;
  strings_.assign(n, nullptr);
  // The walk keeps its figures in locals: the stores into the string list
  // would otherwise make the compiler reload the members at every slot.
  const uint8_t* bytes = held.data();
  HeapText* strings = strings_.data();
  size_t charged = size;
  size_t at = size;
  for (const uint8_t* slot = bytes; slot < bytes + size; slot += kSlotSize, ++strings) {
    if (GetU16(slot) != kTagString || GetU32(slot + kSlotDataOffset) == 0) continue;
    if (at >= held.size() || at + 1 + bytes[at] > held.size()) {
      // Not held whole: nothing is taken, and the record is read.
      heap_.Discharge(charged);
      strings_.clear();
      return false;
    }
    uint8_t length = bytes[at];
    if (length > 0 && heap_.Charge(size_t{length} + 1)) {
      *strings = const_cast<uint8_t*>(bytes + at);  // only read from (see Read)
      charged += size_t{length} + 1;
    }
    at += size_t{1} + length;
  }
  slots_ = const_cast<uint8_t*>(bytes);
  charged_ = charged;
  used = at;
  borrowed_ = held.first(used);
  blockSize_ = size;
  count_ = n;
  return true;
}

// The caller has checked that the whole string is held. Null stands for an empty string and for a
// failed allocation alike.
HeapText ValueSet::CopyHeldString(const uint8_t* lengthAndChars) {
  uint8_t length = lengthAndChars[0];
  if (length == 0) return nullptr;
  auto* text = static_cast<HeapText>(heap_.Allocate(size_t{length} + 1));
  if (text != nullptr) std::memcpy(text, lengthAndChars, size_t{length} + 1);
  return text;
}

HeapText ValueSet::ReadHeapString(Stream& stream) {
  uint8_t length = 0;
  stream.ReadBlock(&length, 1);
  if (length == 0) return nullptr;
  auto* text = static_cast<HeapText>(heap_.Allocate(size_t{length} + 1));  // all written below
  // The characters are read and dropped so that the stream stands at the next string's length
  // byte.
  if (text == nullptr) {
    char chars[Text::kMaxLength];
    stream.ReadBlock(chars, length);
    return nullptr;
  }
  text[0] = length;
  stream.ReadBlock(text + 1, length);  // zeros when the read fails
  return text;
}

// Packed string lists.

PackedStringList::PackedStringList(Heap& heap, size_t capacity) : heap_(heap) {
  capacity_ = std::max(capacity, kSmallestCapacity);
  buffer_ = static_cast<uint8_t*>(heap_.AllocateOrHalt(capacity_));
}

PackedStringList::~PackedStringList() { heap_.Free(buffer_, capacity_); }

uint16_t PackedStringList::Add(const Text& name) {
  size_t length = name.length();
  // An entry takes length + 1 bytes, so it fits while used_ + length is below the capacity. In a
  // new 16-byte list 15 characters fit, and 16 make it grow to 80 bytes.
  if (used_ + length >= capacity_) {
    size_t capacity = capacity_ + kGrowth;
    while (used_ + length >= capacity) capacity += kGrowth;
    // The list's sizes are words: a longer list is beyond what it can hold.
    if (capacity > kLargestCapacity) HaltWithRunTimeError(kRunTimeHeapOverflow);
    auto* grown = static_cast<uint8_t*>(heap_.AllocateOrHalt(capacity));
    std::memcpy(grown, buffer_, capacity_);
    heap_.Free(buffer_, capacity_);
    buffer_ = grown;
    capacity_ = capacity;
  }
  buffer_[used_] = static_cast<uint8_t>(length);
  std::memcpy(buffer_ + used_ + 1, name.data(), length);
  used_ += 1 + length;
  // A repeated name still gets its own entry and index, but emplace keeps the index already in the
  // map, so Find returns the first.
  firstIndex_.emplace(name.str(), count_);
  return count_++;
}

int32_t PackedStringList::Find(const Text& name) const {
  auto found = firstIndex_.find(name.str());
  return found == firstIndex_.end() ? -1 : found->second;
}

}  // namespace qv::merger
