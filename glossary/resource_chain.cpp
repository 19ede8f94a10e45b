#include "glossary/resource_chain.h"

#include <string>

#include "common/buffered_streams.h"
#include "common/strings.h"
#include "glossary/resource_config.h"
#include "platform/dos_error.h"

namespace qv::glossary {
namespace {

constexpr std::string_view kMainFile = "QV.RES";
constexpr std::string_view kCantReadConfig = "WARNING: Can't read qv-res.cfg\r\n";

std::unique_ptr<DosFileStream> OpenForReading(Host& host, const Text& name) {
  return std::make_unique<DosFileStream>(host.files, name, DosFileStream::kOpenRead);
}

// The pages of a file are read through a few cached blocks of it, so that
// loading a page costs no DOS call of its own, as a rule.
std::unique_ptr<ResourceFile> InitReadingAhead(Host& host, std::unique_ptr<DosFileStream> stream) {
  return ResourceFile::Init(host.heap, std::make_unique<ReadAheadStream>(std::move(stream)));
}

void AddConfiguredFiles(Host& host, std::unique_ptr<ResourceFile>& head,
                        std::vector<std::string>& read) {
  read.emplace_back(DosName(UpperCase(Text(kResourceConfigName))));
  FileSystem::Handle handle = -1;
  if (host.files.Open(kResourceConfigName, OpenAccess::kReadOnly, handle) != kDosOk) {
    // Only a configuration file that is not there means no additional files.
    if (IsExistingFile(host.files, kResourceConfigName)) host.console.Write(kCantReadConfig);
    return;
  }
  DosTextReader config(host.files, handle);
  while (!config.AtEnd()) {
    Text name = RegisteredHostName(config.ReadLine());
    if (name.empty()) continue;
    read.emplace_back(DosName(UpperCase(name)));
    auto stream = OpenForReading(host, name);
    if (stream->Status != kStreamOk) {
      host.console.WriteLine("WARNING: Can't load additional resource file " + name.str());
      continue;
    }
    std::unique_ptr<ResourceFile> file = InitReadingAhead(host, std::move(stream));
    if (file == nullptr) {
      host.console.WriteLine("WARNING: File " + name.str() + " is invalid");
      continue;
    }
    file->AppendNext(std::move(head));
    head = std::move(file);
  }
  // The files listed after a failed read are not known.
  if (config.Failure() != kDosOk) host.console.Write(kCantReadConfig);
  host.files.Close(handle);
}

}  // namespace

std::unique_ptr<ResourceFile> OpenResourceChain(Host& host, std::vector<std::string>& read) {
  auto stream = OpenForReading(host, Text(kMainFile));
  if (stream->Status != kStreamOk) Halt(0, "Can't open QV.RES\r\n");
  std::unique_ptr<ResourceFile> head = InitReadingAhead(host, std::move(stream));
  // A QV.RES whose directory cannot be held or read leaves no page to load.
  if (head == nullptr) Halt(0, "Can't open QV.RES\r\n");
  read.emplace_back(kMainFile);
  AddConfiguredFiles(host, head, read);
  return head;
}

std::unique_ptr<HeapBlock> LoadPage(Host& host, ResourceFile& chain, int16_t id) {
  if (!chain.Select(static_cast<uint16_t>(id))) {
    Halt(0, "Error in resource file: Could not read page #" + std::to_string(id) + ".\r\n");
  }
  uint32_t size = chain.SelectedSize();
  if (size > kLargestPage || host.heap.LargestFreeBlock() < static_cast<int64_t>(size)) {
    Halt(0, "Out of memory.\r\n");
  }
  auto page = std::make_unique<HeapBlock>(host.heap, size);
  if (!page->Ok()) HaltWithRunTimeError(kRunTimeHeapOverflow);
  chain.ReadBlock(page->data(), static_cast<uint16_t>(size));
  // Zeros stand in for bytes beyond the end of a file, not for a read the
  // disk refused.
  if (chain.ReadFailure() != 0) {
    Halt(0, "Error in resource file: Could not read page #" + std::to_string(id) + ".\r\n");
  }
  return page;
}

}  // namespace qv::glossary
