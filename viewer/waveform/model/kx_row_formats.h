// The formats a row can be shown in, by name, as the row menu's Format
// submenu offers them: for logic vectors the radixes and the number kinds
// (kx_value_format.h), for reals the drawing styles. A format chosen there
// goes to every selected row that has it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Kelvox {

class TKxValueNames;
class TKxWaveRows;
struct TKxWaveWire;

struct TKxFormatChoice {
  std::string name;
  int format = 0;
  // Fixed point: the fraction bits and the sign are asked first.
  bool asks_fixed_point = false;
};

// The choices of the row's kind: none for events, single bits and arrays.
std::vector<TKxFormatChoice> FormatChoices(const TKxWaveWire& row);
// The choice that is the row's format, or -1.
int CurrentFormatChoice(const TKxWaveWire& row, const std::vector<TKxFormatChoice>& choices);

// The row's format of a short name, as a command line gives it: binary,
// octal, hex, decimal, unsigned, signed, ascii, fixedN and sfixedN (N
// fraction bits), float16, float32, float64 for vectors; text, points,
// line, steps for reals. False for a name the row has no format of.
bool FormatNamed(const TKxWaveWire& row, const std::string& name, int& format);

// The fixed-point format: fraction bits (0 to 127) and two's complement or not.
int FixedPointFormat(int fraction_bits, bool is_signed);
// The fixed point a format holds: false when it is none.
bool FixedPointOf(int format, int& fraction_bits, bool& is_signed);

// The format goes to every selected row whose choices are those of `like`
// (and to `like` itself); the list positions of the rows it changed.
std::vector<std::size_t> ApplyFormat(TKxWaveRows& rows, const TKxWaveWire& like, int format);

// Vectors can show names of values; not reals, bits and events.
bool CanShowNames(const TKxWaveWire& row);
// The names (null: none) go to every selected vector (and to `like`
// itself); the list positions of the rows it changed.
std::vector<std::size_t> ApplyNames(TKxWaveRows& rows, const TKxWaveWire& like,
                                    const std::shared_ptr<const TKxValueNames>& names);

// A vector's analog style (kAnalogOff, kAnalogSteps, kAnalogLines) or its
// scaling (over the view or the whole dump) to every selected vector (and
// to `like`); the list positions of the rows it changed.
std::vector<std::size_t> ApplyAnalog(TKxWaveRows& rows, const TKxWaveWire& like, int style);
std::vector<std::size_t> ApplyAnalogScale(TKxWaveRows& rows, const TKxWaveWire& like, bool over_view);

}  // namespace Kelvox
