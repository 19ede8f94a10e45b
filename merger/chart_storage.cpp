#include "merger/chart_storage.h"

#include <memory>

#include "common/buffered_streams.h"

namespace qv::merger {

InputFile OpenChart(RunState& state, const Text& name, bool xmsAllowed) {
  Host& host = state.host;
  OpenedChart file = OpenChartFile(state, name);
  if (xmsAllowed) {
    std::unique_ptr<XmsStream> memory = XmsStream::Init(host.xmsLink, file.size);
    if (memory != nullptr) {
      memory->CopyFrom(*file.stream, file.size, host.heap);
      // A read error while loading would leave zeros in place of the data.
      if (file.stream->Status != kStreamOk) state.FatalError(CantRead(state.settings.Shown(name)));
      const uint8_t zeros[8] = {};
      memory->WriteBlock(zeros, sizeof zeros);  // may pass the capacity
      memory->ClearError();
      memory->Seek(0);
      file.stream.reset();
      state.host.console.WriteLine("  - loaded " + state.settings.Shown(name).str() + " into XMS");
      return {std::make_unique<ReadAheadStream>(std::move(memory),
                                                ReadAheadStream::PositionInError::kPosition),
              file.size};
    }
  }
  state.host.console.WriteLine("  - opened " + state.settings.Shown(name).str());
  // The merge reads a file front to back in each pass: one block will do.
  return {std::make_unique<ReadAheadStream>(std::move(file.stream),
                                            ReadAheadStream::PositionInError::kMinusOne, 1),
          file.size};
}

}  // namespace qv::merger
