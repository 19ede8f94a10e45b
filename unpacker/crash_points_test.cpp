// A crash at every point of a whole run: from the in-memory disk's log of
// operations, the disk is rebuilt as a crash after each of them would leave
// it. Only synced data survive (a file changed since its last sync is torn),
// and a creation or rename counts only once its directory was synced, while
// a deletion counts at once: the worst case for an erased result file. At every point, every result
// file that is gone has every data file of its player complete and its player's entries in the
// state files, and every state file is one of the contents the run gives it, never partial.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "unpacker/qvsplit.h"
#include "unpacker/test_support.h"

namespace qv::testing {
namespace {

using Logged = MemoryFileSystem::LoggedOperation;

// A name as the disk matches it: upper case, "/" between the parts.
std::string Key(std::string name) {
  for (char& c : name) {
    c = c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (name.starts_with("./")) name.erase(0, 2);
  return name;
}

std::string Directory(const std::string& key) {
  size_t slash = key.find_last_of('/');
  return slash == std::string::npos ? "" : key.substr(0, slash);
}

// What a crash leaves of a file: its bytes, or nothing when it is torn.
using Survivor = std::optional<std::string>;

// The disk of a run, and what of it would survive a crash.
class CrashModel {
 public:
  explicit CrashModel(const std::map<std::string, std::string>& before) {
    for (const auto& [name, bytes] : before) {
      names_[Key(name)] = inodes_.size();
      inodes_.push_back({bytes, bytes});
    }
    durableNames_ = names_;
  }

  void Apply(const Logged& op) {
    using Kind = Logged::Kind;
    switch (op.kind) {
      case Kind::kOpen:
        handles_[op.handle] = names_.at(Key(op.name));
        break;
      case Kind::kCreate: {
        auto found = names_.find(Key(op.name));
        if (found == names_.end()) {
          found = names_.emplace(Key(op.name), inodes_.size()).first;
          inodes_.push_back({});
        }
        handles_[op.handle] = found->second;
        Changed(found->second).clear();
        break;
      }
      case Kind::kWrite: {
        std::string& content = Changed(handles_.at(op.handle));
        size_t end = static_cast<size_t>(op.offset) + op.bytes.size();
        if (content.size() < end) content.resize(end, '\0');
        content.replace(static_cast<size_t>(op.offset), op.bytes.size(), op.bytes);
        break;
      }
      case Kind::kCut:
        Changed(handles_.at(op.handle)).resize(static_cast<size_t>(op.offset));
        break;
      case Kind::kSync: {
        Inode& inode = inodes_[handles_.at(op.handle)];
        inode.durable = inode.content;
        break;
      }
      case Kind::kClose:
        handles_.erase(op.handle);
        break;
      case Kind::kDelete:
        // The worst case for the result files: their erasure reaches the
        // disk at once, while what was made before waits for its sync.
        names_.erase(Key(op.name));
        durableNames_.erase(Key(op.name));
        break;
      case Kind::kRename: {
        size_t inode = names_.at(Key(op.name));
        names_.erase(Key(op.name));
        names_[Key(op.target)] = inode;
        break;
      }
      case Kind::kSyncDirectory: {
        std::string directory = Directory(Key(op.name));
        std::erase_if(durableNames_,
                      [&](const auto& e) { return Directory(e.first) == directory; });
        for (const auto& [key, inode] : names_) {
          if (Directory(key) == directory) durableNames_[key] = inode;
        }
        break;
      }
    }
  }

  // The files after a crash now, by key.
  std::map<std::string, Survivor> AfterCrash() const {
    std::map<std::string, Survivor> files;
    for (const auto& [key, inode] : durableNames_) files[key] = inodes_[inode].durable;
    return files;
  }

 private:
  struct Inode {
    std::string content;
    Survivor durable;  // as last synced; none once changed since
  };
  std::string& Changed(size_t inode) {
    inodes_[inode].durable.reset();
    return inodes_[inode].content;
  }

  std::vector<Inode> inodes_;
  std::map<std::string, size_t> names_, durableNames_;
  std::map<FileSystem::Handle, size_t> handles_;
};

struct Scenario {
  std::string label;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  std::vector<std::string> stateFiles;
};

struct Figures {
  size_t crashPoints = 0;
  size_t withResultFileGone = 0;
};

Figures CheckEveryCrashPoint(const Scenario& scenario) {
  std::set<int> ascending;
  for (const auto& [name, bytes] : scenario.files) {
    if (name.ends_with(".RST")) ascending.insert(PlayerOfFile(name));
  }
  const std::vector<int> players(ascending.begin(), ascending.end());
  const auto states = StatesAfterEachPlayer(scenario.args, scenario.files, scenario.stateFiles);

  MemoryFileSystem disk;
  for (const auto& [name, bytes] : scenario.files) disk.AddFile(name, bytes);
  disk.KeepLog();
  InProcessHost run(scenario.args, "", &disk);
  run.Run(RunQvsplit);
  // A player's data files as the run leaves them: complete, since the run
  // writes them once.
  std::map<int, std::map<std::string, std::string>> complete;
  for (const auto& [name, bytes] : disk.Files()) {
    std::string key = Key(name);
    if (!key.ends_with(".RST") && !key.ends_with(".QVNEW") && PlayerOfFile(key) != 0) {
      complete[PlayerOfFile(key)][key] = bytes;
    }
  }

  Figures figures;
  CrashModel model(scenario.files);
  const auto& log = disk.OperationLog();
  for (size_t point = 0; point <= log.size(); ++point) {
    if (point > 0) model.Apply(log[point - 1]);
    SCOPED_TRACE(scenario.label + ", crash after operation " + std::to_string(point));
    auto crashed = model.AfterCrash();
    ++figures.crashPoints;
    // The state of the last player whose result file is gone: the state
    // files must hold at least its entries.
    size_t atLeast = 0;
    for (size_t i = 0; i < players.size(); ++i) {
      std::string rst = "GAME/PLAYER" + std::to_string(players[i]) + ".RST";
      if (crashed.count(rst)) continue;
      atLeast = i + 1;
      for (const auto& [name, bytes] : complete[players[i]]) {
        EXPECT_TRUE(crashed.count(name) && crashed[name] == bytes)
            << rst << " gone, but " << name << " is "
            << (!crashed.count(name) ? "missing"
                : crashed[name]      ? "not complete"
                                     : "torn");
      }
    }
    if (atLeast > 0) ++figures.withResultFileGone;
    for (const std::string& name : scenario.stateFiles) {
      auto found = crashed.find(Key(name));
      Survivor now = found == crashed.end() ? Survivor{} : found->second;
      bool torn = found != crashed.end() && !found->second;
      EXPECT_FALSE(torn) << name << " torn";
      bool held = false;
      for (size_t i = atLeast; i < states.size(); ++i) held = held || states[i].at(name) == now;
      EXPECT_TRUE(torn || held) << name
                                << " is neither old nor new, or lacks the entries of player "
                                << (atLeast > 0 ? players[atLeast - 1] : 0);
    }
  }
  return figures;
}

std::string Result(int player, bool winplan) {
  auto contents = result_fixture::SampleGameResult(player, winplan);
  contents.targets.resize(55, result_fixture::Target(static_cast<int16_t>(player)));
  return result_fixture::Build(contents).bytes;
}

TEST(QvsplitCrashPoints, EveryErasedResultFileKeepsItsDataAndEntries) {
  const std::map<std::string, std::string> game = {
      {"GAME/PLAYER2.RST", Result(2, true)},   {"GAME/PLAYER4.RST", Result(4, false)},
      {"GAME/PLAYER11.RST", Result(11, true)}, {"GAME/CONTROL.DAT", std::string(6002, '\x07')},
      {"GAME/CONTRL2.DAT", "old control"},     {"GAME/INIT.TMP", std::string(22, '\0')}};
  auto laterFaulty = game;
  laterFaulty["GAME/PLAYER11.RST"] = result_fixture::Truncated(Result(11, true), 400);
  const std::vector<std::string> shared = {"GAME/CONTROL.DAT", "GAME/INIT.TMP"};
  // With option W, CONTROL.DAT holds no entries of the run; it is deleted at
  // the end.
  const std::vector<std::string> perPlayer = {"GAME/CONTRL2.DAT", "GAME/CONTRL4.DAT",
                                              "GAME/CONTRL11.DAT", "GAME/INIT.TMP"};
  const Scenario scenarios[] = {
      {"no option", {"game"}, game, shared},
      {"option W", {"game", "/w"}, game, perPlayer},
      {"option T", {"game", "/t"}, game, shared},
      {"a later player faulty", {"game"}, laterFaulty, shared},
      {"a later player faulty, option W", {"game", "/w"}, laterFaulty, perPlayer},
  };
  Figures total;
  for (const Scenario& scenario : scenarios) {
    Figures figures = CheckEveryCrashPoint(scenario);
    std::printf("%s: %zu crash points, %zu of them with a result file gone\n",
                scenario.label.c_str(), figures.crashPoints, figures.withResultFileGone);
    total.crashPoints += figures.crashPoints;
    total.withResultFileGone += figures.withResultFileGone;
  }
  std::printf("all: %zu crash points, %zu of them with a result file gone\n", total.crashPoints,
              total.withResultFileGone);
}

}  // namespace
}  // namespace qv::testing
