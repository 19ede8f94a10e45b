// The game directory a program is given on its command line. The programs
// show it in its DOS form, upper-cased; a host that tells case apart may hold
// the directory under the spelling that was typed, and beside it another one
// that differs from it only in case. One rule serves every program.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace qv {

// `name` with the directory prefix `open` in front replaced by `shown`; any
// other name as it is.
std::string ShownName(std::string_view name, std::string_view open, std::string_view shown);

struct GameDirectory {
  // The prefix of every file name the run opens: empty for the current
  // directory, otherwise ending in ":", "\" or "/".
  std::string open;
  // The same directory as DOS text, for the messages: the parameter
  // upper-cased (the letters a to z), with the same closing separator.
  std::string shown;

  // A name of the directory (`open` and a file name) as the messages show it.
  std::string Shown(std::string_view name) const { return ShownName(name, open, shown); }
};

// The game directory that `parameter` (as typed) names. Where the typed
// spelling names an existing directory, that directory is the one opened,
// however it is spelt; otherwise names are opened in their DOS form, which
// the file system looks up ignoring case. A "\" is appended unless the text is
// empty or ends in ":", "\" or "/".
GameDirectory ReadGameDirectory(FileSystem& files, std::string_view parameter);

// A game directory answered in a dialogue: opened and shown as typed, with the
// same closing separator.
GameDirectory TypedGameDirectory(std::string_view typed);

}  // namespace qv
