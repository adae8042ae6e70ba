// The definition section: results, messages and the design it builds.
#include <gtest/gtest.h>

#include "tests/kernel/vcd/vcd_reader_fixture.h"

using namespace Kelvox;
using KelvoxTest::InTop;

namespace {

// Loads short VCD texts and checks what the definition section leaves behind: the load's result,
// its messages and counts, and the modules and variables it builds. Each test passes a text to
// Load, then reads the outcome through Out, Errors and Warnings, or looks variables up by path
// with Var, Bits and History. Module checks start from gKxSim->top_module instead. All of these
// describe the most recent load, so a check has to stand before the next Load. Where the texts go
// on past $enddefinitions, value changes show which variables an identifier code drives.
class VcdDefinitionsTest : public KelvoxTest::VcdReaderFixture {};

TEST_F(VcdDefinitionsTest, ResultsAndMessages) {
  struct Case {
    const char* text;
    // The number Load returns. A failure outside any scope has a code for its section or kind,
    // such as -5 for an open $date, while a failure in a $scope or in its contents gives -100.
    int result;
    // The counted errors, not the printed ones: "$comment never closed" prints an error line and
    // still counts 0.
    int errors;
    const char* message;  // must appear in the output
  };
  // The rows with -100 and 2 errors count their own message and then the closing "can't parse" of
  // the definitions. A module that was closed properly before the text ran out is a plain end of
  // file instead, -11 with one error.
  const Case cases[] = {
      {"$scope wire top $end\n", -100, 2, "VCD Parser (error): unknown scope type: 'wire'\n"},
      {"$scope module top $end\n$var foo 1 ! a $end\n$upscope $end\n", -100, 2,
       "VCD Parser (error): unknown var type: 'foo'\n"},
      {"$scope module top $end\n$var wire 8 # $end\n", -100, 2, "VCD Parser (error): can't parse var '8 # '\n"},
      {"$scope module top $end\n$upscope $end\n", -11, 1, "VCD Parser (error): unexpected end of file\n"},
      {"$upscope $end\n", -1, 1, "VCD Parser (error): unknown identifier 'upscope'\n"},
      // A time mark ends the definitions, as $enddefinitions would.
      {"#5\n$enddefinitions $end\n", 0, 0,
       "VCD Parser (warning): a time mark before $enddefinitions ends the definitions\n"},
      {"$end\n", -2, 1, "VCD Parser (error): unexpected '$end'\n"},
      {"$foo\n", -3, 1, "VCD Parser (error): can't parse '$foo'\n"},
      {"$comment never closed\n", -4, 0, "VCD Parser (error): can't find $end\n"},
      {"$date\n", -5, 0, "can't find $end"},
      {"$version\n", -6, 0, "can't find $end"},
      {"$timescale 1 ns\n", -7, 0, "can't find $end"},
      {"$timescale 3 xs $end\n", -8, 0, "VCD Parser (error): failed to parse time scale\n"},
      {"$timescale 0 ns $end\n", -8, 0, "VCD Parser (error): failed to parse time scale\n"},
      {"$timescale ns $end\n", -8, 0, "VCD Parser (error): failed to parse time scale\n"},
      {"$enddefinitions\n", -12, 0, "can't find $end"},
      {"$scope module\n", -100, 2, "VCD Parser (error): missing name of the module scope\n"},
      {"$scope module top $end\n$enddefinitions $end\n", -100, 2,
       "VCD Parser (error): can't parse 'enddefinitions'\n"},
      {"", -11, 1, "unexpected end of file"},
      // Bad sizes are refused with a message, before any storage is made.
      {"$scope module top $end\n$var reg 8 # big [2000000000:0] $end\n", -100, 2,
       "VCD Parser (error): var 'big' is wider than 102400 bits\n"},
      {"$scope module top $end\n$var reg 2147483647 # w [5] $end\n", -100, 2, "can't parse var"},
      // A section of a scope without its $end: not counted itself, and the
      // definitions end with a counted "can't parse".
      {"$scope module top\n", -100, 1, "VCD Parser (error): can't find $end\n"},
      {"$scope module top $end\n$upscope\n", -100, 1, "VCD Parser (error): can't find $end\n"},
      {"$scope module top $end\n$comment x\n", -100, 1, "VCD Parser (error): can't find $end\n"},
      {"$scope module top $end\n$var wire 1 ! a\n", -100, 1, "VCD Parser (error): can't find $end\n"},
      {"$scope module top $end\n$var wire 1 ! a $endx\n", -100, 1, "VCD Parser (error): $end?\n"},
      {"$scope module top $end\n$var\n", -100, 1, "VCD Parser (error): can't parse\n"},
      {"$scope module top $end\n1!\n", -100, 2, "VCD Parser (error): can't parse 'top'\n"},
  };
  for (const Case& c : cases) {
    // Names the text in a failure report, since the checks below are the same lines for every row.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Load(c.text), c.result);
    // The count has to start again with each load: the first two rows expect 2 each, not 2 and
    // then 4.
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_NE(Out().find(c.message), std::string::npos) << Out();
  }
  // Nested scopes: each level returns, and the definitions add their own
  // "can't parse" after the first message.
  EXPECT_EQ(Load("$scope module a $end $scope module b $end $scope wire c $end"), -100);
  // One copy of the output, so that both positions compared below refer to the same string.
  const std::string out = Out();
  // The specific message comes from the innermost scope and has to precede the general one, which
  // is added only as the failure passes back out.
  EXPECT_LT(out.find("unknown scope type: 'wire'"), out.find("VCD Parser (error): can't parse\n"));
}

TEST_F(VcdDefinitionsTest, HeaderSections) {
  ASSERT_EQ(Load("$date\n  today\n$end\n$version v1 $end\n$comment c $end\n$timescale 1 ns $end\n"
                 "$scope module top $end $upscope $end $enddefinitions $end\n"),
            0);
  // The precision is a power of ten in seconds, so 1 ns gives -9.
  EXPECT_EQ(kernel_->QueryState(kQueryStatePrecision), -9);
  const std::string out = Out();
  // A section is echoed as its keyword, a line break, its text and another line break. The text
  // runs right up to $end, so the line break after "today" is part of it and two follow in the
  // output.
  EXPECT_NE(out.find("$date\n  today\n\n"), std::string::npos) << out;
  EXPECT_NE(out.find("$version\nv1 \n"), std::string::npos);
  EXPECT_NE(out.find("$comment\nc \n"), std::string::npos);
  EXPECT_NE(out.find("$timescale\n1 ns \n"), std::string::npos);
  // Only the one separator after the keyword is dropped: the line break goes, but the two spaces
  // of indentation stay.
  EXPECT_EQ(gKxSim->vcd_reader->Date(), "  today\n");
  // The space before $end belongs to the text, hence "v1 " and not "v1".
  EXPECT_EQ(gKxSim->vcd_reader->Version(), "v1 ");
}

TEST_F(VcdDefinitionsTest, ErrorContextOnLineOne) {
  EXPECT_EQ(Load("$scope wire top $end\n"), -100);
  EXPECT_EQ(Out().substr(0, Out().find("VCD Parser (error): can't parse\n")),
            "VCD Parser (error): unknown scope type: 'wire'\n\n"
            "line -1: \nline 0: \nline 1: $scope wire top $end\n");
}

// Every type word: how it is declared, its shape and its kind.
TEST_F(VcdDefinitionsTest, Declarations) {
  ASSERT_EQ(Load(InTop("$var wire 8 # data $end\n"
                       "$var wire 8 $ high [15:8] $end\n"
                       "$var reg 1 % bit [3] $end\n"
                       "$var integer 32 & count $end\n"
                       "$var time 64 ' t64 $end\n"
                       "$var time 1 ( t1 $end\n"
                       "$var parameter 4 ) p $end\n"
                       "$var real 64 * r $end\n"
                       "$var realtime 64 + rt $end\n"
                       "$var event 1 , ev $end\n"
                       "$var supply1 8 - vdd $end\n"
                       "$var tri1 2 . pull $end\n"
                       "$var triand 1 / ta $end\n"
                       "$var logic 16 0 lg [15:0] $end\n"
                       "$var bit 1 1 b $end\n"
                       "$var int 32 2 i $end\n"
                       "$var longint 64 3 li $end\n"
                       "$var shortreal 32 4 sr $end\n"
                       "$var port 4 5 pt [3:0] $end\n"
                       "$var reg 8 6 asc[0:7] $end\n"
                       "$var string 1 7 s $end\n"
                       "$var real_parameter 64 8 rp $end\n")),
            0)
      << Out();
  // The shape and kind expected after loading, which can differ from the declaration: vdd is
  // declared 8 wide but supply1 makes it 1, and t1 is declared 1 wide but time makes it 64.
  struct Case {
    const char* name;
    const char* kind;
    uint32_t width;
    int32_t msb, lsb;
  };
  // Several words end up as one kind: logic, bit and string show as reg, int and longint as
  // integer, port as wire. Without a range the bits run from width - 1 down to 0, so data is 7:0.
  // The lone index of "bit [3]" does not become its range, which stays 0:0, while asc keeps its
  // ascending 0:7.
  const Case cases[] = {
      {"data", "wire", 8, 7, 0},     {"high", "wire", 8, 15, 8},       {"bit", "reg", 1, 0, 0},
      {"count", "integer", 32, 31, 0}, {"t64", "time", 64, 63, 0},     {"t1", "time", 64, 63, 0},
      {"p", "parameter", 4, 3, 0},   {"vdd", "supply1", 1, 0, 0},      {"pull", "tri1", 2, 1, 0},
      {"ta", "wand", 1, 0, 0},       {"lg", "reg", 16, 15, 0},         {"b", "reg", 1, 0, 0},
      {"i", "integer", 32, 31, 0},   {"li", "integer", 64, 63, 0},     {"pt", "wire", 4, 3, 0},
      {"asc", "reg", 8, 0, 7},       {"s", "reg", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKxVar* v = Var(std::string("top.") + c.name);
    // Stops the test here on a missing name, because the lines below read through the pointer.
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->GetString(kVarKindName), c.kind);
    EXPECT_EQ(v->GetValue(kVarWidth), c.width);
    EXPECT_EQ(static_cast<int32_t>(v->GetValue(kVarMsb)), c.msb);
    EXPECT_EQ(static_cast<int32_t>(v->GetValue(kVarLsb)), c.lsb);
  }
  // No value change has been read yet, so these are starting values: the wire holds z, the
  // parameter and the reg hold x.
  EXPECT_EQ(Bits("top.p"), "xxxx");
  EXPECT_EQ(Bits("top.data"), "zzzzzzzz");
  EXPECT_EQ(Bits("top.lg"), std::string(16, 'x'));
  EXPECT_STREQ(Var("top.r")->GetString(kVarKindName), "real");
  EXPECT_STREQ(Var("top.rt")->GetString(kVarKindName), "realtime");
  EXPECT_STREQ(Var("top.sr")->GetString(kVarKindName), "real");
  EXPECT_STREQ(Var("top.ev")->GetString(kVarKindName), "event");
  EXPECT_STREQ(Var("top.rp")->GetString(kVarKindName), "parameter");
  // real_parameter states its type, so it becomes a double parameter and adds nothing to the
  // warning count below.
  EXPECT_STREQ(Var("top.rp")->GetString(kVarClassName), "double");
  // One warning, for the untyped parameter only.
  EXPECT_EQ(Warnings(), 1);
  EXPECT_NE(Out().find("VCD Parser (warning): untyped parameter found: p\n"), std::string::npos);
}

TEST_F(VcdDefinitionsTest, ScopesAndNames) {
  ASSERT_EQ(Load("$scope module top $end\n"
                 "$scope module u1 $end $var wire 1 ! a $end $upscope $end\n"
                 "$var wire 1 \" between $end\n"
                 // The same scope again: one module u1 with all its variables.
                 "$scope module u1 $end $var wire 1 # b $end $upscope $end\n"
                 "$scope task u1 $end $var wire 1 $ t $end $upscope $end\n"
                 "$scope module \\esc.name $end $var wire 1 % e $end $upscope $end\n"
                 "$scope struct pkt $end $var logic 4 & f [3:0] $end $upscope $end\n"
                 "$scope vhdl_architecture arch $end $upscope $end\n"
                 "$upscope $end\n$enddefinitions $end\n"),
            0)
      << Out();
  TKxModule* top = gKxSim->top_module->FindModule("top");
  ASSERT_NE(top, nullptr);
  int u1_modules = 0;
  // Counts the direct children of top named u1 that lack this flag. The text also opens a task
  // named u1, so the name alone would not tell whether the two module sections were merged.
  for (TKxModule* m = top->first_child; m; m = m->next_sibling) u1_modules += m->path == "u1" && !(m->flags & 0x01000000);
  EXPECT_EQ(u1_modules, 1);
  // The lookup accepts a path with the leading "Kelvox." as well as one without it, like "top"
  // above.
  TKxModule* u1 = gKxSim->top_module->FindModule("Kelvox.top.u1");
  ASSERT_NE(u1, nullptr);
  EXPECT_NE(Var("top.u1.a"), nullptr);
  EXPECT_NE(Var("top.u1.b"), nullptr);
  // The two are a and b, one from each module section; t of the task u1 is not among them.
  EXPECT_EQ(u1->GetValue(kModuleVariableCount), 2);
  EXPECT_STREQ(Var("top.u1.a")->GetString(kVarFullName), "Kelvox.top.u1.a");
  // Looks for the child by its leading backslash, so the check does not depend on how a path
  // lookup treats the dot inside the name.
  TKxModule* escaped = top->first_child;
  while (escaped && escaped->path[0] != '\\') escaped = escaped->next_sibling;
  ASSERT_NE(escaped, nullptr);
  // The stored name keeps a trailing space, which in Verilog is what ends an escaped identifier.
  EXPECT_EQ(escaped->path.view(), "\\esc.name ");
  EXPECT_NE(Var("top.pkt.f"), nullptr);
  EXPECT_STREQ(gKxSim->top_module->FindModule("top.pkt")->GetString(kModuleKind), "struct");
  TKxModule* arch = gKxSim->top_module->FindModule("top.arch");
  ASSERT_NE(arch, nullptr);
  EXPECT_STREQ(arch->GetString(kModuleKind), "vhdl_architecture");
  EXPECT_STREQ(u1->GetString(kModuleKind), "module");
}

// A net declared in the scopes its ports pass it through keeps one value;
// a port named as the net shows the net's name, and every variable keeps
// its own name whichever variables went before.
TEST_F(VcdDefinitionsTest, PortsOfOneNetShareItsValueAndName) {
  ASSERT_EQ(Load("$scope module top $end\n"
                 "$var wire 1 ! clk $end\n$var wire 1 \" d $end\n"
                 "$scope module a $end\n"
                 "$var wire 1 ! clk $end\n$var wire 1 ! clock $end\n$var wire 1 \" d $end\n"
                 "$var wire 1 \" dd $end\n$upscope $end\n"
                 "$scope module b $end\n$var wire 1 # clk $end\n$upscope $end\n"
                 "$upscope $end\n$enddefinitions $end\n"
                 "#0\n1!\n0\"\n1#\n#5\n0!\n"),
            0)
      << Out();
  const struct {
    const char* path;
    // Sharing the name takes both the same code and the same name as the outer variable. clock has
    // the code of clk but another name, so it has the same history and no entry here; clk in b has
    // the name but another code.
    const char* shares;  // the variable whose value and name it shows, if any
    const char* history;
  } cases[] = {
      {"top.clk", nullptr, "0:1 5:0"},     {"top.d", nullptr, "0:0"},
      {"top.a.clk", "top.clk", "0:1 5:0"}, {"top.a.clock", nullptr, "0:1 5:0"},
      {"top.a.d", "top.d", "0:0"},         {"top.a.dd", nullptr, "0:0"},
      {"top.b.clk", nullptr, "0:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TKxVar* v = Var(c.path);
    ASSERT_NE(v, nullptr);
    // The full name follows the variable's own scope even where its value and name are shared, so
    // top.a.clk must not show as top.clk.
    EXPECT_EQ(std::string("Kelvox.") + c.path, v->GetString(kVarFullName));
    EXPECT_EQ(History(c.path), c.history);
    if (c.shares) {
      // Compares the value storage itself, since equal histories could also come from two separate
      // copies.
      EXPECT_EQ(v->data, Var(c.shares)->data);
      EXPECT_EQ(v->name, Var(c.shares)->name);
    }
  }
  // Equal names do not join two nets: top.b.clk has code # and never sees the change to 0 at time
  // 5.
  EXPECT_NE(Var("top.b.clk")->data, Var("top.clk")->data);
}

// Sixteen generate instances lanes[0] .. lanes[15]: each its own module,
// each found by its indexed path.
TEST_F(VcdDefinitionsTest, IndexedScopeNames) {
  std::string text = "$scope module top $end\n";
  // Instance i gets the code 'A' + i, so A to P are taken and the lower-case a below stays free
  // for data[7].
  for (int i = 0; i < 16; ++i)
    text += "$scope begin lanes[" + std::to_string(i) + "] $end $var wire 4 " + std::string(1, char('A' + i)) +
            " q [3:0] $end $upscope $end\n";
  // With a width of 1, an index written against the name stays part of it, so the variable is
  // found as data[7].
  text += "$scope module gen_w(3) $end $var wire 1 a data[7] $end $upscope $end\n";
  text += "$upscope $end\n$enddefinitions $end\n#1\n";
  // Even instances get b0101 and odd ones b1111: for i = 0 the pieces join to "b0101 A", for i = 1
  // to "b1111 B". Neighbours therefore differ, and a value that reached the wrong instance would
  // show.
  for (int i = 0; i < 16; ++i) text += "b" + std::string(1, "01"[i % 2]) + "1" + std::to_string(i % 2) + "1 " + char('A' + i) + "\n";
  text += "1a\n";
  ASSERT_EQ(Load(text), 0) << Out();
  for (int i = 0; i < 16; ++i) {
    const std::string path = "top.lanes[" + std::to_string(i) + "].q";
    ASSERT_NE(Var(path), nullptr) << path;
    EXPECT_EQ(Bits(path), i % 2 ? "1111" : "0101") << path;
    EXPECT_EQ(std::string(Var(path)->GetString(kVarFullName)), "Kelvox." + path);
  }
  EXPECT_EQ(Bits("top.gen_w(3).data[7]"), "1");
}

// Types of a fixed shape ignore the width and range a file gives them, so
// a range past the widest value does not refuse them; an unknown type is
// named as such whatever its range.
TEST_F(VcdDefinitionsTest, FixedShapesIgnoreHugeRanges) {
  // The range of r spans 200000 bits, beyond the 102400 allowed for a sized variable, yet the load
  // must return 0.
  ASSERT_EQ(Load(InTop("$var real 200000 ! r [199999:0] $end\n"
                       "$var event 1 \" e [2000000000:0] $end\n"
                       "$var time 999999 # t $end\n"
                       "$var supply1 1 $ vdd [0:2000000000] $end\n")),
            0)
      << Out();
  EXPECT_STREQ(Var("top.r")->GetString(kVarKindName), "real");
  EXPECT_STREQ(Var("top.e")->GetString(kVarKindName), "event");
  EXPECT_EQ(Var("top.t")->GetValue(kVarWidth), 64u);
  EXPECT_EQ(Var("top.vdd")->GetValue(kVarWidth), 1u);
  EXPECT_EQ(Errors(), 0);

  // The type is checked before the size: with this range a known sized type would be refused as
  // too wide, but foo has to be reported as unknown.
  EXPECT_EQ(Load(InTop("$var foo 8 # big [2000000000:0] $end\n")), -100);
  EXPECT_NE(Out().find("VCD Parser (error): unknown var type: 'foo'\n"), std::string::npos);
}

}  // namespace
