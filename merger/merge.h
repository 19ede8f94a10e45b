// The two merge passes over the opened starcharts files, in race list order.
// Pass 1 merges the headers and name lists, writes the output's header and
// names, indexes the records merged per object and copies all others. Pass 2
// merges the merged kinds of the record kind table, in its order, each by the
// strategy of its row: for the program's table, planets, ships, their
// property records and the autobuild settings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/buffered_streams.h"
#include "common/stream.h"
#include "merger/chart_format.h"
#include "merger/record_kinds.h"
#include "merger/run_state.h"
#include "merger/values.h"

namespace qv::merger {

class Merge {
 public:
  // The files are those of state.inputs at positions 0..fileCount-1, their
  // race numbers state.settings.races. `kinds` is a table that passes
  // RecordKindsAreValid.
  Merge(RunState& state, int fileCount, RecordKinds kinds = kRecordKinds);

  // What a pass ended with: Ok, or the result of the reading that failed and
  // the file (race list position) it failed in.
  struct PassResult {
    ChartResult chart;
    int file = -1;
    bool Ok() const { return chart.Ok(); }
  };
  PassResult Pass1(Stream& output);
  PassResult Pass2(Stream& output);

 private:
  struct FileState {
    // The body position of the last record of each indexed kind and id (0
    // for none): what a walk of the record index from its newest entry finds
    // first. Only the ids that pass 2 looks up are kept (see IndexPart).
    std::unique_ptr<int32_t[]> index;
    std::vector<uint16_t> planetNames;  // name maps: file index -> merged index
    std::vector<uint16_t> shipNames;
    int32_t recordStart = 0;
  };
  // What a name map reaches: the file slots that map to the comment, in
  // order, and one past the largest merged index it names. Into a merged set
  // that holds all of those slots already, only the comment is merged.
  struct MapReach {
    std::vector<uint32_t> commentSlots;
    uint32_t end = 0;
  };
  static MapReach ReachOf(const std::vector<uint16_t>& map, int32_t comment);

  // The part of a file's index that holds a merged kind: the ids pass 2 looks
  // up of it are 0 to ids - 1, at start + id.
  struct IndexPart {
    int32_t start = 0;
    int32_t ids = 0;
  };
  // The place of a merged kind and an id in a file's index, or -1 for an id
  // that pass 2 never looks up.
  int IndexSlot(const RecordKind& row, int16_t id) const;

  ReadAheadStream& Input(int file) { return *state_.inputs[static_cast<size_t>(file)].stream; }
  int Race(int file) const { return state_.settings.races[static_cast<size_t>(file)]; }

  ChartResult ReadNames(int file);
  void MapNames(Stream& input, int16_t count, PackedStringList& merged, std::vector<uint16_t>& map,
                int16_t& commentIndex);
  void IndexAndCopyRecords(int file, Stream& output);
  void Index(FileState& files, const RecordKind& row, int16_t id, int32_t body);
  // A record that IndexAndCopyRecords does not index in place: a merged one
  // whose id the stream does not hold, one to copy, or one of a negative size.
  // False ends the walk of the file.
  bool IndexOrCopyRecord(int file, int16_t kind, int32_t size, int32_t body, Stream& output);
  void CopyRecord(int file, int16_t kind, int32_t size, int32_t body, Stream& output);

  std::optional<int32_t> LookUp(int file, const RecordKind& row, int16_t id) const;
  // Seeks to a body found by LookUp; an error left by an earlier record of the
  // file does not spoil this one.
  void SeekBody(int file, int32_t body);

  // The strategies of the three forms; MergeObjects gives the number of
  // records written.
  int MergeObjects(Stream& output, const RecordKind& row, PassResult& result);
  PassResult MergeProperties(Stream& output, const RecordKind& row, int16_t id);
  // Merges the comment slots of a file's record at the stream's position where
  // only they can add to the merged one and the stream holds the record whole,
  // in place; false, with nothing done, where it cannot.
  template <typename MergeComment>
  bool MergeHeldComments(ReadAheadStream& input, const MapReach& reach, size_t names,
                         MergeComment&& mergeComment);
  void MergeOwnerEntries(Stream& output, const RecordKind& row);

  RunState& state_;
  int fileCount_;
  RecordKinds kinds_;
  int mergedKinds_;
  std::vector<IndexPart> indexParts_;  // per merged kind
  std::vector<FileState> files_;
  // Per file, of its planet and its ship name map, made as pass 2 begins.
  std::vector<MapReach> planetReach_;
  std::vector<MapReach> shipReach_;
  // Per merged kind and id (0 to 999, as the index holds them), whether any
  // file holds such a record.
  std::vector<std::array<bool, kLookedUpIds>> heldIds_;
  PackedStringList planetNames_;
  PackedStringList shipNames_;
  int16_t planetComment_ = -1;
  int16_t shipComment_ = -1;
  int16_t headerStamp_ = 0;
  // The owner race of each object, from the kind whose strategy records it.
  std::array<int8_t, kLookedUpIds> owners_{};
  // The merged record and the record of one file while an object's property
  // records are merged; kept between objects so that their slot lists keep
  // their room, and released where each object's sets would end.
  ValueSet mergedValues_;
  ValueSet fileValues_;
  std::vector<size_t> heldStrings_;  // of MergeHeldComments, kept for its room
};

}  // namespace qv::merger
