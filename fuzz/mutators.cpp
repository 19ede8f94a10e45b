/*
 * Mutates fuzz inputs with knowledge of their format: a file is read into its parts, one part is
 * changed, and the file is built again and cut to the size allowed. Files that cannot be read, and
 * about one in ten of the others, are mutated as plain bytes instead, except that an unreadable
 * result file is first split at its section pointers. The kind of change is drawn from the
 * caller's random generator, while the byte changes themselves come from libFuzzer's mutator,
 * reached through MutateBytes.
 */
#include "fuzz/mutators.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "glossary/fixture/resource_fixture.h"
#include "merger/fixture/chart_builder.h"
#include "platform/little_endian.h"
#include "unpacker/fixture/result_file_builder.h"

// Provided by the libFuzzer runtime. It works in place and returns the new size, so the buffer
// must really have maxSize bytes.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace qv::fuzz {
namespace {

// Checks no bounds: the caller must know that four bytes lie at `at`.
uint32_t U32At(const std::string& bytes, size_t at) {
  return GetU32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}
uint16_t U16At(const std::string& bytes, size_t at) {
  return GetU16(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

// Result files.

// A record section given another count: records added (copies of the last)
// or taken away at its end.
void Recount(std::vector<std::string>& records, size_t recordSize, std::minstd_rand& random) {
  size_t held = records.size();
  size_t wanted = 0;
  switch (random() % 4) {
    case 0:
      wanted = held + 1;
      break;
    case 1:
      wanted = held > 0 ? held - 1 : 0;
      break;
    case 2:
      wanted = random() % 64;
      break;
    default:
      wanted = held + random() % 8;
      break;
  }
  // Used by resize only when the list grows. An empty list has no record to copy, so its new ones
  // are filled with 0x01.
  std::string record = held > 0 ? records.back() : std::string(recordSize, '\x01');
  records.resize(wanted, record);
}

// A section of records cut from a file given another count as Recount does,
// whatever follows its records kept.
void RecountChunk(std::string& chunk, size_t recordSize, std::minstd_rand& random) {
  if (chunk.size() < 2) return;
  auto count = static_cast<int16_t>(U16At(chunk, 0));
  // Trusts the count only as far as whole records are present, and takes a negative count as none.
  // A count of 10 before three records and 5 stray bytes gives 3 held records and a tail of 5
  // bytes; adding one record then writes the count 4.
  size_t held =
      std::min<size_t>(count > 0 ? static_cast<size_t>(count) : 0, (chunk.size() - 2) / recordSize);
  std::vector<std::string> records;
  for (size_t i = 0; i < held; ++i) records.push_back(chunk.substr(2 + i * recordSize, recordSize));
  std::string tail = chunk.substr(2 + held * recordSize);
  Recount(records, recordSize, random);
  chunk.clear();
  AppendU16(chunk, static_cast<uint16_t>(records.size()));
  for (const std::string& record : records) chunk += record;
  chunk += tail;
}

// A mutation of the record sections: a record's bytes, its size kept, or
// another count.
void MutateRecords(std::vector<std::string>& records, size_t recordSize, std::minstd_rand& random) {
  // An empty list must go this way, because choosing a record below would divide by zero.
  if (records.empty() || random() % 3 == 0) {
    Recount(records, recordSize, random);
    return;
  }
  std::string& record = records[random() % records.size()];
  MutateBytes(record, recordSize);
  // The mutator may have shortened the record; zeros bring it back to its fixed size, so that the
  // records after it stay aligned.
  record.resize(recordSize, '\0');
}

// A text of the file, to at most `room` bytes more.
void MutateText(std::string& text, size_t room) { MutateBytes(text, text.size() + room); }

void MutateMessages(result_fixture::ResultContents& contents, size_t room,
                    std::minstd_rand& random) {
  auto& messages = contents.messages;
  // Without messages the insertion is forced, since changing or erasing needs one to choose.
  unsigned choice = messages.empty() ? 1 : random() % 4;
  if (choice == 0) {
    MutateText(messages[random() % messages.size()], std::min<size_t>(room, 1024));
  } else if (choice == 1) {
    messages.insert(messages.begin() + static_cast<long>(random() % (messages.size() + 1)),
                    messages.empty() ? std::string("x") : messages[random() % messages.size()]);
  } else if (choice == 2) {
    messages.erase(messages.begin() + static_cast<long>(random() % messages.size()));
  } else {
    contents.messagesInReverse = !contents.messagesInReverse;
  }
}

void MutateGenBlock(result_fixture::ResultContents& contents, std::minstd_rand& random) {
  // Pointers, so that one random index can select which of the three fields to change.
  int32_t* errors[] = {&contents.shipChecksumError, &contents.planetChecksumError,
                       &contents.starbaseChecksumError};
  switch (random() % 4) {
    case 0:
      *errors[random() % 3] = random() % 2 ? 0 : static_cast<int32_t>(random() % 5) - 2;
      break;
    case 1:
      MutateBytes(contents.genHead, contents.genHead.size());
      break;
    case 2:
      // The value combined by XOR is 1 to 255 and never 0, so the chosen byte surely changes.
      contents.disSignature[random() % contents.disSignature.size()] ^=
          static_cast<uint8_t>(1 + random() % 255);
      break;
    default:
      contents.genTail[random() % contents.genTail.size()] ^=
          static_cast<uint8_t>(1 + random() % 255);
      break;
  }
}

void MutateWinplan(result_fixture::ResultContents& contents, std::minstd_rand& random) {
  using namespace result_fixture;
  switch (random() % 7) {
    case 0:
      contents.winplan = !contents.winplan;
      break;
    case 1:
      MutateBytes(contents.subVersion, 2);
      break;
    case 2: {
      std::string* blocks[] = {&contents.firstWinplanBlock, &contents.raceNames,
                               &contents.secondWinplanBlock};
      std::string& block = *blocks[random() % 3];
      // Kept because MutateBytes may shorten the block. Three times in four the old size is
      // restored, so that what follows the block keeps its place; otherwise a shorter block shifts
      // it.
      size_t size = block.size();
      MutateBytes(block, size);
      if (random() % 4 != 0) block.resize(size, '\0');  // mostly of its own size
      break;
    }
    case 3:
      // Any signature other than "1120", an already damaged one included, becomes "1120".
      contents.targetSignature = contents.targetSignature == "1120" ? "1211" : "1120";
      break;
    case 4:
      MutateRecords(contents.additionalTargets, kTargetSize, random);
      break;
    case 5:
      if (random() % 2) {
        // Gives -1 to 5000, set without touching the list of targets, so that the count and the
        // records can disagree.
        contents.additionalCount = static_cast<int32_t>(random() % 5002) - 1;
      } else {
        contents.ufoCount = static_cast<int16_t>(random() % 1002);
      }
      break;
    default:
      MutateRecords(contents.ufos, kUfoSize, random);
      break;
  }
}

// Charts.

void MutateName(std::vector<std::string>& names, std::minstd_rand& random) {
  // Holds an empty name and two spellings that differ only in case, which random bytes would
  // seldom produce.
  static const char* const kNames[] = {"COMMENT", "Value", "Owner", "", "comment"};
  unsigned choice = random() % 4;
  if (choice == 0 || names.empty()) {
    // Half of the insertions take a name from the table; the others repeat the first name of the
    // list, which makes a duplicate.
    names.insert(names.begin() + static_cast<long>(random() % (names.size() + 1)),
                 random() % 2 ? kNames[random() % 5] : (names.empty() ? "" : names[0]));
  } else if (choice == 1) {
    names.erase(names.begin() + static_cast<long>(random() % names.size()));
  } else {
    MutateBytes(names[random() % names.size()], 255);
  }
}

}  // namespace

void MutateBytes(std::string& bytes, size_t maxSize) {
  // A bound below the present size is raised to it, so that the resize below never cuts bytes
  // before they are mutated. Callers with a hard limit must therefore cut the result themselves.
  maxSize = std::max(maxSize, bytes.size());
  size_t size = bytes.size();
  bytes.resize(std::max<size_t>(maxSize, 1));
  if (size == 0) bytes[0] = 0;
  // The buffer is already at its full size, and the mutator is told how much of it is in use: 3
  // bytes with a bound of 10 are passed as size 3 in a buffer of 10. An empty text is passed as
  // one byte, so it may come back with one byte even for a bound of 0.
  size = LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(bytes.data()), std::max<size_t>(size, 1),
                          bytes.size());
  bytes.resize(size);
}

namespace {

// A file that the fixture cannot read back (damaged, as most of the corpus
// is) is cut at its section pointers (the Winplan and UFO pointers too); one
// section is mutated as bytes, or a record section gets another count; the
// file is put together with every pointer moved with its section, the message
// index moved with its texts and the GEN block's checksums recomputed.
void MutateSections(std::string& file, size_t maxSize, std::minstd_rand& random) {
  using namespace result_fixture;
  // The pointer slots of the header, each with its section (9 and 10: the
  // Winplan section and the UFO list).
  std::vector<std::pair<size_t, int>> slots;
  for (int i = 1; i <= kSectionCount; ++i) slots.emplace_back(PointerSlot(i), i);
  // The size is tested first because compare throws when its offset lies past the end of the
  // string.
  if (file.size() >= kWinplanHeaderSize &&
      file.compare(kWinplanMarkOffset, kWinplanMark.size(), kWinplanMark) == 0) {
    slots.emplace_back(kWinplanPointerSlot, kSectionCount + 1);
    slots.emplace_back(kUfoPointerSlot, kSectionCount + 2);
  }
  auto target = [](const std::string& bytes, size_t slot) {
    // Pointers count from 1, so 201 means offset 200. A pointer of 0 wraps to the largest size_t
    // and then fails the range checks below.
    return size_t{U32At(bytes, slot)} - 1;
  };
  std::vector<size_t> starts;
  for (auto [slot, section] : slots) {
    // Pointers into the header or past the end start no chunk. One exactly at the end does, and
    // its chunk is empty.
    size_t at = target(file, slot);
    if (at >= kWinplanHeaderSize && at <= file.size()) starts.push_back(at);
  }
  std::sort(starts.begin(), starts.end());
  // Sections that share an offset become one chunk; without this, empty chunks would lie between
  // them.
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  if (starts.empty()) {
    MutateBytes(file, maxSize);
    return;
  }
  // Chunk 0 is the header; chunk k + 1 begins at starts[k].
  std::vector<std::string> chunks;
  chunks.push_back(file.substr(0, starts[0]));
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t end = k + 1 < starts.size() ? starts[k + 1] : file.size();
    chunks.push_back(file.substr(starts[k], end - starts[k]));
  }
  // Where each message text lies: its chunk and place in it.
  size_t messages = target(file, PointerSlot(kMessagesSection));
  std::vector<std::pair<size_t, size_t>> texts;
  auto chunkOf = [&](size_t offset) {
    // The number of starts at or before the offset is the chunk's number: with starts 200 and 500,
    // offset 100 lies in chunk 0, 350 in chunk 1 and 700 in chunk 2.
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) -
                               starts.begin());
  };
  // Two bytes of count precede the entries. Passing i + 1 gives the end of entry i, which the
  // loops use to test that the entry lies wholly in the file.
  auto entryAt = [](size_t index, size_t i) { return index + 2 + kMessageIndexEntrySize * i; };
  // The first test must precede the subtraction, which would wrap for a pointer past the end.
  if (messages < file.size() && file.size() - messages >= 2) {
    size_t count = U16At(file, messages);
    for (size_t i = 0; i < count && entryAt(messages, i + 1) <= file.size(); ++i) {
      size_t text = target(file, entryAt(messages, i));
      size_t chunk = chunkOf(text);
      size_t base = chunk == 0 ? 0 : starts[chunk - 1];
      // Stored relative to the chunk, so that the text can be found again wherever the chunk
      // moves.
      texts.emplace_back(chunk, text - base);
    }
  }
  size_t chosen = random() % 8 == 0 ? 0 : 1 + random() % starts.size();
  size_t budget = maxSize > file.size() ? maxSize - file.size() : 0;
  int section = 0;
  for (auto [slot, number] : slots) {
    // When several slots point to this chunk, the last one in the list decides how its records are
    // counted.
    if (chosen > 0 && target(file, slot) == starts[chosen - 1]) section = number;
  }
  if (SectionRecordSize(section) != 0 && random() % 3 == 0) {
    RecountChunk(chunks[chosen], SectionRecordSize(section), random);
  } else {
    std::string& chunk = chunks[chosen];
    MutateBytes(chunk, chunk.size() + std::min<size_t>(budget, 4096));
    // A header that the mutator shortened is filled up again, because the pointers are read from
    // and written to it below.
    if (chosen == 0 && chunk.size() < kPointerAreaSize) chunk.resize(kPointerAreaSize, '\0');
  }
  // The file again, with every pointer moved with its chunk.
  std::string rebuilt;
  // newStarts[k] is the new offset of the chunk that began at starts[k]; the header has no entry.
  std::vector<size_t> newStarts;
  for (size_t k = 0; k < chunks.size(); ++k) {
    if (k > 0) newStarts.push_back(rebuilt.size());
    rebuilt += chunks[k];
  }
  if (rebuilt.size() > maxSize) {
    // The pointers are left as they were here, since the file is cut anyway.
    file = rebuilt.substr(0, maxSize);
    return;
  }
  for (auto [slot, number] : slots) {
    // A mutated header may have become too short for the Winplan and UFO slots; writing there
    // would overwrite section bytes.
    if (slot + 4 > chunks[0].size()) continue;
    // Looks up the old pointer in `file`, because the header in `rebuilt` may itself be mutated.
    // With starts 200 and 500 and the first section grown by 10 bytes, the pointer 501 becomes
    // 511. Pointers that match no start keep the bytes the header has now.
    auto found = std::find(starts.begin(), starts.end(), target(file, slot));
    if (found != starts.end()) {
      PutU32At(rebuilt, slot, static_cast<uint32_t>(newStarts[found - starts.begin()] + 1));
    }
  }
  size_t newMessages = target(rebuilt, PointerSlot(kMessagesSection));
  // If the chunk with the message index was itself mutated, its entries are left alone, so that
  // the mutation is not overwritten.
  if (chosen != chunkOf(messages) && newMessages < rebuilt.size()) {
    for (size_t i = 0; i < texts.size() && entryAt(newMessages, i + 1) <= rebuilt.size(); ++i) {
      auto [chunk, place] = texts[i];
      // Chunk 0 has no entry in newStarts, and within the mutated chunk the old places may no
      // longer hold.
      if (chunk == 0 || chunk == chosen) continue;
      // Continuing the example, a text at offset 520 has place 20 in chunk 2, which now begins at
      // 510, so its entry becomes 531.
      PutU32At(rebuilt, entryAt(newMessages, i),
               static_cast<uint32_t>(newStarts[chunk - 1] + place + 1));
    }
  }
  FixChecksums(rebuilt);
  file = std::move(rebuilt);
}

}  // namespace

void MutateResultFile(std::string& file, size_t maxSize, std::minstd_rand& random) {
  using namespace result_fixture;
  // The size test also protects MutateSections, which reads the header's pointer slots without
  // checking that they are there.
  if (file.size() < kPointerAreaSize || random() % 10 == 0) {
    MutateBytes(file, maxSize);
    return;
  }
  std::optional<ResultContents> read = ReadResult(file);
  if (!read) {
    MutateSections(file, maxSize, random);
    return;
  }
  ResultContents& contents = *read;
  size_t room = maxSize > file.size() ? maxSize - file.size() : 0;
  switch (random() % 10) {
    case 0:
      MutateRecords(contents.ships, kShipSize, random);
      break;
    case 1:
      MutateRecords(contents.targets, kTargetSize, random);
      break;
    case 2:
      MutateRecords(contents.planets, kPlanetSize, random);
      break;
    case 3:
      MutateRecords(contents.starbases, kStarbaseSize, random);
      break;
    case 4:
      MutateRecords(contents.combats, kCombatSize, random);
      break;
    case 5:
      MutateMessages(contents, room, random);
      break;
    case 6:
      MutateText(contents.shipPositions, std::min<size_t>(room, 64));
      break;
    case 7:
      MutateGenBlock(contents, random);
      break;
    default:
      // Takes two draws of ten, as it chooses among the most kinds of change.
      MutateWinplan(contents, random);
      break;
  }
  file = Build(contents).bytes;
  // Needed because some changes, such as adding records, do not look at `room`. A file cut here
  // may keep pointers past its end.
  if (file.size() > maxSize) file.resize(maxSize);
}

void MutateChartFile(std::string& file, size_t maxSize, std::minstd_rand& random) {
  std::optional<chart_fixture::ChartContents> read = chart_fixture::ReadChart(file);
  // Name lists of hundreds of names are left to the byte mutations.
  if (random() % 10 == 0 || !read || read->planetNames.size() > 200 ||
      read->shipNames.size() > 200) {
    MutateBytes(file, maxSize);
    return;
  }
  chart_fixture::ChartContents& chart = *read;
  size_t budget = maxSize > file.size() ? maxSize - file.size() : 0;
  auto& records = chart.records;
  // Must not be called while the list is empty: the remainder by zero is undefined.
  auto anyRecord = [&] { return random() % records.size(); };
  // Half of the draws, 0 to 7, change a record's body; the remaining kinds get one draw in sixteen
  // each.
  unsigned choice = random() % 16;
  // Only an insertion is sure to work without records, and it starts the list with a small one of
  // its own.
  if (records.empty()) choice = 9;
  if (choice < 8) {
    std::string& body = records[anyRecord()].second;
    MutateBytes(body, body.size() + std::min<size_t>(budget, 1024));
  } else if (choice == 8) {
    static constexpr int16_t kKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1};
    records[anyRecord()].first = kKinds[random() % std::size(kKinds)];
  } else if (choice == 9) {
    // Copied by value, since the insertion may move the records it was taken from.
    auto copy = records.empty() ? std::pair<int16_t, std::string>{9, "x"} : records[anyRecord()];
    records.insert(records.begin() + static_cast<long>(random() % (records.size() + 1)), copy);
  } else if (choice == 10) {
    records.erase(records.begin() + static_cast<long>(anyRecord()));
  } else if (choice == 11) {
    std::swap(records[anyRecord()], records[anyRecord()]);
  } else if (choice == 12) {
    MutateName(chart.planetNames, random);
  } else if (choice == 13) {
    MutateName(chart.shipNames, random);
  } else if (choice == 14) {
    // Either a near miss, one above the old stamp, or any 16-bit value. The sum is made as int,
    // and the cast wraps 32767 to -32768.
    chart.stamp = static_cast<int16_t>(random() % 2 ? chart.stamp + 1 : static_cast<int>(random()));
  } else {
    MutateBytes(chart.tail, chart.tail.size() + std::min<size_t>(budget, 64));
  }
  file = chart_fixture::BuildChart(chart);
  if (file.size() > maxSize) file.resize(maxSize);
}

void MutateResourceFile(std::string& file, size_t maxSize, std::minstd_rand& random) {
  std::optional<resource_fixture::ResourceFileContents> parsed =
      resource_fixture::ReadResourceFile(file);
  if (random() % 10 == 0 || !parsed) {
    MutateBytes(file, maxSize);
    return;
  }
  size_t budget = maxSize > file.size() ? maxSize - file.size() : 0;
  auto& resources = parsed->resources;
  unsigned choice = random() % 8;
  // With no resources to choose from, one is added.
  if (resources.empty()) choice = 5;
  if (choice < 5) {
    std::string& bytes = resources[random() % resources.size()].bytes;
    MutateBytes(bytes, bytes.size() + std::min<size_t>(budget, 1024));
  } else if (choice == 5) {
    resource_fixture::Resource copy = resources.empty() ? resource_fixture::Resource{1, "x"}
                                                        : resources[random() % resources.size()];
    // Half of the copies keep their id, so the file then holds two resources with the same id.
    if (random() % 2) copy.id = static_cast<uint16_t>(random());
    resources.push_back(copy);
  } else if (choice == 6) {
    resources.erase(resources.begin() + static_cast<long>(random() % resources.size()));
  } else {
    auto& id = resources[random() % resources.size()].id;
    // The next id, where 65535 wraps to 0, or the id of a randomly chosen resource, which may be
    // this one and then changes nothing.
    id = static_cast<uint16_t>(random() % 2 ? id + 1 : resources[random() % resources.size()].id);
  }
  file = resource_fixture::BuildResourceFile(*parsed);
  if (file.size() > maxSize) file.resize(maxSize);
}

}  // namespace qv::fuzz
