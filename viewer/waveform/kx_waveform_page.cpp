/*
 * Ties the waveform grid, the cursor choosers and strip, the scroll bar, the buttons and the range
 * fields to one model that holds the rows, the cursors and the visible range. Input comes in as
 * the children's signals, changes the model first, and then the children are brought in line with
 * it. RangeChanged does this after the view moved, CursorsChanged after a cursor changed and
 * PageShown after the whole page was replaced; each ends in Checkpoint. Changed rows need
 * LayoutGrid, which also maps the ruler onto the waveform column, and changed histories or colours
 * need InvalidateCells before the next paint.
 */
#include "viewer/waveform/kx_waveform_page.h"

#include "viewer/waveform/model/kx_page_keep.h"
#include "viewer/waveform/model/kx_view_apply.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "viewer/model/kx_display_settings.h"
#include "viewer/waveform/kx_cursor_choosers.h"
#include "viewer/waveform/kx_cursor_strip.h"
#include "viewer/waveform/kx_range_fields.h"
#include "viewer/waveform/kx_wave_asker.h"
#include "viewer/waveform/kx_wave_buttons_panel.h"
#include "viewer/waveform/kx_wave_scroll_bar.h"
#include "viewer/waveform/model/kx_follow_end.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_typed_time.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_view_choice.h"
#include "viewer/waveform/model/kx_wave_prompts.h"

namespace Kelvox {

// The model is made before the children, since the grid and the strip keep references to it. The
// children are created without a parent; the layouts they are added to give them one, and Qt then
// deletes them with the page.
TKxWaveformPage::TKxWaveformPage(TKxViewerHost& host, const TKxTimeSettings& time,
                                 const TKxDisplaySettings& settings, QWidget* parent)
    : QWidget(parent), model_(host, time), settings_(settings) {
  grid_ = new TKxWaveformGrid(model_, settings_);
  choosers_ = new TKxCursorChoosers;
  scroll_bar_ = new TKxWaveScrollBar;
  strip_ = new TKxCursorStrip(model_);
  buttons_ = new TKxWaveButtonsPanel;
  range_ = new TKxRangeFields;
  // own_asker_ owns the asker the page starts with; the questions and messages go through asker_,
  // which points to it.
  own_asker_ = std::make_unique<TKxQtAsker>(this);
  asker_ = own_asker_.get();
  search_timer_ = new QTimer(this);
  // With an interval of 0 the timer fires each time the event loop has dealt with the waiting
  // events, so SearchStep is called again and again while the window stays responsive.
  search_timer_->setInterval(0);
  connect(search_timer_, &QTimer::timeout, this, &TKxWaveformPage::SearchStep);

  auto* scroll_panel = new QWidget;
  scroll_panel->setObjectName("PanelWfScroll");
  auto* scroll_column = new QVBoxLayout(scroll_panel);
  scroll_column->setContentsMargins(0, 0, 0, 0);
  scroll_column->setSpacing(0);
  scroll_column->addWidget(scroll_bar_);
  scroll_column->addWidget(strip_, 1);

  bottom_ = new QWidget;
  bottom_->setObjectName("PanelWfBottom");
  auto* bottom_row = new QHBoxLayout(bottom_);
  bottom_row->setContentsMargins(0, 0, 0, 0);
  bottom_row->setSpacing(2);
  bottom_row->addWidget(choosers_);
  bottom_row->addWidget(scroll_panel, 1);
  bottom_row->addWidget(buttons_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(range_);
  column->addWidget(grid_, 1);
  column->addWidget(bottom_);

  connect(grid_, &TKxWaveformGrid::Clicked, this, &TKxWaveformPage::DrawGridWaveformMouseUp);
  connect(grid_, &TKxWaveformGrid::MenuAsked, this, &TKxWaveformPage::ShowRowMenu);
  connect(grid_, &TKxWaveformGrid::SignalsDropped, this, [this](const QStringList& names, int gap) {
    // The grid sends names only. Those the host has no variable for are left out, and when none is
    // left signals_dropped is not called.
    std::vector<TKxVar*> found;
    for (const QString& name : names) {
      if (TKxVar* v = model_.Host().FindVar(name.toStdString())) found.push_back(v);
    }
    if (!found.empty() && signals_dropped) signals_dropped(found, gap);
  });
  connect(grid_, &TKxWaveformGrid::RowsRearranged, this, [this](bool moved) {
    // RowsRearranged also comes for a mere selection, with false; that changes nothing the page
    // has to follow.
    if (moved) RowsChanged();
  });
  connect(strip_, &TKxCursorStrip::PlainCursorChosen, this, [this](int c) { model_.plainCursor = c; });
  connect(grid_, &TKxWaveformGrid::AxisDragged, this, &TKxWaveformPage::AxisDragged);
  connect(grid_, &TKxWaveformGrid::WheelZoom, this, &TKxWaveformPage::WheelZoom);
  connect(grid_, &TKxWaveformGrid::Command, this, &TKxWaveformPage::GridCommand);
  connect(grid_, &TKxWaveformGrid::GroupToggleAsked, this, &TKxWaveformPage::ToggleGroupAt);
  connect(scroll_bar_, &TKxWaveScrollBar::Scrolled, this, &TKxWaveformPage::ScrollBarWfScroll);
  connect(choosers_, &TKxCursorChoosers::Changed, this, &TKxWaveformPage::ShowCursorValues);
  connect(buttons_, &TKxWaveButtonsPanel::Clicked, this, &TKxWaveformPage::ButtonClicked);
  connect(range_, &TKxRangeFields::RangeTyped, this, [this](const QString& from, const QString& to) {
    ShowTypedRange(from.toStdString(), to.toStdString());
  });
  LayoutFromTextHeight(QFontMetrics(font()).boundingRect("WPgIj").height());
  // Comes last because it fills and updates the children made above, so all of them must exist.
  ResetView();
}

TKxWaveformPage::~TKxWaveformPage() = default;

// The choosers and the buttons are laid out first, as the panel's height is read from the taller
// of the two. The scroll bar gets just the height it asks for, and the strip, with its stretch of
// 1, takes what is left below it.
void TKxWaveformPage::LayoutFromTextHeight(int h) {
  choosers_->LayoutFromTextHeight(h);
  buttons_->LayoutFromTextHeight(h);
  bottom_->setFixedHeight(std::max(choosers_->height(), buttons_->height()));
  scroll_bar_->setFixedHeight(scroll_bar_->sizeHint().height());
  strip_->updateGeometry();
}

// ---------------------------------------------------------------------------
// Rows and refreshes

void TKxWaveformPage::SettingsChanged() {
  // The cursors keep their own colours, so new settings have to be handed to them.
  model_.cursors.SetColours(settings_.cursor);
  strip_->update();
  // The cells' images were drawn in the old colours; without this the repaint could show them
  // again.
  grid_->InvalidateCells();
  if (!model_.rows.Empty()) grid_->RepaintGrid();
}

void TKxWaveformPage::ResetView() {
  // The kernel is about to load: no search may ask it any more.
  StopSearch();
  grid_->InvalidateCells();
  model_.ResetView();
  // Set after the model's reset, so that the colours apply to the cursors as the reset leaves
  // them.
  model_.cursors.SetColours(settings_.cursor);
  FillCursorChoosers();
  grid_->LayoutGrid();
  SyncScrollBar();
  UpdateButtons();
  strip_->update();
}

// A negative position leaves the place to the model; any other is a list position, cut to the end
// of the list: 9 in a list of 5 rows becomes 5. When no row was added, nothing is laid out and no
// checkpoint is taken.
void TKxWaveformPage::AddSignals(const std::vector<TKxVar*>& chosen, int position) {
  const std::size_t added =
      position < 0 ? model_.AddSignals(chosen)
                   : model_.rows.AddSignals(model_.Host(), chosen,
                                            std::min(static_cast<std::size_t>(position), model_.rows.Count()),
                                            model_.cursors);
  if (added == 0) return;
  if (rows_added) rows_added();
  grid_->LayoutGrid();
  Checkpoint();
}

// The choosers' two choices live in the widgets and not in the model, so KeepPage cannot see them
// and they are added here.
TKxKeptPage TKxWaveformPage::KeepForReload() {
  TKxKeptPage kept = KeepPage(model_);
  for (int i = 0; i < 2; ++i) kept.choices[i] = choosers_->Choice(i);
  return kept;
}

// The reverse of KeepForReload. The kept signals that could not be restored are returned, and the
// page is shown with the rest.
std::vector<std::string> TKxWaveformPage::RestoreKeptPage(const TKxKeptPage& kept) {
  std::vector<std::string> missing = RestorePage(model_, kept);
  if (!model_.rows.Empty() && rows_added) rows_added();
  grid_->LayoutGrid();
  choosers_->Fill(model_.cursors.ChooserItems());
  // The choosers are filled before this, as a choice needs its item in the list, and their values
  // are shown after it, since they belong to the choices.
  for (int i = 0; i < 2; ++i) choosers_->Choose(i, kept.choices[i]);
  ShowCursorValues();
  ShowRangeTexts();
  strip_->update();
  SyncScrollBar();
  UpdateButtons();
  grid_->RepaintGrid();
  // A reload's page is where undo starts again.
  model_.undo.Reset(model_);
  return missing;
}

// An empty string means success. On an error the children are not touched and the text goes back
// to the caller, who has to show it.
std::string TKxWaveformPage::ShowChosenView(const TKxViewChoice& choice) {
  std::string error = PlaceView(model_, choice);
  if (!error.empty()) return error;
  grid_->LayoutGrid();
  FillCursorChoosers();
  ShowCursorValues();
  ShowRangeTexts();
  strip_->update();
  SyncScrollBar();
  UpdateButtons();
  grid_->RepaintGrid();
  return {};
}

// Messages do not stop the view from being shown: the page follows whatever ApplyView made of it,
// and the caller gets the messages.
std::vector<std::string> TKxWaveformPage::ShowView(const TKxView& view) {
  std::vector<std::string> messages = ApplyView(model_, view);
  PageShown();
  return messages;
}

void TKxWaveformPage::SetSignalRows(const std::vector<TKxVar*>& chosen, std::vector<int> heights) {
  model_.rows.Clear();
  // No layout runs between Clear and AddSignals, so the heights wait for the layout below, the
  // first one that has the new rows.
  model_.grid.SetPendingHeights(std::move(heights));
  model_.rows.AddSignals(model_.Host(), chosen, 0, model_.cursors);
  if (!model_.rows.Empty() && rows_added) rows_added();
  grid_->LayoutGrid();
  grid_->RepaintGrid();
  Checkpoint();
}

// Neither rows_removed nor Checkpoint is called here, so a caller that needs either must see to
// it.
void TKxWaveformPage::ClearRows() {
  model_.rows.Clear();
  grid_->LayoutGrid();
  grid_->RepaintGrid();
}

void TKxWaveformPage::RemakeRows() {
  // Collected before Clear empties the list they are taken from.
  const std::vector<TKxVar*> signals_of_rows = RowSignals();
  grid_->InvalidateCells();
  model_.rows.Clear();
  model_.AddSignals(signals_of_rows);
  grid_->LayoutGrid();
}

void TKxWaveformPage::RefreshAfterRun() {
  // The histories are new: no picture of a cell is still right.
  grid_->InvalidateCells();
  // The model must be new before the layout, which takes its row count and maps the ruler from it;
  // the choosers, strip, bar and buttons then read the same state.
  model_.RefreshAfterRun();
  grid_->LayoutGrid();
  if (fill_unit_list) fill_unit_list();
  FillCursorChoosers();
  strip_->update();
  SyncScrollBar();
  UpdateButtons();
  grid_->RepaintGrid();
}

void TKxWaveformPage::RefreshAfterAppend(bool follow) {
  // Cells before the old end are unchanged, but a cell's picture of the
  // last change runs to the old end: none is kept.
  grid_->InvalidateCells();
  model_.RefreshAfterAppend(follow);
  strip_->update();
  ShowCursorValues();
  RangeChanged(false);
}

void TKxWaveformPage::ShowEnd() {
  // Works on a copy of the view, so that the two can be compared. A view already at the end causes
  // no repaint and no checkpoint, which makes repeated calls cheap.
  const TKxWaveView moved = ViewAtEnd(model_.view);
  if (moved.ViewStart() == model_.view.ViewStart() && moved.ViewEnd() == model_.view.ViewEnd()) return;
  model_.view = moved;
  RangeChanged(false);
}

// Asks the timer itself, so there is no second flag to keep in step with it.
bool TKxWaveformPage::Searching() const { return search_timer_ && search_timer_->isActive(); }

void TKxWaveformPage::SetHeld(bool held) { grid_->SetHeld(held); }

void TKxWaveformPage::RefreshTimeTexts() {
  ShowCursorValues();
  ShowRangeTexts();
  // Row 0 of the waveform column is the time axis; the rows below are not painted again.
  grid_->PaintCell(kColWave, 0);
}

// ---------------------------------------------------------------------------
// Cursors

void TKxWaveformPage::FillCursorChoosers() {
  choosers_->Fill(model_.ChooserItems());
  // The values belong to the chosen items, so they are written again after each fill.
  ShowCursorValues();
}

void TKxWaveformPage::ShowCursorValues() {
  // The choosers know their choices as texts only and ask the model, through this function, what
  // to show for each.
  choosers_->ShowValues([this](const std::string& choice) { return model_.ChoiceText(choice); });
}

void TKxWaveformPage::CursorsChanged() {
  UpdateButtons();
  FillCursorChoosers();
  strip_->update();
  // The grid remembers the cursor lines of its last paint, so it finds the old places itself and
  // no full repaint is needed.
  grid_->RepaintCursors();
  Checkpoint();
}

// A left click in a waveform cell places the cursor the modifiers name (or
// the one chosen on the cursor strip).
void TKxWaveformPage::PlaceCursorAt(int row, int x, int modifiers) {
  const int c = model_.CursorFor(modifiers);
  // Grid row 0 is the header, so grid row 1 is position 0 in the list.
  model_.PlaceCursor(c, model_.PixelToTime(x), row - 1);
  TKxCursor& cursor = model_.cursors[c];
  cursor.drawn = true;
  // Kept relative to the waveform column: with the column starting at 240, a click at 300 gives
  // 60.
  cursor.x = x - grid_->CellRect(kColWave, 0).left();
  // Nothing of the grid's layout changes: the cursors' repaint does.
  CursorsChanged();
  SyncScrollBar();
}

void TKxWaveformPage::SpeedButtonCrsrOffMouseUp(int modifiers) {
  model_.CursorOff(modifiers);
  CursorsChanged();
}

void TKxWaveformPage::SpeedButtonSnapClick() {
  // Only the flag and its button change; no cursor already placed is moved.
  model_.snap = !model_.snap;
  buttons_->ShowSnap(model_.snap);
}

// ---------------------------------------------------------------------------
// The visible range

void TKxWaveformPage::UpdateButtons() {
  model_.UpdateButtons();
  buttons_->Apply(model_.buttons);
}

void TKxWaveformPage::SyncScrollBar() { scroll_bar_->Sync(model_.ScrollBar()); }

// Call this after the model's view has changed. With column_only the waveform column alone is
// repainted, and the value column too when it depends on the view; pass false when other parts of
// the grid may have changed.
void TKxWaveformPage::RangeChanged(bool column_only) {
  UpdateButtons();
  SyncScrollBar();
  const TKxGridRect wave = model_.grid.CellRect(kColWave, 0);
  // The column's pixels are the same but now stand for other times. Without this the axis and
  // PixelToTime would go on with the old range.
  model_.SyncRuler(wave.left, wave.right);
  ShowRangeTexts();
  if (column_only) {
    grid_->RepaintColumn(kColWave);
    // Without a cursor the value column shows the values at the view's
    // left edge, and its header that time.
    if (model_.cursors.ValueCursor() < 0) grid_->RepaintColumn(kColValue);
  } else {
    grid_->RepaintGrid();
  }
  Checkpoint();
}

// The page as a whole changed (a view shown, an undo step): everything
// that shows it follows.
void TKxWaveformPage::PageShown() {
  // Other rows or another view may now be in the same cells, so no image is kept.
  grid_->InvalidateCells();
  // At most one of the two callbacks runs, depending on whether the page now has rows; an undo
  // step can lead to either.
  if (!model_.rows.Empty() && rows_added) rows_added();
  if (model_.rows.Empty() && rows_removed) rows_removed();
  // Must come before RangeChanged, which reads the waveform column's rectangle.
  grid_->LayoutGrid();
  FillCursorChoosers();
  strip_->update();
  RangeChanged(false);
}

void TKxWaveformPage::ShowRangeTexts() {
  const TKxTimeSettings& time = model_.TimeSettings();
  const TKxWaveView& view = model_.view;
  // Without a span there are no times to show, so both fields are emptied.
  if (!view.HasSpan()) {
    range_->Show("", "");
    return;
  }
  range_->Show(TypedTimeText(view.ViewStart(), time.precision, time.unit),
               TypedTimeText(view.ViewEnd(), time.precision, time.unit));
}

// Returns true only when the view was set. A text that cannot be read is replaced by the current
// range; a range refused by the later tests stays in the fields as it was typed.
bool TKxWaveformPage::ShowTypedRange(const std::string& from, const std::string& to) {
  const TKxTimeSettings& time = model_.TimeSettings();
  const TKxWaveView& view = model_.view;
  uint64_t a = 0, b = 0;
  std::string error;
  if (!view.HasSpan()) return false;
  if (!ParseTypedTime(from, time.precision, time.unit, a, error) ||
      !ParseTypedTime(to, time.precision, time.unit, b, error)) {
    asker_->Tell(error);
    ShowRangeTexts();
    return false;
  }
  // Two equal times are refused too, as they would leave nothing to show.
  if (!(a < b)) {
    asker_->Tell("\"From\" must lie before \"To\"");
    return false;
  }
  // Only a range wholly outside is refused. In a dump from 0 to 1000, 1100 to 1200 is turned away,
  // while 900 to 1200 overlaps and goes on to ZoomTo.
  if (Time(b) < view.FullStart() || view.FullEnd() < Time(a)) {
    asker_->Tell("The range lies outside the dump, " + TypedTimeText(view.FullStart(), time.precision, time.unit) +
                 " to " + TypedTimeText(view.FullEnd(), time.precision, time.unit));
    return false;
  }
  model_.view.ZoomTo(Time(a), Time(b));
  // Takes the focus out of the fields, so that the next keys are the grid's commands and not typed
  // text.
  grid_->setFocus();
  RangeChanged(false);
  return true;
}

// False means there was no step to take, and the page is left alone. A step may change rows,
// cursors and view together, so all of it is shown anew; through RangeChanged this reaches
// Checkpoint as well, as it does after Redo.
bool TKxWaveformPage::Undo() {
  if (!model_.undo.Undo(model_)) return false;
  PageShown();
  return true;
}

bool TKxWaveformPage::Redo() {
  if (!model_.undo.Redo(model_)) return false;
  PageShown();
  return true;
}

void TKxWaveformPage::SpeedButtonZoomInClick() {
  model_.view.ZoomIn();
  RangeChanged(true);
}

void TKxWaveformPage::SpeedButtonZoomOutClick() {
  model_.view.ZoomOut();
  RangeChanged(true);
}

void TKxWaveformPage::SpeedButtonZoomFullClick() {
  model_.view.ZoomFull();
  RangeChanged(false);
}

void TKxWaveformPage::SpeedButtonZoomAroundMouseUp(int modifiers) {
  model_.view.ZoomAround(model_.cursors, model_.CursorFor(modifiers));
  RangeChanged(false);
}

void TKxWaveformPage::SpeedButtonZoomRangeMouseUp(int modifiers) {
  model_.view.ZoomRange(model_.cursors, modifiers);
  RangeChanged(false);
}

// Asks for a time for the cursor the modifiers name and centres the view on it. A cursor that is
// not active, or a question left without an answer, changes nothing.
void TKxWaveformPage::SpeedButtonGoMouseUp(int modifiers) {
  const int c = model_.CursorFor(modifiers);
  if (!model_.cursors[c].active) return;
  uint64_t t = 0;
  if (!AskGoTime(*asker_, c, model_.TimeSettings(), model_.view, t)) return;
  model_.cursors[c].time = Time(t);
  // The time was written straight into the cursor, not through PlaceCursor, so the rows' texts at
  // the cursors have to be renewed here.
  model_.rows.UpdateAllCursorTexts(model_.Host(), model_.cursors);
  strip_->update();
  ShowCursorValues();
  model_.view.CenterOnCursor(model_.cursors, c);
  RangeChanged(false);
}

void TKxWaveformPage::ScrollBarWfScroll(int code, int position) {
  // The model hears of every code, also while the thumb is being dragged, but the page shows the
  // outcome only with the closing kScrollEnd. The repaint and the checkpoint thus come once per
  // scroll.
  const bool moved = model_.scroll.Scroll(model_.view, code, position);
  if (code != kScrollEnd) return;
  // The thumb goes where the view now is, also when a step was too small
  // to move it a whole position.
  SyncScrollBar();
  if (!moved) return;
  strip_->update();
  RangeChanged(true);
}

void TKxWaveformPage::AxisDragged(int x0, int x1) {
  // The grid sends the ends in the order of the drag, not sorted. When ZoomTo reports no change,
  // nothing is repainted.
  if (model_.view.ZoomTo(model_.PixelToTime(x0), model_.PixelToTime(x1))) RangeChanged(true);
}

// Zooms around the time under the mouse. Elsewhere the anchor is the start plus half the span: for
// a view from 1000 to 5000 that is 1000 + 2000 = 3000.
void TKxWaveformPage::WheelZoom(int x, bool in) {
  const QRect wave = grid_->CellRect(kColWave, 0);
  const TKxWaveView& view = model_.view;
  // Outside the waveform column the view zooms around its middle.
  const TKxUInt64 anchor = wave.left() <= x && x <= wave.right()
                               ? model_.PixelToTime(x)
                               : Plus(view.ViewStart(), Divide(view.Span(), Time(2)));
  if (model_.view.ZoomAt(anchor, in)) RangeChanged(true);
}

// A key or the wheel with Shift names no row, so ActionRow supplies it.
void TKxWaveformPage::GridCommand(TKxGridAction action) { DoAction(action, ActionRow(), 0, 0); }

void TKxWaveformPage::MoveByLine(bool later) {
  TKxWaveView& view = model_.view;
  // The span is tested first, since the step is derived from it. MoveBy tells whether the view
  // moved; if not, nothing is repainted.
  if (view.HasSpan() && view.MoveBy(LineStep(view.Span()), later)) RangeChanged(true);
}

// The modifiers go only to Go, Off, Range and Around, where they choose the cursors concerned; the
// other buttons act the same with any of them.
void TKxWaveformPage::ButtonClicked(int button, int modifiers) {
  switch (button) {
    case TKxWaveButtonsPanel::Go: SpeedButtonGoMouseUp(modifiers); break;
    case TKxWaveButtonsPanel::Off: SpeedButtonCrsrOffMouseUp(modifiers); break;
    case TKxWaveButtonsPanel::Full: SpeedButtonZoomFullClick(); break;
    case TKxWaveButtonsPanel::Snap: SpeedButtonSnapClick(); break;
    case TKxWaveButtonsPanel::Range: SpeedButtonZoomRangeMouseUp(modifiers); break;
    case TKxWaveButtonsPanel::Around: SpeedButtonZoomAroundMouseUp(modifiers); break;
    case TKxWaveButtonsPanel::ZoomIn: SpeedButtonZoomInClick(); break;
    case TKxWaveButtonsPanel::ZoomOut: SpeedButtonZoomOutClick(); break;
    case TKxWaveButtonsPanel::PreviousChange: JumpToChange(false); break;
    case TKxWaveButtonsPanel::NextChange: JumpToChange(true); break;
    default: break;
  }
}

}  // namespace Kelvox
