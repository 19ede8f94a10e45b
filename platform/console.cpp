#include "platform/console.h"

#include <istream>
#include <ostream>

#include "platform/code_page.h"

namespace qv {
namespace {

class StreamOutput : public ConsoleOutput {
 public:
  explicit StreamOutput(std::ostream& out) : out_(out) {}
  bool Put(std::string_view bytes) override { return static_cast<bool>(out_ << bytes); }
  bool Flush() override { return static_cast<bool>(out_.flush()); }

 private:
  std::ostream& out_;
};

}  // namespace

int StreamInput::Get() {
  int c = in_.get();
  if (c != std::char_traits<char>::eof()) return static_cast<unsigned char>(c);
  in_.clear();
  return -1;
}

Console::Console(std::istream& in, std::ostream& out)
    : streamIn_(std::make_unique<StreamInput>(in)),
      streamOut_(std::make_unique<StreamOutput>(out)),
      in_(*streamIn_),
      out_(*streamOut_) {}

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
