/*
 * Copies text byte by byte as unsigned char, so bytes from 0x80 up, such as UTF-8 sequences, pass
 * unchanged, while 0x0D becomes "\x0d".
 */
#include "kernel/text/kx_visible_text.h"

namespace Kelvox {

std::string VisibleControlBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace Kelvox
