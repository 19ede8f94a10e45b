/*
 * Fills the run's Settings with the options, the game directory and the races in order of
 * precedence, either from the program's parameters or from a dialogue on the console. Both ways
 * share the same helpers and set the directory before ScanForFiles, which builds its file names
 * from it and notes which races have a file. They differ on bad input: ReadCommandLine ends the
 * run with a message, while RunDialogue asks again.
 */
#include "merger/command_line.h"

#include <string>

#include "common/game_files.h"
#include "common/strings.h"
#include "merger/messages.h"
#include "platform/code_page.h"
#include "platform/game_directory.h"
#include "platform/message_text.h"
#include "platform/option_table.h"

namespace qv::merger {
namespace {

// The merged file; the number of a race in front of its dot names that race's
// file (chart3.qv).
constexpr std::string_view kMergedChartName = "chart.qv";

// UsageScreen adds the line ends. A hex escape takes in every hex digit that follows it, so the
// text right behind \xAE or \xAF must not begin with 0-9, a-f or A-F.
constexpr std::string_view kUsage[] = {
    "Usage: QVFUSE [options] [\xAEgamedir\xAF] [\xAErace\xAF \xAErace\xAF ...]",
    "",
    "This program will merge all Trevic starcharts files from the specified",
    "game directory to generate a single file containing all information.",
    "The race list, if specified, says which race takes precedence if",
    "there are ambiguities. If no race list is given, the lowest race",
    "number \"wins\".",
    "",
    "Example:  QVFUSE game1 6 9 3",
    "  merges all starcharts files in `game1', prefer player 6's data to",
    "  all others, use player 9 if player 6 won't help, then player 3, then",
    "  all others.",
    "",
    "For options, see the documentation. This program knows the chart file",
    "format from Trevic v1.1.7.",
    "",
    "If invoked without parameters, QVFUSE starts in interactive mode.",
    "",
    "Bug reports, questions, other feedback to <qvfuse@qv-utilities.example>",
};

constexpr std::string_view kDialogueIntro[] = {
    "This program will merge Trevic's starcharts files (chartX.qv) from many",
    "players into a single file. Please answer the following questions and",
    "confirm each answer with [Enter] to begin this process. If you want to",
    "cancel, hit [Ctrl-C].",
};

// Shown once, before the first question for the races; a refused answer repeats only the question.
constexpr std::string_view kPrecedenceHelp[] = {
    "This program merges multiple files. If two or more files contain",
    "information which is equally good, this program must decide which one",
    "to take into the new file. Therefore, you can specify priorities for",
    "each file. For example, if there are Auto Build settings for an unowned",
    "planet, they are taken from the highest-priority file. Please enter the",
    "race numbers in order of decreasing precedence. E.g., if you want to",
    "say that the Cyborgs have highest priority, followed by the Robots,",
    "enter `6 9'. All other files will have lowest priority. If you only",
    "play one race, enter that race number. If still unsure, just hit",
    "[Enter], and I'll try my very best anyway.",
};

// The options. The usage text leaves them to the documentation (the manual
// page), so they have no usage lines.
constexpr auto kOptions = MakeOptionTable<Settings>(
    OptionGrouping::kGrouped, {
                                  {'S', &Settings::spread, true, nullptr},
                                  {'V', &Settings::verbose, true, nullptr},
                                  {'M', &Settings::xmsAllowed, false, nullptr},
                              });

void ReadOptions(RunState& state, const Text& parameter) {
  OptionGroupEnd end = kOptions.ReadGroup(parameter.view(), state.settings);
  if (end.kind == OptionGroupEnd::kUsage) Halt(0, UsageScreen());
  // The message names the group's first character and the one at fault: for /SX, where X is no
  // option, it shows /X.
  if (end.kind == OptionGroupEnd::kInvalid) {
    // A host character escaped in the text is shown whole.
    state.FatalError(
        Filled(messages::kInvalidOption,
               {parameter.str().substr(0, 1) +
                parameter.str().substr(end.at, CharacterLengthAt(parameter.view(), end.at))}));
  }
}

// One line of the dialogue; the end of the input ends the run.
std::string Answer(RunState& state, std::string_view prompt) {
  state.host.console.Write(prompt);
  std::string line;
  if (!state.host.console.ReadLine(line)) {
    // The prompt was written without a line end, so this puts the message on a line of its own.
    state.host.console.WriteLine();
    state.FatalError(messages::kNoAnswer);
  }
  return line;
}

// Reads the race list; false when a token is not a race number.
bool ReadRaceList(RunState& state, std::string_view line) {
  size_t start = 0;
  // The line "6, 9" gives the tokens "6", an empty one between comma and space, and "9"; start
  // then becomes 5, past the size of 4. An empty line gives one empty token, so it is a valid
  // answer with no races.
  while (start <= line.size()) {
    size_t end = line.find_first_of(" ,\t", start);
    if (end == std::string_view::npos) end = line.size();
    std::string_view token = line.substr(start, end - start);
    start = end + 1;
    if (token.empty()) continue;
    std::optional<int> race = ReadRaceNumber(token);
    if (!race) {
      state.host.console.WriteLine(Filled(messages::kInvalidRaceAnswer, {token}));
      return false;
    }
    // A race given twice keeps its first place and does not make the answer invalid.
    if (!AddRace(state.settings, *race)) {
      state.host.console.WriteLine(Filled(messages::kRaceAnswerTwice, {token}));
    }
  }
  return true;
}

}  // namespace

std::string UsageScreen() {
  std::string usage;
  for (std::string_view line : kUsage) {
    usage += line;
    usage += "\r\n";
  }
  return usage;
}

Text ChartFileName(const Settings& settings, int race) {
  Text name(settings.directory.open);
  // The name goes directly behind the directory, with no separator added here.
  name.Append(race == 0 ? std::string(kMergedChartName) : PlayerFileName(kMergedChartName, race));
  return name;
}

bool AddRace(Settings& settings, int race) {
  // Tested first, so the store below never goes past index kRaceCount - 1. With distinct races
  // from 1 to kRaceCount a full list already holds each of them, so for the callers here false
  // means a repeated race.
  if (settings.raceCount >= kRaceCount) return false;
  for (int i = 0; i < settings.raceCount; ++i) {
    if (settings.races[static_cast<size_t>(i)] == race) return false;
  }
  settings.races[static_cast<size_t>(settings.raceCount++)] = race;
  return true;
}

std::optional<int> ReadRaceNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // The cap keeps a long row of digits from overflowing: "99999" goes 9, 99, 999, 1000, 1000 and
    // then fails the range test. Leading zeros do no harm: "03" is 3.
    value = std::min(value * 10 + (c - '0'), 1000);
  }
  if (value < 1 || value > kRaceCount) return std::nullopt;
  return value;
}

// Leaves the flags in `present` as they were, so ScanForFiles must run after it.
void SetDirectory(Settings& settings, const GameDirectory& directory) {
  settings.directory = {Text(directory.open).str(), Text(directory.shown).str()};
}

// Does not stop at the first file found: each race's flag is set anew, so none is left over from a
// directory tried before. The index is the race number itself.
bool ScanForFiles(RunState& state) {
  bool any = false;
  for (int race = 1; race <= kRaceCount; ++race) {
    bool present = FileExists(state.host.files, ChartFileName(state.settings, race));
    state.settings.present[static_cast<size_t>(race)] = present;
    any = any || present;
  }
  return any;
}

std::string OptionLetters() { return kOptions.Letters(); }

void ReadCommandLine(RunState& state) {
  Settings& settings = state.settings;
  bool haveDirectory = false;
  for (const std::string& argument : state.host.args) {
    // Only options and race numbers are read from the upper-case copy; the directory is taken from
    // the argument as typed.
    Text parameter = UpperCase(Text(argument));
    // A lone "/" is an empty option group, not the root directory.
    bool isPath = argument.size() > 1 && state.host.IsPathParameter(argument);
    if (!isPath && !parameter.empty() && (parameter[0] == '/' || parameter[0] == '-')) {
      ReadOptions(state, parameter);
      continue;
    }
    // Tried before the directory, so a directory named like a race number is taken as the race. A
    // number out of range, such as 0, goes on to be a directory.
    if (std::optional<int> race = ReadRaceNumber(parameter.view())) {
      if (!AddRace(settings, *race)) {
        state.FatalError(Filled(messages::kRaceTwice, {std::to_string(*race)}));
      }
      continue;
    }
    if (haveDirectory) state.FatalError(messages::kTooManyDirectories);
    SetDirectory(settings, ReadGameDirectory(state.host.files, Text(argument).view()));
    haveDirectory = true;
  }
  // Waits for the end of the loop, as the directory may stand behind the races or options.
  bool any = ScanForFiles(state);
  if (!settings.spread && !any) {
    state.FatalError(messages::kNoCharts);
  }
}

void RunDialogue(RunState& state) {
  Settings& settings = state.settings;
  for (std::string_view line : kDialogueIntro) state.host.console.WriteLine(line);
  for (;;) {
    state.host.console.WriteLine();
    SetDirectory(settings,
                 TypedGameDirectory(
                     Text(Answer(state, "Game directory (default: current directory): ")).view()));
    if (ScanForFiles(state)) break;
    state.host.console.WriteLine(messages::kNoChartsAnswer);
  }
  state.host.console.WriteLine();
  for (std::string_view line : kPrecedenceHelp) state.host.console.WriteLine(line);
  do {
    state.host.console.WriteLine();
    // A refused answer may have added races already: after "6 x" the 6 would still be in the list,
    // and a new "6 9" would report it as given twice.
    settings.raceCount = 0;
  } while (!ReadRaceList(state, Answer(state, "Races in decreasing order of precedence: ")));
  state.host.console.WriteLine();
}

}  // namespace qv::merger
