#include "kernel/text/kx_path_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kernel/design/kx_split_path.h"

using namespace Kelvox;

namespace {

// How a name is written in a path, in the middle and at the end of it.
TEST(PathText, ComponentsAsWritten) {
  struct Case {
    std::string name;
    const char* middle;
    const char* last;
  };
  const Case cases[] = {
      {"clk", "clk", "clk"},
      {"u$2", "u$2", "u$2"},
      {"0", "0", "0"},
      {"(odd)", "(odd)", "(odd)"},
      {"svfloat::ffunc", "svfloat::ffunc", "svfloat::ffunc"},
      {"vunit_lib.run_pkg", "\\vunit_lib.run_pkg ", "\\vunit_lib.run_pkg"},
      {"", "\\ ", "\\"},
      // Escaped identifiers of Verilog producers stand as they are.
      {"\\a.b", "\\a.b ", "\\a.b"},
      {"\\esc ", "\\esc ", "\\esc"},
      {"\\", "\\ ", "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PathComponentText(c.name, false), c.middle);
    EXPECT_EQ(PathComponentText(c.name, true), c.last);
    // Read back, either form names the name.
    EXPECT_TRUE(SamePathName(c.middle, c.name));
    EXPECT_TRUE(SamePathName(c.last, c.name));
    EXPECT_EQ(PathComponentLength(std::string(c.middle) + ".x"), std::string(c.middle).size());
  }
  EXPECT_FALSE(SamePathName("c$x", "c$y"));
  EXPECT_FALSE(SamePathName("\\a.b", "a"));
}

TEST(PathText, PathLengthKeepsAnEscapedNamesBlankOnlyInsideThePath) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"top.\\a.b .x rest", 11},
      {"top.\\a.b rest", 8},
      {"top.\\a.b", 8},
      {"a.b c", 3},
      {"..", 2},
      {"", 0},
      {"\\ .x", 4},
      {"x\\y.z w", 5},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(PathTextLength(text), length) << text;
}

// Names made of random bytes: the path written for them splits back into
// the same names.
TEST(PathText, RandomNamesRoundTrip) {
  std::mt19937 random(24);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> names(1 + random() % 4);
    std::string path;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Printable bytes and bytes above 0x7F; no white space, as no name
      // of a dump holds any.
      for (int n = static_cast<int>(random() % 6); n > 0; --n) {
        const int c = 0x21 + static_cast<int>(random() % (0x100 - 0x21));
        if (c != 0x7F) names[i] += static_cast<char>(c);
      }
      if (i) path += '.';
      AppendPathComponent(path, names[i], i + 1 == names.size());
    }
    SCOPED_TRACE(path);
    EXPECT_EQ(PathTextLength(path + " 12"), path.size());
    TKxSplitPath split;
    ASSERT_FALSE(split.Split(path.c_str(), true));
    ASSERT_EQ(split.Components().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(SamePathName(split.Components()[i], names[i]));
  }
}

}  // namespace
