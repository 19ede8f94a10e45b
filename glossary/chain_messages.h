// QVTOPICS's messages for the resource chain: the warnings of the files it
// goes on without, and the end of the run when QV.RES or a page cannot be
// used.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "glossary/resource_chain.h"
#include "platform/process.h"

namespace qv::glossary {

// OpenResourceChain with its warnings on the console; ends the run (exit
// code 0) when QV.RES cannot be used.
std::unique_ptr<ResourceFile> OpenChainOrEnd(Host& host, std::vector<std::string>& read);

// LoadPage; ends the run (exit code 0) when the page cannot be loaded, and
// with the run-time error 203 when its memory runs out after all. `beforeEnd`,
// when set, runs first.
Page PageOrEnd(Host& host, ResourceFile& chain, int16_t id, PageUse use,
               const std::function<void()>& beforeEnd = {});

}  // namespace qv::glossary
