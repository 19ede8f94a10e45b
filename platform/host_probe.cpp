// A program over HostMain that writes back what the host gave it: the command
// tail, the parameters, the lines of standard input and its own path, with
// code page 437 characters and DOS line ends, then ends with exit code 3.
#include <string>

#include "platform/process.h"

namespace {

int Probe(qv::Host& host) {
  host.console.WriteLine("\xFE tail \xAE" + host.CommandTail() + "\xAF");
  for (const std::string& parameter : host.args) host.console.WriteLine("[" + parameter + "]");
  std::string line;
  while (host.console.ReadLine(line)) host.console.WriteLine("read [" + line + "]");
  host.console.WriteLine(host.programPath);
  return 3;
}

}  // namespace

int main(int argc, char** argv) { return qv::HostMain(argc, argv, "host_probe", Probe); }
