// Fuzz target: a configuration file, a resource file and a command tail,
// registered in an in-memory Trevic directory.
// Input: the limits byte, then qv-res.cfg, the resource file and the command
// tail joined by the part separator.
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "fuzz/mutators.h"
#include "registrar/qvenrol.h"

namespace {

using qv::fuzz::Check;

constexpr size_t kControlBytes = 1;
constexpr size_t kParts = 3;
constexpr std::string_view kDirectory = "QV";
constexpr std::string_view kConfiguration = "QV/qv-res.cfg";

// The lines of a configuration file as a rewrite gives them back: at most 100,
// each cut to 255 characters and ended with CR LF, nothing after a 0x1A.
std::string RewrittenLines(const std::string& file) {
  std::string lines, line;
  int count = 0;
  size_t i = 0;
  bool open = false;
  for (; i < file.size() && file[i] != '\x1A' && count < 100; ++i) {
    open = true;
    if (file[i] == '\r') {
      lines += line.substr(0, 255) + "\r\n";
      line.clear();
      ++count;
      open = false;
      if (i + 1 < file.size() && file[i + 1] == '\n') ++i;
    } else {
      line += file[i];
    }
  }
  if (open && count < 100) lines += line.substr(0, 255) + "\r\n";
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::fuzz::FuzzHost host;
  qv::fuzz::FinishAtEnd finish{host};
  if (size < kControlBytes) return 0;
  auto parts = qv::fuzz::SplitInput(data + kControlBytes, size - kControlBytes, kParts);
  auto& files = host.Start(qv::fuzz::RunLimits::FromByte(data[0], size));
  if (!parts[0].empty()) files.AddFile(kConfiguration, parts[0]);
  files.AddFile("QV/extra.res", parts[1]);
  int code = host.Run(qv::RunQvenrol, {parts[2]}, {0, 1, 2, qv::kRunTimeHeapOverflow}, kDirectory,
                      "QV/QVENROL");
  auto old = host.FileBefore(kConfiguration);
  auto now = host.files().Contents(kConfiguration);
  const auto& after = host.After();
  for (const auto& [name, content] : host.Before()) {
    if (name != kConfiguration) {
      Check(after.count(name) == 1 && after.at(name) == content, "only qv-res.cfg is written");
    }
  }
  if (now == old) return 0;
  // A changed file: the old lines as a rewrite gives them back (or the
  // heading of a new file), then at most one new line.
  Check(code == 0 && now.has_value(), "qv-res.cfg changes only when a file is registered");
  std::string kept = old ? RewrittenLines(*old) : "; Trevic Resource Configuration File\r\n";
  Check(now->compare(0, kept.size(), kept) == 0, "qv-res.cfg keeps its lines");
  std::string added = now->substr(std::min(kept.size(), now->size()));
  Check(added.empty() || (added.size() >= 2 && added.find("\r\n") == added.size() - 2),
        "qv-res.cfg gains at most one line");
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  return qv::fuzz::MutateInput(data, size, maxSize, seed, kControlBytes, kParts,
                               [](size_t part, std::string& bytes, size_t room, auto& random) {
                                 if (part == 1) {
                                   qv::fuzz::MutateResourceFile(bytes, room, random);
                                 } else {
                                   qv::fuzz::MutateBytes(bytes, std::min<size_t>(room, 2000));
                                 }
                               });
}
