#include "cleaner/clean_settings.h"

#include <string_view>

#include "platform/ascii.h"

namespace qv::cleaner {
namespace {

constexpr std::string_view kInvalidParameter = "Invalid Parameter. QVCLEAN /? for help.\r\n";

// A player number beyond this is as invalid as 12; counting stops there.
constexpr long kNumberCeiling = 1000;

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

void ApplyOption(std::string_view rest, CleanSettings& settings) {
  if (rest.size() != 1) HaltInvalid();
  switch (rest[0]) {
    case '?':
      Halt(0, std::string(kUsageScreen));
    case 'X':
      settings.verbose = true;
      break;
    case 'W':
      break;
    case 'L':
      settings.longKept = true;
      break;
    default:
      HaltInvalid();
  }
}

bool EndsInSeparator(std::string_view text) {
  return !text.empty() && (text.back() == ':' || text.back() == '\\' || text.back() == '/');
}

// File names use the directory as it was typed: on this host an upper-cased
// path may name another directory that differs from it only in case.
void SetDirectory(const std::string& given, CleanSettings& settings) {
  if (settings.directoryGiven) HaltInvalid();
  settings.directoryGiven = true;
  settings.gameDirectory = given;
  if (!EndsInSeparator(given)) settings.gameDirectory += '\\';
  settings.shownDirectory = AsciiUpperCase(settings.gameDirectory);
}

void ReadParameter(const Host& host, const std::string& parameter, CleanSettings& settings) {
  // An empty parameter would otherwise become the directory "\", the root.
  if (parameter.empty()) HaltInvalid();
  if (host.IsPathParameter(parameter)) return SetDirectory(parameter, settings);
  std::string upper = AsciiUpperCase(parameter);
  if (upper[0] == '-' || upper[0] == '/')
    return ApplyOption(std::string_view(upper).substr(1), settings);
  long number = 0;
  if (ParseWholeNumber(upper, number)) {
    if (number < kFirstPlayer || number > kLastPlayer) HaltInvalid();
    settings.players[static_cast<size_t>(number)] = true;
    settings.playersGiven = true;
    return;
  }
  SetDirectory(parameter, settings);
}

}  // namespace

constexpr std::string_view kUsageScreen =
    "Usage: QVCLEAN [/xl] [directory] [player ...]\r\n"
    "\r\n"
    "Options may appear in any order, but must be separated by spaces.\r\n"
    "Default is `delete all player's files', which may be overridden by\r\n"
    "specifying a list of players.\r\n"
    "\r\n"
    "/x\tverbose, show all file names\r\n"
    "/l\tremove files usually kept longer (`Auto' options, statistics, etc.),\r\n"
    "\tthose are retained by default.\r\n"
    "\r\n";

CleanSettings ReadCleanSettings(Host& host) {
  CleanSettings settings;
  for (const std::string& parameter : host.args) ReadParameter(host, parameter, settings);
  return settings;
}

}  // namespace qv::cleaner
