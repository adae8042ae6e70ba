/*
 * Edits the row list by selection: delete, copy, cut, paste and move. Most edits first widen the
 * selection to whole groups, then split the list into chosen and other rows, and put the others
 * back. Pasted and moved rows have their depths rebased to the place where they land. Deleting and
 * pasting also tell the host which signals to watch.
 */
#include "viewer/waveform/model/kx_row_edits.h"

#include <algorithm>

#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_grid_layout.h"
#include "viewer/waveform/model/kx_row_groups.h"
#include "viewer/waveform/model/kx_wave_rows.h"

namespace Kelvox {

namespace {

// Array rows have no history of their own, and element rows' values are
// watched through their array.
bool HasOwnHistory(const TKxWaveWire& row) { return row.HasSignal() && !row.IsArray() && !row.IsElement(); }

// Splits the rows into the selected and the others, each in order.
void Split(std::vector<TKxWaveWire>& all, std::vector<TKxWaveWire>& chosen, std::vector<TKxWaveWire>& rest) {
  // The rows are moved out and the list is left empty, so a caller must put the rest back even
  // when nothing was chosen.
  for (TKxWaveWire& row : all) (row.selected ? chosen : rest).push_back(std::move(row));
  all.clear();
}

}  // namespace

std::vector<std::size_t> SelectedRows(const TKxWaveRows& rows) {
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    if (rows[i].selected) chosen.push_back(i);
  }
  return chosen;
}

void SelectAllRows(TKxWaveRows& rows, bool selected) {
  for (TKxWaveWire& row : rows.Rows()) row.selected = selected;
}

void SelectRowRange(TKxWaveRows& rows, std::size_t first, std::size_t last) {
  // On an empty list, Count() - 1 would wrap around to a huge position.
  if (rows.Empty()) return;
  const std::size_t top = rows.Count() - 1;
  // The ends may come in either order and may lie past the list: 7 and 2 among 5 rows select
  // positions 2 to 4.
  const std::size_t a = std::min(std::min(first, last), top);
  const std::size_t b = std::min(std::max(first, last), top);
  for (std::size_t i = a; i <= b; ++i) rows[i].selected = true;
}

std::size_t DeleteSelectedRows(TKxViewerHost& host, TKxWaveRows& rows) {
  SelectWholeGroups(rows.Rows());
  std::vector<TKxWaveWire> gone, kept;
  Split(rows.Rows(), gone, kept);
  rows.Rows() = std::move(kept);
  if (gone.empty()) return 0;
  // A signal can stand on several rows, so the remaining rows are watched again after the deleted
  // ones are let go. In the other order, an Unwatch could undo the watch that a remaining row
  // needs.
  for (const TKxWaveWire& row : gone) {
    if (HasOwnHistory(row)) host.Unwatch(row.var);
  }
  for (const TKxWaveWire& row : rows.Rows()) {
    if (HasOwnHistory(row)) host.Watch(row.var);
  }
  return gone.size();
}

void CopySelectedRows(TKxWaveRows& rows) {
  SelectWholeGroups(rows.Rows());
  std::vector<TKxWaveWire>& clipboard = rows.Clipboard();
  clipboard.clear();
  for (const TKxWaveWire& row : rows.Rows()) {
    if (row.selected) clipboard.push_back(CopyOfRow(row));
  }
}

std::size_t CutSelectedRows(TKxWaveRows& rows) {
  SelectWholeGroups(rows.Rows());
  std::vector<TKxWaveWire> cut, kept;
  Split(rows.Rows(), cut, kept);
  rows.Rows() = std::move(kept);
  // The clipboard is replaced even when nothing was selected; it is then empty and the result is
  // 0.
  rows.Clipboard() = std::move(cut);
  return rows.Clipboard().size();
}

std::size_t PastePosition(const TKxGridSelection& chosen, std::size_t row_count) {
  // Grid row 1 is list position 0. With 3 rows, a selection at grid row 2 pastes at position 1;
  // the header or a row past the list means the end.
  if (chosen.top >= 1 && static_cast<std::size_t>(chosen.top) <= row_count) return chosen.top - 1;
  return row_count;
}

std::size_t PasteRows(TKxViewerHost& host, TKxWaveRows& rows, std::size_t position,
                      const TKxCursors& cursors) {
  const std::vector<TKxWaveWire>& clipboard = rows.Clipboard();
  if (clipboard.empty()) return 0;
  // Only the pasted rows are to be selected afterwards.
  SelectAllRows(rows, false);
  std::vector<TKxWaveWire> pasted;
  pasted.reserve(clipboard.size());
  for (const TKxWaveWire& source : clipboard) {
    // Pasting from a copy leaves the clipboard as it was, so it can be pasted again.
    TKxWaveWire copy = CopyOfRow(source);
    copy.selected = true;
    if (HasOwnHistory(copy)) host.Watch(copy.var);
    // The cursors may have moved since the copy was taken, and its digits
    // are new.
    rows.UpdateCursorTexts(host, copy, cursors);
    pasted.push_back(std::move(copy));
  }
  std::vector<TKxWaveWire>& all = rows.Rows();
  const std::size_t at = std::min(position, all.size());
  // Pasted inside a group, the rows join it.
  RebaseDepths(pasted, DepthAt(all, at));
  all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(pasted.begin()),
             std::make_move_iterator(pasted.end()));
  return clipboard.size();
}

bool MoveRow(TKxWaveRows& rows, std::size_t from, std::size_t to) {
  std::vector<TKxWaveWire>& all = rows.Rows();
  if (from >= all.size() || to >= all.size() || from == to) return false;
  TKxWaveWire row = std::move(all[from]);
  all.erase(all.begin() + static_cast<std::ptrdiff_t>(from));
  // `to` is the row's position in the finished list: moving A from 0 to 2 in A B C D gives B C A
  // D.
  all.insert(all.begin() + static_cast<std::ptrdiff_t>(to), std::move(row));
  return true;
}

bool MoveSelectedRows(TKxWaveRows& rows, std::size_t gap) {
  std::vector<TKxWaveWire>& all = rows.Rows();
  // A group moves whole.
  SelectWholeGroups(all);
  gap = std::min(gap, all.size());
  // The gap counted among the rows that stay.
  std::size_t staying_before = 0;
  // With B and D selected in A B C D and the gap at 3, A and C stay before it, so the count is 2
  // and the result is A C B D.
  for (std::size_t i = 0; i < gap; ++i) staying_before += all[i].selected ? 0 : 1;
  // Taken after the selection was widened and before the rows are moved out, so that only the move
  // itself counts as a change.
  std::vector<std::pair<bool, int>> before(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) before[i] = {all[i].selected, all[i].depth};
  std::vector<TKxWaveWire> moving, rest;
  Split(all, moving, rest);
  if (moving.empty()) {
    all = std::move(rest);
    return false;
  }
  all = std::move(rest);
  // Dropped inside a group, the rows join it; elsewhere they leave theirs.
  RebaseDepths(moving, DepthAt(all, staying_before));
  all.insert(all.begin() + static_cast<std::ptrdiff_t>(staying_before),
             std::make_move_iterator(moving.begin()), std::make_move_iterator(moving.end()));
  // Moving and staying rows each keep their own order, so an unchanged pattern of selection means
  // an unchanged order. The depth catches a move that only changes the group.
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (std::make_pair(all[i].selected, all[i].depth) != before[i]) return true;
  }
  return false;
}

}  // namespace Kelvox
