// The value Find value looks for in a row: a text in the row's radix
// (binary, octal, hexadecimal, decimal or characters; digits x and z
// allowed, "_" ignored) turned into the planes of the row's signal, with
// the bits that count (one bit for a bit row).
#pragma once

#include <string>

#include "viewer/model/kx_viewer_host.h"

namespace Kelvox {

struct TKxWaveWire;

struct TKxValueQuery {
  TKxVar* var = nullptr;
  TKxData* element = nullptr;  // an array element's value object, or null
  TKxPlanePattern pattern;
  std::string text;  // as the user typed it
};

// The name of the radix the row's values are typed in ("hexadecimal"...).
std::string QueryRadixName(const TKxWaveWire& row);

// False when the text is no value of the row's width in its radix (a digit
// the radix does not have, more digits than the width holds, or nothing).
bool MakeValueQuery(TKxViewerHost& host, const TKxWaveWire& row, const std::string& text,
                    TKxValueQuery& query);

}  // namespace Kelvox
