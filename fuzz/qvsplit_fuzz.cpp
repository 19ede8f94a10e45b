// Fuzz target: a result file, INIT.TMP and CONTROL.DAT in an in-memory game
// directory, unpacked with options drawn from QVSPLIT's own option table.
// Input: the options byte, the limits byte, the players byte, then the three
// files joined by the part separator.
#include <string>
#include <vector>

#include "fuzz/fuzz_host.h"
#include "fuzz/mutators.h"
#include "platform/little_endian.h"
#include "unpacker/command_line.h"
#include "unpacker/qvsplit.h"

namespace {

using qv::fuzz::Check;
using qv::fuzz::InGame;

constexpr size_t kControlBytes = 3;
constexpr size_t kParts = 3;  // PLAYERn.RST, INIT.TMP, CONTROL.DAT

// Options from the table: bit i of `bits` takes the table's option i; bit 6
// writes them as one group, bit 7 with "-" in place of "/".
std::vector<std::string> Options(uint8_t bits) {
  // Fetched once and kept for later inputs, so the bit positions below mean the same option for
  // every input in the process.
  static const std::string letters = qv::unpacker::OptionLetters();
  std::vector<std::string> args;
  char lead = (bits & 0x80) ? '-' : '/';
  std::string group(1, lead);
  // Only bits 0 to 5 pick options, because 6 and 7 choose the form; table entries past the sixth
  // are not drawn. With bits 0x05 the first and third options become two parameters, with 0x45 one
  // group such as "/ac" if those letters were A and C.
  for (size_t i = 0; i < letters.size() && i < 6; ++i) {
    if (!((bits >> i) & 1)) continue;
    char letter = static_cast<char>(letters[i] - 'A' + 'a');
    if (bits & 0x40) {
      group += letter;
    } else {
      args.push_back(std::string(1, lead) + letter);
    }
  }
  // A group that is still just its lead character picked no option and is dropped.
  if (group.size() > 1) args.push_back(group);
  // These three values replace whatever their bits gathered above.
  if (bits == 0xFF) args = {"/?"};
  if (bits == 0xFE) args = {"--help"};
  if (bits == 0xFD) args = {"--version"};
  return args;
}

// Looks inside grouped options too, and expects the lower-case letter that Options writes.
// Parameters without a lead character, such as the player number, are passed over.
bool HasOption(const std::vector<std::string>& args, char letter) {
  for (const std::string& arg : args) {
    if ((arg[0] == '/' || arg[0] == '-') && arg.find(letter) != std::string::npos) return true;
  }
  return false;
}

// A word that does not fit wholly inside `bytes` reads as 0, so callers can probe short files
// without a length test.
uint16_t WordAt(const std::string& bytes, size_t at) {
  if (at + 2 > bytes.size()) return 0;
  return qv::GetU16(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

// The length a data file must have by its own count: count word, records,
// signature.
void CheckCounted(const qv::fuzz::FuzzHost& host, const std::string& name, size_t recordSize) {
  const auto& after = host.After();
  auto file = after.find(InGame(name));
  Check(file != after.end(), "an erased result file left each of its data files");
  const std::string& bytes = file->second;
  // Read as signed, so a count word of 0xFFFF is -1 and fails instead of standing for 65535
  // records. Three SHIP records need 2 + 3 * 107 + 10 = 333 bytes.
  auto count = static_cast<int16_t>(WordAt(bytes, 0));
  Check(bytes.size() >= 2 && count >= 0 &&
            bytes.size() == 2 + static_cast<size_t>(count) * recordSize + 10,
        "a data file of an erased result file is complete");
}

// Holds only once the result file is gone: until then a run may leave data files missing or
// partial.
void CheckDataFiles(const qv::fuzz::FuzzHost& host, int player) {
  std::string n = std::to_string(player);
  static const std::pair<const char*, size_t> kSections[] = {
      {"SHIP", 107}, {"PDATA", 85}, {"BDATA", 156}};
  for (auto [base, size] : kSections) {
    CheckCounted(host, std::string(base) + n + ".DAT", size);
    CheckCounted(host, std::string(base) + n + ".DIS", size);
  }
  CheckCounted(host, "TARGET" + n + ".DAT", 34);
  CheckCounted(host, "VCR" + n + ".DAT", 100);
  const auto& after = host.After();
  // A missing file gives nullopt, which equals no number, so the size checks below also demand
  // that the file exists.
  auto size = [&](const std::string& name) -> std::optional<size_t> {
    auto file = after.find(InGame(name));
    if (file == after.end()) return std::nullopt;
    return file->second.size();
  };
  auto positions = size("SHIPXY" + n + ".DAT");
  Check(positions == 4010u || positions == 8002u, "the ship positions are complete");
  Check(size("GEN" + n + ".DAT") == 157u, "GENn.DAT is complete");
  auto messages = after.find(InGame("MDATA" + n + ".DAT"));
  // A lower bound only: the count word and 6 bytes for each message must be there, 26 bytes for 4
  // messages, and what follows is not checked.
  Check(messages != after.end() &&
            messages->second.size() >= 2 + 6 * size_t{WordAt(messages->second, 0)},
        "the messages are complete");
  // This file and the two below are optional, so they are checked only when present.
  if (after.count(InGame("TARGET" + n + ".EXT")) != 0)
    CheckCounted(host, "TARGET" + n + ".EXT", 34);
  auto kore = after.find(InGame("KORE" + n + ".DAT"));
  if (kore != after.end()) {
    const std::string& bytes = kore->second;
    // "1211" and its gap; or nothing behind the second block when the count
    // after "1120" is out of range; or "1120", the gap, the count and records.
    bool plain = bytes.size() == 12732 || bytes.size() == 12712;
    // The size test must come first, as it keeps the compare at 12702 and the four-byte count at
    // 12722 inside the file. Two records make 12736 + 2 * 34 = 12804 bytes.
    bool targets =
        bytes.size() >= 12736 && bytes.compare(12702, 4, "1120") == 0 &&
        bytes.size() ==
            12736 + 34 * size_t{qv::GetU32(reinterpret_cast<const uint8_t*>(bytes.data() + 12722))};
    Check(plain || targets, "KOREn.DAT is complete");
  }
  auto skore = after.find(InGame("SKORE" + n + ".DAT"));
  if (skore != after.end()) {
    // The count starts from 100: a word of 103 means three records and 105 + 3 * 78 = 339 bytes. A
    // file too short to hold the word reads as 0 and fails the check.
    auto count = static_cast<int16_t>(WordAt(skore->second, 101));
    Check(count > 100 && skore->second.size() == 105 + 78 * static_cast<size_t>(count - 100),
          "SKOREn.DAT is complete");
  }
}

void CheckStateFiles(const qv::fuzz::FuzzHost& host, const std::vector<std::string>& args) {
  const auto& after = host.After();
  std::string oldInit = host.FileBefore(InGame("INIT.TMP")).value_or("");
  auto init = after.find(InGame("INIT.TMP"));
  // An untouched INIT.TMP may have any length, since its bytes come from the input; only a changed
  // one is held to the format.
  if (init != after.end() && init->second != oldInit) {
    Check(init->second.size() == 22, "INIT.TMP is 22 bytes");
    for (size_t word = 0; word < 11; ++word) {
      uint16_t value = WordAt(init->second, 2 * word);
      // The zero padding lets a short or absent old file be compared word by word. With 5 old
      // bytes, word 2 pairs the last byte with a zero and later words are 0.
      uint16_t old = WordAt(oldInit + std::string(22, '\0'), 2 * word);
      Check(value == old || value == 1, "INIT.TMP words are kept or set to 1");
    }
  }
  auto oldControl = host.FileBefore(InGame("CONTROL.DAT"));
  auto control = after.find(InGame("CONTROL.DAT"));
  if (control == after.end()) {
    Check(!oldControl || HasOption(args, 'w'), "CONTROL.DAT is deleted only for Winplan files");
  } else if (!oldControl || control->second != *oldControl) {
    Check(control->second.size() == 6002 || control->second.size() == 9996,
          "CONTROL.DAT holds a whole control table");
  }
  // RACE.NM, which players share, is replaced whole, however the run ends.
  auto races = after.find(InGame("RACE.NM"));
  // This target does not add a RACE.NM itself, so there is no earlier content to compare with.
  Check(races == after.end() || races->second.size() == 682, "RACE.NM is whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::fuzz::FuzzHost host;
  qv::fuzz::FinishAtEnd finish{host};
  if (size < kControlBytes) return 0;
  std::vector<std::string> args = Options(data[0]);
  auto limits = qv::fuzz::RunLimits::FromByte(data[1], size);
  int chosen = data[2] & 15;
  // The file's player is always 1 to 11, even when the parameter is missing or out of range. 0x35
  // gives player 5 and passes "5"; 0x3E gives player 1 + 3 = 4 and passes no number.
  int player = chosen >= 1 && chosen <= 11 ? chosen : 1 + (data[2] >> 4) % 11;
  bool release = data[0] == 0xFE || data[0] == 0xFD;  // --help, --version: alone
  if (chosen >= 1 && chosen <= 11 && !release) args.push_back(std::to_string(player));
  if (chosen == 12 && !release) args.emplace_back("0");
  if (chosen == 13 && !release) args.emplace_back("12");
  if (!release) args.emplace_back(qv::fuzz::kGameDirectory);
  auto parts = qv::fuzz::SplitInput(data + kControlBytes, size - kControlBytes, kParts);
  auto& files = host.Start(limits);
  std::string result = InGame("PLAYER" + std::to_string(player) + ".RST");
  // Added even when its part is empty, unlike the other two, so that its absence after the run
  // means the run deleted it.
  files.AddFile(result, parts[0]);
  if (!parts[1].empty()) files.AddFile(InGame("INIT.TMP"), parts[1]);
  if (!parts[2].empty()) files.AddFile(InGame("CONTROL.DAT"), parts[2]);
  host.Run(qv::RunQvsplit, args, {0, 1});
  CheckStateFiles(host, args);
  if (!host.files().Contents(result)) CheckDataFiles(host, player);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  return qv::fuzz::MutateInput(data, size, maxSize, seed, kControlBytes, kParts,
                               [](size_t part, std::string& bytes, size_t room, auto& random) {
                                 if (part == 0) {
                                   qv::fuzz::MutateResultFile(bytes, room, random);
                                 } else {
                                   // The cap leaves room for the larger control table size
                                   // accepted above, 9996 bytes.
                                   qv::fuzz::MutateBytes(bytes, std::min<size_t>(room, 10000));
                                 }
                               });
}
