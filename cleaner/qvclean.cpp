#include "cleaner/qvclean.h"

#include <array>
#include <string>
#include <string_view>

#include "cleaner/command_line.h"
#include "cleaner/file_lists.h"
#include "cleaner/init_table.h"
#include "cleaner/messages.h"
#include "common/game_files.h"
#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "platform/message_text.h"
#include "platform/release.h"

namespace qv::cleaner {
namespace {

constexpr std::string_view kBanner = "QVCLEAN v1.6 - VGA Planets game directory cleaner\r\n\r\n";
// Only this many characters of a file name are used.
constexpr size_t kFileNameLimit = 15;

class Cleaner {
 public:
  Cleaner(Host& host, const Settings& settings) : host_(host), settings_(settings) {}

  int Run();

 private:
  std::string PathOf(std::string_view name) const {
    return settings_.directory.open + std::string(name);
  }
  bool Confirmed();
  void DeleteFile(std::string_view name);
  void DeleteList(std::string_view list) {
    ForEachEntry(list, [this](std::string_view entry) { DeleteFile(entry); });
  }
  void DeletePlayerFiles(int player);
  void CleanPlayer(int player, bool reportMissing);
  int PlayersLeft() const;
  bool DeletionsOnDisk();

  Host& host_;
  const Settings& settings_;
  InitFileBytes table_{};
  int deletedFiles_ = 0;
  bool deletedAny_ = false;
  // Files of the current player that exist but could not be deleted.
  int keptFiles_ = 0;
  // Players of whom a file stays, whatever INIT.TMP says of them.
  std::array<bool, kLastPlayer + 1> filesStay_{};
  int cleanedPlayers_ = 0;
};

bool Cleaner::Confirmed() {
  std::string where =
      settings_.directoryGiven ? settings_.directory.shown : std::string("current directory");
  host_.console.Write(Filled(messages::kConfirm, {where}));
  std::string answer;
  // The end of input counts as no answer; the line is ended so that what
  // comes next (the shell's prompt) starts on a line of its own.
  if (!host_.console.ReadLine(answer)) {
    host_.console.WriteLine();
    return false;
  }
  if (answer.empty()) return false;
  return answer[0] == 'y' || answer[0] == 'Y';
}

void Cleaner::DeleteFile(std::string_view name) {
  name = name.substr(0, kFileNameLimit);
  std::string path = PathOf(name);
  if (host_.files.Delete(path) != kDosOk) {
    // A file that is not there (or a directory of its name) is passed over;
    // a file that stays is named.
    if (IsExistingFile(host_.files, path)) {
      ++keptFiles_;
      host_.console.WriteLine(Filled(messages::kCouldNotDelete, {name}));
    }
    return;
  }
  ++deletedFiles_;
  deletedAny_ = true;
  if (settings_.verbose) host_.console.WriteLine(" - " + std::string(name));
}

void Cleaner::DeletePlayerFiles(int player) {
  auto deleteEntry = [this, player](std::string_view entry) {
    DeleteFile(PlayerFileName(entry, player));
  };
  ForEachEntry(kPlayerFileList, deleteEntry);
  if (settings_.longKept) ForEachEntry(kLongKeptFileList, deleteEntry);
}

void Cleaner::CleanPlayer(int player, bool reportMissing) {
  deletedFiles_ = 0;
  keptFiles_ = 0;
  DeletePlayerFiles(player);
  std::string number = std::to_string(player);
  if (deletedFiles_ > 0) {
    host_.console.WriteLine(Filled(messages::kPlayerCleaned, {number}));
    ++cleanedPlayers_;
  } else if (reportMissing && keptFiles_ == 0) {
    host_.console.WriteLine(Filled(messages::kPlayerNotFound, {number}));
  }
  // A player of whom files stay keeps the word INIT.TMP has for it.
  if (keptFiles_ > 0) {
    filesStay_[static_cast<size_t>(player)] = true;
  } else {
    SetInitWord(table_, player, 0);
  }
}

int Cleaner::PlayersLeft() const {
  int left = 0;
  for (int player = kFirstPlayer; player <= kLastPlayer; ++player) {
    bool present = InitWord(table_, player) != 0;
    left += present || filesStay_[static_cast<size_t>(player)] ? 1 : 0;
  }
  return left;
}

// The record may say that a player is clean only once its files are gone for
// good: the deletions reach the disk before INIT.TMP is replaced or deleted,
// or else a crash could keep the new record and bring the files back. False
// when the disk did not confirm them; the record then stays as it was.
bool Cleaner::DeletionsOnDisk() {
  if (!deletedAny_ || host_.files.SyncDirectoryOf(PathOf(kInitFileName)) == kDosOk) return true;
  host_.console.WriteLine(messages::kCouldNotWriteInit);
  return false;
}

int Cleaner::Run() {
  // Without the record, the players left are not known: nothing is touched.
  if (ReadInitTable(host_.files, PathOf(kInitFileName), table_) != kDosOk) {
    host_.console.WriteLine(messages::kCouldNotReadInit);
    return 0;
  }
  if (settings_.playersGiven) {
    for (int player = kFirstPlayer; player <= kLastPlayer; ++player) {
      if (settings_.players[static_cast<size_t>(player)]) CleanPlayer(player, true);
    }
  } else {
    if (!Confirmed()) return 0;
    for (int player = kFirstPlayer; player <= kLastPlayer; ++player) CleanPlayer(player, false);
  }
  int left = PlayersLeft();
  DeleteList(kWorkFileList);
  if (left > 0) {
    host_.console.WriteLine(Filled(messages::kPlayersLeft, {std::to_string(left)}));
    if (!DeletionsOnDisk()) return 0;
    int written = WriteInitTable(host_.files, PathOf(kInitFileName), table_);
    if (written == kReplaceUnconfirmed) {
      host_.console.WriteLine(messages::kInitUnconfirmed);
    } else if (written != kDosOk) {
      host_.console.WriteLine(messages::kCouldNotWriteInit);
    }
    return 0;
  }
  if (DeletionsOnDisk()) DeleteList(kRecordFileList);
  if (settings_.longKept) DeleteList(kSettingsFileList);
  if (settings_.playersGiven || cleanedPlayers_ > 0) {
    host_.console.WriteLine(messages::kNoneLeft);
  } else {
    host_.console.WriteLine(messages::kNoneFound);
  }
  return 0;
}

std::string HelpScreen() { return std::string(kBanner) + UsageScreen(); }

}  // namespace
}  // namespace qv::cleaner

namespace qv {

int RunQvclean(Host& host) {
  using namespace cleaner;
  AnswerReleaseParameters(host, "qvclean", HelpScreen);
  host.console.Write(kBanner);
  Settings settings = ReadCommandLine(host);
  return Cleaner(host, settings).Run();
}

}  // namespace qv
