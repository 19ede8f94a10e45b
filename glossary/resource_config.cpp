/*
 * Reads DOS text through a buffer and cuts file names out of its lines. Peek alone refills the
 * buffer and detects the end, so AtEnd and ReadLine call it before using buffered bytes. Once
 * reached, the end is final.
 */
#include "glossary/resource_config.h"

#include <cstring>

#include "common/strings.h"
#include "platform/code_page.h"
#include "platform/dos_error.h"

namespace qv::glossary {
namespace {

constexpr int kEndOfText = 0x1A;

}  // namespace

Text RegisteredName(const Text& line) {
  // Without a ";" find gives npos and substr keeps the whole line; " A.RES ; maps" becomes
  // "A.RES".
  Text name(line.view().substr(0, line.view().find(';')));
  Trim(name, kTrimBoth);
  return name;
}

Text RegisteredHostName(const Text& hostLine) {
  Text name = RegisteredName(hostLine);
  if (IsAscii(name.view())) return name;
  return Text(DosFromHost(name.view()));
}

int DosTextReader::Peek() {
  if (ended_) return -1;
  if (next_ == filled_) {
    next_ = 0;
    filled_ = 0;
    int result = files_.Read(handle_, buffer_, sizeof buffer_, filled_);
    if (result != kDosOk) failure_ = result;
    if (result != kDosOk || filled_ == 0) {
      ended_ = true;
      return -1;
    }
  }
  if (buffer_[next_] == kEndOfText) {
    ended_ = true;
    return -1;
  }
  return buffer_[next_];
}

bool DosTextReader::AtEnd() { return Peek() < 0; }

Text DosTextReader::ReadLine() {
  Text line;
  int c;
  while ((c = Peek()) >= 0 && c != '\r') {
    // The line's bytes that the buffer holds go in at once: those before
    // its CR, and before the end of the text.
    const uint8_t* from = buffer_ + next_;
    size_t count = filled_ - next_;
    if (const void* cr = std::memchr(from, '\r', count)) {
      count = static_cast<size_t>(static_cast<const uint8_t*>(cr) - from);
    }
    // Searches only up to a CR found above, so a 0x1A in a later line cannot shorten this one.
    if (const void* end = std::memchr(from, kEndOfText, count)) {
      count = static_cast<size_t>(static_cast<const uint8_t*>(end) - from);
    }
    line.Append(std::string_view(reinterpret_cast<const char*>(from), count));
    next_ += count;
  }
  if (c == '\r') {
    Take();
    // Peek may refill here, so a CR and LF split between two reads still end one line.
    if (Peek() == '\n') Take();
  }
  return line;
}

}  // namespace qv::glossary
