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

class Converter {
 public:
  Converter(const uint8_t* data, uint16_t size) : data_(data), size_(size) {}

  std::string Run() {
    Put(kPageIntroduction);
    while (at_ < size_) Handle(data_[at_++]);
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
  void PutByte(uint8_t byte) { Put(std::string_view(reinterpret_cast<const char*>(&byte), 1)); }

  void EndLine() {
    while (column_ < underlineWidth_) Put("-");
    text_ += kCrLf;
    underlineWidth_ = heading_ ? column_ : 0;
    heading_ = false;
    column_ = 0;
  }

  void Tab() {
    if (!HasParameter()) return;
    int stop = (data_[at_++] - kTabDigitBase) * kTabWidth;
    while (column_ < stop) Put(" ");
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
        Put(column_ < underlineWidth_ ? "-" : " ");
        break;
      default:
        PutSymbol(byte);
    }
  }

  // A byte shown as a text of its own, or else as it is.
  void PutSymbol(uint8_t byte) {
    for (const Symbol& symbol : kSymbols) {
      if (symbol.byte == byte) return Put(symbol.text);
    }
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
