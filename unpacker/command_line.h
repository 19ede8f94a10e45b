// The command line of QVSPLIT: options, player numbers and the game directory,
// in any order. The usage screen and an invalid parameter end the program.
#pragma once

#include <string>

#include "unpacker/run_state.h"

namespace qv::unpacker {

// Takes the parameters into `run.settings`, in command-line order.
void ReadCommandLine(RunState& run);

// The usage screen (what follows the banner), from the option table.
std::string UsageScreen();

// The option letters, in the order of the usage screen (for fuzzing the
// command line with the options it knows).
std::string OptionLetters();

}  // namespace qv::unpacker
