// Every prefix of a valid result file, plain and Winplan: the run ends with
// one of the program's own messages (or its success), its exit code, and all
// memory given back; never a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <set>

#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"
#include "unpacker/fixture/result_file_builder.h"
#include "unpacker/qvsplit.h"

namespace qv::unpacker {
namespace {

// The last line the console shows.
std::string LastLine(std::string output) {
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output.substr(output.rfind('\n') + 1);
}

TEST(QvsplitPrefixes, EveryPrefixEndsWithTheProgramsOwnMessage) {
  using namespace result_fixture;
  ResultContents winplan = SampleResult(true);
  winplan.ufos = {Ufo(7), Ufo(8)};
  winplan.targetSignature = "1120";
  winplan.additionalTargets = {Target(600, "Far away")};
  const std::set<std::string> endings = {
      "1 RST file unpacked.",
      "FATAL: Error in RST file.",
      "ERROR: Error unpacking Windows part of RST file.",
  };
  for (const ResultContents& contents : {SampleResult(false), winplan}) {
    std::string bytes = Build(contents).bytes;
    for (size_t size = 0; size <= bytes.size(); ++size) {
      MemoryFileSystem disk;
      disk.AddFile("PLAYER1.RST", std::string_view(bytes).substr(0, size));
      testing::InProcessHost run({"/t", "/d"}, "", &disk);
      int exitCode = run.Run(RunQvsplit);
      std::string last = LastLine(run.Output());
      ASSERT_TRUE(endings.count(last)) << size << " bytes: " << run.Output();
      EXPECT_EQ(exitCode, last.starts_with("ERROR") ? 1 : 0) << size << " bytes";
      EXPECT_EQ(run.heap.Used(), 0) << size << " bytes";
      if (size == bytes.size()) {
        EXPECT_EQ(last, "1 RST file unpacked.");
      }
    }
  }
}

}  // namespace
}  // namespace qv::unpacker
