// The suite as a release: its version and licence, and the two parameters
// that every program answers beside its DOS ones. "--help" and "--version"
// count only as the sole parameter, spelt exactly so, and are looked at before
// anything else, so that no parameter the DOS programs took changes meaning.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace qv {

// A program's usage screen as its own help parameter shows it, banner
// included.
using UsageText = std::string (*)();

// The lines "--version" shows, without their ends: "NAME (QV utilities)
// VERSION" and the licence.
std::array<std::string, 2> VersionLines(std::string_view programName);

// Called first by every program's run. For "--help" alone, the usage screen
// is written; for "--version" alone, the line "NAME (QV utilities) VERSION"
// and the licence line. Either ends the run with exit code 0. Any other
// parameters return at once, untouched.
void AnswerReleaseParameters(Host& host, std::string_view programName, UsageText usage);

}  // namespace qv
