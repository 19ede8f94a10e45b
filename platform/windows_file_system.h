// The file services over Win32. Windows already reads names the way DOS does
// ("\" as separator, drive letters, any case), so DOS-form names are used as
// they are; "/" is taken as "\" too. Names are program text in code page 437,
// which reaches Windows as the wide form of its host text (code_page.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace qv {

class WindowsFileSystem : public FileSystem {
 public:
  // Handles are small numbers as in DOS; a table of this many open files
  // stands in for the DOS handle table, and a full one gives code 4.
  static constexpr int kDefaultMaxOpenFiles = 1024;

  explicit WindowsFileSystem(int maxOpenFiles = kDefaultMaxOpenFiles)
      : maxOpenFiles_(maxOpenFiles) {}
  ~WindowsFileSystem() override;
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

  int Open(std::string_view name, OpenAccess access, Handle& handle) override;
  int Create(std::string_view name, Handle& handle) override;
  int CreateTemporary(std::string_view name, Handle& handle) override;
  int Close(Handle handle) override;
  int Read(Handle handle, void* buffer, size_t count, size_t& done) override;
  int Write(Handle handle, const void* buffer, size_t count, size_t& done) override;
  int Seek(Handle handle, int64_t offset, SeekOrigin origin, int64_t& position) override;
  int Sync(Handle handle) override;
  int Delete(std::string_view name) override;
  int GetAttributes(std::string_view name, uint16_t& attributes) override;
  int Rename(std::string_view from, std::string_view to) override;
  int SyncDirectoryOf(std::string_view name) override;

 private:
  int OpenHost(std::string_view name, unsigned long access, unsigned long disposition,
               Handle& handle);
  // The Win32 handle behind a DOS handle, or null for one not open.
  void* Native(Handle handle) const;

  int maxOpenFiles_;
  std::vector<void*> open_;  // slot i is DOS handle kFirstHandle + i; null when free
};

// The wide name that Windows gets for a host name: UTF-8 (or else ANSI)
// decoded, "/" turned into "\", cut at a NUL as DOS would. The file system
// hands it the program's names in their host form (HostFromDos).
std::wstring WideHostName(std::string_view name);

// The UTF-8 form of a wide text from Windows.
std::string Utf8FromWide(std::wstring_view text);

// The DOS error code for a Windows error code (GetLastError).
int DosErrorFromWindows(unsigned long error);

}  // namespace qv
