#include "unpacker/command_line.h"

#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/game_directory.h"
#include "platform/option_table.h"
#include "unpacker/messages.h"

namespace qv::unpacker {
namespace {

constexpr auto kOptions = MakeOptionTable<Settings>(
    OptionGrouping::kGroupedLeadsPassedOver,
    {
        {'D', &Settings::eraseResultFiles, false, "don't erase RSTs after unpacking"},
        {'X', &Settings::extendedStatus, true, "for extended status messages"},
        {'W', &Settings::winplanClientFiles, true, "create Winplan files"},
        {'T', &Settings::targetExtFiles, true, "create TARGETx.EXT files"},
        {'F', &Settings::ignoreChecksums, true, "ignore checksum errors"},
        {'A', &Settings::skipWinplanSection, true, "don't unpack Winplan section of RSTs"},
    });

// The message as Halt writes it, a line of its own.
const std::string kInvalidParameter = std::string(messages::kInvalidParameter) + "\r\n";

[[noreturn]] void InvalidParameter() { Halt(0, std::string(kInvalidParameter)); }

// The player number a parameter names, or 0. Leading zeros count for nothing,
// however many there are; counting stops once the value is past every player.
int PlayerNumber(const std::string& text) {
  if (text.empty()) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    // Stopping past the last player keeps the int from overflowing, while the remaining characters
    // are still checked: 4294967299 stops at 42 and gives 0.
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
  usage += kOptions.UsageLines(" /");
  usage += "\r\nReport bugs to <qv-utilities@example.org>\r\n";
  return usage;
}

std::string OptionLetters() { return kOptions.Letters(); }

void ReadCommandLine(RunState& run) {
  bool directoryGiven = false;
  for (const std::string& parameter : run.host.args) {
    // The shell can pass an empty parameter, which a DOS command line cannot.
    if (parameter.empty()) continue;
    std::string text = AsciiUpperCase(parameter);
    bool optionGroup = (text[0] == '-' || text[0] == '/') && !run.host.IsPathParameter(parameter);
    if (optionGroup) {
      kOptions.ReadGroupOrHalt(text, run.settings, UsageScreen, kInvalidParameter);
    } else if (int player = PlayerNumber(text); player != 0) {
      run.settings.players[player] = true;
      run.settings.playersGiven = true;
    } else {
      SetDirectory(run, parameter, directoryGiven);
    }
  }
}

}  // namespace qv::unpacker
