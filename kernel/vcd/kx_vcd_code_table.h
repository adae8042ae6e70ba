// TKxVcdCodeTable: identifier codes of a VCD file to dense slot numbers.
// Built while the definitions are read, asked once per value change, so a
// lookup is one index into a table of every code of one or two bytes,
// which nearly every dump uses, and one probe of an open-addressing hash
// table for the longer ones, whose entries hold codes of up to eight bytes
// themselves: a dump of many signals asks it at every change, and a second
// look into the codes' text would cost a cache miss of its own. Codes of
// three and four printable bytes, which simulators number from '!' up as
// base-94 digits, lowest first, go to a table indexed by their number
// while they stay that dense: four bytes a code, and their neighbours'
// entries in the same cache lines; while they come in the order of their
// numbers, no table at all. Only codes longer than eight bytes keep their
// text: a dump of a million signals holds next to nothing for its codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Kelvox {

class TKxVcdCodeTable {
 public:
  static constexpr int kNone = -1;

  TKxVcdCodeTable();

  // The slot of code, or kNone.
  int Find(std::string_view code) const {
    if (code.size() == 1 || code.size() == 2) return short_[ShortIndex(code)];
    const uint64_t number = Number(code.data(), code.size());
    if (number != kNotNumbered && numbered_on_) return FindNumbered(number);
    return FindHashed(code);
  }
  // Find for a code of at least one byte that stands in a buffer with one
  // more byte readable behind it (the reader's blocks): the short codes'
  // index is worked out without a branch on the length, which alternates
  // from line to line of a dump.
  int FindInBuffer(const char* code, std::size_t size) const {
    if (size > 2) [[unlikely]] {
      const uint64_t number = Number(code, size);
      if (number != kNotNumbered && numbered_on_) return FindNumbered(number);
      // Eight bytes are readable at a code in the reader's blocks.
      if (size <= kInlineCode) {
        uint64_t key;
        std::memcpy(&key, code, sizeof key);
        return FindKey(key & (~uint64_t{0} >> (64 - 8 * size)), size, code);
      }
      return FindHashed({code, size});
    }
    const unsigned c0 = static_cast<unsigned char>(code[0]);
    const unsigned c1 = static_cast<unsigned char>(code[1]);
    const unsigned two = 0u - static_cast<unsigned>(size == 2);  // all ones for two bytes
    return short_[c0 + ((256 + (c1 << 8)) & two)];
  }
  // The slot of code, made when it is new (slots count up from 0).
  int Insert(std::string_view code);
  // Number of slots.
  int Size() const { return size_; }
  // The code of a slot (worked out from the tables where the code keeps
  // no text: for tools and tests, not for every change); valid until the
  // next call.
  std::string_view Code(int slot) const;
  // Bytes held by the table.
  std::size_t Bytes() const {
    return (short_.capacity() + numbered_.capacity()) * sizeof(int32_t) + hashed_.capacity() * sizeof(Entry) +
           arena_.capacity() + long_.size() * (sizeof(Span) + 4 * sizeof(void*));
  }
  void Clear();

 private:
  // Every code of one or two bytes, whatever the bytes: [c] for one,
  // [256 + (c1 << 8 | c0)] for two.
  static constexpr std::size_t kShortSize = 256 + 65536;

  static std::size_t ShortIndex(std::string_view code) {
    const unsigned c0 = static_cast<unsigned char>(code[0]);
    if (code.size() == 1) return c0;
    return 256 + (static_cast<unsigned>(static_cast<unsigned char>(code[1])) << 8 | c0);
  }

  // Codes up to this long are their own key.
  static constexpr std::size_t kInlineCode = 8;

  // The number of a code of three or four bytes from '!' to '~' whose last
  // byte is not '!' (no leading zero): its digits, lowest first; codes of
  // three bytes take the numbers below 94^3, those of four the ones above.
  // kNotNumbered for every other code.
  static constexpr uint64_t kNotNumbered = ~uint64_t{0};
  static uint64_t Number(const char* code, std::size_t size) {
    if (size != 3 && size != 4) return kNotNumbered;
    uint64_t number = 0;
    for (std::size_t i = size; i-- > 0;) {
      const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(code[i])) - 33u;
      if (digit >= 94 || (i == size - 1 && digit == 0)) return kNotNumbered;
      number = number * 94 + digit;
    }
    return number;
  }
  // The first number of a code of three bytes.
  static constexpr uint64_t kFirstNumber = 94 * 94;
  // The slot of a numbered code. A dump that declares its codes in their
  // order gives each numbered code its number as its slot: then the answer
  // needs no look into the table, whose entries a dump of a million
  // signals reads at a cache miss each.
  int FindNumbered(uint64_t number) const {
    if (in_order_) return number < static_cast<uint64_t>(size_) ? static_cast<int>(number) : kNone;
    return number < numbered_.size() ? numbered_[number] : kNone;
  }
  // Takes a numbered code's slot; false when the table would grow sparse,
  // after which the codes go to the hashed table.
  bool InsertNumbered(uint64_t number, int slot);
  // The numbered codes' slots in numbered_, as in_order_ stops.
  void FillNumbered(int slots);
  // The text of a code's number.
  static std::string NumberedText(uint64_t number);
  void InsertHashed(std::string_view code, int slot);

  struct Entry {
    uint64_t key = 0;  // the code's bytes, little-endian, or for a longer code its hash
    uint32_t length = 0;
    int32_t slot = kNone;
  };

  static uint64_t Key(std::string_view code);
  static uint64_t Mix(uint64_t key, std::size_t length);
  int FindHashed(std::string_view code) const { return FindKey(Key(code), code.size(), code.data()); }
  int FindKey(uint64_t key, std::size_t length, const char* code) const;
  void Grow();

  std::vector<int32_t> short_;
  std::vector<int32_t> numbered_;  // by Number, while numbered_on_
  bool numbered_on_ = true;
  // Every numbered code's slot is its number, and every slot from
  // kFirstNumber on is a numbered code's.
  bool in_order_ = true;
  std::vector<Entry> hashed_;  // capacity a power of two, at most half full
  std::size_t hashed_count_ = 0;
  int size_ = 0;        // slots
  std::string arena_;  // the text of every code longer than kInlineCode, one after another
  struct Span {
    uint32_t offset;
    uint32_t length;
  };
  std::unordered_map<int32_t, Span> long_;  // those codes' text, by slot
  mutable std::string text_;  // Code's answer where the code keeps no text
};

}  // namespace Kelvox
