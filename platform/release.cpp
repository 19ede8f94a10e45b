#include "platform/release.h"

#include <string>

namespace qv {

void AnswerReleaseParameters(Host& host, std::string_view programName, UsageWriter usage) {
  if (host.args.size() != 1) return;
  const std::string& parameter = host.args[0];
  if (parameter == "--help") {
    usage(host);
    Halt(0);
  }
  if (parameter == "--version") {
    host.console.Write(std::string(programName) +
                       " (QV utilities) " QV_SUITE_VERSION
                       "\r\n"
                       "Copyright (c) 2026 QV utilities developers; MIT License, no warranty.\r\n");
    Halt(0);
  }
}

}  // namespace qv
