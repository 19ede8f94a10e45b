/*
 * Takes a QVFUSE run from its arguments or dialogue to its exit code, in one of two modes that
 * share a RunState. A merge settles the race list, opens the listed charts, lets Merge write two
 * passes into a replacement for chart.qv, and commits it only after checking the inputs for read
 * failures. A spread opens chart.qv once and copies it over the file of each named race, where a
 * failed target earns only a warning. Fatal failures go through RunState::FatalError, which ends
 * the run, so the code after such a call relies on success.
 */
#include "merger/qvfuse.h"

#include <string>

#include "merger/chart_format.h"
#include "merger/chart_storage.h"
#include "merger/command_line.h"
#include "merger/merge.h"
#include "merger/messages.h"
#include "merger/record_kind_rules.h"
#include "merger/replacement_stream.h"
#include "merger/run_state.h"
#include "platform/message_text.h"
#include "platform/release.h"

namespace qv::merger {
namespace {

constexpr std::string_view kBanner = "QVFUSE v0.72 - Trevic starcharts file merger\r\n\r\n";

// The fatal error message of the starcharts file whose reading failed, `name`
// as the messages show it.
std::string ChartFailure(ChartStatus status, const Text& name) {
  switch (status) {
    case ChartStatus::kCantOpen:
      return Filled(messages::kCantOpen, {name.view()});
    case ChartStatus::kOutOfHandles:
      return std::string(messages::kOutOfHandles);
    case ChartStatus::kBadFormat:
      return Filled(messages::kBadFormat, {name.view()});
    case ChartStatus::kMagicGone:
      return std::string(messages::kMagicGone);
    case ChartStatus::kCantRead:
      return Filled(messages::kCantRead, {name.view()});
    case ChartStatus::kBadPropertyRecord:
      return std::string(messages::kBadPropertyRecord);
    case ChartStatus::kOutOfMemory:
      return std::string(messages::kOutOfMemory);
    // Callers test Ok() first, so the empty text below stands for no failure and is not shown.
    case ChartStatus::kOk:
      break;
  }
  return {};
}

// Opens a starcharts file for the run, or ends the run with its failure.
InputFile OpenForRun(RunState& state, const Text& name, bool xms) {
  InputFile opened;
  ChartResult result = OpenChart(state, name, xms, opened);
  if (!result.Ok()) state.FatalError(ChartFailure(result.status, state.settings.Shown(name)));
  return opened;
}

// `file` is a position in the race list, not a race number: with races 5 2 1, file 0 is race 5's
// chart. MergeFiles keeps state.inputs in the same order.
Text InputName(const RunState& state, int file) {
  return ChartFileName(state.settings, state.settings.races[static_cast<size_t>(file)]);
}

// Ends the run when a merge pass failed.
void EndIfFailed(RunState& state, const Merge::PassResult& result) {
  if (!result.Ok()) {
    state.FatalError(
        ChartFailure(result.chart.status, state.settings.Shown(InputName(state, result.file))));
  }
}

// `xms`: whether the files go to extended memory, as the run decided.
void WriteStorageLine(RunState& state, bool xms) {
  state.host.console.WriteLine(std::string(kBullet) +
                               std::string(xms ? messages::kUsingXms : messages::kUsingFiles));
}

void WarnUnconfirmed(RunState& state, const Text& name) {
  state.Warning(Filled(messages::kUnconfirmed, {state.settings.Shown(name).view()}));
}

void Spread(RunState& state, bool xms) {
  Settings& settings = state.settings;
  // Must come before chart.qv is opened, as an empty list would otherwise end in "Done." with
  // nothing copied.
  if (settings.raceCount == 0) state.FatalError(messages::kNoRaces);
  WriteStorageLine(state, xms);
  InputFile source = OpenForRun(state, ChartFileName(settings, 0), xms);
  // Only the stream moves into the run state; source.size stays valid and gives the length of each
  // copy below.
  state.output = std::move(source.stream);
  Stream& from = *state.output;
  for (int i = 0; i < settings.raceCount; ++i) {
    Text name = ChartFileName(settings, settings.races[static_cast<size_t>(i)]);
    // One stream serves all targets, and the copy before has moved its position, so each copy
    // starts again from the beginning.
    from.Seek(0);
    ReplacementStream target(state.host.files, name);
    if (!target.Created()) {
      state.Warning(Filled(messages::kCantCreateTarget, {settings.Shown(name).view()}));
      continue;
    }
    state.ProgressLine(settings.Shown(name).str());
    target.stream().CopyFrom(from, source.size, state.host.heap);
    // A failed read or write keeps the old file.
    int committed = from.Status == kStreamOk ? target.Commit() : kDosReadFault;
    // An unconfirmed replacement counts as written: its progress line is finished first and the
    // warning follows.
    if (committed != kDosOk && committed != kReplaceUnconfirmed) {
      state.Warning(Filled(messages::kCantCreateTarget, {settings.Shown(name).view()}));
      continue;
    }
    state.host.console.WriteLine(".");
    if (committed == kReplaceUnconfirmed) WarnUnconfirmed(state, name);
  }
  state.output.reset();
}

// The given races first, then the others in ascending order, only those whose
// file is present.
int CompressRaceList(RunState& state) {
  Settings& settings = state.settings;
  for (int race = 1; race <= kRaceCount; ++race) AddRace(settings, race);
  int kept = 0;
  // Compacts the list in place. `kept` never runs ahead of `i`, so no entry is overwritten before
  // it is read. With 5 and 2 given and files for 1, 2 and 5, the list becomes 5 2 1.
  for (int i = 0; i < settings.raceCount; ++i) {
    int race = settings.races[static_cast<size_t>(i)];
    if (settings.present[static_cast<size_t>(race)])
      settings.races[static_cast<size_t>(kept++)] = race;
  }
  settings.raceCount = kept;
  if (kept == 0) state.FatalError(messages::kNoRacesLeft);
  return kept;
}

void MergeFiles(RunState& state, bool xms, RecordKinds kinds) {
  Settings& settings = state.settings;
  int fileCount = CompressRaceList(state);
  std::string races;
  for (int i = 0; i < fileCount; ++i) {
    if (i > 0) races += ' ';
    races += std::to_string(settings.races[static_cast<size_t>(i)]);
  }
  state.host.console.WriteLine(std::string(kBullet) + Filled(messages::kUsingRaces, {races}));
  WriteStorageLine(state, xms);
  // All inputs are opened before the replacement is created, so an unusable chart ends the run
  // before any output is begun.
  for (int i = 0; i < fileCount; ++i) {
    state.inputs[static_cast<size_t>(i)] = OpenForRun(state, InputName(state, i), xms);
  }
  Merge merge(state, fileCount, kinds);
  Text outputName = ChartFileName(settings, 0);
  ReplacementStream output(state.host.files, outputName);
  if (!output.Created()) state.FatalError(messages::kCantCreateOutput);
  // The line stays open while notes are added to it: race 1 alone with -v and -m shows "Pass 1
  // (header) (1)". The empty WriteLine after the pass ends it.
  state.ProgressLine("Pass 1");
  state.ProgressNote("header");
  EndIfFailed(state, merge.Pass1(output.stream()));
  state.host.console.WriteLine();
  state.ProgressLine("Pass 2");
  EndIfFailed(state, merge.Pass2(output.stream()));
  state.host.console.WriteLine();
  // Data that could not be read are zeros in the merge.
  for (int i = 0; i < fileCount; ++i) {
    // A pass can report success despite such a failure, so this check has to come before the
    // commit, and before the streams it asks are released.
    if (state.inputs[static_cast<size_t>(i)].stream->SourceFailure() != 0) {
      state.FatalError(
          ChartFailure(ChartStatus::kCantRead, state.settings.Shown(InputName(state, i))));
    }
  }
  for (InputFile& input : state.inputs) input.stream.reset();
  // chart.qv is replaced only by a complete merge.
  int committed = output.Commit();
  // The new chart.qv is written in this case, so the run only warns; any other failed commit is
  // fatal.
  if (committed == kReplaceUnconfirmed) {
    WarnUnconfirmed(state, outputName);
  } else if (committed != kDosOk) {
    state.FatalError(messages::kCantWriteOutput);
  }
}

// Carries the banner itself, because it is handed over before RunQvfuseWithKinds writes the banner
// to the console.
std::string HelpScreen() { return std::string(kBanner) + UsageScreen(); }

}  // namespace

int RunQvfuseWithKinds(Host& host, RecordKinds kinds) {
  AnswerReleaseParameters(host, "qvfuse", HelpScreen);
  host.console.Write(kBanner);
  RunState state(host);
  // Either branch fills state.settings, which the choice of storage and mode below depends on.
  if (!host.args.empty()) {
    ReadCommandLine(state);
  } else {
    RunDialogue(state);
  }
  // Extended memory is looked for only where it is allowed.
  bool xms = state.settings.xmsAllowed && XmsDetect(host);
  // `kinds` matters only to a merge; a spread copies the file whole, without looking at its
  // records.
  if (state.settings.spread) {
    Spread(state, xms);
  } else {
    MergeFiles(state, xms, kinds);
  }
  // Reached after warnings too, so exit code 0 does not mean that every target of a spread was
  // replaced.
  state.host.console.WriteLine(std::string(kBullet) + "Done.");
  return 0;
}

}  // namespace qv::merger

namespace qv {

int RunQvfuse(Host& host) { return merger::RunQvfuseWithKinds(host, merger::kRecordKinds); }

}  // namespace qv
