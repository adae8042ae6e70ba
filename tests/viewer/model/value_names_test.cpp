// Names for values: the translate file's lines with their gaps and bad
// lines, the keys values are compared by, the enum tables of a dump's
// header, and the names rows then show in their boxes and value cells.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/viewer/model/scripted_asker.h"
#include "tests/viewer/model/temp_folder.h"
#include "tests/viewer/model/waveform_fixture.h"
#include "viewer/model/kx_dump_enums.h"
#include "viewer/model/kx_translate_file.h"
#include "viewer/waveform/model/kx_row_formats.h"
#include "viewer/waveform/model/kx_wave_prompts.h"
#include "viewer/waveform/model/kx_wave_walk.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Follows names for values from their sources to the screen. ParseTranslateText and ScanDumpEnums
// both build tables that Find searches by a shown text and its radix, so the first tests pin down
// how texts become keys. The DumpNamesTest cases then attach tables to rows and read back the
// texts a sweep of the row gives. Enum tables must reach the model before the signals are added,
// as a row gets its names when it is added, and ResetView drops them.
TEST(ValueNamesTest, KeysOfValueTexts) {
  const struct {
    const char* text;
    const char* key;
  } keys[] = {{"'h05", "5"}, {"0x05", "5"},   {"05", "5"},    {"0000", "0"},    {"1_0101", "10101"},
              {"FF", "ff"},  {"'sd-3", "-3"}, {"-'d3", "-3"}, {"0.50", "0.50"}, {"'bx1", "x1"}};
  // Key works on the text alone: the base prefix, leading zeros and underscores go, and letters
  // become lower case. A sign stays, one zero is left of 0000, and 0.50 keeps the zero before its
  // point.
  for (const auto& k : keys) EXPECT_EQ(TKxValueNames::Key(k.text), k.key) << k.text;
  // The radix is a code, not the base: 2 is binary, 3 octal, 4 decimal and 5 hex. The key is the
  // value in lower case hex, so octal 777 gives 1ff. Values reach up to 2^128 - 1, which is 32
  // digits of f; one more is refused, as are signs, fractions, x bits and digits outside the
  // radix.
  const struct {
    const char* text;
    int radix;
    const char* key;  // null: no number
  } numbers[] = {{"'b0101", 2, "5"},
                 {"00", 2, "0"},
                 {"1_1111_0000", 2, "1f0"},
                 {"777", 3, "1ff"},
                 {"'h00Ab", 5, "ab"},
                 {"255", 4, "ff"},
                 {"0", 4, "0"},
                 {"340282366920938463463374607431768211455", 4, "ffffffffffffffffffffffffffffffff"},
                 {"340282366920938463463374607431768211456", 4, nullptr},
                 {"1x", 2, nullptr},
                 {"8", 3, nullptr},
                 {"2", 2, nullptr},
                 {"-1", 4, nullptr},
                 {"1.5", 4, nullptr},
                 {"g", 5, nullptr}};
  for (const auto& n : numbers) {
    std::string key;
    EXPECT_EQ(TKxValueNames::NumericKey(n.text, n.radix, key), n.key != nullptr) << n.text;
    if (n.key) {
      EXPECT_EQ(key, n.key) << n.text;
    }
  }
}

TEST(ValueNamesTest, TranslateFileWithGapsAndBadLines) {
  const std::string text =
      "# states of the controller\r\n"
      "00 Idle\r\n"
      "\n"
      "01   ?dark green?Advance  \n"
      "11\tReset line\n"
      "10\n"
      "0_0 again\n"
      "ab!c Bad\n"
      "?? maybe\n"
      "111 Bell\x07here\n"
      "100 " +
      std::string(300, 'n') +
      "\n"
      "   # an indented comment\n"
      "1_01 Five";  // no line feed at the end
  const TKxTranslateRead read = ParseTranslateText(text, "states.txt");
  ASSERT_TRUE(read.names);
  EXPECT_EQ(read.names->source, "states.txt");
  EXPECT_EQ(read.names->Size(), 7u);
  const struct {
    const char* shown;
    const char* name;  // null: none, the number stays
  } finds[] = {{"0", "Idle"},        {"'b00", "Idle"}, {"01", "Advance"},
               {"11", "Reset line"}, {"10", nullptr},  {"111", "Bell?here"},
               {"101", "Five"},      {"'h2", nullptr}, {"??", "maybe"}};
  // The table is searched by value, so 0 and 'b00 both find the name given to 00. The part between
  // question marks before Advance is dropped with the spaces around the name, and the control
  // character in Bell becomes a question mark.
  for (const auto& f : finds) {
    const std::string* name = read.names->Find(f.shown, 2);
    // A missing name is compared as a text, so a null pointer is not read and a failure prints
    // something useful.
    EXPECT_EQ(name ? *name : "(none)", f.name ? f.name : "(none)") << f.shown;
  }
  EXPECT_EQ(read.names->Find("100", 2)->size(), kValueNameLimit);
  ASSERT_EQ(read.skipped, 3u);
  // 0_0 is refused because it has the same key as 00, and the first name stays.
  EXPECT_EQ(read.problems, (std::vector<std::string>{"line 6: no name after the value: 10",
                                                     "line 7: a value named before: 0_0 again",
                                                     "line 8: no value: ab!c Bad"}));
  // Many bad lines: a few told, all counted.
  std::string bad;
  for (int i = 0; i < 50; ++i) bad += "lonely\n";
  const TKxTranslateRead many = ParseTranslateText(bad, "bad.txt");
  EXPECT_EQ(many.skipped, 50u);
  EXPECT_EQ(many.problems.size(), kTranslateProblemsListed);
  // The table exists even when no line was usable; it is just empty.
  EXPECT_EQ(many.names->Size(), 0u);
}

// What Verilator's FST trace of two enums gives through fst2vcd -e.
constexpr const char* kEnumDump = R"($timescale 1ps $end
$scope module TOP $end
$var wire 1 ! clk $end
$scope module t $end
$var wire 1 ! clk $end
$attrbegin misc 07 t.state_t 3 IDLE RUN STOP 00 01 11 1 $end
$attrbegin misc 07 "" 1 $end
$var logic 2 " st [1:0] $end
$attrbegin misc 07 t.other_t 3 A B C 001 010 101 2 $end
$attrbegin misc 07 "" 2 $end
$var logic 3 # o [2:0] $end
$var integer 32 $ cyc [31:0] $end
$comment $attrbegin misc 07 "" 1 $end
$attrbegin misc 07 "" 9 $end
$var logic 2 % unknown_type [1:0] $end
$upscope $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
b00 "
b000 #
b0 $
0!
b00 %
$end
#1
1!
b01 "
b001 #
#3
b11 "
b010 #
#5
b00 "
b101 #
#7
b10 "
bx1x #
#9
)";

TEST(ValueNamesTest, EnumTablesOfADumpHeader) {
  // Only st and o have a table. A reference such as "" 1 belongs to the variable that follows it,
  // so clk and cyc get none; the reference inside $comment is ignored, and number 9 was never
  // defined.
  const std::vector<TKxDumpEnum> found = ScanDumpEnums(kEnumDump);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, "TOP.t.st");
  EXPECT_EQ(found[0].names->source, "t.state_t");
  EXPECT_EQ(*found[0].names->Find("11", 2), "STOP");
  // The dump writes the enum's values in binary, yet they are found from any radix shown: 'h3 in
  // hex is 11, and 1 in decimal is 01.
  EXPECT_EQ(*found[0].names->Find("'h3", 5), "STOP");
  EXPECT_EQ(*found[0].names->Find("1", 4), "RUN");
  EXPECT_EQ(found[0].names->Find("10", 2), nullptr);
  EXPECT_EQ(found[1].path, "TOP.t.o");
  EXPECT_EQ(*found[1].names->Find("5", 5), "C");
  // Tables that are no tables are left out, and so are their variables.
  const char* const broken[] = {
      "$attrbegin misc 07 t 2 A B 0 1 $end $attrbegin misc 07 \"\" 1 $end $var logic 1 ! a $end",
      "$attrbegin misc 07 t 9999999999999999999999 A 0 1 $end $attrbegin misc 07 \"\" 1 $end $var logic 1 ! "
      "a $end",
      "$attrbegin misc 07 t 1 A 2 1 $end $attrbegin misc 07 \"\" 1 $end $var logic 1 ! a $end",
      "$attrbegin misc 07 t 1 A 0 1 $end $attrbegin misc 07 \"\" 1 $end $upscope $end",
      "$attrbegin misc 07 t 1 A 0 1",
  };
  // In order: a table without its closing number, a count too big for 64 bits, a value that is not
  // binary, a reference with no variable after it, and a text that ends inside the attribute.
  for (const char* header : broken) EXPECT_TRUE(ScanDumpEnums(header).empty()) << header;
}

// From a file: the definitions read again, also where a table lies past
// the first piece read; a header without one, and a binary file, give none.
TEST(ValueNamesTest, EnumTablesOfADumpFile) {
  TempFolder folder;
  const auto paths = [](const std::vector<TKxDumpEnum>& found) {
    std::vector<std::string> names;
    for (const TKxDumpEnum& e : found) names.push_back(e.path);
    return names;
  };
  const std::vector<std::string> expected = paths(ScanDumpEnums(kEnumDump));
  // Without this check, a scan that finds nothing would make the comparisons below pass on empty
  // lists.
  ASSERT_FALSE(expected.empty());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is read.
  std::ofstream(folder.Path("enums.vcd")) << kEnumDump;
  EXPECT_EQ(paths(ReadDumpEnums(folder.Path("enums.vcd"))), expected);
  std::ofstream(folder.Path("late.vcd")) << "$comment " << std::string(200000, 'c') << " $end\n" << kEnumDump;
  EXPECT_EQ(paths(ReadDumpEnums(folder.Path("late.vcd"))), expected);
  std::ofstream(folder.Path("plain.vcd")) << "$scope module top $end $var wire 1 ! a $end $upscope $end\n"
                                          << "$enddefinitions $end\n$comment $attrbegin $end\n#0\n";
  EXPECT_TRUE(ReadDumpEnums(folder.Path("plain.vcd")).empty());
  // The length is given because a plain literal would end at its leading zero byte.
  std::ofstream(folder.Path("binary.fst"), std::ios::binary) << std::string("\0\1", 2) << kEnumDump;
  EXPECT_TRUE(ReadDumpEnums(folder.Path("binary.fst")).empty());
}

class DumpNamesTest : public WaveformModelFixture {
 protected:
  // Sets the ruler first, since the walk takes its view from it, then keeps the texts of the swept
  // steps that have one, in time order.
  std::vector<std::string> BoxTexts(const TKxWaveWire& row) {
    model_.SyncRuler(0, 400);
    walk_.SetView(model_.ruler);
    std::vector<std::string> texts;
    for (const TKxTraceStep& step : walk_.Swept(host_, row, 1).steps)
      if (step.has_text) texts.push_back(step.text);
    return texts;
  }
  TKxWaveWalk walk_;
  TempFolder folder_;
};

TEST_F(DumpNamesTest, RowsOfEnumSignalsShowTheirNamesInEveryRadix) {
  ASSERT_EQ(Load(kEnumDump), 0);
  model_.ResetView();
  model_.RefreshAfterRun();
  EXPECT_EQ(model_.UseDumpEnums(ScanDumpEnums(kEnumDump)), 2u);
  model_.AddSignals({Var("TOP.t.st"), Var("TOP.t.o"), Var("TOP.t.cyc")});
  TKxWaveRows& rows = model_.rows;
  // The last value of st, 10, has no name in the table, so its number shows as 2 in hex. In the
  // row of o the same goes for 000 at the start and for x1x, shown as X.
  EXPECT_EQ(BoxTexts(rows[0]), (std::vector<std::string>{"IDLE", "RUN", "STOP", "IDLE", "2"}));
  EXPECT_EQ(BoxTexts(rows[1]), (std::vector<std::string>{"0", "A", "B", "C", "X"}));
  EXPECT_EQ(rows[2].names, nullptr);
  rows[0].format = kFormatBinary;
  // st is 11 from time 3 to 5, so the cursor at 4 reads STOP although the row is now binary. Only
  // the unnamed value follows the format and turns from 2 into 10.
  model_.PlaceCursor(0, Time(4), -1);
  EXPECT_EQ(rows[0].cursorText[0], "STOP");
  EXPECT_EQ(BoxTexts(rows[0]).back(), "10");
  // Taken off, the numbers come back.
  EXPECT_EQ(ApplyNames(rows, rows[0], nullptr), (std::vector<std::size_t>{0}));
  EXPECT_EQ(BoxTexts(rows[0]).front(), "00");
  // A new design forgets the types.
  model_.ResetView();
  model_.AddSignals({Var("TOP.t.st")});
  EXPECT_EQ(model_.rows[0].names, nullptr);
}

TEST_F(DumpNamesTest, ATranslateFileForTheSelectedRows) {
  LoadRows(kInteractionDump, {"top.data", "top.wide", "top.bus", "top.temp"});
  const std::string good = folder_.Path("data.txt");
  std::ofstream(good) << "05 five\nA0 ten-zero\n";
  TScriptedAsker asker;
  // The first file can't be opened, so the asker is told and asked again; the second answer is
  // taken, and its path is the one kept in last.
  asker.files = {folder_.Path("missing.txt"), good};
  std::string last;
  std::shared_ptr<const TKxValueNames> names;
  ASSERT_TRUE(AskTranslateFile(asker, last, names));
  EXPECT_EQ(last, good);
  ASSERT_EQ(asker.told.size(), 1u);
  EXPECT_EQ(asker.told[0], "Can't open " + folder_.Path("missing.txt") + " for read");
  TKxWaveRows& rows = model_.rows;
  Select({2, 3});
  // The names go to the row passed in and to the selected rows, but top.temp at index 3 is left
  // out. The result lists the rows that changed.
  EXPECT_EQ(ApplyNames(rows, rows[0], names), (std::vector<std::size_t>{0, 2}));
  // The file's A0 matches the shown a0, as keys ignore case. ff has no line in the file and stays
  // a number.
  EXPECT_EQ(BoxTexts(rows[0]), (std::vector<std::string>{"five", "ten-zero", "five", "ff"}));
  // A file with skipped lines is taken, with the lines told.
  std::ofstream(good) << "05\n";
  asker.files = {good};
  asker.told.clear();
  ASSERT_TRUE(AskTranslateFile(asker, last, names));
  EXPECT_EQ(asker.told, (std::vector<std::string>{"Skipped 1 line(s) of " + good +
                                                  ":\nline 1: no name after the value: 05"}));
  asker.files = {};
  // With no file left to give, the question counts as cancelled and the call returns false.
  EXPECT_FALSE(AskTranslateFile(asker, last, names));
}

}  // namespace
}  // namespace KelvoxTest
