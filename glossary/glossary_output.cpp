/*
 * Gathers the glossary's text in one buffer and hands it to the file replacement when the buffer
 * is full, before a console message and at Close. A failed write sets failed_, which is not reset
 * and turns later writes and messages into no-ops. ReportFailure belongs after Close, because the
 * commit can still set failed_ or unconfirmed_.
 */
#include "glossary/glossary_output.h"

#include <cstring>

#include "glossary/messages.h"
#include "glossary/page_converter.h"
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
      created_(replacement_.error() == kDosOk) {
  // Between calls less than kFlushSize is held, so a Write of up to kFlushSize bytes fits without
  // growing the buffer.
  text_.Reserve(2 * kFlushSize);
}

void GlossaryOutput::Write(std::string_view text) {
  if (failed_ || text.empty()) return;
  size_t at = text_.size();
  text_.Resize(at + text.size());
  std::memcpy(text_.data() + at, text.data(), text.size());
  FlushWhenFull();
}

void GlossaryOutput::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void GlossaryOutput::WritePage(const uint8_t* page, uint16_t size) {
  if (failed_) return;
  ConvertPage(page, size, text_);
  FlushWhenFull();
}

void GlossaryOutput::Flush() {
  if (!failed_ && replacement_.Write(text_.data(), text_.size()) != kDosOk) failed_ = true;
  // Cleared after a failure too, since that text will not be written again.
  text_.Clear();
}

void GlossaryOutput::Say(std::string_view text) {
  Flush();
  if (!failed_) host_.console.Write(text);
}

void GlossaryOutput::Close() {
  Flush();
  if (failed_) {
    replacement_.Abandon();
    return;
  }
  int committed = replacement_.Commit();
  if (committed == kReplaceUnconfirmed) {
    // The new file is in place in this case, so it is kept apart from failed_, whose message says
    // the file may be incomplete.
    unconfirmed_ = true;
  } else if (committed != kDosOk) {
    failed_ = true;
  }
}

void GlossaryOutput::ReportFailure() {
  if (unconfirmed_) {
    host_.console.WriteLine(Filled(messages::kUnconfirmed, {name_}));
  }
  if (!failed_) return;
  host_.console.WriteLine(messages::kWriteFailed);
}

}  // namespace qv::glossary
