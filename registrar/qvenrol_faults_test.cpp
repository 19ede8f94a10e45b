// Every disk-changing operation of a registration fails in turn, once or from
// then on: qv-res.cfg is its old or its new content, so no registration is
// ever lost; a configuration that is not new is reported; a one-time fault
// leaves no temporary file behind.
#include <gtest/gtest.h>

#include <optional>

#include "glossary/fixture/resource_fixture.h"
#include "platform/faulty_file_system.h"
#include "platform/memory_file_system.h"
#include "registrar/qvenrol.h"
#include "tests/support/test_support.h"

namespace qv {
namespace {

using Mode = FaultyFileSystem::Mode;

constexpr char kConfig[] = "/QV/qv-res.cfg";

void SetUpTrevicDirectory(MemoryFileSystem& disk, const std::optional<std::string>& config) {
  disk.AddDirectory("/QV");
  disk.AddFile("/QV/extra.res", resource_fixture::ResourceFileBuilder().Add(1, "page").Build());
  if (config) disk.AddFile(kConfig, *config);
}

int RunIn(testing::InProcessHost& run) {
  run.host.programPath = "/QV/QVENROL";
  return run.Run(RunQvenrol);
}

TEST(QvenrolFaultSweep, TheConfigurationIsOldOrNew) {
  const std::optional<std::string> configs[] = {
      std::nullopt,
      "; Trevic Resource Configuration File\r\nleague.res ; ship pages\r\nmaps.res\r\n"};
  for (const auto& oldConfig : configs) {
    std::optional<std::string> newConfig;
    {
      MemoryFileSystem disk;
      SetUpTrevicDirectory(disk, oldConfig);
      testing::InProcessHost run({"extra.res", "; more"}, "", &disk);
      ASSERT_EQ(RunIn(run), 0) << run.Output();
      newConfig = disk.Contents(kConfig);
      ASSERT_NE(newConfig, oldConfig);
    }
    for (Mode mode : {Mode::kOnce, Mode::kFromThenOn}) {
      for (uint64_t k = 1;; ++k) {
        MemoryFileSystem disk;
        SetUpTrevicDirectory(disk, oldConfig);
        FaultyFileSystem files(disk);
        files.FailAt(k, mode);
        testing::InProcessHost run({"extra.res", "; more"}, "", &files);
        int exitCode = RunIn(run);
        SCOPED_TRACE("k=" + std::to_string(k) + (mode == Mode::kOnce ? " once" : " from then on"));
        auto now = disk.Contents(kConfig);
        EXPECT_TRUE(now == oldConfig || now == newConfig) << now.value_or("<missing>");
        if (now != newConfig) {
          EXPECT_EQ(exitCode, 1);
          EXPECT_NE(run.Output().find("ERROR: "), std::string::npos) << run.Output();
        }
        if (mode == Mode::kOnce) {
          for (const auto& [name, bytes] : disk.Files()) {
            EXPECT_FALSE(name.ends_with(".QVNEW")) << name << " left behind";
          }
        }
        if (files.Failures() == 0) break;
      }
    }
  }
}

}  // namespace
}  // namespace qv
