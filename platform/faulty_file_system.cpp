#include "platform/faulty_file_system.h"

#include "platform/dos_error.h"

namespace qv {

// Call it once per operation, as each call moves the count. With failAt_ at 3, kOnce fails the
// third operation alone, kFromThenOn the third and those after it. FailAt does not restart the
// count, so k is measured from construction.
bool FaultyFileSystem::Fails(Kind kind, std::string_view name, std::string_view target) {
  ++operations_;
  bool fails = failAt_ != 0 &&
               (operations_ == failAt_ || (mode_ == Mode::kFromThenOn && operations_ > failAt_));
  if (fails) ++failures_;
  // The flag tells of planned faults only; an error from the inner file system is logged as not
  // failed.
  log_.push_back({kind, std::string(name), std::string(target), fails});
  return fails;
}

std::string FaultyFileSystem::NameOf(Handle handle) const {
  auto name = names_.find(handle);
  return name == names_.end() ? std::string() : name->second;
}

int FaultyFileSystem::Open(std::string_view name, OpenAccess access, Handle& handle) {
  int result = inner_.Open(name, access, handle);
  if (result == kDosOk) names_[handle] = std::string(name);
  log_.push_back({Kind::kOpen, std::string(name), {}, false});
  return result;
}

int FaultyFileSystem::Create(std::string_view name, Handle& handle) {
  if (Fails(Kind::kCreate, name)) return kDosAccessDenied;
  int result = inner_.Create(name, handle);
  if (result == kDosOk) names_[handle] = std::string(name);
  return result;
}

int FaultyFileSystem::CreateTemporary(std::string_view name, Handle& handle) {
  if (Fails(Kind::kCreate, name)) return kDosAccessDenied;
  int result = inner_.CreateTemporary(name, handle);
  if (result == kDosOk) names_[handle] = std::string(name);
  return result;
}

int FaultyFileSystem::Close(Handle handle) {
  // The handle is given back in any case; only the result tells of the fault,
  // as when a full disk shows at close.
  std::string name = NameOf(handle);
  // NameOf has returned a copy, so the log entry below still has the name. The entry goes before
  // the inner close, after which the handle's number may be given out again.
  names_.erase(handle);
  int result = inner_.Close(handle);
  return Fails(Kind::kClose, name) ? kDosWriteFault : result;
}

int FaultyFileSystem::Read(Handle handle, void* buffer, size_t count, size_t& done) {
  ++reads_;
  bool fails = failReadAt_ != 0 &&
               (reads_ == failReadAt_ || (readMode_ == Mode::kFromThenOn && reads_ > failReadAt_));
  if (!fails) return inner_.Read(handle, buffer, count, done);
  ++readFailures_;
  // The read is made in full first, since only its result tells how many bytes there are to halve.
  // A real error is passed on as it is.
  int result = inner_.Read(handle, buffer, count, done);
  if (result != kDosOk) return result;
  // Half of what arrived is kept, and the file goes back to its end; a short
  // read still delivers a byte, as one that delivers none ends the file.
  size_t kept = readFault_ == ReadFault::kError ? done / 2 : done - done / 2;
  // Of 7 bytes, kError keeps 3 and goes back 4, while kShort keeps 4 and goes back 3. Of a single
  // byte, kError keeps none and kShort keeps it. At the end of the file both keep 0.
  int64_t position = 0;
  result = inner_.Seek(handle, -static_cast<int64_t>(done - kept), SeekOrigin::kCurrent, position);
  if (result != kDosOk) return result;
  done = kept;
  return readFault_ == ReadFault::kError ? kDosReadFault : kDosOk;
}

int FaultyFileSystem::Write(Handle handle, const void* buffer, size_t count, size_t& done) {
  if (!Fails(Kind::kWrite, NameOf(handle))) return inner_.Write(handle, buffer, count, done);
  // A disk that runs out of room takes what fits (here the first half) before
  // it refuses the rest; the short count is the only sign, as DOS reports it.
  // (A write of nothing would cut the file.)
  done = 0;
  return count / 2 == 0 ? kDosOk : inner_.Write(handle, buffer, count / 2, done);
}

int FaultyFileSystem::Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) {
  return inner_.Seek(handle, offset, origin, position);
}

int FaultyFileSystem::Sync(Handle handle) {
  if (Fails(Kind::kSync, NameOf(handle))) return kDosWriteFault;
  return inner_.Sync(handle);
}

int FaultyFileSystem::Delete(std::string_view name) {
  if (Fails(Kind::kDelete, name)) return kDosAccessDenied;
  return inner_.Delete(name);
}

int FaultyFileSystem::GetAttributes(std::string_view name, uint16_t& attributes) {
  return inner_.GetAttributes(name, attributes);
}

int FaultyFileSystem::Rename(std::string_view from, std::string_view to) {
  if (Fails(Kind::kRename, from, to)) return kDosAccessDenied;
  return inner_.Rename(from, to);
}

int FaultyFileSystem::SyncDirectoryOf(std::string_view name) {
  if (Fails(Kind::kSyncDirectory, name)) return kDosWriteFault;
  return inner_.SyncDirectoryOf(name);
}

}  // namespace qv
