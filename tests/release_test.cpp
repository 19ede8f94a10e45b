// End-to-end runs of the five programs with the two parameters of the release,
// "--help" and "--version": taken only alone and spelt exactly so, and
// otherwise read as each program's own parameters always were. The sample
// game generator, packaged with them, names its version as they do.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace qv {
namespace {

using testing::RunResult;
using testing::SameBytes;

// Every program the packages hold: the five and the sample game generator.
const std::vector<std::string> kPrograms = {"qvsplit", "qvfuse",  "qvtopics",
                                            "qvenrol", "qvclean", "qvsample"};

class ReleaseParameters : public ::testing::Test {
 protected:
  RunResult Run(const std::string& program, const std::vector<std::string>& args) {
    return testing::RunExecutable(testing::ProgramPath(program), args, dir_.path());
  }
  testing::TempDir dir_;
};

TEST_F(ReleaseParameters, VersionNamesTheProgramTheSuiteAndTheLicence) {
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program);
    RunResult result = Run(program, {"--version"});
    // The sample game generator writes through the C run-time, which on
    // Windows ends each line with CR LF.
    if (program == "qvsample") std::erase(result.output, '\r');
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(SameBytes(program + " (QV utilities) " QV_SUITE_VERSION "\n"
                                    "Copyright (c) 2026 QV utilities developers; MIT License, no "
                                    "warranty.\n",
                          result.output));
    EXPECT_TRUE(testing::ListDirectory(dir_.path()).empty());
  }
}

TEST_F(ReleaseParameters, HelpShowsTheUsageScreenOfTheProgramsOwnHelpParameter) {
  struct Case {
    std::string program;
    std::vector<std::string> ownHelp;  // the parameters that show the usage screen
    int ownExitCode;
  };
  const Case cases[] = {
      {"qvsplit", {"/?"}, 0},
      {"qvsplit", {"-?"}, 0},
      {"qvfuse", {"-?"}, 0},
      {"qvclean", {"/?"}, 0},
      // QVENROL shows its usage text for an empty command line, with the code
      // for "usage shown"; asked for it, it ends with 0.
      {"qvenrol", {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    RunResult own = Run(c.program, c.ownHelp);
    ASSERT_EQ(own.exitCode, c.ownExitCode);
    ASSERT_NE(own.output.find("Usage: "), std::string::npos) << own.output;
    RunResult help = Run(c.program, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(SameBytes(own.output, help.output));
  }
  EXPECT_TRUE(testing::ListDirectory(dir_.path()).empty());
}

TEST_F(ReleaseParameters, QvtopicsShowsAUsageScreenOnlyForHelp) {
  const std::string banner = "QVTOPICS v1.6 - Trevic help glossary extractor\n";
  RunResult help = Run("qvtopics", {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(SameBytes(
      banner + "\n"
               "Usage: QVTOPICS\n"
               "\n"
               "Run it in the Trevic directory, which holds QV.RES. It shows the entries\n"
               "of the help menu, asks for one letter, and writes the help pages of the\n"
               "chosen entry as one text file, under the name the entry gives. Pages of\n"
               "the resource files listed in qv-res.cfg take precedence over QV.RES.\n",
      help.output));
  // Any other parameters are ignored, as ever: the run looks for QV.RES.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"-?"}, {"--HELP"}, {"--help", "x"}}) {
    RunResult run = Run("qvtopics", args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(SameBytes(banner + "Can't open QV.RES\n", run.output));
  }
}

// Another spelling, or another parameter beside them, and the DOS reading of
// the parameters holds: the same bytes and exit code as before these two were
// known.
TEST_F(ReleaseParameters, OnlyTheExactSoleParameterIsTaken) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string lastLine;
    int exitCode;
  };
  const Case cases[] = {
      {"qvsplit", {"--HELP"}, "Invalid Parameter. QVSPLIT /? for help.\n", 0},
      {"qvsplit", {"--Version"}, "Invalid Parameter. QVSPLIT /? for help.\n", 0},
      {"qvsplit", {"3", "--help"}, "Invalid Parameter. QVSPLIT /? for help.\n", 0},
      {"qvfuse", {"--help", "3"}, "QVFUSE: Invalid option `--'. Use `qvfuse -?' for help.\n", 1},
      {"qvfuse", {"--VERSION"}, "QVFUSE: Invalid option `--'. Use `qvfuse -?' for help.\n", 1},
      {"qvenrol", {"--help", "x"}, "ERROR: Could not open file --help x\n", 1},
      {"qvenrol", {"--HELP"}, "ERROR: Could not open file --HELP\n", 1},
      {"qvclean", {"--version", "3"}, "Invalid Parameter. QVCLEAN /? for help.\n", 0},
      {"qvclean", {"-help"}, "Invalid Parameter. QVCLEAN /? for help.\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args[0]);
    RunResult result = Run(c.program, c.args);
    EXPECT_EQ(result.exitCode, c.exitCode);
    ASSERT_GE(result.output.size(), c.lastLine.size());
    EXPECT_TRUE(
        SameBytes(c.lastLine, result.output.substr(result.output.size() - c.lastLine.size())));
    EXPECT_EQ(result.output.find("(QV utilities) " QV_SUITE_VERSION), std::string::npos);
  }
  EXPECT_TRUE(testing::ListDirectory(dir_.path()).empty());
}

#ifdef QV_PROGRAMS_LINKED_STATICALLY
// A field of a 64-bit ELF file, in the file's own byte order (EI_DATA: 1 for
// little-endian, 2 for big-endian).
uint64_t ElfField(const std::string& elf, size_t at, size_t size) {
  bool bigEndian = elf[5] == 2;
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i) {
    auto byte = static_cast<uint8_t>(elf.at(at + (bigEndian ? i : size - 1 - i)));
    value = value << 8 | byte;
  }
  return value;
}

// Each program carries its run-times inside, on every processor: it names no
// program interpreter (PT_INTERP), so no shared library is loaded at its start.
TEST(ReleasePrograms, AreLinkedStatically) {
  constexpr uint64_t kProgramInterpreter = 3;
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program);
    std::string elf = testing::ReadFile(testing::ProgramPath(program)).value_or("");
    ASSERT_TRUE(elf.starts_with("\177ELF") && elf[4] == 2) << "no 64-bit ELF file";
    uint64_t headers = ElfField(elf, 32, 8);
    uint64_t headerSize = ElfField(elf, 54, 2);
    uint64_t count = ElfField(elf, 56, 2);
    ASSERT_GT(count, 0u);
    for (uint64_t i = 0; i < count; ++i) {
      EXPECT_NE(ElfField(elf, headers + i * headerSize, 4), kProgramInterpreter);
    }
  }
}
#endif

}  // namespace
}  // namespace qv
