// The starcharts file reader reports what went wrong and where, and never
// ends the run: the driver and the fuzz target's invariant read with it.
#include "merger/chart_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merger/fixture/chart_builder.h"
#include "platform/heap.h"
#include "platform/memory_file_system.h"

namespace qv::merger {
namespace {

using chart_fixture::ChartBuilder;

TEST(ChartReader, OpeningReportsAMissingFileAndAWrongMagic) {
  MemoryFileSystem disk;
  disk.AddFile("good.qv", ChartBuilder().Record(3, "x").Build());
  // This file has the full 16 bytes of a header and differs from the magic in the eighth byte
  // alone, while short.qv ends inside the magic. Both exist and open, so they must give
  // kBadFormat, not kCantOpen.
  disk.AddFile("old.qv", "QVchart\x1B" + std::string(8, '\0'));
  disk.AddFile("short.qv", "QVch");
  struct Case {
    const char* name;
    ChartStatus status;
  };
  for (const Case& c :
       {Case{"good.qv", ChartStatus::kOk}, Case{"none.qv", ChartStatus::kCantOpen},
        Case{"old.qv", ChartStatus::kBadFormat}, Case{"short.qv", ChartStatus::kBadFormat}}) {
    OpenedChart chart = OpenChartFile(disk, Text(c.name));
    EXPECT_EQ(chart.result.status, c.status) << c.name;
    EXPECT_EQ(chart.stream != nullptr, c.status == ChartStatus::kOk) << c.name;
  }
  // The same file opened in the loop above, so only the want of a handle can make it fail now.
  disk.SetHandleLimit(0);
  EXPECT_EQ(OpenChartFile(disk, Text("good.qv")).result.status, ChartStatus::kOutOfHandles);
}

// How each walk ends: at the file's end, at an end record or a header the
// file cuts, or where the visitor stops it; and at which position.
TEST(ChartReader, AWalkTellsHowAndWhereItEnded) {
  const std::string names = ChartBuilder().Build();  // header only
  // The walks start here, and the expected positions count from here: a record with the body "abc"
  // takes 6 + 3 = 9 bytes, one with an empty body 6.
  const auto first = static_cast<int64_t>(names.size());
  struct Case {
    const char* what;
    ChartBuilder chart;
    WalkEnd end;
    int64_t position;
  };
  // A walk that starts at the file's end, or meets a cut header, reads zeros and so finds kind 0.
  // The declared size moves the position, not the bytes present: 6 + 50 = 56 for a body of 3.
  const Case cases[] = {
      {"no records", ChartBuilder(), WalkEnd::kEndRecord, first},
      {"two records", ChartBuilder().Record(3, "abc").Record(4, ""), WalkEnd::kFileEnd,
       first + 9 + 6},
      {"an end record", ChartBuilder().Record(3, "abc").End().Record(4, ""), WalkEnd::kEndRecord,
       first + 9},
      {"a cut header", ChartBuilder().Record(3, "abc").Bytes("\x03\x00\x01"), WalkEnd::kEndRecord,
       first + 9},
      {"a body past the end", ChartBuilder().RecordWithSize(3, 50, "abc"), WalkEnd::kFileEnd,
       first + 56},
      {"a negative size", ChartBuilder().Record(3, "abc").RecordWithSize(5, -2, ""),
       WalkEnd::kStopped, first + 9},
  };
  for (const Case& c : cases) {
    MemoryFileSystem disk;
    disk.AddFile("chart.qv", c.chart.Build());
    OpenedChart chart = OpenChartFile(disk, Text("chart.qv"));
    ASSERT_TRUE(chart.result.Ok()) << c.what;
    // The visitor has to refuse a negative size before the walk adds it: with -2 the position
    // would move on by only 4, into the same record header.
    WalkResult walk = WalkRecords(*chart.stream, static_cast<int32_t>(first), chart.size,
                                  [](int16_t, int32_t size, int32_t, auto) { return size >= 0; });
    EXPECT_EQ(walk.end, c.end) << c.what;
    EXPECT_EQ(walk.position, c.position) << c.what;
  }
}

TEST(ChartReader, APropertyRecordOutOfRangeIsReportedWhereItStopped) {
  struct Case {
    int16_t id;
    int16_t count;
    ChartStatus status;
  };
  // The ids 0 and 1000 lie just outside 1..999; the first case shows that a record without slots
  // is accepted.
  for (const Case& c : {Case{5, 0, ChartStatus::kOk}, Case{0, 0, ChartStatus::kBadPropertyRecord},
                        Case{1000, 0, ChartStatus::kBadPropertyRecord},
                        Case{5, -1, ChartStatus::kBadPropertyRecord},
                        Case{5, 10001, ChartStatus::kBadPropertyRecord}}) {
    std::string body;
    chart_fixture::AppendU16(body, static_cast<uint16_t>(c.id));
    chart_fixture::AppendU16(body, static_cast<uint16_t>(c.count));
    MemoryFileSystem disk;
    disk.AddFile("chart.qv", ChartBuilder().Record(8, body).Build());
    OpenedChart chart = OpenChartFile(disk, Text("chart.qv"));
    ASSERT_TRUE(chart.result.Ok());
    // Counted back from the end, as the record is the last one, so it holds whatever Build puts in
    // front.
    const int32_t bodyAt = chart.size - static_cast<int32_t>(body.size());
    chart.stream->Seek(bodyAt);
    Heap heap;
    ValueSet values(heap);
    ChartResult read = ReadPropertyRecord(*chart.stream, values);
    EXPECT_EQ(read.status, c.status) << c.id << " " << c.count;
    if (!read.Ok()) {
      // The id and count are consumed before they are judged, hence the 4.
      EXPECT_EQ(read.position, bodyAt + 4) << c.id << " " << c.count;
    }
  }
}

}  // namespace
}  // namespace qv::merger
