// One operation of the POSIX host layer on a real file, with its DOS result
// on standard output ("code done"), for the tests that fail the operating
// system's calls underneath it:
//   fiu_probe open|read|write|fsync|close|unlink PATH
//   fiu_probe rename PATH NEWPATH
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix_file_system.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  qv::PosixFileSystem files;
  std::string op = argv[1], path = argv[2];
  qv::FileSystem::Handle handle = -1;
  size_t done = 0;
  int code = 0;
  char buffer[16] = {};
  if (op == "open") {
    code = files.Open(path, qv::OpenAccess::kReadOnly, handle);
  } else if (op == "read") {
    code = files.Open(path, qv::OpenAccess::kReadOnly, handle);
    if (code == 0) code = files.Read(handle, buffer, sizeof buffer, done);
  } else if (op == "write" || op == "fsync" || op == "close") {
    code = files.Open(path, qv::OpenAccess::kReadWrite, handle);
    if (code == 0 && op == "write") code = files.Write(handle, "abc", 3, done);
    if (code == 0 && op == "fsync") code = files.Sync(handle);
    if (code == 0 && op == "close") {
      code = files.Close(handle);
      handle = -1;
    }
  } else if (op == "rename" && argc > 3) {
    code = files.Rename(path, argv[3]);
  } else if (op == "unlink") {
    code = files.Delete(path);
  } else {
    return 2;
  }
  if (handle != -1) files.Close(handle);
  std::printf("%d %zu\n", code, done);
  return 0;
}
