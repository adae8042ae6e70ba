/*
 * Feeds ParseVarDecl the text that follows the type word of a $var, and ClassifyVarType the type
 * word itself, and compares what they give with fixed expectations. The cases need no dump file
 * and no kernel, and none depends on another.
 */
#include "kernel/vcd/kx_vcd_var_decl.h"

#include <gtest/gtest.h>

using namespace Kelvox;

namespace {

TEST(VcdVarDeclTest, References) {
  struct Case {
    const char* text;
    int32_t width;
    const char* code;
    const char* name;
    int32_t msb, lsb;
  };
  // Without a range the bits run from width - 1 down to 0; a full range is kept as written, even
  // ascending or negative. A single index gives msb = index + width - 1, so nib gets 3 + 4 - 1 =
  // 6.
  const Case cases[] = {
      {"8 # data ", 8, "#", "data", 7, 0},
      {"8 # data [15:8] ", 8, "#", "data", 15, 8},
      {"8 # data [ 15 : 8 ] ", 8, "#", "data", 15, 8},
      {"1 ! bit [3] ", 1, "!", "bit", 3, 3},
      {"4 ! nib [3] ", 4, "!", "nib", 6, 3},  // a single index is the lsb
      {"32 \" count ", 32, "\"", "count", 31, 0},
      {"1 ! \\esc ", 1, "!", "\\esc", 0, 0},
      {"8 ( asc[0:7] ", 8, "(", "asc", 0, 7},   // a range written onto the name
      {"9 & nine[8:0] ", 9, "&", "nine", 8, 0},
      {"1 * data[7] ", 1, "*", "data[7]", 0, 0},  // an index stays in the name
      {"8 + mem[3] [7:0] ", 8, "+", "mem[3]", 7, 0},
      {"8 + mem[3][7:0] ", 8, "+", "mem[3]", 7, 0},
      {"16 ab12 x [-4:-19] ", 16, "ab12", "x", -4, -19},
      {"8 # d [7:x] ", 8, "#", "d", 14, 7},  // half a range is a single index
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TKxVcdVarDecl decl;
    ASSERT_TRUE(ParseVarDecl(c.text, decl));
    EXPECT_EQ(decl.width, c.width);
    EXPECT_EQ(decl.code, c.code);
    EXPECT_EQ(decl.name, c.name);
    EXPECT_EQ(decl.msb, c.msb);
    EXPECT_EQ(decl.lsb, c.lsb);
  }
  // The last text has a width that fits, but its msb would be 5 + 2147483647 - 1, past what
  // int32_t holds.
  for (const char* bad : {"", " ", "8 # ", "x # a ", "99999999999 # a ", "2147483647 # a [5] "}) {
    TKxVcdVarDecl decl;
    EXPECT_FALSE(ParseVarDecl(bad, decl)) << bad;
  }
}

TEST(VcdVarDeclTest, TypeWords) {
  EXPECT_EQ(ClassifyVarType("wire"), TKxVcdVarClass::kWire);
  EXPECT_EQ(ClassifyVarType("localparam"), TKxVcdVarClass::kParameter);
  EXPECT_EQ(ClassifyVarType("logic"), TKxVcdVarClass::kReg);
  EXPECT_EQ(ClassifyVarType("longint"), TKxVcdVarClass::kSizedInt);
  EXPECT_EQ(ClassifyVarType("shortreal"), TKxVcdVarClass::kReal);
  EXPECT_EQ(ClassifyVarType("string"), TKxVcdVarClass::kString);
  EXPECT_EQ(ClassifyVarType("foo"), TKxVcdVarClass::kUnknown);
  // Case counts: a capital turns a known word into an unknown one.
  EXPECT_EQ(ClassifyVarType("Wire"), TKxVcdVarClass::kUnknown);
}

}  // namespace
