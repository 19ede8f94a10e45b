#include "glossary/resource_chain.h"

#include <string>

#include "common/buffered_streams.h"
#include "common/strings.h"
#include "glossary/resource_config.h"
#include "platform/dos_error.h"

namespace qv::glossary {
namespace {

constexpr std::string_view kMainFile = "QV.RES";

std::unique_ptr<DosFileStream> OpenForReading(Host& host, const Text& name) {
  return std::make_unique<DosFileStream>(host.files, name, DosFileStream::kOpenRead);
}

// The pages of a file are read through cached blocks of it, so that loading
// a page costs no DOS call of its own, as a rule. The pages of an entry lie
// near each other, as a rule, and are taken in their order: two blocks read
// each block of them once, where each block kept more costs fresh memory.
constexpr size_t kReadAheadBlocks = 2;

std::unique_ptr<ResourceFile> InitReadingAhead(Host& host, std::unique_ptr<DosFileStream> stream) {
  return ResourceFile::Init(
      host.heap,
      std::make_unique<ReadAheadStream>(
          std::move(stream), ReadAheadStream::PositionInError::kMinusOne, kReadAheadBlocks));
}

void AddConfiguredFiles(Host& host, std::unique_ptr<ResourceFile>& head,
                        std::vector<std::string>& read, const NoticeSink& notice) {
  const Text configName(kResourceConfigName);
  read.emplace_back(DosName(UpperCase(configName)));
  FileSystem::Handle handle = -1;
  if (host.files.Open(kResourceConfigName, OpenAccess::kReadOnly, handle) != kDosOk) {
    // Only a configuration file that is not there means no additional files.
    if (IsExistingFile(host.files, kResourceConfigName)) {
      notice(ChainNotice::kConfigUnreadable, configName);
    }
    return;
  }
  DosTextReader config(host.files, handle);
  while (!config.AtEnd()) {
    Text name = RegisteredHostName(config.ReadLine());
    if (name.empty()) continue;
    read.emplace_back(DosName(UpperCase(name)));
    auto stream = OpenForReading(host, name);
    if (stream->Status != kStreamOk) {
      notice(ChainNotice::kFileNotLoaded, name);
      continue;
    }
    std::unique_ptr<ResourceFile> file = InitReadingAhead(host, std::move(stream));
    if (file == nullptr) {
      notice(ChainNotice::kFileInvalid, name);
      continue;
    }
    file->AppendNext(std::move(head));
    head = std::move(file);
  }
  // The files listed after a failed read are not known.
  if (config.Failure() != kDosOk) notice(ChainNotice::kConfigUnreadable, configName);
  host.files.Close(handle);
}

}  // namespace

OpenedChain OpenResourceChain(Host& host, std::vector<std::string>& read,
                              const NoticeSink& notice) {
  auto stream = OpenForReading(host, Text(kMainFile));
  if (stream->Status != kStreamOk) return {nullptr, ChainStatus::kMainFileUnusable};
  std::unique_ptr<ResourceFile> head = InitReadingAhead(host, std::move(stream));
  // A QV.RES whose directory cannot be held or read leaves no page to load.
  if (head == nullptr) return {nullptr, ChainStatus::kMainFileUnusable};
  read.emplace_back(kMainFile);
  AddConfiguredFiles(host, head, read, notice);
  return {std::move(head), ChainStatus::kOk};
}

LoadedPage LoadPage(Host& host, ResourceFile& chain, int16_t id, PageUse use) {
  if (!chain.Select(static_cast<uint16_t>(id))) return {{}, ChainStatus::kPageUnreadable, id};
  uint32_t size = chain.SelectedSize();
  if (size > kLargestPage || host.heap.LargestFreeBlock() < static_cast<int64_t>(size)) {
    return {{}, ChainStatus::kPageTooLarge, id};
  }
  if (use == PageUse::kInPassing && size > 0) {
    std::span<const uint8_t> held = chain.Held();
    if (held.size() >= size) return {Page(held.first(size)), ChainStatus::kOk, id};
  }
  auto copy = std::make_unique<HeapBlock>(host.heap, size);
  if (!copy->Ok()) return {{}, ChainStatus::kNoHeapBlock, id};
  chain.ReadBlock(copy->data(), static_cast<uint16_t>(size));
  // Zeros stand in for bytes beyond the end of a file, not for a read the
  // disk refused.
  if (chain.ReadFailure() != 0) return {{}, ChainStatus::kPageUnreadable, id};
  return {Page(std::move(copy)), ChainStatus::kOk, id};
}

}  // namespace qv::glossary
