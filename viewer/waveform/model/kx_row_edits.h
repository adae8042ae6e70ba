// Editing the rows of the waveform page as a whole: selecting, deleting,
// the row clipboard (copy, cut, paste) and moving rows to a new place.
// Rows are addressed by list position (grid row - 1).
#pragma once

#include <cstddef>
#include <vector>

namespace Kelvox {

class TKxCursors;
class TKxViewerHost;
class TKxWaveRows;
struct TKxGridSelection;

// The list positions of the selected rows, in order.
std::vector<std::size_t> SelectedRows(const TKxWaveRows& rows);
// Every row selected (or unselected).
void SelectAllRows(TKxWaveRows& rows, bool selected);
// Rows first..last (either order, kept within the list) become selected.
void SelectRowRange(TKxWaveRows& rows, std::size_t first, std::size_t last);

// Takes the selected rows off and returns how many went. Each one's signal
// is unwatched; then every remaining row's signal is watched again, since
// rows may share one history and the unwatch of one ended it for all.
std::size_t DeleteSelectedRows(TKxViewerHost& host, TKxWaveRows& rows);

// The clipboard becomes copies of the selected rows, in order.
void CopySelectedRows(TKxWaveRows& rows);
// The selected rows move to the clipboard (still watched); the number moved.
std::size_t CutSelectedRows(TKxWaveRows& rows);
// Where a paste goes: above the chosen grid row when it is a row of the
// list, else at the end.
std::size_t PastePosition(const TKxGridSelection& chosen, std::size_t row_count);
// Every row unselected, then a selected copy of each clipboard row goes in
// at `position`, in clipboard order, with its values at the cursors; the
// number pasted. A pasted signal is watched: its source may have been
// deleted since it was copied.
std::size_t PasteRows(TKxViewerHost& host, TKxWaveRows& rows, std::size_t position,
                      const TKxCursors& cursors);

// The row at list position `from` goes to list position `to`, the others
// keeping their order. False when nothing moved.
bool MoveRow(TKxWaveRows& rows, std::size_t from, std::size_t to);
// The selected rows go, in their order, into the gap before list position
// `gap` (the row count: the end) among the unselected rows. False when
// nothing moved.
bool MoveSelectedRows(TKxWaveRows& rows, std::size_t gap);

}  // namespace Kelvox
