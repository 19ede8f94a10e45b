#include "unpacker/command_line.h"

#include <string>

#include "platform/ascii.h"
#include "platform/game_directory.h"
#include "platform/option_table.h"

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

[[noreturn]] void InvalidParameter() { Halt(0, "Invalid Parameter. QVSPLIT /? for help.\r\n"); }

void ReadOptionGroup(RunState& run, const std::string& group) {
  for (char c : group) {
    if (c == '-' || c == '/') continue;
    if (c == '?') Halt(0, UsageScreen());
    const Option* found = nullptr;
    for (const Option& option : kOptions) {
      if (option.letter == c) found = &option;
    }
    if (found == nullptr) InvalidParameter();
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

void SetDirectory(RunState& run, const std::string& parameter, bool& given) {
  if (given) InvalidParameter();
  given = true;
  run.settings.directory = ReadGameDirectory(run.host.files, parameter);
}

}  // namespace

std::string UsageScreen() {
  std::string usage =
      "Usage: QVSPLIT [options...] [player...] [directory]\r\n"
      "\r\n"
      "The parameters may appear in any order, but must be separated by spaces.\r\n"
      "\r\n"
      "Valid options:\r\n";
  for (const Option& option : kOptions) {
    usage += std::string(" /") + AsciiLower(option.letter) + "\t" + option.help + "\r\n";
  }
  usage += "\r\nReport bugs to <qv-utilities@example.org>\r\n";
  return usage;
}

std::string OptionLetters() { return OptionLettersOf(kOptions); }

void ReadCommandLine(RunState& run) {
  bool directoryGiven = false;
  for (const std::string& parameter : run.host.args) {
    // The shell can pass an empty parameter, which a DOS command line cannot.
    if (parameter.empty()) continue;
    std::string text = AsciiUpperCase(parameter);
    bool optionGroup = (text[0] == '-' || text[0] == '/') && !run.host.IsPathParameter(parameter);
    if (optionGroup) {
      ReadOptionGroup(run, text);
    } else if (int player = PlayerNumber(text); player != 0) {
      run.settings.players[player] = true;
      run.settings.playersGiven = true;
    } else {
      SetDirectory(run, parameter, directoryGiven);
    }
  }
}

}  // namespace qv::unpacker
