// The glossary made from one menu entry: the entry's header page, then either
// the pages its index page lists, in that order, or every page reachable from
// its start page by cross references, in page number order.
#pragma once

#include "glossary/glossary_output.h"
#include "glossary/menu.h"
#include "glossary/resource_file.h"
#include "platform/process.h"

namespace qv::glossary {

// Writes the glossary of `entry` through `output`. Warns of an entry type that
// is neither index nor tree and of invalid cross references; ends the run
// (exit code 0) when a page cannot be loaded, with the glossary as far as it
// got in place.
void WriteEntry(Host& host, ResourceFile& chain, const MenuEntry& entry, GlossaryOutput& output);

}  // namespace qv::glossary
