/*
 * Checks the text handling around a console: cutting output into display lines, turning control
 * bytes into readable text, sorting typed lines into actions and recalling earlier input. The
 * first three are plain functions, checked by input against result. The history is one object
 * whose position carries from call to call, so the order of calls in its test matters.
 */
#include <gtest/gtest.h>

#include "viewer/model/kx_console_lines.h"

using namespace Kelvox;

namespace {

using Lines = std::vector<std::string>;

// A line feed ends a line, so "ab\n" gives no empty tail. An empty line before a feed comes back
// as one space, while empty text gives one empty string.
TEST(ConsoleLinesTest, SplitsAtLineFeeds) {
  struct Case {
    const char* text;
    Lines lines;
  };
  const Case cases[] = {
      {"ab\ncd", {"ab", "cd"}},
      {"ab\n", {"ab"}},
      {"\n", {" "}},
      {"a\n\nb", {"a", " ", "b"}},
      {"", {""}},
      {"abc", {"abc"}},
      {"one\ntwo\nthree\n", {"one", "two", "three"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitConsoleText(c.text), c.lines) << c.text;
}

TEST(ConsoleLinesTest, LongTextIsCutAtTheLimit) {
  std::string text(kConsoleTextLimit + 100, 'x');
  Lines lines = SplitConsoleText(text);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), kConsoleTextLimit);
}

TEST(ConsoleLinesTest, ControlBytesBecomeVisible) {
  EXPECT_EQ(VisibleControls("a\x1b]0;title\x07z"), "a\\x1b]0;title\\x07z");
  EXPECT_EQ(VisibleControls("tab\tkept"), "tab\tkept");
  EXPECT_EQ(VisibleControls("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");  // UTF-8 stays
}

TEST(ConsoleLinesTest, TypedLines) {
  struct Case {
    const char* typed;
    TKxConsoleAction action;
    const char* line;
  };
  // Blanks at both ends go first; then the whole line must match, case included, so CLS and clsx
  // stay commands.
  const Case cases[] = {
      {"  cls  ", TKxConsoleAction::kClear, "cls"},
      {"\tcls\r", TKxConsoleAction::kClear, "cls"},
      {"CLS", TKxConsoleAction::kCommand, "CLS"},
      {"quit", TKxConsoleAction::kQuit, "quit"},
      {"", TKxConsoleAction::kCommand, ""},
      {" ", TKxConsoleAction::kCommand, ""},
      {" scope top ", TKxConsoleAction::kCommand, "scope top"},
      {"clsx", TKxConsoleAction::kCommand, "clsx"},
      {" help ", TKxConsoleAction::kCommand, "?"},  // the command list, as ? gives it
      {"help me", TKxConsoleAction::kCommand, "help me"},
  };
  for (const Case& c : cases) {
    TKxConsoleInput input = ParseConsoleInput(c.typed);
    EXPECT_EQ(input.action, c.action) << c.typed;
    EXPECT_EQ(input.line, c.line) << c.typed;
  }
}

TEST(ConsoleLinesTest, HistoryRecallsLikeATerminal) {
  TKxInputHistory history;
  EXPECT_EQ(history.Up("typed"), "typed");  // nothing to recall
  history.Add("one");
  history.Add("two");
  history.Add("two");  // a repeat is kept once
  history.Add("  ");   // blank lines are not kept
  EXPECT_EQ(history.Size(), 2u);
  // The first Up keeps the unfinished "half" for the way back; the arguments after it are recalled
  // lines, not new drafts.
  EXPECT_EQ(history.Up("half"), "two");
  EXPECT_EQ(history.Up("two"), "one");
  EXPECT_EQ(history.Up("one"), "one");  // stays at the oldest
  EXPECT_EQ(history.Down(), "two");
  EXPECT_EQ(history.Down(), "half");  // back to what was typed
  EXPECT_EQ(history.Down(), "half");
}

}  // namespace
