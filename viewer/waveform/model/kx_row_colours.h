// A row's own waveform colour, as the row menu's Colour submenu offers it:
// the settings' colours, a few named ones (those GTKWave's save files
// name), or any other from the colour dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvox {

class TKxWaveRows;
struct TKxWaveWire;

struct TKxNamedColour {
  std::string name;
  int32_t colour = -1;  // 0x00BBGGRR; -1 the settings' colours
};

// "Default" first, then the named colours.
const std::vector<TKxNamedColour>& RowColours();
// The entry that is the row's colour, or -1 (a colour of the dialog).
int CurrentRowColour(const TKxWaveWire& row);

// The colour goes to every selected row (and to `like` itself); the list
// positions of the rows it changed.
std::vector<std::size_t> ApplyColour(TKxWaveRows& rows, const TKxWaveWire& like, int32_t colour);

}  // namespace Kelvox
