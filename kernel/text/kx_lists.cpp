/*
 * Turns short texts typed by a user into integers: one number or a pair, and lists of bits and
 * ranges. A cursor over the text supplies blank skipping, lookahead and number reading, and both
 * parsers move it from left to right without backing up. The public functions return true for
 * failure, the reverse of the internal readers. ParsePair writes its results only once the whole
 * text is accepted, while ParseBitList fills the caller's vectors as it goes and empties them
 * again on failure.
 */
#include "kernel/text/kx_lists.h"

#include <cstdint>

namespace Kelvox {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class TListReader {
 public:
  explicit TListReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return i_ >= text_.size(); }
  // Gives '\0' past the end, which matches no digit, sign or separator, so callers can test a
  // character without asking AtEnd first.
  char Peek() const { return AtEnd() ? '\0' : text_[i_]; }
  void Advance() { ++i_; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[i_])) ++i_;
  }
  bool NumberAhead() const {
    const char c = Peek();
    if (c >= '0' && c <= '9') return true;
    return (c == '-' || c == '+') && i_ + 1 < text_.size() && text_[i_ + 1] >= '0' && text_[i_ + 1] <= '9';
  }

  // An optionally signed number: hexadecimal after "0x", octal after a
  // leading "0", else decimal. False when malformed or outside int.
  bool Number(int& value) {
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') {
      negative = Peek() == '-';
      Advance();
    }
    if (!(Peek() >= '0' && Peek() <= '9')) return false;
    int base = 10;
    if (Peek() == '0') {
      Advance();
      if (Peek() == 'x' || Peek() == 'X') {
        Advance();
        if (HexValue(Peek()) < 0) return false;
        base = 16;
      } else {
        // The "0" is already consumed, so a lone "0" takes base 8, adds no further digits and
        // stays 0.
        base = 8;
      }
    }
    // The negative limit is one larger so that -2147483648 is accepted. The check after each digit
    // keeps v small enough that the next step cannot overflow 64 bits.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t v = 0;
    // Outside base 16 a letter ends the number instead of failing it: "12a" reads 12 and leaves
    // the "a" to the caller.
    for (int d; (d = HexValue(Peek())) >= 0 && (base == 16 || d < 10); Advance()) {
      if (d >= base) return false;  // 8 or 9 in an octal number
      v = v * base + d;
      if (v > limit) return false;
    }
    value = static_cast<int>(negative ? -v : v);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
};

}  // namespace

bool ParsePair(std::string_view text, bool& isPair, int& first, int& second) {
  TListReader in(text.substr(0, 511));
  int a = 0, b = 0;
  in.SkipBlanks();
  if (!in.Number(a)) return true;
  in.SkipBlanks();
  if (in.AtEnd()) {
    isPair = false;
    first = a;
    return false;
  }
  if (in.Peek() != ',') return true;
  in.Advance();
  in.SkipBlanks();
  if (!in.Number(b)) return true;
  in.SkipBlanks();
  if (!in.AtEnd()) return true;
  isPair = true;
  first = a;
  second = b;
  return false;
}

namespace {

// The bit list's state machine. Besides the states, a bit item must be
// closed by "," before the next item starts, so "1 2", "1(2)" and "1,,2"
// fail instead of pairing a start with the wrong end.
bool ReadBitList(TListReader& in, std::vector<int>& starts, std::vector<int>& ends) {
  // States: 0 outside parentheses, 1 after "(", 2 after the first number, 3 after the comma, 4
  // after the second number, 5 after ")". "(2,0),31" runs 1, 2, 3, 4, 5, 0 and then stays in 0 for
  // the bare 31.
  int state = 0;
  for (in.SkipBlanks(); !in.AtEnd(); in.SkipBlanks()) {
    const char c = in.Peek();
    const bool open_item = starts.size() == ends.size() + 1;
    int n = 0;
    if (in.NumberAhead()) {
      if (!in.Number(n)) return false;
      if (state == 0 && !open_item) {
        starts.push_back(n);
      } else if (state == 1) {
        starts.push_back(n);
        state = 2;
      } else if (state == 3) {
        ends.push_back(n);
        state = 4;
      } else {
        return false;
      }
      continue;
    }
    in.Advance();
    if (state == 0 && c == '(' && !open_item) {
      state = 1;
    } else if (state == 0 && c == ',' && open_item) {
      ends.push_back(starts.back());
    } else if (state == 2 && c == ')') {
      ends.push_back(starts.back());
      state = 5;
    } else if (state == 2 && c == ',') {
      state = 3;
    } else if (state == 4 && c == ')') {
      state = 5;
    } else if (state == 5 && c == ',') {
      state = 0;
    } else {
      return false;
    }
  }
  if (state != 0 && state != 5) return false;
  // A bare bit at the end of the text has no comma to close it, so its end is added here. An empty
  // text passes with both lists empty.
  if (starts.size() == ends.size() + 1) ends.push_back(starts.back());
  return starts.size() == ends.size();
}

}  // namespace

bool ParseBitList(std::string_view text, std::vector<int>& starts, std::vector<int>& ends) {
  starts.clear();
  ends.clear();
  TListReader in(text);
  if (ReadBitList(in, starts, ends)) return false;
  starts.clear();
  ends.clear();
  return true;
}

}  // namespace Kelvox
