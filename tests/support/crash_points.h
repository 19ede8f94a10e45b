// A crash at every point of a whole run. From the in-memory disk's log of
// operations (MemoryFileSystem::KeepLog), the disk is rebuilt as a crash
// after each operation would leave it, under one of two crash models. Each
// such disk goes to the program's own check, and the same run again, with no
// crash, must repair it: it ends with the files of a run that had no crash.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace qv::testing {

enum class CrashModel {
  // Only synced data survive: a file changed since its last sync is torn. A
  // creation or rename counts only once its directory is synced, while a
  // deletion counts at once.
  kSyncedNames,
  // Data as above; every name change not yet synced (a creation, a rename or
  // a deletion) may survive or not, file by file, independently of those of
  // other files: a file system that writes its directory entries one by one.
  // Of each file's own changes, the earlier ones survive before the later.
  kIndependentNames,
};
std::string CrashModelName(CrashModel model);

// The name under which a crashed disk holds a file: upper case, with "/"
// between the parts.
std::string DiskKey(std::string_view name);

// A file after a crash: its bytes, or none when it is torn.
using Survivor = std::optional<std::string>;
// The files a crash leaves, by key.
using CrashedDisk = std::map<std::string, Survivor>;

// A run, as it starts.
struct CrashRun {
  RunFunction program = nullptr;
  std::vector<std::string> args = {};
  std::string input = {};        // standard input
  std::string programPath = {};  // the program file's own path, where it counts
  std::map<std::string, std::string> before = {};
};

struct CrashFigures {
  size_t crashPoints = 0;  // the prefixes of the log
  size_t disks = 0;        // the disks checked, a few at each point under kIndependentNames
  size_t marked = 0;       // crash points at which the check marked a disk
  size_t reruns = 0;       // runs on the distinct disks

  CrashFigures& operator+=(const CrashFigures& other);
};

// The files a run leaves without a crash, by key.
std::map<std::string, std::string> FilesAfter(const CrashRun& run);

// Crashes `run` after every operation of its log under `model`. `check` sees
// every disk a crash there may leave, and answers whether it marks that disk
// (for the figures: say, a result file gone). Then `run` again on each
// distinct disk (a torn file holds the first half of what was written to it)
// must end with every file as the run without a crash leaves it; temporary
// files of replacements, which a crash may leave, are passed over. The sweep
// stops at the first point that fails.
CrashFigures SweepCrashPoints(const CrashRun& run, CrashModel model,
                              const std::function<bool(const CrashedDisk& disk)>& check);

// The contents a file may have after a crash, by key; none in a set means
// that the file may be absent.
using FileVersions = std::map<std::string, std::set<std::optional<std::string>>>;
// Every file as before the run or as after it.
FileVersions OldOrNew(const std::map<std::string, std::string>& before,
                      const std::map<std::string, std::string>& after);
// Every file of `disk`, and every file that `versions` names, is one of its
// versions: never torn, never absent unless it may be, never any other
// content. A temporary file of a replacement may stay, whatever it holds.
void ExpectEveryFileOneOf(const CrashedDisk& disk, const FileVersions& versions);

// SweepCrashPoints under both crash models, every file old or new at every
// point (OldOrNew over the run without a crash), and `alsoCheck`, when set, on
// every disk. Prints the figures of each model under `label`; their sums.
CrashFigures ExpectOldOrNewAtEveryCrash(
    const CrashRun& run, const std::string& label,
    const std::function<void(const CrashedDisk& disk)>& alsoCheck = {});

// True for the name of a temporary file of a replacement.
bool IsTemporaryName(std::string_view name);

}  // namespace qv::testing
