// TKxVcdCodeTable: identifier codes of a VCD file to dense slot numbers.
// Built while the definitions are read, asked once per value change, so a
// lookup is a table index for the one- and two-character codes that most
// dumps use and one probe of an open-addressing hash table otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvox {

class TKxVcdCodeTable {
 public:
  static constexpr int kNone = -1;

  TKxVcdCodeTable();

  // The slot of code, or kNone.
  int Find(std::string_view code) const {
    const int direct = DirectIndex(code);
    if (direct >= 0) return direct_[static_cast<std::size_t>(direct)];
    return FindHashed(code);
  }
  // The slot of code, made when it is new (slots count up from 0).
  int Insert(std::string_view code);
  // Number of slots.
  int Size() const { return static_cast<int>(codes_.size()); }
  // The code of a slot.
  std::string_view Code(int slot) const;
  void Clear();

 private:
  // Printable characters '!' to '~' make the codes of the standard.
  static constexpr int kAlphabet = 94;
  static constexpr std::size_t kDirectSize = kAlphabet + kAlphabet * kAlphabet;

  static int DirectIndex(std::string_view code) {
    const auto digit = [](char c) { return static_cast<int>(static_cast<unsigned char>(c)) - '!'; };
    if (code.size() == 1) {
      const int d = digit(code[0]);
      return d >= 0 && d < kAlphabet ? d : -1;
    }
    if (code.size() == 2) {
      const int d0 = digit(code[0]), d1 = digit(code[1]);
      return d0 >= 0 && d0 < kAlphabet && d1 >= 0 && d1 < kAlphabet ? kAlphabet + d0 * kAlphabet + d1 : -1;
    }
    return -1;
  }

  struct Entry {
    uint64_t hash = 0;
    uint32_t offset = 0;  // into arena_
    uint32_t length = 0;
    int32_t slot = kNone;
  };

  static uint64_t Hash(std::string_view code);
  int FindHashed(std::string_view code) const;
  void Grow();

  std::vector<int32_t> direct_;
  std::vector<Entry> hashed_;  // capacity a power of two, at most half full
  std::size_t hashed_count_ = 0;
  std::string arena_;          // the text of every code, one after another
  struct Span {
    uint32_t offset;
    uint32_t length;
  };
  std::vector<Span> codes_;    // by slot
};

}  // namespace Kelvox
