// The steps after the main sections (messages, stale files, CONTRLn.DAT, the
// Winplan section and the additional targets): a fault of the result file in
// one of them does not stop the steps after it, while a data file that cannot
// be written ends the unpacking there.
#include <gtest/gtest.h>

#include <set>

#include "platform/dos_error.h"
#include "platform/forwarding_file_system.h"
#include "unpacker/qvsplit.h"
#include "unpacker/test_support.h"

namespace qv::testing {
namespace {

using result_fixture::ResultContents;

// A replacement's temporary file counts as its target.
bool EndsWith(std::string_view name, const std::set<std::string>& endings) {
  for (const std::string& ending : endings) {
    if (name.ends_with(ending) || name.ends_with(TemporaryNameFor(ending))) return true;
  }
  return false;
}

// An in-memory disk on which chosen files cannot be created, or take no
// bytes (as on a full disk).
class FailingFiles : public ForwardingFileSystem {
 public:
  explicit FailingFiles(MemoryFileSystem& disk) : ForwardingFileSystem(disk) {}

  std::set<std::string> noCreate, noWrite;

  int Create(std::string_view name, Handle& handle) override {
    if (EndsWith(name, noCreate)) return kDosAccessDenied;
    int result = ForwardingFileSystem::Create(name, handle);
    if (result == kDosOk && EndsWith(name, noWrite)) full_.insert(handle);
    return result;
  }
  int CreateTemporary(std::string_view name, Handle& handle) override {
    if (EndsWith(name, noCreate)) return kDosAccessDenied;
    int result = ForwardingFileSystem::CreateTemporary(name, handle);
    if (result == kDosOk && EndsWith(name, noWrite)) full_.insert(handle);
    return result;
  }
  int Open(std::string_view name, OpenAccess access, Handle& handle) override {
    int result = ForwardingFileSystem::Open(name, access, handle);
    if (result == kDosOk && EndsWith(name, noWrite)) full_.insert(handle);
    return result;
  }
  int Write(Handle handle, const void* buffer, size_t count, size_t& done) override {
    if (count > 0 && full_.count(handle)) {
      done = 0;
      return kDosOk;
    }
    return ForwardingFileSystem::Write(handle, buffer, count, done);
  }

 private:
  std::set<Handle> full_;
};

enum class Fault {
  kNone,
  kMessageCutShort,     // step 12: the last message text runs past the end of the file
  kMdataNotCreated,     // step 12: a data file that cannot be written
  kStaleFileKept,       // step 13: a stale file that cannot be deleted (ignored)
  kControlNotWritten,   // step 14: CONTRLn.DAT cannot be written (option W)
  kUfoListMissing,      // step 15: the UFO list's pointer leads past the end
  kSkoreNotWritten,     // step 15: a data file that cannot be written
  kRaceNamesNotMade,    // step 15: a failure of the Winplan section itself
  kTargetsCutShort,     // step 16: the additional targets run past the end
  kTargetExtNotWritten  // step 16: a data file that cannot be written
};

std::string ResultBytes(bool winplan, Fault fault) {
  ResultContents contents = result_fixture::SampleResult(winplan);
  if (winplan) {
    contents.targetSignature = "1120";
    contents.additionalTargets.assign(3, result_fixture::Target(7));
    if (fault == Fault::kTargetsCutShort) contents.additionalCount = 1927;
  }
  result_fixture::BuiltResult built = result_fixture::Build(contents);
  auto end = static_cast<uint32_t>(built.bytes.size());
  if (fault == Fault::kMessageCutShort) {
    uint32_t lastEntry = built.sectionOffsets[5] + 2 + 6 * (contents.messages.size() - 1);
    return result_fixture::WithU32At(built.bytes, lastEntry, end + 1);
  }
  if (fault == Fault::kUfoListMissing) return result_fixture::WithU32At(built.bytes, 48, end);
  return built.bytes;
}

struct FaultRun {
  MemoryFileSystem disk;
  int exitCode = 0;
  std::string output;

  FaultRun(bool winplan, const std::string& options, Fault fault) {
    disk.AddFile("GAME/PLAYER1.RST", ResultBytes(winplan, fault));
    disk.AddFile("GAME/CP1.QV", "stale");
    FailingFiles files(disk);
    if (fault == Fault::kStaleFileKept) disk.SetReadOnly("GAME/CP1.QV");
    if (fault == Fault::kControlNotWritten) {
      disk.AddFile("GAME/CONTRL1.DAT", "old");
      disk.SetReadOnly("GAME/CONTRL1.DAT");
    }
    if (fault == Fault::kMdataNotCreated) files.noCreate.insert("MDATA1.DAT");
    if (fault == Fault::kRaceNamesNotMade) files.noCreate.insert("RACE.NM");
    if (fault == Fault::kSkoreNotWritten) files.noWrite.insert("SKORE1.DAT");
    if (fault == Fault::kTargetExtNotWritten) files.noWrite.insert("TARGET1.EXT");
    InProcessHost host({"game", options}, "", &files);
    exitCode = host.Run(RunQvsplit);
    output = host.Output();
  }
};

// The files each of the steps 12 to 16 writes under `options`.
std::vector<std::string> FilesOfStep(int step, bool winplan, const std::string& options) {
  bool w = options.find('w') != std::string::npos;
  bool a = options.find('a') != std::string::npos;
  bool t = options.find('t') != std::string::npos;
  switch (step) {
    case 12:
      return {"GAME/MDATA1.DAT", w ? "GAME/MESS351.DAT" : "GAME/MESS1.DAT"};
    case 14:
      return w ? std::vector<std::string>{"GAME/CONTRL1.DAT"} : std::vector<std::string>{};
    case 15:
      if (winplan && !a) return {"GAME/KORE1.DAT", "GAME/RACE.NM", "GAME/SKORE1.DAT"};
      return {};
    case 16:
      if (winplan && t) return {"GAME/TARGET1.EXT"};
      return {};
  }
  return {};
}

TEST(QvsplitLateSteps, AResultFileFaultGoesOnAndAnUnwrittenDataFileStops) {
  struct Case {
    Fault fault;
    int step;  // the step that fails
    bool winplan;
    std::string options;
    bool stops;  // the steps after it are not done
    std::string ending;
    int exitCode = 0;
  };
  const std::string faulty = "FATAL: Error in RST file.\n";
  const std::string unpacked = "\n\n1 RST file unpacked.\n";
  const Case cases[] = {
      {Fault::kMessageCutShort, 12, false, "/t", false, "   2 messages\n" + faulty},
      {Fault::kMessageCutShort, 12, false, "/w", false, "   2 messages\n" + faulty},
      {Fault::kMessageCutShort, 12, true, "/w", false, "   2 messages\n" + faulty},
      {Fault::kMessageCutShort, 12, true, "/w/t", false, "   2 messages\n" + faulty},
      {Fault::kMessageCutShort, 12, true, "/a/t", false, "   2 messages\n" + faulty},
      {Fault::kMdataNotCreated, 12, false, "/w", true, "FATAL: Can't write GAME\\MDATA1.DAT.\n"},
      {Fault::kMdataNotCreated, 12, true, "/w/t", true, "FATAL: Can't write GAME\\MDATA1.DAT.\n"},
      {Fault::kStaleFileKept, 13, false, "/w", false, "Erasing PLAYER1.RST" + unpacked},
      {Fault::kStaleFileKept, 13, true, "/w/t", false, "Erasing PLAYER1.RST" + unpacked},
      {Fault::kControlNotWritten, 14, false, "/w", true, "FATAL: Can't write GAME\\CONTRL1.DAT.\n"},
      {Fault::kControlNotWritten, 14, true, "/w/t", true,
       "FATAL: Can't write GAME\\CONTRL1.DAT.\n"},
      {Fault::kUfoListMissing, 15, true, "/t", false,
       "ERROR: error reading extended UFO database from RST\n" + faulty},
      {Fault::kUfoListMissing, 15, true, "/w/t", false,
       "ERROR: error reading extended UFO database from RST\n" + faulty},
      {Fault::kSkoreNotWritten, 15, true, "/t", true, "FATAL: Can't write GAME\\SKORE1.DAT.\n"},
      {Fault::kRaceNamesNotMade, 15, true, "/w/t", true,
       "ERROR: Error unpacking Windows part of RST file.\n", 1},
      {Fault::kTargetsCutShort, 16, true, "/a/t", false,
       "ERROR: Unable to read additional targets\n" + faulty},
      {Fault::kTargetsCutShort, 16, true, "/w/a/t", false,
       "ERROR: Unable to read additional targets\n" + faulty},
      {Fault::kTargetExtNotWritten, 16, true, "/t", true,
       "FATAL: Can't write GAME\\TARGET1.EXT.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step) + (c.winplan ? ", Winplan" : ", DOS") + ", " +
                 c.options);
    FaultRun clean(c.winplan, c.options, Fault::kNone);
    FaultRun run(c.winplan, c.options, c.fault);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.output.ends_with(c.ending)) << run.output;
    // Only a stale file that stays lets the result file go.
    EXPECT_EQ(run.disk.Contents("GAME/PLAYER1.RST").has_value(), c.fault != Fault::kStaleFileKept);
    for (int step = c.step + 1; step <= 16; ++step) {
      if (step == 13) {
        EXPECT_EQ(run.disk.Contents("GAME/CP1.QV").has_value(), c.stops) << "step 13";
      }
      for (const std::string& name : FilesOfStep(step, c.winplan, c.options)) {
        ASSERT_TRUE(clean.disk.Contents(name)) << name;
        if (c.stops) {
          EXPECT_FALSE(run.disk.Contents(name)) << name << " written after the unpacking stopped";
        } else {
          EXPECT_EQ(run.disk.Contents(name), clean.disk.Contents(name))
              << name << " not written as without the fault";
        }
      }
    }
  }
}

}  // namespace
}  // namespace qv::testing
