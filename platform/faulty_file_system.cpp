#include "platform/faulty_file_system.h"

#include "platform/dos_error.h"

namespace qv {

bool FaultyFileSystem::Fails() {
  ++operations_;
  bool fails = failAt_ != 0 && (operations_ == failAt_ ||
                                (mode_ == Mode::kFromThenOn && operations_ > failAt_));
  if (fails) ++failures_;
  return fails;
}

int FaultyFileSystem::Open(std::string_view name, OpenAccess access, Handle& handle) {
  return inner_.Open(name, access, handle);
}

int FaultyFileSystem::Create(std::string_view name, Handle& handle) {
  if (Fails()) return kDosAccessDenied;
  return inner_.Create(name, handle);
}

int FaultyFileSystem::Close(Handle handle) {
  // The handle is given back in any case; only the result tells of the fault,
  // as when a full disk shows at close.
  int result = inner_.Close(handle);
  return Fails() ? kDosWriteFault : result;
}

int FaultyFileSystem::Read(Handle handle, void* buffer, size_t count, size_t& done) {
  return inner_.Read(handle, buffer, count, done);
}

int FaultyFileSystem::Write(Handle handle, const void* buffer, size_t count, size_t& done) {
  if (Fails()) {
    done = 0;
    return kDosOk;
  }
  return inner_.Write(handle, buffer, count, done);
}

int FaultyFileSystem::Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) {
  return inner_.Seek(handle, offset, origin, position);
}

int FaultyFileSystem::Sync(Handle handle) {
  if (Fails()) return kDosWriteFault;
  return inner_.Sync(handle);
}

int FaultyFileSystem::Delete(std::string_view name) {
  if (Fails()) return kDosAccessDenied;
  return inner_.Delete(name);
}

int FaultyFileSystem::GetAttributes(std::string_view name, uint16_t& attributes) {
  return inner_.GetAttributes(name, attributes);
}

int FaultyFileSystem::Rename(std::string_view from, std::string_view to) {
  if (Fails()) return kDosAccessDenied;
  return inner_.Rename(from, to);
}

int FaultyFileSystem::SyncDirectoryOf(std::string_view name) {
  if (Fails()) return kDosWriteFault;
  return inner_.SyncDirectoryOf(name);
}

}  // namespace qv
