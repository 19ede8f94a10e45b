// A file system that hands every operation to another one: the base of a
// stand-in that changes a few operations (fails them, say) and leaves the rest
// as they are.
#pragma once

#include "platform/file_system.h"

namespace qv {

// Handles, error codes and output parameters pass through unchanged, so a handle opened here is
// equally valid on the inner file system. An override in a subclass affects only calls made
// through this object: if the inner CreateTemporary calls its own Create, as MemoryFileSystem
// does, an overridden Create here is not reached. A subclass that must catch both has to override
// both.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  int Open(std::string_view name, OpenAccess access, Handle& handle) override {
    return inner_.Open(name, access, handle);
  }
  int Create(std::string_view name, Handle& handle) override { return inner_.Create(name, handle); }
  int CreateTemporary(std::string_view name, Handle& handle) override {
    return inner_.CreateTemporary(name, handle);
  }
  int Close(Handle handle) override { return inner_.Close(handle); }
  int Read(Handle handle, void* buffer, size_t count, size_t& done) override {
    return inner_.Read(handle, buffer, count, done);
  }
  int Write(Handle handle, const void* buffer, size_t count, size_t& done) override {
    return inner_.Write(handle, buffer, count, done);
  }
  int Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) override {
    return inner_.Seek(handle, offset, origin, position);
  }
  int Sync(Handle handle) override { return inner_.Sync(handle); }
  void StartSync(Handle handle) override { inner_.StartSync(handle); }
  int Delete(std::string_view name) override { return inner_.Delete(name); }
  int GetAttributes(std::string_view name, uint16_t& attributes) override {
    return inner_.GetAttributes(name, attributes);
  }
  int Rename(std::string_view from, std::string_view to) override {
    return inner_.Rename(from, to);
  }
  int SyncDirectoryOf(std::string_view name) override { return inner_.SyncDirectoryOf(name); }
  void ForgetCachedNames() override { inner_.ForgetCachedNames(); }

 private:
  // Held by reference and not owned: the inner file system must outlive this object, and state set
  // on it directly shows through here at once.
  FileSystem& inner_;
};

}  // namespace qv
