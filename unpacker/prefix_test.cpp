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
  testing::PrefixSweep sweep{
      .program = RunQvsplit,
      .args = {"/t", "/d"},
      .setUp = [](MemoryFileSystem& disk,
                  std::string_view prefix) { disk.AddFile("PLAYER1.RST", prefix); },
  };
  for (const ResultContents& contents : {SampleResult(false), winplan}) {
    std::string bytes = Build(contents).bytes;
    testing::SweepPrefixes(sweep, bytes, [&](const testing::PrefixRun& run, MemoryFileSystem&) {
      ASSERT_TRUE(endings.count(run.lastLine));
      EXPECT_EQ(run.exitCode, run.lastLine.starts_with("ERROR") ? 1 : 0);
      if (run.size == bytes.size()) {
        EXPECT_EQ(run.lastLine, "1 RST file unpacked.");
      }
    });
  }
}

}  // namespace
}  // namespace qv::unpacker
