#include "merger/merge.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "common/strings.h"
#include "merger/messages.h"
#include "platform/little_endian.h"
#include "platform/message_text.h"

namespace qv::merger {
namespace {

constexpr std::string_view kCommentName = "COMMENT";

// A body follows its record's header, so none lies at 0.
constexpr int32_t kNoBody = 0;

// The number of ids that pass 2 looks up of each merged kind, from 0: those
// that a kind merged by fields merges, for its property records too, and the
// one record (id 0) of entries by owner. A file's index keeps those alone:
// planets and their properties take half the room of ships.
std::vector<int32_t> LookedUpIds(RecordKinds kinds, int mergedKinds) {
  std::vector<int32_t> ids(static_cast<size_t>(mergedKinds), 0);
  auto include = [&](const RecordKind& row, int32_t count) {
    int32_t& own = ids[static_cast<size_t>(row.indexSlot)];
    own = std::max(own, count);
  };
  for (const RecordKind& row : kinds) {
    if (row.role != RecordRole::kMerged) continue;
    const MergeStrategy& merge = *row.merge;
    if (merge.form == MergeForm::kFields) {
      include(row, merge.lastId + 1);
      const RecordKind* properties = FindRecordKind(kinds, merge.propertyKind);
      if (properties != nullptr) include(*properties, merge.lastId + 1);
    } else if (merge.form == MergeForm::kOwnerEntries) {
      include(row, 1);
    }
  }
  return ids;
}

// "An empty text occurs in no text and no text occurs in an empty one."
bool Occurs(std::string_view part, std::string_view whole) {
  if (part.empty() || whole.size() < part.size()) return false;
  // Joined comments often begin alike ("Planet 5, noted by race 2"): a place
  // whose last character differs is passed over without comparing the rest.
  size_t last = part.size() - 1;
  const char* at = whole.data();
  const char* end = whole.data() + (whole.size() - last);  // the last place it can begin
  while (at < end) {
    at = static_cast<const char*>(std::memchr(at, part.front(), static_cast<size_t>(end - at)));
    if (at == nullptr) return false;
    if (at[last] == part.back() && std::memcmp(at, part.data(), last) == 0) return true;
    ++at;
  }
  return false;
}

std::string_view WithoutTrailingSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view WithoutLeadingSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Trimmed(a + " " + b, cut at the length of a text) as the parts of a and b
// it keeps: the text is the first part, a space and the second, or either
// alone where the other is empty. The comments of thousands of objects are so
// joined with one copy each, into the merged set's heap text.
std::pair<std::string_view, std::string_view> JoinedParts(std::string_view a, std::string_view b) {
  std::string_view front = a.substr(0, Text::kMaxLength);
  std::string_view back;
  if (front.size() < Text::kMaxLength) back = b.substr(0, Text::kMaxLength - front.size() - 1);
  back = WithoutTrailingSpaces(back);
  if (back.empty()) front = WithoutTrailingSpaces(front);
  front = WithoutLeadingSpaces(front);
  if (front.empty()) back = WithoutLeadingSpaces(back);
  return {front, back};
}

}  // namespace

Merge::Merge(RunState& state, int fileCount, RecordKinds kinds)
    : state_(state),
      fileCount_(fileCount),
      kinds_(kinds),
      mergedKinds_(MergedKindCount(kinds)),
      indexParts_(static_cast<size_t>(mergedKinds_)),
      files_(static_cast<size_t>(fileCount)),
      heldIds_(static_cast<size_t>(mergedKinds_)),
      planetNames_(state.host.heap),
      shipNames_(state.host.heap),
      mergedValues_(state.host.heap),
      fileValues_(state.host.heap) {
  int32_t size = 0;
  std::vector<int32_t> ids = LookedUpIds(kinds_, mergedKinds_);
  for (size_t slot = 0; slot < indexParts_.size(); ++slot) {
    indexParts_[slot] = {size, ids[slot]};
    size += ids[slot];
  }
  // All kNoBody, zeroed as one block: a fill element by element cost more
  // than the merge of a small file in the checked builds.
  for (FileState& file : files_) {
    file.index = std::make_unique<int32_t[]>(static_cast<size_t>(size));
  }
}

int Merge::IndexSlot(const RecordKind& row, int16_t id) const {
  const IndexPart& part = indexParts_[static_cast<size_t>(row.indexSlot)];
  if (id < 0 || id >= part.ids) return -1;
  return part.start + id;
}

// Pass 1.

Merge::PassResult Merge::Pass1(Stream& output) {
  for (int file = 0; file < fileCount_; ++file) {
    ChartResult read = ReadNames(file);
    if (!read.Ok()) return {read, file};
  }
  WriteHeaderAndNames(output, headerStamp_, planetNames_, shipNames_);
  for (int file = 0; file < fileCount_; ++file) {
    state_.ProgressNote(std::to_string(Race(file)));
    IndexAndCopyRecords(file, output);
  }
  return {};
}

ChartResult Merge::ReadNames(int file) {
  Stream& input = Input(file);
  ChartHeader header;
  ChartResult read = ReadHeader(input, header);
  if (!read.Ok()) return read;
  if (header.stamp > headerStamp_) headerStamp_ = header.stamp;
  FileState& files = files_[static_cast<size_t>(file)];
  MapNames(input, header.planetNames, planetNames_, files.planetNames, planetComment_);
  MapNames(input, header.shipNames, shipNames_, files.shipNames, shipComment_);
  files.recordStart = input.GetPos();
  return {};
}

void Merge::MapNames(Stream& input, int16_t count, PackedStringList& merged,
                     std::vector<uint16_t>& map, int16_t& commentIndex) {
  if (count > 0) map.reserve(map.size() + static_cast<size_t>(count));
  // A name like the one before it has its index: a damaged header can count
  // tens of thousands of names, all empty past the end of the file.
  Text previous;
  int32_t previousIndex = -1;
  bool ok = input.Status == kStreamOk;
  for (int16_t k = 0; k < count; ++k) {
    Text name = input.ReadString();
    uint16_t index = 0;
    if (previousIndex >= 0 && name.view() == previous.view()) {
      index = static_cast<uint16_t>(previousIndex);
    } else {
      int32_t found = merged.Find(name);
      index = found >= 0 ? static_cast<uint16_t>(found) : merged.Add(name);
      previous = name;
      previousIndex = index;
    }
    map.push_back(index);
    if (name.view() == kCommentName) commentIndex = static_cast<int16_t>(index);
    if (ok && input.Status != kStreamOk) {
      // A read found the end of the file: every later read finds nothing
      // again, so every name still counted is the empty one.
      auto rest = static_cast<size_t>(count - k - 1);
      if (rest == 0) break;
      int32_t found = merged.Find(Text());
      map.insert(map.end(), rest, found >= 0 ? static_cast<uint16_t>(found) : merged.Add(Text()));
      break;
    }
  }
}

void Merge::IndexAndCopyRecords(int file, Stream& output) {
  const InputFile& input = state_.inputs[static_cast<size_t>(file)];
  FileState& files = files_[static_cast<size_t>(file)];
  WalkRecords(*input.stream, files.recordStart, input.size,
              [&](int16_t kind, int32_t size, int32_t body, std::span<const uint8_t> held) {
                // Most records are merged ones whose id lies in what the stream
                // holds: they are indexed here, the others below.
                const RecordKind* row = size >= 0 ? FindRecordKind(kinds_, kind) : nullptr;
                if (row != nullptr && row->role == RecordRole::kMerged && row->idOffset >= 0 &&
                    held.size() >= static_cast<size_t>(row->idOffset) + 2) {
                  Index(files, *row, GetS16(held.data() + row->idOffset), body);
                  return true;
                }
                return IndexOrCopyRecord(file, kind, size, body, output);
              });
}

void Merge::Index(FileState& files, const RecordKind& row, int16_t id, int32_t body) {
  int slot = IndexSlot(row, id);
  if (slot < 0) return;
  files.index[static_cast<size_t>(slot)] = body;
  heldIds_[static_cast<size_t>(row.indexSlot)][static_cast<size_t>(id)] = true;
}

bool Merge::IndexOrCopyRecord(int file, int16_t kind, int32_t size, int32_t body, Stream& output) {
  if (size < 0) {
    // The next record can't be found from here: the walk of this file ends.
    state_.Warning(
        Filled(messages::kInvalidSize, {std::to_string(kind), std::to_string(Race(file))}));
    return false;
  }
  const RecordKind* row = FindRecordKind(kinds_, kind);
  if (row != nullptr && row->role == RecordRole::kMerged) {
    int16_t id = 0;
    if (row->idOffset >= 0) {
      uint8_t bytes[2];
      Input(file).Seek(body + row->idOffset);
      Input(file).ReadBlock(bytes, sizeof bytes);
      id = GetS16(bytes);
    }
    Index(files_[static_cast<size_t>(file)], *row, id, body);
    return true;
  }
  if (row == nullptr) {
    state_.Warning(
        Filled(messages::kUnknownRecord, {std::to_string(kind), std::to_string(Race(file))}));
  }
  CopyRecord(file, kind, size, body, output);
  return true;
}

void Merge::CopyRecord(int file, int16_t kind, int32_t size, int32_t body, Stream& output) {
  Stream& input = Input(file);
  int32_t fileSize = state_.inputs[static_cast<size_t>(file)].size;
  // A record that runs past the end of its file is copied as far as the file
  // goes, its size cut to match, so that the output stays well framed.
  int64_t present = std::clamp<int64_t>(int64_t{fileSize} - body, 0, size);
  if (present < size) {
    state_.Warning(Filled(messages::kCutShort, {std::to_string(kind), std::to_string(Race(file))}));
  }
  WriteRecordHeader(output, kind, static_cast<int32_t>(present));
  input.Seek(body);
  output.CopyFrom(input, static_cast<int32_t>(present), state_.host.heap);
}

// Pass 2.

std::optional<int32_t> Merge::LookUp(int file, const RecordKind& row, int16_t id) const {
  int slot = IndexSlot(row, id);
  if (slot < 0) return std::nullopt;
  int32_t body = files_[static_cast<size_t>(file)].index[static_cast<size_t>(slot)];
  if (body == kNoBody) return std::nullopt;
  return body;
}

void Merge::SeekBody(int file, int32_t body) {
  Stream& input = Input(file);
  input.ClearError();
  input.Seek(body);
}

Merge::MapReach Merge::ReachOf(const std::vector<uint16_t>& map, int32_t comment) {
  MapReach reach;
  for (size_t j = 0; j < map.size(); ++j) {
    if (map[j] == comment) reach.commentSlots.push_back(static_cast<uint32_t>(j));
    reach.end = std::max<uint32_t>(reach.end, map[j] + 1u);
  }
  return reach;
}

Merge::PassResult Merge::Pass2(Stream& output) {
  PassResult result;
  for (const FileState& file : files_) {
    planetReach_.push_back(ReachOf(file.planetNames, planetComment_));
    shipReach_.push_back(ReachOf(file.shipNames, shipComment_));
  }
  for (const RecordKind& row : kinds_) {
    if (row.role != RecordRole::kMerged) continue;
    const MergeStrategy& merge = *row.merge;
    switch (merge.form) {
      case MergeForm::kFields: {
        state_.ProgressNote(merge.progress);
        int written = MergeObjects(output, row, result);
        if (!result.Ok()) return result;
        state_.ProgressNote(std::to_string(written) + " " + std::string(merge.progress));
        break;
      }
      case MergeForm::kOwnerEntries:
        state_.ProgressNote(merge.progress);
        MergeOwnerEntries(output, row);
        break;
      case MergeForm::kProperties:  // behind each object of the kind that names them
      case MergeForm::kNone:        // refused by RecordKindsAreValid
        break;
    }
  }
  return result;
}

int Merge::MergeObjects(Stream& output, const RecordKind& row, PassResult& result) {
  const MergeStrategy& merge = *row.merge;
  const ObjectFields& fields = *merge.fields;
  const size_t bodySize = fields.layout.BodySize();
  int written = 0;
  std::vector<uint8_t> merged(bodySize), other(bodySize);
  const RecordKind* properties = FindRecordKind(kinds_, merge.propertyKind);
  // Only the ids that some file holds, in ascending order: for the others
  // nothing is merged or written.
  static constexpr std::array<bool, kLookedUpIds> kNoneHeld{};
  const auto& objectHeld = heldIds_[static_cast<size_t>(row.indexSlot)];
  const auto& propertyHeld =
      properties != nullptr ? heldIds_[static_cast<size_t>(properties->indexSlot)] : kNoneHeld;
  for (int id = 1; id <= merge.lastId; ++id) {
    if (!objectHeld[static_cast<size_t>(id)] && !propertyHeld[static_cast<size_t>(id)]) continue;
    auto objectId = static_cast<int16_t>(id);
    bool found = false;
    for (int file = 0; file < fileCount_; ++file) {
      std::optional<int32_t> body = LookUp(file, row, objectId);
      if (!body) continue;
      SeekBody(file, *body);
      if (!found) {
        Input(file).ReadBlock(merged.data(), static_cast<uint16_t>(bodySize));
        found = true;
        continue;
      }
      // The record is merged where the stream holds it, if it does.
      std::span<const uint8_t> held = Input(file).Held();
      if (held.size() < bodySize) {
        Input(file).ReadBlock(other.data(), static_cast<uint16_t>(bodySize));
        held = other;
      }
      fields.merge(merged.data(), held.data(), objectId);
    }
    if (found) {
      WriteRecord(output, row.kind, merged.data(), bodySize);
      if (merge.ownerOffset >= 0) {
        owners_[static_cast<size_t>(id)] =
            static_cast<int8_t>(merged[static_cast<size_t>(merge.ownerOffset)]);
      }
      ++written;
    }
    if (properties != nullptr) {
      result = MergeProperties(output, *properties, objectId);
      if (!result.Ok()) break;
    }
  }
  return written;
}

Merge::PassResult Merge::MergeProperties(Stream& output, const RecordKind& row, int16_t id) {
  bool planet = row.merge->names == NameList::kPlanetNames;
  int32_t comment = planet ? planetComment_ : shipComment_;
  ValueSet& merged = mergedValues_;
  merged.Make(0);
  Text scratchB;
  auto mergeComment = [&](std::string_view a) {
    auto f = static_cast<uint32_t>(comment);
    std::string_view b = merged.ViewOfSlot(f, scratchB);
    if (Occurs(a, b) || Occurs(b, a)) return;
    auto [front, back] = JoinedParts(a, b);
    if (!front.empty() || !back.empty()) merged.SetString(f, front, back);
  };
  // The merged slots 0 to filled - 1 are all set; a slot once set stays set.
  uint32_t filled = 0;
  for (int file = 0; file < fileCount_; ++file) {
    std::optional<int32_t> body = LookUp(file, row, id);
    if (!body) continue;
    SeekBody(file, *body);
    const FileState& files = files_[static_cast<size_t>(file)];
    const std::vector<uint16_t>& map = planet ? files.planetNames : files.shipNames;
    const MapReach& reach = (planet ? planetReach_ : shipReach_)[static_cast<size_t>(file)];
    if (reach.end <= filled && MergeHeldComments(Input(file), reach, map.size(), mergeComment)) {
      continue;
    }
    ValueSet& values = fileValues_;
    ChartResult read = ReadPropertyRecord(Input(file), values);
    if (!read.Ok()) return {read, file};
    // The file's set does not change while the merged one grows.
    auto slots = static_cast<uint32_t>(std::min<size_t>(values.Count(), map.size()));
    Text scratchA;
    if (reach.end <= filled) {
      for (uint32_t j : reach.commentSlots) {
        if (j >= slots) break;
        mergeComment(values.ViewOfSlot(j, scratchA));
      }
    } else {
      for (uint32_t j = 0; j < slots; ++j) {
        uint16_t f = map[j];
        if (f == comment) {
          mergeComment(values.ViewOfSlot(j, scratchA));
        } else if (merged.IsEmpty(f)) {
          merged.CopySlot(f, values, j);
        }
      }
      filled = merged.SetPrefixCount();
    }
    values.Release();
  }
  WritePropertyRecord(output, row.kind, id, merged);
  merged.Release();
  return {};
}

template <typename MergeComment>
bool Merge::MergeHeldComments(ReadAheadStream& input, const MapReach& reach, size_t names,
                              MergeComment&& mergeComment) {
  std::span<const uint8_t> held = input.Held();
  if (held.size() < kPropertyFixedSize) return false;
  int16_t count = GetS16(held.data() + kPropertyCountOffset);
  // A record out of range is left to the reading that reports it.
  if (!PropertyRecordInRange(GetS16(held.data() + kPropertyIdOffset), count)) return false;
  auto n = static_cast<uint32_t>(count);
  uint32_t made = std::max(n, ValueSet::kSmallestCount);  // the slots a set of it holds
  // Room for the set's slots, a copy of a string in every one of them, and
  // every join: then no allocation of reading it into a set, or of the
  // joins, could fail, and leaving the heap uncharged changes nothing.
  constexpr size_t kLargestCopy = Text::kMaxLength + 1;
  size_t room = made * (kSlotSize + kLargestCopy) + reach.commentSlots.size() * kLargestCopy;
  if (state_.host.heap.LargestFreeBlock() < static_cast<int64_t>(room)) return false;
  held = held.subspan(kPropertyFixedSize);
  if (!FindHeldStrings(held, n, reach.commentSlots, heldStrings_)) return false;
  uint32_t slots = static_cast<uint32_t>(std::min<size_t>(made, names));
  Text scratch;
  for (size_t k = 0; k < reach.commentSlots.size(); ++k) {
    uint32_t j = reach.commentSlots[k];
    if (j >= slots) break;
    std::string_view text;  // slots behind the record's own are empty
    if (j < n) {
      const uint8_t* slot = held.data() + j * kSlotSize;
      if (GetU16(slot) != kTagString) {
        scratch = TextForm(ValueOfSlot(slot));
        text = scratch.view();
      } else if (size_t at = heldStrings_[k]; at != 0) {
        text = std::string_view(reinterpret_cast<const char*>(held.data() + at + 1), held[at]);
      }
    }
    mergeComment(text);
  }
  return true;
}

void Merge::MergeOwnerEntries(Stream& output, const RecordKind& row) {
  const MergeStrategy& merge = *row.merge;
  const size_t bodySize = merge.entrySize * static_cast<size_t>(merge.entryCount);
  std::vector<uint8_t> merged, other(bodySize);
  for (int file = 0; file < fileCount_; ++file) {
    std::optional<int32_t> body = LookUp(file, row, 0);
    if (!body) continue;
    SeekBody(file, *body);
    if (merged.empty()) {
      merged.resize(bodySize);
      Input(file).ReadBlock(merged.data(), static_cast<uint16_t>(bodySize));
      continue;
    }
    Input(file).ReadBlock(other.data(), static_cast<uint16_t>(bodySize));
    for (int object = 1; object <= merge.entryCount; ++object) {
      if (owners_[static_cast<size_t>(object)] != Race(file)) continue;
      size_t at = merge.entrySize * static_cast<size_t>(object - 1);
      std::memcpy(merged.data() + at, other.data() + at, merge.entrySize);
    }
  }
  if (!merged.empty()) WriteRecord(output, row.kind, merged.data(), bodySize);
}

}  // namespace qv::merger
