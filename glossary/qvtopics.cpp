/*
 * Runs one extraction from start to end: opens the chain of resource files, has a menu entry
 * chosen, checks its output name, then writes the entry's pages. The chain must stay open until
 * WriteEntry returns, since the menu and the pages both come through it. Both refusals of a name
 * end with code 0, as success does.
 */
#include "glossary/qvtopics.h"

#include <algorithm>
#include <memory>
#include <string>

#include "common/strings.h"
#include "glossary/chain_messages.h"
#include "glossary/glossary_builder.h"
#include "glossary/glossary_output.h"
#include "glossary/menu.h"
#include "glossary/messages.h"
#include "platform/message_text.h"
#include "platform/release.h"

namespace qv {
namespace {

constexpr std::string_view kBanner = "QVTOPICS v1.6 - Trevic help glossary extractor\r\n";
// Shown only for "--help": the program itself takes no parameters.
constexpr std::string_view kUsage =
    "\r\n"
    "Usage: QVTOPICS\r\n"
    "\r\n"
    "Run it in the Trevic directory, which holds QV.RES. It shows the entries\r\n"
    "of the help menu, asks for one letter, and writes the help pages of the\r\n"
    "chosen entry as one text file, under the name the entry gives. Pages of\r\n"
    "the resource files listed in qv-res.cfg take precedence over QV.RES.\r\n";

std::string HelpScreen() { return std::string(kBanner) + std::string(kUsage); }

}  // namespace

int RunQvtopics(Host& host) {
  using namespace glossary;
  AnswerReleaseParameters(host, "qvtopics", HelpScreen);
  host.console.Write(kBanner);
  std::vector<std::string> read;
  std::unique_ptr<ResourceFile> chain = OpenChainOrEnd(host, read);
  MenuEntry entry = ChooseEntry(host, *chain);
  const std::string name = entry.outputName.str();
  // A menu that names one of the files the glossary is made from must not
  // have it overwritten.
  std::string dosName(DosName(UpperCase(entry.outputName)));
  // Names are compared in upper case, so an entry that names qv.res matches QV.RES.
  bool readFile = std::find(read.begin(), read.end(), dosName) != read.end();
  // This comes before GlossaryOutput is constructed, so a refused name leaves no file behind.
  if (!IsSafeOutputName(entry.outputName) || readFile) {
    Halt(0, Filled(messages::kCantCreate, {name}) + "\r\n");
  }
  GlossaryOutput output(host, entry.outputName);
  if (!output.Created()) Halt(0, Filled(messages::kCantCreate, {name}) + "\r\n");
  output.Say("Making " + name + " from QV.RES:\r\n");
  WriteEntry(host, *chain, entry, output);
  chain.reset();
  output.Close();
  // Reporting follows Close so that a failure while closing is included; the exit code stays 0.
  output.ReportFailure();
  return 0;
}

}  // namespace qv
