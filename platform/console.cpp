#include "platform/console.h"

#include <istream>
#include <ostream>

#include "platform/code_page.h"

namespace qv {

void Console::Write(std::string_view text) {
  if (pending_.empty() && IsAscii(text) && text.find('\r') == std::string_view::npos) {
    Show(text);
    return;
  }
  // An escape or a CR LF may be cut between two writes: the end that may
  // still be one waits for the next write.
  std::string joined = std::move(pending_);
  joined += text;
  std::string_view all = joined;
  size_t ready = all.size() - UnfinishedEscapeLength(all);
  Show(HostFromDos(all.substr(0, ready), true));
  pending_.assign(all.substr(ready));
}

void Console::Show(std::string_view shown) {
  out_ << shown;
  // A line goes out as soon as it is complete; a line still open waits for
  // its end, a flush, or the input that it asks for.
  if (shown.find('\n') != std::string_view::npos) out_.flush();
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Console::Flush() {
  out_ << HostFromDos(pending_, true);
  pending_.clear();
  out_.flush();
}

bool Console::ReadLine(std::string& line) {
  Flush();
  line.clear();
  int c = in_.get();
  if (c == std::char_traits<char>::eof()) {
    in_.clear();
    return false;
  }
  while (c != std::char_traits<char>::eof() && c != '\n') {
    line += static_cast<char>(c);
    c = in_.get();
  }
  if (c == std::char_traits<char>::eof()) in_.clear(std::ios::eofbit);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = DosFromHost(line);
  return true;
}

}  // namespace qv
