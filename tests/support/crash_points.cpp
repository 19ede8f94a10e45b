/*
 * Replays the log of one in-memory run, operation by operation, into a model of inodes and
 * directory entries, and works out from it which disks a crash at that moment could leave.
 * SweepCrashPoints drives this: it runs the program once to get the log and the wanted files,
 * hands each possible disk to the caller's check and runs the program again on the distinct ones.
 * The log must be applied in order to a model built from the same starting files. The functions at
 * the end build the "old or new" rule on top of the sweep.
 */
#include "tests/support/crash_points.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unordered_set>

#include "platform/ascii.h"
#include "tests/support/test_support.h"

namespace qv::testing {
namespace {

using Logged = MemoryFileSystem::LoggedOperation;

std::string DirectoryOf(const std::string& key) {
  size_t slash = key.find_last_of('/');
  return slash == std::string::npos ? "" : key.substr(0, slash);
}

// The disk of a run as its log goes, and what of it a crash would leave.
class DiskModel {
 public:
  using Names = std::map<std::string, size_t>;  // key: inode

  // The starting files count as fully synced, both their bytes and their names.
  explicit DiskModel(const std::map<std::string, std::string>& before) {
    for (const auto& [name, bytes] : before) {
      // An inode number is an index into inodes_, so it is taken just before the file is appended.
      names_[DiskKey(name)] = inodes_.size();
      inodes_.push_back({bytes, bytes});
    }
    atOnce_ = synced_ = names_;
  }

  // Operations must come in log order: a name or handle that the model does not know at that point
  // makes at() throw.
  void Apply(const Logged& op) {
    using Kind = Logged::Kind;
    switch (op.kind) {
      case Kind::kOpen:
        // The handle is tied to the inode and not to the name, so writes through it still reach
        // the file after a rename.
        handles_[op.handle] = names_.at(DiskKey(op.name));
        break;
      case Kind::kCreate: {
        std::string key = DiskKey(op.name);
        auto found = names_.find(key);
        if (found == names_.end()) {
          // Creating over an existing name keeps its inode and records no name change; just its
          // content is emptied, and so torn until the next sync.
          found = names_.emplace(key, inodes_.size()).first;
          inodes_.push_back({});
          pending_.push_back({Change::kCreate, key, {}, found->second});
        }
        handles_[op.handle] = found->second;
        Changed(found->second).clear();
        break;
      }
      case Kind::kWrite: {
        std::string& content = Changed(handles_.at(op.handle));
        size_t end = static_cast<size_t>(op.offset) + op.bytes.size();
        // A write past the end fills the gap with zero bytes: 2 bytes at offset 5 of a 3-byte file
        // first make it 7 long, with zeros at 3 and 4. Without this, replace() would throw for an
        // offset beyond the end.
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
        // The content is the same, but the file goes from torn to whole, so a disk holding it must
        // count as a new one for the rerun.
        ++inode.version;
        break;
      }
      case Kind::kClose:
        handles_.erase(op.handle);
        break;
      case Kind::kDelete: {
        std::string key = DiskKey(op.name);
        // The change is recorded before names_ loses the entry, since the inode is looked up
        // there.
        pending_.push_back({Change::kDelete, key, {}, names_.at(key)});
        names_.erase(key);
        atOnce_.erase(key);
        break;
      }
      case Kind::kRename: {
        std::string from = DiskKey(op.name), to = DiskKey(op.target);
        size_t inode = names_.at(from);
        // atOnce_ is left alone: until the directory is synced, that model still shows the old
        // name, and the former file under the target if there was one.
        pending_.push_back({Change::kRename, from, to, inode});
        names_.erase(from);
        names_[to] = inode;
        break;
      }
      case Kind::kSyncDirectory: {
        // The directory synced is the one that holds op.name; files in its subdirectories are not
        // touched.
        std::string directory = DirectoryOf(DiskKey(op.name));
        auto inDirectory = [&](const std::string& key) { return DirectoryOf(key) == directory; };
        for (Names* names : {&atOnce_, &synced_}) {
          std::erase_if(*names, [&](const auto& entry) { return inDirectory(entry.first); });
          for (const auto& [key, inode] : names_) {
            if (inDirectory(key)) (*names)[key] = inode;
          }
        }
        // These changes are now part of synced_ and no longer in doubt. A rename is judged by the
        // directory of its old name.
        std::erase_if(pending_, [&](const Change& change) { return inDirectory(change.name); });
        break;
      }
    }
  }

  // The names a crash now may leave under `model`, each with what it is.
  std::vector<std::pair<std::string, Names>> Crashes(CrashModel model) const {
    // This model leaves no choice, so there is one disk, and its empty text adds nothing to the
    // trace.
    if (model == CrashModel::kSyncedNames) return {{"", atOnce_}};
    std::vector<std::pair<std::string, Names>> crashes;
    std::vector<bool> all(pending_.size(), true);
    crashes.push_back({"no name change since the sync survives", Surviving({})});
    if (!pending_.empty()) crashes.push_back({"every name change survives", Surviving(all)});
    // For each file, each of its changes as the first one lost: with only
    // the changes before it, and with those of every other file too.
    for (size_t i = 0; i < pending_.size(); ++i) {
      const Change& lost = pending_[i];
      // Take the pending changes: create A (inode 5), create B (inode 6), rename A to C (inode 5).
      // With the rename lost (i = 2), alone is 1,0,0 and others is 1,1,0; with the creation of A
      // lost (i = 0), they are 0,0,0 and 0,1,0. A file's own changes thus survive as a prefix.
      std::vector<bool> alone(pending_.size()), others(pending_.size(), true);
      for (size_t j = 0; j < pending_.size(); ++j) {
        if (pending_[j].inode != lost.inode) continue;
        alone[j] = j < i;
        others[j] = j < i;
      }
      std::string what = "the name changes of " + lost.name + " from its " + lost.What();
      crashes.push_back({what + " lost, all others lost", Surviving(alone)});
      crashes.push_back({what + " lost, all others kept", Surviving(others)});
      // And each file's changes all kept, alone.
      if (i + 1 == pending_.size() || !SameFileLater(i)) {
        // Reached at the last pending change of each file, so this disk is added once per file.
        std::vector<bool> only(pending_.size());
        for (size_t j = 0; j < pending_.size(); ++j) only[j] = pending_[j].inode == lost.inode;
        crashes.push_back({"only the name changes of " + lost.name + " kept", Surviving(only)});
      }
    }
    return crashes;
  }

  // A file created but not yet synced has none here, even if it is empty; once synced while empty,
  // it has an empty string instead.
  Survivor Durable(size_t inode) const { return inodes_[inode].durable; }
  // Two files of the same inode and version hold the same bytes.
  size_t Version(size_t inode) const { return inodes_[inode].version; }
  // What a torn file holds for a run after the crash: the first half of what
  // was written to it.
  std::string Cut(size_t inode) const {
    const std::string& content = inodes_[inode].content;
    return content.substr(0, content.size() / 2);
  }

 private:
  struct Inode {
    std::string content;
    Survivor durable;    // as last synced; none once changed since
    size_t version = 0;  // one more at each change and sync
  };
  struct Change {
    enum Kind { kCreate, kRename, kDelete } kind;
    std::string name;    // the old name of a rename
    std::string target;  // the new name of a rename
    // Stays the same across renames, so it links the changes of one file made under different
    // names.
    size_t inode;
    std::string What() const {
      return kind == kCreate ? "creation" : kind == kRename ? "rename to " + target : "deletion";
    }
  };

  // Each change of content goes through here, so that durable and version keep in step with it.
  // The reference holds until inodes_ grows, so a new inode must be appended before the call.
  std::string& Changed(size_t inode) {
    inodes_[inode].durable.reset();
    ++inodes_[inode].version;
    return inodes_[inode].content;
  }
  bool SameFileLater(size_t i) const {
    for (size_t j = i + 1; j < pending_.size(); ++j) {
      if (pending_[j].inode == pending_[i].inode) return true;
    }
    return false;
  }
  // The synced names with the chosen pending changes, in their order.
  Names Surviving(const std::vector<bool>& chosen) const {
    Names names = synced_;
    for (size_t i = 0; i < chosen.size(); ++i) {
      if (!chosen[i]) continue;
      const Change& change = pending_[i];
      auto at = names.find(change.name);
      // With some changes left out, the name may be absent or stand for another file here; a
      // rename or deletion must then leave it alone.
      bool holds = at != names.end() && at->second == change.inode;
      switch (change.kind) {
        case Change::kCreate:
          // Replaces whatever the name holds: if the deletion of an old file is lost but the
          // creation of its successor survives, the name stands for the new file.
          names[change.name] = change.inode;
          break;
        case Change::kRename:
          if (holds) {
            names.erase(at);
            names[change.target] = change.inode;
          }
          break;
        case Change::kDelete:
          if (holds) names.erase(at);
          break;
      }
    }
    return names;
  }

  // Entries are never removed, since synced_, atOnce_ or pending_ may still refer to a file that
  // the run has deleted or replaced.
  std::vector<Inode> inodes_;
  Names names_;   // as the run sees them
  Names atOnce_;  // synced names, with every deletion at once
  Names synced_;  // as each directory was last synced
  // Name changes whose directory has not been synced since, in log order; Crashes and Surviving
  // depend on that order.
  std::vector<Change> pending_;
  std::map<FileSystem::Handle, size_t> handles_;
};

std::map<std::string, std::string> ByKey(const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> keyed;
  for (const auto& [name, bytes] : files) keyed[DiskKey(name)] = bytes;
  return keyed;
}

std::map<std::string, std::string> WithoutTemporaryFiles(std::map<std::string, std::string> files) {
  std::erase_if(files, [](const auto& entry) { return IsTemporaryName(entry.first); });
  return files;
}

// Runs `run` over `disk`; the files it leaves, by key.
std::map<std::string, std::string> RunOn(const CrashRun& run, MemoryFileSystem& disk) {
  InProcessHost host(run.args, run.input, &disk);
  // Set only when the run gives a path, so that the host's own value stands otherwise.
  if (!run.programPath.empty()) host.host.programPath = run.programPath;
  host.Run(run.program);
  return ByKey(disk.Files());
}

void AddDirectories(MemoryFileSystem& disk, const std::map<std::string, std::string>& before) {
  for (const auto& [name, bytes] : before) {
    std::string directory = DirectoryOf(DiskKey(name));
    if (!directory.empty()) disk.AddDirectory(directory);
  }
}

// Names the first file that differs between the two.
std::string FirstDifference(const std::map<std::string, std::string>& wanted,
                            const std::map<std::string, std::string>& now) {
  for (const auto& [key, bytes] : wanted) {
    auto found = now.find(key);
    if (found == now.end()) return key + " missing";
    if (found->second != bytes) return key + " differs";
  }
  // The first pass cannot see files that exist only in `now`; this one finds them.
  for (const auto& [key, bytes] : now) {
    if (!wanted.count(key)) return key + " should not be there";
  }
  return "";
}

}  // namespace

std::string CrashModelName(CrashModel model) {
  return model == CrashModel::kSyncedNames ? "only synced names survive"
                                           : "unsynced name changes survive file by file";
}

// ".\sub\a.txt" becomes "SUB/A.TXT". Backslashes are turned first, so that a leading ".\" is
// dropped just as "./" is.
std::string DiskKey(std::string_view name) {
  std::string key;
  for (char c : AsciiUpperCase(name)) key += c == '\\' ? '/' : c;
  while (key.starts_with("./")) key.erase(0, 2);
  return key;
}

bool IsTemporaryName(std::string_view name) { return DiskKey(name).ends_with(".QVNEW"); }

CrashFigures& CrashFigures::operator+=(const CrashFigures& other) {
  crashPoints += other.crashPoints;
  disks += other.disks;
  marked += other.marked;
  reruns += other.reruns;
  return *this;
}

std::map<std::string, std::string> FilesAfter(const CrashRun& run) {
  MemoryFileSystem disk;
  AddDirectories(disk, run.before);
  for (const auto& [name, bytes] : run.before) disk.AddFile(name, bytes);
  return RunOn(run, disk);
}

CrashFigures SweepCrashPoints(const CrashRun& run, CrashModel model,
                              const std::function<bool(const CrashedDisk& disk)>& check) {
  MemoryFileSystem disk;
  AddDirectories(disk, run.before);
  for (const auto& [name, bytes] : run.before) disk.AddFile(name, bytes);
  // The log is to cover the run itself; DiskModel takes the starting files from run.before.
  disk.KeepLog();
  const auto withoutCrash = WithoutTemporaryFiles(RunOn(run, disk));

  CrashFigures figures;
  DiskModel state(run.before);
  std::unordered_set<std::string> rerun;
  const auto& log = disk.OperationLog();
  // Point 0 is a crash before the first operation, so a log of 3 operations gives 4 crash points.
  for (size_t point = 0; point <= log.size(); ++point) {
    if (point > 0) state.Apply(log[point - 1]);
    ++figures.crashPoints;
    bool marked = false;
    for (const auto& [what, names] : state.Crashes(model)) {
      SCOPED_TRACE(CrashModelName(model) + ": crash after operation " + std::to_string(point) +
                   " of " + std::to_string(log.size()) + (what.empty() ? "" : ", " + what));
      CrashedDisk crashed;
      // Inode and version stand in for the bytes, which may be long; the NULs keep names and
      // numbers from running together.
      std::string identity;  // the same for disks of the same bytes
      for (const auto& [key, inode] : names) {
        crashed[key] = state.Durable(inode);
        identity +=
            key + '\0' + std::to_string(inode) + '.' + std::to_string(state.Version(inode)) + '\0';
      }
      ++figures.disks;
      // check stands first so that it is called for every disk, even when an earlier one at this
      // point was marked.
      marked = check(crashed) || marked;
      // HasFailure covers the whole current test, so a failure from before the sweep also ends it
      // at its first disk.
      if (::testing::Test::HasFailure()) return figures;
      // The same run, again on this disk, repairs it.
      if (!rerun.insert(identity).second) continue;
      MemoryFileSystem again;
      // The directories come from the starting files and not from the crashed disk, so a directory
      // exists for the rerun even if the crash left no file in it.
      AddDirectories(again, run.before);
      for (const auto& [key, inode] : names) {
        // The check is told just that a file is torn, but the rerun needs real bytes to read, so
        // it gets the first half.
        again.AddFile(key, crashed[key] ? *crashed[key] : state.Cut(inode));
      }
      ++figures.reruns;
      auto now = WithoutTemporaryFiles(RunOn(run, again));
      EXPECT_TRUE(now == withoutCrash)
          << "a run after the crash: " << FirstDifference(withoutCrash, now);
      if (::testing::Test::HasFailure()) return figures;
    }
    if (marked) ++figures.marked;
  }
  return figures;
}

FileVersions OldOrNew(const std::map<std::string, std::string>& before,
                      const std::map<std::string, std::string>& after) {
  FileVersions versions;
  for (const auto& [name, bytes] : before) versions[DiskKey(name)].insert(bytes);
  for (const auto& [name, bytes] : after) versions[DiskKey(name)].insert(bytes);
  for (auto& [key, set] : versions) {
    bool inBefore = false, inAfter = false;
    // Names are compared by key, since `before` may spell the same file in another case or with
    // backslashes.
    for (const auto& [name, bytes] : before) inBefore = inBefore || DiskKey(name) == key;
    for (const auto& [name, bytes] : after) inAfter = inAfter || DiskKey(name) == key;
    // A file the run creates or deletes may also be absent; one present on both sides may not.
    if (!inBefore || !inAfter) set.insert(std::nullopt);
  }
  return versions;
}

void ExpectEveryFileOneOf(const CrashedDisk& disk, const FileVersions& versions) {
  for (const auto& [key, survivor] : disk) {
    if (IsTemporaryName(key)) continue;
    auto allowed = versions.find(key);
    if (allowed == versions.end()) {
      ADD_FAILURE() << key << " should not be there";
    } else if (!survivor) {
      // This must be tested before the lookup below: a torn file is none, and none in the allowed
      // set means absent, so a torn file would otherwise pass wherever absence is allowed.
      ADD_FAILURE() << key << " is torn";
    } else if (!allowed->second.count(survivor)) {
      ADD_FAILURE() << key << " is neither old nor new (" << survivor->size() << " bytes)";
    }
  }
  for (const auto& [key, allowed] : versions) {
    if (!disk.count(key) && !allowed.count(std::nullopt)) ADD_FAILURE() << key << " is missing";
  }
}

CrashFigures ExpectOldOrNewAtEveryCrash(
    const CrashRun& run, const std::string& label,
    const std::function<void(const CrashedDisk& disk)>& alsoCheck) {
  // The new versions come from a separate run without a crash, made before the sweeps.
  const FileVersions versions = OldOrNew(run.before, FilesAfter(run));
  CrashFigures total;
  for (CrashModel model : {CrashModel::kSyncedNames, CrashModel::kIndependentNames}) {
    CrashFigures figures = SweepCrashPoints(run, model, [&](const CrashedDisk& disk) {
      ExpectEveryFileOneOf(disk, versions);
      if (alsoCheck) alsoCheck(disk);
      // No disk is marked, so the marked figure stays 0 here.
      return false;
    });
    std::printf("%s, %s: %zu crash points, %zu disks, %zu runs after the crash\n", label.c_str(),
                CrashModelName(model).c_str(), figures.crashPoints, figures.disks, figures.reruns);
    total += figures;
  }
  return total;
}

}  // namespace qv::testing
