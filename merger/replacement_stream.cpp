#include "merger/replacement_stream.h"

#include "platform/dos_error.h"

namespace qv::merger {

ReplacementStream::ReplacementStream(FileSystem& files, const Text& name)
    : replacement_(files, name.view()) {
  if (!Created()) return;
  file_ = std::make_unique<DosFileStream>(files, replacement_.handle());
  buffered_ = std::make_unique<WriteBehindStream>(*file_);
}

int ReplacementStream::Commit() {
  if (!Created()) return replacement_.error();
  buffered_->Flush();
  if (buffered_->Status != kStreamOk || file_->Status != kStreamOk) {
    replacement_.Abandon();
    int info = file_->ErrorInfo;
    return info != kDosOk ? info : kDosWriteFault;
  }
  return replacement_.Commit();
}

}  // namespace qv::merger
