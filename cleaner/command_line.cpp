#include "cleaner/command_line.h"

#include <string>
#include <string_view>

#include "cleaner/messages.h"
#include "platform/ascii.h"
#include "platform/game_directory.h"
#include "platform/option_table.h"

namespace qv::cleaner {
namespace {

// The message as Halt writes it, a line of its own.
const std::string kInvalidParameter = std::string(messages::kInvalidParameter) + "\r\n";

// A player number beyond this is as invalid as 12; counting stops there.
constexpr long kNumberCeiling = 1000;

// The options, in the order of the usage screen, whose lines they make.
constexpr auto kOptions = MakeOptionTable<Settings>(
    OptionGrouping::kOneLetter,
    {
        {'X', &Settings::verbose, true, "verbose, show all file names"},
        {'W', nullptr, false, nullptr},
        {'L', &Settings::longKept, true,
         "remove files usually kept longer (`Auto' options, statistics, etc.),\r\n"
         "\tthose are retained by default."},
    });

[[noreturn]] void HaltInvalid() { Halt(0, std::string(kInvalidParameter)); }

// True when the whole text is a decimal whole number, with an optional sign.
bool ParseWholeNumber(std::string_view text, long& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  long magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    if (magnitude < kNumberCeiling) magnitude = magnitude * 10 + (c - '0');
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

void SetDirectory(Host& host, const std::string& given, Settings& settings) {
  if (settings.directoryGiven) HaltInvalid();
  settings.directoryGiven = true;
  settings.directory = ReadGameDirectory(host.files, given);
}

void ReadParameter(Host& host, const std::string& parameter, Settings& settings) {
  // An empty parameter would otherwise become the directory "\", the root.
  if (parameter.empty()) HaltInvalid();
  if (host.IsPathParameter(parameter)) return SetDirectory(host, parameter, settings);
  std::string upper = AsciiUpperCase(parameter);
  if (upper[0] == '-' || upper[0] == '/')
    return kOptions.ReadGroupOrHalt(upper, settings, UsageScreen, kInvalidParameter);
  long number = 0;
  if (ParseWholeNumber(upper, number)) {
    if (number < kFirstPlayer || number > kLastPlayer) HaltInvalid();
    settings.players[static_cast<size_t>(number)] = true;
    settings.playersGiven = true;
    return;
  }
  SetDirectory(host, parameter, settings);
}

}  // namespace

std::string UsageScreen() {
  std::string usage =
      "Usage: QVCLEAN [/xl] [directory] [player ...]\r\n"
      "\r\n"
      "Options may appear in any order, but must be separated by spaces.\r\n"
      "Default is `delete all player's files', which may be overridden by\r\n"
      "specifying a list of players.\r\n"
      "\r\n";
  usage += kOptions.UsageLines("/");
  usage += "\r\n";
  return usage;
}

std::string OptionLetters() { return kOptions.Letters(); }

Settings ReadCommandLine(Host& host) {
  Settings settings;
  for (const std::string& parameter : host.args) ReadParameter(host, parameter, settings);
  return settings;
}

}  // namespace qv::cleaner
