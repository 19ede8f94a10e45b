#include "merger/chart_storage.h"

#include <memory>

#include "common/buffered_streams.h"

namespace qv::merger {

ChartResult OpenChart(RunState& state, const Text& name, bool xms, InputFile& opened) {
  Host& host = state.host;
  OpenedChart file = OpenChartFile(host.files, name);
  if (!file.result.Ok()) return file.result;
  if (xms) {
    std::unique_ptr<XmsStream> memory = XmsStream::Init(host.xmsLink, file.size);
    if (memory != nullptr) {
      memory->CopyFrom(*file.stream, file.size, host.heap);
      // A read error while loading would leave zeros in place of the data.
      if (file.stream->Status != kStreamOk) return {ChartStatus::kCantRead, file.stream->GetPos()};
      const uint8_t zeros[8] = {};
      memory->WriteBlock(zeros, sizeof zeros);  // may pass the capacity
      memory->ClearError();
      memory->Seek(0);
      file.stream.reset();
      host.console.WriteLine("  - loaded " + state.settings.Shown(name).str() + " into XMS");
      opened = {std::make_unique<ReadAheadStream>(std::move(memory),
                                                  ReadAheadStream::PositionInError::kPosition),
                file.size};
      return {};
    }
  }
  host.console.WriteLine("  - opened " + state.settings.Shown(name).str());
  // The merge reads a file front to back in each pass: one block will do.
  opened = {std::make_unique<ReadAheadStream>(std::move(file.stream),
                                              ReadAheadStream::PositionInError::kMinusOne, 1),
            file.size};
  return {};
}

}  // namespace qv::merger
