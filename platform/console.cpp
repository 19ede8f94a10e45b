#include "platform/console.h"

#include "platform/code_page.h"

namespace qv {

Console::~Console() { Flush(); }

void Console::Send(std::string_view bytes, bool flush) {
  if (outputFailed_) return;
  if (!bytes.empty() && !out_.Put(bytes)) {
    outputFailed_ = true;
    return;
  }
  if (flush && !out_.Flush()) outputFailed_ = true;
}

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
  // A line goes out as soon as it is complete; a line still open waits for
  // its end, a flush, or the input that it asks for.
  Send(shown, shown.find('\n') != std::string_view::npos);
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void Console::Flush() {
  Send(HostFromDos(pending_, true), true);
  pending_.clear();
}

bool Console::ReadLine(std::string& line) {
  Flush();
  line.clear();
  if (ended_) {
    ended_ = false;
    return false;
  }
  int c = in_.Get();
  if (c < 0) return false;
  while (c >= 0 && c != '\n') {
    line += static_cast<char>(c);
    c = in_.Get();
  }
  ended_ = c < 0;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = DosFromHost(line);
  return true;
}

}  // namespace qv
