#include <windows.h>

#include <vector>

#include "platform/interrupts.h"
#include "platform/standard_output.h"

namespace qv {
namespace {

// The console's control handler runs on a thread of its own, so the table is
// guarded by a lock. The handler keeps the lock once it has removed the
// files, so that no temporary file is made after it.
SRWLOCK lock = SRWLOCK_INIT;
std::vector<std::wstring>* noted = nullptr;

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  AcquireSRWLockExclusive(&lock);
  if (noted != nullptr) {
    for (const std::wstring& path : *noted) DeleteFileW(path.c_str());
  }
  // Last, since it may wait for a reader of the output: the line still open.
  WritePendingOutput();
  // The default handler ends the process as Ctrl-C ends it.
  return FALSE;
}

}  // namespace

void RemoveTemporaryFilesOnInterrupt() { SetConsoleCtrlHandler(OnControl, TRUE); }

bool CreateNotedTemporaryFile(const HostPathText& path, const std::function<bool()>& create) {
  // The handler waits for the lock, so it finds the file noted.
  AcquireSRWLockExclusive(&lock);
  bool created = create();
  if (created) {
    if (noted == nullptr) noted = new std::vector<std::wstring>();
    noted->push_back(path);
  }
  ReleaseSRWLockExclusive(&lock);
  return created;
}

void ForgetTemporaryFile(const HostPathText& path) {
  AcquireSRWLockExclusive(&lock);
  if (noted != nullptr) std::erase(*noted, path);
  ReleaseSRWLockExclusive(&lock);
}

}  // namespace qv
