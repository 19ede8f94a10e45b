// Where QVENROL registers on an installed system: in the directory of the
// path it was started by, a link there included, whether the shell was given
// that path or found the link along PATH; the installed file's own directory
// only when the start path leads nowhere else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "glossary/fixture/resource_fixture.h"
#include "tests/support/test_support.h"

namespace qv::registrar {
namespace {

using resource_fixture::ResourceFileBuilder;
using testing::FileExistsOnDisk;
using testing::RunResult;
using testing::SameBytes;

// An installed program in bin/, a client directory with a link to it and a
// resource file, and a directory to start from that is neither.
class StartPath : public ::testing::Test {
 protected:
  StartPath() {
    for (const char* name : {"bin", "client", "elsewhere"}) testing::MakeDirectory(dir_ / name);
    std::filesystem::copy_file(testing::ProgramPath("qvenrol"), dir_ / "bin/qvenrol");
    std::filesystem::create_symlink(dir_ / "bin/qvenrol", dir_ / "client/qvenrol");
    std::string resource = ResourceFileBuilder().Add(1, "page").Build();
    testing::WriteFile(dir_ / "client/extra.res", resource);
    testing::WriteFile(dir_ / "bin/extra.res", resource);
  }
  void SetUp() override {
    QV_SKIP_UNDER_EMULATOR(
        "a shell starts the program by itself, and this machine cannot run a program for "
        "another processor without the emulator");
  }
  // Runs `command` with the shell from the directory `elsewhere`.
  RunResult Shell(const std::string& command) {
    return testing::RunExecutable("/bin/sh", {"-c", command}, dir_ / "elsewhere");
  }
  bool RegisteredIn(const std::string& directory) {
    return FileExistsOnDisk(dir_ / (directory + "/qv-res.cfg"));
  }

  testing::TempDir dir_;
};

TEST_F(StartPath, ALinkStartedByItsPathRegistersInItsDirectory) {
  for (const std::string& path : {dir_ / "client/qvenrol", std::string("../client/qvenrol")}) {
    std::filesystem::remove(dir_ / "client/qv-res.cfg");
    RunResult run = Shell(path + " extra.res");
    EXPECT_EQ(run.exitCode, 0) << path;
    EXPECT_TRUE(SameBytes("Created QV-RES.CFG and added EXTRA.RES\n", run.output)) << path;
    EXPECT_TRUE(RegisteredIn("client")) << path;
    EXPECT_FALSE(RegisteredIn("bin")) << path;
  }
}

TEST_F(StartPath, ABareNameIsTheFileFoundAlongPath) {
  // The directories before the client's hold no qvenrol, or a file of that
  // name that is no program: the shell passes them over, and so does the
  // search.
  testing::MakeDirectory(dir_ / "other");
  testing::WriteFile(dir_ / "other/qvenrol", "not a program");
  RunResult run = Shell("PATH='" + dir_ / "none" + "::" + dir_ / "other" + ":" + dir_ / "client" +
                        ":" + dir_ / "bin" + "' qvenrol extra.res");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(SameBytes("Created QV-RES.CFG and added EXTRA.RES\n", run.output));
  EXPECT_TRUE(RegisteredIn("client"));
  EXPECT_FALSE(RegisteredIn("bin"));
  EXPECT_FALSE(RegisteredIn("elsewhere"));
}

// What a program gets as its name is up to the one who starts it: a name that
// leads to no file, or to a file that is not this program, is not taken.
TEST_F(StartPath, AStartPathThatIsNotThisProgramFallsBackToItsRealPath) {
  testing::MakeDirectory(dir_ / "other");
  testing::WriteFile(dir_ / "other/qvenrol", "#!/bin/sh\nexit 9\n");
  ASSERT_EQ(chmod((dir_ / "other/qvenrol").c_str(), 0755), 0);
  testing::WriteFile(dir_ / "other/extra.res", ResourceFileBuilder().Add(1, "page").Build());
  const std::string other = dir_ / "other/qvenrol";
  for (const std::string& name : {std::string("/nowhere/qvenrol"), std::string("qvenrol"), other}) {
    RunResult run = testing::RunExecutable(
        "/bin/bash",
        {"-c", "PATH='" + dir_ / "other" + "'; exec -a \"$0\" \"$1\" extra.res", name,
         dir_ / "bin/qvenrol"},
        dir_ / "elsewhere");
    EXPECT_EQ(run.exitCode, 0) << name << run.output << run.errors;
    EXPECT_TRUE(RegisteredIn("bin")) << name;
    EXPECT_FALSE(RegisteredIn("other")) << name;
    std::filesystem::remove(dir_ / "bin/qv-res.cfg");
  }
}

}  // namespace
}  // namespace qv::registrar
