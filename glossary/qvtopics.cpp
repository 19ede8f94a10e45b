#include "glossary/qvtopics.h"

#include <memory>
#include <string>

#include "glossary/glossary_builder.h"
#include "glossary/glossary_output.h"
#include "glossary/menu.h"
#include "glossary/resource_chain.h"

namespace qv {
namespace {

constexpr std::string_view kBanner = "QVTOPICS v1.6 - Trevic help glossary extractor\r\n";

}  // namespace

int RunQvtopics(Host& host) {
  using namespace glossary;
  host.console.Write(kBanner);
  std::unique_ptr<ResourceFile> chain = OpenResourceChain(host);
  MenuEntry entry = ChooseEntry(host, *chain);
  const std::string name = entry.outputName.str();
  if (!IsSafeOutputName(entry.outputName)) Halt(0, "Can't create " + name + ".\r\n");
  GlossaryOutput output(host, entry.outputName);
  if (!output.Created()) Halt(0, "Can't create " + name + ".\r\n");
  output.Say("Making " + name + " from QV.RES:\r\n");
  WriteEntry(host, *chain, entry, output);
  chain.reset();
  output.Close();
  output.ReportFailure();
  return 0;
}

}  // namespace qv
