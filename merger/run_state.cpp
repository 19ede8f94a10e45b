/*
 * Reports a run's progress and failures on the host console; a progress line is left unended so
 * that later notes can join it.
 */
#include "merger/run_state.h"

#include <string>

#include "platform/game_directory.h"

namespace qv::merger {

Text Settings::Shown(const Text& name) const { return Text(directory.Shown(name.view())); }

void RunState::FatalError(std::string_view message) {
  // These go before Halt because nothing after that call runs; entries without a stream are
  // unaffected.
  for (InputFile& input : inputs) input.stream.reset();
  Halt(1, "\rQVFUSE: " + std::string(message) + "\r\n");
}

void RunState::Warning(std::string_view message) {
  host.console.Write("\rQVFUSE: ");
  host.console.WriteLine(message);
}

void RunState::ProgressLine(std::string_view text) {
  host.console.Write(kBullet);
  host.console.Write(text);
  host.console.Flush();
}

void RunState::ProgressNote(std::string_view text) {
  // Notes may be sent unconditionally, as callers needn't test verbose.
  if (!settings.verbose) return;
  host.console.Write(" (");
  host.console.Write(text);
  host.console.Write(")");
  host.console.Flush();
}

}  // namespace qv::merger
