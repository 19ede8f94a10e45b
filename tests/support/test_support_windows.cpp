// The Windows versions of the test helpers that talk to the host: temporary
// directories, whole files and directory listings under UTF-8 names, and
// running a built program through CreateProcessW with pipes.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/windows_file_system.h"
#include "tests/support/test_support.h"

namespace qv {

int symlink(const char*, const char*) {
  errno = ENOSYS;
  return -1;
}

}  // namespace qv

namespace qv::testing {

std::filesystem::path HostPath(const std::string& utf8) {
  std::string name = utf8;
  std::replace(name.begin(), name.end(), '/', '\\');
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

namespace {

std::string Utf8(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int size = static_cast<int>(utf8.size());
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

// The temporary directory of Windows with "/" as separator, no "/" at the end
// and in upper case: the programs upper-case a directory given to them, as
// DOS names are, and on Windows that spelling names the same directory, so
// what they show is the name the test built.
std::string TemporaryBase() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  std::string base = n > 0 && n <= MAX_PATH ? Utf8FromWide({buffer, n}) : "C:\\";
  std::replace(base.begin(), base.end(), '\\', '/');
  while (base.size() > 3 && base.back() == '/') base.pop_back();
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return base;
}

}  // namespace

TempDir::TempDir() {
  static unsigned counter = 0;
  std::string base = TemporaryBase();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    unsigned mix = GetCurrentProcessId() * 2654435761u + GetTickCount() * 40503u + ++counter;
    char name[16];
    std::snprintf(name, sizeof name, "QVTEST.%06X", mix & 0xFFFFFF);
    std::string path = base + "/" + name;
    if (CreateDirectoryW(WideHostName(path).c_str(), nullptr)) {
      path_ = path;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a temporary directory in " + base);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::path root = HostPath(path_);
  // Read-only files would stop the removal.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored)) {
    SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(root, ignored);
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(HostPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExistsOnDisk(const std::string& path) {
  return GetFileAttributesW(WideHostName(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeDirectory(const std::string& path) { std::filesystem::create_directories(HostPath(path)); }

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(HostPath(path))) {
    names.push_back(Utf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ProgramPath(const std::string& program) {
  return std::string(QV_BIN_DIR) + "/" + program + ".exe";
}

namespace {

// One parameter as the C run-time splits a command line: in quotes when it is
// empty or holds a blank or a quote, with backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

void ReadAll(HANDLE pipe, std::string& into) {
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

// A pipe of which the child inherits one end (the read end when it reads).
void MakePipe(HANDLE& read, HANDLE& write, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&read, &write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

// RunExecutable, with standard output to a pipe that the test reads, or to
// one whose reader has gone before the program starts.
RunResult Run(const std::string& executable, const std::vector<std::string>& args,
              const std::string& directory, const std::string& input, bool deadOutput) {
  HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
  MakePipe(inRead, inWrite, true);
  MakePipe(outRead, outWrite, false);
  MakePipe(errRead, errWrite, false);
  if (deadOutput) CloseHandle(outRead);
  std::wstring program = WideHostName(executable);
  std::wstring line = Quoted(program);
  for (const auto& arg : args) line += L" " + Quoted(Wide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                WideHostName(directory).c_str(), &startup, &process);
  DWORD error = started ? 0 : GetLastError();
  CloseHandle(inRead);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (!started) {
    for (HANDLE h : {inWrite, errRead}) CloseHandle(h);
    if (!deadOutput) CloseHandle(outRead);
    // Not a result of the program: the case cannot be run.
    throw std::runtime_error("cannot start " + executable + ": error " + std::to_string(error));
  }
  RunResult result;
  std::thread writer([&] {
    size_t done = 0;
    while (done < input.size()) {
      DWORD n = 0;
      DWORD piece = static_cast<DWORD>(std::min<size_t>(input.size() - done, 65536));
      if (!::WriteFile(inWrite, input.data() + done, piece, &n, nullptr) || n == 0) break;
      done += n;
    }
    CloseHandle(inWrite);
  });
  std::thread errorReader([&] { ReadAll(errRead, result.errors); });
  if (!deadOutput) {
    ReadAll(outRead, result.output);
    CloseHandle(outRead);
  }
  errorReader.join();
  writer.join();
  CloseHandle(errRead);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  result.exitCode = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

}  // namespace

RunResult RunExecutable(const std::string& executable, const std::vector<std::string>& args,
                        const std::string& directory, const std::string& input,
                        const std::vector<std::string>& environment) {
  // The tests that set the environment run on POSIX hosts only.
  if (!environment.empty()) throw std::runtime_error("no environment settings on Windows");
  return Run(executable, args, directory, input, false);
}

RunResult RunWithDeadOutput(const std::string& executable, const std::vector<std::string>& args,
                            const std::string& directory, DeadOutput output,
                            const std::string& input) {
  // The tests that need a full device run on POSIX hosts only.
  if (output == DeadOutput::kFullDevice) throw std::runtime_error("no full device on Windows");
  return Run(executable, args, directory, input, true);
}

}  // namespace qv::testing
