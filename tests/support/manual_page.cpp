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

namespace {

// The texts of one entry's tag line, as MessageTexts gives them: the font of
// each run of characters decides what it is.
class TagReader {
 public:
  std::vector<std::string> Read(const std::string& line) {
    size_t space = line.find(' ');
    std::string macro = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    std::vector<std::string> arguments = MacroArguments(line);
    if (macro.size() == 1) {  // .B or .I: the arguments are one text
      std::string joined;
      for (const std::string& argument : arguments)
        joined += (joined.empty() ? "" : " ") + argument;
      Add(joined, macro[0]);
    } else {  // .BI, .IB, .BR, .RB, ...: the arguments alternate between two fonts
      for (size_t i = 0; i < arguments.size(); ++i) Add(arguments[i], macro[i % 2]);
    }
    Separate();
    return texts_;
  }

 private:
  // A text in a font, with its own font changes (\fI ... \fP) inside.
  void Add(const std::string& text, char font) {
    char current = font;
    for (size_t at = 0; at < text.size();) {
      if (text.compare(at, 2, "\\f") == 0 && at + 2 < text.size()) {
        current = text[at + 2] == 'P' ? font : text[at + 2];
        at += 3;
        continue;
      }
      size_t end = text.find("\\f", at);
      if (end == std::string::npos) end = text.size();
      Run(text.substr(at, end - at), current);
      at = end;
    }
  }

  // Bold is the message's own text, italic a value in it, roman what
  // separates two messages.
  void Run(const std::string& text, char font) {
    if (font == 'R') return Separate();
    if (font == 'I') {
      if (!current_.ends_with("{}")) current_ += "{}";
      return;
    }
    current_ += Unescaped(text);
  }

  void Separate() {
    static const std::regex quote(R"(\\\(dq)");
    std::string text = std::regex_replace(current_, quote, "\"");
    // " ..." stands for the lines that follow the first.
    if (text.ends_with(" ...")) text.resize(text.size() - 4);
    if (!text.empty()) texts_.push_back(text);
    current_.clear();
  }

  std::string current_;
  std::vector<std::string> texts_;
};

}  // namespace

std::vector<std::string> MessageTexts(const std::string& page) {
  std::vector<std::string> texts;
  std::istringstream lines(page);
  std::string line;
  bool inSection = false, tagNext = false;
  while (std::getline(lines, line)) {
    if (line.starts_with(".SH")) inSection = line == ".SH MESSAGES";
    if (!inSection) continue;
    if (tagNext) {
      for (std::string& text : TagReader().Read(line)) texts.push_back(std::move(text));
    }
    tagNext = line == ".TP" || line == ".TQ";  // .TQ: another tag of the same entry
  }
  return texts;
}

}  // namespace qv::testing
