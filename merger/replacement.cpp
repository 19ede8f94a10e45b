#include "merger/replacement.h"

#include "platform/dos_error.h"

namespace qv::merger {
ReplacementFile::ReplacementFile(FileSystem& files, const Text& name)
    : files_(files), name_(name), temporary_(TemporaryNameFor(name.view())) {
  // Creating over a read-only file is refused, so replacing one is too.
  uint16_t attributes = 0;
  if (files_.GetAttributes(name_.view(), attributes) == kDosOk &&
      (attributes & kAttrReadOnly) != 0) {
    done_ = true;
    return;
  }
  stream_ = std::make_unique<DosFileStream>(files_, temporary_, DosFileStream::kCreate);
  buffered_ = std::make_unique<WriteBehindStream>(*stream_);
  if (stream_->Status != kStreamOk) done_ = true;  // nothing to remove
}

ReplacementFile::~ReplacementFile() {
  if (!done_) Discard();
}

void ReplacementFile::Discard() {
  stream_->Close();
  files_.Delete(temporary_.view());
  done_ = true;
}

bool ReplacementFile::Commit() {
  if (!Created() || done_) return false;
  buffered_->Flush();
  stream_->Sync();
  bool written = buffered_->Status == kStreamOk && stream_->Status == kStreamOk;
  if (stream_->Close() != kDosOk) written = false;
  if (!written || files_.Rename(temporary_.view(), name_.view()) != kDosOk) {
    Discard();
    return false;
  }
  done_ = true;
  // The new content is in place; a directory that can't be synced changes
  // nothing about that.
  files_.SyncDirectoryOf(name_.view());
  return true;
}

}  // namespace qv::merger
