#include "unpacker/command_line.h"

#include <string>

namespace qv::unpacker {
namespace {

struct Option {
  char letter;
  bool Settings::*setting;
  bool value;
  const char* help;
};

constexpr Option kOptions[] = {
    {'D', &Settings::eraseResultFiles, false, "don't erase RSTs after unpacking"},
    {'X', &Settings::extendedStatus, true, "for extended status messages"},
    {'W', &Settings::winplanFiles, true, "create Winplan files"},
    {'T', &Settings::targetExtFiles, true, "create TARGETx.EXT files"},
    {'F', &Settings::ignoreChecksums, true, "ignore checksum errors"},
    {'A', &Settings::skipWinplan, true, "don't unpack Winplan section of RSTs"},
};

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

[[noreturn]] void InvalidParameter(RunState& run) {
  run.PrintLine("Invalid Parameter. QVSPLIT /? for help.");
  Halt(0);
}

void ReadOptionGroup(RunState& run, const std::string& group) {
  for (char c : group) {
    if (c == '-' || c == '/') continue;
    if (c == '?') ShowUsage(run);
    const Option* found = nullptr;
    for (const Option& option : kOptions) {
      if (option.letter == c) found = &option;
    }
    if (found == nullptr) InvalidParameter(run);
    run.settings.*(found->setting) = found->value;
  }
}

// The player number a parameter names, or 0. Leading zeros count for nothing,
// however many there are; counting stops once the value is past every player.
int PlayerNumber(const std::string& text) {
  if (text.empty()) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    if (value <= kLastPlayer) value = value * 10 + (c - '0');
  }
  return value >= kFirstPlayer && value <= kLastPlayer ? value : 0;
}

void SetDirectory(RunState& run, std::string directory, bool& given) {
  if (given) InvalidParameter(run);
  given = true;
  char last = directory.back();
  if (last != ':' && last != '\\' && last != '/') directory += '\\';
  run.settings.directory = std::move(directory);
}

}  // namespace

[[noreturn]] void ShowUsage(RunState& run) {
  run.PrintLine("Usage: QVSPLIT [options...] [player...] [directory]");
  run.PrintLine("");
  run.PrintLine("The parameters may appear in any order, but must be separated by spaces.");
  run.PrintLine("");
  run.PrintLine("Valid options:");
  for (const Option& option : kOptions) {
    run.PrintLine(std::string(" /") + static_cast<char>(option.letter - 'A' + 'a') + "\t" +
                  option.help);
  }
  run.PrintLine("");
  run.PrintLine("Report bugs to <qv-utilities@example.org>");
  Halt(0);
}

void ReadParameters(RunState& run) {
  bool directoryGiven = false;
  for (const std::string& parameter : run.host.args) {
    // The shell can pass an empty parameter, which a DOS command line cannot.
    if (parameter.empty()) continue;
    std::string text = UpperCase(parameter);
    bool optionGroup = (text[0] == '-' || text[0] == '/') && !run.host.IsPathParameter(parameter);
    if (optionGroup) {
      ReadOptionGroup(run, text);
    } else if (int player = PlayerNumber(text); player != 0) {
      run.settings.players[player] = true;
      run.settings.playersGiven = true;
    } else {
      SetDirectory(run, std::move(text), directoryGiven);
    }
  }
}

}  // namespace qv::unpacker
