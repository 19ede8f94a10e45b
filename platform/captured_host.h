// A host whose console lives in memory, over a file system the caller gives:
// for running a whole program in-process, as tests and fuzz targets do.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"

namespace qv {

class CapturedHost {
 public:
  CapturedHost(FileSystem& files, std::vector<std::string> args, const std::string& input)
      : in_(input),
        console_(in_, out_),
        host{files, heap, xms, console_, std::move(args), "", {}} {}
  CapturedHost(const CapturedHost&) = delete;
  CapturedHost& operator=(const CapturedHost&) = delete;

  int Run(RunFunction run) { return RunProgram(host, run); }
  // What the run wrote to the console, as the console shows it.
  std::string Output() const { return out_.str(); }

  Heap heap;
  XmsDriver xms;

 private:
  std::istringstream in_;
  std::ostringstream out_;
  Console console_;

 public:
  Host host;
};

}  // namespace qv
