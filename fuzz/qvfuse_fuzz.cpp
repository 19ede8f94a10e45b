// Fuzz target: two or three starcharts files merged in an in-memory game
// directory; the first input byte chooses the options.
#include "fuzz/fuzz_host.h"
#include "merger/qvfuse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> args = {"GAME"};
  if (data[0] & 1) args.emplace_back("/m");
  if (data[0] & 2) args.emplace_back("/v");
  if (data[0] & 4) args.emplace_back("2");
  auto charts = qv::fuzz::SplitInput(data + 1, size - 1, 3);
  qv::fuzz::MemoryHost run(args);
  for (size_t i = 0; i < charts.size(); ++i) {
    if (i < 2 || !charts[i].empty()) {
      run.files.AddFile("GAME/chart" + std::to_string(i + 1) + ".qv", charts[i]);
    }
  }
  run.Run(qv::RunQvfuse);
  return 0;
}
