// The parameters and the command tail of a Windows command line. Windows
// passes one text; the C run-time's rules for blanks, quotes and backslashes
// split it into parameters, and the same rules for quotes give the tail.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The parameters after the program name, as the C run-time splits them.
std::vector<std::string> WindowsParameters(std::wstring_view commandLine);

// The text after the program name and the blanks behind it, with the quote
// marks taken as the C run-time takes them (a quoted blank or ";" stays, the
// marks go) and every blank kept: `qvenrol   a.res ; my  note` gives
// "a.res ; my  note", and `qvenrol a.res "; my note"` gives "a.res ; my note",
// the same text that a POSIX shell passes on for the same words.
std::string WindowsCommandTail(std::wstring_view commandLine);

}  // namespace qv
