/*
 * Checks two parsers of integer lists: one reads a number or a pair of numbers, the other a list
 * of single bits and ranges. Both return true on failure. The result variables start with values
 * that differ from the expected ones, so a result that was not written is noticed.
 */
#include "kernel/text/kx_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvox {
namespace {

TEST(TextListsTest, ParsePair) {
  struct Case {
    const char* text;
    bool fails, pair;
    int first, second;
  };
  // Numbers follow the C prefixes: "010" is 8, and "09" fails because 9 is no octal digit. A sign
  // must touch its number, and values outside 32-bit int fail.
  const Case cases[] = {
      {" 0x10 , 0xff ", false, true, 16, 255},
      {"010", false, false, 8, 0},
      {"-5", false, false, -5, 0},
      {"7,-0x3", false, true, 7, -3},
      {"0", false, false, 0, 0},
      {"2147483647,-2147483648", false, true, 2147483647, -2147483648},
      {"1,2,3", true, false, 0, 0},
      {"", true, false, 0, 0},
      {"1,", true, false, 0, 0},
      {"0x", true, false, 0, 0},
      {"00x1", true, false, 0, 0},
      {"09", true, false, 0, 0},
      {"12a", true, false, 0, 0},
      {"- 5", true, false, 0, 0},
      {"2147483648", true, false, 0, 0},
      {"123456789012345678901234567890", true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool pair = !c.pair;
    int first = 99, second = 99;
    EXPECT_EQ(ParsePair(c.text, pair, first, second), c.fails);
    if (c.fails) continue;
    EXPECT_EQ(pair, c.pair);
    EXPECT_EQ(first, c.first);
    // Without a comma the second number is left as it was, here 99.
    EXPECT_EQ(second, c.pair ? c.second : 99);
  }
  // Only the first 511 characters count.
  bool pair = false;
  int first = 0, second = 0;
  // The 3 and 510 blanks fill the 511 characters, so "junk" is never looked at.
  EXPECT_FALSE(ParsePair("3" + std::string(510, ' ') + "junk", pair, first, second));
  EXPECT_EQ(first, 3);
}

TEST(TextListsTest, ParseBitList) {
  struct Case {
    const char* text;
    bool fails;
    std::vector<int> starts, ends;
  };
  // A single number is a range with equal ends. One trailing comma is accepted, but a leading or
  // doubled one fails.
  const Case cases[] = {
      {"(2,0),31", false, {2, 31}, {0, 31}},
      {"(5)", false, {5}, {5}},
      {" 1 , 2 ", false, {1, 2}, {1, 2}},
      {"(7,4),(3,0)", false, {7, 3}, {4, 0}},
      {"0x10,(010, 0)", false, {16, 8}, {16, 0}},
      {"3,", false, {3}, {3}},
      {"", false, {}, {}},
      {"1 2", true, {}, {}},
      {"(1,2", true, {}, {}},
      {"(1,2,3)", true, {}, {}},
      {"1(2)", true, {}, {}},
      {"1,,2", true, {}, {}},
      {",1", true, {}, {}},
      {"()", true, {}, {}},
      {"(1,2)3", true, {}, {}},
      {"(1;2)", true, {}, {}},
      {"99999999999", true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The old 42 must be gone even after a failure, for which the table expects empty lists.
    std::vector<int> starts = {42}, ends = {42};
    EXPECT_EQ(ParseBitList(c.text, starts, ends), c.fails);
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(ends, c.ends);
  }
}

}  // namespace
}  // namespace Kelvox
