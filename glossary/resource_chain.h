// The help glossary's view of the resource files: QV.RES and the additional
// files listed in qv-res.cfg, opened as one chain in which a file listed later
// overrides the ones listed before it and QV.RES, and whole pages loaded from
// it into memory. The chain reports what went wrong; the program's messages
// for it are in glossary/chain_messages.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/text.h"
#include "glossary/resource_file.h"
#include "platform/process.h"

namespace qv::glossary {

inline constexpr uint32_t kLargestPage = 64000;

// What went wrong in opening the chain or loading a page.
enum class ChainStatus : uint8_t {
  kOk,
  kMainFileUnusable,  // QV.RES cannot be opened, or its directory read or held
  kPageUnreadable,    // no file holds the page, or the disk refused a read of it
  kPageTooLarge,      // larger than 64000 bytes or the largest free block
  kNoHeapBlock,       // the page's block could not be had after all
};

// A file the chain goes on without, with its name as qv-res.cfg gives it.
enum class ChainNotice : uint8_t {
  kConfigUnreadable,  // qv-res.cfg exists but could not be read (to its end)
  kFileNotLoaded,     // an additional file that cannot be opened
  kFileInvalid,       // an additional file that is no resource file, or cannot be held
};
using NoticeSink = std::function<void(ChainNotice notice, const Text& name)>;

struct OpenedChain {
  std::unique_ptr<ResourceFile> head;  // none unless kOk
  ChainStatus status = ChainStatus::kOk;
};

// Opens QV.RES in the current directory, then each file that qv-res.cfg
// names; a file that cannot be used is skipped and told to `notice`, in the
// order met. `read` gets the upper-cased name (as DOS sees it) of every file
// the chain reads or was to read, qv-res.cfg included.
OpenedChain OpenResourceChain(Host& host, std::vector<std::string>& read, const NoticeSink& notice);

// How long a loaded page is used: kept while the chain reads on, or used
// and let go before the chain's next read.
enum class PageUse : uint8_t { kKept, kInPassing };

// The bytes of a loaded page: a copy in a block of the heap of its own, or,
// for a page used in passing, the memory of the chain's reading ahead.
class Page {
 public:
  Page() = default;
  explicit Page(std::unique_ptr<HeapBlock> copy)
      : copy_(std::move(copy)), bytes_(copy_->data(), copy_->size()) {}
  explicit Page(std::span<const uint8_t> held) : bytes_(held) {}

  const uint8_t* data() const { return bytes_.data(); }
  uint16_t size() const { return static_cast<uint16_t>(bytes_.size()); }

 private:
  std::unique_ptr<HeapBlock> copy_;
  std::span<const uint8_t> bytes_;
};

struct LoadedPage {
  Page page;  // empty unless kOk
  ChainStatus status = ChainStatus::kOk;
  int16_t id = 0;  // the page asked for
};

// Loads page `id` through the chain. Bytes beyond the end of its file are
// zeros; a read the disk refused is kPageUnreadable. A page used in passing
// that the chain holds in memory whole is taken where it lies, without a
// copy or a block of the heap: the heap is asked whether it could hold the
// page all the same, and nothing takes a block of it while the page is used.
LoadedPage LoadPage(Host& host, ResourceFile& chain, int16_t id, PageUse use);

}  // namespace qv::glossary
