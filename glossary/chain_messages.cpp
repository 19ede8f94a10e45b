/*
 * Turns the outcome of opening the resource chain and loading its pages into console warnings or
 * the end of the run. Warnings arrive through a callback during OpenResourceChain, and the run can
 * go on after them. A status other than kOk ends in a halt, so a caller that gets a result back
 * has no status left to check.
 */
#include "glossary/chain_messages.h"

#include <string>

#include "glossary/messages.h"
#include "platform/message_text.h"

namespace qv::glossary {
namespace {

void Warn(Console& console, ChainNotice notice, const Text& name) {
  switch (notice) {
    case ChainNotice::kConfigUnreadable:
      console.WriteLine(Filled(messages::kConfigUnreadable, {name.view()}));
      break;
    case ChainNotice::kFileNotLoaded:
      console.WriteLine(Filled(messages::kFileNotLoaded, {name.view()}));
      break;
    case ChainNotice::kFileInvalid:
      console.WriteLine(Filled(messages::kFileInvalid, {name.view()}));
      break;
  }
}

}  // namespace

std::unique_ptr<ResourceFile> OpenChainOrEnd(Host& host, std::vector<std::string>& read) {
  OpenedChain chain = OpenResourceChain(
      host, read, [&](ChainNotice notice, const Text& name) { Warn(host.console, notice, name); });
  if (chain.status != ChainStatus::kOk) Halt(0, std::string(messages::kCantOpenMain) + "\r\n");
  return std::move(chain.head);
}

Page PageOrEnd(Host& host, ResourceFile& chain, int16_t id, PageUse use,
               const std::function<void()>& beforeEnd) {
  LoadedPage loaded = LoadPage(host, chain, id, use);
  // This has to come before the switch, since the halts there do not come back. The glossary
  // builder closes its output here, which puts the pages written so far in place.
  if (loaded.status != ChainStatus::kOk && beforeEnd) beforeEnd();
  switch (loaded.status) {
    case ChainStatus::kOk:
      return std::move(loaded.page);
    case ChainStatus::kPageTooLarge:
      Halt(0, std::string(messages::kOutOfMemory) + "\r\n");
    case ChainStatus::kNoHeapBlock:
      HaltWithRunTimeError(kRunTimeHeapOverflow);
    case ChainStatus::kPageUnreadable:
    case ChainStatus::kMainFileUnusable:
      break;
  }
  // Both remaining statuses end here, and the number shown is the one LoadPage reports, not the
  // `id` asked for.
  Halt(0, Filled(messages::kPageUnreadable, {std::to_string(loaded.id)}) + "\r\n");
}

}  // namespace qv::glossary
