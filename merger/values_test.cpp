// Value slots, six-byte reals, text forms and packed string lists.
#include "merger/values.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/buffered_streams.h"
#include "merger/fixture/chart_builder.h"
#include "platform/little_endian.h"
#include "platform/memory_file_system.h"

namespace qv::merger {
namespace {

// The slot's text form, or its string.
Text TextOfSlot(const ValueSet& values, uint32_t index) {
  // ViewOfSlot may return a view into `scratch`, so the result is copied into a Text of its own
  // before `scratch` goes out of scope.
  Text scratch;
  return Text(values.ViewOfSlot(index, scratch));
}

// The bytes are taken over unconverted, so the fixture slot must already hold a six-byte real; an
// integer or string slot would come out as a meaningless number.
SixByteReal RealOf(const chart_fixture::Slot& slot) {
  SixByteReal real;
  std::memcpy(real.bytes, slot.bytes, sizeof real.bytes);
  return real;
}

// A stream over a byte string, enough to read and write slots.
class BytesStream : public Stream {
 public:
  // Reading starts at the front of the given bytes and writing appends at their end, whatever the
  // read position is. The tests use one stream to read from and a separate, empty one to collect
  // output.
  explicit BytesStream(std::string bytes = {}) : bytes_(std::move(bytes)) {}
  uint16_t Read(void* buffer, uint16_t count) override {
    // A read near the end is cut to what is left, down to 0 bytes at the end, and the caller
    // learns this from the returned count. The inner min keeps the unsigned subtraction from
    // wrapping.
    size_t n = std::min<size_t>(count, bytes_.size() - std::min(position_, bytes_.size()));
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<uint16_t>(n);
  }
  uint16_t Write(const void* buffer, uint16_t count) override {
    bytes_.append(static_cast<const char*>(buffer), count);
    return count;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t position_ = 0;
};

TEST(ValueSet, MakeRaisesSmallCountsAndRefusesLargeOnes) {
  Heap heap;
  ValueSet values(heap);
  ASSERT_TRUE(values.Make(0));
  EXPECT_EQ(values.Count(), 8u);
  EXPECT_EQ(values.UsedCount(), 0u);
  // Making a set that already has slots replaces them, so the count becomes 10000 and is not added
  // to the earlier 8.
  ASSERT_TRUE(values.Make(10000));
  EXPECT_EQ(values.Count(), 10000u);
  // The refused call also gives up the 10000 slots made before: a failed Make leaves a set without
  // slots, not the previous one.
  EXPECT_FALSE(values.Make(10001));
  EXPECT_EQ(values.Count(), 0u);
  heap.SetLimit(heap.Used() + 40);
  EXPECT_FALSE(values.Make(8));  // 48 bytes are not there
}

// Each row makes a set, or leaves it without slots, and then writes one slot. Without slots, the
// count becomes index + 1 but at least 8: index 20 gives 21, index 3 gives 8. With 8 slots, index
// 5 fits and index 10 grows the set to 24. Writing an empty value at index 30 does not grow it,
// since a slot past the end already reads as empty.
TEST(ValueSet, SetGrowsByTheRule) {
  struct Case {
    int16_t made;  // -1: no slots at all
    uint32_t index;
    bool empty;
    uint32_t count;
  } cases[] = {
      {-1, 20, false, 21}, {0, 10, false, 24}, {0, 5, false, 8},
      {0, 30, true, 8},    {-1, 3, false, 8},
  };
  for (const Case& c : cases) {
    Heap heap;
    // The grown block is one the heap held before, full of other bytes.
    void* used = heap.Allocate(c.count * kSlotSize);
    // Two 0xAB bytes make the tag 0xABAB, which is none of the five tags and so would read as a
    // real. A grown slot that was not set to empty therefore shows up in the kind check below.
    std::memset(used, 0xAB, c.count * kSlotSize);
    heap.Free(used, c.count * kSlotSize);
    ValueSet values(heap);
    if (c.made >= 0) {
      ASSERT_TRUE(values.Make(c.made));
      values.Set(0, PropertyValue::Integer(7));
    }
    values.Set(c.index, c.empty ? PropertyValue{} : PropertyValue::Integer(1));
    EXPECT_EQ(values.Count(), c.made < 0 && c.empty ? 0u : c.count) << c.index;
    // Integers are expected only in the slot just written and, for a made set, in slot 0, whose 7
    // has to survive the move to a larger block.
    for (uint32_t i = 0; i < values.Count(); ++i) {
      ValueKind kind = i == c.index && !c.empty ? ValueKind::kInteger
                       : i == 0 && c.made >= 0  ? ValueKind::kInteger
                                                : ValueKind::kEmpty;
      EXPECT_EQ(values.Get(i).kind, kind) << c.index << " slot " << i;
    }
    if (c.made >= 0) {
      EXPECT_EQ(values.Get(0).number, 7) << c.index;
    }
  }
}

TEST(ValueSet, UsedCountIgnoresOnlyTrailingEmptySlots) {
  Heap heap;
  ValueSet values(heap);
  ASSERT_TRUE(values.Make(0));
  values.Set(2, PropertyValue::String(""));
  EXPECT_EQ(values.UsedCount(), 3u);  // an empty string is not empty
  values.Set(2, PropertyValue{});
  // A zero real is stored as zero bytes, so its tag reads 0x0000 and not 0x0100. The slot counts
  // as used, and with index 1 as the last used one the count is 2.
  values.Set(1, PropertyValue::Real({}));
  EXPECT_EQ(values.UsedCount(), 2u);
}

TEST(ValueSet, SingleRealsBecomeSixByteReals) {
  Heap heap;
  ValueSet values(heap);
  ASSERT_TRUE(values.Make(0));
  // The slots begin 4 bytes into the body, and ReadSlots expects the stream to stand at the first
  // slot; hence the substr(4).
  std::string body = chart_fixture::PropertyBody(1, {chart_fixture::SingleSlot(1.5f)});
  BytesStream in(body.substr(4));
  values.ReadSlots(in, 1);
  PropertyValue value = values.Get(0);
  ASSERT_EQ(value.kind, ValueKind::kReal);
  EXPECT_EQ(RealToDouble(value.real), 1.5);
  // Storing the value again writes it as a six-byte real, not as the tagged single it was read
  // from. 1.5 is 0.75 × 2^1, so its exponent byte is 128 + 1 = 129.
  values.Set(1, value);
  BytesStream out;
  values.WriteSlots(out, 2);
  EXPECT_EQ(static_cast<uint8_t>(out.bytes()[6]), 129);  // exponent byte, not a tag
  EXPECT_EQ(out.bytes().substr(6, 6),
            std::string(reinterpret_cast<const char*>(chart_fixture::RealSlot(1.5).bytes), 6));
}

TEST(SixByteReal, SingleConversionCoversZeroDenormalsAndTheTopExponents) {
  auto bits = [](float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  };
  // Negative zero loses its sign: the result must equal the real whose six bytes are all zero.
  EXPECT_EQ(RealFromSingle(bits(-0.0f)), SixByteReal{});
  EXPECT_EQ(RealFromSingle(0x00000001), SixByteReal{});  // denormal
  EXPECT_EQ(RealToDouble(RealFromSingle(bits(-2.75f))), -2.75);
  // The six-byte exponent is the single's exponent plus 2: 127 becomes 129 for 1.5. Infinity's 255
  // would need 257, which does not fit in a byte, so the result is the largest magnitude with the
  // sign kept.
  SixByteReal top = RealFromSingle(0xFF800000);  // minus infinity
  const uint8_t largestNegative[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(top.bytes, largestNegative, 6), 0);
  // A NaN has the same top exponent as infinity and is held at the limit too. Its sign bit is
  // clear here, so byte 5 is 0x7F where the negative case has 0xFF.
  SixByteReal nan = RealFromSingle(0x7FC00000);
  EXPECT_EQ(nan.bytes[0], 0xFF);
  EXPECT_EQ(nan.bytes[5], 0x7F);
}

TEST(ValueSet, OtherTagsAreSixByteRealsAndZeroRealsLoseByteOne) {
  Heap heap;
  ValueSet values(heap);
  ASSERT_TRUE(values.Make(0));
  // Read as a little-endian word, the first two bytes are the tag 0x0600, which is none of the
  // known ones. The slot is then a real, and its exponent byte 0 makes it zero whatever the
  // fraction holds.
  const uint8_t tagged[6] = {0x00, 0x06, 1, 2, 3, 4};
  BytesStream in(chart_fixture::PropertyBody(1, {chart_fixture::RawSlot(tagged)}).substr(4));
  values.ReadSlots(in, 1);
  PropertyValue value = values.Get(0);
  ASSERT_EQ(value.kind, ValueKind::kReal);
  EXPECT_EQ(RealToDouble(value.real), 0.0);
  values.Set(0, value);
  BytesStream out;
  values.WriteSlots(out, 1);
  // Byte 1 comes back as 0 while bytes 2 to 5 are kept. With an exponent byte of 0, a byte 1 from
  // 1 to 5 would read as one of the tags. The length is given because the expected string contains
  // zero bytes.
  EXPECT_EQ(out.bytes(), std::string("\0\0\1\2\3\4", 6));
}

TEST(ValueSet, CopySlotStoresWhatSetOfTheValueStores) {
  const PropertyValue kinds[] = {
      PropertyValue{},
      PropertyValue::Integer(-123456789),
      PropertyValue::Boolean(0x01020304),
      PropertyValue::Real(RealOf(chart_fixture::RealSlot(-2.5))),
      PropertyValue::String("Noted"),
  };
  for (const PropertyValue& value : kinds) {
    for (uint32_t index : {1u, 3u, 12u}) {  // an empty slot, a string slot, past the end
      Heap heap;
      ValueSet from(heap), copied(heap), set(heap);
      ASSERT_TRUE(from.Make(0) && copied.Make(0) && set.Make(0));
      from.Set(2, value);
      copied.Set(3, PropertyValue::String("Old"));
      set.Set(3, PropertyValue::String("Old"));
      copied.CopySlot(index, from, 2);
      set.Set(index, from.Get(2));
      // Whole sets are written, not just the copied slot, so a difference in growth for index 12
      // or in the old string at index 3 also makes the outputs differ.
      BytesStream a, b;
      copied.WriteSlots(a, copied.Count());
      set.WriteSlots(b, set.Count());
      EXPECT_EQ(a.bytes(), b.bytes()) << static_cast<int>(value.kind) << " into " << index;
    }
  }
  // Slots as a file holds them: a real, a zero real whose tag bytes say 0x0600,
  // a single real.
  chart_fixture::Slot zero;
  zero.bytes[1] = 6;
  zero.bytes[3] = 9;
  for (const chart_fixture::Slot& slot :
       {chart_fixture::RealSlot(-2.5), zero, chart_fixture::SingleSlot(1.5f)}) {
    Heap heap;
    ValueSet from(heap), copied(heap), set(heap);
    ASSERT_TRUE(from.Make(1) && copied.Make(0) && set.Make(0));
    // The six slot bytes are the entire stream; that is enough because none of these slots is a
    // string slot, so no string has to follow.
    BytesStream in(std::string(reinterpret_cast<const char*>(slot.bytes), kSlotSize));
    from.ReadSlots(in, 1);
    copied.CopySlot(1, from, 0);
    set.Set(1, from.Get(0));
    BytesStream a, b;
    copied.WriteSlots(a, copied.Count());
    set.WriteSlots(b, set.Count());
    // The int conversions make the bytes print as numbers; a uint8_t would be printed as a
    // character.
    EXPECT_EQ(a.bytes(), b.bytes()) << int{slot.bytes[0]} << " " << int{slot.bytes[1]};
  }
}

TEST(ValueSet, StringsTravelBehindTheSlots) {
  Heap heap;
  ValueSet values(heap);
  ASSERT_TRUE(values.Make(3));
  std::string body = chart_fixture::PropertyBody(
      1, {chart_fixture::StringSlot("alpha"), chart_fixture::StringSlot(""),
          chart_fixture::StringSlot("b")});
  BytesStream in(body.substr(4));
  values.ReadSlots(in, 3);
  EXPECT_EQ(TextOfSlot(values, 0), Text("alpha"));
  EXPECT_EQ(values.Get(1).kind, ValueKind::kString);
  EXPECT_EQ(TextOfSlot(values, 1), Text(""));
  EXPECT_EQ(TextOfSlot(values, 2), Text("b"));
  BytesStream out;
  values.WriteSlots(out, 3);
  EXPECT_EQ(out.bytes(), body.substr(4));
  EXPECT_EQ(values.WrittenSize(3), out.bytes().size());
  // The first slot, then "alpha" with its length byte.
  EXPECT_EQ(values.WrittenSize(1), 6u + 1 + 5);
  values.Set(0, PropertyValue::Integer(4));  // frees the heap copy
  values.Set(2, PropertyValue::String("longer text"));
  EXPECT_EQ(TextOfSlot(values, 2), Text("longer text"));
}

// What ReadSlots makes of a record is the same whether the stream holds it in
// memory (the slots are then taken in place), only its start, or none of it,
// and whether or not the heap has room for the strings or the slots; so is
// what Read makes of it, which borrows a record the stream holds whole.
TEST(ValueSet, SlotsTakenInPlaceAreThoseReadPieceByPiece) {
  // The 30 slots take 180 bytes and mix integers, strings of growing length and empty strings. The
  // longest is 28 × 7 = 196 characters, which still fits a length byte.
  std::vector<chart_fixture::Slot> slots;
  for (int i = 0; i < 30; ++i) {
    slots.push_back(i % 3 == 0   ? chart_fixture::IntegerSlot(i)
                    : i % 3 == 1 ? chart_fixture::StringSlot(std::string(size_t(i) * 7, 'a' + i))
                                 : chart_fixture::StringSlot(""));
  }
  // The trailing "after" shows whether the stream stands exactly behind the record once it has
  // been read, also when strings found no memory and were skipped.
  std::string record = chart_fixture::PropertyBody(1, slots).substr(4) + "after";
  // The offsets place the record differently around byte 16384: at 0 it lies well before it; 700
  // bytes ahead, the slots fit but the strings run across; 150 bytes ahead, the boundary cuts the
  // 180 slot bytes; 1 byte ahead, only the first byte comes before it.
  for (size_t at : {size_t{0}, size_t{16384 - 700}, size_t{16384 - 150}, size_t{16384 - 1}}) {
    // Room for all, for the slots and some strings, for none of the slots.
    for (int64_t room : {int64_t{1} << 20, int64_t{400}, int64_t{100}}) {
      // This set is the reference: its stream offers nothing but plain reads, so the slots are
      // read piece by piece. A limit of 100 is below the 180 bytes of slots and makes Make fail;
      // 400 leaves at most 220 for strings.
      Heap plainHeap;
      plainHeap.SetLimit(room);
      ValueSet plain(plainHeap);
      bool made = plain.Make(30);
      BytesStream bytes(record);
      if (made) plain.ReadSlots(bytes, 30);
      for (bool borrowing : {false, true}) {
        Heap heldHeap;
        heldHeap.SetLimit(room);
        ValueSet held(heldHeap);
        MemoryFileSystem files;
        files.AddFile("CHART1.QV", std::string(at, 'x') + record);
        ReadAheadStream ahead(
            std::make_unique<DosFileStream>(files, Text("CHART1.QV"), DosFileStream::kOpenRead));
        char first = 0;
        ahead.ReadBlock(&first, 1);  // the first block is now the one in use
        ahead.Seek(static_cast<int32_t>(at));
        if (borrowing) {
          ASSERT_EQ(held.Read(ahead, 30), made) << at << " " << room;
        } else {
          ASSERT_EQ(held.Make(30), made);
          if (made) held.ReadSlots(ahead, 30);
        }
        if (!made) continue;
        for (uint32_t i = 0; i < 30; ++i) {
          EXPECT_EQ(TextOfSlot(held, i), TextOfSlot(plain, i)) << at << " " << room << " " << i;
          EXPECT_EQ(held.IsEmpty(i), plain.IsEmpty(i)) << i;
        }
        EXPECT_EQ(held.Count(), plain.Count());
        // A borrowed set has to be charged like a copied one, including the strings that found no
        // room, or later allocations would succeed or fail differently.
        EXPECT_EQ(heldHeap.Used(), plainHeap.Used()) << at << " " << room << " " << borrowing;
        char after[5] = {};
        // This read must come after the slot comparisons: the slots and strings of a borrowed set
        // are valid only until the stream reads again.
        ahead.ReadBlock(after, sizeof after);
        EXPECT_EQ(std::string(after, sizeof after), "after") << at;
        held.Release();
        EXPECT_EQ(heldHeap.Used(), 0);
      }
    }
  }
}

TEST(ValueSet, AStringWithoutMemoryLeavesTheSlot) {
  Heap heap;
  ValueSet values(heap);
  ASSERT_TRUE(values.Make(0));
  values.Set(0, PropertyValue::Integer(9));
  // With the limit at what is already in use, the next string copy can't be had, while the
  // existing slots stay usable.
  heap.SetLimit(heap.Used());
  values.Set(0, PropertyValue::String("no room"));
  EXPECT_EQ(TextOfSlot(values, 0), Text("9"));
  values.Set(0, PropertyValue::String(""));  // needs no copy
  EXPECT_EQ(values.Get(0).kind, ValueKind::kString);
}

TEST(TextForm, OfEveryKind) {
  struct Case {
    PropertyValue value;
    const char* text;
  } cases[] = {
      {PropertyValue{}, ""},
      {PropertyValue::Integer(-7), "-7"},
      {PropertyValue::Integer(123456), "123456"},
      {PropertyValue::Boolean(2), "YES"},
      {PropertyValue::Boolean(0), "NO"},
      {PropertyValue::String(" keeps spaces "), " keeps spaces "},
      {PropertyValue::Real({}), "0"},
      {PropertyValue::Real(RealOf(chart_fixture::RealSlot(2.5))), "2.5"},
      {PropertyValue::Real(RealOf(chart_fixture::RealSlot(3.0))), "3"},
      {PropertyValue::Real(RealOf(chart_fixture::RealSlot(10.0))), "10"},
      {PropertyValue::Real(RealOf(chart_fixture::RealSlot(-0.25))), "-0.25"},
      {PropertyValue::Real(RealOf(chart_fixture::RealSlot(1234.567))), "1234.57"},
  };
  // Trailing zeros are dropped only behind the decimal point, so 10.00 becomes "10" and not "1";
  // 1234.567 is rounded to 1234.57. For booleans, every nonzero number counts as YES, as the 2
  // shows.
  for (const Case& c : cases) EXPECT_EQ(TextForm(c.value), Text(c.text)) << c.text;
}

TEST(PackedStringList, GrowsBy64AndKeepsASpareByte) {
  Heap heap;
  PackedStringList list(heap);
  EXPECT_EQ(list.Capacity(), 16u);
  EXPECT_EQ(list.Add("SEVENCH"), 0);
  EXPECT_EQ(list.UsedBytes(), 8u);
  // This entry takes 11 bytes with its length byte; 8 + 11 = 19 exceeds 16, so the capacity goes
  // up one step to 80.
  EXPECT_EQ(list.Add("TENCHARSXX"), 1);
  EXPECT_EQ(list.Capacity(), 80u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.Bytes()), list.UsedBytes()),
            "\x07SEVENCH\x0ATENCHARSXX");

  PackedStringList fits(heap), grows(heap);
  // 15 characters and the length byte make exactly 16 and need no growth; one character more makes
  // 17 and does.
  fits.Add(Text(std::string(15, 'a')));
  EXPECT_EQ(fits.Capacity(), 16u);
  grows.Add(Text(std::string(16, 'a')));
  EXPECT_EQ(grows.Capacity(), 80u);
  PackedStringList big(heap);
  // One Add may take several steps: the entry needs 256 bytes, 16 + 3 × 64 = 208 is too small, and
  // a fourth step gives 272.
  big.Add(Text(std::string(255, 'x')));
  EXPECT_EQ(big.Capacity(), 16u + 4 * 64);
}

TEST(PackedStringList, FindIsExactAndGivesTheFirstEntry) {
  Heap heap;
  PackedStringList list(heap);
  list.Add("COMMENT");
  list.Add("Owner");
  // An empty name is an entry like the others: it gets index 2, is counted, and can be found.
  list.Add("");
  EXPECT_EQ(list.Find("comment"), -1);
  EXPECT_EQ(list.Find("COMMENT"), 0);
  EXPECT_EQ(list.Find(""), 2);
  EXPECT_EQ(list.Find("Owne"), -1);
  EXPECT_EQ(list.Count(), 3);
}

}  // namespace
}  // namespace qv::merger
