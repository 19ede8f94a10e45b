#include "glossary/chain_messages.h"

#include <string>

namespace qv::glossary {
namespace {

void Warn(Console& console, ChainNotice notice, const Text& name) {
  switch (notice) {
    case ChainNotice::kConfigUnreadable:
      console.Write("WARNING: Can't read " + name.str() + "\r\n");
      break;
    case ChainNotice::kFileNotLoaded:
      console.WriteLine("WARNING: Can't load additional resource file " + name.str());
      break;
    case ChainNotice::kFileInvalid:
      console.WriteLine("WARNING: File " + name.str() + " is invalid");
      break;
  }
}

}  // namespace

std::unique_ptr<ResourceFile> OpenChainOrEnd(Host& host, std::vector<std::string>& read) {
  OpenedChain chain = OpenResourceChain(
      host, read, [&](ChainNotice notice, const Text& name) { Warn(host.console, notice, name); });
  if (chain.status != ChainStatus::kOk) Halt(0, "Can't open QV.RES\r\n");
  return std::move(chain.head);
}

std::unique_ptr<HeapBlock> PageOrEnd(Host& host, ResourceFile& chain, int16_t id) {
  LoadedPage loaded = LoadPage(host, chain, id);
  switch (loaded.status) {
    case ChainStatus::kOk:
      return std::move(loaded.page);
    case ChainStatus::kPageTooLarge:
      Halt(0, "Out of memory.\r\n");
    case ChainStatus::kNoHeapBlock:
      HaltWithRunTimeError(kRunTimeHeapOverflow);
    case ChainStatus::kPageUnreadable:
    case ChainStatus::kMainFileUnusable:
      break;
  }
  Halt(0, "Error in resource file: Could not read page #" + std::to_string(loaded.id) + ".\r\n");
}

}  // namespace qv::glossary
