// A crash at every point of a run that writes a glossary over an older one,
// under both crash models (tests/support/crash_points.h): the glossary is its
// old or its new content, every other file is as it was, and a run after the
// crash ends as one without it.
#include "tests/support/crash_points.h"

#include <gtest/gtest.h>

#include "glossary/fixture/resource_fixture.h"
#include "glossary/qvtopics.h"

namespace qv::glossary {
namespace {

TEST(QvtopicsCrashPoints, TheGlossaryIsOldOrNewAndARunAfterRepairsIt) {
  const testing::CrashRun run{.program = RunQvtopics,
                              .input = "b\n",
                              .before = {{"QV.RES", resource_fixture::SampleHelpFile()},
                                         {"EXTRA.RES", resource_fixture::SampleExtraFile()},
                                         {"qv-res.cfg", "extra.res\r\n"},
                                         {"RULES.TXT", "the glossary of an earlier run\r\n"}}};
  ASSERT_NE(testing::FilesAfter(run).at("RULES.TXT"), run.before.at("RULES.TXT"));
  testing::ExpectOldOrNewAtEveryCrash(run, "qvtopics");
}

}  // namespace
}  // namespace qv::glossary
