// Fuzz target: a game directory of player and shared files (some by the
// cleaner's names, some by any name), INIT.TMP, parameters from QVCLEAN's own
// option letters, player numbers and the confirmation answer.
// Input: the options byte, the limits byte, the players byte, then INIT.TMP,
// the file names (one a line; "#k" names the k-th known file) and the answer
// joined by the part separator.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cleaner/command_line.h"
#include "cleaner/fixture/game_fixture.h"
#include "cleaner/qvclean.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/mutators.h"
#include "platform/little_endian.h"

namespace {

using qv::fuzz::Check;
using qv::fuzz::InGame;

constexpr size_t kControlBytes = 3;
constexpr size_t kParts = 3;

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Every name the cleaner may delete, as its own tests know them.
const std::vector<std::string>& KnownNames() {
  static const std::vector<std::string> names = [] {
    namespace fixture = qv::cleaner_fixture;
    std::vector<std::string> all = fixture::WorkFileNames();
    for (const std::string& name : fixture::SettingsFileNames()) all.push_back(name);
    all.emplace_back("CONTROL.DAT");
    for (int player = 1; player <= 11; ++player) {
      for (const std::string& name : fixture::PlayerFileNames(player)) all.push_back(name);
      for (const std::string& name : fixture::LongKeptFileNames(player)) all.push_back(name);
    }
    return all;
  }();
  return names;
}

uint16_t WordAt(const std::string& bytes, size_t at) {
  if (at + 2 > bytes.size()) return 0;
  return qv::GetU16(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::fuzz::FuzzHost host;
  qv::fuzz::FinishAtEnd finish{host};
  if (size < kControlBytes) return 0;
  char lead = (data[0] & 0x10) ? '-' : '/';
  static const std::string letters = qv::cleaner::OptionLetters();
  std::vector<std::string> args = qv::fuzz::OptionParameters(letters, data[0], lead);
  if (data[0] & 0x08) args.push_back(std::string(1, lead) + "?");
  if (data[0] & 0x20) args.emplace_back("/XL");  // not one option: an invalid parameter
  static const char* const kPlayers[] = {"1", "2", "3", "11", "0", "12", "-1", "007"};
  if (data[2] & 8) args.emplace_back(kPlayers[data[2] & 7]);
  if (data[2] & 0x80) args.emplace_back(kPlayers[(data[2] >> 4) & 7]);
  if (!(data[0] & 0x40)) args.emplace_back(qv::fuzz::kGameDirectory);
  if (data[0] == 0xFE) args = {"--help"};
  if (data[0] == 0xFD) args = {"--version"};
  auto parts = qv::fuzz::SplitInput(data + kControlBytes, size - kControlBytes, kParts);
  auto& files = host.Start(qv::fuzz::RunLimits::FromByte(data[1], size), parts[2]);
  if (!parts[0].empty()) files.AddFile(InGame("INIT.TMP"), parts[0]);
  const auto& known = KnownNames();
  size_t start = 0;
  for (int lines = 0; start < parts[1].size() && lines < 200; ++lines) {
    size_t end = std::min(parts[1].find('\n', start), parts[1].size());
    std::string line = parts[1].substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line[0] == '#') {
      line = known[static_cast<size_t>(std::atoi(line.c_str() + 1)) % known.size()];
    }
    if (line.empty() || line.find_first_of("/\\:") != std::string::npos) continue;
    files.AddFile(InGame(line), "data of " + line);
  }
  host.Run(qv::RunQvclean, args, {0});
  // Only files by the cleaner's names go; INIT.TMP is the only one written.
  static const std::set<std::string> deletable = [&] {
    std::set<std::string> names;
    for (const std::string& name : known) names.insert(Upper(InGame(name)));
    return names;
  }();
  const auto& after = host.After();
  for (const auto& [name, content] : host.Before()) {
    std::string key = Upper(name);
    if (key == Upper(InGame("INIT.TMP"))) continue;
    auto now = after.find(name);
    if (now == after.end()) {
      Check(deletable.count(key) == 1, "only the cleaner's files are deleted");
    } else {
      Check(now->second == content, "no file but INIT.TMP is written");
    }
  }
  for (const auto& [name, content] : after) {
    Check(host.Before().count(name) == 1 || Upper(name) == Upper(InGame("INIT.TMP")),
          "no file but INIT.TMP is made");
  }
  auto init = host.files().Contents(InGame("INIT.TMP"));
  auto oldInit = host.FileBefore(InGame("INIT.TMP"));
  if (init && init != oldInit) {
    Check(init->size() == 22, "INIT.TMP is 22 bytes");
    std::string old = oldInit.value_or("") + std::string(22, '\0');
    for (size_t word = 0; word < 11; ++word) {
      uint16_t value = WordAt(*init, 2 * word);
      Check(value == WordAt(old, 2 * word) || value == 0, "INIT.TMP words are kept or cleared");
    }
  }
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  return qv::fuzz::MutateInput(data, size, maxSize, seed, kControlBytes, kParts,
                               [](size_t, std::string& bytes, size_t room, auto&) {
                                 qv::fuzz::MutateBytes(bytes, std::min<size_t>(room, 2000));
                               });
}
