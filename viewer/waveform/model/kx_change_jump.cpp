#include "viewer/waveform/model/kx_change_jump.h"

#include "kernel/history/kx_dump.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_value_query.h"
#include "viewer/waveform/model/kx_wave_rows.h"

namespace Kelvox {

namespace {

constexpr uint64_t kMaxTime = ~uint64_t{0};
constexpr int kWidthCode = 0x201;
constexpr int kBitCode = 0x110;
constexpr int kValueTextCode = 32;
// Records at one time after the one the seek lands on are stepped over;
// more than this many at one time are not looked through.
constexpr int kMaxStepsAtOneTime = 64;
// The first stretch looked back through for a bit's previous change; each
// next one is twice as long, so that a change near the time costs little.
constexpr uint64_t kFirstStretch = 1024;

bool SeekFrom(TKxViewerHost& host, const TKxWaveWire& row, uint64_t t, uint64_t& first) {
  return row.IsElement() ? host.SelectElementFrom(row.var, row.element, t, first)
                         : host.SelectFrom(row.var, t, first);
}

// The seek puts the read position on the last record before the time (or
// on the first record): the change after t is the record after the one
// in force at t.
bool ChangeAfter(TKxViewerHost& host, const TKxWaveWire& row, uint64_t t, uint64_t& change) {
  if (t == kMaxTime) return false;
  uint64_t at = 0;
  if (!SeekFrom(host, row, t + 1, at)) return false;
  for (int step = 0; at <= t && step < kMaxStepsAtOneTime; ++step) {
    host.FetchNumber(kWidthCode, 0);  // moves on
    if (!host.HistoryTime(kTimeCursor, at)) return false;
  }
  if (at <= t) return false;
  change = at;
  return true;
}

bool ChangeBefore(TKxViewerHost& host, const TKxWaveWire& row, uint64_t t, uint64_t& change) {
  uint64_t at = 0;
  if (t == 0 || !SeekFrom(host, row, t, at) || at >= t) return false;
  change = at;
  return true;
}

std::string BitDigit(int code) { return code == 0 ? "0" : code == 1 ? "1" : code == 2 ? "x" : "z"; }

// A pattern for the row's value at t (a bit row: its bit's); false before
// the row has a value, and for the rows the history does not search
// (events, whose every record is an occurrence, and reals).
bool ValueAt(TKxViewerHost& host, const TKxWaveWire& row, uint64_t t, TKxValueQuery& query) {
  if (row.IsBit()) {
    const int code = host.ValueAtNumber(row.var, t, kBitCode, row.bitIndex);
    return code >= 0 && code <= 3 && MakeValueQuery(host, row, BitDigit(code), query);
  }
  if (!row.IsLogic() || row.IsEvent()) return false;
  TKxWaveWire binary = row;
  binary.format = kFormatBinary;
  std::string text;
  const bool found = row.IsElement() ? host.ElementValueAtText(row.var, row.element, t, kFormatBinary, text)
                                     : host.ValueAtText(row.var, t, kValueTextCode, kFormatBinary, text);
  return found && text != "?" && MakeValueQuery(host, binary, text, query);
}

// The first record after t whose value differs from the one in force at t:
// a record that writes the same value again is no change.
bool ValueChangeAfter(TKxViewerHost& host, const TKxWaveWire& row, uint64_t t, uint64_t& change) {
  if (t == kMaxTime) return false;
  TKxValueQuery query;
  // No value yet at t: the first record is the first change.
  if (!ValueAt(host, row, t, query)) return ChangeAfter(host, row, t, change);
  query.pattern.differ = true;
  return host.FindValue(row.var, query.element, t + 1, kMaxTime, query.pattern, false, change);
}

// Where the run of the value in force just before t began.
bool ValueChangeBefore(TKxViewerHost& host, const TKxWaveWire& row, uint64_t t, uint64_t& change) {
  TKxValueQuery query;
  if (t == 0) return false;
  if (!ValueAt(host, row, t - 1, query)) return !row.IsBit() && ChangeBefore(host, row, t, change);
  uint64_t hi = t - 1;
  for (uint64_t stretch = kFirstStretch;; stretch = stretch > kMaxTime / 2 ? kMaxTime : stretch * 2) {
    const uint64_t lo = hi < stretch ? 0 : hi - (stretch - 1);
    if (host.FindValue(row.var, query.element, lo, hi, query.pattern, true, change)) return true;
    if (lo == 0) return false;
    hi = lo - 1;
  }
}

}  // namespace

bool RowChange(TKxViewerHost& host, const TKxWaveWire& row, uint64_t t, bool later, uint64_t& change) {
  if (row.IsArray() || !row.var) return false;
  return later ? ValueChangeAfter(host, row, t, change) : ValueChangeBefore(host, row, t, change);
}

bool SnapChange(TKxViewerHost& host, const TKxWaveWire& row, uint64_t t, uint64_t& change) {
  if (row.IsArray() || !row.var) return false;
  if (!row.IsLogic() || row.IsEvent()) return host.NearestChange(row.var, t, change);
  uint64_t before = 0, after = 0;
  // The change that began the value in force at t, and the next one.
  const bool has_before =
      t < kMaxTime ? RowChange(host, row, t + 1, false, before) : RowChange(host, row, t, false, before);
  const bool has_after = RowChange(host, row, t, true, after);
  if (!has_before && !has_after) return false;
  change = !has_after || (has_before && t - before <= after - t) ? before : after;
  return true;
}

bool NearestRowChange(TKxViewerHost& host, const TKxWaveRows& rows, const std::vector<std::size_t>& which,
                      uint64_t t, bool later, uint64_t& change) {
  bool any = false;
  for (std::size_t i : which) {
    uint64_t c = 0;
    if (i >= rows.Count() || !rows[i].HasSignal() || !RowChange(host, rows[i], t, later, c)) continue;
    if (!any || (later ? c < change : c > change)) change = c;
    any = true;
  }
  return any;
}

}  // namespace Kelvox
