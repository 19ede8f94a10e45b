/*
 * Runs a whole program against an in-memory disk, heap, extended memory and console, and aborts
 * when a rule that holds for every run is broken. Start lays out a fresh disk and sets the limits,
 * the caller may then add files, and Run takes a snapshot, runs the program and compares the disk
 * with it. The lookups by name read those snapshots or the log of the failing disk, so they must
 * come before Finish, which drops both.
 */
#include "fuzz/fuzz_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/file_system.h"

namespace qv::fuzz {
namespace {

// A name upper-cased with "/" for "\", as the in-memory disk matches names.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\') c = '/';
  }
  return upper;
}

bool IsInside(std::string_view spelling, std::string_view directory) {
  std::string name = Upper(spelling);
  // The added "/" keeps a sibling such as "GAMES/X" from counting as inside "GAME". An empty
  // directory makes every name count as inside.
  std::string prefix = Upper(directory) + "/";
  return directory.empty() || name.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// Console input that knows whether the program read from it, even when it
// found the end at once.
class InputBuffer : public std::stringbuf {
 public:
  explicit InputBuffer(const std::string& text) : std::stringbuf(text, std::ios::in) {}
  // A read of waiting characters moves the get pointer without calling underflow, while a read of
  // empty input calls underflow without moving the pointer, so both signs are needed.
  bool Touched() const { return touched_ || gptr() != eback(); }

 protected:
  int_type underflow() override {
    touched_ = true;
    return std::stringbuf::underflow();
  }

 private:
  bool touched_ = false;
};

}  // namespace

std::vector<std::string> SplitInput(std::string_view input, size_t parts) {
  std::vector<std::string> split;
  // Stops one short of the wanted count, so the last part takes the rest of the input, with any
  // further separators in it.
  while (split.size() + 1 < parts) {
    size_t at = input.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    split.emplace_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  split.emplace_back(input);
  // Fills up with empty parts: an input with one separator, split in three, gives two parts and an
  // empty third.
  split.resize(parts);
  return split;
}

std::vector<std::string> OptionParameters(std::string_view letters, uint8_t bits, char lead) {
  std::vector<std::string> parameters;
  // A byte has eight bits, so letters after the eighth are never chosen. With bits 5, the first
  // and third letters are.
  for (size_t i = 0; i < letters.size() && i < 8; ++i) {
    if ((bits >> i) & 1) parameters.push_back({lead, letters[i]});
  }
  return parameters;
}

std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts) {
  return SplitInput(std::string_view(reinterpret_cast<const char*>(data), size), parts);
}

std::string JoinParts(const std::vector<std::string>& parts) {
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += kPartSeparator;
    joined += parts[i];
  }
  return joined;
}

void Check(bool holds, std::string_view what) {
  if (holds) return;
  // The precision is passed along because a string_view need not end in a NUL.
  std::fprintf(stderr, "invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

RunLimits RunLimits::FromByte(uint8_t choice, size_t size) {
  RunLimits limits;
  // Bits 0-2: the disk (three in eight choices leave it sound and unbounded,
  // two fail an operation, three are small).
  static constexpr size_t kDisks[] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX,
                                      SIZE_MAX, 2000,     20000,    200000};
  limits.diskSize = kDisks[choice & 7];
  // The operation that fails is counted from 1, as 0 means no fault: a size of 40 gives 1 + 8, the
  // ninth.
  if ((choice & 7) == 3) limits.failAt = 1 + size % 32;
  if ((choice & 7) == 4) {
    // The size also picks the kind of fault, which changes every 16 bytes: 20 makes the fifth read
    // come up short, 40 makes the ninth end in an error.
    limits.failReadAt = 1 + size % 16;
    limits.shortRead = (size / 16) % 2 == 1;
  }
  // Bits 3-4: file handles.
  static constexpr size_t kHandles[] = {200, 200, 2, 4};
  limits.handles = kHandles[(choice >> 3) & 3];
  // Bits 5-6: the heap.
  static constexpr int64_t kHeaps[] = {16 * 1024 * 1024, 16 * 1024 * 1024, 3000, 70000};
  limits.heapLimit = kHeaps[(choice >> 5) & 3];
  // Bit 7: a small extended memory, or none at all when the heap is short too.
  if (choice & 0x80) {
    limits.xmsKb = 8;
    limits.xmsInstalled = ((choice >> 5) & 3) < 2;
  }
  return limits;
}

std::string InGame(std::string_view name) {
  return std::string(kGameDirectory) + "/" + std::string(name);
}

// Prepares one run and returns its disk for the caller to fill. Files added before Run belong to
// its first snapshot and so do not count as made by the program. The choice made with
// SetCheckTemporaries is not reset here.
MemoryFileSystem& FuzzHost::Start(const RunLimits& limits, std::string_view input) {
  files_.emplace();
  files_->AddDirectory(kGameDirectory);
  files_->AddFile(kOutsideFile, kOutsideContent);
  files_->SetDiskSize(limits.diskSize);
  files_->SetHandleLimit(limits.handles);
  heap_.SetLimit(limits.heapLimit);
  // The driver stays, with its memory, for the next run: every run gives all
  // its blocks back (a checked invariant), so each starts with none.
  xms_.SetCapacityKb(limits.xmsKb);
  xms_.SetInstalled(limits.xmsInstalled);
  faulty_.reset();
  // The failing disk wraps the plain one, so the program meets the faults while the checks in Run
  // read the files directly.
  if (limits.failAt != 0 || limits.failReadAt != 0) {
    faulty_.emplace(*files_);
    faulty_->FailAt(limits.failAt, FaultyFileSystem::Mode::kOnce);
    faulty_->FailReadAt(limits.failReadAt, FaultyFileSystem::Mode::kOnce,
                        limits.shortRead ? FaultyFileSystem::ReadFault::kShort
                                         : FaultyFileSystem::ReadFault::kError);
  }
  input_ = std::string(input);
  output_.clear();
  return *files_;
}

namespace {

std::optional<std::string> Find(const std::map<std::string, std::string>& files,
                                std::string_view name) {
  // The exact spelling wins; otherwise the first name in map order that matches without regard to
  // case or kind of slash is taken.
  auto exact = files.find(std::string(name));
  if (exact != files.end()) return exact->second;
  std::string key = Upper(name);
  for (const auto& [spelling, content] : files) {
    if (Upper(spelling) == key) return content;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FuzzHost::FileBefore(std::string_view name) const {
  return Find(before_, name);
}

std::optional<std::string> FuzzHost::FileAfter(std::string_view name) const {
  return Find(after_, name);
}

bool FuzzHost::RefusedDelete(std::string_view name) const {
  // Without a failing disk there is no log, and no delete was refused on purpose.
  if (!faulty_) return false;
  for (const FaultyFileSystem::Operation& operation : faulty_->Log()) {
    if (operation.failed && operation.kind == FaultyFileSystem::Kind::kDelete &&
        Upper(operation.name) == Upper(name)) {
      return true;
    }
  }
  return false;
}

bool FuzzHost::NeverOpened(std::string_view name) const {
  if (!faulty_) return false;
  for (const FaultyFileSystem::Operation& operation : faulty_->Log()) {
    // A failed open counts as well, since the program did try to open the file.
    if (operation.kind == FaultyFileSystem::Kind::kOpen && Upper(operation.name) == Upper(name)) {
      return false;
    }
  }
  return true;
}

void FuzzHost::Finish() {
  // The wrapper goes before the disk it refers to.
  faulty_.reset();
  files_.reset();
  // Assigning a new string lets go of the old buffer, which clear() may keep for reuse.
  input_ = std::string();
  output_ = std::string();
  before_.clear();
  after_.clear();
}

// Runs the program once and returns its exit code if every check holds; the first one that fails
// ends the process. Start must have been called, because the disk exists only between Start and
// Finish.
int FuzzHost::Run(RunFunction run, std::vector<std::string> args, std::initializer_list<int> codes,
                  std::string_view ownDirectory, std::string programPath) {
  before_ = files_->Files();
  // Taken after Start has set the capacity, so that the comparison below shows only what the
  // program itself kept.
  uint32_t xmsFree = xms_.FreeKb();
  int code = 0;
  {
    InputBuffer buffer(input_);
    std::istream in(&buffer);
    std::ostringstream out;
    {
      // The inner scope ends the console and the host before the output is collected and the
      // resources are counted.
      Console console(in, out);
      FileSystem& disk = faulty_ ? static_cast<FileSystem&>(*faulty_) : *files_;
      Host host{disk, heap_, xms_, console, std::move(args), std::move(programPath), {}};
      code = RunProgram(host, run);
    }
    output_ = out.str();
    // QV_FUZZ_SHOW=1 shows each run's console, to see what an input does.
    static const bool show = std::getenv("QV_FUZZ_SHOW") != nullptr;
    if (show) {
      std::fprintf(stderr, "exit %d\n%s\n", code, output_.c_str());
      if (faulty_) {
        for (const FaultyFileSystem::Operation& operation : faulty_->Log()) {
          std::fprintf(stderr, "  op %d %s%s\n", static_cast<int>(operation.kind),
                       operation.name.c_str(), operation.failed ? " FAILED" : "");
        }
      }
      for (const auto& [name, content] : files_->Files()) {
        std::fprintf(stderr, "%10zu %016zx %s\n", content.size(), std::hash<std::string>{}(content),
                     name.c_str());
      }
    }
    // A prompt answered from the input is ended by the answer's echo on a
    // terminal, so the output may end in one after a read.
    bool read = buffer.Touched();
    // What follows the last line break is the open line. Output "Done\nName: " leaves "Name: ",
    // which passes only if the program read from the input; output without a line break is open as
    // a whole.
    size_t last = output_.rfind('\n');
    std::string_view open =
        std::string_view(output_).substr(last == std::string::npos ? 0 : last + 1);
    Check(open.empty() || (read && EndsWith(open, ": ")), "the console output is whole lines");
  }
  Check(std::find(codes.begin(), codes.end(), code) != codes.end(),
        "the exit code is one the program gives");
  Check(heap_.Used() == 0, "the heap is given back whole");
  Check(xms_.FreeKb() == xmsFree, "the extended memory is given back whole");
  Check(files_->OpenHandles() == 0, "no file is left open");
  after_ = files_->Files();
  const auto& after = after_;
  // An empty name gives the bare ending that marks a temporary file, upper-cased to match any
  // spelling.
  std::string temporary = Upper(TemporaryNameFor(""));
  for (const auto& [name, content] : after) {
    // A file with that ending may stay if it was there before under the same spelling, if the disk
    // refused to delete it, or if the target turned this check off.
    Check(!checkTemporaries_ || before_.count(name) == 1 || !EndsWith(Upper(name), temporary) ||
              RefusedDelete(name),
          "no temporary file is left");
    // This loop finds files outside the directory that are new or changed. It cannot see a deleted
    // one, which is no longer in the second snapshot, so the loop after it goes through the first.
    if (!IsInside(name, ownDirectory)) {
      auto old = before_.find(name);
      Check(old != before_.end() && old->second == content,
            "no file outside the program's directory is touched");
    }
  }
  for (const auto& [name, content] : before_) {
    if (!IsInside(name, ownDirectory)) {
      Check(after.count(name) == 1, "no file outside the program's directory is deleted");
    }
  }
  return code;
}

}  // namespace qv::fuzz
