#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/ascii.h"
#include "platform/code_page.h"
#include "platform/dos_error.h"
#include "platform/interrupts.h"

namespace qv {
namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entries of `directory` ("" for the current one); `read` tells whether
// it could be read.
std::vector<std::string> ReadDirectory(const std::string& directory, bool* read = nullptr) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (read != nullptr) *read = dir != nullptr;
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

std::string FirstMatch(const std::vector<std::string>& names, std::string_view component) {
  const std::string* first = nullptr;
  for (const auto& name : names) {
    if (EqualIgnoringCase(name, component) && (first == nullptr || name < *first)) first = &name;
  }
  return first != nullptr ? *first : std::string();
}

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {  // without a branch, so that it runs as a vector loop
    auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(u | (static_cast<unsigned char>(u - 'A') < 26 ? 0x20 : 0));
  }
  return folded;
}

std::string ParentOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int OpenHost(const std::string& path, int flags, int& handle, const DirectoryNames& names) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return DosErrorFromErrno(errno, path, &names);
  // Only a read-only open succeeds on a directory (EISDIR otherwise).
  struct stat info;
  if ((flags & O_ACCMODE) == O_RDONLY && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  handle = fd;
  return kDosOk;
}

// The key of a directory in DirectoryNames: its path without a closing "/",
// "." for the current directory.
std::string DirectoryKey(const std::string& directory) {
  if (directory.empty()) return ".";
  if (directory.size() > 1 && directory.back() == '/')
    return directory.substr(0, directory.size() - 1);
  return directory;
}

std::string BaseName(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

}  // namespace

namespace {

// The spellings held for one lower-case name, in sorted order.
std::vector<std::string_view> SpellingsOf(std::string_view held) {
  std::vector<std::string_view> spellings;
  size_t start = 0;
  for (size_t end; (end = held.find('/', start)) != std::string_view::npos; start = end + 1) {
    spellings.push_back(held.substr(start, end - start));
  }
  spellings.push_back(held.substr(start));
  return spellings;
}

bool HasSpelling(std::string_view held, std::string_view name) {
  if (held.size() == name.size()) return held == name;  // one spelling: the common case
  for (auto spelling : SpellingsOf(held)) {
    if (spelling == name) return true;
  }
  return false;
}

void AddSpelling(std::unordered_map<std::string, std::string>& spellings, std::string name) {
  auto [held, added] = spellings.try_emplace(Folded(name), name);
  if (added || HasSpelling(held->second, name)) return;
  std::string joined;
  bool placed = false;
  for (auto spelling : SpellingsOf(held->second)) {
    if (!placed && name < spelling) {
      joined += name + "/";
      placed = true;
    }
    joined += std::string(spelling) + "/";
  }
  if (!placed) joined += name;
  if (joined.back() == '/') joined.pop_back();
  held->second = std::move(joined);
}

}  // namespace

std::string DirectoryNames::Find(const std::string& directory, std::string_view component) {
  std::string key = DirectoryKey(directory);
  auto entry = entries_.find(key);
  if (entry == entries_.end()) {
    bool read = false;
    std::vector<std::string> all = ReadDirectory(directory, &read);
    if (!read) return std::string();  // not a directory: nothing to remember
    entry = entries_.emplace(std::move(key), Spellings()).first;
    entry->second.reserve(all.size());
    for (auto& name : all) AddSpelling(entry->second, std::move(name));
  }
  auto held = entry->second.find(Folded(component));
  if (held == entry->second.end()) return std::string();
  return held->second.substr(0, held->second.find('/'));
}

int DirectoryNames::Holds(const std::string& directory, std::string_view component) const {
  auto entry = entries_.find(DirectoryKey(directory));
  if (entry == entries_.end()) return -1;
  auto held = entry->second.find(Folded(component));
  return held != entry->second.end() && HasSpelling(held->second, component) ? 1 : 0;
}

bool DirectoryNames::Knows(const std::string& directory) const {
  return entries_.count(DirectoryKey(directory)) != 0;
}

void DirectoryNames::Added(const std::string& hostPath) {
  auto entry = entries_.find(ParentOf(hostPath));
  if (entry != entries_.end()) AddSpelling(entry->second, BaseName(hostPath));
}

void DirectoryNames::Removed(const std::string& hostPath) {
  auto entry = entries_.find(ParentOf(hostPath));
  if (entry == entries_.end()) return;
  std::string name = BaseName(hostPath);
  auto held = entry->second.find(Folded(name));
  if (held == entry->second.end()) return;
  if (held->second == name) {
    entry->second.erase(held);
    return;
  }
  std::string joined;
  for (auto spelling : SpellingsOf(held->second)) {
    if (spelling != name) joined += std::string(spelling) + "/";
  }
  if (!joined.empty()) joined.pop_back();
  held->second = std::move(joined);
}

std::string ResolveHostPath(std::string_view name, DirectoryNames* names, bool* missing) {
  std::string result;
  bool searching = true;
  size_t start = 0;
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
    result.push_back('/');
    start = 1;
  }
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view component = name.substr(start, end - start);
    bool last = end == name.size();
    if (!component.empty()) {
      std::string candidate = result + std::string(component);
      bool searched = searching && component != "." && component != "..";
      // A directory already read answers whether the exact spelling exists
      // without asking the file system.
      int held = searched && names != nullptr ? names->Holds(result, component) : -1;
      if (searched && (held == 0 || (held < 0 && !Exists(candidate)))) {
        std::string found = names != nullptr ? names->Find(result, component)
                                             : FirstMatch(ReadDirectory(result), component);
        if (found.empty()) {
          searching = false;
          if (last && missing != nullptr && names != nullptr && names->Knows(result)) {
            *missing = true;
          }
        } else {
          candidate = result + found;
        }
      }
      result = candidate;
      if (!last) result += '/';
    } else if (!last && !result.empty() && result.back() != '/') {
      result += '/';
    }
    start = end + 1;
  }
  return result;
}

// Mapping of host errors to DOS codes. Besides the ones programs rely on:
// ENOTDIR and ENAMETOOLONG are a bad path (3), EISDIR and ETXTBSY deny access
// (5), EBADF is an invalid handle (6), ENOMEM is 8, EXDEV is 17, ESPIPE a seek
// error (25), EIO a write fault (29), EEXIST 80, EINVAL an invalid parameter
// (87); anything else is a general failure (31).
int DosErrorFromErrno(int error, const std::string& hostPath, const DirectoryNames* names) {
  switch (error) {
    case ENOENT: {
      std::string parent = ParentOf(hostPath);
      if (names != nullptr && names->Knows(parent)) return kDosFileNotFound;
      return IsDirectory(parent) ? kDosFileNotFound : kDosPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENOTEMPTY:
      return kDosAccessDenied;
    case EBADF:
      return kDosInvalidHandle;
    case ENOMEM:
      return kDosNotEnoughMemory;
    case EXDEV:
      return kDosNotSameDevice;
    case ESPIPE:
      return kDosSeekError;
    case EIO:
      return kDosWriteFault;
    case EEXIST:
      return kDosFileExists;
    case EINVAL:
      return kDosInvalidParameter;
    default:
      return kDosGeneralFailure;
  }
}

std::string PosixFileSystem::Resolve(std::string_view name, bool* missing) {
  if (IsAscii(name)) return ResolveHostPath(name, &names_, missing);
  return ResolveHostPath(HostFromDos(name), &names_, missing);
}

int PosixFileSystem::Open(std::string_view name, OpenAccess access, Handle& handle) {
  bool missing = false;
  std::string path = Resolve(name, &missing);
  if (missing) return kDosFileNotFound;
  int flags = access == OpenAccess::kReadOnly    ? O_RDONLY
              : access == OpenAccess::kWriteOnly ? O_WRONLY
                                                 : O_RDWR;
  return OpenHost(path, flags, handle, names_);
}

int PosixFileSystem::Create(std::string_view name, Handle& handle) {
  std::string path = Resolve(name);
  int result = OpenHost(path, O_RDWR | O_CREAT | O_TRUNC, handle, names_);
  if (result == kDosOk) names_.Added(path);
  return result;
}

int PosixFileSystem::CreateTemporary(std::string_view name, Handle& handle) {
  std::string path = Resolve(name);
  int result = kDosOk;
  CreateNotedTemporaryFile(path, [&] {
    result = OpenHost(path, O_RDWR | O_CREAT | O_EXCL, handle, names_);
    return result == kDosOk;
  });
  if (result != kDosOk) return result;
  names_.Added(path);
  return kDosOk;
}

int PosixFileSystem::Close(Handle handle) {
  if (::close(handle) != 0 && errno != EINTR) return DosErrorFromErrno(errno, "");
  return kDosOk;
}

int PosixFileSystem::Read(Handle handle, void* buffer, size_t count, size_t& done) {
  done = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (done < count) {
    ssize_t n = ::read(handle, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EIO ? kDosReadFault : DosErrorFromErrno(errno, "");
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return kDosOk;
}

int PosixFileSystem::Write(Handle handle, const void* buffer, size_t count, size_t& done) {
  done = 0;
  if (count == 0) {
    off_t position = lseek(handle, 0, SEEK_CUR);
    if (position < 0 || ftruncate(handle, position) != 0) return DosErrorFromErrno(errno, "");
    return kDosOk;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    ssize_t n = ::write(handle, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // A full disk shows as a short count, as DOS reports it.
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;
    if (n < 0) return DosErrorFromErrno(errno, "");
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return kDosOk;
}

int PosixFileSystem::Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) {
  int whence = origin == SeekOrigin::kStart     ? SEEK_SET
               : origin == SeekOrigin::kCurrent ? SEEK_CUR
                                                : SEEK_END;
  off_t result = lseek(handle, static_cast<off_t>(offset), whence);
  if (result < 0) return DosErrorFromErrno(errno, "");
  position = result;
  return kDosOk;
}

int PosixFileSystem::Sync(Handle handle) {
  if (fsync(handle) != 0) return DosErrorFromErrno(errno, "");
  return kDosOk;
}

void PosixFileSystem::StartSync(Handle handle) {
#ifdef SYNC_FILE_RANGE_WRITE
  sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);  // Sync sees any failure
#else
  (void)handle;
#endif
}

int PosixFileSystem::Delete(std::string_view name) {
  bool missing = false;
  std::string path = Resolve(name, &missing);
  // A temporary file's replacement ends with its deletion, done or not, so
  // its slot in the interrupt's table is given back either way.
  if (missing) {
    ForgetTemporaryFile(path);
    return kDosFileNotFound;
  }
  bool removed = unlink(path.c_str()) == 0;
  int error = errno;
  ForgetTemporaryFile(path);
  // unlink refuses a directory (EISDIR or EPERM): access denied, as in DOS.
  if (!removed) return DosErrorFromErrno(error, path, &names_);
  names_.Removed(path);
  return kDosOk;
}

int PosixFileSystem::GetAttributes(std::string_view name, uint16_t& attributes) {
  bool missing = false;
  std::string path = Resolve(name, &missing);
  if (missing) return kDosFileNotFound;
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) {
    return path.empty() ? kDosFileNotFound : DosErrorFromErrno(errno, path, &names_);
  }
  attributes = S_ISDIR(info.st_mode) ? kAttrDirectory : kAttrArchive;
  if (access(path.c_str(), W_OK) != 0) attributes |= kAttrReadOnly;
  return kDosOk;
}

int PosixFileSystem::Rename(std::string_view from, std::string_view to) {
  std::string source = Resolve(from);
  std::string target = Resolve(to);
  if (::rename(source.c_str(), target.c_str()) != 0) return DosErrorFromErrno(errno, source);
  names_.Removed(source);
  names_.Added(target);
  ForgetTemporaryFile(source);
  return kDosOk;
}

int PosixFileSystem::SyncDirectoryOf(std::string_view name) {
  std::string directory = ParentOf(Resolve(name));
  if (syncedDirectoryFd_ < 0 || directory != syncedDirectory_) {
    CloseSyncedDirectory();
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DosErrorFromErrno(errno, directory);
    syncedDirectory_ = directory;
    syncedDirectoryFd_ = fd;
  }
  if (fsync(syncedDirectoryFd_) == 0) return kDosOk;
  int result = DosErrorFromErrno(errno, directory);
  CloseSyncedDirectory();  // the next sync opens it afresh
  return result;
}

void PosixFileSystem::ForgetCachedNames() {
  names_.Clear();
  CloseSyncedDirectory();
}

PosixFileSystem::~PosixFileSystem() { CloseSyncedDirectory(); }

void PosixFileSystem::CloseSyncedDirectory() {
  if (syncedDirectoryFd_ >= 0) ::close(syncedDirectoryFd_);
  syncedDirectoryFd_ = -1;
}

}  // namespace qv
