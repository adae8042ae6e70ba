/*
 * Checks how a dotted path is cut into components and a leaf, and which differently escaped
 * spellings count as the same name. A table drives TKxSplitPath, with a new splitter for each row
 * so that no row sees what an earlier one left behind; SameName is then called on pairs directly.
 */
#include "kernel/design/kx_split_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kelvox;

namespace {

struct SplitCase {
  const char* text;
  // With true the last component joins the list and the leaf stays empty: "top.u1.x" gives top,
  // u1, x instead of top, u1 and the leaf x.
  bool keep_all;
  bool fails;
  std::vector<std::string> components;
  std::string leaf;
};

TEST(SplitPath, Table) {
  const std::vector<SplitCase> cases = {
      {"top.u1.x", false, false, {"top", "u1"}, "x"},
      {"top.u1.x", true, false, {"top", "u1", "x"}, ""},
      {"  lead", false, false, {}, "lead"},
      {"", false, true, {}, ""},
      {nullptr, false, true, {}, ""},
      // Whatever stands between the dots is a component.
      {"1abc", false, false, {}, "1abc"},
      {"top.u$2.c$x", false, false, {"top", "u$2"}, "c$x"},
      {"pkg::f.ROOT/PROBE1.(odd)|>?@", false, false, {"pkg::f", "ROOT/PROBE1"}, "(odd)|>?@"},
      {"rec.0.\xc3\xa9t\xe9", false, false, {"rec", "0"}, "\xc3\xa9t\xe9"},
      // An empty component can only be written escaped.
      {"top.", false, true, {"top"}, ""},
      {"top..x", false, true, {}, ""},
      {".x", false, true, {}, ""},
      {"top.\\ .x", false, false, {"top", "\\ "}, "x"},
      {"top.\\", false, false, {"top"}, "\\"},
      {"a.b rest.c", false, false, {"a"}, "b"},
      {"\\esc.aped .x", false, false, {"\\esc.aped "}, "x"},
      {"top.lanes[10].w", false, false, {"top", "lanes[10]"}, "w"},
      {"mem[3][4]", false, false, {}, "mem[3][4]"},
      {"top.gen_w(0).q", false, false, {"top", "gen_w(0)"}, "q"},
      {"data[7]", true, false, {"data[7]"}, ""},
      {"bad[3", false, false, {}, "bad[3"},
      {"bad[3.x]", false, false, {"bad[3"}, "x]"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    TKxSplitPath split;
    // Split answers true on failure, so its result is compared with fails as it is.
    EXPECT_EQ(split.Split(c.text, c.keep_all), c.fails);
    if (c.fails) continue;
    EXPECT_EQ(split.Components(), c.components);
    EXPECT_EQ(split.Leaf(), c.leaf);
  }
}

TEST(SplitPath, SameName) {
  EXPECT_TRUE(SameName("top.x", "top.x"));
  EXPECT_TRUE(SameName("\\x ", "x"));
  EXPECT_TRUE(SameName("x", "\\x "));
  EXPECT_TRUE(SameName("a.\\b .c", "a.b.c"));
  EXPECT_FALSE(SameName("data[7]", "data[3]"));
  EXPECT_FALSE(SameName("data[7]", "data"));
  EXPECT_FALSE(SameName("a.b", "a"));
  EXPECT_TRUE(SameName("", ""));
  EXPECT_FALSE(SameName("\\a ", "\\b "));
  // Names holding $ are compared whole, not up to the $.
  EXPECT_FALSE(SameName("c$x", "c$y"));
  EXPECT_TRUE(SameName("a.\\b.c .d", "a.\\b.c .d"));
  // The dot inside the escaped name belongs to it: a, b.c, d on the left against a, b, c, d on the
  // right.
  EXPECT_FALSE(SameName("a.\\b.c .d", "a.b.c.d"));
}

}  // namespace
