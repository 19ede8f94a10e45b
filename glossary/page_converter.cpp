#include "glossary/page_converter.h"

#include <algorithm>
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

// What each byte of a page is: a plain character, copied as it is, or one
// that Handle treats (a markup code, a symbol, the space). Past the width of
// the line to underline, a space is plain too.
struct ByteKinds {
  bool plain[256];
  bool plainPastUnderline[256];
  std::string_view symbol[256];
};

constexpr ByteKinds MakeByteKinds() {
  using namespace markup;
  ByteKinds kinds{};
  for (bool& plain : kinds.plain) plain = true;
  for (uint8_t code : {kSkip2, kHeading, kDropped03, kDropped05, kSkip6, kLineEnd, kLiteral,
                       kCarriageReturn, kDropped10, kCrossReference, kTab, kSpace}) {
    kinds.plain[code] = false;
  }
  for (const Symbol& symbol : kSymbols) {
    kinds.plain[symbol.byte] = false;
    kinds.symbol[symbol.byte] = symbol.text;
  }
  for (int byte = 0; byte < 256; ++byte) kinds.plainPastUnderline[byte] = kinds.plain[byte];
  kinds.plainPastUnderline[kSpace] = true;
  return kinds;
}

constexpr ByteKinds kByteKinds = MakeByteKinds();

class Converter {
 public:
  Converter(const uint8_t* data, uint16_t size) : data_(data), size_(size) {}

  std::string Run() {
    text_.reserve(kPageIntroduction.size() + size_ + size_ / 4 + 2 * kCrLf.size());
    Put(kPageIntroduction);
    while (at_ < size_) {
      // A run of plain characters goes in at once. The column only grows
      // within the run, so a run that starts past the underline stays past it.
      const bool* plain =
          column_ >= underlineWidth_ ? kByteKinds.plainPastUnderline : kByteKinds.plain;
      // Scanned through locals: a store to a member could change the page's
      // bytes as far as the compiler knows, so each byte would wait for it.
      const uint8_t* const start = data_ + at_;
      const uint8_t* const end = data_ + size_;
      const uint8_t* run = start;
      while (run < end && plain[*run]) ++run;
      if (run != start) {
        Put(std::string_view(reinterpret_cast<const char*>(start),
                             static_cast<size_t>(run - start)));
        at_ = static_cast<uint16_t>(run - data_);
      }
      if (at_ < size_) Handle(data_[at_++]);
    }
    text_ += kCrLf;
    text_ += kCrLf;
    return std::move(text_);
  }

 private:
  // Skips up to `count` parameter bytes, never past the end of the page.
  void Skip(size_t count) { at_ = static_cast<uint16_t>(std::min<size_t>(size_, at_ + count)); }
  bool HasParameter() const { return at_ < size_; }

  void Put(std::string_view chars) {
    text_ += chars;
    column_ += static_cast<int>(chars.size());
  }
  void PutByte(uint8_t byte) {
    text_ += static_cast<char>(byte);
    ++column_;
  }
  // `c` up to the column `stop`, when the line is not that long yet.
  void FillTo(int stop, char c) {
    if (column_ >= stop) return;
    text_.append(static_cast<size_t>(stop - column_), c);
    column_ = stop;
  }

  void EndLine() {
    FillTo(underlineWidth_, '-');
    text_ += kCrLf;
    underlineWidth_ = heading_ ? column_ : 0;
    heading_ = false;
    column_ = 0;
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

  void Handle(uint8_t byte) {
    using namespace markup;
    switch (byte) {
      case kSkip2:
        Skip(2);
        break;
      case kHeading:
        heading_ = true;
        break;
      case kDropped03:
      case kDropped05:
      case kCarriageReturn:
      case kDropped10:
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
        PutByte(column_ < underlineWidth_ ? '-' : ' ');
        break;
      default:
        PutSymbol(byte);
    }
  }

  // A byte shown as a text of its own, or else as it is.
  void PutSymbol(uint8_t byte) {
    if (!kByteKinds.symbol[byte].empty()) return Put(kByteKinds.symbol[byte]);
    PutByte(byte);
  }

  const uint8_t* data_;
  uint16_t size_;
  uint16_t at_ = 0;
  std::string text_;
  int column_ = 0;
  int underlineWidth_ = 0;
  bool heading_ = false;
};

}  // namespace

std::string ConvertPage(const uint8_t* data, uint16_t size) { return Converter(data, size).Run(); }

}  // namespace qv::glossary
