// Inputs that once crashed the reader or garbled its messages: each must
// load with the expected result and message, and nothing worse.
#include <gtest/gtest.h>

#include <string>

#include "tests/kernel/vcd/vcd_reader_fixture.h"

using namespace Kelvox;
using KelvoxTest::InTop;

namespace {

class VcdHostileInputTest : public KelvoxTest::VcdReaderFixture {};

const std::string kOneWire = InTop("$var wire 1 ! a $end\n");

// A 0 byte in the file is a bad character like any other; the message and
// the context line show it as \0 and keep their ends, so that later
// messages do not run on.
TEST_F(VcdHostileInputTest, ZeroBytesInMessages) {
  struct Case {
    std::string text;
    int result;
    int errors;
    const char* message;  // must appear in the output
  };
  const Case cases[] = {
      {kOneWire + "#1\n1!\n" + std::string("\0junk\n", 6) + "0!\n", 1, 1,
       "VCD Parser (error): can't parse '\\0junk'\n\nline 6: #1\nline 7: 1!\nline 8: \\0junk\n"},
      {kOneWire + "#1\n1!\n" + std::string("@a\0b\n", 5), 1, 1,
       "VCD Parser (error): can't parse '@a\\0b'\n\nline 6: #1\nline 7: 1!\nline 8: @a\\0b\n"},
      {std::string("$comment a\0b $end\n", 18) + kOneWire + "#1\n", 0, 0, "$comment\na\\0b \n"},
      {kOneWire + "#1\n" + std::string("$comment a\0b $end\n", 18), 0, 0, "at 1: $comment\na\\0b \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(Load(c.text), c.result);
    EXPECT_EQ(Errors(), c.errors);
    const std::string out = Out();
    EXPECT_NE(out.find(c.message), std::string::npos) << testing::PrintToString(out);
    EXPECT_EQ(out.find('\0'), std::string::npos);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
  }
}

// Scopes nested far deeper than a recursive reader could follow on its
// stack: the design is built and the variable at the bottom gets its
// change.
TEST_F(VcdHostileInputTest, DeeplyNestedScopes) {
  constexpr int kDepth = 100000;
  std::string text;
  text.reserve(kDepth * 36 + 100);
  for (int i = 0; i < kDepth; ++i) text += "$scope module a $end\n";
  text += "$var wire 1 ! x $end\n";
  for (int i = 0; i < kDepth; ++i) text += "$upscope $end\n";
  text += "$enddefinitions $end\n#3\n1!\n";
  ASSERT_EQ(Load(text), 0);
  EXPECT_EQ(Errors(), 0);
  TKxModule* m = gKxSim->top_module;
  int depth = 0;
  while (m->first_child) {
    m = m->first_child;
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  ASSERT_NE(m->variable_list, nullptr);
  EXPECT_EQ(m->variable_list->GetString(kVarValueText, kFmtBinary | kFmtDigitsOnly), std::string("1"));

  // An error at the bottom ends every level at once, as a failed scope
  // does at any depth.
  text.resize(kDepth * 21);
  text += "$var foo 1 ! x $end\n";
  EXPECT_EQ(Load(text), -100);
  EXPECT_EQ(Errors(), 2);
  EXPECT_NE(Out().find("VCD Parser (error): unknown var type: 'foo'\n"), std::string::npos);
}

// Errors by the thousand: every one is counted, the first 100 are shown,
// then one notice; a context line is shown up to 1024 characters. One
// 100 kB line of bad changes once printed gigabytes of context.
TEST_F(VcdHostileInputTest, ErrorFloodsAreCut) {
  std::string changes;
  for (int i = 0; i < 34000; ++i) changes += "1? ";
  ASSERT_EQ(Load(kOneWire + "#1\n" + changes + "\n1!\n"), 0);
  EXPECT_EQ(Errors(), 34000);
  EXPECT_EQ(Bits("top.a"), "1");
  const std::string out = Out();
  std::size_t shown = 0;
  for (std::size_t at = out.find("VCD Parser (error): unknown code ?\n"); at != std::string::npos;
       at = out.find("VCD Parser (error): unknown code ?\n", at + 1))
    ++shown;
  EXPECT_EQ(shown, 100u);
  const std::string notice = "VCD Parser: further errors are counted but not shown\n";
  EXPECT_EQ(out.find(notice), out.rfind(notice));
  EXPECT_NE(out.find(notice), std::string::npos);
  EXPECT_NE(out.find("line 7: " + changes.substr(0, 1024) + "...\n"), std::string::npos);
  EXPECT_LT(out.size(), 200000u);

  // The next load shows its errors again.
  ASSERT_EQ(Load(kOneWire + "#1\n1?\n"), 0);
  EXPECT_NE(Out().find("VCD Parser (error): unknown code ?\n"), std::string::npos);
  EXPECT_EQ(Out().find(notice), std::string::npos);
}

}  // namespace
