// HostMain as a real process sees it: parameters, command tail, standard
// input lines, the console's bytes on a pipe, the exit code and the program's
// own path.
#include "platform/process.h"

#include "tests/support/test_support.h"

namespace qv {
namespace {

using testing::SameBytes;

// The output of the probe without its last line, which is the program's own
// path; `path` gets that line.
std::string WithoutPath(const std::string& output, std::string& path) {
  size_t end = output.size() >= 1 && output.back() == '\n' ? output.size() - 1 : output.size();
  size_t start = output.rfind('\n', end == 0 ? 0 : end - 1);
  start = start == std::string::npos ? 0 : start + 1;
  path = output.substr(start, end - start);
  return output.substr(0, start);
}

TEST(HostMain, PassesParametersAndInputAndShowsTheConsoleBytes) {
  testing::TempDir dir;
  auto result = testing::RunExecutable(QV_HOST_PROBE, {"a;b", "/d", "3"}, dir.path(),
                                       "first\r\nsecond\n\nlast");
  EXPECT_EQ(result.exitCode, 3);
  std::string path;
  EXPECT_TRUE(
      SameBytes("\u25A0 tail \u00ABa;b /d 3\u00BB\n[a;b]\n[/d]\n[3]\n"
                "read [first]\nread [second]\nread []\nread [last]\n",
                WithoutPath(result.output, path)));
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(testing::FileExistsOnDisk(path)) << path;
  EXPECT_EQ(testing::ReadFile(path), testing::ReadFile(QV_HOST_PROBE));
}

TEST(HostMain, ShowsAnEmptyTailWithoutParameters) {
  testing::TempDir dir;
  auto result = testing::RunExecutable(QV_HOST_PROBE, {}, dir.path());
  EXPECT_EQ(result.exitCode, 3);
  std::string path;
  EXPECT_TRUE(SameBytes("\u25A0 tail \u00AB\u00BB\n", WithoutPath(result.output, path)));
}

// Parameters with blanks and quotes arrive whole, and the tail is what a
// POSIX shell would give for them.
TEST(HostMain, KeepsBlanksAndQuotesOfParameters) {
  testing::TempDir dir;
  auto result = testing::RunExecutable(
      QV_HOST_PROBE, {"  x.res", ";", "my  \\comment ", "say \"hi\"", "", "a b\\"}, dir.path());
  std::string path;
  EXPECT_TRUE(
      SameBytes("\u25A0 tail \u00AB  x.res ; my  \\comment  say \"hi\"  a b\\\u00BB\n"
                "[  x.res]\n[;]\n[my  \\comment ]\n[say \"hi\"]\n[]\n[a b\\]\n",
                WithoutPath(result.output, path)));
}

}  // namespace
}  // namespace qv
