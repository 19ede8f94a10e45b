// A program over HostMain that writes back what the host gave it: the command
// tail, the parameters, the lines of standard input and its own path, with
// code page 437 characters and DOS line ends, then ends with exit code 3.
#include <string>

#include "platform/process.h"

namespace {

int Probe(qv::Host& host) {
  host.console.Write("\xFE tail \xAE" + host.CommandTail() + "\xAF\r\n");
  for (const std::string& parameter : host.args) host.console.Write("[" + parameter + "]\r\n");
  std::string line;
  while (host.console.ReadLine(line)) host.console.Write("read [" + line + "]\r\n");
  host.console.Write(host.programPath + "\r\n");
  return 3;
}

}  // namespace

int main(int argc, char** argv) { return qv::HostMain(argc, argv, Probe); }
