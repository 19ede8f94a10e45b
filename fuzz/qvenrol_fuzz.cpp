// Fuzz target: a configuration file, a resource file and a command tail,
// registered in an in-memory Trevic directory.
#include "fuzz/fuzz_host.h"
#include "registrar/qvenrol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = qv::fuzz::SplitInput(data, size, 3);
  qv::fuzz::MemoryHost run({parts[2]});
  if (!parts[0].empty()) run.files.AddFile("/QV/qv-res.cfg", parts[0]);
  run.files.AddFile("/QV/extra.res", parts[1]);
  run.Run(qv::RunQvenrol);
  return 0;
}
