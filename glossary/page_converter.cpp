#include "glossary/page_converter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qv::glossary {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kPageIntroduction = "### ";
constexpr int kTabWidth = 5;
constexpr int kTabDigitBase = 47;  // the digit 0 tabs to column 5

struct Symbol {
  uint8_t byte;
  std::string_view text;
};
constexpr Symbol kSymbols[] = {
    {markup::kArrowUp, "^"},      {markup::kArrowDown, "v"},    {markup::kSymbol9C, "(-\\-)"},
    {markup::kSymbol9D, "(-/-)"}, {markup::kSymbol9E, "="},     {markup::kSymbol9F, "x"},
    {markup::kRegistered, "(R)"}, {markup::kTrademark, "(tm)"}, {markup::kPointLeft, "<|"},
    {markup::kPointRight, "|>"},
};

// Every byte that is not a markup code stands for a text of its own: itself,
// a symbol's text, or nothing for the codes that are dropped. Each text sits
// in a slot of kSlot bytes, so that a byte's text is copied as one slot, with
// no test of how long it is, and the end of the output moves on by its length.
constexpr size_t kSlot = 8;
constexpr int8_t kHandled = -1;  // a markup code, which Handle treats
struct ByteKinds {
  int8_t length[256];               // of the byte's text, or kHandled
  int8_t lengthPastUnderline[256];  // the same, but a space is plain there
  char text[256][kSlot];
};

constexpr ByteKinds MakeByteKinds() {
  using namespace markup;
  ByteKinds kinds{};
  for (int byte = 0; byte < 256; ++byte) {
    kinds.length[byte] = 1;
    kinds.text[byte][0] = static_cast<char>(byte);
  }
  for (uint8_t code : {kDropped03, kDropped05, kCarriageReturn, kDropped10}) kinds.length[code] = 0;
  for (const Symbol& symbol : kSymbols) {
    kinds.length[symbol.byte] = static_cast<int8_t>(symbol.text.size());
    for (size_t i = 0; i < symbol.text.size(); ++i) kinds.text[symbol.byte][i] = symbol.text[i];
  }
  for (int byte = 0; byte < 256; ++byte) kinds.lengthPastUnderline[byte] = kinds.length[byte];
  for (uint8_t code :
       {kSkip2, kHeading, kSkip6, kLineEnd, kLiteral, kCrossReference, kTab, kSpace}) {
    kinds.length[code] = kinds.lengthPastUnderline[code] = kHandled;
  }
  kinds.lengthPastUnderline[kSpace] = 1;
  return kinds;
}

constexpr ByteKinds kByteKinds = MakeByteKinds();
constexpr size_t kLongestText = 5;
static_assert(kLongestText <= kSlot);
// The bytes taken in one go, for which room is made at once.
constexpr size_t kStretch = 256;

// Whether all eight bytes of `eight` lie from `lowest` (0x20 or 0x21) to
// 0x7F. A byte below `lowest` sets the top bit of its own byte of the
// difference, whatever it borrows; a byte from 0x80 on has its top bit set
// already; and with neither there is no borrow, and no top bit in either.
// Printable ASCII is most of a page and stands for itself, so runs of it are
// copied eight bytes at a time.
constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr bool AllPlainAscii(uint64_t eight, uint64_t lowest) {
  return (((eight - lowest * kEachByte) | eight) & 0x80 * kEachByte) == 0;
}
static_assert(AllPlainAscii(0x7E2120207E212020, 0x20) && !AllPlainAscii(0x7E2120207E21201F, 0x20));
static_assert(!AllPlainAscii(0x7E2120207E212020, 0x21) && !AllPlainAscii(0x7E21802021212121, 0x20));

class Converter {
 public:
  Converter(const uint8_t* data, uint16_t size, ByteBuffer& text)
      : data_(data), size_(size), text_(text), lineStart_(text.size()) {}

  void Run() {
    Put(kPageIntroduction);
    while (at_ < size_) {
      PutTexts();
      if (at_ < size_) Handle(data_[at_++]);
    }
    Put(kCrLf);
    Put(kCrLf);
  }

 private:
  // The texts of the bytes up to the next markup code, a stretch at a time.
  // The column only grows meanwhile, so a stretch that starts past the
  // underline stays past it. Written through locals: a store to a member
  // could change the page's bytes as far as the compiler knows, so each byte
  // would wait for it.
  void PutTexts() {
    const bool pastUnderline = Column() >= underlineWidth_;
    const int8_t* length = pastUnderline ? kByteKinds.lengthPastUnderline : kByteKinds.length;
    const uint8_t* in = data_ + at_;
    const uint8_t* const stop = in + std::min<size_t>(size_ - at_, kStretch);
    // Room for the longest text of every byte, and a whole slot past them.
    size_t start = text_.size();
    text_.Resize(start + kStretch * kLongestText + kSlot);
    uint8_t* const first = text_.data() + start;
    uint8_t* out = first;
    const uint64_t lowestPlain = pastUnderline ? markup::kSpace : markup::kSpace + 1;
    for (uint64_t eight; stop - in >= 8; in += 8, out += 8) {
      std::memcpy(&eight, in, 8);
      if (!AllPlainAscii(eight, lowestPlain)) break;
      std::memcpy(out, &eight, 8);
    }
    for (; in < stop; ++in) {
      // The length is taken before the store, which could change the table
      // as far as the compiler knows, so that it is not read again after it.
      const uint8_t byte = *in;
      const int8_t textLength = length[byte];
      if (textLength == kHandled) break;
      std::memcpy(out, kByteKinds.text[byte], kSlot);
      out += textLength;
    }
    text_.Resize(start + static_cast<size_t>(out - first));
    at_ = static_cast<uint16_t>(in - data_);
  }

  // Skips up to `count` parameter bytes, never past the end of the page.
  void Skip(size_t count) { at_ = static_cast<uint16_t>(std::min<size_t>(size_, at_ + count)); }
  bool HasParameter() const { return at_ < size_; }

  // The characters written on the current output line.
  size_t Column() const { return text_.size() - lineStart_; }
  // `count` more bytes at the end of the text, to be filled.
  uint8_t* Room(size_t count) {
    size_t at = text_.size();
    text_.Resize(at + count);
    return text_.data() + at;
  }
  void Put(std::string_view chars) { std::memcpy(Room(chars.size()), chars.data(), chars.size()); }
  void PutByte(uint8_t byte) { *Room(1) = byte; }
  // `c` up to the column `stop`, when the line is not that long yet.
  void FillTo(int64_t stop, uint8_t c) {
    if (stop <= static_cast<int64_t>(Column())) return;
    auto count = static_cast<size_t>(stop) - Column();
    std::memset(Room(count), c, count);
  }

  void EndLine() {
    FillTo(static_cast<int64_t>(underlineWidth_), '-');
    underlineWidth_ = heading_ ? Column() : 0;
    heading_ = false;
    Put(kCrLf);
    lineStart_ = text_.size();
  }

  void Tab() {
    if (!HasParameter()) return;
    int stop = (data_[at_++] - kTabDigitBase) * kTabWidth;
    FillTo(stop, ' ');
  }

  void CrossReference() {
    size_t colon = at_ + markup::kPrefixColumn;
    bool prefixed = colon < size_ && data_[colon] == ':';
    Skip(prefixed ? markup::kPrefixedReferenceLength : markup::kReferenceLength);
  }

  // A markup code; a stretch that ended for want of room ends at a byte of
  // another kind, which goes in as its text.
  void Handle(uint8_t byte) {
    using namespace markup;
    switch (byte) {
      case kSkip2:
        Skip(2);
        break;
      case kHeading:
        heading_ = true;
        break;
      case kSkip6:
        Skip(6);
        break;
      case kLineEnd:
        EndLine();
        break;
      case kLiteral:
        if (HasParameter()) PutByte(data_[at_++]);
        break;
      case kCrossReference:
        CrossReference();
        break;
      case kTab:
        Tab();
        break;
      case kSpace:
        PutByte(Column() < underlineWidth_ ? '-' : ' ');
        break;
      default:
        Put({kByteKinds.text[byte], static_cast<size_t>(kByteKinds.lengthPastUnderline[byte])});
    }
  }

  const uint8_t* data_;
  uint16_t size_;
  uint16_t at_ = 0;
  ByteBuffer& text_;
  size_t lineStart_;  // where the current output line begins in text_
  size_t underlineWidth_ = 0;
  bool heading_ = false;
};

}  // namespace

void ConvertPage(const uint8_t* data, uint16_t size, ByteBuffer& text) {
  Converter(data, size, text).Run();
}

}  // namespace qv::glossary
