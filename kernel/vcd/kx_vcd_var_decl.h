// The text of a $var declaration: "width code reference", the reference
// being a name with an optional bit select [n] or range [msb:lsb], and the
// variable type words the reader knows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Kelvox {

struct TKxVcdVarDecl {
  int32_t width = 0;
  std::string code;
  std::string name;
  int32_t msb = 0;
  int32_t lsb = 0;
};

// Reads the section text of a $var after its type word. False when the
// width, the code or the reference is missing. A reference without a range
// gets msb = lsb = 0; a single index n gives msb = lsb = n. A range written
// onto the name without a blank ("asc[0:7]") is read as if a blank stood
// before it; a single index written onto the name ("data[7]") stays part of
// the name. When width > 1 and msb = lsb the range becomes
// [lsb + width - 1 : lsb].
bool ParseVarDecl(std::string_view text, TKxVcdVarDecl& out);

// How a type word is declared.
enum class TKxVcdVarClass {
  kUnknown,
  kWire,
  kReg,
  kTri,
  kInteger,    // a wire net of the declared range, kind integer
  kSizedInt,   // IEEE 1800 int, shortint, longint, byte, enum: like integer
  kEvent,
  kReal,
  kRealtime,
  kSupply0,
  kSupply1,
  kTime,
  kTriand,
  kTrior,
  kTrireg,
  kTri0,
  kTri1,
  kWand,
  kWor,
  kParameter,
  kRealParameter,
  kString,     // declared so the file loads; its changes are not kept
};

TKxVcdVarClass ClassifyVarType(std::string_view type);

// True for the classes declared with the range of the declaration; the
// others (real, event, time, supplies, strings, real parameters) have a
// fixed shape.
bool UsesRange(TKxVcdVarClass kind);

}  // namespace Kelvox
