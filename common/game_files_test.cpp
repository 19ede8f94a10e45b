// The one naming rule of per-player files, as QVSPLIT, QVFUSE and QVCLEAN
// build their names with it.
#include "common/game_files.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PlayerFileName, PutsTheNumberInDecimalDirectlyInFrontOfTheDot) {
  struct Case {
    std::string_view name;
    int player;
    std::string expected;
  };
  const Case cases[] = {
      {"BDATA.DAT", 3, "BDATA3.DAT"},   {"SHIP.DAT", 11, "SHIP11.DAT"},
      {"MESS35.DAT", 3, "MESS353.DAT"}, {"chart.qv", 10, "chart10.qv"},
      {"VPA.DB", 1, "VPA1.DB"},         {"NOTES", 4, "NOTES4"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayerFileName(c.name, c.player), c.expected);
  EXPECT_EQ(PlayerFileName("PLAYER", 11, ".RST"), "PLAYER11.RST");
}

}  // namespace
}  // namespace qv
