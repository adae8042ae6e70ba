/*
 * Holds the fixed table of row colours, finds a row's entry by its colour value, and recolours
 * rows while noting which ones changed.
 */
#include "viewer/waveform/model/kx_row_colours.h"

#include "viewer/model/kx_display_settings.h"
#include "viewer/waveform/model/kx_wave_rows.h"

namespace Kelvox {

const std::vector<TKxNamedColour>& RowColours() {
  // CurrentRowColour returns positions in this table, so reordering it changes what those numbers
  // mean.
  static const std::vector<TKxNamedColour> colours = {
      {"Default", -1},
      {"Red", ColourOf(255, 0, 0)},
      {"Orange", ColourOf(255, 165, 0)},
      {"Yellow", ColourOf(230, 200, 0)},
      {"Green", ColourOf(0, 160, 0)},
      {"Blue", ColourOf(0, 0, 255)},
      {"Indigo", ColourOf(75, 0, 130)},
      {"Violet", ColourOf(200, 0, 200)},
  };
  return colours;
}

int CurrentRowColour(const TKxWaveWire& row) {
  const std::vector<TKxNamedColour>& colours = RowColours();
  for (std::size_t i = 0; i < colours.size(); ++i)
    if (colours[i].colour == row.colour) return static_cast<int>(i);
  return -1;
}

std::vector<std::size_t> ApplyColour(TKxWaveRows& rows, const TKxWaveWire& like, int32_t colour) {
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    TKxWaveWire& row = rows[i];
    // `like` is recognised by its address, so it must be a row of this list and not a copy. Array
    // rows and rows that already have the colour are left out of the result.
    if ((!row.selected && &row != &like) || row.IsArray() || row.colour == colour) continue;
    row.colour = colour;
    changed.push_back(i);
  }
  return changed;
}

}  // namespace Kelvox
