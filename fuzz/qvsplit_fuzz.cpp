// Fuzz target: one result file, unpacked with options chosen by the first
// input byte, in an in-memory game directory.
#include "fuzz/fuzz_host.h"
#include "unpacker/qvsplit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> args = {"1"};
  const char* options[] = {"/w", "/t", "/f", "/a", "/x", "/d"};
  for (int bit = 0; bit < 6; ++bit) {
    if ((data[0] >> bit) & 1) args.emplace_back(options[bit]);
  }
  qv::fuzz::MemoryHost run(args);
  run.files.AddFile("PLAYER1.RST", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  run.Run(qv::RunQvsplit);
  return 0;
}
