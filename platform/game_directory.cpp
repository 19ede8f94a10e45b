/*
 * Turns a typed directory into one prefix for opening files and one for messages, both ready to
 * have a file name appended directly.
 */
#include "platform/game_directory.h"

#include "platform/ascii.h"

namespace qv {
namespace {

std::string WithSeparator(std::string directory) {
  // A separator here would turn the current directory into the root.
  if (directory.empty()) return directory;
  char last = directory.back();
  // After "C:" a "\" would likewise mean the root of the drive instead of its current directory.
  if (last != ':' && last != '\\' && last != '/') directory += '\\';
  return directory;
}

}  // namespace

std::string ShownName(std::string_view name, std::string_view open, std::string_view shown) {
  if (!name.starts_with(open)) return std::string(name);
  return std::string(shown) + std::string(name.substr(open.size()));
}

GameDirectory ReadGameDirectory(FileSystem& files, std::string_view parameter) {
  std::string shown = WithSeparator(AsciiUpperCase(parameter));
  if (!parameter.empty() && IsExistingDirectory(files, parameter)) {
    return {WithSeparator(std::string(parameter)), std::move(shown)};
  }
  return {shown, shown};
}

GameDirectory TypedGameDirectory(std::string_view typed) {
  std::string directory = WithSeparator(std::string(typed));
  return {directory, directory};
}

}  // namespace qv
