/*
 * Drives the console with in-memory input and output, then checks what comes out the other side:
 * translated text, line ends, the moment bytes reach the device, and how the end of input or a
 * failed write is handled. The last test runs small functions through an in-process host and
 * compares exit code and console text. Since the console may hold back the end of a write, output
 * is compared after the console is destroyed, flushed or asked for a line, or once a line is
 * complete.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <vector>

#include "platform/process.h"
#include "tests/support/test_support.h"

namespace qv {
namespace {

std::string Shown(std::initializer_list<std::string_view> writes) {
  std::istringstream in;
  std::ostringstream out;
  {
    // The inner block ends the console's life before the string is read: its destructor flushes a
    // held-back end such as a last CR.
    Console console(in, out);
    for (auto text : writes) console.Write(text);
  }
  return out.str();
}

TEST(Console, ShowsCodePage437AsUtf8) {
  EXPECT_EQ(Shown({"\xFE Using XMS."}), "\u25A0 Using XMS.");
  EXPECT_EQ(Shown({"\xAE", "a", "\xAF"}), "\u00ABa\u00BB");
  EXPECT_EQ(Shown({"\x80\xE1\xFF"}), "\u00C7\u00DF\u00A0");
  EXPECT_EQ(Shown({"plain\ttext"}), "plain\ttext");
}

TEST(Console, CrLfIsALineEndAndABareCrStays) {
  EXPECT_EQ(Shown({"a\r\nb\n"}), "a\nb\n");
  // The first write shows only "a", because its CR may begin a CR LF or an escape; joined with the
  // next write it becomes a plain LF.
  EXPECT_EQ(Shown({"a\r", "\nb"}), "a\nb");
  EXPECT_EQ(Shown({"\rQVFUSE: x"}), "\rQVFUSE: x");
  EXPECT_EQ(Shown({"tail\r"}), "tail\r");
}

TEST(Console, WriteLineEndsTheLineAsDosDoes) {
  std::istringstream in;
  std::ostringstream out;
  {
    Console console(in, out);
    console.WriteLine("\rline");
    console.WriteLine();
  }
  EXPECT_EQ(out.str(), "\rline\n\n");
}

TEST(Console, EachLineGoesOutOnceWhenItIsComplete) {
  std::istringstream in("answer\n");
  testing::DeviceWrites device;
  std::ostream out(&device);
  Console console(in, out);
  console.WriteLine("\xFE one");
  console.Write("two ");
  console.Write("parts");
  // Still one write: the open line waits in the stream until its line end flushes it.
  EXPECT_EQ(device.writes.size(), 1u);
  console.WriteLine();
  console.Write("\rQVFUSE: warning: ");
  console.WriteLine("over the open line");
  console.Write("\xFE Pass 1");
  console.Flush();
  console.Write(" (note)");
  std::string line;
  // Reading a line flushes first, so the open " (note)" goes out before input is awaited.
  console.ReadLine(line);
  EXPECT_EQ(device.writes, (std::vector<std::string>{"\u25A0 one\n", "two parts\n",
                                                     "\rQVFUSE: warning: over the open line\n",
                                                     "\u25A0 Pass 1", " (note)"}));
}

TEST(Console, ReadsLinesAndReportsTheEndOfInput) {
  std::istringstream in("first\r\nsecond\n\nlast");
  std::ostringstream out;
  Console console(in, out);
  std::string line;
  ASSERT_TRUE(console.ReadLine(line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(console.ReadLine(line));
  EXPECT_EQ(line, "second");
  ASSERT_TRUE(console.ReadLine(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(console.ReadLine(line));
  EXPECT_EQ(line, "last");
  // "last" was ended by the end of input, so this call answers from the remembered end; the next
  // one asks the stream again.
  EXPECT_FALSE(console.ReadLine(line));
  EXPECT_FALSE(console.ReadLine(line));
}

// A console input that goes on after its end (a terminal after Ctrl-D), and
// an output that takes its first bytes and fails at the second write.
class TypedAfterEnd : public ConsoleInput {
 public:
  int Get() override { return at_ < bytes_.size() ? bytes_[at_++] : -1; }

 private:
  // Each -1 is one end of input: the first cuts off "a", the second comes at the start of a line
  // and so fails that read by itself.
  std::vector<int> bytes_{'a', -1, 'b', '\n', -1, 'c'};
  size_t at_ = 0;
};

class FailsSecondWrite : public ConsoleOutput {
 public:
  bool Put(std::string_view bytes) override {
    // The failed call counts too, so a total of 2 proves that no third one was made.
    ++puts;
    if (puts > 1) return false;
    taken += bytes;
    return true;
  }
  bool Flush() override { return true; }
  int puts = 0;
  std::string taken;
};

TEST(Console, ReadsOnAfterTheEndAndSendsNothingAfterAFailedWrite) {
  TypedAfterEnd in;
  FailsSecondWrite out;
  Console console(in, out);
  std::string line;
  ASSERT_TRUE(console.ReadLine(line));
  EXPECT_EQ(line, "a");
  EXPECT_FALSE(console.ReadLine(line));  // the end that ended the line
  ASSERT_TRUE(console.ReadLine(line));
  EXPECT_EQ(line, "b");
  EXPECT_FALSE(console.ReadLine(line));
  ASSERT_TRUE(console.ReadLine(line));
  EXPECT_EQ(line, "c");
  // The reads above flushed with nothing pending, which makes no Put, so "one" is the first.
  console.WriteLine("one");
  console.WriteLine("two");
  console.WriteLine("three");
  EXPECT_EQ(out.taken, "one");  // its line end was the failed write
  EXPECT_EQ(out.puts, 2);
}

int AbstractCall(Host&) { HaltWithAbstractCall(); }
int OutOfMemory(Host& host) {
  host.heap.SetLimit(100);
  // One byte more than the limit of 100, so the run ends here with 203 and the return is not
  // reached.
  host.heap.AllocateOrHalt(101);
  return 0;
}
int HaltsWithSeven(Host& host) {
  host.console.WriteLine("before");
  Halt(7, "halted\r\n");
}
// Host memory running out must end like the program's own heap overflow: same code, same message.
int RunsOutOfHostMemory(Host&) { throw std::bad_alloc(); }

TEST(RunProgram, EveryEndUnwindsToTheRunFunction) {
  testing::InProcessHost abstract;
  EXPECT_EQ(abstract.Run(AbstractCall), 255);
  EXPECT_EQ(abstract.Output(), "Objects: Call to abstract method.\n");
  testing::InProcessHost memory;
  EXPECT_EQ(memory.Run(OutOfMemory), 203);
  EXPECT_EQ(memory.Output(), "Runtime error 203: heap overflow.\n");
  testing::InProcessHost halted;
  EXPECT_EQ(halted.Run(HaltsWithSeven), 7);
  EXPECT_EQ(halted.Output(), "before\nhalted\n");
  testing::InProcessHost host;
  EXPECT_EQ(host.Run(RunsOutOfHostMemory), 203);
  EXPECT_EQ(host.Output(), "Runtime error 203: heap overflow.\n");
}

}  // namespace
}  // namespace qv
