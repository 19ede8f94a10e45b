#include "tests/support/manual_page.h"

#include <regex>
#include <sstream>

namespace qv::testing {

std::vector<std::string> MacroArguments(const std::string& line) {
  std::vector<std::string> arguments;
  size_t at = line.find(' ');
  while (at != std::string::npos && at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size()) break;
    size_t end;
    if (line[at] == '"') {
      end = line.find('"', at + 1);
      if (end == std::string::npos) end = line.size();
      arguments.push_back(line.substr(at + 1, end - at - 1));
      at = end + 1;
    } else {
      end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      arguments.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  return arguments;
}

std::string Unescaped(std::string text) {
  static const std::regex font(R"(\\f[BIRP])");
  text = std::regex_replace(text, font, "");
  static const std::regex hyphen(R"(\\-)");
  text = std::regex_replace(text, hyphen, "-");
  static const std::regex backslash(R"(\\e)");
  return std::regex_replace(text, backslash, "\\\\");
}

std::vector<std::string> EntryTagLines(const std::string& page, std::string_view section) {
  std::vector<std::string> tags;
  std::istringstream lines(page);
  std::string line;
  bool inSection = false, tagNext = false;
  while (std::getline(lines, line)) {
    if (line.starts_with(".SH")) inSection = line == ".SH " + std::string(section);
    if (!inSection) continue;
    if (tagNext) tags.push_back(line);
    tagNext = line == ".TP";
  }
  return tags;
}

std::vector<std::string> OptionTags(const std::string& page) {
  std::vector<std::string> tags;
  for (const std::string& line : EntryTagLines(page, "OPTIONS")) {
    if (!line.starts_with(".B ") && !line.starts_with(".BI ")) continue;
    std::vector<std::string> arguments = MacroArguments(line);
    if (!arguments.empty()) tags.push_back(Unescaped(arguments[0]));
  }
  return tags;
}

}  // namespace qv::testing
