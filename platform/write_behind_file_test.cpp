// A write-behind file leaves the bytes that writing each piece at once would
// leave, in the few system calls its flush rules allow, and stops at its
// first failure.
#include "platform/write_behind_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/forwarding_file_system.h"
#include "platform/memory_file_system.h"

namespace qv {
namespace {

std::string Pattern(size_t size, int seed = 0) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251 + seed);
  return bytes;
}

// Logs the seeks, writes and reads of the file's handle ("s10 w20 r4"), and
// fails the call of a chosen kind and number: with a DOS code, or as a write
// the full disk cuts short.
class RecordingFiles : public ForwardingFileSystem {
 public:
  RecordingFiles() : ForwardingFileSystem(memory) {}

  int Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) override {
    Note('s', offset);
    if (Failing('s')) return kDosSeekError;
    return ForwardingFileSystem::Seek(handle, offset, origin, position);
  }
  int Write(Handle handle, const void* buffer, size_t count, size_t& done) override {
    Note('w', static_cast<int64_t>(count));
    if (Failing('w')) {
      done = 0;
      return shortWrite ? kDosOk : kDosWriteFault;
    }
    return ForwardingFileSystem::Write(handle, buffer, count, done);
  }
  int Read(Handle handle, void* buffer, size_t count, size_t& done) override {
    Note('r', static_cast<int64_t>(count));
    if (Failing('r')) return kDosReadFault;
    return ForwardingFileSystem::Read(handle, buffer, count, done);
  }

  MemoryFileSystem memory;
  std::string log;
  char failKind = 0;  // 's', 'w' or 'r'; 0 fails nothing
  int failAt = 1;     // of the calls of that kind, 1 the first
  bool shortWrite = false;

 private:
  void Note(char kind, int64_t value) {
    if (!log.empty()) log += ' ';
    log += kind + std::to_string(value);
  }
  bool Failing(char kind) { return kind == failKind && --failAt == 0; }
};

// What writing each piece at once leaves.
void WriteModel(std::string& model, int64_t offset, const std::string& piece) {
  auto at = static_cast<size_t>(offset);
  if (model.size() < at + piece.size()) model.resize(at + piece.size(), '\0');
  model.replace(at, piece.size(), piece);
}

TEST(WriteBehindFile, HoldsWhatContinuesOrOverwritesItsBytesAndWritesTheRestInPlace) {
  struct Case {
    const char* what;
    size_t flushSize;
    size_t largestWrite;
    const char* steps;  // "wOFFSET:SIZE" a write, "rOFFSET:SIZE" a read back, "f" a flush
    std::string log;
  };
  const std::vector<Case> cases = {
      {"appends are held until the flush", 64, 64, "w0:10 w10:10 f", "w20"},
      {"overwrites of the held bytes cost nothing", 64, 64, "w0:10 w5:10 w0:2 f", "w15"},
      {"a gap behind the held bytes writes them first", 64, 64, "w0:10 w20:5 f", "w10 s20 w5"},
      {"a write before the held bytes writes them first", 64, 64, "w10:10 w0:5 f", "s10 w10 s0 w5"},
      {"no seek where the file stands", 64, 64, "w0:10 f w10:5 f", "w10 w5"},
      {"the flush size held goes at once", 16, 64, "w0:10 w10:10 w20:3 f", "w20 w3"},
      {"one flush in writes of the largest size", 16, 8, "w0:20", "w8 w8 w4"},
      {"a read writes the held bytes and reads in place", 64, 64, "w0:10 r2:4 w10:2 f",
       "w10 s2 r4 s10 w2"},
      {"a read past the end comes up short", 64, 64, "w0:4 r2:8", "w4 s2 r8 r6"},
      {"a write of nothing writes nothing", 64, 64, "w0:0 f", ""},
  };
  for (const Case& c : cases) {
    RecordingFiles files;
    FileSystem::Handle handle;
    ASSERT_EQ(files.Create("DATA.DAT", handle), kDosOk);
    WriteBehindFile file(files, c.flushSize, c.largestWrite);
    file.Start(handle);
    std::string model;
    int seed = 0;
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
      int64_t offset = 0;
      size_t size = 0;
      char colon;
      std::istringstream(step.substr(1)) >> offset >> colon >> size;
      if (step[0] == 'w') {
        std::string piece = Pattern(size, ++seed);
        EXPECT_TRUE(file.WriteAt(offset, piece.data(), piece.size())) << c.what;
        WriteModel(model, offset, piece);
      } else if (step[0] == 'r') {
        std::string back(size, '?');
        size_t got = file.ReadAt(offset, back.data(), back.size());
        EXPECT_EQ(back.substr(0, got), model.substr(static_cast<size_t>(offset), size)) << c.what;
      } else {
        EXPECT_TRUE(file.Flush()) << c.what;
      }
    }
    EXPECT_EQ(files.log, c.log) << c.what;
    EXPECT_TRUE(file.Flush());
    files.Close(handle);
    EXPECT_EQ(files.memory.Contents("DATA.DAT"), model) << c.what;
  }
}

TEST(WriteBehindFile, StopsAtItsFirstFailureAndSaysWhichItWas) {
  using Failure = WriteBehindFile::Failure;
  struct Case {
    char failKind;
    int failAt;
    bool shortWrite;
    int64_t readAt;  // a negative offset fails the file
    Failure failure;
    int code;
    size_t readBack;
    std::string log;  // up to the failure
  };
  // Bytes 0 to 9 go first, then a read back of 4 at `readAt`, then bytes 50
  // to 59 and a flush.
  for (const Case& c : std::vector<Case>{
           {0, 0, false, 2, Failure::kNone, kDosOk, 4, "w10 s2 r4 s50 w10"},
           {'w', 1, false, 2, Failure::kWrite, kDosWriteFault, 0, "w10"},
           {'w', 1, true, 2, Failure::kWrite, kDosOk, 0, "w10"},
           {'w', 2, true, 2, Failure::kWrite, kDosOk, 4, "w10 s2 r4 s50 w10"},
           {'s', 1, false, 2, Failure::kSeek, kDosSeekError, 0, "w10 s2"},
           {'s', 2, false, 2, Failure::kSeek, kDosSeekError, 4, "w10 s2 r4 s50"},
           {'r', 1, false, 2, Failure::kRead, kDosReadFault, 0, "w10 s2 r4"},
           {0, 0, false, -1, Failure::kSeek, kDosOk, 0, ""},
       }) {
    RecordingFiles files;
    files.failKind = c.failKind;
    files.failAt = c.failAt;
    files.shortWrite = c.shortWrite;
    FileSystem::Handle handle;
    ASSERT_EQ(files.Create("DATA.DAT", handle), kDosOk);
    WriteBehindFile file(files, 64, 64);
    file.Start(handle);
    std::string bytes = Pattern(10);
    file.WriteAt(0, bytes.data(), bytes.size());
    char back[4];
    size_t got = 0;
    if (c.readAt < 0) {
      EXPECT_FALSE(file.WriteAt(c.readAt, back, sizeof back));
    } else {
      got = file.ReadAt(c.readAt, back, sizeof back);
    }
    bool ok = file.WriteAt(50, bytes.data(), bytes.size()) && file.Flush();
    std::string what = c.log;
    EXPECT_EQ(ok, c.failure == Failure::kNone) << what;
    EXPECT_EQ(got, c.readBack) << what;
    EXPECT_EQ(file.Ok(), ok) << what;
    EXPECT_EQ(file.failure(), c.failure) << what;
    EXPECT_EQ(file.failureCode(), c.code) << what;
    EXPECT_EQ(files.log, c.log) << what;
    if (ok) continue;
    // Nothing more reaches the file.
    EXPECT_FALSE(file.WriteAt(60, bytes.data(), bytes.size())) << what;
    EXPECT_FALSE(file.Flush()) << what;
    EXPECT_EQ(file.ReadAt(0, back, sizeof back), 0u) << what;
    EXPECT_EQ(files.log, c.log) << what;
    // A new start forgets the failure.
    file.Start(handle);
    EXPECT_TRUE(file.WriteAt(0, bytes.data(), bytes.size()) && file.Flush()) << what;
    EXPECT_EQ(file.failure(), Failure::kNone) << what;
    files.Close(handle);
  }
}

// Random writes, rewrites, jumps back and beyond the end, and reads between,
// with the flush rules of the data files, of the streams, and of tiny blocks.
TEST(WriteBehindFile, LeavesTheBytesOfDirectWritesWhateverItsSizes) {
  std::mt19937 random(5);
  for (auto [flushSize, largestWrite] : std::vector<std::pair<size_t, size_t>>{
           {size_t{1} << 20, SIZE_MAX}, {32768, 32768}, {16, 5}}) {
    RecordingFiles files;
    FileSystem::Handle handle;
    ASSERT_EQ(files.Create("DATA.DAT", handle), kDosOk);
    WriteBehindFile file(files, flushSize, largestWrite);
    file.Start(handle);
    std::string model;
    for (int step = 0; step < 400; ++step) {
      std::string piece = Pattern(random() % 200 + (step % 50 == 0 ? 70000 : 0), step);
      auto offset = static_cast<int64_t>(random() % (model.size() + 50));
      if (step % 4 == 0) {
        std::string back(random() % 300, '?');
        auto at = static_cast<size_t>(random() % (model.size() + 10));
        size_t got = file.ReadAt(static_cast<int64_t>(at), back.data(), back.size());
        EXPECT_EQ(back.substr(0, got), model.substr(std::min(at, model.size()), back.size()));
      }
      ASSERT_TRUE(file.WriteAt(offset, piece.data(), piece.size()));
      WriteModel(model, offset, piece);
    }
    ASSERT_TRUE(file.Flush());
    files.Close(handle);
    EXPECT_EQ(files.memory.Contents("DATA.DAT"), model) << flushSize;
  }
}

}  // namespace
}  // namespace qv
