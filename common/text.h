// Bounded texts: 0 to 255 bytes of 8-bit characters with their count, the
// form every name and message of the suite takes. A result that would pass a
// bound is cut at the bound without notice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

class Text {
 public:
  static constexpr size_t kMaxLength = 255;

  Text() = default;
  Text(std::string_view chars) : chars_(chars.substr(0, kMaxLength)) {}  // NOLINT: implicit
  Text(const char* chars) : Text(std::string_view(chars)) {}             // NOLINT: implicit

  size_t length() const { return chars_.size(); }
  bool empty() const { return chars_.empty(); }
  const char* data() const { return chars_.data(); }
  std::string_view view() const { return chars_; }
  operator std::string_view() const { return chars_; }  // NOLINT: implicit
  std::string str() const { return chars_; }

  char operator[](size_t index) const { return chars_[index]; }
  char& operator[](size_t index) { return chars_[index]; }
  char front() const { return chars_.front(); }
  char back() const { return chars_.back(); }

  // Appends `chars`, cutting the result at `bound` (at most kMaxLength).
  void Append(std::string_view chars, size_t bound = kMaxLength);
  // Keeps the first `count` characters.
  void Cut(size_t count) {
    if (count < chars_.size()) chars_.resize(count);
  }
  // Removes the first `count` characters.
  void DropFront(size_t count) { chars_.erase(0, count); }

  friend bool operator==(const Text&, const Text&) = default;

 private:
  std::string chars_;
};

}  // namespace qv
