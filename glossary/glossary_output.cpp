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
      file_(host.files, name, DosFileStream::kCreate),
      text_(host.files, file_.Handle) {}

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
  // What is still held goes to the file first; a full disk may show only at
  // the close.
  text_.Flush();
  if (file_.Close() != kDosOk && !Failed()) text_.Error(kStreamWriteError, 0);
}

void GlossaryOutput::ReportFailure() {
  text_.Flush();
  if (!Failed()) return;
  text_.ClearError();
  host_.console.WriteLine(messages::kWriteFailed);
}

}  // namespace qv::glossary
