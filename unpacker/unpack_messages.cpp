/*
 * Turns the notices and failures of unpacking into console text. A notice prints one line and
 * returns to the caller; a failure ends the run through Halt, with an exit code chosen along with
 * its message. Notices that carry a count, a sum or an item name are filled in by ShowNotice, and
 * the rest take a fixed text from NoticeText.
 */
#include "unpacker/unpack_messages.h"

#include <string>

#include "platform/message_text.h"
#include "unpacker/messages.h"

namespace qv::unpacker {
namespace {

// Covers the notices without values to fill in; a notice listed neither here nor in ShowNotice
// gives an empty text, printed as a blank line.
std::string_view NoticeText(UnpackNotice notice) {
  switch (notice) {
    case UnpackNotice::kUfoListUnreadable:
      return messages::kUfoListUnreadable;
    case UnpackNotice::kUfoFileNotCreated:
      return messages::kUfoFileNotCreated;
    case UnpackNotice::kUfoListIncomplete:
      return messages::kUfoListIncomplete;
    case UnpackNotice::kTargetSignatureWrong:
      return messages::kTargetSignatureWrong;
    case UnpackNotice::kNoMemoryForTargets:
      return messages::kNoMemoryForTargets;
    case UnpackNotice::kTargetsUnreadable:
      return messages::kTargetsUnreadable;
    case UnpackNotice::kTargetFileNotCreated:
      return messages::kTargetFileNotCreated;
    default:
      return {};
  }
}

// The message of a failure and its exit code.
std::string FailureMessage(const RunState& run, const UnpackStatus& status, int& exitCode) {
  // Failures exit with 0 unless a case below sets 1, as the Winplan section and the starchart do.
  exitCode = 0;
  switch (status.failure) {
    case UnpackFailure::kUnwrittenWinplanSection:
    case UnpackFailure::kWinplanSectionLost:
      exitCode = 1;
      return std::string(messages::kWinplanSectionLost);
    case UnpackFailure::kStarchartNotCreated:
      exitCode = 1;
      return std::string(messages::kStarchartNotCreated);
    case UnpackFailure::kUnwrittenFile:
      return Filled(messages::kUnwritten, {run.settings.directory.Shown(status.unwrittenFile)});
    case UnpackFailure::kSectionTooLarge:
      return std::string(messages::kSectionTooLarge);
    case UnpackFailure::kNoMemoryForSection:
      return std::string(messages::kNoMemoryForSection);
    case UnpackFailure::kNoMemoryForIndex:
      return std::string(messages::kNoMemoryForIndex);
    case UnpackFailure::kNoMemoryForText:
      return std::string(messages::kNoMemoryForText);
    case UnpackFailure::kFaultyResultFile:
    // Without a failure the text is also that of a faulty result file, so call this only once a
    // failure is noted.
    case UnpackFailure::kNone:
      break;
  }
  return std::string(messages::kFaultyResultFile);
}

}  // namespace

void ShowNotice(RunState& run, const UnpackReport& report) {
  Console& console = run.host.console;
  // Plural for every value but 1: "ship" for 1, "ships" for 0 or 12.
  std::string item = std::string(report.item) + (report.value == 1 ? "" : "s");
  switch (report.notice) {
    case UnpackNotice::kRecordCount:
      console.WriteLine(Filled(messages::kRecordCount, {RightAligned4(report.value), item}));
      return;
    case UnpackNotice::kMessageCount:
      console.WriteLine(
          Filled(messages::kRecordCount,
                 {RightAligned4(report.value), report.value == 1 ? "message" : "messages"}));
      return;
    case UnpackNotice::kChecksumIgnored:
      // The value is the expected sum minus the computed one, not a count, so the item is plural
      // even at 1. Expected 1000 against computed 1003 shows -3.
      console.WriteLine(Filled(messages::kChecksumIgnored,
                               {std::string(report.item) + "s", std::to_string(report.value)}));
      return;
    case UnpackNotice::kChecksumError:
      console.WriteLine(Filled(messages::kChecksumError, {std::string(report.item) + "s"}));
      return;
    case UnpackNotice::kTargetsInExtFile:
      console.WriteLine(Filled(messages::kTargetsInExtFile, {RightAligned4(report.value)}));
      return;
    default:
      console.WriteLine(NoticeText(report.notice));
      return;
  }
}

void HaltForFailure(const RunState& run, const UnpackStatus& status) {
  int exitCode = 0;
  // Must come before Halt, as it sets `exitCode` through the reference.
  std::string message = FailureMessage(run, status, exitCode);
  Halt(exitCode, message + "\r\n");
}

}  // namespace qv::unpacker
