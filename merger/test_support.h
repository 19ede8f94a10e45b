// Support for the merger's end-to-end tests: running qvfuse on a game
// directory and spelling out the console lines it writes.
#pragma once

#include <string>
#include <vector>

#include "common/buffered_streams.h"
#include "merger/fixture/chart_builder.h"
#include "tests/support/test_support.h"

namespace qv::testing {

// The console shows CP437 as UTF-8 and CR LF as LF.
inline const std::string kBulletShown = "\xE2\x96\xA0 ";
inline const std::string kBannerShown = "QVFUSE v0.72 - Trevic starcharts file merger\n\n";

inline RunResult RunQvfuse(const TempDir& dir, const std::vector<std::string>& args,
                           const std::string& input = "") {
  return RunExecutable(ProgramPath("qvfuse"), args, dir.path(), input);
}

inline std::string Bullet(const std::string& line) { return kBulletShown + line + "\n"; }
inline std::string Fatal(const std::string& message) { return "\rQVFUSE: " + message + "\n"; }
inline std::string Warned(const std::string& message) {
  return "\rQVFUSE: warning: " + message + "\n";
}

// The storage line and one "loaded" line per file, for a run with XMS.
inline std::string LoadedLines(const std::string& prefix, const std::vector<int>& races) {
  std::string lines = Bullet("Using XMS.");
  for (int race : races) {
    lines += "  - loaded " + prefix + "chart" + std::to_string(race) + ".qv into XMS\n";
  }
  return lines;
}

// The storage line and one "opened" line per file, for a run with option M.
inline std::string OpenedLines(const std::string& prefix, const std::vector<int>& races) {
  std::string lines = Bullet("Using DOS files.");
  for (int race : races) lines += "  - opened " + prefix + "chart" + std::to_string(race) + ".qv\n";
  return lines;
}

// The whole console of a merge without verbose that ends well.
inline std::string MergeConsole(const std::string& prefix, const std::vector<int>& races) {
  std::string used = "Using races";
  for (int race : races) used += " " + std::to_string(race);
  return kBannerShown + Bullet(used) + LoadedLines(prefix, races) + Bullet("Pass 1") +
         Bullet("Pass 2") + Bullet("Done.");
}

// A starcharts file that passes through every buffer of a run: larger than
// the whole read-ahead, than the copy buffer that loads it into extended
// memory or spreads it, and than the write-behind buffer of chart.qv.
inline std::string LargeChart(int race) {
  std::string chart = chart_fixture::SampleChart(race).Build();
  EXPECT_GT(chart.size(), ReadAheadStream::kBlockCount * ReadAheadStream::kBlockSize);
  EXPECT_GT(chart.size(), static_cast<size_t>(Stream::kLargestCopyBuffer));
  EXPECT_GT(chart.size(), WriteBehindStream::kBlockSize);
  return chart;
}

inline void WriteChart(const TempDir& dir, const std::string& name,
                       const chart_fixture::ChartBuilder& chart) {
  WriteFile(dir / name, chart.Build());
}

inline std::string ReadOrEmpty(const std::string& path) {
  auto bytes = ReadFile(path);
  return bytes ? *bytes : std::string("<absent>");
}

}  // namespace qv::testing
