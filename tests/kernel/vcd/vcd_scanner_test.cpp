#include "kernel/vcd/kx_vcd_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kx_output.h"
#include "tests/kernel/vcd/vcd_test_file.h"
#include "tests/support/capture_sink.h"
#include "tests/support/vcd_synth.h"

using namespace Kelvox;

namespace {

class VcdScannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KxOutput().Configure(KelvoxTest::CaptureSink, false, 80);
    KelvoxTest::ClearCaptured();
  }

  // Opens text as a file in a fresh scanner; a line feed is added to a last
  // line without one (such a line is a cut, which CutLastLine tests).
  TKxVcdScanner& Load(const std::string& text, std::size_t block = TKxVcdScanner::kDefaultBlockBytes) {
    return LoadExactly(text.empty() || text.back() == '\n' ? text : text + "\n", block);
  }
  TKxVcdScanner& LoadExactly(const std::string& text, std::size_t block = TKxVcdScanner::kDefaultBlockBytes) {
    scanner_ = std::make_unique<TKxVcdScanner>(block);
    EXPECT_TRUE(scanner_->OpenFile(KelvoxTest::WriteTempFile("scanner.vcd", text).c_str()));
    return *scanner_;
  }

  // Every token up to the end of the input as "kind:text:key" pieces.
  static std::string Tokens(TKxVcdScanner& scanner) {
    std::string out;
    for (int guard = 0; guard < 10000; ++guard) {
      const int8_t kind = scanner.NextToken(true);
      if (!out.empty()) out += ' ';
      out += std::to_string(kind);
      if (kind == kVcdValue || kind == kVcdRealValue || kind == kVcdStringValue)
        out += ":" + std::string(scanner.Text()) + ":" + std::string(scanner.Key());
      else if (kind == kVcdTime || kind == kVcdVar)
        out += ":" + std::string(scanner.Text());
      if (kind == kVcdComment && scanner.ReadSectionText() != 0) break;
      if (kind == kVcdEndOfFile || kind == kVcdError) break;
    }
    return out;
  }

  std::unique_ptr<TKxVcdScanner> scanner_;
};

TEST_F(VcdScannerTest, TokenKinds) {
  struct Case {
    const char* text;
    const char* tokens;
  };
  const Case cases[] = {
      {"1!\n0\"\nx#\nZ$\n", "33:1:! 33:0:\" 33:x:# 33:Z:$ 38"},
      // Nine-state digits of VHDL producers.
      {"U%\nh%\nL%\nw%\n-%\n", "33:U:% 33:h:% 33:L:% 33:w:% 33:-:% 38"},
      {"b1010 %\nB x1z  abc\nb 11 q\n", "33:1010:% 33:x1z:abc 33:11:q 38"},
      {"r2.5 &\nR-1e3\t(\n", "34:2.5:& 34:-1e3:( 38"},
      {"sIDLE #\n", "39:IDLE:# 38"},
      {"#0\n#18446744073709551615\n# 7\n", "35:0 35:18446744073709551615 35:7 38"},
      // The code may stand on the next line.
      {"1\n!\nb01\n\n  #\n", "33:1:! 33:01:# 38"},
      // A "b" and one word alone on its line: an empty value and its code.
      {"b H\nb\tH \r\nb 1 H\n", "33::H 33::H 33:1:H 38"},
      // The end of the file ends the last token as a line feed would.
      {"1!\n#5000", "33:1:! 35:5000 38"},
      {"#1\nb10 %", "35:1 33:10:% 38"},
      {"#1\nb %", "35:1 33::% 38"},
      {"$end $var wire $end $scope $upscope $comment c $end", "37 4:wire 37 5 6 0 38"},
      {"$date $version $timescale $enddefinitions $dumpon $dumpoff $dumpvars $dumpall",
       "1 2 3 7 29 30 32 31 38"},
      // Attribute sections are skipped whole.
      {"$attrbegin misc 07 top.a 1 $end\n1!\n$attrend $end\n#5\n", "33:1:! 35:5 38"},
      {"", "38"},
      {" \n\t\r\n", "38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Tokens(Load(c.text)), c.tokens);
    EXPECT_EQ(scanner_->ErrorCount(), 0);
  }
}

// The end of a file inside its last line is a cut: that line is not read
// and the input counts as failed, whatever the block size that meets it;
// blanks after the last line feed, and a closing "$end", are no cut.
TEST_F(VcdScannerTest, CutLastLine) {
  struct Case {
    const char* text;
    const char* tokens;
    bool cut;
  };
  const Case cases[] = {
      {"#1\nb10 %", "35:1 38", true},
      {"#1\n#3", "35:1 38", true},
      {"1!\n1=", "33:1:! 38", true},
      {"#1", "38", true},
      {"#1\n1!\n  \t", "35:1 33:1:! 38", false},
      {"$dumpvars\n1!\n$end", "32 33:1:! 37 38", false},
      {"$dumpvars 1! $end", "32 33:1:! 37 38", false},
      {"$dumpvars\n1!\nx$end", "32 33:1:! 38", true},
  };
  for (const Case& c : cases) {
    for (std::size_t block : {TKxVcdScanner::kDefaultBlockBytes, std::size_t{4}}) {
      SCOPED_TRACE(std::string(c.text) + " block " + std::to_string(block));
      KelvoxTest::ClearCaptured();
      EXPECT_EQ(Tokens(LoadExactly(c.text, block)), c.tokens);
      EXPECT_EQ(scanner_->InputFailed(), c.cut);
      EXPECT_EQ(scanner_->ErrorCount(), c.cut ? 1 : 0);
      EXPECT_EQ(KelvoxTest::CapturedText().find("has no line feed") != std::string::npos, c.cut)
          << KelvoxTest::CapturedText();
    }
  }
}

TEST_F(VcdScannerTest, TokenErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"b", "can't parse vector"},
      {"b101", "missing identifier code"},
      {"#", "can't parse #simtime\n"},
      // Cut behind the value: the code is missing.
      {"1", "missing identifier code"},
      {"x \n", "missing identifier code"},
      {"r1.5", "missing identifier code"},
      {"$", "can't parse $keyword"},
      {"$foo bar\n", "can't parse '$foo'"},
      {"$endx\n", "can't parse '$endx'"},
      {"@abc def\n", "can't parse '@abc def'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KelvoxTest::ClearCaptured();
    EXPECT_EQ(Load(c.text).NextToken(true), kVcdError);
    EXPECT_EQ(scanner_->ErrorCount(), 1);
    const std::string out = KelvoxTest::CapturedText();
    EXPECT_EQ(out.substr(0, out.find('\n', 20) + 1).find(std::string("VCD Parser (error): ") + c.message), 0u)
        << out;
  }
}

TEST_F(VcdScannerTest, ContextLinesOnFirstLine) {
  Load("@oops\n#1\n");
  EXPECT_EQ(scanner_->NextToken(false), kVcdError);
  EXPECT_EQ(KelvoxTest::CapturedText(),
            "VCD Parser (error): can't parse '@oops'\n\n"
            "line -1: \nline 0: \nline 1: @oops\n");
}

TEST_F(VcdScannerTest, ContextLinesFollowTheCursor) {
  Load("#1\n1!\n#2\n0!\n#3\n@bad\n#4\n");
  std::string tokens = Tokens(*scanner_);
  EXPECT_EQ(tokens, "35:1 33:1:! 35:2 33:0:! 35:3 36");
  EXPECT_EQ(scanner_->LineNumber(), 6);
  EXPECT_EQ(scanner_->ContextLine(0), "@bad");
  EXPECT_EQ(scanner_->ContextLine(1), "#3");
  EXPECT_EQ(scanner_->ContextLine(2), "0!");
  KelvoxTest::ClearCaptured();
  scanner_->ReportError("again");
  EXPECT_EQ(KelvoxTest::CapturedText(), "VCD Parser (error): again\nline 4: 0!\nline 5: #3\nline 6: @bad\n");
}

// With blocks of the smallest size, a long dump crosses many block
// boundaries: the tokens must be exactly those read in one block, and the
// line numbers and context lines must be right on both sides of a boundary.
TEST_F(VcdScannerTest, BlockBoundariesChangeNothing) {
  TKxSynthOptions options;
  options.seed = 11;
  options.target_bytes = 600 * 1024;
  options.time_increment = 10;
  std::string text = TKxVcdSynth(options).GenerateText();
  const std::string header_end = "$enddefinitions $end\n";
  text = text.substr(text.find(header_end) + header_end.size());
  const std::string whole = Tokens(Load(text + "@end\n"));
  const int64_t line = scanner_->LineNumber();
  const std::string context = scanner_->ContextLine(1) + "|" + scanner_->ContextLine(2);
  const std::string pieces = Tokens(Load(text + "@end\n", TKxVcdScanner::kMaxLineBytes));
  EXPECT_EQ(whole, pieces);
  EXPECT_EQ(scanner_->LineNumber(), line);
  EXPECT_EQ(scanner_->ContextLine(1) + "|" + scanner_->ContextLine(2), context);

  // An error on every line near a boundary: the reported line number is the
  // line's own number and the lines before it are the file's.
  std::string lines;
  for (int i = 1; i <= 30000; ++i) lines += "#" + std::to_string(i) + "\n";
  Load(lines, TKxVcdScanner::kMaxLineBytes);
  for (int i = 1; i < 30000; ++i) {
    ASSERT_EQ(scanner_->NextToken(true), kVcdTime);
    scanner_->NoteLine();
    // The cursor stands behind the line feed: the context is the next line.
    ASSERT_EQ(scanner_->LineNumber(), i + 1) << i;
    ASSERT_EQ(scanner_->ContextLine(1), "#" + std::to_string(i));
    ASSERT_EQ(scanner_->ContextLine(2), i > 1 ? "#" + std::to_string(i - 1) : "");
  }
}

TEST_F(VcdScannerTest, LineLengthLimit) {
  const std::size_t limit = TKxVcdScanner::kMaxLineBytes;
  // A line of exactly the limit, line feed included, is read.
  Load("1!\n$comment " + std::string(limit - 15, 'c') + " $end\n#2\n");
  EXPECT_EQ(Tokens(*scanner_), "33:1:! 0 35:2 38");
  EXPECT_EQ(scanner_->ErrorCount(), 0);

  // One byte more stops the input there; what came before is still read.
  KelvoxTest::ClearCaptured();
  Load("1!\n" + std::string(limit, 'b') + "\n#2\n");
  EXPECT_EQ(Tokens(*scanner_), "33:1:! 38");
  EXPECT_EQ(scanner_->ErrorCount(), 1);
  EXPECT_TRUE(scanner_->InputFailed());
  EXPECT_EQ(KelvoxTest::CapturedText(),
            "VCD Parser: line too long\nVCD Parser: maximum line length in bytes is 102913\n");

  // The same when the long line opens a later block.
  KelvoxTest::ClearCaptured();
  Load(std::string(limit - 3, ' ') + "\n1!\n" + std::string(2 * limit, 'b'), limit);
  EXPECT_EQ(Tokens(*scanner_), "33:1:! 38");
  EXPECT_EQ(scanner_->ErrorCount(), 1);
}

TEST_F(VcdScannerTest, SectionTexts) {
  Load("$comment  two\n lines $ here $end #1 $date x$end $version $endx");
  EXPECT_EQ(scanner_->NextToken(false), kVcdComment);
  EXPECT_EQ(scanner_->ReadSectionText(), 0);
  EXPECT_EQ(scanner_->Text(), " two\n lines $ here ");
  EXPECT_EQ(scanner_->NextToken(false), kVcdTime);
  EXPECT_EQ(scanner_->NextToken(false), kVcdDate);
  EXPECT_EQ(scanner_->ReadSectionText(), 0);
  EXPECT_EQ(scanner_->Text(), "x");
  EXPECT_EQ(scanner_->NextToken(false), kVcdVersion);
  EXPECT_EQ(scanner_->ReadSectionText(), -1);
  EXPECT_NE(KelvoxTest::CapturedText().find("VCD Parser (error): $end?\n"), std::string::npos);

  KelvoxTest::ClearCaptured();
  Load("$comment never closed\n$enddefinitions");
  EXPECT_EQ(scanner_->NextToken(false), kVcdComment);
  EXPECT_EQ(scanner_->ReadSectionText(), -1);
  EXPECT_EQ(KelvoxTest::CapturedText().find("VCD Parser (error): $end?\n"), 0u);

  KelvoxTest::ClearCaptured();
  Load("$comment never closed\n#1\n");
  EXPECT_EQ(scanner_->NextToken(false), kVcdComment);
  EXPECT_EQ(scanner_->ReadSectionText(), -1);
  EXPECT_EQ(KelvoxTest::CapturedText().find("VCD Parser (error): can't find $end\n"), 0u);
  EXPECT_EQ(scanner_->ErrorCount(), 0);  // callers decide what counts
}

// A comment longer than a block, and one longer than the kept text.
TEST_F(VcdScannerTest, LongSectionTexts) {
  std::string body;
  for (int i = 0; i < 5000; ++i) body += "line of comment " + std::to_string(i) + "\n";
  Load("$comment " + body + "$end\n#3\n", TKxVcdScanner::kMaxLineBytes);
  EXPECT_EQ(scanner_->NextToken(false), kVcdComment);
  ASSERT_EQ(scanner_->ReadSectionText(), 0);
  EXPECT_EQ(scanner_->Text(), body.substr(0, TKxVcdScanner::kMaxSectionChars));
  EXPECT_EQ(scanner_->NextToken(false), kVcdTime);
  EXPECT_EQ(scanner_->Text(), "3");
}

TEST_F(VcdScannerTest, ReadCharAndFillBuffer) {
  Load("ab\nc\n");
  EXPECT_EQ(scanner_->ReadChar(), 'a');
  EXPECT_EQ(scanner_->ReadChar(), 'b');
  EXPECT_EQ(scanner_->ReadChar(), '\n');
  EXPECT_EQ(scanner_->ReadChar(), 'c');
  EXPECT_EQ(scanner_->ReadChar(), '\n');
  EXPECT_EQ(scanner_->ReadChar(), 0);
  EXPECT_EQ(scanner_->FillBuffer(), -1);
  EXPECT_FALSE(scanner_->OpenFile("/nonexistent/dir/x.vcd"));
}

}  // namespace
