// Host text to code page 437 and back: the characters code page 437 has, the
// escapes for those it lacks and for bytes that are no UTF-8, and the way back
// that gives every host name exactly as it came.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "platform/console.h"
#include "tests/support/test_support.h"

namespace qv {
namespace {

using testing::SameBytes;

TEST(CodePage, NamesTakeTheCodePage437BytesOfTheirCharacters) {
  struct Case {
    std::string host;
    std::string dos;
  };
  const Case cases[] = {
      {"game1", "game1"},
      {"jeu \u00E9", "jeu \x82"},
      {"\u00FCber Stra\u00DFe",
       "\x81"
       "ber Stra\xE1"
       "e"},
      {"\u00C9T\u00C9 \u00C7a",
       "\x90T\x90 \x80"
       "a"},
      {"\u00A0\u25A0\u00AB\u00BB", "\xFF\xFE\xAE\xAF"},
      // Greek: capital gamma, sigma, theta, omega and small alpha, pi are in
      // code page 437; small omega and lambda are not.
      {"\u0393\u03A3\u0398\u03A9\u03B1\u03C0", "\xE2\xE4\xE9\xEA\xE0\xE3"},
      {"\u03C9\u03BB", "\r\xCF\x89\r\xCE\xBB"},
      {"\u0438\u0433\u0440\u0430", "\r\xD0\xB8\r\xD0\xB3\r\xD1\x80\r\xD0\xB0"},
      {"\u6E38\u620F", "\r\xE6\xB8\xB8\r\xE6\x88\x8F"},
      {"\U0001F680", "\r\xF0\x9F\x9A\x80"},
      // Bytes that are no UTF-8: each on its own.
      {"caf\xE9", "caf\r\xE9"},
      {"\xC0\xAF", "\r\xC0\r\xAF"},
      {"\xED\xA0\x80", "\r\xED\r\xA0\r\x80"},
      {"\xE2\x82", "\r\xE2\r\x82"},
      // A lone byte that could lead a sequence, then a character whose byte
      // could continue it: that character is escaped too.
      {"\xE2\u00E9\u00E9", "\r\xE2\r\xC3\xA9\x82"},
      // A CR stays a CR, but a character after it whose byte is 0x80 or more
      // is escaped, so the CR is not read as an escape.
      {"a\rb", "a\rb"},
      {"a\r\u00E9", "a\r\r\xC3\xA9"},
      {"a\r\xFF", "a\r\r\xFF"},
      {"\r\r\n", "\r\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameBytes(c.dos, DosFromHost(c.host))) << c.host;
    EXPECT_TRUE(SameBytes(c.host, HostFromDos(c.dos))) << c.host;
  }
}

TEST(CodePage, EveryByteStringComesBackAsItWas) {
  std::mt19937 random(437);
  // Bytes drawn mostly from those that make the cases above: ASCII, CR, lead
  // and continuation bytes, and the rest.
  const std::string alphabet = "aZ/\\:; \r\n\x80\x82\xA9\xBF\xC3\xCF\xD0\xE1\xE2\xED\xF0\xF4\xFF";
  for (int round = 0; round < 20000; ++round) {
    std::string host;
    size_t length = random() % 12;
    for (size_t i = 0; i < length; ++i) {
      host += random() % 4 == 0 ? static_cast<char>(random() % 256)
                                : alphabet[random() % alphabet.size()];
    }
    std::string dos = DosFromHost(host);
    ASSERT_TRUE(SameBytes(host, HostFromDos(dos))) << ::testing::PrintToString(host);
  }
}

TEST(CodePage, EachCodePage437ByteIsOneCharacterAndComesBackAsTheSameByte) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string dos(1, static_cast<char>(byte));
    std::string host = HostFromDos(dos);
    EXPECT_EQ(host, Cp437ToUtf8(static_cast<unsigned char>(byte)));
    EXPECT_TRUE(SameBytes(dos, DosFromHost(host))) << byte;
  }
}

TEST(CodePage, OnlyTheEndOfAnEscapeOrOfACrLfWaits) {
  struct Case {
    std::string text;
    size_t waiting;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"ab\r", 1},
      {"a\r\xD0", 2},
      {"a\r\xE6\xB8", 3},
      {"a\r\xF0\x9F\x9A", 4},
      {"a\r\xD0\xB8", 0},
      {"a\r\xC0", 0},
      {"a\r\xE0\x80", 0},
      {"\r\xD0\xB8x", 0},
      {"\rQVFUSE", 0},
      {"a\r\n", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnfinishedEscapeLength(c.text), c.waiting) << ::testing::PrintToString(c.text);
  }
}

// The console shows a name as the host spells it, the programs' own code page
// 437 bytes as their characters, and line ends as before, however the text is
// cut into writes.
TEST(CodePage, TheConsoleShowsNamesAsTheHostSpellsThem) {
  const std::string dos = "\xFE \r\xD0\xB8gra \x82t\x82 \x81\r\xE6\xB8\xB8\r\n\rQVFUSE: x\r";
  const std::string shown = "\u25A0 \u0438gra \u00E9t\u00E9 \u00FC\u6E38\n\rQVFUSE: x\r";
  for (size_t cut = 0; cut <= dos.size(); ++cut) {
    std::istringstream in;
    std::ostringstream out;
    {
      Console console(in, out);
      console.Write(dos.substr(0, cut));
      console.Write(dos.substr(cut));
    }
    EXPECT_TRUE(SameBytes(shown, out.str())) << cut;
  }
}

TEST(CodePage, TypedLinesComeInAsProgramText) {
  std::istringstream in("jeu \u00E9\r\n\u0438\n");
  std::ostringstream out;
  Console console(in, out);
  std::string line;
  ASSERT_TRUE(console.ReadLine(line));
  EXPECT_TRUE(SameBytes("jeu \x82", line));
  ASSERT_TRUE(console.ReadLine(line));
  EXPECT_TRUE(SameBytes("\r\xD0\xB8", line));
}

}  // namespace
}  // namespace qv
