#include "platform/windows_command_line.h"

#include "platform/windows_file_system.h"

namespace qv {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Where the program name ends: at the closing quote when it begins with one,
// else at the first blank (no backslash rules for the name).
size_t EndOfProgramName(std::wstring_view line) {
  if (!line.empty() && line[0] == L'"') {
    size_t close = line.find(L'"', 1);
    return close == std::wstring_view::npos ? line.size() : close + 1;
  }
  size_t at = 0;
  while (at < line.size() && !IsBlank(line[at])) ++at;
  return at;
}

size_t StartOfTail(std::wstring_view line) {
  size_t at = EndOfProgramName(line);
  while (at < line.size() && IsBlank(line[at])) ++at;
  return at;
}

// Reads the text from `at` by the C run-time's rules: 2n backslashes and a
// quote give n backslashes and open or close a quoted part, 2n+1 backslashes
// and a quote give n backslashes and a quote, other backslashes stand for
// themselves, and two quotes inside a quoted part give one quote. With
// `split`, a blank outside quotes ends the word (and `at` stays on it);
// without, blanks are kept and the whole rest is read.
std::wstring Unquote(std::wstring_view line, size_t& at, bool split) {
  std::wstring text;
  bool quoted = false;
  while (at < line.size()) {
    wchar_t c = line[at];
    if (split && !quoted && IsBlank(c)) break;
    if (c == L'\\') {
      size_t run = 0;
      while (at < line.size() && line[at] == L'\\') ++run, ++at;
      if (at < line.size() && line[at] == L'"') {
        text.append(run / 2, L'\\');
        if (run % 2 == 1) {
          text += L'"';
          ++at;
        }
      } else {
        text.append(run, L'\\');
      }
      continue;
    }
    if (c == L'"') {
      if (quoted && at + 1 < line.size() && line[at + 1] == L'"') {
        text += L'"';
        at += 2;
        continue;
      }
      quoted = !quoted;
      ++at;
      continue;
    }
    text += c;
    ++at;
  }
  return text;
}

}  // namespace

std::vector<std::string> WindowsParameters(std::wstring_view commandLine) {
  std::vector<std::string> parameters;
  size_t at = StartOfTail(commandLine);
  while (at < commandLine.size()) {
    parameters.push_back(Utf8FromWide(Unquote(commandLine, at, true)));
    while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
  }
  return parameters;
}

std::string WindowsCommandTail(std::wstring_view commandLine) {
  size_t at = StartOfTail(commandLine);
  return Utf8FromWide(Unquote(commandLine, at, false));
}

}  // namespace qv
