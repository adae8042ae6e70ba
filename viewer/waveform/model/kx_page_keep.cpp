/*
 * Carries the waveform page across a reload by storing rows under their signals' full names
 * instead of pointers. KeepPage takes the copy from the old page; RestorePage looks each name up
 * in the new design, lets Revive fit the kept settings to the signal found there, and then sets
 * view, cursors and markers. RestorePage needs the new span in the view beforehand, because times
 * are clamped into it.
 */
#include "viewer/waveform/model/kx_page_keep.h"

#include <algorithm>
#include <set>

#include "kernel/design/kx_var.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

// Left out when Revive compares types, so that a difference in these bits alone does not cost a
// row its settings.
constexpr uint32_t kRowBitsMask = kRowArrayBits | kRowElement | kRowVector | kRowBit;

std::string FullName(TKxViewerHost& host, TKxVar* var) {
  std::string name;
  host.VarText(var, static_cast<int>(kVarFullName), 0, name);
  return name;
}

// A fresh signal row for the variable, as "To Waveform" would make it.
bool FreshRow(TKxWaveformModel& model, TKxVar* var, TKxWaveWire& fresh) {
  // The row is built in a scratch list, which leaves the model's own rows alone.
  TKxWaveRows scratch;
  if (scratch.AddSignals(model.Host(), {var}, 0, model.cursors) == 0) return false;
  fresh = scratch[0];
  return true;
}

// The kept settings on the new signal, as long as they still fit it: a
// signal that changed its type starts with the fresh row's settings.
bool Revive(TKxWaveformModel& model, const TKxKeptRow& kept, TKxVar* var, TKxWaveWire& out) {
  TKxWaveWire fresh;
  if (!FreshRow(model, var, fresh)) return false;
  const uint32_t kept_type = kept.row.flags & ~kRowBitsMask;
  if (kept.row.IsBit()) {
    const int msb = model.Host().VarValue(var, static_cast<int>(kVarMsb));
    const int lsb = model.Host().VarValue(var, static_cast<int>(kVarLsb));
    // A range may be declared in either direction, hence min and max. Bit 9 of a signal that is
    // now [7:0] cannot be shown, and RestorePage then reports the signal as missing.
    if (!fresh.IsVector() || kept.row.bitIndex < std::min(msb, lsb) || kept.row.bitIndex > std::max(msb, lsb)) {
      return false;
    }
    out = kept.row;
    // The type comes from the reloaded signal, but the row shows a single bit, so the range flag
    // is dropped and the bit flag is set.
    out.flags = (fresh.flags & ~kTypeRanged) | kRowBit;
  } else if ((fresh.flags & ~kRowBitsMask) == kept_type) {
    out = kept.row;
    out.flags = fresh.flags;
  } else {
    out = fresh;
    // The depth is kept even when the other settings are not, so that the row stays in its group.
    out.depth = kept.row.depth;
  }
  out.var = var;
  out.element = nullptr;
  out.selected = false;
  return true;
}

TKxUInt64 Within(const TKxWaveView& view, const TKxUInt64& t) {
  if (t < view.FullStart()) return view.FullStart();
  if (view.FullEnd() < t) return view.FullEnd();
  return t;
}

}  // namespace

TKxKeptPage KeepPage(TKxWaveformModel& model) {
  TKxKeptPage page;
  page.valid = true;
  const std::vector<TKxWaveWire>& rows = model.rows.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].IsElement() || (rows[i].HasSignal() && !rows[i].var)) continue;
    TKxKeptRow kept;
    // Comments and groups have no signal; a closed group keeps its
    // members by name.
    if (rows[i].HasSignal()) kept.full_name = FullName(model.Host(), rows[i].var);
    kept.row = rows[i];
    kept.row.var = nullptr;
    kept.row.element = nullptr;
    // Grid row 0 is the header, so list position i is grid row i + 1. A row the grid does not have
    // yet is kept with height 0.
    const int grid_row = static_cast<int>(i) + 1;
    kept.height = grid_row < model.grid.RowCount() ? model.grid.Height(grid_row) : 0;
    page.rows.push_back(std::move(kept));
  }
  page.had_span = model.view.HasSpan();
  page.was_full = model.view.IsFull();
  page.view_start = model.view.ViewStart();
  page.view_end = model.view.ViewEnd();
  page.cursors = model.cursors;
  page.markers = model.markers;
  return page;
}

std::vector<std::string> RestorePage(TKxWaveformModel& model, const TKxKeptPage& kept) {
  std::vector<std::string> missing;
  if (!kept.valid) return missing;
  std::set<std::string> reported;
  std::vector<TKxWaveWire>& rows = model.rows.Rows();
  rows.clear();
  std::vector<int> heights;
  for (const TKxKeptRow& k : kept.rows) {
    if (!k.row.HasSignal()) {
      rows.push_back(k.row);
      heights.push_back(k.height);
      continue;
    }
    TKxVar* var = model.Host().FindVar(k.full_name);
    TKxWaveWire row;
    if (!var || !Revive(model, k, var, row)) {
      // A signal shown on several rows is named only the first time.
      if (reported.insert(k.full_name).second) missing.push_back(k.full_name);
      continue;
    }
    rows.push_back(std::move(row));
    // Rows and heights are pushed together, so a row left out takes its height with it and the
    // rest still match.
    heights.push_back(k.height);
  }
  // The view where it was, when the new span still holds it.
  TKxWaveView& view = model.view;
  if (kept.had_span && !kept.was_full && view.HasSpan()) {
    const TKxUInt64 s = Within(view, kept.view_start);
    const TKxUInt64 e = Within(view, kept.view_end);
    // If the old view lies wholly outside the new span, both ends clamp to the same time and the
    // view is left alone: 500..800 in a span of 0..300 gives 300 twice.
    if (s < e) view.Set(view.FullStart(), view.FullEnd(), s, e);
  }
  for (int c = 0; c < kCursorCount; ++c) {
    if (!kept.cursors[c].active || !view.HasSpan()) continue;
    model.cursors.Place(c, Within(view, kept.cursors[c].time));
  }
  model.cursors.SetValueCursor(kept.cursors.ValueCursor());
  model.markers.Clear();
  for (const TKxMarker& marker : kept.markers.All()) {
    // Markers clamped to the same time keep their order, because they are added in time order and
    // Insert puts equals last.
    if (view.HasSpan()) model.markers.Add(marker.name, Within(view, marker.time));
  }
  model.grid.SetPendingHeights(std::move(heights));
  // The texts depend on the cursors, so this must follow their placing.
  model.rows.UpdateAllCursorTexts(model.Host(), model.cursors);
  model.UpdateButtons();
  return missing;
}

}  // namespace Kelvox
