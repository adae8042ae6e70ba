/*
 * Follows text through TKxOutput to the sink. With wrapping on, text stays pending until a line
 * feed, a flush, a change of indent or a piece that does not fit sends it out; with wrapping off,
 * each write is one sink call. The capture keeps the calls apart, so the expected lists fix where
 * the text is cut as well as what it says. The last tests cover print_message and the stack of log
 * files.
 */
#include "kernel/kx_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capture_sink.h"

using namespace Kelvox;
using KelvoxTest::CapturedPieces;

namespace {

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override { KelvoxTest::ClearCaptured(); }
  TKxOutput out;
};

// One row of the table: settings, the writes in order, and the sink calls they cause. Nothing is
// flushed at the end, so text still pending is missing from `emitted`.
struct WrapCase {
  const char* name;
  unsigned width;
  int indent;
  std::vector<const char*> writes;
  std::vector<std::string> emitted;
};

TEST_F(OutputTest, WrapReflowTable) {
  // At width 15, 10 pending characters and a piece of 8 make 18, so the pending text is ended with
  // a line feed and the piece starts a new line. A segment of 20 exceeds the width by itself and
  // goes out uncut, its line feed in a call of its own.
  const std::vector<WrapCase> cases = {
      {"pending until line feed", 80, 0, {"abc", "def\n"}, {"abcdef\n"}},
      {"text without line feed stays pending", 80, 0, {"abc"}, {}},
      {"break before piece that does not fit", 15, 0, {"0123456789", "abcdefgh\n"}, {"0123456789\n", "abcdefgh\n"}},
      {"long segment emitted whole", 15, 0, {"abcdefghijklmnopqrst\n"}, {"abcdefghijklmnopqrst", "\n"}},
      {"indent after line feeds", 80, 4, {"a\nb\n"}, {"a\n", "    b\n"}},
      {"long piece without line feed", 15, 0, {"abc", "0123456789abcdefgh"}, {"abc\n", "0123456789abcdefgh"}},
      {"several lines in one write", 80, 0, {"x\ny\nz"}, {"x\n", "y\n"}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    TKxOutput o;
    o.Configure(KelvoxTest::CaptureSink, true, c.width);
    if (c.indent) o.SetIndent(c.indent);
    KelvoxTest::ClearCaptured();
    // Gets the blanks out before the writes, and the next clear drops them from the capture; that
    // is why the first expected piece is "a\n" without an indent.
    if (c.indent) o.Flush();  // SetIndent leaves indent blanks pending
    KelvoxTest::ClearCaptured();
    for (const char* w : c.writes) o.Write(w);
    EXPECT_EQ(CapturedPieces(), c.emitted);
  }
}

TEST_F(OutputTest, RemainderAfterLastLineFeedIsPending) {
  out.Configure(KelvoxTest::CaptureSink, true, 80);
  out.Write("x\ny\nz");
  EXPECT_EQ(out.Pending(), "z");
  out.Flush();
  EXPECT_EQ(CapturedPieces().back(), "z");
  EXPECT_EQ(out.Pending(), "");
}

TEST_F(OutputTest, WidthClampsTo15AndConfigureDropsPending) {
  out.Configure(KelvoxTest::CaptureSink, true, 80);
  out.Write("pending");
  // A width of 10 is raised to 15. The pending text is discarded, not flushed, so the sink sees
  // nothing.
  out.Configure(KelvoxTest::CaptureSink, true, 10);
  EXPECT_EQ(out.Width(), 15u);
  EXPECT_EQ(out.Pending(), "");
  EXPECT_TRUE(CapturedPieces().empty());
}

TEST_F(OutputTest, NullTexts) {
  out.Configure(KelvoxTest::CaptureSink, false, 80);
  out.WriteLine(nullptr);
  out.Write(nullptr);
  EXPECT_EQ(CapturedPieces(), (std::vector<std::string>{"\n", "Write: NULL pointer\n"}));

  KelvoxTest::ClearCaptured();
  TKxOutput wrapped;
  wrapped.Configure(KelvoxTest::CaptureSink, true, 80);
  // The message ends in a line feed, so it passes the wrapping without a flush.
  wrapped.Write(nullptr);
  EXPECT_EQ(CapturedPieces(), (std::vector<std::string>{"Write: NULL pointer\n"}));
}

TEST_F(OutputTest, SetIndentSameValueDoesNotFlush) {
  out.Configure(KelvoxTest::CaptureSink, true, 80);
  out.Write("abc");
  // The indent is already 0, so nothing happens. The change to 4 pushes out "abc" and leaves four
  // blanks pending for the next text.
  out.SetIndent(0);
  EXPECT_TRUE(CapturedPieces().empty());
  out.SetIndent(4);
  EXPECT_EQ(CapturedPieces(), (std::vector<std::string>{"abc"}));
  EXPECT_EQ(out.Pending(), "    ");
}

TEST_F(OutputTest, WithoutWrapOneCallPerWrite) {
  out.Configure(KelvoxTest::CaptureSink, false, 80);
  out.Write("abc");
  out.Write("def\nghi");
  EXPECT_EQ(CapturedPieces(), (std::vector<std::string>{"abc", "def\nghi"}));
}

TEST_F(OutputTest, NothingBeforeConfigure) {
  out.Write("lost\n");
  EXPECT_TRUE(CapturedPieces().empty());
}

TEST(PrintMessage, LongTextIsCutNotOverflowed) {
  KelvoxTest::ClearCaptured();
  // print_message writes through this shared output, not through a local one. Wrapping is off so
  // that the cut text arrives as a single piece.
  KxOutput().Configure(KelvoxTest::CaptureSink, false, 80);
  const std::string huge(3 * kPrintMessageBufferSize, 'n');
  print_message("name %s end", huge.c_str());
  ASSERT_EQ(CapturedPieces().size(), 1u);
  // One place of the buffer goes to the terminating null. The text is cut at its end, so "name "
  // survives.
  EXPECT_EQ(CapturedPieces()[0].size(), kPrintMessageBufferSize - 1);
  EXPECT_EQ(CapturedPieces()[0].substr(0, 5), "name ");
}

TEST(OutputLog, LogMirrorsAndStackRestores) {
  TKxOutput o;
  o.Configure(KelvoxTest::CaptureSink, false, 80);
  const std::string first = ::testing::TempDir() + "kx_log_first.txt";
  const std::string second = ::testing::TempDir() + "kx_log_second.txt";
  ASSERT_TRUE(o.OpenLog(first.c_str()));
  o.Write("one\n");
  // Opening a second log suspends the first, which misses "two". Closing the second resumes the
  // first, so "three" lands after "one".
  ASSERT_TRUE(o.OpenLog(second.c_str()));
  o.Write("two\n");
  o.CloseLog();
  o.Write("three\n");
  o.CloseLog();
  auto slurp = [](const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
      char buf[64];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
    return text;
  };
  // Read only after both logs are closed, when their text has reached the files.
  EXPECT_EQ(slurp(first), "one\nthree\n");
  EXPECT_EQ(slurp(second), "two\n");
}

}  // namespace
