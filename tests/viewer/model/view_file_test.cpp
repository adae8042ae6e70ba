// Kelvox's view files on plain views: everything a view holds comes back
// from its text, lines the reader does not understand cost one message and
// nothing else, and the dump's path is kept relative where it can be.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/viewer/model/temp_folder.h"
#include "viewer/model/kx_view_attributes.h"
#include "kernel/text/kx_value_format.h"
#include "viewer/model/kx_view_file.h"

namespace {

using namespace Kelvox;

// Writes views to text and reads them back, to hold the format of view files steady from both
// sides. ViewText and ReadView are checked as inverses on an empty view and on one with its
// settings changed, then ReadView alone on broken input, where a bad line must cost one message
// and leave its neighbours intact. The small helpers build rows and feed texts to the reader
// through a string stream. Names of colours and formats, relative dump paths and real files come
// last.
TKxViewRow Signal(const std::string& name) {
  TKxViewRow row;
  row.name = name;
  return row;
}

TKxViewRow Kind(TKxViewRowKind kind, const std::string& name = {}, bool collapsed = false) {
  TKxViewRow row;
  row.kind = kind;
  row.name = name;
  row.collapsed = collapsed;
  return row;
}

// The file name only serves the messages here; the text comes from the stream.
TKxViewRead ReadText(const std::string& text) {
  std::istringstream in(text);
  return ReadView(in, "v.kvw");
}

// A view with every attribute away from its default.
TKxView FullView() {
  TKxView view;
  view.dump = "sim/dump \"1\".vcd";
  view.timeExponent = -12;
  view.range = std::make_pair(uint64_t{100}, uint64_t{18446744073709551615u});
  // A cursor that is off and a cursor at time 0 are different things and must stay so through the
  // text. The last one is the largest 64-bit time.
  view.cursors = {uint64_t{5}, std::nullopt, uint64_t{0}, uint64_t{18446744073709551615u}};
  view.valueCursor = 2;
  view.legendCursor = 3;
  // Items take one line each, so the quotes and the line feed in this name must be escaped to come
  // back.
  view.markers = {{"A", 10}, {"start of \"burst\"\n", 20}};
  view.openScopes = {"Kelvox.top", "Kelvox.top.\\esc aped "};
  TKxViewRow data = Signal("Kelvox.top.data");
  data.format = 389;
  data.nameMode = 3;
  data.typeMode = 1;
  data.digits = -1;
  data.height = 40;
  data.colour = 0x00336699;
  data.analog = TKxAnalogStyle::kInterpolated;
  data.analogOverView = true;
  data.translate = "/tmp/states \"of\" it.txt";
  TKxViewRow bit = Signal("Kelvox.top.data");
  // A bit index follows the declared range of the signal, so it may be negative.
  bit.bit = -3;
  bit.format = 12345;
  TKxViewRow array = Signal("Kelvox.top.mem");
  // One range runs down and the other runs up from below zero; the order of the two ends must be
  // kept.
  array.arrayRanges = {{5, 2}, {-1, 16}};
  // The groups are balanced on purpose: the reader closes open groups itself, so an unbalanced
  // view would not come back equal.
  view.rows = {Kind(TKxViewRowKind::kGroupBegin, "outer"),
               data,
               Kind(TKxViewRowKind::kGroupBegin, "inner \\ group", true),
               bit,
               Kind(TKxViewRowKind::kComment, "tab\there, bell\x07, caf\xc3\xa9"),
               Kind(TKxViewRowKind::kGroupEnd),
               Kind(TKxViewRowKind::kBlank),
               Kind(TKxViewRowKind::kGroupEnd),
               array,
               Signal("Kelvox.top.\\a b .x")};
  return view;
}

TEST(ViewFileTest, EveryPartOfAViewComesBack) {
  const TKxView views[] = {TKxView{}, FullView()};
  for (const TKxView& view : views) {
    const std::string text = ViewText(view);
    const TKxViewRead read = ReadText(text);
    EXPECT_TRUE(read.ours) << text;
    EXPECT_EQ(read.view, view) << text;
    // The one message is the closing "Loaded view", so nothing was skipped on the way.
    ASSERT_EQ(read.messages.size(), 1u) << read.messages.front();
    EXPECT_EQ(read.messages.back(), "Loaded view from v.kvw");
    // Written again, the same bytes: a view file diffs cleanly.
    EXPECT_EQ(ViewText(read.view), text);
  }
}

TEST(ViewFileTest, FirstLineDecides) {
  // The first line needs the words, a version from 1 up and nothing after it; a carriage return
  // before the line feed does no harm. A file that is not ours gets a single message. Version 7 is
  // read all the same, with one message more than version 1.
  struct Case {
    const char* text;
    bool ours;
    std::size_t messages;
  } cases[] = {
      {"Kelvox view 1\n", true, 1},
      {"Kelvox view 1\r\nblank\r\n", true, 1},
      {"Kelvox view 7\nblank\n", true, 2},  // a newer version: read, with a word
      {"Kelvox view\n", false, 1},
      {"Kelvox view 0\n", false, 1},
      {"Kelvox view 1 x\n", false, 1},
      {"Kelvox Waveform Viewer\n", false, 1},
      {"", false, 1},
  };
  for (const Case& c : cases) {
    const TKxViewRead read = ReadText(c.text);
    EXPECT_EQ(read.ours, c.ours) << c.text;
    EXPECT_EQ(read.messages.size(), c.messages) << c.text;
  }
}

// Each bad line is skipped with one message naming it; the good lines
// around it are read.
TEST(ViewFileTest, BadLinesAreSkippedOneMessageEach) {
  // A bad item loses its whole line, while a bad attribute loses only itself and the signal stays.
  // Limits show at their edges: range 5 5 fails because the start must be earlier than the end,
  // and 18446744073709551616 is 2^64, one past the largest time.
  struct Case {
    const char* line;
    const char* message_start;
  } cases[] = {
      {"frobnicate 1", "Skipped line 2 (unknown item 'frobnicate')"},
      {"signal \"a", "Skipped line 2 (a text without its closing quote"},
      {"signal \"a\\q\"", "Skipped line 2 (a text without its closing quote"},
      {"signal \"a\"\"b\"", "Skipped line 2 (no space after a quoted text)"},
      {"signal", "Skipped line 2 (expects 1 value)"},
      {"signal \"\"", "Skipped line 2 (an empty signal name)"},
      {"range 5 5", "Skipped line 2 (two times, the first earlier)"},
      {"range 1 18446744073709551616", "Skipped line 2 (two times"},
      {"cursor C4 10", "Skipped line 2 (a cursor C0 to C3 and a time)"},
      {"value-cursor C9", "Skipped line 2 (a cursor C0 to C3)"},
      {"time-exponent 40", "Skipped line 2 (a power of ten"},
      {"end-group", "Skipped line 2 (end-group without its group)"},
      {"group \"g\" shut", "Skipped line 2 (expects a text and 'collapsed')"},
      {"signal \"a\" shade=7", "Skipped attribute 'shade' on line 2"},
      {"signal \"a\" digits=16", "Skipped attribute 'digits' on line 2 (-1 to 15)"},
      {"signal \"a\" height=0", "Skipped attribute 'height' on line 2 (1 to 10000 pixels)"},
      {"signal \"a\" colour=red", "Skipped attribute 'colour' on line 2 (#rrggbb)"},
      {"signal \"a\" ranges=1:2,", "Skipped attribute 'ranges' on line 2"},
      {"signal \"a\" name=long", "Skipped attribute 'name' on line 2"},
  };
  for (const Case& c : cases) {
    const TKxViewRead read = ReadText(std::string("Kelvox view 1\n") + c.line + "\nblank\n");
    // One message for the bad line and one for the load itself.
    ASSERT_EQ(read.messages.size(), 2u) << c.line;
    // rfind from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(read.messages[0].rfind(c.message_start, 0), 0u) << read.messages[0];
    ASSERT_FALSE(read.view.rows.empty()) << c.line;
    // The last row must be the blank one. A group opened by mistake would also add its end row
    // after it, and this would fail.
    EXPECT_EQ(read.view.rows.back().kind, TKxViewRowKind::kBlank) << c.line;
  }
}

TEST(ViewFileTest, GroupsStayBalanced) {
  // An unclosed group is closed at the end; groups nested past the limit
  // show their rows without the deeper groups.
  TKxViewRead read = ReadText("Kelvox view 1\ngroup \"g\"\nsignal \"a\"\n");
  // The group, its signal and the end row that the reader added.
  ASSERT_EQ(read.view.rows.size(), 3u);
  EXPECT_EQ(read.view.rows[2].kind, TKxViewRowKind::kGroupEnd);
  // The added end row is reported too, next to the message of the load.
  EXPECT_EQ(read.messages.size(), 2u);

  std::string deep = "Kelvox view 1\n";
  for (int i = 0; i < kViewGroupDepthLimit + 3; ++i) deep += "group \"g\"\n";
  deep += "signal \"a\"\n";
  // The end of a group that was dropped must be dropped with it. If the three extra ends were
  // kept, they would push the depth below zero, which the loop checks after each row.
  for (int i = 0; i < kViewGroupDepthLimit + 3; ++i) deep += "end-group\n";
  read = ReadText(deep);
  int depth = 0, deepest = 0;
  for (const TKxViewRow& row : read.view.rows) {
    depth += row.kind == TKxViewRowKind::kGroupBegin ? 1 : row.kind == TKxViewRowKind::kGroupEnd ? -1 : 0;
    deepest = std::max(deepest, depth);
    EXPECT_GE(depth, 0);
  }
  EXPECT_EQ(depth, 0);
  // Exactly the limit is reached: three of the limit + 3 groups are left out, not more.
  EXPECT_EQ(deepest, kViewGroupDepthLimit);
}

TEST(ViewFileTest, OverlongLineIsSkippedUnheld) {
  // With the word, the space and both quotes the line is 19 bytes over the limit. The blank line
  // after it shows that reading goes on at the next line.
  const std::string text = "Kelvox view 1\nsignal \"" + std::string(kViewLineLimit + 10, 'a') + "\"\nblank\n";
  const TKxViewRead read = ReadText(text);
  ASSERT_EQ(read.view.rows.size(), 1u);
  EXPECT_EQ(read.messages[0], "Skipped line 2: longer than " + std::to_string(kViewLineLimit) + " bytes");
}

TEST(ViewFileTest, ColoursAndFormatsByName) {
  // The lowest byte is red and comes first in the text: 0x00336699 holds 99 red, 66 green and 33
  // blue, so it reads #996633.
  EXPECT_EQ(ColourText(0x00336699), "#996633");
  EXPECT_EQ(ColourOfText("#996633"), 0x00336699);
  // Six hex digits are needed; five, or a letter past f, give no colour.
  EXPECT_EQ(ColourOfText("#99663"), std::nullopt);
  EXPECT_EQ(ColourOfText("#99663g"), std::nullopt);
  EXPECT_EQ(FormatOfName("hex"), 389);
  EXPECT_STREQ(FormatName(900), "decimal");
  // A number without a name gives null, so callers must check before they use the text.
  EXPECT_EQ(FormatName(1), nullptr);
  // The number kinds by name, fixed point with its fraction bits.
  EXPECT_EQ(FormatOfName("signed"), static_cast<int>(WithNumberKind(0x284, kNumberSigned)));
  EXPECT_STREQ(FormatName(static_cast<int>(WithNumberKind(0x284, kNumberFloat32))), "float32");
  // The digits after the name are the fraction bits. They go up to 127, and the name without them
  // is no format.
  EXPECT_EQ(FormatOfName("sfixed8"), static_cast<int>(WithNumberKind(0x284, kNumberSignedFixed, 8)));
  EXPECT_EQ(FormatOfName("fixed127"), static_cast<int>(WithNumberKind(0x284, kNumberFixed, 127)));
  EXPECT_EQ(FormatOfName("fixed128"), std::nullopt);
  EXPECT_EQ(FormatOfName("sfixed"), std::nullopt);
  TKxViewRow row;
  row.format = static_cast<int>(WithNumberKind(0x284, kNumberSignedFixed, 12));
  EXPECT_EQ(RowAttributesText(row), " format=sfixed12");
  // A fixed-point format of other flags goes by its number.
  row.format = static_cast<int>(WithNumberKind(0x294, kNumberFixed, 3));
  // 0x294 differs from the 0x284 behind the names, so writing fixed3 would lose that difference
  // when read back. The plain number keeps it.
  EXPECT_EQ(RowAttributesText(row), " format=" + std::to_string(*row.format));
}

TEST(ViewFileTest, DumpPathRelativeBelowTheFile) {
  const KelvoxTest::TempFolder folder;
  const std::string view = folder.Path("views/a.kvw");
  struct Case {
    std::string dump, written;
  } cases[] = {
      {folder.Path("views/dump.vcd"), "dump.vcd"},
      {folder.Path("views/sim/run 1/dump.vcd"), "sim/run 1/dump.vcd"},
      {folder.Path("other/dump.vcd"), folder.Path("other/dump.vcd")},
      {"", ""},
  };
  // The two calls undo each other for the same view file. A dump in the view's folder or below it
  // is written relative to that folder; one beside the folder keeps its full path instead of
  // climbing up, and an empty path stays empty.
  for (const Case& c : cases) {
    EXPECT_EQ(DumpPathForView(view, c.dump), c.written) << c.dump;
    EXPECT_EQ(DumpPathFromView(view, c.written), c.dump) << c.written;
  }
}

TEST(ViewFileTest, SavedFileReadsBack) {
  const KelvoxTest::TempFolder folder;
  const std::string path = folder.Path("a.kvw");
  const TKxFileSave save = SaveViewFile(path, FullView());
  ASSERT_TRUE(save.saved);
  const TKxViewRead read = ReadViewFile(path);
  EXPECT_EQ(read.view, FullView());
  // A file that can't be opened still gives a result to look at, with the reason as its first
  // message.
  EXPECT_EQ(ReadViewFile(folder.Path("none.kvw")).messages.front(), "Can't open " + folder.Path("none.kvw") + " for read");
}

}  // namespace
