#include "glossary/glossary_output.h"

#include <algorithm>

#include "glossary/messages.h"
#include "platform/dos_error.h"
#include "platform/message_text.h"

namespace qv::glossary {

bool IsSafeOutputName(const Text& name) {
  std::string_view chars = name.view();
  return !chars.empty() && chars != ".." && chars.find_first_of("\\/:") == std::string_view::npos;
}

GlossaryOutput::GlossaryOutput(Host& host, const Text& name)
    : host_(host),
      name_(name.str()),
      replacement_(host.files, name.view()),
      created_(replacement_.error() == kDosOk),
      text_(host.files, replacement_.handle()) {}

void GlossaryOutput::Write(std::string_view text) {
  constexpr size_t kLargestWrite = 32768;
  while (!text.empty() && !Failed()) {
    size_t n = std::min(text.size(), kLargestWrite);
    text_.WriteBlock(text.data(), static_cast<uint16_t>(n));
    text.remove_prefix(n);
  }
}

void GlossaryOutput::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void GlossaryOutput::Say(std::string_view text) {
  text_.Flush();
  if (!Failed()) host_.console.Write(text);
}

void GlossaryOutput::Close() {
  text_.Flush();
  if (Failed()) {
    replacement_.Abandon();
    return;
  }
  int committed = replacement_.Commit();
  if (committed == kReplaceUnconfirmed) {
    unconfirmed_ = true;
  } else if (committed != kDosOk) {
    text_.Error(kStreamWriteError, static_cast<int16_t>(committed));
  }
}

void GlossaryOutput::ReportFailure() {
  if (unconfirmed_) {
    host_.console.WriteLine(Filled(messages::kUnconfirmed, {name_}));
  }
  if (!Failed()) return;
  text_.ClearError();
  host_.console.WriteLine(messages::kWriteFailed);
}

}  // namespace qv::glossary
