// A failed comparison of two texts says where they part: the byte, and for a
// text of lines the first differing line with its neighbours.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace qv::testing {
namespace {

TEST(SameBytes, ShowsTheFirstDifferingLineWithItsNeighbours) {
  std::string expected = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\n";
  std::string actual = "one\r\ntwo\r\nthree\r\nFOUR\r\nfive\r\nsix\r\nseven\r\n";
  ::testing::AssertionResult result = SameBytes(expected, actual);
  ASSERT_FALSE(result);
  EXPECT_EQ(
      std::string(result.message()),
      "first difference at byte 17 (expected 41 bytes, got 41)\n"
      "  expected: \"one\\x0D\\x0Atwo\\x0D\\x0Athree\\x0D\\x0Afour\\x0D\\x0Afive\\x0D\\x0Asix\\x0D"
      "\\x0Aseven\\x0D\\x0A\"\n"
      "  actual:   \"one\\x0D\\x0Atwo\\x0D\\x0Athree\\x0D\\x0AFOUR\\x0D\\x0Afive\\x0D\\x0Asix\\x0D"
      "\\x0Aseven\\x0D\\x0A\"\n"
      "  first differing line 4; expected:\n"
      "    2: \"two\\x0D\\x0A\"\n    3: \"three\\x0D\\x0A\"\n    4: \"four\\x0D\\x0A\"\n"
      "    5: \"five\\x0D\\x0A\"\n    6: \"six\\x0D\\x0A\"\n"
      "  actual:\n"
      "    2: \"two\\x0D\\x0A\"\n    3: \"three\\x0D\\x0A\"\n    4: \"FOUR\\x0D\\x0A\"\n"
      "    5: \"five\\x0D\\x0A\"\n    6: \"six\\x0D\\x0A\"\n");
}

// Without a line end the message stops after the two dumps and has no newline at its end. The
// shared "ab" puts the difference at byte 2, counted from 0.
TEST(SameBytes, ShowsNoLinesForBytesWithoutLineEnds) {
  ::testing::AssertionResult result = SameBytes(std::string("ab\x01"), std::string("ab\x02"));
  ASSERT_FALSE(result);
  EXPECT_EQ(std::string(result.message()),
            "first difference at byte 2 (expected 3 bytes, got 3)\n"
            "  expected: \"ab\\x01\"\n  actual:   \"ab\\x02\"");
}

}  // namespace
}  // namespace qv::testing
