// Bad and hostile starcharts files, file handles running out, extended memory
// running out, and failures while writing: the run ends with its message, and
// chart.qv and the spread targets are replaced only by complete files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <set>

#include "merger/qvfuse.h"
#include "merger/test_support.h"
#include "platform/dos_error.h"
#include "platform/forwarding_file_system.h"

namespace qv::testing {
namespace {

using namespace chart_fixture;

// Starts with a line break because it follows the file name on the first line of the message.
const std::string kBadFormatLines =
    "\nThis file is not a Trevic 1.0.8 starcharts file. If it's from an\n"
    "older Trevic version, load it into Trevic once to convert it to the\n"
    "new format.";

// Not a valid starcharts file on purpose. A merge replaces chart.qv without using it as input, so
// this text does no harm there, and any change to it is easy to see.
const std::string kOldChart = "the old merged file";

// Merged on its own, this chart comes out with the same bytes, so it serves as input and as
// expected output.
std::string GoodChart() {
  return ChartBuilder().PlanetNames({"COMMENT"}).Planet(PlanetBody(3)).Build();
}

// The first bad file ends before its eight-byte signature is complete, and the second has the last
// byte of the signature changed. Race 1 is named and race 2 is added because its file exists, so
// chart1.qv is loaded before the run ends at chart2.qv.
TEST(QvfuseBadFiles, FatalErrorsKeepTheOldChartAndLeaveNoTemporaryFile) {
  std::string valid = GoodChart();
  struct Case {
    const char* what;
    std::string chart2;
    std::string console;  // after the banner
  } cases[] = {
      {"short file", "QVcha",
       Bullet("Using races 1 2") + LoadedLines("", {1}) +
           Fatal("Bad file format: chart2.qv" + kBadFormatLines)},
      {"wrong magic", WithFlippedByte(valid, 7),
       Bullet("Using races 1 2") + LoadedLines("", {1}) +
           Fatal("Bad file format: chart2.qv" + kBadFormatLines)},
  };
  for (const Case& c : cases) {
    for (bool absent : {false, true}) {
      TempDir dir;
      WriteFile(dir / "chart1.qv", valid);
      WriteFile(dir / "chart2.qv", c.chart2);
      if (!absent) WriteFile(dir / "chart.qv", kOldChart);
      RunResult result = RunQvfuse(dir, {"1"});
      EXPECT_TRUE(SameBytes(kBannerShown + c.console, result.output)) << c.what;
      EXPECT_EQ(result.exitCode, 1);
      // A missing file reads as `<absent>', so one comparison covers both rounds: nothing is
      // created where there was no chart.qv, and nothing is changed where there was one.
      EXPECT_EQ(ReadOrEmpty(dir / "chart.qv"), absent ? "<absent>" : kOldChart) << c.what;
      // Two inputs, plus the old chart.qv where there was one. A leftover temporary file would
      // raise the count.
      EXPECT_EQ(ListDirectory(dir.path()).size(), absent ? 2u : 3u) << c.what;
    }
  }
}

// A property record begins with its object's id and its number of slots. Ids from 1 to 999 are
// looked up, and slot counts below 0 or above 10000 are refused. The record for id 5 therefore
// ends the run with -1 and with 10001 slots, while ids 0 and 1000 do not disturb the merge.
TEST(QvfuseBadFiles, InvalidPropertyRecordsAreFatalInPass2) {
  struct Case {
    int16_t id;
    int16_t count;
  } cases[] = {{0, 1}, {1000, 1}, {5, -1}, {5, 10001}};
  for (const Case& c : cases) {
    for (bool absent : {false, true}) {
      TempDir dir;
      std::string body;
      // The conversion keeps the bit pattern, so a count of -1 goes into the file as 0xFFFF and
      // has to be read back as a signed number.
      AppendU16(body, static_cast<uint16_t>(c.id));
      AppendU16(body, static_cast<uint16_t>(c.count));
      // The id in the index is the one looked up; the record itself is read then.
      WriteChart(dir, "chart1.qv", ChartBuilder().Planet(PlanetBody(5)).Record(7, body + "junk"));
      if (!absent) WriteFile(dir / "chart.qv", kOldChart);
      RunResult result = RunQvfuse(dir, {"1", "-m"});
      bool lookedUp = c.id >= 1 && c.id <= 999;
      if (!lookedUp) {
        // Never looked up, so never read: the merge ends well.
        EXPECT_EQ(result.exitCode, 0) << c.id;
        continue;
      }
      // The message breaks into the progress line, so `Pass 2' appears without the end that a
      // finished pass has.
      EXPECT_TRUE(SameBytes(kBannerShown + Bullet("Using races 1") + Bullet("Using DOS files.") +
                                "  - opened chart1.qv\n" + Bullet("Pass 1") + kBulletShown +
                                "Pass 2" +
                                Fatal("Invalid object property record in starcharts file"),
                            result.output))
          << c.id << " " << c.count;
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(ReadOrEmpty(dir / "chart.qv"), absent ? "<absent>" : kOldChart);
      // By pass 2 the output has been started, so this also shows that the temporary file is
      // removed when the run ends early.
      EXPECT_EQ(ListDirectory(dir.path()).size(), absent ? 1u : 2u);
    }
  }
}

// Each file announces more than it holds or gives counts and sizes that make no sense. None of
// that is fatal: the run uses what is there and still writes chart.qv.
TEST(QvfuseBadFiles, HostileFilesEndWellWithoutReadingOutsideTheirData) {
  // Two names are announced. The first claims five characters and has two, and the second is
  // missing. The length byte is a literal of its own because `ab' are hex digits and would
  // otherwise become part of the escape.
  std::string cutName = ChartBuilder().NameCounts(2, 0).Build() +
                        "\x05"
                        "ab";
  // The first record starts at byte 16 and its header takes 6 bytes, so the file ends 40 bytes
  // into the planet's body.
  std::string truncatedPlanet =
      Truncated(ChartBuilder().Planet(PlanetBody(2)).Build(), 16 + 6 + 40);
  std::string hugeCount = ChartBuilder().PlanetProperties(4, {}).Build();
  // The slot count is the second 16-bit field of the record's body, after the id, hence the 2. The
  // value is the highest count that is still accepted, so the missing slots are met while reading
  // and not by the range check.
  PutU16At(hugeCount, 16 + 6 + 2, 10000);  // 10000 slots announced, none there
  // The smallest 32-bit size is written as a subtraction because 2147483648 does not fit an int.
  // The last chart ends inside a record header, after three of its six bytes.
  const std::string charts[] = {
      ChartBuilder().NameCounts(32767, 32767).Build(),
      ChartBuilder().NameCounts(-5, -32768).Planet(PlanetBody(1)).Build(),
      cutName,
      truncatedPlanet,
      hugeCount,
      ChartBuilder().RecordWithSize(1, 0x7FFFFFFF, PlanetBody(1)).Build(),
      ChartBuilder().RecordWithSize(2, -2147483647 - 1, "").Build(),
      ChartBuilder().Planet(PlanetBody(1)).Bytes(std::string("\x03\x00\x10", 3)).Build(),
  };
  for (const std::string& chart : charts) {
    // The same data is read once from extended memory and once from the open file, as the two
    // sources meet the end of the data in different ways.
    for (const char* storage : {"-v", "-vm"}) {
      TempDir dir;
      WriteFile(dir / "chart7.qv", chart);
      RunResult result = RunQvfuse(dir, {storage});
      EXPECT_EQ(result.exitCode, 0) << result.output;
      EXPECT_TRUE(FileExistsOnDisk(dir / "chart.qv"));
    }
  }
}

// The record claims 0x7FFFFFFF bytes and has four. Its real length has to be worked out from the
// end of the file, and that length goes into the output.
TEST(QvfuseBadFiles, ARecordRunningPastTheEndIsCopiedAsFarAsTheFileGoes) {
  TempDir dir;
  WriteChart(dir, "chart2.qv",
             ChartBuilder().Planet(PlanetBody(9)).RecordWithSize(4, 0x7FFFFFFF, "tail"));
  std::string console;
  RunResult result = RunQvfuse(dir, {"2"});
  // The warning interrupts the line of pass 1, which is why the first bullet is left open and a
  // line break of its own follows the warning.
  EXPECT_TRUE(SameBytes(kBannerShown + Bullet("Using races 2") + LoadedLines("", {2}) +
                            kBulletShown + "Pass 1" +
                            Warned("record 4 in player 2's file is cut short") + "\n" +
                            Bullet("Pass 2") + Bullet("Done."),
                        result.output));
  // The record comes before the planet although the input has them the other way round: such
  // records are copied in pass 1 and planets are written in pass 2.
  EXPECT_TRUE(SameBytes(ChartBuilder().Record(4, "tail").Planet(PlanetBody(9)).Build(),
                        ReadOrEmpty(dir / "chart.qv")));
}

// Planets are merged in the order of their numbers, so planet 1 is read first although it stands
// last in the file, where the cut is.
TEST(QvfuseBadFiles, OneTruncatedRecordDoesNotSpoilTheOthersOfItsFile) {
  TempDir dir;
  // Planet 2 is read after planet 1's cut body put the stream in its error state.
  std::string chart = ChartBuilder().Planet(PlanetBody(2)).Planet(PlanetBody(1)).Build();
  WriteFile(dir / "chart3.qv", Truncated(chart, chart.size() - 50));
  // Option M reads the planets from the open file. That is where one failed read could affect the
  // reads after it.
  RunResult result = RunQvfuse(dir, {"-m"});
  EXPECT_EQ(result.exitCode, 0);
  // The cut body reads as zeros, and only that one.
  std::string expected =
      ChartBuilder().Planet(std::string(kPlanetBodySize, '\0')).Planet(PlanetBody(2)).Build();
  EXPECT_TRUE(SameBytes(expected, ReadOrEmpty(dir / "chart.qv")));
}

// Before pass 1: a chart.qv that is a directory, or whose replacement finds
// no free temporary name.
TEST(QvfuseOutput, AnOutputThatCantBeCreatedIsFatal) {
  // Two ways to fail at the same step. The inputs are loaded already, but no line for pass 1
  // appears, because the output is created before the pass begins.
  for (bool directory : {true, false}) {
    TempDir dir;
    WriteFile(dir / "chart1.qv", GoodChart());
    if (directory) {
      MakeDirectory(dir / "chart.qv");
    } else {
      WriteFile(dir / "chart.qv", kOldChart);
      TakeEveryTemporaryName(dir / "chart.qv");
    }
    RunResult result = RunQvfuse(dir, {"1"});
    EXPECT_TRUE(SameBytes(kBannerShown + Bullet("Using races 1") + LoadedLines("", {1}) +
                              Fatal("Can't create output file."),
                          result.output));
    EXPECT_EQ(result.exitCode, 1);
    // In the second round the directory is full of the names taken above, so only the content of
    // chart.qv is compared there.
    if (directory) {
      EXPECT_EQ(ListDirectory(dir / "chart.qv"), std::vector<std::string>{});
      EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"chart.qv", "chart1.qv"}));
    } else {
      EXPECT_EQ(ReadOrEmpty(dir / "chart.qv"), kOldChart);
    }
  }
}

// A file of the user's at the name the replacement would first take is
// neither renamed into chart.qv nor removed.
TEST(QvfuseOutput, AUsersFileAtTheTemporaryNameIsLeftAlone) {
  // The name is taken by a file for the merge and by a directory for the spread. Both runs have to
  // move on to another temporary name without a word on the console.
  TempDir dir;
  WriteFile(dir / "chart1.qv", GoodChart());
  WriteFile(dir / "chart.qv", kOldChart);
  WriteFile(dir / "chart.qv.QVNEW", "the user's");
  MakeDirectory(dir / "chart3.qv.QVNEW");
  RunResult result = RunQvfuse(dir, {"1"});
  EXPECT_TRUE(SameBytes(MergeConsole("", {1}), result.output));
  EXPECT_TRUE(SameBytes(GoodChart(), ReadOrEmpty(dir / "chart.qv")));
  EXPECT_EQ(ReadOrEmpty(dir / "chart.qv.QVNEW"), "the user's");
  result = RunQvfuse(dir, {"-s", "3"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(GoodChart(), ReadOrEmpty(dir / "chart3.qv")));
  EXPECT_EQ(ListDirectory(dir.path()),
            (std::vector<std::string>{"chart.qv", "chart.qv.QVNEW", "chart1.qv", "chart3.qv",
                                      "chart3.qv.QVNEW"}));
}

// A file system whose reads or writes fail for files whose names contain a
// given text.
class FaultyFiles : private HostFiles, public ForwardingFileSystem {
 public:
  // HostFiles comes first in the list of bases so that its file system is built before this
  // constructor passes it on. With the bases swapped, the forwarding base would be handed an
  // object that does not exist yet.
  FaultyFiles() : ForwardingFileSystem(files) {}

  // The default is a character that no file name in these tests contains. An empty text would not
  // do as `none', since a search for it succeeds in every name.
  std::string failReadsOf = "\x01";
  std::string failWritesOf = "\x01";
  std::string readOnly = "\x01";  // a name ending in this is read-only

  // Opening succeeds, and the handle is remembered so that the failure shows up in a later read.
  int Open(std::string_view name, OpenAccess access, Handle& handle) override {
    int result = ForwardingFileSystem::Open(name, access, handle);
    if (result == kDosOk && name.find(failReadsOf) != std::string_view::npos) {
      failing_.insert(handle);
    }
    return result;
  }
  // The file is really created. The failure comes with the first write, so the program has a
  // started file to clean up.
  int Create(std::string_view name, Handle& handle) override {
    int result = ForwardingFileSystem::Create(name, handle);
    return Writable(name, result, handle);
  }
  int CreateTemporary(std::string_view name, Handle& handle) override {
    int result = ForwardingFileSystem::CreateTemporary(name, handle);
    return Writable(name, result, handle);
  }
  // Nothing changes on disk. The attribute is just reported, so whoever replaces the file has to
  // ask for it and respect it. The whole end of the name is compared, so a read-only `chart.qv'
  // does not affect `chart.qv.QVNEW'.
  int GetAttributes(std::string_view name, uint16_t& attributes) override {
    int result = ForwardingFileSystem::GetAttributes(name, attributes);
    if (result == kDosOk && name.ends_with(readOnly)) attributes |= kAttrReadOnly;
    return result;
  }
  // Handle numbers are used again. One that stayed in the set would make the next file that
  // receives it fail as well.
  int Close(Handle handle) override {
    failing_.erase(handle);
    return ForwardingFileSystem::Close(handle);
  }
  // Reads of up to eight bytes pass, so the signature check succeeds and the failure hits the data
  // behind it. Otherwise these tests would end with the message about a bad file format.
  int Read(Handle handle, void* buffer, size_t count, size_t& done) override {
    if (failing_.count(handle) != 0 && count > 8) return kDosReadFault;  // the magic reads
    return ForwardingFileSystem::Read(handle, buffer, count, done);
  }
  int Write(Handle handle, const void* buffer, size_t count, size_t& done) override {
    if (failing_.count(handle) != 0) return kDosWriteFault;
    return ForwardingFileSystem::Write(handle, buffer, count, done);
  }

 private:
  // Passes the result through unchanged. A handle is marked only after a successful creation,
  // because after a failed one its value means nothing.
  int Writable(std::string_view name, int result, Handle handle) {
    if (result == kDosOk && name.find(failWritesOf) != std::string_view::npos) {
      failing_.insert(handle);
    }
    return result;
  }

  // One set serves reads and writes, so a marked handle fails in both directions however it was
  // obtained.
  std::set<Handle> failing_;
};

struct InProcessRun {
  int exitCode;
  std::string output;
};

// Runs the program inside the test, since a file system or an XMS driver made by the test can't be
// handed to a separate executable. The heap is new for each run. The driver belongs to the caller,
// who can check afterwards that its memory was given back. The input is empty, so the arguments
// must be complete enough to avoid the dialogue.
InProcessRun RunInProcess(FileSystem& files, XmsDriver& xms, std::vector<std::string> args,
                          int64_t heapLimit = Heap::kDefaultLimit) {
  Heap heap;
  heap.SetLimit(heapLimit);
  std::istringstream in;
  std::ostringstream out;
  InProcessRun run{};
  {
    Console console(in, out);
    Host host{files, heap, xms, console, std::move(args), "", {}};
    run.exitCode = RunProgram(host, qv::RunQvfuse);
  }
  run.output = out.str();
  return run;
}

// The prefix is shown and used at its full length, so neither the file name nor the temporary name
// may assume room for a DOS path. The first run replaces an old file and the second creates a new
// one.
TEST(QvfuseOutput, LongDirectoryNamesStillGetAReplacement) {
  TempDir dir;
  std::string game(120, 'd');  // longer than a DOS path
  MakeDirectory(dir / game);
  WriteFile(dir / (game + "/chart1.qv"), GoodChart());
  WriteFile(dir / (game + "/chart.qv"), kOldChart);
  RunResult result = RunQvfuse(dir, {game});
  std::string prefix(120, 'D');
  EXPECT_TRUE(SameBytes(MergeConsole(prefix + "\\", {1}), result.output));
  EXPECT_TRUE(SameBytes(GoodChart(), ReadOrEmpty(dir / (game + "/chart.qv"))));
  EXPECT_EQ(ListDirectory(dir / game), (std::vector<std::string>{"chart.qv", "chart1.qv"}));
  result = RunQvfuse(dir, {game, "-s", "2"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(GoodChart(), ReadOrEmpty(dir / (game + "/chart2.qv"))));
}

// How many more files this process can open now.
int FreeFileHandles() {
  NativeFileSystem files;
  std::vector<FileSystem::Handle> handles;
  FileSystem::Handle handle;
  while (handles.size() < 1000 &&
         files.Open("/dev/null", OpenAccess::kReadOnly, handle) == kDosOk) {
    handles.push_back(handle);
  }
  for (FileSystem::Handle open : handles) files.Close(open);
  return static_cast<int>(handles.size());
}

// With option M each input stays open for the whole run, so one file more than there are handles
// must end it. The same files loaded into extended memory need one handle after another and get
// through.
TEST(QvfuseFileHandles, RunningOutOfHandlesIsFatalWithDosFilesOnly) {
  QV_SKIP_UNLESS_POSIX("a per-process limit on open files that can be lowered");
  NativeFileSystem files;
  XmsDriver xms;
  {
    // A sanitizer build checks each dynamic type the first time a call meets
    // it, which needs a file handle of its own; a first run with handles to
    // spare meets every type of the runs below.
    TempDir first;
    WriteFile(first / "chart1.qv", GoodChart());
    ASSERT_EQ(RunInProcess(files, xms, {"-m", first / ""}).exitCode, 0);
  }
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  NativeFileSystem probe;
  // A new file gets the lowest free descriptor, so this one tells where the free range begins.
  FileSystem::Handle lowest;
  ASSERT_EQ(probe.Open("/dev/null", OpenAccess::kReadOnly, lowest), kDosOk);
  probe.Close(lowest);
  rlimit lowered = saved;
  // The limit is one above the highest descriptor allowed. If the lowest free one is 3, the limit
  // becomes 9 and descriptors 3 to 8 remain, at most six files. The hard limit is left alone, so
  // the process can raise its own limit again later.
  lowered.rlim_cur = static_cast<rlim_t>(lowest) + 6;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  // Counted and not taken as six, because some descriptors above the lowest free one may be in use
  // already.
  int free = FreeFileHandles();
  TempDir dir;
  std::string prefix = dir / "";
  std::string shown = AsciiUpperCase(prefix);  // as the messages show it
  // One file more than can be open at once, within the eleven races there are. With six free
  // handles that makes seven files, of which the seventh fails.
  int races = std::min(free + 1, 11);
  for (int race = 1; race <= races; ++race) {
    WriteFile(dir / ("chart" + std::to_string(race) + ".qv"), GoodChart());
  }
  WriteFile(dir / "chart.qv", kOldChart);
  InProcessRun dos = RunInProcess(files, xms, {"-m", prefix});
  // Loaded into extended memory, every file gives its handle back at once.
  InProcessRun loaded = RunInProcess(files, xms, {prefix});
  // Restored before the first check that can leave the test, or a failure would pass the low limit
  // on to every test after this one.
  setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_LT(free, 11) << "the lowered limit leaves too many handles";

  std::string used = "Using races";
  std::string opened;
  // All races are listed as used, but a line about opening appears just for those that got a
  // handle.
  for (int race = 1; race <= races; ++race) {
    used += " " + std::to_string(race);
    if (race <= free) opened += "  - opened " + shown + "chart" + std::to_string(race) + ".qv\n";
  }
  EXPECT_TRUE(
      SameBytes(kBannerShown + Bullet(used) + Bullet("Using DOS files.") + opened +
                    Fatal("Out of file handles. Make more file handles available by setting\n"
                          "`FILES=30' in CONFIG.SYS, or install an XMS driver so QVFUSE can\n"
                          "use that."),
                dos.output));
  EXPECT_EQ(dos.exitCode, 1);
  EXPECT_EQ(loaded.exitCode, 0) << loaded.output;
  // The second run has replaced the old text with a merged file, which its signature shows.
  EXPECT_EQ(ReadOrEmpty(dir / "chart.qv").substr(0, 8), "QVchart\x1A");
}

// Race 3 is copied, then the write for race 5 fails. A target that fails is a matter for a
// warning, so the run goes on to its end with exit code 0.
TEST(QvfuseSpreadFaults, AFailedCopyIsWarnedAboutAndKeepsTheOldTarget) {
  TempDir dir;
  std::string merged = GoodChart();
  WriteFile(dir / "chart.qv", merged);
  WriteFile(dir / "chart3.qv", "old race 3");
  FaultyFiles files;
  XmsDriver xms;
  files.failWritesOf = "chart5.qv";
  InProcessRun run = RunInProcess(files, xms, {"-s", dir / "", "3", "5"});
  std::string prefix = dir / "";
  std::string shown = AsciiUpperCase(prefix);  // as the messages show it
  // Here the temporary file can be created and the write fails afterwards, so the name of race 5
  // already stands on the progress line when the warning interrupts it.
  EXPECT_TRUE(SameBytes("QVFUSE v0.72 - Trevic starcharts file merger\n\n" + Bullet("Using XMS.") +
                            "  - loaded " + shown + "chart.qv into XMS\n" +
                            Bullet(shown + "chart3.qv.") + kBulletShown + shown + "chart5.qv" +
                            Warned("can't create file " + shown + "chart5.qv") + Bullet("Done."),
                        run.output));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadOrEmpty(dir / "chart3.qv"), merged);
  EXPECT_FALSE(FileExistsOnDisk(dir / "chart5.qv"));

  // A source that can't be read spoils every copy.
  WriteFile(dir / "chart3.qv", "old race 3");
  // Writes work again and now the source fails. Option M matters here: the source passes its
  // signature check when it is opened, and the failure comes during each copy. The target names do
  // not contain `chart.qv', since a number stands before the dot, so their handles are not marked.
  files.failWritesOf = "\x01";
  files.failReadsOf = "chart.qv";
  run = RunInProcess(files, xms, {"-sm", dir / "", "3", "5"});
  EXPECT_NE(run.output.find(Warned("can't create file " + shown + "chart3.qv")), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(Warned("can't create file " + shown + "chart5.qv")), std::string::npos);
  EXPECT_EQ(ReadOrEmpty(dir / "chart3.qv"), "old race 3");
  // Neither a new file for race 5 nor a temporary file remains.
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"chart.qv", "chart3.qv"}));
}

// The signature of chart2.qv can be read and the rest can't, so the message speaks of reading and
// not of the format. Memory for the file has been taken by then and must be returned along with
// that of chart1.qv.
TEST(QvfuseInputFaults, AFileThatCantBeReadIntoExtendedMemoryIsFatal) {
  TempDir dir;
  WriteFile(dir / "chart1.qv", GoodChart());
  WriteFile(dir / "chart2.qv", GoodChart());
  FaultyFiles files;
  XmsDriver xms;
  files.failReadsOf = "chart2.qv";
  std::string prefix = dir / "";
  std::string shown = AsciiUpperCase(prefix);  // as the messages show it
  InProcessRun run = RunInProcess(files, xms, {prefix});
  EXPECT_TRUE(SameBytes("QVFUSE v0.72 - Trevic starcharts file merger\n\n" +
                            Bullet("Using races 1 2") + Bullet("Using XMS.") + "  - loaded " +
                            shown + "chart1.qv into XMS\n" +
                            Fatal("Can't read `" + shown + "chart2.qv'."),
                        run.output));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(xms.FreeKb(), XmsDriver::kDefaultCapacityKb);  // both blocks given back
}

// The same obstacle weighs differently in the two modes: a merge has a single output and ends with
// exit code 1, while a spread warns about the target and ends with 0.
TEST(QvfuseOutputFaults, ReadOnlyFilesAreNotReplaced) {
  TempDir dir;
  WriteFile(dir / "chart1.qv", GoodChart());
  WriteFile(dir / "chart.qv", kOldChart);
  FaultyFiles files;
  XmsDriver xms;
  files.readOnly = "chart.qv";
  std::string prefix = dir / "";
  std::string shown = AsciiUpperCase(prefix);  // as the messages show it
  InProcessRun run = RunInProcess(files, xms, {prefix});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find(Fatal("Can't create output file.")), std::string::npos) << run.output;
  EXPECT_EQ(ReadOrEmpty(dir / "chart.qv"), kOldChart);

  // A spread needs a valid source, which the old text is not. Planet 9 makes it differ from the
  // content of chart1.qv, so an overwritten target would be noticed.
  WriteFile(dir / "chart.qv", ChartBuilder().Planet(PlanetBody(9)).Build());
  files.readOnly = "chart1.qv";
  run = RunInProcess(files, xms, {"-s", prefix, "1"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find(Warned("can't create file " + shown + "chart1.qv")), std::string::npos);
  EXPECT_TRUE(SameBytes(GoodChart(), ReadOrEmpty(dir / "chart1.qv")));
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"chart.qv", "chart1.qv"}));
}

// Unlike a failed creation, which ends the run before pass 1, a failed write is reported after
// pass 2 has finished its line. Until the output is complete, chart.qv must not be touched.
TEST(QvfuseOutputFaults, AFailedWriteOfChartQvKeepsTheOldOne) {
  TempDir dir;
  WriteFile(dir / "chart1.qv", GoodChart());
  WriteFile(dir / "chart.qv", kOldChart);
  FaultyFiles files;
  XmsDriver xms;
  files.failWritesOf = "chart.qv";
  InProcessRun run = RunInProcess(files, xms, {dir / ""});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find(Bullet("Pass 2") + Fatal("Can't write output file.")),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadOrEmpty(dir / "chart.qv"), kOldChart);
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"chart.qv", "chart1.qv"}));
}

// Memory can run out in two ways. A list of names that can't grow in pass 1 stops the run with
// runtime error 203 and that exit code. A set of values without room in pass 2 ends it with the
// program's own message and exit code 1. In both cases the temporary file has to go and the old
// chart has to stay.
TEST(QvfuseMemory, RunningOutOfMemoryKeepsTheOldChart) {
  struct Case {
    int64_t heapLimit;
    std::string name;
    std::string ending;
    int exitCode;
  } cases[] = {
      // The value set of planet 3's properties has no room.
      {40, "SHORT", Bullet("Pass 1") + kBulletShown + "Pass 2" + Fatal("Out of memory"), 1},
      // The merged name list can't grow.
      {40, std::string(20, 'n'), kBulletShown + "Pass 1Runtime error 203: heap overflow.\n", 203},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteChart(dir, "chart1.qv",
               ChartBuilder().PlanetNames({c.name}).PlanetProperties(3, {IntegerSlot(1)}));
    WriteFile(dir / "chart.qv", kOldChart);
    NativeFileSystem files;
    XmsDriver xms;
    InProcessRun run = RunInProcess(files, xms, {dir / ""}, c.heapLimit);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    // Without this check an output shorter than the expected ending would make the subtraction
    // below wrap around, and substr would throw.
    ASSERT_GE(run.output.size(), c.ending.size());
    EXPECT_TRUE(SameBytes(c.ending, run.output.substr(run.output.size() - c.ending.size())));
    EXPECT_EQ(ReadOrEmpty(dir / "chart.qv"), kOldChart);
    EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"chart.qv", "chart1.qv"}));
  }
}

// Storage is chosen for each file on its own. Of the 2 KB, chart1.qv takes one. The 3 KB of
// chart2.qv do not fit, so that file is opened on disk, and chart3.qv still gets the second
// kilobyte.
TEST(QvfuseExtendedMemory, FilesFallBackToDosFilesWhenItRunsOut) {
  TempDir dir;
  WriteFile(dir / "chart1.qv", GoodChart());
  std::string big = ChartBuilder().Record(3, std::string(3000, 'b')).Build();  // 3 KB
  WriteFile(dir / "chart2.qv", big);
  WriteFile(dir / "chart3.qv", GoodChart());
  NativeFileSystem files;
  XmsDriver xms;
  xms.SetCapacityKb(2);
  std::string prefix = dir / "";
  std::string shown = AsciiUpperCase(prefix);  // as the messages show it
  InProcessRun run = RunInProcess(files, xms, {prefix});
  EXPECT_TRUE(SameBytes("QVFUSE v0.72 - Trevic starcharts file merger\n\n" +
                            Bullet("Using races 1 2 3") + Bullet("Using XMS.") + "  - loaded " +
                            shown + "chart1.qv into XMS\n" + "  - opened " + shown + "chart2.qv\n" +
                            "  - loaded " + shown + "chart3.qv into XMS\n" + Bullet("Pass 1") +
                            Bullet("Pass 2") + Bullet("Done."),
                        run.output));
  EXPECT_EQ(xms.FreeKb(), 2u);  // every block was given back

  // Without a driver the heading changes as well, and even the first file is opened on disk.
  xms.SetInstalled(false);
  run = RunInProcess(files, xms, {prefix});
  EXPECT_NE(run.output.find(Bullet("Using DOS files.") + "  - opened " + shown + "chart1.qv\n"),
            std::string::npos);
  EXPECT_EQ(run.exitCode, 0);
}

// A later file's record that only adds to the comment meets the heap as it
// always has: where the heap has no room for its slots, the run ends; where it
// has none for the joined comment, the comment stays; with room, it is joined.
TEST(QvfuseMemory, ALaterFilesCommentMeetsAShortHeapAsBefore) {
  // The limits lie close together on purpose: each is just enough to reach the next stage. A
  // change in what the merge allocates, or in which order, moves these borders.
  struct Case {
    int64_t heapLimit;
    int exitCode;
    std::string comment;
  } cases[] = {{141, 1, ""}, {145, 0, "a"}, {148, 0, "b a"}, {Heap::kDefaultLimit, 0, "b a"}};
  for (const Case& c : cases) {
    TempDir dir;
    WriteChart(dir, "chart1.qv",
               ChartBuilder().PlanetNames({"COMMENT"}).PlanetProperties(3, {StringSlot("a")}));
    // Ten slots, of which the first is the comment. The nine numbers have no name in the list, and
    // they make the record large without adding anything to the result.
    std::vector<Slot> slots = {StringSlot("b")};
    for (int i = 0; i < 9; ++i) slots.push_back(IntegerSlot(i));
    WriteChart(dir, "chart2.qv",
               ChartBuilder().PlanetNames({"COMMENT"}).PlanetProperties(3, slots));
    NativeFileSystem files;
    XmsDriver xms;
    InProcessRun run = RunInProcess(files, xms, {dir / ""}, c.heapLimit);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.heapLimit << run.output;
    // The run that ends early writes no new chart, so there is nothing to compare.
    if (c.exitCode != 0) {
      EXPECT_NE(run.output.find(kBulletShown + "Pass 2" + Fatal("Out of memory")),
                std::string::npos)
          << run.output;
      continue;
    }
    ChartBuilder expected;
    // One slot is expected, for the one name there is. In the joined text the comment of the later
    // file comes first: `b' from race 2, a space, then `a' from race 1.
    expected.PlanetNames({"COMMENT"}).PlanetProperties(3, {StringSlot(c.comment)});
    EXPECT_TRUE(SameBytes(expected.Build(), ReadOrEmpty(dir / "chart.qv"))) << c.heapLimit;
  }
}

}  // namespace
}  // namespace qv::testing
