// The attributes of a signal row in a view file ("format=hex height=24"):
// one table of key, reader and writer, so that a new row setting is one
// more entry here and one more field of TKxViewRow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "viewer/model/kx_view.h"

namespace Kelvox {

enum class TKxRowAttribute { kRead, kUnknown, kBad };

// Sets the attribute `key` of the row from its text; kBad with the
// reason in `problem` for a value the attribute cannot take.
TKxRowAttribute ReadRowAttribute(const std::string& key, const std::string& value, TKxViewRow& row,
                                 std::string& problem);
// The row's attributes that differ from a fresh row's, each with a blank
// before it.
std::string RowAttributesText(const TKxViewRow& row);

// Format flags by name ("hex", "binary", ...); none for a number without
// a name.
const char* FormatName(int format);
std::optional<int> FormatOfName(const std::string& name);
// "#rrggbb" and back for 0x00BBGGRR colours.
std::string ColourText(int32_t colour);
std::optional<int32_t> ColourOfText(const std::string& text);

}  // namespace Kelvox
