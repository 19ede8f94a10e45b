// The result file read from memory answers every seek and read as the file
// read piece by piece does, whatever part of it is cut.
#include "unpacker/result_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "unpacker/test_support.h"

namespace qv::unpacker {
namespace {

using testing::Pattern;

// What a reader answers to a fixed sequence of seeks and reads.
std::string Answers(const std::string& file, int64_t wholeFileLimit) {
  testing::MemoryRun disk;
  disk.files.AddFile("PLAYER1.RST", file);
  FileSystem::Handle handle;
  EXPECT_EQ(disk.files.Open("PLAYER1.RST", OpenAccess::kReadOnly, handle), 0);
  std::string answers;
  {
    UnpackStatus status;
    ResultReader reader(disk.run, status, handle, wholeFileLimit);
    std::mt19937 random(99);
    for (int step = 0; step < 200; ++step) {
      if (step % 3 == 0) reader.SeekTo(static_cast<int64_t>(random() % 1200) - 100);
      std::string buffer(random() % 300, '\xEE');
      size_t done = step % 2 == 0
                        ? reader.ReadSome(buffer.data(), buffer.size())
                        : (reader.ReadExactly(buffer.data(), buffer.size()) ? buffer.size() : 0);
      answers += std::to_string(done) + (status.Faulty() ? "!" : ".");
      answers += buffer.substr(0, done);
    }
  }
  disk.files.Close(handle);
  return answers;
}

TEST(ResultReader, InMemoryAnswersAsPieceByPieceForEveryCut) {
  std::string file = Pattern(1000);
  for (size_t size = 0; size <= file.size(); size += 37) {
    std::string cut = file.substr(0, size);
    EXPECT_EQ(Answers(cut, ResultReader::kWholeFileLimit), Answers(cut, -1)) << size;
  }
}

}  // namespace
}  // namespace qv::unpacker
