// The run settings of QVCLEAN and the command line that fills them. The usage
// screen and an invalid parameter end the run before any file is touched.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/game_files.h"
#include "platform/game_directory.h"
#include "platform/process.h"

namespace qv::cleaner {

struct Settings {
  bool verbose = false;
  bool longKept = false;
  std::array<bool, kLastPlayer + 1> players{};  // indexed by player number
  bool playersGiven = false;
  bool directoryGiven = false;
  // The game directory (ReadGameDirectory): `open` the prefix of every file
  // name, empty for the current directory; `shown` as the confirmation shows it.
  GameDirectory directory;
};

// The letters of the options ("?" aside), from the option table; each option
// is a parameter of its own.
std::string OptionLetters();

// Reads the parameters in command-line order. Ends the run (exit code 0) with
// the usage screen or the invalid-parameter message.
Settings ReadCommandLine(Host& host);

// The usage screen, as it follows the banner, from the option table.
std::string UsageScreen();

}  // namespace qv::cleaner
