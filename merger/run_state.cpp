#include "merger/run_state.h"

namespace qv::merger {

void RunState::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void RunState::FatalError(std::string_view message) {
  for (InputFile& input : inputs) input.stream.reset();
  Write("\rQVFUSE: ");
  WriteLine(message);
  Halt(1);
}

void RunState::Warning(std::string_view message) {
  Write("\rQVFUSE: warning: ");
  WriteLine(message);
}

void RunState::ProgressNote(std::string_view text) {
  if (!settings.verbose) return;
  Write(" (");
  Write(text);
  Write(")");
}

}  // namespace qv::merger
