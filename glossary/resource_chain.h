// The help glossary's view of the resource files: QV.RES and the additional
// files listed in qv-res.cfg, opened as one chain in which a file listed later
// overrides the ones listed before it and QV.RES, and whole pages loaded from
// it into memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "glossary/resource_file.h"
#include "platform/process.h"

namespace qv::glossary {

inline constexpr uint32_t kLargestPage = 64000;

// Opens QV.RES in the current directory, then each file that qv-res.cfg
// names, and returns the chain head. Warns of additional files that cannot be
// opened, read or held and skips them, and of a qv-res.cfg whose reading
// failed; ends the run (exit code 0) when QV.RES cannot be opened, read or
// held. `read` gets the upper-cased name (as DOS sees it) of every file the
// chain reads or was to read, qv-res.cfg included.
std::unique_ptr<ResourceFile> OpenResourceChain(Host& host, std::vector<std::string>& read);

// Loads page `id` through the chain. Ends the run (exit code 0) when no file
// holds it, the disk refuses a read of it, or it is larger than 64000 bytes
// or the free memory. Bytes beyond the end of its file are zeros; memory that
// runs out on the way is the run-time error 203.
std::unique_ptr<HeapBlock> LoadPage(Host& host, ResourceFile& chain, int16_t id);

}  // namespace qv::glossary
