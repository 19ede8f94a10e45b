#include "platform/windows_file_system.h"

#include <windows.h>

#include <algorithm>

#include "platform/code_page.h"
#include "platform/dos_error.h"
#include "platform/interrupts.h"

namespace qv {
namespace {

// DOS gives handles 0 to 4 to the standard devices; files start at 5.
constexpr FileSystem::Handle kFirstHandle = 5;
// The largest piece that one ReadFile or WriteFile call moves.
constexpr size_t kMaxTransfer = size_t{1} << 30;
// Other programs (and this one, through a second handle) may read, write,
// rename or delete an open file, as under DOS without SHARE.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring Decode(std::string_view text, UINT codePage, DWORD flags) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
  return wide;
}

bool HasAttribute(const std::wstring& name, DWORD attribute) {
  DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & attribute) != 0;
}

// What DOS refuses before it looks further: a directory opened as a file, and
// a read-only file opened for writing, cut or deleted. Windows refuses these
// too, but a file system mapped from elsewhere (wine running as root) may not.
bool Refused(const std::wstring& name, bool changes) {
  DWORD refused = FILE_ATTRIBUTE_DIRECTORY | (changes ? FILE_ATTRIBUTE_READONLY : 0);
  return HasAttribute(name, refused);
}

// `name` with its last component spelt as on disk when that file exists, so
// that a replaced file keeps its spelling whatever the file system does.
std::wstring SpeltAsOnDisk(const std::wstring& name) {
  if (name.find_first_of(L"*?") != std::wstring::npos) return name;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(name.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return name;
  FindClose(search);
  size_t start = name.find_last_of(L"\\:");
  start = start == std::wstring::npos ? 0 : start + 1;
  return name.substr(0, start) + found.cFileName;
}

}  // namespace

std::wstring WideHostName(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  std::wstring wide = Decode(name, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (wide.empty()) wide = Decode(name, CP_ACP, 0);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

namespace {

// The wide name Windows gets for a program's name in code page 437.
std::wstring WideName(std::string_view name) { return WideHostName(HostFromDos(name)); }

}  // namespace

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// Windows error codes 1 to 36 and 50 to 88 are the DOS codes of the same
// number and pass unchanged (2 file not found, 3 path not found, 4 no handle
// left, 5 access denied, 32 sharing violation and so on). Of the later codes,
// a bad or overlong name and a file used as a directory are a bad path (3), a
// directory that is not empty denies access (5), "already exists" is 80, and a
// seek before the start of a file an invalid parameter (87, as the POSIX layer
// reports it); anything else is a general failure (31).
int DosErrorFromWindows(unsigned long error) {
  if ((error >= 1 && error <= 36) || (error >= 50 && error <= 88)) return static_cast<int>(error);
  switch (error) {
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return kDosPathNotFound;
    case ERROR_DIR_NOT_EMPTY:
    case ERROR_USER_MAPPED_FILE:
      return kDosAccessDenied;
    case ERROR_ALREADY_EXISTS:
      return kDosFileExists;
    case ERROR_NEGATIVE_SEEK:
      return kDosInvalidParameter;
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_NO_SYSTEM_RESOURCES:
      return kDosNotEnoughMemory;
    default:
      return kDosGeneralFailure;
  }
}

WindowsFileSystem::~WindowsFileSystem() {
  for (void* native : open_) {
    if (native != nullptr) CloseHandle(native);
  }
}

void* WindowsFileSystem::Native(Handle handle) const {
  if (handle < kFirstHandle || static_cast<size_t>(handle - kFirstHandle) >= open_.size()) {
    return nullptr;
  }
  return open_[static_cast<size_t>(handle - kFirstHandle)];
}

int WindowsFileSystem::OpenHost(std::string_view name, unsigned long access,
                                unsigned long disposition, Handle& handle) {
  auto slot = std::find(open_.begin(), open_.end(), nullptr);
  if (slot == open_.end() && open_.size() >= static_cast<size_t>(maxOpenFiles_)) {
    return kDosTooManyOpenFiles;
  }
  std::wstring wide = WideName(name);
  if (wide.empty()) return kDosFileNotFound;
  if (Refused(wide, (access & GENERIC_WRITE) != 0)) return kDosAccessDenied;
  HANDLE native = CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (native == INVALID_HANDLE_VALUE) return DosErrorFromWindows(GetLastError());
  if (slot == open_.end()) slot = open_.insert(open_.end(), nullptr);
  *slot = native;
  handle = kFirstHandle + static_cast<Handle>(slot - open_.begin());
  return kDosOk;
}

int WindowsFileSystem::Open(std::string_view name, OpenAccess access, Handle& handle) {
  DWORD rights = access == OpenAccess::kReadOnly    ? GENERIC_READ
                 : access == OpenAccess::kWriteOnly ? GENERIC_WRITE
                                                    : GENERIC_READ | GENERIC_WRITE;
  return OpenHost(name, rights, OPEN_EXISTING, handle);
}

int WindowsFileSystem::Create(std::string_view name, Handle& handle) {
  return OpenHost(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, handle);
}

int WindowsFileSystem::CreateTemporary(std::string_view name, Handle& handle) {
  // Whatever holds the name (a directory too) makes it taken, not refused.
  if (GetFileAttributesW(WideName(name).c_str()) != INVALID_FILE_ATTRIBUTES) {
    return kDosFileExists;
  }
  int result = kDosOk;
  CreateNotedTemporaryFile(WideHostName(name), [&] {
    result = OpenHost(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, handle);
    return result == kDosOk;
  });
  return result;
}

int WindowsFileSystem::Close(Handle handle) {
  void* native = Native(handle);
  if (native == nullptr) return kDosInvalidHandle;
  open_[static_cast<size_t>(handle - kFirstHandle)] = nullptr;
  if (!CloseHandle(native)) return DosErrorFromWindows(GetLastError());
  return kDosOk;
}

int WindowsFileSystem::Read(Handle handle, void* buffer, size_t count, size_t& done) {
  done = 0;
  void* native = Native(handle);
  if (native == nullptr) return kDosInvalidHandle;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (done < count) {
    DWORD n = 0;
    DWORD piece = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
    if (!ReadFile(native, bytes + done, piece, &n, nullptr)) {
      DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return DosErrorFromWindows(error);
    }
    if (n == 0) break;
    done += n;
  }
  return kDosOk;
}

int WindowsFileSystem::Write(Handle handle, const void* buffer, size_t count, size_t& done) {
  done = 0;
  void* native = Native(handle);
  if (native == nullptr) return kDosInvalidHandle;
  if (count == 0) {
    if (!SetEndOfFile(native)) return DosErrorFromWindows(GetLastError());
    return kDosOk;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    DWORD n = 0;
    DWORD piece = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
    if (!WriteFile(native, bytes + done, piece, &n, nullptr)) {
      DWORD error = GetLastError();
      // A full disk shows as a short count, as DOS reports it.
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) break;
      return DosErrorFromWindows(error);
    }
    if (n == 0) break;
    done += n;
  }
  return kDosOk;
}

int WindowsFileSystem::Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) {
  void* native = Native(handle);
  if (native == nullptr) return kDosInvalidHandle;
  DWORD method = origin == SeekOrigin::kStart     ? FILE_BEGIN
                 : origin == SeekOrigin::kCurrent ? FILE_CURRENT
                                                  : FILE_END;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER result;
  if (!SetFilePointerEx(native, distance, &result, method)) {
    return DosErrorFromWindows(GetLastError());
  }
  position = result.QuadPart;
  return kDosOk;
}

int WindowsFileSystem::Sync(Handle handle) {
  void* native = Native(handle);
  if (native == nullptr) return kDosInvalidHandle;
  if (!FlushFileBuffers(native)) return DosErrorFromWindows(GetLastError());
  return kDosOk;
}

int WindowsFileSystem::Delete(std::string_view name) {
  std::wstring wide = WideName(name);
  if (wide.empty()) return kDosFileNotFound;
  if (Refused(wide, true)) return kDosAccessDenied;
  // A temporary file's replacement ends with its deletion, done or not.
  bool deleted = DeleteFileW(wide.c_str()) != 0;
  DWORD error = GetLastError();
  ForgetTemporaryFile(wide);
  return deleted ? kDosOk : DosErrorFromWindows(error);
}

int WindowsFileSystem::GetAttributes(std::string_view name, uint16_t& attributes) {
  std::wstring wide = WideName(name);
  if (wide.empty()) return kDosFileNotFound;
  DWORD found = GetFileAttributesW(wide.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return DosErrorFromWindows(GetLastError());
  // The DOS bits have the same values in Windows.
  constexpr DWORD kDosBits =
      kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;
  attributes = static_cast<uint16_t>(found & kDosBits);
  return kDosOk;
}

int WindowsFileSystem::Rename(std::string_view from, std::string_view to) {
  std::wstring source = WideName(from);
  std::wstring target = SpeltAsOnDisk(WideName(to));
  if (source.empty() || target.empty()) return kDosFileNotFound;
  if (!MoveFileExW(source.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return DosErrorFromWindows(GetLastError());
  }
  ForgetTemporaryFile(source);
  return kDosOk;
}

// Nothing to do: MoveFileExW with MOVEFILE_WRITE_THROUGH returns only when the
// new directory entry is on the disk, and Windows cannot flush a directory
// through a handle opened the ordinary way.
int WindowsFileSystem::SyncDirectoryOf(std::string_view) { return kDosOk; }

}  // namespace qv
