// The message section: MDATAn.DAT with its rebuilt index, the empty message
// file and its twin, and message sections cut short.
#include <gtest/gtest.h>

#include "unpacker/test_support.h"

namespace qv::testing {
namespace {

using result_fixture::ResultContents;

TEST(QvsplitMessages, RebuildTheIndexInIndexOrder) {
  struct Case {
    std::vector<std::string> messages;
    bool reverse;
    std::string countLine;
  };
  const Case cases[] = {
      {{}, false, "   0 messages\n"},
      {{"only one"}, false, "   1 message\n"},
      {{"first text", "", "third", "fourth and last"}, true, "   4 messages\n"},
  };
  for (const Case& c : cases) {
    Game game;
    ResultContents contents;
    contents.messages = c.messages;
    contents.messagesInReverse = c.reverse;
    game.PutResult(6, contents);
    RunResult run = game.Run({});
    EXPECT_NE(run.output.find("   0 starbases\n" + c.countLine + "Erasing"), std::string::npos)
        << run.output;
    EXPECT_TRUE(SameBytes(result_fixture::ExpectedMdata(c.messages), game.Get("MDATA6.DAT")));
  }
  // A single message begins right after its entry.
  EXPECT_EQ(result_fixture::ExpectedMdata({"x"}).substr(2, 4), std::string("\x09\0\0\0", 4));
}

TEST(QvsplitMessages, TheEmptyMessageFileFollowsOptionW) {
  for (bool winplan : {false, true}) {
    Game game;
    game.PutResult(2, result_fixture::SampleResult());
    game.Put("MESS2.DAT", "old");
    game.Put("MESS352.DAT", "old");
    game.Run(winplan ? std::vector<std::string>{"/w"} : std::vector<std::string>{});
    EXPECT_TRUE(SameBytes(std::string(2, '\0'), game.Get(winplan ? "MESS352.DAT" : "MESS2.DAT")));
    EXPECT_FALSE(game.Has(winplan ? "MESS2.DAT" : "MESS352.DAT"));
  }
}

TEST(QvsplitMessages, MoreThan64kBOfIndexIsUnpackedInFull) {
  Game game;
  ResultContents contents;
  for (int i = 0; i < 11000; ++i) contents.messages.push_back("message " + std::to_string(i));
  contents.messagesInReverse = true;
  game.PutResult(1, contents);
  RunResult run = game.Run({});
  EXPECT_NE(run.output.find("11000 messages\n"), std::string::npos) << run.output;
  EXPECT_TRUE(SameBytes(result_fixture::ExpectedMdata(contents.messages), game.Get("MDATA1.DAT")));
  EXPECT_TRUE(run.output.ends_with("1 RST file unpacked.\n"));
}

TEST(QvsplitMessages, ASectionCutShortLeavesWhatWasCopied) {
  ResultContents contents;
  contents.messages = {"alpha", "beta"};
  result_fixture::BuiltResult built = result_fixture::Build(contents);
  uint32_t at = built.sectionOffsets[5];
  uint32_t end = static_cast<uint32_t>(built.bytes.size());
  // The second text is said to begin at the end of the file. MDATAn.DAT keeps
  // the reserved index (positions of the result file, lowered by 1) and the
  // first text.
  std::string reserved("\x02\0", 2);
  AppendU32(reserved, at + 14);
  AppendU16(reserved, 5);
  AppendU32(reserved, end);
  AppendU16(reserved, 4);
  struct Case {
    std::string bytes;
    std::optional<std::string> mdata;  // none when not touched
  };
  const Case cases[] = {
      {result_fixture::WithU32At(built.bytes, 4 * 4, end), std::nullopt},  // no count word
      {result_fixture::WithU16At(built.bytes, at, 40000), std::string("\x40\x9C", 2)},  // index cut
      {result_fixture::WithU32At(built.bytes, at + 2 + 6, end + 1), reserved + "alpha"},
  };
  for (const Case& c : cases) {
    Game game;
    game.Put("PLAYER1.RST", c.bytes);
    RunResult run = game.Run({});
    EXPECT_TRUE(run.output.ends_with("FATAL: Error in RST file.\n")) << run.output;
    if (c.mdata) {
      EXPECT_TRUE(SameBytes(*c.mdata, game.Get("MDATA1.DAT")));
    } else {
      EXPECT_FALSE(game.Has("MDATA1.DAT"));
    }
    EXPECT_FALSE(game.Has("MESS1.DAT"));
  }
}

}  // namespace
}  // namespace qv::testing
