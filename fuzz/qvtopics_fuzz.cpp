// Fuzz target: QV.RES and an additional resource file listed in qv-res.cfg,
// with a menu answer, converted in an in-memory directory.
// Input: the limits byte, the configuration byte, then QV.RES, the additional
// file and the answer joined by the part separator.
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "fuzz/mutators.h"
#include "glossary/qvtopics.h"

namespace {

constexpr size_t kControlBytes = 2;
constexpr size_t kParts = 3;

// The ways qv-res.cfg can list the additional file.
constexpr const char* kConfigurations[] = {
    "extra.res\r\n",
    nullptr,
    "missing.res\r\nextra.res\r\n",
    "; list\r\n  EXTRA.RES ; x\r\n\x1Aqv.res",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::fuzz::FuzzHost host;
  qv::fuzz::FinishAtEnd finish{host};
  if (size < kControlBytes) return 0;
  auto parts = qv::fuzz::SplitInput(data + kControlBytes, size - kControlBytes, kParts);
  auto& files = host.Start(qv::fuzz::RunLimits::FromByte(data[0], size), parts[2]);
  files.AddFile("QV.RES", parts[0]);
  files.AddFile("EXTRA.RES", parts[1]);
  if (const char* configuration = kConfigurations[data[1] & 3]) {
    files.AddFile("qv-res.cfg", configuration);
  }
  host.SetCheckTemporaries(false);  // the glossary may have any name; nothing is replaced
  std::vector<std::string> args;
  if (data[1] == 0xFC) args = {"--help"};
  if (data[1] == 0xF8) args = {"--version"};
  host.Run(qv::RunQvtopics, args, {0, qv::kRunTimeHeapOverflow}, "");
  // The glossary may replace any file by its name but those it is made from.
  // EXTRA.RES is one only if qv-res.cfg lists it and the program opened it: a
  // read of qv-res.cfg that fails keeps the files it lists unknown.
  bool extra = kConfigurations[data[1] & 3] != nullptr && !host.NeverOpened("EXTRA.RES");
  for (const char* name : {"QV.RES", "qv-res.cfg", "EXTRA.RES"}) {
    if (std::string_view(name) == "EXTRA.RES" && !extra) continue;
    qv::fuzz::Check(host.FileAfter(name) == host.FileBefore(name),
                    "the resource and configuration files are left as they were");
  }
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  return qv::fuzz::MutateInput(data, size, maxSize, seed, kControlBytes, kParts,
                               [](size_t part, std::string& bytes, size_t room, auto& random) {
                                 if (part < 2) {
                                   qv::fuzz::MutateResourceFile(bytes, room, random);
                                 } else {
                                   qv::fuzz::MutateBytes(bytes, std::min<size_t>(room, 64));
                                 }
                               });
}
