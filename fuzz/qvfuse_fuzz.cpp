// Fuzz target: up to three starcharts files and an old chart.qv merged (or
// spread) in an in-memory game directory, with options drawn from QVFUSE's
// own option letters, a race list, or the dialogue.
// Input: the options byte, the limits byte, the races byte, then chart1.qv,
// chart2.qv, chart3.qv and chart.qv joined by the part separator.
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "fuzz/mutators.h"
#include "merger/chart_format.h"
#include "merger/command_line.h"
#include "merger/qvfuse.h"

namespace {

using qv::fuzz::Check;
using qv::fuzz::InGame;

constexpr size_t kControlBytes = 3;
constexpr size_t kParts = 4;

// What the merger writes, read with its own reader: the magic, the header,
// both name lists as the header counts them, the first record right behind
// them, then records that end exactly at the end of the file.
bool WellFormedChart(qv::FileSystem& files, const std::string& name) {
  using namespace qv::merger;
  OpenedChart chart = OpenChartFile(files, qv::Text(name));
  if (!chart.result.Ok()) return false;
  qv::Stream& stream = *chart.stream;
  ChartHeader header;
  if (!ReadHeader(stream, header).Ok() || header.planetNames < 0 || header.shipNames < 0) {
    return false;
  }
  for (int16_t count : {header.planetNames, header.shipNames}) {
    for (int16_t i = 0; i < count; ++i) stream.ReadString();
  }
  int32_t first = stream.GetPos();
  if (stream.Status != qv::kStreamOk || header.firstRecord != first) return false;
  bool framed = true;
  WalkResult walk = WalkRecords(stream, first, chart.size,
                                [&](int16_t, int32_t size, int32_t body, std::span<const uint8_t>) {
                                  framed = size >= 0 && chart.size - body >= size;
                                  return framed;
                                });
  // A walk that finds no record behind the last one ends at the file's end.
  return framed && walk.end != WalkEnd::kStopped && walk.position == chart.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::fuzz::FuzzHost host;
  qv::fuzz::FinishAtEnd finish{host};
  if (size < kControlBytes) return 0;
  static const std::string letters = qv::merger::OptionLetters();
  std::vector<std::string> args = qv::fuzz::OptionParameters(letters, data[0], '/');
  if ((data[0] & 0x18) == 0x18) args = {"/?"};
  if (data[0] == 0x7E) args = {"--help"};
  if (data[0] == 0x7D) args = {"--version"};
  // The race list: up to three of the races 1, 2, 3 and 5 (which has no file).
  static constexpr int kRaces[] = {1, 2, 3, 5};
  std::vector<std::string> races;
  for (int i = 0; i < (data[2] & 3); ++i) {
    races.push_back(std::to_string(kRaces[(data[2] >> (2 + 2 * i)) & 3]));
  }
  std::string answers;
  if (data[0] & 0x80) {
    // The dialogue: no parameters, the answers on the console.
    args.clear();
    answers = std::string(qv::fuzz::kGameDirectory) + "\n";
    for (const std::string& race : races) answers += race + " ";
    answers += (data[0] & 0x40) ? "\n" : "x\n1\n";
  } else {
    if (data[0] != 0x7E && data[0] != 0x7D) {
      args.insert(args.end(), races.begin(), races.end());
      args.emplace_back(qv::fuzz::kGameDirectory);
    }
  }
  auto parts = qv::fuzz::SplitInput(data + kControlBytes, size - kControlBytes, kParts);
  auto& files = host.Start(qv::fuzz::RunLimits::FromByte(data[1], size), answers);
  for (size_t i = 0; i < 3; ++i) {
    if (i < 2 || !parts[i].empty()) {
      files.AddFile(InGame("chart" + std::to_string(i + 1) + ".qv"), parts[i]);
    }
  }
  if (!parts[3].empty()) files.AddFile(InGame("chart.qv"), parts[3]);
  int code = host.Run(qv::RunQvfuse, args, {0, 1, qv::kRunTimeHeapOverflow});
  auto merged = host.files().Contents(InGame("chart.qv"));
  auto old = host.FileBefore(InGame("chart.qv"));
  if (merged != old) {
    Check(code == 0, "chart.qv is replaced only by a completed run");
    Check(merged && WellFormedChart(host.files(), InGame("chart.qv")),
          "a new chart.qv is a well-formed starcharts file");
  }
  for (int race = 1; race <= 3; ++race) {
    std::string name = InGame("chart" + std::to_string(race) + ".qv");
    auto now = host.files().Contents(name);
    if (now != host.FileBefore(name)) {
      Check(now && now == old, "a spread starcharts file is a copy of chart.qv");
    }
  }
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  return qv::fuzz::MutateInput(data, size, maxSize, seed, kControlBytes, kParts,
                               [](size_t, std::string& bytes, size_t room, auto& random) {
                                 qv::fuzz::MutateChartFile(bytes, room, random);
                               });
}
