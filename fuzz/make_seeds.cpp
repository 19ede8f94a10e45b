// Writes the seed corpora of the fuzz targets from the fixture builders:
//   make_seeds DIR   (writes DIR/<target>/<seed>)
// The committed corpora under fuzz/corpus come from this program.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The first byte of a QVSPLIT seed chooses the options (see qvsplit_fuzz.cpp).
void UnpackerSeeds(const std::filesystem::path& directory) {
  using namespace qv::result_fixture;
  WriteSeed(directory, "plain", std::string(1, '\x00') + Build(SampleResult(false)).bytes);
  WriteSeed(directory, "plain-wt", std::string(1, '\x03') + Build(SampleResult(false)).bytes);
  ResultContents winplan = SampleResult(true);
  winplan.ufos = {Ufo(7), Ufo(8)};
  winplan.targetSignature = "1120";
  winplan.additionalTargets = {Target(600, "Far away"), Target(601, "Farther")};
  WriteSeed(directory, "winplan-t", std::string(1, '\x02') + Build(winplan).bytes);
  ResultContents broken = SampleResult(false);
  broken.shipChecksumError = 1;
  WriteSeed(directory, "checksum-x", std::string(1, '\x10') + Build(broken).bytes);
}

// QVFUSE seeds: the first byte chooses the options (see qvfuse_fuzz.cpp).
void MergerSeeds(const std::filesystem::path& directory) {
  using qv::chart_fixture::SmallChart;
  using qv::fuzz::JoinParts;
  WriteSeed(directory, "two", "\x02" + JoinParts({SmallChart(1), SmallChart(2)}));
  WriteSeed(directory, "three-m",
            "\x05" + JoinParts({SmallChart(1), SmallChart(2), SmallChart(3)}));
}

// QVTOPICS seeds: QV.RES, the additional file, the answer.
void GlossarySeeds(const std::filesystem::path& directory) {
  using qv::fuzz::JoinParts;
  using qv::resource_fixture::ExtraFile;
  using qv::resource_fixture::HelpFile;
  WriteSeed(directory, "index", JoinParts({HelpFile(), ExtraFile(), "a\n"}));
  WriteSeed(directory, "tree", JoinParts({HelpFile(), ExtraFile(), "B\n"}));
}

// QVENROL seeds: the configuration file, the resource file, the command tail.
void RegistrarSeeds(const std::filesystem::path& directory) {
  using qv::fuzz::JoinParts;
  using qv::resource_fixture::ExtraFile;
  WriteSeed(directory, "new", JoinParts({"", ExtraFile(), "extra.res ; comment"}));
  WriteSeed(directory, "add",
            JoinParts({"; Trevic Resource Configuration File\r\nother.res\r\n\x1Arest", ExtraFile(),
                       "extra.res"}));
  WriteSeed(directory, "known", JoinParts({"  EXTRA.RES ; old\r\n", ExtraFile(), "extra.res"}));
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
  return 0;
}
