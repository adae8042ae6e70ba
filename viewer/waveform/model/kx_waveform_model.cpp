#include "viewer/waveform/model/kx_waveform_model.h"

#include "viewer/waveform/model/kx_wave_walk.h"

#include "kernel/history/kx_dump.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_change_jump.h"
#include "viewer/waveform/model/kx_row_edits.h"
#include "viewer/waveform/model/kx_time_math.h"

namespace Kelvox {

void TKxWaveformModel::ResetView() {
  rows.Clear();
  rows.SetDumpNames({});
  selection.Cancel();
  // The signals it looked for belong to the design that goes.
  search.Clear();
  // Cursors of the last design would point at times the next one may not
  // have.
  cursors.AllOff();
  view.Clear();
  ruler.SetRange(view.ViewStart(), view.ViewEnd(), ruler.StartX(), ruler.EndX());
  grid.SetHeight(0, kHeaderHeightReset);
  grid.SetWidth(kColType, kTypeColumnNarrow);
  grid.SetTopRow(1);
  UpdateButtons();
}

std::size_t TKxWaveformModel::AddSignals(const std::vector<TKxVar*>& variables) {
  if (variables.empty()) return 0;
  std::size_t position = rows.Count();
  // Only a row the user chose counts; the parked selection is none.
  const TKxGridSelection& chosen = grid.Selection();
  if (!rows.Empty() && chosen.InSignalColumns() && chosen.bottom >= 1 &&
      static_cast<std::size_t>(chosen.bottom) < rows.Count()) {
    position = static_cast<std::size_t>(chosen.bottom) + 1;
  }
  return rows.AddSignals(host_, variables, position, cursors);
}

void TKxWaveformModel::RefreshAfterRun() {
  uint64_t first = 0, last = 0;
  const bool has_first = host_.HistoryTime(kTimeFirst, first);
  const bool has_last = host_.HistoryTime(kTimeLast, last);
  view.SetRecorded(has_first, Time(first), has_last, Time(last));
  if (!view.HasSpan()) {
    cursors.AllOff();
    rows.ClearCursorTexts();
  }
  rows.RebuildRows(host_);
  rows.UpdateAllCursorTexts(host_, cursors);
  // The histories may be new: every analog vector's range is read again.
  for (TKxWaveWire& row : rows.Rows()) row.numberFormat = -1;
  UpdateNumberRanges();
  ruler.SetRange(view.ViewStart(), view.ViewEnd(), ruler.StartX(), ruler.EndX());
  UpdateButtons();
}

void TKxWaveformModel::PlaceCursor(int c, const TKxUInt64& t, int row) {
  if (c < 0 || c >= kCursorCount) return;
  TKxUInt64 at = t;
  if (snap && row >= 0 && static_cast<std::size_t>(row) < rows.Count() && !rows[static_cast<std::size_t>(row)].IsArray()) {
    uint64_t change = 0;
    if (host_.NearestChange(rows[static_cast<std::size_t>(row)].var, t.Value(), change)) at = Time(change);
  }
  cursors.Place(c, at);
  rows.UpdateAllCursorTexts(host_, cursors);
  UpdateButtons();
}

void TKxWaveformModel::CursorOff(int modifiers) {
  cursors.Off(CursorFor(modifiers));
  UpdateButtons();
}

int TKxWaveformModel::CursorFor(int modifiers) const {
  return modifiers & (kModShift | kModAlt | kModCtrl) ? CursorOfModifiers(modifiers) : plainCursor;
}

int TKxWaveformModel::MovingCursor() const { return cursors.ValueCursor() >= 0 ? cursors.ValueCursor() : 0; }

bool TKxWaveformModel::MoveCursorInView(int c, const TKxUInt64& t) {
  cursors.Place(c, t);
  rows.UpdateAllCursorTexts(host_, cursors);
  UpdateButtons();
  if (view.ViewStart() <= t && t <= view.ViewEnd()) return false;
  return view.CenterOnCursor(cursors, c);
}

bool TKxWaveformModel::JumpToChange(bool later, bool& view_moved) {
  view_moved = false;
  const int c = MovingCursor();
  const TKxCursor& cursor = cursors[c];
  const TKxUInt64 from = cursor.active ? cursor.time : later ? view.ViewStart() : view.ViewEnd();
  uint64_t change = 0;
  if (!NearestRowChange(host_, rows, SelectedRows(rows), from.Value(), later, change)) return false;
  view_moved = MoveCursorInView(c, Time(change));
  return true;
}

void TKxWaveformModel::StartFind(TKxValueQuery query, bool later, bool at) {
  const TKxCursor& cursor = cursors[MovingCursor()];
  const uint64_t first = view.FullStart().Value(), last = view.FullEnd().Value();
  const uint64_t from = cursor.active ? cursor.time.Value() : later ? first : last;
  search.Start(std::move(query), from, later, at || !cursor.active, first, last);
}

std::string TKxWaveformModel::TimeText(const TKxUInt64& t) const {
  return Kelvox::TimeText(t, time_.unit - time_.precision, time_.decimals);
}

void TKxWaveformModel::UpdateNumberRanges() {
  for (TKxWaveWire& row : rows.Rows()) {
    if (row.analog == kAnalogOff || row.IsReal() || row.numberFormat == row.format) continue;
    row.numberFormat = row.format;
    if (!view.HasSpan() || !NumberRange(host_, row, view.FullStart().Value(), view.FullEnd().Value(), row.numberMin,
                                        row.numberMax)) {
      row.numberMin = 1.0;  // none: the painter takes the view's
      row.numberMax = 0.0;
    }
  }
}

std::size_t TKxWaveformModel::UseDumpEnums(const std::vector<TKxDumpEnum>& enums) {
  std::unordered_map<const TKxVar*, std::shared_ptr<const TKxValueNames>> names;
  for (const TKxDumpEnum& e : enums) {
    if (TKxVar* v = host_.FindVar(e.path)) names[v] = e.names;
  }
  const std::size_t count = names.size();
  rows.SetDumpNames(std::move(names));
  return count;
}

}  // namespace Kelvox
