// The viewer's display settings: colours as 0x00BBGGRR words (the form the
// configuration file stores), and the options the colour dialogs edit.
#pragma once

#include <cstdint>

namespace Kelvox {

struct TKxDisplaySettings {
  int32_t console_background = 0xF0FBFF;  // cream
  int32_t console_text = 0x000000;
  int32_t unknown = 0x0000FF;
  int32_t high_z = 0x000000;
  int32_t small = 0x808080;
  int32_t medium = 0x808080;
  int32_t weak = 0x808080;
  int32_t large = 0x808080;
  int32_t pull = 0x008000;
  int32_t strong = 0xFF0000;
  int32_t supply = 0x000000;
  int32_t disconnected = 0x000000;
  int32_t cursor[4] = {0x808080, 0x0000FF, 0x008000, 0xFF0000};
  int32_t text_frame = 0xFF0000;
  int32_t text_color = 0x000000;
  int32_t background = 0xFFFFFF;
  // The line at mid height of a bus stretch whose bits are all z.
  int32_t bus_z = 0x0090C0;  // ochre
  bool directional_markers = true;
  bool lock_row_sizes = false;
  bool changed = false;
};

// The red, green and blue parts of a 0x00BBGGRR colour.
inline int ColourRed(int32_t c) { return c & 0xFF; }
inline int ColourGreen(int32_t c) { return (c >> 8) & 0xFF; }
inline int ColourBlue(int32_t c) { return (c >> 16) & 0xFF; }
inline int32_t ColourOf(int red, int green, int blue) {
  return static_cast<int32_t>((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}

}  // namespace Kelvox
