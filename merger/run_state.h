// The merger's run settings, its table of open files, and its three reporting
// routines: the fatal error (which ends the run), the warning and the verbose
// progress note. Fatal errors and warnings begin with a carriage return so
// that they overwrite a progress line that is still open.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/buffered_streams.h"
#include "common/stream.h"
#include "common/text.h"
#include "platform/game_directory.h"
#include "platform/process.h"

namespace qv::merger {

inline constexpr int kRaceCount = 11;

struct Settings {
  // The game directory: `open` the prefix of the names opened, `shown` as the
  // messages show it (upper-cased when it came from the command line, as
  // typed in the dialogue); both cut to the length of a Text (SetDirectory).
  GameDirectory directory;
  std::array<int, kRaceCount> races{};
  int raceCount = 0;
  std::array<bool, kRaceCount + 1> present{};  // by race number
  bool verbose = false;
  bool xmsAllowed = true;
  bool spread = false;

  // A name of the game directory as the messages show it.
  Text Shown(const Text& name) const;
};

struct InputFile {
  std::unique_ptr<ReadAheadStream> stream;
  int32_t size = 0;
};

class RunState {
 public:
  explicit RunState(Host& host) : host(host) {}

  Host& host;
  Settings settings;
  std::array<InputFile, kRaceCount> inputs;  // by race list position
  std::unique_ptr<Stream> output;            // in spread mode, the source

  // Destroys the open input streams, writes "QVFUSE: " and the message, and
  // ends the run with exit code 1.
  [[noreturn]] void FatalError(std::string_view message);
  // Writes "QVFUSE: " and the message (which begins "warning: ") as a line of
  // its own, over the progress line.
  void Warning(std::string_view message);
  // Opens a progress line with the bullet and the text, shown at once.
  void ProgressLine(std::string_view text);
  // Writes " (text)" on the open line, shown at once, only when verbose.
  void ProgressNote(std::string_view text);
};

// The progress bullet and a space.
inline constexpr std::string_view kBullet = "\xFE ";

}  // namespace qv::merger
