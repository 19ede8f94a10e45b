// A crash at every point of a registration, under both crash models
// (tests/support/crash_points.h): qv-res.cfg is its old or its new content,
// every other file is as it was, and a run after the crash ends as one
// without it.
#include "tests/support/crash_points.h"

#include <gtest/gtest.h>

#include "glossary/fixture/resource_fixture.h"
#include "registrar/qvenrol.h"

namespace qv::registrar {
namespace {

TEST(QvenrolCrashPoints, TheConfigurationIsOldOrNewAndARunAfterRepairsIt) {
  const std::string extra = resource_fixture::ResourceFileBuilder().Add(1, "page").Build();
  const std::string config = "; Trevic Resource Configuration File\r\nleague.res ; ship pages\r\n";
  for (bool existing : {false, true}) {
    testing::CrashRun run{.program = RunQvenrol,
                          .args = {"extra.res", "; more"},
                          .programPath = "/QV/QVENROL",
                          .before = {{"/QV/extra.res", extra}}};
    if (existing) run.before["/QV/qv-res.cfg"] = config;
    testing::ExpectOldOrNewAtEveryCrash(
        run, existing ? "qvenrol, qv-res.cfg replaced" : "qvenrol, qv-res.cfg created");
  }
}

}  // namespace
}  // namespace qv::registrar
