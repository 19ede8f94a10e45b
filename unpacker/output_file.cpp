/*
 * Carries one data file from opening to the hand-over for syncing. The three ways to open it end
 * in Opened, which clears an earlier failure and ties the write-behind buffer to the new handle.
 * Close flushes that buffer and passes the handle, still open, to the run's unsynced list, so the
 * player's files are synced and closed later as a batch.
 */
#include "unpacker/output_file.h"

#include "platform/dos_error.h"

namespace qv::unpacker {

OutputFile::~OutputFile() {
  // A replacement not closed is abandoned with replacement_: the old file
  // stays.
  if (open_ && !replacement_) {
    Checked(pending_.Flush());
    run_.host.files.Close(handle_);
  }
  // Must come after the flush, as it takes the buffer away; the next OutputFile of the run can
  // then reuse its memory.
  run_.buffers.Give(pending_.TakeBytes());
}

bool OutputFile::Opened(bool ok) {
  open_ = ok;
  failed_ = !ok;
  pending_.Start(handle_);
  nextWrite_ = 0;
  return ok;
}

bool OutputFile::Create() { return Opened(run_.host.files.Create(path_, handle_) == kDosOk); }

bool OutputFile::Replace() {
  replacement_ = std::make_unique<FileReplacement>(run_.host.files, path_);
  handle_ = replacement_->handle();
  return Opened(replacement_->error() == kDosOk);
}

bool OutputFile::OpenExisting() {
  return Opened(run_.host.files.Open(path_, OpenAccess::kReadWrite, handle_) == kDosOk);
}

bool OutputFile::CreateOrReport() {
  if (Create()) return true;
  if (report_) status_.NoteUnwritten(path_);
  return false;
}

void OutputFile::Fail() {
  // Tested before failed_ is set, so a file that fails repeatedly is noted once.
  if (!failed_ && report_) status_.NoteUnwritten(path_);
  failed_ = true;
}

size_t OutputFile::ReadAt(int64_t offset, void* data, size_t size) {
  if (!Ok()) return 0;
  size_t done = pending_.ReadAt(offset, data, size);
  Checked(pending_.Ok());
  return done;
}

bool OutputFile::Close() {
  if (!open_) return false;
  Checked(pending_.Flush());
  // Cleared on success and failure alike, so that the destructor does not flush or close the
  // handle a second time.
  open_ = false;
  if (failed_) {
    if (replacement_) {
      replacement_->Abandon();
    } else {
      run_.host.files.Close(handle_);
    }
    return false;
  }
  run_.host.files.StartSync(handle_);
  run_.unsynced.push_back({handle_, path_, !report_, std::move(replacement_)});
  return true;
}

}  // namespace qv::unpacker
