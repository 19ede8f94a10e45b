// Reading the merger's settings: the command line with its option groups, or,
// without parameters, the dialogue; and the routines both share (the race
// list, the game directory prefix, the scan for starcharts files).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"
#include "merger/run_state.h"

namespace qv::merger {

// The starcharts file of a race, or chart.qv for race 0, in the game directory.
Text ChartFileName(const Settings& settings, int race);

// False when the race is listed already or the list is full.
bool AddRace(Settings& settings, int race);
// A decimal integer from 1 to 11 and nothing else.
std::optional<int> ReadRaceNumber(std::string_view text);
// Stores the game directory, each of its texts cut to the length of a Text.
void SetDirectory(Settings& settings, const GameDirectory& directory);
// Sets the present flag of every race whose starcharts file exists; true when
// at least one does.
bool ScanForFiles(RunState& state);

// The letters of the options an option group may hold ("?" aside), from the
// option table.
std::string OptionLetters();

void ReadCommandLine(RunState& state);
// The usage text (what follows the banner).
std::string UsageScreen();
void RunDialogue(RunState& state);

}  // namespace qv::merger
