#include "registrar/qvenrol.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/strings.h"
#include "glossary/resource_config.h"
#include "glossary/resource_file.h"
#include "platform/ascii.h"
#include "platform/code_page.h"
#include "platform/dos_error.h"
#include "platform/message_text.h"
#include "platform/release.h"
#include "registrar/messages.h"

namespace qv::registrar {

// The resource file format and the configuration file are the glossary's.
using glossary::DosTextReader;
using glossary::IsValidResourceFile;
using glossary::kResourceConfigName;
using glossary::kResourceHeaderSize;
using glossary::RegisteredHostName;

namespace {

constexpr int kExitAdded = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

constexpr size_t kMaxKeyLength = 127;
constexpr size_t kMaxConfigLines = 100;
constexpr std::string_view kConfigTitle = "; Trevic Resource Configuration File";

constexpr std::string_view kUsage =
    "QVENROL v1.6 - Trevic resource file registrar\r\n"
    "\r\n"
    "Usage: QVENROL qvfile.res [; comment]\r\n"
    "\r\n"
    "qvfile.res is a Trevic resource file containing additional\r\n"
    "information for Trevic. The file name must be relative to\r\n"
    "the Trevic directory (containing QVENROL.EXE and QV.EXE).\r\n"
    "You may add a comment for the file if you want.\r\n";

[[noreturn]] void Fail(std::string_view message) {
  Halt(kExitError, std::string(message) + "\r\n");
}

Text InDirectory(const Text& directory, std::string_view name) {
  Text path = directory;
  path.Append(name);
  return path;
}

// Ends the run unless the registration line names a valid resource file in
// the Trevic directory.
void TestResourceFile(Host& host, const Text& trevicDirectory, const Text& name) {
  if (name.empty()) Fail(messages::kNoFileName);
  FileSystem::Handle handle = -1;
  if (host.files.Open(InDirectory(trevicDirectory, name), OpenAccess::kReadOnly, handle) !=
      kDosOk) {
    Fail(Filled(messages::kCantOpen, {name.view()}));
  }
  uint8_t header[kResourceHeaderSize] = {};
  size_t read = 0;
  int64_t size = -1;
  bool ok = ReadFully(host.files, handle, header, sizeof header, read) == kDosOk &&
            host.files.Seek(handle, 0, SeekOrigin::kEnd, size) == kDosOk;
  host.files.Close(handle);
  if (!ok || !IsValidResourceFile(header, static_cast<uint16_t>(read), size)) {
    Fail(Filled(messages::kNotAResourceFile, {name.view()}));
  }
}

// Writes the whole configuration file beside the old one and renames it into
// place, so that a failed write leaves the old registrations intact. True
// when the disk confirmed it; false when it is in place all the same. The
// lines are in the host's character set, as the file held them, and so is
// `added`, a line to add after them unless it is empty.
bool WriteConfig(Host& host, const Text& path, const std::vector<Text>& hostLines,
                 std::string_view added) {
  size_t size = added.size() + 2;
  for (const Text& line : hostLines) size += line.length() + 2;
  std::string text;
  text.reserve(size);
  for (const Text& line : hostLines) {
    text += line.view();
    text += "\r\n";
  }
  if (!added.empty()) {
    text += added;
    text += "\r\n";
  }
  int result = ReplaceFile(host.files, path, text.data(), text.size());
  if (result != kDosOk && result != kReplaceUnconfirmed) Fail(messages::kCantCreate);
  return result == kDosOk;
}

// The line after the message of a registration whose file the disk did not
// confirm.
void WarnUnlessConfirmed(Host& host, bool confirmed) {
  if (!confirmed) {
    host.console.WriteLine(messages::kUnconfirmed);
  }
}

// Whether `key` is the upper case of `name`, compared where both lie.
bool IsKeyOf(const Text& name, const Text& key) {
  return std::equal(name.view().begin(), name.view().end(), key.view().begin(), key.view().end(),
                    [](char n, char k) { return AsciiUpper(n) == k; });
}

// The lines of an existing configuration file, as the file holds them in the
// host's character set, and whether one of them registers `key`. Ends the run
// when the file cannot be read or is too long.
std::vector<Text> ReadConfig(Host& host, FileSystem::Handle handle, const Text& key,
                             bool& registered) {
  std::vector<Text> lines;
  lines.reserve(kMaxConfigLines);
  DosTextReader config(host.files, handle);
  registered = false;
  while (!config.AtEnd()) {
    if (lines.size() == kMaxConfigLines) {
      host.files.Close(handle);
      Fail(messages::kTooLong);
    }
    lines.push_back(config.ReadLine());
    if (IsKeyOf(RegisteredHostName(lines.back()), key)) registered = true;
  }
  if (config.Failure() != kDosOk) {
    host.files.Close(handle);
    Fail(messages::kIoError);
  }
  host.files.Close(handle);
  return lines;
}

void Register(Host& host, const Text& trevicDirectory, const Text& line, const Text& name) {
  Text key = UpperCase(name);
  key.Cut(kMaxKeyLength);
  Text path = InDirectory(trevicDirectory, kResourceConfigName);
  FileSystem::Handle handle = -1;
  int opened = host.files.Open(path, OpenAccess::kReadOnly, handle);
  // A file that is there is never taken for a missing one, whatever the
  // open said.
  if ((opened == kDosFileNotFound || opened == kDosPathNotFound) &&
      !IsExistingFile(host.files, path.view())) {
    bool confirmed = WriteConfig(host, path, {Text(kConfigTitle)}, HostFromDos(line.view()));
    host.console.WriteLine(Filled(messages::kCreated, {key.view()}));
    WarnUnlessConfirmed(host, confirmed);
    return;
  }
  // A file that exists but cannot be read is never replaced: its
  // registrations would be lost.
  if (opened != kDosOk) Fail(messages::kIoError);
  bool registered = false;
  std::vector<Text> lines = ReadConfig(host, handle, key, registered);
  bool confirmed = WriteConfig(host, path, lines, registered ? "" : HostFromDos(line.view()));
  if (registered) {
    host.console.WriteLine(Filled(messages::kAlreadyRegistered, {key.view()}));
  } else {
    host.console.WriteLine(Filled(messages::kAdded, {key.view()}));
  }
  WarnUnlessConfirmed(host, confirmed);
}

std::string HelpScreen() { return std::string(kUsage); }

}  // namespace
}  // namespace qv::registrar

namespace qv {

int RunQvenrol(Host& host) {
  using namespace registrar;
  AnswerReleaseParameters(host, "qvenrol", HelpScreen);
  Text trevicDirectory(host.programPath);
  ReplaceFileName(trevicDirectory, Text());
  // DOS ends the command tail at its CR; a CR passed on this host would
  // otherwise break the registration line in two in qv-res.cfg. (A CR before
  // a byte of 0x80 or above escapes a host character; it stays.)
  std::string tail = host.CommandTail();
  size_t end = 0;
  while (end < tail.size() &&
         !(tail[end] == '\r' &&
           (end + 1 == tail.size() || static_cast<unsigned char>(tail[end + 1]) < 0x80))) {
    ++end;
  }
  Text line(std::string_view(tail).substr(0, end));
  Trim(line, kTrimBoth);
  if (line.empty()) {
    host.console.Write(kUsage);
    return kExitUsage;
  }
  Text name = glossary::RegisteredName(line);
  TestResourceFile(host, trevicDirectory, name);
  Register(host, trevicDirectory, line, name);
  return kExitAdded;
}

}  // namespace qv
