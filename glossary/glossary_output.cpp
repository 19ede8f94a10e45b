#include "glossary/glossary_output.h"

#include <algorithm>

#include "platform/dos_error.h"

namespace qv {

bool IsSafeOutputName(const Text& name) {
  std::string_view chars = name.view();
  return !chars.empty() && chars != ".." && chars.find_first_of("\\/:") == std::string_view::npos;
}

GlossaryOutput::GlossaryOutput(Host& host, const Text& name)
    : host_(host), file_(host.files, name, DosFileStream::kCreate) {}

void GlossaryOutput::Write(std::string_view text) {
  constexpr size_t kLargestWrite = 32768;
  while (!text.empty() && !Failed()) {
    size_t n = std::min(text.size(), kLargestWrite);
    file_.WriteBlock(text.data(), static_cast<uint16_t>(n));
    text.remove_prefix(n);
  }
}

void GlossaryOutput::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void GlossaryOutput::Say(std::string_view text) {
  if (!Failed()) host_.console.Write(text);
}

void GlossaryOutput::Close() {
  if (file_.Close() != kDosOk && !Failed()) file_.Error(kStreamWriteError, 0);
}

void GlossaryOutput::ReportFailure() {
  if (!Failed()) return;
  file_.ClearError();
  host_.console.Write("WARNING: An I/O error occured while converting. The file\r\n");
  host_.console.Write("         may be incomplete.\r\n");
}

}  // namespace qv
