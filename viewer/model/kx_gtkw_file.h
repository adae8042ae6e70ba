// GTKWave's save files (".gtkw", and the older ".sav") read into a view
// and written from one, so that a user's existing save files open here and
// a view made here opens in GTKWave.
//
// The file is plain text: "[section] value" lines ([dumpfile], [timestart],
// [size], [markername], [treeopen], ...), a zoom line "*ZOOM MARKER A B
// ... Z" with the primary marker and the 26 named markers (-1: not set),
// "@FLAGS" lines (hexadecimal) that set the flags of the trace lines after
// them, and trace lines: a signal ("top.data[7:0]"), one bit of it
// ("(2)top.data[7:0]", counted from the left), a concatenation
// ("#{name} top.a top.b"), or, with the blank flag, a comment, a blank row
// or a group's begin or end ("-text"). What a view cannot hold (translate
// and transaction filters, inverted or reversed display, unknown sections)
// is skipped with one message each kind.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>

#include "viewer/model/kx_text_file.h"
#include "viewer/model/kx_view_file.h"

namespace Kelvox {

inline constexpr char kGtkwaveFileFilter[] = "GTKWave Save Files (*.gtkw *.sav)";
inline constexpr char kGtkwaveFileSuffix[] = "gtkw";

// Trace flags of the files, those this reader looks at.
inline constexpr uint64_t kGtkwHex = 0x2;
inline constexpr uint64_t kGtkwDecimal = 0x4;
inline constexpr uint64_t kGtkwBinary = 0x8;
inline constexpr uint64_t kGtkwOctal = 0x10;
inline constexpr uint64_t kGtkwRightJustify = 0x20;
inline constexpr uint64_t kGtkwInvert = 0x40;
inline constexpr uint64_t kGtkwReverse = 0x80;
inline constexpr uint64_t kGtkwExclude = 0x100;
inline constexpr uint64_t kGtkwBlank = 0x200;
inline constexpr uint64_t kGtkwSigned = 0x400;
inline constexpr uint64_t kGtkwAscii = 0x800;
inline constexpr uint64_t kGtkwCollapsed = 0x1000;
inline constexpr uint64_t kGtkwFileFilter = 0x2000;
inline constexpr uint64_t kGtkwProcessFilter = 0x4000;
inline constexpr uint64_t kGtkwAnalogStep = 0x8000;
inline constexpr uint64_t kGtkwAnalogInterpolated = 0x10000;
inline constexpr uint64_t kGtkwAnalogBlankStretch = 0x20000;
inline constexpr uint64_t kGtkwReal = 0x40000;
inline constexpr uint64_t kGtkwAnalogFullscale = 0x80000;
inline constexpr uint64_t kGtkwZeroFill = 0x100000;
inline constexpr uint64_t kGtkwOneFill = 0x200000;
inline constexpr uint64_t kGtkwClosed = 0x400000;
inline constexpr uint64_t kGtkwGroupBegin = 0x800000;
inline constexpr uint64_t kGtkwGroupEnd = 0x1000000;
inline constexpr uint64_t kGtkwBinToGray = 0x2000000;
inline constexpr uint64_t kGtkwGrayToBin = 0x4000000;
inline constexpr uint64_t kGtkwRealToBits = 0x8000000;
inline constexpr uint64_t kGtkwTransactionFilter = 0x10000000;
inline constexpr uint64_t kGtkwPopulationCount = 0x20000000;
inline constexpr uint64_t kGtkwFixedPointShift = 0x40000000;

// A signal of the loaded design as both programs name it.
struct TKxGtkwaveSignal {
  std::string name;  // Kelvox's full name ("Kelvox.top.data"), or GTKWave's ("top.data[7:0]")
  int msb = 0, lsb = 0;
  bool vector = false;
  bool real = false;
};

// What the files need of the loaded design. Without it (no dump loaded
// yet) a read gives the dump's name and the times, no rows.
struct TKxGtkwaveNames {
  // By GTKWave's name without a range ("top.data"): the Kelvox signal.
  std::function<std::optional<TKxGtkwaveSignal>(const std::string&)> find;
  // By Kelvox's full name: GTKWave's name, with the range of a vector.
  std::function<std::optional<TKxGtkwaveSignal>(const std::string&)> of;
  // The dump's precision exponent (-9 for 1 ns steps).
  int precision = 0;
};

// The file's times count steps of this power of ten: the dump's precision
// rounded down to a multiple of three (GTKWave counts a dump of 10 ns
// steps in nanoseconds).
int GtkwaveTimeExponent(int precision);

TKxViewRead ReadGtkwave(std::istream& in, const std::string& path, const TKxGtkwaveNames* names);
TKxViewRead ReadGtkwaveFile(const std::string& path, const TKxGtkwaveNames* names);

// The file's text for a view of the loaded design; rows the names cannot
// give (a signal gone) are left out with a message.
std::string GtkwaveText(const TKxView& view, const TKxGtkwaveNames& names, std::vector<std::string>& messages);
TKxFileSave SaveGtkwaveFile(const std::string& path, const TKxView& view, const TKxGtkwaveNames& names);

}  // namespace Kelvox
