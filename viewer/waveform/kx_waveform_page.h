// The "Waveform" page: the grid of signal rows with the time axis, and
// under it the cursor choosers with their values, the scroll bar over the
// cursor strip, and the cursor and zoom buttons. The page turns its
// widgets' events into calls of its model and repaints what they changed.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "viewer/waveform/kx_waveform_grid.h"
#include "viewer/waveform/model/kx_grid_clicks.h"
#include "viewer/waveform/model/kx_waveform_model.h"

class QMenu;
class QTimer;

namespace Kelvox {

class TKxAsker;
class TKxCursorChoosers;
class TKxCursorStrip;
class TKxRangeFields;
class TKxViewerHost;
class TKxWaveButtonsPanel;
class TKxWaveScrollBar;
struct TKxDisplaySettings;
struct TKxTimeSettings;

class TKxWaveformPage : public QWidget {
  Q_OBJECT
 public:
  TKxWaveformPage(TKxViewerHost& host, const TKxTimeSettings& time, const TKxDisplaySettings& settings,
                  QWidget* parent = nullptr);
  ~TKxWaveformPage() override;

  // The window's hooks: the unit list filled again after a refresh, and
  // the save button enabled once rows exist.
  std::function<void()> fill_unit_list;
  std::function<void()> rows_added;
  // Rows were taken off; the window disables saving when none are left.
  std::function<void()> rows_removed;
  // Signals dropped from the hierarchy page, to go in at list position
  // `position` (the window decides which, as for "To Waveform").
  std::function<void(const std::vector<TKxVar*>&, int position)> signals_dropped;

  // Rows for the chosen signals, after the chosen grid row or at the end;
  // at list position `position` where it is not -1 (a drop).
  void AddSignals(const std::vector<TKxVar*>& chosen, int position = -1);
  // A new design is coming: no rows, no cursors, nothing recorded.
  void ResetView();
  // The rows made anew from their signals (after a reset of the kernel):
  // bit and element rows go, the cursors and the view stay.
  void RemakeRows();
  // After a load or a run: the recorded span becomes the view.
  void RefreshAfterRun();
  // More of a dump that is still being written was read: the span grows,
  // the view follows its end (with `follow`) or stays, and what shows the
  // histories is drawn again; rows, cursors and choices stay.
  void RefreshAfterAppend(bool follow);
  // "Follow end" was turned on: the view moves to the end, keeping its
  // width.
  void ShowEnd();
  // A search is reading the histories in slices.
  bool Searching() const;
  // While another thread reads into the kernel, the page asks it nothing:
  // the grid shows the picture it had.
  void SetHeld(bool held);
  // The display unit or decimals changed: the cursor values and the axis.
  void RefreshTimeTexts();
  void LayoutFromTextHeight(int h);
  // What a reload keeps: the rows, view, cursors and the choosers' choices.
  struct TKxKeptPage KeepForReload();
  // A reloaded dump: the kept rows, view, cursors and choices back (the names of
  // the signals that are gone come back).
  std::vector<std::string> RestoreKeptPage(const struct TKxKeptPage& kept);
  // A range and cursors asked for on the command line: empty, or what
  // is wrong with them (and nothing changed).
  std::string ShowChosenView(const struct TKxViewChoice& choice);
  // A view's rows, range and cursors replace the page's; what it cannot
  // show comes back as console lines.
  std::vector<std::string> ShowView(const struct TKxView& view);
  // A signal list's rows replace the page's, with their heights.
  void SetSignalRows(const std::vector<TKxVar*>& chosen, std::vector<int> heights);
  // Every row goes; the view and the cursors stay.
  void ClearRows();
  // After the waveform colour dialog changed colours: the cursors' pens,
  // the scroll panel, and the grid when it has rows.
  void SettingsChanged();
  // The signals of the rows made from the hierarchy page, in order.
  std::vector<TKxVar*> RowSignals() const { return model_.rows.SignalVariables(); }

  // The parts, for the window and for tests.
  TKxWaveformModel& Model() { return model_; }
  TKxWaveformGrid* Grid() const { return grid_; }
  TKxWaveScrollBar* ScrollBar() const { return scroll_bar_; }
  TKxCursorStrip* CursorStrip() const { return strip_; }
  TKxCursorChoosers* Choosers() const { return choosers_; }
  TKxWaveButtonsPanel* Buttons() const { return buttons_; }
  TKxRangeFields* RangeFields() const { return range_; }
  // A typed range ("120 ns", "1.5us") shown; false, with a message, for
  // texts that are not a range of the dump.
  bool ShowTypedRange(const std::string& from, const std::string& to);
  // Where the page's questions go (the platform's boxes unless a test
  // answers them); null restores the boxes.
  void SetAsker(TKxAsker* asker);
  TKxAsker& Asker() { return *asker_; }
  // The row menu of grid row `row`, as Ctrl with the right button or the
  // menu key opens it; for tests, the menu is handed over before it shows.
  void ShowRowMenu(int row, const QPoint& global);
  // The list of named markers (Ctrl+J): jump, rename, delete, add.
  void ShowMarkerList();
  // For tests: the list is handed over before it shows.
  std::function<void(class TKxMarkerDialog&)> marker_list_shown;
  std::function<void(QMenu&)> menu_shown;

 public slots:
  void SpeedButtonZoomInClick();
  void SpeedButtonZoomOutClick();
  void SpeedButtonZoomFullClick();
  void SpeedButtonZoomAroundMouseUp(int modifiers);
  void SpeedButtonZoomRangeMouseUp(int modifiers);
  void SpeedButtonGoMouseUp(int modifiers);
  void SpeedButtonCrsrOffMouseUp(int modifiers);
  void SpeedButtonSnapClick();
  void ScrollBarWfScroll(int code, int position);
  // What a mouse-up on the grid does.
  void DrawGridWaveformMouseUp(int column, int row, int button, int modifiers, int x);

 private:
  void ButtonClicked(int button, int modifiers);
  // A key's or the wheel's action, on the row ActionRow gives.
  void GridCommand(TKxGridAction action);
  // The first selected row, else the chosen cell's row.
  int ActionRow() const;
  void PlaceCursorAt(int row, int x, int modifiers);
  // An action of a click, a key or the row menu on grid row `row`.
  void DoAction(TKxGridAction action, int row, int modifiers, int x);
  // The view a line earlier or later.
  void MoveByLine(bool later);
  void Deselect();
  void DoHeaderAction(TKxGridAction action);
  void DoRowAction(TKxGridAction action, int row);
  void RowCellsChanged(int row);
  // The row menu's items as actions of `menu` (submenus within it), each
  // numbered by its place in `items`.
  void AddMenuItems(QMenu& menu, const std::vector<TKxMenuItem>& list, std::vector<TKxMenuItem>& items);
  void DoMenuItem(const TKxMenuItem& item, int row);
  // The value and waveform cells of the rows at these list positions.
  void RowsFormatChanged(const std::vector<std::size_t>& changed);
  // After rows were added, removed or moved.
  void RowsChanged();
  void DeleteRows();
  void CutRows();
  void PasteRows();
  void ToggleTypeWidth();
  void AskDefaultHeights();
  void JumpToChange(bool later);
  // Named markers: added at the cursor, listed (Ctrl+J), jumped between.
  void MarkerCommand(TKxGridAction command);
  // Groups and comments: made from the selected rows, opened and closed,
  // renamed, undone; comments and blank rows added and edited.
  void GroupAction(TKxGridAction action, int row);
  void ToggleGroupAt(int row);
  void MarkersChanged();
  // After a change of the view: an undo step when the page changed.
  void Checkpoint() { model_.undo.Checkpoint(model_); }
 public:
  // Ctrl+Z and Ctrl+Shift+Z: the view before the last change, or again.
  bool Undo();
  bool Redo();
 private:
  void PageShown();
  void ShowRangeTexts();
  // Find value: the question, the search again, its slices.
  void AskFind(int row);
  void FindAgain(bool later);
  void RunSearch();
  void SearchStep();
  void StopSearch();
  void AxisDragged(int x0, int x1);
  void WheelZoom(int x, bool in);
  // Every change of the visible range ends here: buttons, scroll bar,
  // ruler, then the waveform column alone or the whole grid.
  void RangeChanged(bool column_only);
  void FillCursorChoosers();
  void ShowCursorValues();
  void UpdateButtons();
  void SyncScrollBar();
  void CursorsChanged();

  TKxWaveformModel model_;
  const TKxDisplaySettings& settings_;
  TKxWaveformGrid* grid_ = nullptr;
  TKxWaveScrollBar* scroll_bar_ = nullptr;
  TKxCursorStrip* strip_ = nullptr;
  TKxCursorChoosers* choosers_ = nullptr;
  TKxWaveButtonsPanel* buttons_ = nullptr;
  TKxRangeFields* range_ = nullptr;
  QWidget* bottom_ = nullptr;
  std::unique_ptr<TKxAsker> own_asker_;
  TKxAsker* asker_ = nullptr;
  QTimer* search_timer_ = nullptr;
  // The translate file chosen last: the next choice starts beside it.
  std::string translate_path_;
};

}  // namespace Kelvox
