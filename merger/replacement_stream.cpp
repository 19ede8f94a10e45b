/*
 * Flushes the gathered output into the temporary file, and has that file moved into place only if
 * the flush succeeded.
 */
#include "merger/replacement_stream.h"

#include "platform/dos_error.h"

namespace qv::merger {

ReplacementStream::ReplacementStream(FileSystem& files, const Text& name)
    : replacement_(files, name.view()), buffered_(files, replacement_.handle()) {}

int ReplacementStream::Commit() {
  if (!Created()) return replacement_.error();
  buffered_.Flush();
  if (buffered_.Status != kStreamOk) {
    replacement_.Abandon();
    int info = buffered_.ErrorInfo;
    // A failed flush must not return kDosOk, so kDosWriteFault stands in where the stream recorded
    // no code.
    return info != kDosOk ? info : kDosWriteFault;
  }
  return replacement_.Commit();
}

}  // namespace qv::merger
