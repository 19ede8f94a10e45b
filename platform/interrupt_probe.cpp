// A program over HostMain that shows a line and a line still open, starts a
// replacement of the file named by its parameter, writes part of it, and then
// waits to be interrupted, for the tests of what an interrupt leaves behind.
// Two more parameters, a count N and a stem, first make N replacements of the
// files stem0 to stemN-1, which end in turn committed, abandoned, and
// abandoned after their temporary file vanished (so that removing it fails).
#include <unistd.h>

#include <string>

#include "platform/file_system.h"
#include "platform/process.h"

namespace {

void ReplaceAndEnd(qv::FileSystem& files, const std::string& name, int i) {
  qv::FileReplacement replacement(files, name);
  std::string content = "replacement " + std::to_string(i);
  replacement.Write(content.data(), content.size());
  if (i % 3 == 0) {
    replacement.Commit();
    return;
  }
  if (i % 3 == 2) unlink(qv::TemporaryNameFor(name).c_str());
  replacement.Abandon();
}

int Probe(qv::Host& host) {
  if (host.args.empty()) return 2;
  const std::string& name = host.args[0];
  if (host.args.size() == 3) {
    int earlier = std::stoi(host.args[1]);
    for (int i = 0; i < earlier; ++i) {
      ReplaceAndEnd(host.files, host.args[2] + std::to_string(i), i);
    }
  }
  host.console.WriteLine("replacing " + name);
  host.console.Write("waiting");
  qv::FileReplacement replacement(host.files, name);
  if (replacement.error() != qv::kDosOk || replacement.Write("partial", 7) != qv::kDosOk) return 1;
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) { return qv::HostMain(argc, argv, "interrupt_probe", Probe); }
