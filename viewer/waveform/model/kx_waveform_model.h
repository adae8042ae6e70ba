// The waveform page's state and its compound operations, free of widgets:
// the rows and the clipboard, the four cursors, the recorded and visible
// time range with the ruler that maps it onto the waveform column, the
// scroll bar's position, the buttons' states, snap mode and the grid's
// geometry. The page's widgets show it and turn events into calls here.
#pragma once

#include <string>
#include <vector>

#include "viewer/model/kx_dump_enums.h"
#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_grid_layout.h"
#include "viewer/waveform/model/kx_markers.h"
#include "viewer/waveform/model/kx_row_texts.h"
#include "viewer/waveform/model/kx_row_selection.h"
#include "viewer/waveform/model/kx_time_ruler.h"
#include "viewer/waveform/model/kx_value_search.h"
#include "viewer/waveform/model/kx_view_undo.h"
#include "viewer/waveform/model/kx_wave_buttons.h"
#include "viewer/waveform/model/kx_wave_rows.h"
#include "viewer/waveform/model/kx_wave_scroll.h"
#include "viewer/waveform/model/kx_wave_view.h"

namespace Kelvox {

class TKxViewerHost;
struct TKxTimeSettings;

class TKxWaveformModel {
 public:
  TKxWaveformModel(TKxViewerHost& host, const TKxTimeSettings& time) : host_(host), time_(time) {}

  TKxViewerHost& Host() { return host_; }
  const TKxTimeSettings& TimeSettings() const { return time_; }

  // A new design is coming: no rows, no cursors, no recorded span.
  void ResetView();
  // Adds the signals as rows after the chosen grid row (a chosen row in
  // the type or signal column; else at the end). The number added.
  std::size_t AddSignals(const std::vector<TKxVar*>& variables);
  // After a load or a run: the recorded span becomes the view; without a
  // span every cursor goes off; the array and bit rows are made anew and
  // every row's cursor texts refreshed.
  void RefreshAfterRun();
  // More of a dump that is still being written was read: the recorded
  // span grows and the view follows its end or stays (FollowEnd); every
  // row, cursor and choice stays, their texts made again.
  void RefreshAfterAppend(bool follow);
  // The whole dump's range of each analog vector whose range was not read
  // for its format yet.
  void UpdateNumberRanges();
  // Rows made from now on of the signals the dump gave an enum type show
  // its names; the number of signals found among them.
  std::size_t UseDumpEnums(const std::vector<TKxDumpEnum>& enums);

  // Puts cursor c at t; in snap mode at the change of the row's signal
  // nearest to t (row -1: no row). The cursors' texts follow.
  void PlaceCursor(int c, const TKxUInt64& t, int row);
  // The cursor the modifiers pick (CursorFor) goes off.
  void CursorOff(int modifiers);
  void UpdateButtons() { buttons = Kelvox::UpdateButtons(view, cursors, buttons); }
  TKxScrollBarState ScrollBar() const { return SyncScrollBar(view); }
  // The ruler follows the view across the waveform column's pixels.
  void SyncRuler(int x_start, int x_end) { ruler.SetRange(view.ViewStart(), view.ViewEnd(), x_start, x_end); }
  TKxUInt64 PixelToTime(int x) const { return ruler.XToTime(x); }
  // t as the readouts show it, with its unit.
  std::string TimeText(const TKxUInt64& t) const;
  // The choosers' entries: the cursors', then the named markers'.
  std::vector<std::string> ChooserItems() const;
  std::string ChoiceText(const std::string& choice) const;
  // What the value column shows of a row: its value at the value cursor,
  // or, until a cursor is placed, at the view's left edge.
  std::string ShownValue(TKxWaveWire& row);
  // The value column header's second line ("at C1", "at 0 ns").
  std::string ValueHeader() const;
  // The value header's second line as it fits in `width` pixels.
  std::string ValueHeader(int width, const TKxTextWidth& measure) const;
  // The hint over grid cell (column, row) of a signal row: in the name
  // column the full name, kind and width; in the value column the whole
  // value text (the cell may cut it); elsewhere the name as shown.
  std::string Hint(int column, int row);

  // The cursor the modifiers pick (CursorOfModifiers); without any, the
  // one chosen on the page (Alt+click is often the window manager's).
  int CursorFor(int modifiers) const;
  // The cursor that next change, find and their keys move: the value
  // cursor, or C0 when there is none.
  int MovingCursor() const;
  // Cursor c goes to t and its texts follow; when t lies outside the view
  // the view is centred on it. True when the view moved.
  bool MoveCursorInView(int c, const TKxUInt64& t);
  // The moving cursor to the nearest change after (later) or before it
  // among the selected rows (from the view's edge when the cursor is
  // off). False when there is none. `view_moved` tells whether the view
  // had to follow.
  bool JumpToChange(bool later, bool& view_moved);
  // A named marker at the moving cursor (or the view's middle when it is
  // off); its index, or none when there are too many.
  std::optional<std::size_t> AddMarker();
  // The moving cursor to marker i, the view following; true when the view
  // moved.
  bool JumpToMarker(std::size_t i);
  // The moving cursor to the next marker after it (later) or before it
  // (from the view's edge when it is off). False when there is none.
  bool JumpToNextMarker(bool later, bool& view_moved);
  // Starts looking for the query's value from the moving cursor on (or,
  // when it is off, from the recorded span's start or end): at its time
  // itself when `at`.
  void StartFind(TKxValueQuery query, bool later, bool at);

  TKxWaveRows rows;
  TKxCursors cursors;
  TKxMarkers markers;
  TKxWaveView view;
  TKxTimeRuler ruler;
  TKxWaveScroll scroll;
  TKxWaveButtons buttons;
  TKxGridGeometry grid;
  bool snap = false;
  int plainCursor = 0;
  TKxRowSelection selection;
  TKxValueSearch search;
  TKxViewUndo undo;

 private:
  // The view shows the history's recorded span, all of it.
  void ReadRecordedSpan();
  // The analog vectors' ranges take in the changes from `from` on.
  void WidenNumberRanges(const TKxUInt64& from);

  TKxViewerHost& host_;
  const TKxTimeSettings& time_;
};

}  // namespace Kelvox
