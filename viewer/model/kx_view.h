// A view of a dump as plain data: the waveform page's rows in order with
// their display settings, the groups, comments and blank rows among them,
// the visible range, the four cursors and the named markers, and the dump
// the view belongs to. Every view file format reads and writes this, and
// the waveform page is built from it, so that a new format is one reader
// and one writer.
//
// A row's attributes are plain fields with a "not given" state, so that a
// format that knows fewer of them (a signal list, a GTKWave save file)
// leaves the rest to the page's defaults. New attributes are new fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kelvox {

enum class TKxViewRowKind {
  kSignal,      // a signal, or one bit of a vector
  kComment,     // a text across the row, no signal
  kBlank,       // an empty separating row
  kGroupBegin,  // the rows up to the matching kGroupEnd form a named group
  kGroupEnd,
};

// How a row is drawn as a curve instead of values.
enum class TKxAnalogStyle { kNone, kStep, kInterpolated, kPoints };

struct TKxViewRow {
  TKxViewRowKind kind = TKxViewRowKind::kSignal;
  // A signal's full hierarchical name ("Kelvox.top.data"), a comment's
  // text, or a group's name.
  std::string name;

  // Signal rows. A bit row shows bit `bit` of the vector `name`.
  std::optional<int> bit;
  // The format flags of the value texts (kx_wave_wire.h); none: the
  // default for the signal's type.
  std::optional<int> format;
  int nameMode = 0;   // short, short with range, full, full with range
  int typeMode = 0;   // the kind, or the value class
  int digits = 5;     // significant digits of real values, -1 for all
  // An array's display ranges, one (first, last) a dimension.
  std::vector<std::pair<int, int>> arrayRanges;
  // Row height in pixels; 0: the page's default.
  int height = 0;
  // 0x00BBGGRR; none: the page's colours.
  std::optional<int32_t> colour;
  TKxAnalogStyle analog = TKxAnalogStyle::kNone;
  // A vector's analog trace scaled over the view, not the whole dump.
  bool analogOverView = false;
  // The translate file whose names the row shows instead of its values.
  std::string translate;

  // Group rows: shown as one row until opened.
  bool collapsed = false;

  bool operator==(const TKxViewRow&) const = default;
};

struct TKxViewMarker {
  std::string name;
  uint64_t time = 0;
  bool operator==(const TKxViewMarker&) const = default;
};

struct TKxView {
  // The dump as the file names it: absolute, or relative to the file's
  // folder. Empty: none named.
  std::string dump;
  // The times below count steps of 10^timeExponent seconds; none given,
  // they are the dump's own precision steps.
  std::optional<int> timeExponent;
  // The visible range; none: the whole recorded span.
  std::optional<std::pair<uint64_t, uint64_t>> range;
  std::array<std::optional<uint64_t>, 4> cursors;
  int valueCursor = -1;   // the cursor the Value column shows, -1 none
  int legendCursor = 0;   // the cursor a click without keys places
  std::vector<TKxViewMarker> markers;
  std::vector<TKxViewRow> rows;
  // Scopes opened in the hierarchy tree, by full name.
  std::vector<std::string> openScopes;

  bool operator==(const TKxView&) const = default;
};

// A time of `from_exponent` steps in `to_exponent` steps: cut towards 0
// when the steps grow, the largest time when it would not fit.
inline uint64_t ScaleTime(uint64_t t, int from_exponent, int to_exponent) {
  constexpr uint64_t kLargest = ~uint64_t{0};
  for (int e = from_exponent; e > to_exponent; --e) {
    if (t > kLargest / 10) return kLargest;
    t *= 10;
  }
  for (int e = from_exponent; e < to_exponent && t > 0; ++e) t /= 10;
  return t;
}

}  // namespace Kelvox
