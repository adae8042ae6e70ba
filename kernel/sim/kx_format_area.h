// TKxFormatArea: the one output area of the formatted-output engine. A text
// that would run past the area is cut at its end; nothing is ever written
// beyond it, and the length says what was kept.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace Kelvox {

class TKxFormatArea {
 public:
  static constexpr std::size_t kCapacity = 102400;

  void Clear() {
    length_ = 0;
    text_[0] = '\0';
  }
  void Put(std::string_view text) {
    const std::size_t n = text.size() < Room() ? text.size() : Room();
    std::memcpy(text_ + length_, text.data(), n);
    length_ += n;
  }
  void Put(char c) {
    if (Room()) text_[length_++] = c;
  }
  // The terminator after the last byte kept (the area has room for it).
  void Terminate() { text_[length_] = '\0'; }
  std::size_t Room() const { return kCapacity - length_; }
  std::size_t Length() const { return length_; }
  const char* Text() const { return text_; }

 private:
  std::size_t length_ = 0;
  char text_[kCapacity + 1] = {};
};

}  // namespace Kelvox
