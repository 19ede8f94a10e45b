// Writes the seed corpora of the fuzz targets from the fixture builders:
//   make_seeds DIR   (writes DIR/<target>/<seed>)
// The committed corpora under fuzz/corpus come from this program.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "cleaner/fixture/game_fixture.h"
#include "fuzz/fuzz_host.h"
#include "glossary/fixture/resource_fixture.h"
#include "merger/fixture/chart_builder.h"
#include "unpacker/fixture/result_file_builder.h"

namespace {

void WriteSeed(const std::filesystem::path& directory, const std::string& name,
               const std::string& bytes) {
  std::filesystem::create_directories(directory);
  std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using qv::fuzz::JoinParts;

// Control bytes of a seed, in the order of the target's input.
std::string Control(std::initializer_list<uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// QVSPLIT seeds: options, limits, players, then the result file, INIT.TMP and
// CONTROL.DAT (see qvsplit_fuzz.cpp).
void UnpackerSeeds(const std::filesystem::path& directory) {
  using namespace qv::result_fixture;
  std::string plain = Build(SampleResult(false)).bytes;
  WriteSeed(directory, "plain", Control({0x00, 0, 1}) + JoinParts({plain, "", ""}));
  WriteSeed(directory, "plain-wt", Control({0x0C, 0, 0x20}) + JoinParts({plain, "", ""}));
  ResultContents winplan = SampleResult(true);
  winplan.ufos = {Ufo(7), Ufo(8)};
  winplan.targetSignature = "1120";
  winplan.additionalTargets = {Target(600, "Far away"), Target(601, "Farther")};
  WriteSeed(directory, "winplan-t",
            Control({0x08, 0, 2}) +
                JoinParts({Build(winplan).bytes, std::string(22, '\0'), std::string(6002, '\1')}));
  ResultContents broken = SampleResult(false);
  broken.shipChecksumError = 1;
  WriteSeed(directory, "checksum-x",
            Control({0x02, 0, 1}) + JoinParts({Build(broken).bytes, "", ""}));
  WriteSeed(directory, "full-disk", Control({0x00, 6, 1}) + JoinParts({plain, "", ""}));
}

// QVFUSE seeds: options, limits, races, then chart1.qv to chart3.qv and an old
// chart.qv (see qvfuse_fuzz.cpp).
void MergerSeeds(const std::filesystem::path& directory) {
  using qv::chart_fixture::SmallChart;
  WriteSeed(directory, "two",
            Control({0x00, 0, 0}) + JoinParts({SmallChart(1), SmallChart(2), "", ""}));
  WriteSeed(
      directory, "three-m",
      Control({0x05, 0, 0x1A}) + JoinParts({SmallChart(1), SmallChart(2), SmallChart(3), ""}));
  WriteSeed(
      directory, "spread",
      Control({0x01, 0, 0x05}) + JoinParts({SmallChart(1), SmallChart(2), "", SmallChart(3)}));
  WriteSeed(directory, "dialogue",
            Control({0xC0, 0, 0x06}) + JoinParts({SmallChart(1), SmallChart(2), "", ""}));
}

// QVTOPICS seeds: limits, configuration, then QV.RES, the additional file and
// the answer.
void GlossarySeeds(const std::filesystem::path& directory) {
  using qv::resource_fixture::ExtraFile;
  using qv::resource_fixture::HelpFile;
  WriteSeed(directory, "index", Control({0, 0}) + JoinParts({HelpFile(), ExtraFile(), "a\n"}));
  WriteSeed(directory, "tree", Control({0, 3}) + JoinParts({HelpFile(), ExtraFile(), "B\n"}));
}

// QVENROL seeds: limits, then the configuration file, the resource file, the
// command tail.
void RegistrarSeeds(const std::filesystem::path& directory) {
  using qv::resource_fixture::ExtraFile;
  WriteSeed(directory, "new", Control({0}) + JoinParts({"", ExtraFile(), "extra.res ; comment"}));
  WriteSeed(
      directory, "add",
      Control({0}) + JoinParts({"; Trevic Resource Configuration File\r\nother.res\r\n\x1Arest",
                                ExtraFile(), "extra.res"}));
  WriteSeed(directory, "known",
            Control({0}) + JoinParts({"  EXTRA.RES ; old\r\n", ExtraFile(), "extra.res"}));
}

// QVCLEAN seeds: options, limits, players, then INIT.TMP, the file names and
// the answer (see qvclean_fuzz.cpp).
void CleanerSeeds(const std::filesystem::path& directory) {
  using qv::cleaner_fixture::InitTmpFor;
  std::string names;
  for (int k = 0; k < 300; k += 7) names += "#" + std::to_string(k) + "\n";
  names += "README.TXT\nSHIP12.DAT\n";
  WriteSeed(directory, "player",
            Control({0x01, 0, 0x0A}) + JoinParts({InitTmpFor({2, 4}), names, ""}));
  WriteSeed(directory, "all",
            Control({0x05, 0, 0}) + JoinParts({InitTmpFor({1, 2}), names, "y\n"}));
  WriteSeed(directory, "refused",
            Control({0x00, 0, 0}) + JoinParts({InitTmpFor({1}), names, "n\n"}));
}

// Seeds of every target for a disk that fails a write or a read, and for
// --help and --version.
void FaultAndReleaseSeeds(const std::filesystem::path& root) {
  using qv::chart_fixture::SmallChart;
  using qv::cleaner_fixture::InitTmpFor;
  using qv::resource_fixture::ExtraFile;
  using qv::resource_fixture::HelpFile;
  std::string plain = qv::result_fixture::Build(qv::result_fixture::SampleResult(false)).bytes;
  for (uint8_t fault : {3, 4}) {
    std::string name = fault == 3 ? "write-fault" : "read-fault";
    WriteSeed(root / "qvsplit", name, Control({0x00, fault, 1}) + JoinParts({plain, "", ""}));
    WriteSeed(
        root / "qvfuse", name,
        Control({0x00, fault, 0}) + JoinParts({SmallChart(1), SmallChart(2), "", SmallChart(3)}));
    WriteSeed(root / "qvtopics", name,
              Control({fault, 0}) + JoinParts({HelpFile(), ExtraFile(), "a\n"}));
    WriteSeed(root / "qvenrol", name,
              Control({fault}) + JoinParts({"other.res\r\n", ExtraFile(), "extra.res"}));
    WriteSeed(root / "qvclean", name,
              Control({0x01, fault, 0x0A}) + JoinParts({InitTmpFor({2, 4}), "#1\n#30\n", ""}));
  }
  WriteSeed(root / "qvsplit", "help", Control({0xFE, 0, 0}));
  WriteSeed(root / "qvsplit", "version", Control({0xFD, 0, 0}));
  WriteSeed(root / "qvfuse", "help", Control({0x7E, 0, 0}));
  WriteSeed(root / "qvfuse", "version", Control({0x7D, 0, 0}));
  WriteSeed(root / "qvtopics", "help", Control({0, 0xFC}));
  WriteSeed(root / "qvtopics", "version", Control({0, 0xF8}));
  WriteSeed(root / "qvenrol", "help", Control({0}) + JoinParts({"", "", "--help"}));
  WriteSeed(root / "qvenrol", "version", Control({0}) + JoinParts({"", "", "--version"}));
  WriteSeed(root / "qvclean", "help", Control({0xFE, 0, 0}));
  WriteSeed(root / "qvclean", "version", Control({0xFD, 0, 0}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  std::filesystem::path root(argv[1]);
  UnpackerSeeds(root / "qvsplit");
  MergerSeeds(root / "qvfuse");
  GlossarySeeds(root / "qvtopics");
  RegistrarSeeds(root / "qvenrol");
  CleanerSeeds(root / "qvclean");
  FaultAndReleaseSeeds(root);
  return 0;
}
