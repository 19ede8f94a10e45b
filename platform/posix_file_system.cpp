#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
    // readdir promises no order, so the smallest match by byte value is kept: of chart.qv,
    // Chart.qv and CHART.QV it is CHART.QV, capitals sorting before small letters.
    if (EqualIgnoringCase(name, component) && (first == nullptr || name < *first)) first = &name;
  }
  return first != nullptr ? *first : std::string();
}

std::string_view ParentOf(std::string_view hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

bool IsDirectory(std::string_view path) {
  struct stat info;
  return stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The descriptor of `path` opened with `flags`, or -1 with errno set.
int OpenDescriptor(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Takes an open descriptor as the handle of a file; a directory is refused.
int TakeOpened(int fd, int flags, int& handle) {
  // Only a read-only open succeeds on a directory (EISDIR otherwise).
  struct stat info;
  if ((flags & O_ACCMODE) == O_RDONLY && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  handle = fd;
  return kDosOk;
}

int OpenHost(const std::string& path, int flags, int& handle, const DirectoryNames& names) {
  int fd = OpenDescriptor(path, flags);
  if (fd < 0) return DosErrorFromErrno(errno, path, &names);
  return TakeOpened(fd, flags, handle);
}

// The key of a directory in DirectoryNames: its path without a closing "/",
// "." for the current directory.
std::string_view DirectoryKey(std::string_view directory) {
  if (directory.empty()) return ".";
  if (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
  return directory;
}

std::string_view BaseName(std::string_view hostPath) {
  size_t slash = hostPath.find_last_of('/');
  return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

}  // namespace

namespace {

// FNV-1a over the bytes of `text` with the ASCII letters in lower case.
uint32_t FoldedHash(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 16777619u;
  return hash;
}

}  // namespace

std::string_view DirectoryNames::Listing::NameAt(uint32_t where) const {
  size_t at = where - kFirstName;
  return std::string_view(text_).substr(at + 1, static_cast<unsigned char>(text_[at]));
}

template <typename Visit>
void DirectoryNames::Listing::ForEachCandidate(uint32_t hash, Visit visit) const {
  if (slots_.empty()) return;
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask; slots_[i].where != kFree; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.where != kRemoved && slot.hash == hash && visit(NameAt(slot.where))) return;
  }
}

bool DirectoryNames::Listing::HoldsExactly(std::string_view name) const {
  return HoldsExactly(name, FoldedHash(name));
}

bool DirectoryNames::Listing::HoldsExactly(std::string_view name, uint32_t hash) const {
  bool held = false;
  ForEachCandidate(hash, [&](std::string_view spelling) { return held = spelling == name; });
  return held;
}

std::string_view DirectoryNames::Listing::First(std::string_view name) const {
  std::string_view first;
  ForEachCandidate(FoldedHash(name), [&](std::string_view spelling) {
    if (EqualIgnoringCase(spelling, name) && (first.empty() || spelling < first)) first = spelling;
    return false;
  });
  return first;
}

void DirectoryNames::Listing::Place(Slot slot) {
  size_t mask = slots_.size() - 1;
  size_t i = slot.hash & mask;
  while (slots_[i].where != kFree) i = (i + 1) & mask;
  slots_[i] = slot;
}

void DirectoryNames::Listing::Add(std::string_view name) {
  // A host's names are at most 255 bytes; a longer one is not held.
  if (name.empty() || name.size() > 255) return;
  uint32_t hash = FoldedHash(name);
  if (HoldsExactly(name, hash)) return;
  if ((taken_ + 1) * 2 > slots_.size()) {  // at most half the slots taken
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot());
    taken_ = 0;
    for (const Slot& slot : old) {
      if (slot.where >= kFirstName) {
        Place(slot);
        ++taken_;
      }
    }
  }
  Place(Slot{hash, static_cast<uint32_t>(text_.size() + kFirstName)});
  ++taken_;
  text_ += static_cast<char>(name.size());
  text_ += name;
}

void DirectoryNames::Listing::Remove(std::string_view name) {
  if (slots_.empty()) return;
  uint32_t hash = FoldedHash(name);
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask; slots_[i].where != kFree; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.where >= kFirstName && slot.hash == hash && NameAt(slot.where) == name) {
      slot.where = kRemoved;
      return;
    }
  }
}

const DirectoryNames::Listing* DirectoryNames::Read(std::string_view directory) const {
  std::string_view key = DirectoryKey(directory);
  for (const auto& [path, listing] : entries_) {
    if (path == key) return &listing;
  }
  return nullptr;
}

DirectoryNames::Listing* DirectoryNames::Read(std::string_view directory) {
  return const_cast<Listing*>(std::as_const(*this).Read(directory));
}

std::string DirectoryNames::Find(std::string_view directory, std::string_view component) {
  const Listing* listing = Read(directory);
  if (listing == nullptr) {
    DIR* dir = opendir(directory.empty() ? "." : std::string(directory).c_str());
    if (dir == nullptr) return std::string();  // not a directory: nothing to remember
    Listing& read = entries_.emplace_back(DirectoryKey(directory), Listing()).second;
    while (dirent* entry = readdir(dir)) read.Add(entry->d_name);
    closedir(dir);
    listing = &read;
  }
  return std::string(listing->First(component));
}

int DirectoryNames::Holds(std::string_view directory, std::string_view component) const {
  const Listing* listing = Read(directory);
  if (listing == nullptr) return -1;
  return listing->HoldsExactly(component) ? 1 : 0;
}

bool DirectoryNames::Knows(std::string_view directory) const { return Read(directory) != nullptr; }

bool DirectoryNames::Spell(std::string& path, bool& missing) const {
  const Listing* listing = Read(ParentOf(path));
  if (listing == nullptr) return false;
  std::string_view name = BaseName(path);
  if (name.empty() || name == "." || name == ".." || listing->HoldsExactly(name)) return true;
  std::string first(listing->First(name));
  if (first.empty()) {
    missing = true;
  } else {
    path.replace(path.size() - name.size(), name.size(), first);
  }
  return true;
}

bool DirectoryNames::KnowsFolder(std::string_view path) const {
  std::string_view key = DirectoryKey(path);
  return std::find(folders_.begin(), folders_.end(), key) != folders_.end() || Knows(key);
}

void DirectoryNames::Found(std::string_view hostPath) {
  // Every folder above a noted one is noted too, so the first folder
  // already noted ends the walk up.
  for (std::string_view folder = ParentOf(hostPath);; folder = ParentOf(folder)) {
    if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return;
    folders_.emplace_back(folder);
    if (folder == "/" || folder == ".") return;
  }
}

void DirectoryNames::Added(std::string_view hostPath) {
  if (Listing* listing = Read(ParentOf(hostPath))) listing->Add(BaseName(hostPath));
}

void DirectoryNames::Removed(std::string_view hostPath) {
  // A folder renamed away takes what is known of it and below it along.
  auto below = [hostPath](std::string_view path) {
    return path.starts_with(hostPath) &&
           (path.size() == hostPath.size() || path[hostPath.size()] == '/');
  };
  std::erase_if(folders_, below);
  std::erase_if(entries_, [&below](const auto& entry) { return below(entry.first); });
  if (Listing* listing = Read(ParentOf(hostPath))) listing->Remove(BaseName(hostPath));
}

namespace {

// The host path of `name`; with `search`, components that do not exist under
// their exact spelling are looked up ignoring case (ResolveHostPath).
std::string HostPath(std::string_view name, DirectoryNames* names, bool search) {
  std::string result;
  bool searching = search;
  size_t start = 0;
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
    result.push_back('/');
    start = 1;
  }
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && name[end] != '\\' && name[end] != '/') ++end;
    std::string_view component = name.substr(start, end - start);
    bool last = end == name.size();
    if (!component.empty()) {
      size_t folder = result.size();  // the component's folder is what comes before it
      result += component;
      if (searching && component != "." && component != "..") {
        std::string_view directory = std::string_view(result).substr(0, folder);
        // A directory already read answers whether the exact spelling exists
        // without asking the file system; so does a folder known to exist
        // under this spelling.
        int held = names != nullptr ? names->Holds(directory, component) : -1;
        bool exists =
            held == 1 ||
            (held < 0 && ((names != nullptr && names->KnowsFolder(result)) || Exists(result)));
        if (!exists) {
          std::string parent(directory);
          std::string found = names != nullptr ? names->Find(parent, component)
                                               : FirstMatch(ReadDirectory(parent), component);
          if (found.empty()) {
            searching = false;
          } else {
            result.resize(folder);
            result += found;
          }
        }
      }
      if (!last) result += '/';
    } else if (!last && !result.empty() && result.back() != '/') {
      result += '/';
    }
    start = end + 1;
  }
  return result;
}

}  // namespace

std::string ResolveHostPath(std::string_view name, DirectoryNames* names) {
  return HostPath(name, names, true);
}

std::string ExactHostPath(std::string_view name) { return HostPath(name, nullptr, false); }

// Mapping of host errors to DOS codes. Besides the ones programs rely on:
// ENOTDIR and ENAMETOOLONG are a bad path (3), EISDIR and ETXTBSY deny access
// (5), EBADF is an invalid handle (6), ENOMEM is 8, EXDEV is 17, ESPIPE a seek
// error (25), EIO a write fault (29), EEXIST 80, EINVAL an invalid parameter
// (87); anything else is a general failure (31).
int DosErrorFromErrno(int error, const std::string& hostPath, const DirectoryNames* names) {
  switch (error) {
    case ENOENT: {
      std::string_view parent = ParentOf(hostPath);
      if (names != nullptr && names->KnowsFolder(parent)) return kDosFileNotFound;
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

std::string PosixFileSystem::Resolve(std::string_view name) {
  if (IsAscii(name)) return ResolveHostPath(name, &names_);
  return ResolveHostPath(HostFromDos(name), &names_);
}

// A name spelt as on disk needs no look-up. When the names of its folder are
// held, they give its spelling without asking the file system. Otherwise the
// operation is tried on the path as spelt; only when that fails is the name
// looked up, and the operation run again if the look-up found another
// spelling. A path as spelt that works is the one the look-up would give, so
// the result is the same either way.
template <typename Operation>
int PosixFileSystem::OnExistingPath(std::string_view name, std::string& path, Operation operation) {
  std::string converted;
  std::string_view host = name;
  if (!IsAscii(name)) {
    converted = HostFromDos(name);
    host = converted;
  }
  path = ExactHostPath(host);
  bool missing = false;
  // A name that its folder's names hold under no spelling is missing: no
  // system call is needed to tell.
  if (names_.Spell(path, missing)) return missing ? ENOENT : operation(path);
  int error = operation(path);
  if (error == 0) {
    names_.Found(path);
    return 0;
  }
  std::string resolved = ResolveHostPath(host, &names_);
  if (resolved == path) return error;
  path = std::move(resolved);
  return operation(path);
}

int PosixFileSystem::Open(std::string_view name, OpenAccess access, Handle& handle) {
  int flags = access == OpenAccess::kReadOnly    ? O_RDONLY
              : access == OpenAccess::kWriteOnly ? O_WRONLY
                                                 : O_RDWR;
  std::string path;
  int fd = -1;
  int error = OnExistingPath(name, path, [&fd, flags](const std::string& host) {
    fd = OpenDescriptor(host, flags);
    return fd < 0 ? errno : 0;
  });
  if (error != 0) return DosErrorFromErrno(error, path, &names_);
  return TakeOpened(fd, flags, handle);
}

int PosixFileSystem::Create(std::string_view name, Handle& handle) {
  std::string path = Resolve(name);
  int result = OpenHost(path, O_RDWR | O_CREAT | O_TRUNC, handle, names_);
  if (result == kDosOk) names_.Added(path);
  return result;
}

// O_EXCL makes an existing file an error (80) instead of cutting it, even one spelt in another
// case, since Resolve has found its spelling. The lambda reports only whether the file was made;
// the DOS code leaves through `result`.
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
  // After EINTR, Linux has already released the descriptor; a second close could hit one opened
  // since, so the call counts as done.
  if (::close(handle) != 0 && errno != EINTR) return DosErrorFromErrno(errno, "");
  return kDosOk;
}

// One read: a regular file delivers fewer bytes than asked only at its end,
// and ReadFully asks again for what a short read left, so a second read here
// would only find the end once more.
int PosixFileSystem::Read(Handle handle, void* buffer, size_t count, size_t& done) {
  done = 0;
  ssize_t n;
  do {
    n = ::read(handle, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno == EIO ? kDosReadFault : DosErrorFromErrno(errno, "");
  done = static_cast<size_t>(n);
  return kDosOk;
}

int PosixFileSystem::Write(Handle handle, const void* buffer, size_t count, size_t& done) {
  done = 0;
  // In DOS a write of no bytes sets the file's length to the current position: at 100 in a file of
  // 300 bytes, 100 remain; past the end, the file grows with zeros.
  if (count == 0) {
    off_t position = lseek(handle, 0, SEEK_CUR);
    if (position < 0 || ftruncate(handle, position) != 0) return DosErrorFromErrno(errno, "");
    return kDosOk;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  // The caller must compare `done` with `count`, since a full disk also returns kDosOk.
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
  // A move to before the start fails with EINVAL, giving 87, and leaves `position` as it was; one
  // past the end succeeds without growing the file.
  off_t result = lseek(handle, static_cast<off_t>(offset), whence);
  if (result < 0) return DosErrorFromErrno(errno, "");
  position = result;
  return kDosOk;
}

int PosixFileSystem::Sync(Handle handle) {
  if (fsync(handle) != 0) return DosErrorFromErrno(errno, "");
  return kDosOk;
}

// Starts writing the file's changed pages without waiting; offset and length 0 take in the whole
// file. It makes nothing durable by itself, so Sync must still follow.
void PosixFileSystem::StartSync(Handle handle) {
#ifdef SYNC_FILE_RANGE_WRITE
  sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);  // Sync sees any failure
#else
  (void)handle;
#endif
}

int PosixFileSystem::Delete(std::string_view name) {
  std::string path;
  int error = OnExistingPath(
      name, path, [](const std::string& host) { return unlink(host.c_str()) == 0 ? 0 : errno; });
  // A temporary file's replacement ends with its deletion, done or not, so
  // its slot in the interrupt's table is given back either way.
  ForgetTemporaryFile(path);
  // unlink refuses a directory (EISDIR or EPERM): access denied, as in DOS.
  if (error != 0) return DosErrorFromErrno(error, path, &names_);
  names_.Removed(path);
  return kDosOk;
}

int PosixFileSystem::GetAttributes(std::string_view name, uint16_t& attributes) {
  std::string path;
  struct stat info;
  int error = OnExistingPath(name, path, [&info](const std::string& host) {
    if (host.empty()) return ENOENT;
    return stat(host.c_str(), &info) == 0 ? 0 : errno;
  });
  if (error != 0) return path.empty() ? kDosFileNotFound : DosErrorFromErrno(error, path, &names_);
  attributes = S_ISDIR(info.st_mode) ? kAttrDirectory : kAttrArchive;
  if (access(path.c_str(), W_OK) != 0) attributes |= kAttrReadOnly;
  return kDosOk;
}

int PosixFileSystem::Rename(std::string_view from, std::string_view to) {
  std::string source = Resolve(from);
  std::string target = Resolve(to);
  if (::rename(source.c_str(), target.c_str()) != 0) return DosErrorFromErrno(errno, source);
  // Removed must come before Added: when both names resolve to the same file, as "chart.QV" and
  // "Chart.Qv" do with chart.qv on disk, the other order would drop a name that still exists.
  names_.Removed(source);
  names_.Added(target);
  ForgetTemporaryFile(source);
  return kDosOk;
}

int PosixFileSystem::SyncDirectoryOf(std::string_view name) {
  std::string path = Resolve(name);
  std::string directory(ParentOf(path));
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
