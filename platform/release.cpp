/*
 * Matches the sole parameter byte for byte and answers through Halt, which throws, so a caller
 * that gets control back carries on with its normal run.
 */
#include "platform/release.h"

#include <string>

namespace qv {

void AnswerReleaseParameters(Host& host, std::string_view programName, UsageText usage) {
  if (host.args.size() != 1) return;
  const std::string& parameter = host.args[0];
  if (parameter == "--help") Halt(0, usage());
  if (parameter == "--version") {
    Halt(0, std::string(programName) +
                " (QV utilities) " QV_SUITE_VERSION
                "\r\n"
                "Copyright (c) 2026 QV utilities developers; MIT License, no warranty.\r\n");
  }
}

}  // namespace qv
