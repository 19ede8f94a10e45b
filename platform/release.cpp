/*
 * Hands Halt exit code 0 with the usage screen or the joined version lines; usage() is called only
 * once --help has matched.
 */
#include "platform/release.h"

#include <string>

namespace qv {

std::array<std::string, 2> VersionLines(std::string_view programName) {
  return {std::string(programName) + " (QV utilities) " QV_SUITE_VERSION,
          "Copyright (c) 2026 QV utilities developers; MIT License, no warranty."};
}

void AnswerReleaseParameters(Host& host, std::string_view programName, UsageText usage) {
  // With two parameters, such as --help x, neither is looked at.
  if (host.args.size() != 1) return;
  const std::string& parameter = host.args[0];
  if (parameter == "--help") Halt(0, usage());
  if (parameter == "--version") {
    std::string text;
    for (const std::string& line : VersionLines(programName)) text += line + "\r\n";
    Halt(0, text);
  }
}

}  // namespace qv
