// The console over C++ streams, for tests and in-memory runs. It has a file
// of its own so that a program whose console makes no stream links none of
// the stream and locale code.
#include <istream>
#include <ostream>

#include "platform/console.h"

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

}  // namespace qv
