// A program over HostMain that starts a replacement of the file named by its
// parameter, writes part of it and then waits to be interrupted, for the
// tests of what an interrupt leaves behind.
#include <unistd.h>

#include "platform/file_system.h"
#include "platform/process.h"

namespace {

int Probe(qv::Host& host) {
  if (host.args.empty()) return 2;
  qv::FileReplacement replacement(host.files, host.args[0]);
  if (replacement.error() != qv::kDosOk || replacement.Write("partial", 7) != qv::kDosOk) return 1;
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) { return qv::HostMain(argc, argv, Probe); }
