/*
 * Keeps a directory tree and its files in memory behind DOS-style calls that return error codes.
 * Key reduces a name to the path that indexes nodes_. Open and Create put a shared pointer to the
 * file's bytes into open_ with a position of its own, so handles on one file see each other's
 * writes. Calls that open, change, sync or close report to Note after they take effect; Read, Seek
 * and the Add methods do not.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "platform/dos_error.h"

namespace qv {

// The root has the empty key, so ParentKey of a one-component name finds a directory here.
MemoryFileSystem::MemoryFileSystem() { nodes_[""] = Node{"", true, nullptr}; }

// Splits at either separator, drops empty and "." components and upper-cases the rest:
// "\dir\.\a.txt" gives "DIR/A.TXT". A ".." stays as an ordinary component.
std::string MemoryFileSystem::Key(std::string_view name) {
  std::string key;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view component = name.substr(start, end - start);
    if (!component.empty() && component != ".") {
      if (!key.empty()) key += '/';
      key += AsciiUpperCase(component);
    }
    start = end + 1;
  }
  return key;
}

std::string MemoryFileSystem::ParentKey(const std::string& key) {
  size_t slash = key.find_last_of('/');
  return slash == std::string::npos ? "" : key.substr(0, slash);
}

// Looks at the parent alone: with only directory "A" present, "A/X" is file not found and "B/X" is
// path not found.
int MemoryFileSystem::MissingError(const std::string& key) const {
  auto parent = nodes_.find(ParentKey(key));
  return parent != nodes_.end() && parent->second.directory ? kDosFileNotFound : kDosPathNotFound;
}

void MemoryFileSystem::AddDirectory(std::string_view name) {
  std::string key = Key(name);
  std::string spelling(name);
  std::replace(spelling.begin(), spelling.end(), '\\', '/');
  // Ancestors that already exist stay as they are; new ones are spelled as their upper-case key.
  for (std::string parent = key; !parent.empty(); parent = ParentKey(parent)) {
    nodes_.try_emplace(parent, Node{parent, true, nullptr});
  }
  nodes_[key] = Node{spelling, true, nullptr};
}

void MemoryFileSystem::AddFile(std::string_view name, std::string_view content) {
  std::string key = Key(name);
  std::string parent = ParentKey(key);
  if (nodes_.count(parent) == 0) AddDirectory(parent);
  std::string spelling(name);
  std::replace(spelling.begin(), spelling.end(), '\\', '/');
  nodes_[key] = Node{spelling, false, std::make_shared<std::string>(content)};
}

// Affects later calls by name: a handle already open for writing keeps its own writable flag. An
// unknown name is ignored.
void MemoryFileSystem::SetReadOnly(std::string_view name) {
  auto node = nodes_.find(Key(name));
  if (node != nodes_.end()) node->second.readOnly = true;
}

std::optional<std::string> MemoryFileSystem::Contents(std::string_view name) const {
  auto node = nodes_.find(Key(name));
  if (node == nodes_.end() || node->second.directory) return std::nullopt;
  return *node->second.data;
}

std::map<std::string, std::string> MemoryFileSystem::Files() const {
  std::map<std::string, std::string> files;
  for (const auto& [key, node] : nodes_) {
    if (!node.directory) files[node.spelling] = *node.data;
  }
  return files;
}

size_t MemoryFileSystem::DiskUsed() const {
  size_t used = 0;
  for (const auto& [key, node] : nodes_) {
    if (!node.directory) used += node.data->size();
  }
  return used;
}

// The limit is on handles open at once; numbers count upward and are not reused after Close.
int MemoryFileSystem::NewHandle(std::shared_ptr<std::string> data, bool writable, Handle& handle) {
  if (open_.size() >= handleLimit_) return kDosTooManyOpenFiles;
  handle = nextHandle_++;
  open_[handle] = OpenFile{std::move(data), 0, writable};
  return kDosOk;
}

int MemoryFileSystem::Open(std::string_view name, OpenAccess access, Handle& handle) {
  std::string key = Key(name);
  auto node = nodes_.find(key);
  if (node == nodes_.end()) return MissingError(key);
  if (node->second.directory) return kDosAccessDenied;
  bool writable = access != OpenAccess::kReadOnly;
  if (writable && node->second.readOnly) return kDosAccessDenied;
  int result = NewHandle(node->second.data, writable, handle);
  if (result == kDosOk) Note(LoggedOperation::Kind::kOpen, handle, name);
  return result;
}

int MemoryFileSystem::Create(std::string_view name, Handle& handle) {
  std::string key = Key(name);
  auto node = nodes_.find(key);
  if (node != nodes_.end()) {
    if (node->second.directory || node->second.readOnly) return kDosAccessDenied;
    // Checked before the clear, so running out of handles does not cost the file its contents.
    if (open_.size() >= handleLimit_) return kDosTooManyOpenFiles;
    // Clearing in place keeps the shared string, so handles already open on this file see it empty
    // too.
    node->second.data->clear();
    int result = NewHandle(node->second.data, true, handle);
    if (result == kDosOk) Note(LoggedOperation::Kind::kCreate, handle, name);
    return result;
  }
  auto parent = nodes_.find(ParentKey(key));
  if (parent == nodes_.end() || !parent->second.directory) return kDosPathNotFound;
  if (open_.size() >= handleLimit_) return kDosTooManyOpenFiles;
  std::string spelling(name);
  std::replace(spelling.begin(), spelling.end(), '\\', '/');
  auto data = std::make_shared<std::string>();
  nodes_[key] = Node{spelling, false, data};
  int result = NewHandle(data, true, handle);
  if (result == kDosOk) Note(LoggedOperation::Kind::kCreate, handle, name);
  return result;
}

// A name in use, by a file or a directory, is refused before Create could empty it.
int MemoryFileSystem::CreateTemporary(std::string_view name, Handle& handle) {
  if (nodes_.count(Key(name)) != 0) return kDosFileExists;
  return Create(name, handle);
}

int MemoryFileSystem::Close(Handle handle) {
  if (open_.erase(handle) != 1) return kDosInvalidHandle;
  Note(LoggedOperation::Kind::kClose, handle);
  return kDosOk;
}

int MemoryFileSystem::Read(Handle handle, void* buffer, size_t count, size_t& done) {
  done = 0;
  auto file = open_.find(handle);
  if (file == open_.end()) return kDosInvalidHandle;
  const std::string& data = *file->second.data;
  auto position = static_cast<size_t>(file->second.position);
  // Seek may have left the position past the end; that reads as end of file, with done 0.
  if (count > 0 && position < data.size()) {
    done = std::min(count, data.size() - position);
    std::memcpy(buffer, data.data() + position, done);
    file->second.position += static_cast<int64_t>(done);
  }
  return kDosOk;
}

int MemoryFileSystem::Write(Handle handle, const void* buffer, size_t count, size_t& done) {
  done = 0;
  auto file = open_.find(handle);
  if (file == open_.end()) return kDosInvalidHandle;
  if (!file->second.writable) return kDosAccessDenied;
  std::string& data = *file->second.data;
  auto position = static_cast<size_t>(file->second.position);
  // A write of no bytes sets the file's size to the position, as in DOS: it cuts the tail or, past
  // the end, extends with zeros.
  if (count == 0) {
    data.resize(position);
    Note(LoggedOperation::Kind::kCut, handle, {}, {}, static_cast<int64_t>(position));
    return kDosOk;
  }
  if (diskSize_ != SIZE_MAX) {  // the sum of all files is only needed for a bounded disk
    size_t used = DiskUsed();
    size_t end = position + count;
    size_t growth = end > data.size() ? end - data.size() : 0;
    size_t room = diskSize_ > used ? diskSize_ - used : 0;
    // Overwriting needs no room, only growth does. With 6 bytes free, writing 8 at the end of a
    // file has growth 8 and count becomes 8 - 2 = 6. A gap before the position counts as growth
    // too.
    if (growth > room) count -= std::min(count, growth - room);  // a full disk: short count
  }
  // Leaves before the resize, which could otherwise fill a gap up to the position though nothing
  // is written.
  if (count == 0) return kDosOk;
  if (data.size() < position + count) data.resize(position + count, '\0');
  std::memcpy(data.data() + position, buffer, count);
  file->second.position += static_cast<int64_t>(count);
  done = count;
  Note(LoggedOperation::Kind::kWrite, handle, {}, {}, static_cast<int64_t>(position),
       std::string_view(static_cast<const char*>(buffer), count));
  return kDosOk;
}

// Moves only the handle's position: in a 10-byte file, -3 from the end gives 7. Past the end is
// allowed without growing the file; before the start is refused.
int MemoryFileSystem::Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) {
  auto file = open_.find(handle);
  if (file == open_.end()) return kDosInvalidHandle;
  int64_t base = origin == SeekOrigin::kStart     ? 0
                 : origin == SeekOrigin::kCurrent ? file->second.position
                                                  : static_cast<int64_t>(file->second.data->size());
  if (base + offset < 0) return kDosInvalidParameter;
  file->second.position = base + offset;
  position = file->second.position;
  return kDosOk;
}

int MemoryFileSystem::Sync(Handle handle) {
  if (open_.count(handle) != 1) return kDosInvalidHandle;
  Note(LoggedOperation::Kind::kSync, handle);
  return kDosOk;
}

int MemoryFileSystem::Delete(std::string_view name) {
  std::string key = Key(name);
  auto node = nodes_.find(key);
  if (node == nodes_.end()) return MissingError(key);
  if (node->second.directory || node->second.readOnly) return kDosAccessDenied;
  // Only the name goes; open handles still hold the data through their shared pointer.
  nodes_.erase(node);
  Note(LoggedOperation::Kind::kDelete, -1, name);
  return kDosOk;
}

int MemoryFileSystem::GetAttributes(std::string_view name, uint16_t& attributes) {
  std::string key = Key(name);
  // An empty name is an error although its key is the root's; "\" and "." share that key and
  // report a directory.
  if (Key(name).empty() && name.empty()) return kDosFileNotFound;
  auto node = nodes_.find(key);
  if (node == nodes_.end()) return MissingError(key);
  attributes = node->second.directory ? kAttrDirectory : kAttrArchive;
  if (node->second.readOnly) attributes |= kAttrReadOnly;
  return kDosOk;
}

int MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
  std::string source = Key(from);
  std::string target = Key(to);
  auto node = nodes_.find(source);
  if (node == nodes_.end()) return MissingError(source);
  auto existing = nodes_.find(target);
  // As on POSIX, a rename replaces a read-only file.
  if (existing != nodes_.end() && existing->second.directory) return kDosAccessDenied;
  if (nodes_.count(ParentKey(target)) == 0) return kDosPathNotFound;
  // Copied because the erase below invalidates node; storing the copy afterwards also keeps the
  // file when both names have the same key.
  Node moved = node->second;
  if (existing != nodes_.end()) {
    moved.spelling = existing->second.spelling;
  } else {
    moved.spelling = std::string(to);
    std::replace(moved.spelling.begin(), moved.spelling.end(), '\\', '/');
  }
  nodes_.erase(source);
  nodes_[target] = moved;
  Note(LoggedOperation::Kind::kRename, -1, from, to);
  return kDosOk;
}

// Records the request without checking that the name or its directory exists.
int MemoryFileSystem::SyncDirectoryOf(std::string_view name) {
  Note(LoggedOperation::Kind::kSyncDirectory, -1, name);
  return kDosOk;
}

}  // namespace qv
