// Shared pieces of the end-to-end tests of qvclean: running it in a game
// directory and the texts every run begins with.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "cleaner/fixture/game_fixture.h"
#include "tests/support/test_support.h"

namespace qv::cleaner_test {

// The banner and its empty line, as the console shows them.
inline const std::string kBanner = "QVCLEAN v1.6 - VGA Planets game directory cleaner\n\n";
inline const std::string kInvalid = "Invalid Parameter. QVCLEAN /? for help.\n";

inline qv::testing::RunResult RunClean(const std::string& directory,
                                       const std::vector<std::string>& args,
                                       const std::string& input = "") {
  return qv::testing::RunExecutable(qv::testing::ProgramPath("qvclean"), args, directory, input);
}

// Everything in `directory` but the named files.
inline std::map<std::string, std::string> Without(std::map<std::string, std::string> files,
                                                  const std::vector<std::string>& names) {
  for (const std::string& name : names) files.erase(name);
  return files;
}

// The names of several lists one after the other.
inline std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> lists) {
  std::vector<std::string> all;
  for (const auto& list : lists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

}  // namespace qv::cleaner_test
