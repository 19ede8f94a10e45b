// End-to-end runs of qvtopics on resource files built in a fresh directory:
// the menu and its answers, index and tree entries, the markup, the chain of
// additional resource files, and every way a run ends early.
#include "glossary/qvtopics.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "glossary/fixture/resource_fixture.h"
#include "platform/memory_file_system.h"
#include "tests/support/test_support.h"

namespace qv::glossary {
namespace {

using resource_fixture::MenuLine;
using resource_fixture::ResourceFileBuilder;
using resource_fixture::page::CrossReference;
using testing::ReadFile;
using testing::RunResult;
using testing::SameBytes;

// The page number of the menu; a QV.RES without this page ends the run with "Could not read page
// #12345".
constexpr uint16_t kMenu = 12345;
const std::string kBanner = "QVTOPICS v1.6 - Trevic help glossary extractor\n";

// Gives each test a fresh directory of its own and runs the real executable there, with the given
// text as its input. Files must be put before Run; File and Exists look at what it left behind.
class QvtopicsRun : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& bytes) {
    testing::WriteFile(dir_ / name, bytes);
  }
  RunResult Run(const std::string& input) {
    return testing::RunExecutable(testing::ProgramPath("qvtopics"), {}, dir_.path(), input);
  }
  // A file that is not there reads as "<missing>", so it cannot be taken for an empty one.
  std::string File(const std::string& name) { return ReadFile(dir_ / name).value_or("<missing>"); }
  bool Exists(const std::string& name) { return testing::FileExistsOnDisk(dir_ / name); }

  testing::TempDir dir_;
};

// A menu of three entries between a title and the prompt, and what the
// console shows of it.
std::string ThreeEntryMenu() {
  // The title and the prompt carry five leading spaces because a line that is no entry loses its
  // first five characters. The type "x" does not keep its entry from being listed.
  return "     Help topics\n" + MenuLine(1000, 900, 'g', "INDEX.TXT", "Index of ships") + "\n" +
         MenuLine(2000, 0, 't', "TREE.TXT", "Rules", 2500) + "\n" +
         MenuLine(3000, 0, 'x', "ODD.TXT", "Odd type") + "\r\n     Your choice: ";
}
const std::string kShownMenu =
    "Help topics\n(a)  INDEX.TXT Index of ships\n(b)  TREE.TXT Rules\n(c)  ODD.TXT Odd type\n"
    "Your choice: ";

ResourceFileBuilder Pages() {
  ResourceFileBuilder pages;
  pages.Add(kMenu, ThreeEntryMenu());
  // Index entry: header page, index page and the pages it lists.
  pages.Add(900, "Glossary of ships\r\nSecond line\n");
  // References to 2000 and 999 are outside the index's range and 1999 is still inside. Number 0
  // stands for no page: its text becomes a heading, with 0xDE shown as "->" and the codes 0x03 and
  // 0x01 dropped alone. No page 1003 exists, so the run would stop if the bare last reference were
  // followed.
  pages.Add(1000, CrossReference(1001) + " Ships\n" + "Plain text is ignored\n" +
                      CrossReference(1002, "ix") + " Prefixed\n" +
                      "\x11"
                      "00000Weapons \xDE Beams\x03 \xDE\x01Torps\n" +
                      CrossReference(1999) + " Last in range\n" + CrossReference(2000) +
                      " Out of range\n" + CrossReference(999) + " Below\n" + CrossReference(1003));
  pages.Add(1001, "Nebula class\nA big cruiser.");
  pages.Add(1002, "Scout\n");
  pages.Add(1999, "Last");
  // Tree entry: references to listed pages, out of range and not numbers.
  pages.Add(2000, "Rules " + CrossReference(2300) + "combat\nSee " + CrossReference(2100, "rf") +
                      "movement and " + CrossReference(2000) + "rules\n" + CrossReference(1999) +
                      "below " + CrossReference(2501) + "above " +
                      "\x11"
                      "abcde"
                      "bad");
  // Leads to 2200, which refers back to 2300; a page already found must not be taken again, or the
  // scan would not end.
  pages.Add(2300, "Combat " + CrossReference(2100) + "movement " + CrossReference(2200));
  pages.Add(2100, "Movement");
  pages.Add(2200, "Damage " + CrossReference(2300));
  return pages;
}

TEST_F(QvtopicsRun, RepeatsThePromptUntilAnAnswerNamesAnEntry) {
  Put("QV.RES", Pages().Build());
  // The empty line, "@", "d" and "CA" are refused, and each brings the prompt again. "  b  " is
  // taken as B: the spaces around it and its case do not matter.
  RunResult run = Run("\n@\nd\nCA\n  b  \n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes(kBanner + kShownMenu +
                            "Your choice: Your choice: Your choice: "
                            "Your choice: Making TREE.TXT from QV.RES:\n"
                            ". Scanning...\nWARNING: Invalid cross reference 2000->abcde.\n"
                            ". Sorting...\n. Writing...\n",
                        run.output));
  EXPECT_TRUE(Exists("TREE.TXT"));
}

TEST_F(QvtopicsRun, IndexEntryWritesTheHeaderAndTheListedPagesInTheirOrder) {
  Put("QV.RES", Pages().Build());
  RunResult run = Run("a\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes(kBanner + kShownMenu + "Making INDEX.TXT from QV.RES:\n. Converting...\n",
                        run.output));
  // The header page comes first and without "### ". Scout ends in an LF of its own, so it has
  // three line ends where Last has two. Weapons has no page behind it and gives just its heading.
  EXPECT_TRUE(
      SameBytes("Glossary of ships\r\nSecond line\r\n"
                "### Nebula class\r\nA big cruiser.\r\n\r\n"
                "### Scout\r\n\r\n\r\n"
                "### Weapons -> Beams ->Torps\r\n\r\n"
                "### Last\r\n\r\n",
                File("INDEX.TXT")));
}

// The index page stays as it was read while the pages it lists are read,
// which lie far behind it in the file: more than the reading ahead holds.
TEST_F(QvtopicsRun, IndexEntryReadsItsWholeIndexWhileItsPagesAreRead) {
  std::string index, wanted;
  std::vector<std::string> texts;
  for (int n = 101; n <= 120; ++n) {
    index += CrossReference(n) + " entry\n";
    texts.push_back("Page " + std::to_string(n) + " " + std::string(5000, 'x'));
    wanted += "### " + texts.back() + "\r\n\r\n";
  }
  ResourceFileBuilder pages;
  pages.Add(kMenu, MenuLine(100, 0, 'g', "I.TXT", "index") + "\n     ? ").Add(100, index);
  for (int n = 101; n <= 120; ++n) pages.Add(static_cast<uint16_t>(n), texts[n - 101]);
  Put("QV.RES", pages.Build());
  Run("a\n");
  EXPECT_TRUE(SameBytes(wanted, File("I.TXT")));
}

TEST_F(QvtopicsRun, TreeEntryWritesEveryReachablePageInRangeSorted) {
  Put("QV.RES", Pages().Build());
  RunResult run = Run("B with more\n");
  EXPECT_EQ(run.exitCode, 0);
  // The pages come out by number, 2000, 2100, 2200, 2300, although page 2000 refers to 2300 before
  // 2100. References vanish from the text, but the words after them stay, even for those that are
  // not followed.
  EXPECT_TRUE(
      SameBytes("### Rules combat\r\nSee movement and rules\r\nbelow above bad\r\n\r\n"
                "### Movement\r\n\r\n"
                "### Damage \r\n\r\n"
                "### Combat movement \r\n\r\n",
                File("TREE.TXT")));
}

TEST_F(QvtopicsRun, TreeEntryTakesItsLastPageAndNothingAfterIt) {
  ResourceFileBuilder pages;
  // The last page, 12, is part of the entry. Page 13 exists and is referred to first, so only the
  // range keeps it out.
  pages.Add(kMenu, MenuLine(10, 0, 't', "T.TXT", "tree", 12) + "\n     ? ")
      .Add(10, "Start " + CrossReference(13) + CrossReference(12))
      .Add(12, "Last")
      .Add(13, "Beyond");
  Put("QV.RES", pages.Build());
  Run("a\n");
  EXPECT_TRUE(SameBytes("### Start \r\n\r\n### Last\r\n\r\n", File("T.TXT")));
}

TEST_F(QvtopicsRun, TreeEntrySortsThePagesBelowZeroFirst) {
  ResourceFileBuilder pages;
  pages.Add(kMenu, MenuLine(-2, 0, 't', "T.TXT", "tree", 32767) + "\n     ? ")
      .Add(static_cast<uint16_t>(-2), "m2 " + CrossReference(32767) + CrossReference(1) +
                                          CrossReference(-1) + CrossReference(0))
      .Add(static_cast<uint16_t>(-1), "m1")
      .Add(0, "z")
      .Add(1, "p1 " + CrossReference(-3))
      .Add(32767, "top");
  Put("QV.RES", pages.Build());
  Run("a\n");
  EXPECT_TRUE(SameBytes("### m2 \r\n\r\n### m1\r\n\r\n### z\r\n\r\n### p1 \r\n\r\n### top\r\n\r\n",
                        File("T.TXT")));
}

// The help pages' own names are code page 437: the output file gets the host
// spelling of its name, and the console shows it so.
TEST_F(QvtopicsRun, AnOutputNameInCodePage437GetsItsHostSpelling) {
  ResourceFileBuilder pages;
  // 0x90 and 0x82 are the capital and the small e with an acute accent in code page 437.
  pages.Add(kMenu, MenuLine(5, 0, 't', "R\x90SUM\x90.TXT", "r\x82sum\x82") + "\n     ? ")
      .Add(5, "Text \x82");
  Put("QV.RES", pages.Build());
  RunResult run = Run("a\n");
  EXPECT_TRUE(
      SameBytes("QVTOPICS v1.6 - Trevic help glossary extractor\n"
                "(a)  R\u00C9SUM\u00C9.TXT r\u00E9sum\u00E9\n? "
                "Making R\u00C9SUM\u00C9.TXT from QV.RES:\n"
                ". Scanning...\n. Sorting...\n. Writing...\n",
                run.output));
  // The page's own text stays code page 437.
  EXPECT_TRUE(SameBytes("### Text \x82\r\n\r\n", File("R\u00C9SUM\u00C9.TXT")));
}

// qv-res.cfg names its files in the host's character set.
TEST_F(QvtopicsRun, ConfiguredFilesNamedInTheHostsCharacterSet) {
  for (const std::string& name : testing::HostCharacterSetNames()) {
    ResourceFileBuilder pages;
    pages.Add(kMenu, MenuLine(5, 0, 't', "T.TXT", "tree") + "\n     ? ").Add(5, "Old");
    Put("QV.RES", pages.Build());
    Put(name + ".res", ResourceFileBuilder().Add(5, "New").Build());
    // The first file must be found for its page 5 to replace "Old"; the second does not exist, so
    // that the warning has to show the name too.
    Put("qv-res.cfg", name + ".res ; " + name + "\r\n" + name + ".missing\r\n");
    RunResult run = Run("a\n");
    EXPECT_TRUE(
        run.output.starts_with("QVTOPICS v1.6 - Trevic help glossary extractor\n"
                               "WARNING: Can't load additional resource file " +
                               name + ".missing\n"))
        << run.output;
    EXPECT_TRUE(SameBytes("### New\r\n\r\n", File("T.TXT"))) << name;
  }
}

TEST_F(QvtopicsRun, TreeEntryKeepsTheFirstThousandPagesFoundAndSortsThem) {
  // Page 1 refers to pages 2 to 1000 in a scrambled order, then to 1001 to
  // 1100, which do not exist and must never be looked up.
  std::string start = "p1\n";
  // 379 and 999 have no common factor, so i * 379 % 999 takes each value from 0 to 998 once: the
  // references run 2, 381, 760, 140 and so on. With page 1 they make up the thousand pages.
  for (int i = 0; i < 999; ++i) start += CrossReference(2 + (i * 379) % 999) + "\n";
  for (int n = 1001; n <= 1100; ++n) start += CrossReference(n) + "\n";
  ResourceFileBuilder pages;
  pages.Add(kMenu, MenuLine(1, 0, 't', "ALL.TXT", "all") + "\n     ? ").Add(1, start);
  for (int n = 2; n <= 1000; ++n) pages.Add(static_cast<uint16_t>(n), "p" + std::to_string(n));
  Put("QV.RES", pages.Build());
  RunResult run = Run("a\n");
  EXPECT_EQ(run.exitCode, 0);
  // Page 1: its first line, an empty line for each reference, two line ends.
  std::string wanted = "### p1\r\n";
  for (int i = 0; i < 1099 + 2; ++i) wanted += "\r\n";
  for (int n = 2; n <= 1000; ++n) wanted += "### p" + std::to_string(n) + "\r\n\r\n";
  EXPECT_TRUE(SameBytes(wanted, File("ALL.TXT")));
}

// One page of a tree entry and the text it becomes: each markup code, with
// a comment of what it does on its line of the page and of the text.
struct PageCase {
  const char* what;
  std::string page;
  std::string text;
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.what; }

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

class QvtopicsPage : public QvtopicsRun, public ::testing::WithParamInterface<PageCase> {};

const PageCase kPages[] = {
    {"EveryMarkupCode",
     std::string("\x02Title\n") +  // heading
         "a b\n" +                 // underlined by the heading
         "\x01XY\x03\x05\x0D\x10\x07"
         "ABCDEF" +  // dropped with their bytes
         "\x0B\x02\x18\x19\x9C\x9D\x9E\x9F\xA9\xAA\xDD\xDE\t\xE9\n" +
         "ab\x14"
         "1c\x14"
         "0d\n" +  // tabs to column 10, then none
         "see \x11"
         "00001here\n" +
         "\x02Top\n\nend",  // empty line after a heading
     "### Title\r\n"
     "a-b------\r\n"
     "\x02^v(-\\-)(-/-)=x(R)(tm)<||>\t\xE9\r\n"
     "ab        cd\r\n"
     "see here\r\n"
     "Top\r\n"
     "---\r\n"
     "end\r\n\r\n"},
    {"LongRunsOfTextAroundCodesSymbolsAndAnUnderline",
     "\x02"
     "A long heading line\n" +                            // 23 columns with "### "
         std::string("words and more words past it\n") +  // underlined up to column 23
         "abcdefg\x9Chijklmn\x03opqrstuvwxyz\x14"
         "9after the tab\n",  // a tab to column 50
     "### A long heading line\r\n"
     "words-and-more-words-past it\r\n"
     "abcdefg(-\\-)hijklmnopqrstuvwxyz                   after the tab\r\n\r\n\r\n"},
    {"HeadingOnTheFirstLineUnderlinesIncludingItsIntroduction", "\x02Ships\n\nText\n",
     "### Ships\r\n---------\r\nText\r\n\r\n\r\n"},
    {"EmptyPageGivesOnlyItsIntroduction", "", "### \r\n\r\n"},
    // The largest page a resource file may hold, 6399 lines of 10 bytes and
    // one more: 64000 bytes (one byte more is too large, as
    // EndsEarlyWithAMessageAndExitCodeZero shows).
    {"APageOf64000BytesConvertsWhole", Repeated("page line\n", 6399) + "last line.",
     "### " + Repeated("page line\r\n", 6399) + "last line.\r\n\r\n"},
};

TEST_P(QvtopicsPage, BecomesItsText) {
  const PageCase& c = GetParam();
  ResourceFileBuilder pages;
  pages.Add(kMenu, MenuLine(5, 0, 't', "PAGE.TXT", "one page") + "\n     ? ").Add(5, c.page);
  Put("QV.RES", pages.Build());
  EXPECT_EQ(Run("a\n").exitCode, 0);
  EXPECT_TRUE(SameBytes(c.text, File("PAGE.TXT")));
}

INSTANTIATE_TEST_SUITE_P(Pages, QvtopicsPage, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(QvtopicsRun, LaterConfiguredFilesOverrideEarlierOnesAndQvRes) {
  ResourceFileBuilder main;
  main.Add(kMenu, MenuLine(10, 0, 'g', "CHAIN.TXT", "chain") + "\n     ? ")
      .Add(10,
           CrossReference(11) + " a\n" + CrossReference(12) + " b\n" + CrossReference(13) + " c\n")
      .Add(11, "main 11")
      .Add(12, "main 12")
      .Add(13, "main 13");
  Put("QV.RES", main.Build());
  Put("first.res", ResourceFileBuilder().Add(12, "first 12").Add(13, "first 13").Build());
  Put("second.res", ResourceFileBuilder().Add(13, "second 13").Build());
  // A directory of 7000 entries is refused: this file gets a warning and the chain goes on with
  // second.res.
  Put("huge.res", ResourceFileBuilder().EntryCount(7000).Build());
  // Mixes spaces before a name, a comment behind it, lines of comment only, and empty and blank
  // lines. A missing file does not stop the files after it from loading.
  Put("qv-res.cfg",
      "; Trevic Resource Configuration File\r\n   first.res ; the first extra\r\n\r\n"
      "; only a comment\r\nmissing.res\r\n  \t \r\nhuge.res\r\nsecond.res\r\n");
  RunResult run = Run("a\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes(kBanner + "WARNING: Can't load additional resource file missing.res\n"
                                  "WARNING: File huge.res is invalid\n"
                                  "(a)  CHAIN.TXT chain\n? Making CHAIN.TXT from QV.RES:\n"
                                  ". Converting...\n",
                        run.output));
  EXPECT_TRUE(
      SameBytes("### main 11\r\n\r\n### first 12\r\n\r\n### second 13\r\n\r\n", File("CHAIN.TXT")));
}

TEST_F(QvtopicsRun, EndsEarlyWithAMessageAndExitCodeZero) {
  // The last field tells two endings apart: null when the run stopped before the output file was
  // created, and "" when it was created but nothing reached it.
  struct Case {
    const char* what;
    std::string qvRes;  // empty: no QV.RES
    std::string input;
    std::string tail;     // console after the banner
    const char* written;  // the output file left behind, or null
  };
  auto menuOf = [](const std::string& line) {
    return ResourceFileBuilder().Add(kMenu, line + "\n     ? ").Add(5, "five");
  };
  // What is left behind shows the order of the checks. A refused name or a missing menu creates no
  // file, while an unreadable page, one over 64000 bytes or an invalid type is met after creation,
  // so OUT.TXT stays.
  const Case cases[] = {
      {"no QV.RES", "", "a\n", "Can't open QV.RES\n", nullptr},
      {"directory too large", ResourceFileBuilder().EntryCount(6001).Build(), "a\n",
       "Can't open QV.RES\n", nullptr},
      {"no menu page", ResourceFileBuilder().Add(5, "five").Build(), "a\n",
       "Error in resource file: Could not read page #12345.\n", nullptr},
      {"missing header page", menuOf(MenuLine(5, 77, 't', "OUT.TXT", "x")).Build(), "a\n",
       "(a)  OUT.TXT x\n? Making OUT.TXT from QV.RES:\n"
       "Error in resource file: Could not read page #77.\n",
       ""},
      {"missing listed page",
       menuOf(MenuLine(10, 0, 'g', "OUT.TXT", "x"))
           .Add(10, CrossReference(11) + " a\n" + CrossReference(12) + " b\n")
           .Add(11, "Eleven")
           .Build(),
       "a\n",
       "(a)  OUT.TXT x\n? Making OUT.TXT from QV.RES:\n. Converting...\n"
       "Error in resource file: Could not read page #12.\n",
       "### Eleven\r\n\r\n"},  // the pages before it are kept
      {"page above 64000 bytes",
       menuOf(MenuLine(6, 0, 't', "OUT.TXT", "x")).Add(6, std::string(64001, 'x')).Build(), "a\n",
       "(a)  OUT.TXT x\n? Making OUT.TXT from QV.RES:\n. Scanning...\nOut of memory.\n", ""},
      {"page size beyond any file",
       menuOf(MenuLine(6, 0, 't', "OUT.TXT", "x")).AddRawEntry(6, 8, 0xFFFFFFFFu).Build(), "a\n",
       "(a)  OUT.TXT x\n? Making OUT.TXT from QV.RES:\n. Scanning...\nOut of memory.\n", ""},
      {"end of input", menuOf(MenuLine(5, 0, 't', "OUT.TXT", "x")).Build(), "z\n",
       "(a)  OUT.TXT x\n? ? \nWARNING: No entry was chosen; nothing written.\n", nullptr},
      {"no entries", menuOf("00000Nothing here").Build(), "a\n",
       "Nothing here\n? \nWARNING: The help menu has no entries; nothing written.\n", nullptr},
      {"empty name", menuOf(MenuLine(5, 0, 't', "", "x")).Build(), "a\n",
       "(a)   x\n? Can't create .\n", nullptr},
      {"name without a space",
       menuOf("00005"
              "00000"
              "tOUT.TXT")
           .Build(),
       "a\n", "(a)  OUT.TXT\n? Can't create .\n", nullptr},
      {"parent directory", menuOf(MenuLine(5, 0, 't', "..", "x")).Build(), "a\n",
       "(a)  .. x\n? Can't create ...\n", nullptr},
      {"backslash", menuOf(MenuLine(5, 0, 't', "..\\OUT.TXT", "x")).Build(), "a\n",
       "(a)  ..\\OUT.TXT x\n? Can't create ..\\OUT.TXT.\n", nullptr},
      {"slash", menuOf(MenuLine(5, 0, 't', "/tmp/OUT.TXT", "x")).Build(), "a\n",
       "(a)  /tmp/OUT.TXT x\n? Can't create /tmp/OUT.TXT.\n", nullptr},
      {"drive", menuOf(MenuLine(5, 0, 't', "C:OUT.TXT", "x")).Build(), "a\n",
       "(a)  C:OUT.TXT x\n? Can't create C:OUT.TXT.\n", nullptr},
      // The glossary never replaces a file it is made from, in any case.
      {"a file it reads", menuOf(MenuLine(5, 0, 't', "qv.res", "x")).Build(), "a\n",
       "(a)  qv.res x\n? Can't create qv.res.\n", nullptr},
      {"the configuration file", menuOf(MenuLine(5, 0, 't', "QV-RES.CFG", "x")).Build(), "a\n",
       "(a)  QV-RES.CFG x\n? Can't create QV-RES.CFG.\n", nullptr},
      {"invalid type", menuOf(MenuLine(5, 0, 'q', "OUT.TXT", "x")).Build(), "a\n",
       "(a)  OUT.TXT x\n? Making OUT.TXT from QV.RES:\nWARNING: Invalid entry type `q'.\n", ""},
  };
  for (const Case& c : cases) {
    // A directory for each case, not the fixture's, so that files of one case cannot show up in
    // the listing of the next.
    testing::TempDir dir;
    if (!c.qvRes.empty()) testing::WriteFile(dir / "QV.RES", c.qvRes);
    RunResult run =
        testing::RunExecutable(testing::ProgramPath("qvtopics"), {}, dir.path(), c.input);
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_TRUE(SameBytes(kBanner + c.tail, run.output)) << c.what;
    std::vector<std::string> expected = {"QV.RES"};
    if (c.qvRes.empty()) expected.clear();
    if (c.written != nullptr) {
      expected.push_back("OUT.TXT");
      EXPECT_EQ(ReadFile(dir / "OUT.TXT").value_or("<missing>"), c.written) << c.what;
    }
    // OUT.TXT is added last but sorts before QV.RES.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testing::ListDirectory(dir.path()), expected) << c.what;
  }
}

// A disk that fills up while the glossary is written: the rest of the run is
// silent, the failure is reported once at the end, and the glossary of an
// earlier run stays whole.
TEST(QvtopicsFullDisk, AWriteFailureIsReportedOnceAndKeepsTheOldGlossary) {
  const std::string help = Pages().Build(), old = "the glossary of an earlier run\r\n";
  MemoryFileSystem disk;
  disk.AddFile("QV.RES", help);
  disk.AddFile("INDEX.TXT", old);
  disk.SetDiskSize(help.size() + old.size() + 10);
  testing::InProcessHost run({}, "a\n", &disk);
  EXPECT_EQ(run.Run(RunQvtopics), 0);
  EXPECT_TRUE(SameBytes(kBanner + kShownMenu +
                            "Making INDEX.TXT from QV.RES:\n"
                            "WARNING: An I/O error occured while converting. "
                            "The file\n         may be incomplete.\n",
                        run.Output()));
  EXPECT_EQ(disk.Files(),
            (std::map<std::string, std::string>{{"INDEX.TXT", old}, {"QV.RES", help}}));
}

}  // namespace
}  // namespace qv::glossary
