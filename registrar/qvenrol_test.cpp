// End-to-end runs of qvenrol: a copy of the program in a fresh directory (its
// Trevic directory), run from another directory, on resource files and
// configuration files built there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "glossary/fixture/resource_fixture.h"
#include "tests/support/test_support.h"

namespace qv::registrar {
namespace {

using resource_fixture::ResourceFileBuilder;
using testing::ReadFile;
using testing::RunResult;
using testing::SameBytes;

// A run that creates qv-res.cfg is expected to put this line first; a run that finds the file adds
// no title, even to an empty one. It ends in CR LF because the tests compare the configuration
// byte for byte.
const std::string kConfigTitle = "; Trevic Resource Configuration File\r\n";

// GoogleTest builds a new fixture for each test, so each starts with its own directory, one valid
// extra.res and no qv-res.cfg. Tests put files in place with Put, start the program with Run, then
// compare its output and the bytes that Config returns.
class QvenrolRun : public ::testing::Test {
 protected:
  // The program looks for its files beside its own executable, so it is copied into the test's
  // directory instead of being run where it was built. The directory "elsewhere" must exist before
  // the first Run, which uses it as the working directory.
  QvenrolRun() {
    std::filesystem::copy_file(testing::ProgramPath("qvenrol"), dir_ / "qvenrol");
    testing::MakeDirectory(dir_ / "elsewhere");
    Put("extra.res", ResourceFileBuilder().Add(1, "page").Build());
  }

  void Put(const std::string& name, const std::string& bytes) {
    testing::WriteFile(dir_ / name, bytes);
  }
  // A missing file reads as "<missing>", which keeps it distinct from an empty one: a comparison
  // with "" still fails when no configuration was written.
  std::string Config() { return ReadFile(dir_ / "qv-res.cfg").value_or("<missing>"); }
  // Runs the copy from a directory other than its own.
  RunResult Run(const std::vector<std::string>& args) {
    return testing::RunExecutable(dir_ / "qvenrol", args, dir_ / "elsewhere");
  }

  // As a member it is constructed before the constructor's body runs, so the body can already
  // build paths from it.
  testing::TempDir dir_;
};

TEST_F(QvenrolRun, EmptyCommandTailShowsTheUsage) {
  const std::string usage =
      "QVENROL v1.6 - Trevic resource file registrar\n\n"
      "Usage: QVENROL qvfile.res [; comment]\n\n"
      "qvfile.res is a Trevic resource file containing additional\n"
      "information for Trevic. The file name must be relative to\n"
      "the Trevic directory (containing QVENROL.EXE and QV.EXE).\n"
      "You may add a comment for the file if you want.\n";
  // No arguments and arguments made only of blanks or tabs count alike as an empty command tail.
  // The usage ends with exit code 2, while a refused line ends with 1.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"  "}, {"\t", " "}}) {
    RunResult run = Run(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(SameBytes(usage, run.output));
  }
  EXPECT_FALSE(testing::FileExistsOnDisk(dir_ / "qv-res.cfg"));
}

TEST_F(QvenrolRun, RefusesLinesWithoutAValidResourceFileAndTouchesNothing) {
  std::string valid = ResourceFileBuilder().Add(1, "abc").Build();
  Put("seven.res", resource_fixture::Truncated(valid, 7));
  // Only the last byte is missing here, so a check of the beginning of the file alone would accept
  // it.
  Put("short.res", resource_fixture::Truncated(valid, valid.size() - 1));
  Put("foreign.res", ResourceFileBuilder().Signature(0x4B4F).Add(1, "abc").Build());
  // The name exists but is a directory, so the expected message is that it could not be opened,
  // not that it is invalid.
  testing::MakeDirectory(dir_ / "folder.res");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The first two lines have nothing but blanks before the semicolon, so they hold no name. The
  // second shows that what follows a semicolon is comment even when it names a file that exists.
  const Case cases[] = {
      {{";", "comment"}, "ERROR: Specified line does not contain a file name.\n"},
      {{"  ;extra.res"}, "ERROR: Specified line does not contain a file name.\n"},
      {{"missing.res"}, "ERROR: Could not open file missing.res\n"},
      {{"folder.res", ";", "a", "folder"}, "ERROR: Could not open file folder.res\n"},
      {{"seven.res"}, "ERROR: The file seven.res is not a valid Trevic resource file.\n"},
      {{"short.res"}, "ERROR: The file short.res is not a valid Trevic resource file.\n"},
      {{"foreign.res"}, "ERROR: The file foreign.res is not a valid Trevic resource file.\n"},
  };
  for (const Case& c : cases) {
    RunResult run = Run(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_TRUE(SameBytes(c.message, run.output));
  }
  // One check after the loop covers all the cases, since nothing in the loop removes the file that
  // a wrong run would leave.
  EXPECT_FALSE(testing::FileExistsOnDisk(dir_ / "qv-res.cfg"));
}

TEST_F(QvenrolRun, CreatesTheConfigurationWithTheLineAsTyped) {
  // The arguments are joined with one space each, giving "  extra.res ; my  extra  file ". The
  // outer blanks go, while the inner double spaces stay in the stored line.
  RunResult run = Run({"  extra.res", ";", "my", " extra  file "});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes("Created QV-RES.CFG and added EXTRA.RES\n", run.output));
  EXPECT_TRUE(SameBytes(kConfigTitle + "extra.res ; my  extra  file\r\n", Config()));
  EXPECT_FALSE(testing::FileExistsOnDisk(dir_ / "elsewhere/qv-res.cfg"));

  // A DOS-form name in a folder of the Trevic directory.
  testing::MakeDirectory(dir_ / "pages");
  Put("pages/more.res", ResourceFileBuilder().Add(2, "more").Build());
  // The typed name differs from the file on disk in case and in its separator, and must still find
  // it. The message shows it in upper case, but the configuration keeps it as typed. As the first
  // run made the configuration, this one reports an addition.
  run = Run({"Pages\\More.res"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes("File PAGES\\MORE.RES has been added to the list.\n", run.output));
  EXPECT_TRUE(
      SameBytes(kConfigTitle + "extra.res ; my  extra  file\r\nPages\\More.res\r\n", Config()));
}

TEST_F(QvenrolRun, AddsToAnExistingConfigurationUnderTheDosTextRules) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;  // before the added line
  };
  const std::string longLine(300, 'L');
  // A lone CR ends a line but a bare LF does not, so "a.res\nb.res\rc.res" is two lines, each
  // written back with CR LF. Of the 300 letters the first 255 stay and 45 are lost. Names are
  // compared as text, so .\extra.res does not count as extra.res. The literals are split after
  // \x1A because a following b or c would be read as another hex digit.
  const Case cases[] = {
      {"empty file", "", ""},
      {"lines kept", kConfigTitle + "other.res ; old\r\n\r\n",
       kConfigTitle + "other.res ; old\r\n\r\n"},
      {"bare LF inside a line, last line unended", "a.res\nb.res\rc.res",
       "a.res\nb.res\r\nc.res\r\n"},
      {"long line cut at 255", longLine + "\r\nx.res\r\n",
       longLine.substr(0, 255) + "\r\nx.res\r\n"},
      {"text after 0x1A dropped",
       "a.res\r\n\x1A"
       "b.res\r\n",
       "a.res\r\n"},
      {"0x1A inside a line ends it and the text",
       "a.res\r\nb.res\x1A"
       "c.res\r\nd.res\r\n",
       "a.res\r\nb.res\r\n"},
      {"other spelling of the same name", ".\\extra.res\r\n", ".\\extra.res\r\n"},
  };
  for (const Case& c : cases) {
    Put("qv-res.cfg", c.before);
    // The semicolon ends the name without a blank before it, and the line is stored without one
    // being added.
    RunResult run = Run({"extra.res;new"});
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_TRUE(SameBytes("File EXTRA.RES has been added to the list.\n", run.output)) << c.what;
    EXPECT_TRUE(SameBytes(c.after + "extra.res;new\r\n", Config())) << c.what;
  }
}

TEST_F(QvenrolRun, NameAlreadyRegisteredInAnyCaseAddsNothing) {
  // The listed name has a blank and a tab before it, blanks after it and another case, none of
  // which may hide the match. The new comment is dropped, and the file must stay identical to the
  // byte.
  const std::string before = kConfigTitle + "other.res\r\n \t Extra.RES   ; the old comment\r\n";
  Put("qv-res.cfg", before);
  RunResult run = Run({"extra.res", "; another comment"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes("File EXTRA.RES was already registered.\n", run.output));
  EXPECT_TRUE(SameBytes(before, Config()));
}

// The key is the registered name cut at 127 characters: the messages show
// that much, and a line naming just those characters already registers the
// file. The line itself goes into the file whole.
TEST_F(QvenrolRun, TheKeyIsCutAt127Characters) {
  std::string name;
  for (int i = 0; i < 61; ++i) name += "./";
  name += "extra.res";  // 131 characters
  // 61 times "./" makes 122 characters, and "extra.res" brings the name to 131. A cut at 127
  // leaves 5 characters of the file name, "extra", which the message shows in upper case.
  std::string key = name.substr(0, 122) + "EXTRA";
  RunResult run = Run({name});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes("Created QV-RES.CFG and added " + key + "\n", run.output));
  EXPECT_TRUE(SameBytes(kConfigTitle + name + "\r\n", Config()));
  const std::string before = kConfigTitle + name.substr(0, 127) + "\r\n";
  Put("qv-res.cfg", before);
  run = Run({name, "; again"});
  EXPECT_TRUE(SameBytes("File " + key + " was already registered.\n", run.output));
  EXPECT_TRUE(SameBytes(before, Config()));
}

// Names in the host's character set: the messages show them as the host
// spells them, qv-res.cfg holds them so, and a name listed in another ASCII
// case is already registered.
TEST_F(QvenrolRun, NamesInTheHostsCharacterSet) {
  for (const std::string& name : testing::HostCharacterSetNames()) {
    // Each name expects the "Created" message, so the configuration of the previous name has to go
    // first.
    std::filesystem::remove(testing::HostPath(dir_ / "qv-res.cfg"));
    Put(name + ".res", ResourceFileBuilder().Add(1, "page").Build());
    std::string key = qv::AsciiUpperCase(name) + ".RES";
    RunResult run = Run({name + ".res", "; " + name});
    EXPECT_EQ(run.exitCode, 0) << name;
    EXPECT_TRUE(SameBytes("Created QV-RES.CFG and added " + key + "\n", run.output)) << name;
    const std::string config = kConfigTitle + name + ".res ; " + name + "\r\n";
    EXPECT_TRUE(SameBytes(config, Config())) << name;
    // Only ASCII letters change case here, so the expected key keeps the other characters as they
    // are.
    run = Run({qv::AsciiUpperCase(name) + ".res"});
    EXPECT_TRUE(SameBytes("File " + key + " was already registered.\n", run.output)) << name;
    EXPECT_TRUE(SameBytes(config, Config())) << name;
    // No .txt file was made. The error shows the name as typed, unlike the upper-case key of the
    // other messages.
    run = Run({name + ".txt"});
    EXPECT_TRUE(SameBytes("ERROR: Could not open file " + name + ".txt\n", run.output)) << name;
  }
}

// A Trevic directory named in the host's character set holds the program and
// gets its qv-res.cfg.
TEST_F(QvenrolRun, ATrevicDirectoryNamedInTheHostsCharacterSet) {
  for (const std::string& name : testing::HostCharacterSetNames()) {
    testing::MakeDirectory(dir_ / name);
    std::filesystem::copy_file(testing::ProgramPath("qvenrol"),
                               testing::HostPath(dir_ / (name + "/qvenrol")));
    Put(name + "/extra.res", ResourceFileBuilder().Add(1, "page").Build());
    // Each directory has its own program copy and no configuration yet, so every run reports
    // "Created" without a cleanup between names.
    RunResult run =
        testing::RunExecutable(dir_ / (name + "/qvenrol"), {"extra.res"}, dir_ / "elsewhere");
    EXPECT_TRUE(SameBytes("Created QV-RES.CFG and added EXTRA.RES\n", run.output)) << name;
    EXPECT_TRUE(SameBytes(kConfigTitle + "extra.res\r\n",
                          ReadFile(dir_ / (name + "/qv-res.cfg")).value_or("<missing>")))
        << name;
  }
}

TEST_F(QvenrolRun, HundredLinesAcceptOneMoreAndThenNoMore) {
  std::string hundred;
  // The lines are all comments, which shows that the limit counts lines and not registered names.
  // With 100 lines present one more is accepted; with the resulting 101 the next run is refused.
  for (int i = 0; i < 100; ++i) hundred += "; line " + std::to_string(i) + "\r\n";
  Put("qv-res.cfg", hundred);
  RunResult run = Run({"extra.res"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes("File EXTRA.RES has been added to the list.\n", run.output));
  const std::string full = hundred + "extra.res\r\n";
  EXPECT_TRUE(SameBytes(full, Config()));
  Put("more.res", ResourceFileBuilder().Build());
  // extra.res is already listed by now, yet the length error is expected for it too: the limit
  // takes precedence over the search for the name.
  for (const char* name : {"more.res", "extra.res"}) {
    run = Run({name});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(SameBytes("ERROR: QV-RES.CFG is too long.\n", run.output));
    EXPECT_TRUE(SameBytes(full, Config()));
  }
}

TEST_F(QvenrolRun, UnreadableConfigurationIsNeverReplaced) {
  // A directory in the configuration's place exists but cannot be read as a file. The program must
  // report this and not take it for a missing configuration, which it would create.
  testing::MakeDirectory(dir_ / "qv-res.cfg");
  RunResult run = Run({"extra.res"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(SameBytes("ERROR: I/O error.\n", run.output));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "qv-res.cfg"));
}

TEST_F(QvenrolRun, FailedRewriteKeepsTheOldRegistrations) {
  // The replacement is written beside the file first; with every name it
  // could take held by a directory, it cannot be made.
  testing::TakeEveryTemporaryName(dir_ / "qv-res.cfg");
  RunResult run = Run({"extra.res"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(SameBytes("ERROR: Can't create QV-RES.CFG.\n", run.output));
  EXPECT_FALSE(testing::FileExistsOnDisk(dir_ / "qv-res.cfg"));

  // The first half had no configuration to lose; this one has a registration that must survive the
  // same failure.
  const std::string before = kConfigTitle + "other.res\r\n";
  Put("qv-res.cfg", before);
  run = Run({"extra.res"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(SameBytes("ERROR: Can't create QV-RES.CFG.\n", run.output));
  EXPECT_TRUE(SameBytes(before, Config()));
}

TEST_F(QvenrolRun, RegisteredFileOverridesQvResInTheGlossary) {
  using resource_fixture::MenuLine;
  using resource_fixture::page::CrossReference;
  std::filesystem::copy_file(testing::ProgramPath("qvtopics"), dir_ / "qvtopics");
  // Page 12345 holds the menu, whose entry leads to page 100, and that refers to 101 and 102. Page
  // 102 is also in ships.res, so the extracted text shows which of the two files wins.
  Put("QV.RES", ResourceFileBuilder()
                    .Add(12345, MenuLine(100, 0, 'g', "SHIPS.TXT", "Ships") + "\n     Choose: ")
                    .Add(100, CrossReference(101) + " a\n" + CrossReference(102) + " b\n")
                    .Add(101, "Old scout")
                    .Add(102, "Old cruiser")
                    .Build());
  Put("ships.res", ResourceFileBuilder().Add(102, "\x02New cruiser\n\nFaster.").Build());
  RunResult enrol = Run({"ships.res", "; newer ship pages"});
  EXPECT_EQ(enrol.exitCode, 0);
  EXPECT_TRUE(SameBytes("Created QV-RES.CFG and added SHIPS.RES\n", enrol.output));

  // qvtopics runs in the Trevic directory itself, where SHIPS.TXT is then read, and the input "a"
  // answers its menu.
  RunResult topics = testing::RunExecutable(dir_ / "qvtopics", {}, dir_.path(), "a\n");
  EXPECT_EQ(topics.exitCode, 0);
  EXPECT_TRUE(
      SameBytes("QVTOPICS v1.6 - Trevic help glossary extractor\n"
                "(a)  SHIPS.TXT Ships\nChoose: Making SHIPS.TXT from QV.RES:\n"
                ". Converting...\n",
                topics.output));
  // Page 101 still comes from QV.RES, while 102 comes from the registered file: an override
  // replaces single pages, not the whole resource file.
  EXPECT_TRUE(
      SameBytes("### Old scout\r\n\r\n### New cruiser\r\n---------------\r\nFaster.\r\n\r\n",
                ReadFile(dir_ / "SHIPS.TXT").value_or("")));
}

// The command tail ends at a carriage return, as DOS ends it: what follows
// never becomes a line of its own in qv-res.cfg.
TEST_F(QvenrolRun, TheCommandTailEndsAtACarriageReturn) {
  // No evil.res exists here. If the text after the carriage return were kept, it would become a
  // registered line whose file was never checked.
  RunResult run = Run({"extra.res", "; note\r\nevil.res"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes(kConfigTitle + "extra.res ; note\r\n", Config()));
}

}  // namespace
}  // namespace qv::registrar
