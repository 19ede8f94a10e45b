// Fuzz target: QV.RES and one additional resource file registered in
// qv-res.cfg, with a menu answer, converted in an in-memory directory.
#include "fuzz/fuzz_host.h"
#include "glossary/qvtopics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = qv::fuzz::SplitInput(data, size, 3);
  qv::fuzz::MemoryHost run({}, parts[2]);
  run.files.AddFile("QV.RES", parts[0]);
  run.files.AddFile("EXTRA.RES", parts[1]);
  run.files.AddFile("qv-res.cfg", "extra.res\r\n");
  run.Run(qv::RunQvtopics);
  return 0;
}
