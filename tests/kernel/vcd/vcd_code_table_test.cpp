#include "kernel/vcd/kx_vcd_code_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/vcd_netlist_synth.h"

using namespace Kelvox;

namespace {

TEST(VcdCodeTableTest, CodesOfEveryLength) {
  TKxVcdCodeTable table;
  std::vector<std::string> codes = {"!", "~", "!!", "~~", "abc", "0123456789", "x y", "\x80", ""};
  for (int i = 0; i < 3000; ++i) codes.push_back("c" + std::to_string(i * 7919));
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(table.Insert(codes[i]), static_cast<int>(i));
  for (std::size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(table.Find(codes[i]), static_cast<int>(i)) << codes[i];
    EXPECT_EQ(table.Code(static_cast<int>(i)), codes[i]);
    EXPECT_EQ(table.Insert(codes[i]), static_cast<int>(i));
  }
  EXPECT_EQ(table.Find("!\""), TKxVcdCodeTable::kNone);
  EXPECT_EQ(table.Find("c1"), TKxVcdCodeTable::kNone);
  table.Clear();
  EXPECT_EQ(table.Find("!"), TKxVcdCodeTable::kNone);
  EXPECT_EQ(table.Find("abc"), TKxVcdCodeTable::kNone);
  EXPECT_EQ(table.Size(), 0);
}

// Every code of one or two bytes, found both ways against the set that was
// inserted: a mixed-up index (bytes swapped, a one-byte code taken for a
// two-byte one) finds another code's slot. The byte behind a code in a
// buffer must not matter.
TEST(VcdCodeTableTest, ShortCodesAgainstTheInsertedSet) {
  TKxVcdCodeTable table;
  std::vector<int> slot_of(256 + 65536, TKxVcdCodeTable::kNone);
  auto key = [](unsigned c0, int c1) { return c1 < 0 ? c0 : 256 + (static_cast<unsigned>(c1) << 8 | c0); };
  std::mt19937 rng(20);
  for (unsigned c0 = 0; c0 < 256; ++c0) {
    if (rng() % 3 == 0) slot_of[key(c0, -1)] = table.Insert(std::string(1, static_cast<char>(c0)));
    for (unsigned c1 = 0; c1 < 256; ++c1) {
      if (rng() % 11 != 0) continue;
      const char code[2] = {static_cast<char>(c0), static_cast<char>(c1)};
      slot_of[key(c0, static_cast<int>(c1))] = table.Insert({code, 2});
    }
  }
  for (unsigned c0 = 0; c0 < 256; ++c0) {
    char one[2] = {static_cast<char>(c0), static_cast<char>(rng())};
    ASSERT_EQ(table.Find({one, 1}), slot_of[key(c0, -1)]) << c0;
    ASSERT_EQ(table.FindInBuffer(one, 1), slot_of[key(c0, -1)]) << c0;
    for (unsigned c1 = 0; c1 < 256; ++c1) {
      const char two[3] = {static_cast<char>(c0), static_cast<char>(c1), static_cast<char>(rng())};
      ASSERT_EQ(table.Find({two, 2}), slot_of[key(c0, static_cast<int>(c1))]) << c0 << " " << c1;
      ASSERT_EQ(table.FindInBuffer(two, 2), slot_of[key(c0, static_cast<int>(c1))]) << c0 << " " << c1;
    }
  }
}

// Longer codes go through the hash table, which grows by doubling: codes
// that share all but one byte, prefixes of one another and codes with a 0
// byte stay apart through every growth, and the buffer form finds them too.
TEST(VcdCodeTableTest, LongCodesStayApartThroughGrowth) {
  TKxVcdCodeTable table;
  std::vector<std::string> codes;
  for (int i = 0; i < 94 * 40; ++i) {
    std::string code = "#$%";
    code[static_cast<std::size_t>(i % 3)] = static_cast<char>('!' + i / 40);
    code += static_cast<char>('!' + i % 40);
    codes.push_back(code);
  }
  codes.push_back(std::string("a\0b", 3));
  codes.push_back(std::string("a\0c", 3));
  for (std::string code = "pre"; code.size() < 40; code += 'x') codes.push_back(code);
  std::vector<int> slots;
  for (const std::string& code : codes) slots.push_back(table.Insert(code));
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // The inserts may have met a code twice; each must keep its first slot.
    EXPECT_EQ(table.Find(codes[i]), slots[i]) << codes[i];
    EXPECT_EQ(table.Code(slots[i]), codes[i]);
    const std::string in_buffer = codes[i] + '\n';
    EXPECT_EQ(table.FindInBuffer(in_buffer.data(), codes[i].size()), slots[i]) << codes[i];
  }
  EXPECT_EQ(table.Find(std::string("a\0d", 3)), TKxVcdCodeTable::kNone);
  EXPECT_EQ(table.Find("prexxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), TKxVcdCodeTable::kNone);
  EXPECT_EQ(table.Find("#$%"), TKxVcdCodeTable::kNone);
  // After Clear the slots count from 0 again, in the new order.
  table.Clear();
  EXPECT_EQ(table.Insert(codes.back()), 0);
  EXPECT_EQ(table.Insert(codes.front()), 1);
  EXPECT_EQ(table.Find(codes[1]), TKxVcdCodeTable::kNone);
}

// Codes numbered from '!' up as simulators write them, declared in the
// order of their numbers (each numbered code's slot is then its number)
// and in orders that break it: after a gap, with a short code declared
// late, or backwards. Every declared code finds its slot, each way, and
// the codes that were left out find none.
TEST(VcdCodeTableTest, NumberedCodesInAndOutOfTheirOrder) {
  constexpr uint64_t kNets = 20000;
  struct TCase {
    const char* name;
    std::vector<uint64_t> order;
  };
  std::vector<uint64_t> in_order(kNets);
  for (uint64_t net = 0; net < kNets; ++net) in_order[net] = net;
  std::vector<uint64_t> gap = in_order;
  gap.erase(gap.begin() + 12000);
  std::vector<uint64_t> late_short = in_order;
  std::rotate(late_short.begin() + 50, late_short.begin() + 51, late_short.end());
  std::vector<uint64_t> backwards(in_order.rbegin(), in_order.rend());
  const TCase cases[] = {
      {"in order", in_order}, {"a gap", gap}, {"a short code late", late_short}, {"backwards", backwards}};
  for (const TCase& c : cases) {
    TKxVcdCodeTable table;
    std::vector<int> slot_of(kNets + 100, TKxVcdCodeTable::kNone);
    for (uint64_t net : c.order) slot_of[net] = table.Insert(TKxNetlistSynth::CodeFor(net));
    for (uint64_t net = 0; net < slot_of.size(); ++net) {
      const std::string code = TKxNetlistSynth::CodeFor(net);
      const std::string in_buffer = code + ' ';
      ASSERT_EQ(table.Find(code), slot_of[net]) << c.name << ", net " << net;
      ASSERT_EQ(table.FindInBuffer(in_buffer.data(), code.size()), slot_of[net]) << c.name << ", net " << net;
    }
  }
}

}  // namespace
