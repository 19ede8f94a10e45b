// Writes a deterministic sample game directory, from the fixture builders the
// tests use, to try the programs on; `qvsample --help` tells what it writes and
// what each option changes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cleaner/fixture/game_fixture.h"
#include "glossary/fixture/resource_fixture.h"
#include "merger/fixture/chart_builder.h"
#include "platform/release.h"
#include "unpacker/fixture/result_file_builder.h"

namespace {

// Both the default and the upper limit of --players. The help text spells out 11 by hand, so the
// two must change together.
constexpr int kPlayers = 11;
constexpr int kConfigLines = 99;
constexpr int kLargestPages = 1000;

struct Options {
  std::filesystem::path directory;
  bool largest = false;
  int players = kPlayers;
  int pages = 0;  // 0: the default of the size chosen
  bool unpacked = false;
  bool fullConfig = false;
};

// qvsample_test.cpp holds its own copy of this line and expects the bracketed options in the same
// order as in kHelp.
constexpr char kUsage[] =
    "usage: qvsample DIR [--max] [--players N] [--pages N] [--unpacked] [--full-config]\n";
// Starts with a line end because Help prints it straight after kUsage. The tests find an option by
// the line end and two blanks before its "--", so continuation lines must not look like that.
constexpr char kHelp[] =
    "\n"
    "Writes a sample game into the directory DIR, made when missing, to try the\n"
    "programs on: the result files PLAYER1.RST to PLAYER11.RST (the even players'\n"
    "in the Winplan format), the starcharts files chart1.qv to chart11.qv, the help\n"
    "file QV.RES and the additional help file extra.res. Files of these names in DIR\n"
    "are replaced.\n"
    "\n"
    "Options:\n"
    "  --max          every file as large as its format allows\n"
    "  --players N    the result and starcharts files of players 1 to N only (1 to 11)\n"
    "  --pages N      N pages in each entry of the help menu (1 to 1000; 24, or 1000\n"
    "                 with --max)\n"
    "  --unpacked     also the files of a game in which every player was unpacked, as\n"
    "                 qvclean finds them\n"
    "  --full-config  also a qv-res.cfg of 99 lines, one short of qvenrol's limit\n"
    "  --help         show this text\n"
    "  --version      show the version of the QV utilities and the licence\n";

// Never returns, so callers need no error path, and a message built in the call itself stays alive
// until the exit.
[[noreturn]] void Usage(const char* problem) {
  std::fprintf(stderr, "qvsample: %s\n%s", problem, kUsage);
  std::exit(2);
}

[[noreturn]] void Help() {
  std::fputs(kUsage, stdout);
  std::fputs(kHelp, stdout);
  std::exit(0);
}

[[noreturn]] void Version() {
  for (const std::string& line : qv::VersionLines("qvsample")) std::puts(line.c_str());
  std::exit(0);
}

// Advances the caller's k onto the number, so the loop in ParseOptions does not read it again as a
// parameter.
int NumberArgument(int argc, char** argv, int& k, int low, int high) {
  if (++k >= argc) Usage("a number must follow the option");
  char* end = nullptr;
  long value = std::strtol(argv[k], &end, 10);
  // "12x" leaves end at the "x" and is refused. An empty argument converts to 0, which is below
  // the low limit of 1 that both callers pass, and a number too long for strtol is clamped to the
  // limits of long and so fails the range.
  if (*end != '\0' || value < low || value > high) Usage("number out of range");
  return static_cast<int>(value);
}

// Parameters take effect from left to right: --help ends the run at once, but a bad parameter
// before it is reported first. When a number option is repeated, the last one counts.
Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int k = 1; k < argc; ++k) {
    std::string argument = argv[k];
    if (argument == "--help") {
      Help();
    } else if (argument == "--version") {
      Version();
    } else if (argument == "--max") {
      options.largest = true;
    } else if (argument == "--players") {
      options.players = NumberArgument(argc, argv, k, 1, kPlayers);
    } else if (argument == "--pages") {
      options.pages = NumberArgument(argc, argv, k, 1, kLargestPages);
    } else if (argument == "--unpacked") {
      options.unpacked = true;
    } else if (argument == "--full-config") {
      // A second directory is refused here too, which is how "game -help" fails although "-help"
      // has only one dash.
      options.fullConfig = true;
    } else if (argument.starts_with("--") || !options.directory.empty()) {
      Usage(("unknown parameter " + argument).c_str());
    } else {
      options.directory = argument;
    }
  }
  if (options.directory.empty()) Usage("no directory given");
  // Settled after the loop so that --max and --pages may come in either order: "--pages 5 --max"
  // keeps 5 pages. A typed 0 cannot reach this point, as NumberArgument refuses it.
  if (options.pages == 0) options.pages = options.largest ? kLargestPages : 24;
  return options;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // Binary, since text mode on Windows would put another CR before each LF and spoil the built
  // bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state and the write then does nothing, so this one
  // check covers both.
  if (!out) {
    std::fprintf(stderr, "qvsample: cannot write %s\n", path.string().c_str());
    std::exit(1);
  }
}

void WriteResults(const Options& options) {
  using namespace qv::result_fixture;
  for (int player = 1; player <= options.players; ++player) {
    // The parity picks the format only for the ordinary size: player 3 passes false, player 4
    // true. With --max the player number alone is passed.
    ResultContents contents =
        options.largest ? LargestResult(player) : SampleGameResult(player, player % 2 == 0);
    WriteFile(options.directory / ("PLAYER" + std::to_string(player) + ".RST"),
              Build(contents).bytes);
  }
}

// Uses the player number as the race, so --players 3 gives chart1.qv to chart3.qv beside the three
// result files.
void WriteCharts(const Options& options) {
  using namespace qv::chart_fixture;
  for (int race = 1; race <= options.players; ++race) {
    ChartBuilder chart = options.largest ? LargestChart(race) : SampleGameChart(race);
    WriteFile(options.directory / ("chart" + std::to_string(race) + ".qv"), chart.Build());
  }
}

void WriteHelp(const Options& options) {
  using namespace qv::resource_fixture;
  WriteFile(options.directory / "QV.RES", SampleHelpFile(options.pages));
  WriteFile(options.directory / "extra.res", SampleExtraFile());
}

// A configuration file as a player who collects help files keeps it.
std::string FullConfig() {
  std::string config = "; Trevic Resource Configuration File\r\n";
  for (int line = 2; line <= kConfigLines; ++line) {
    if (line % 10 == 0) {
      config += "\r\n";
    } else {
      config += "league" + std::to_string(line) + ".res ; pages of league " + std::to_string(line) +
                "\r\n";
    }
  }
  return config;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  std::error_code error;
  // Makes missing parents as well, and a directory that already exists is no error. It must come
  // before the writers, which only open files.
  std::filesystem::create_directories(options.directory, error);
  if (error) {
    std::fprintf(stderr, "qvsample: cannot make %s\n", options.directory.string().c_str());
    return 1;
  }
  WriteResults(options);
  WriteCharts(options);
  WriteHelp(options);
  if (options.unpacked) qv::cleaner_fixture::WriteFullGame(options.directory.string());
  if (options.fullConfig) WriteFile(options.directory / "qv-res.cfg", FullConfig());
  return 0;
}
