// The waveform page's answers to clicks, keys, the wheel and the row menu,
// one action type for all: header and cell clicks by column and button,
// the questions they ask, deleting and the row clipboard, next and
// previous change, and Find value with its search running in slices
// between the window's events.
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "viewer/waveform/kx_cursor_strip.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/model/kx_display_settings.h"
#include "viewer/waveform/model/kx_row_colours.h"
#include "viewer/waveform/model/kx_row_edits.h"
#include "viewer/waveform/model/kx_row_formats.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_value_query.h"
#include "viewer/waveform/model/kx_wave_prompts.h"

namespace Kelvox {

namespace {

// The wide type column holds the longest kind text.
constexpr const char* kWidestType = "lparam_realtime";

}  // namespace

// The page keeps only a plain pointer to an asker passed in, so its owner must keep it alive until
// another is set. The page's own asker is held by own_asker_ throughout, which is why null can
// always fall back to it.
void TKxWaveformPage::SetAsker(TKxAsker* asker) { asker_ = asker ? asker : own_asker_.get(); }

// Grid row 0 is the header, so a signal's list position is its grid row less one. With three
// signals, row 3 gives model_.rows[2], while rows 0 and 4 give no wire. ClickAction is still asked
// then, because header clicks have actions too.
void TKxWaveformPage::DrawGridWaveformMouseUp(int column, int row, int button, int modifiers, int x) {
  const bool list_row = row >= 1 && static_cast<std::size_t>(row) <= model_.rows.Count();
  const TKxWaveWire* wire = list_row ? &model_.rows[static_cast<std::size_t>(row - 1)] : nullptr;
  DoAction(ClickAction(column, row, button, wire), row, modifiers, x);
}

// The common end of clicks, keys, the wheel and the row menu. Only PlaceCursor uses `x`, and only
// PlaceCursor and ZoomRange use the modifiers, so callers without a mouse position can pass 0 for
// both.
void TKxWaveformPage::DoAction(TKxGridAction action, int row, int modifiers, int x) {
  using A = TKxGridAction;
  switch (action) {
    case A::None:
    case A::OpenRowMenu:  // the grid opens it, where the row is
      return;
    case A::ZoomIn:
      SpeedButtonZoomInClick();
      return;
    case A::ZoomOut:
      SpeedButtonZoomOutClick();
      return;
    case A::ZoomFull:
      SpeedButtonZoomFullClick();
      return;
    case A::Earlier:
    case A::Later:
      MoveByLine(action == A::Later);
      return;
    case A::PreviousChange:
    case A::NextChange:
      JumpToChange(action == A::NextChange);
      return;
    case A::Deselect:
      Deselect();
      return;
    case A::FindPrevious:
    case A::FindNext:
      FindAgain(action == A::FindNext);
      return;
    case A::PlaceCursor:
      PlaceCursorAt(row, x, modifiers);
      return;
    case A::ZoomRange:
      SpeedButtonZoomRangeMouseUp(modifiers);
      return;
    case A::ToggleTypeWidth:
    case A::ToggleAllTypeModes:
    case A::AskDefaultHeights:
    case A::CycleAllNameModes:
    case A::NextValueCursor:
    case A::CycleAllFormats:
    case A::SelectAll:
      DoHeaderAction(action);
      return;
    case A::CutRows:
      CutRows();
      return;
    case A::CopyRows:
      CopySelectedRows(model_.rows);
      return;
    case A::PasteRows:
      PasteRows();
      return;
    case A::DeleteRows:
      DeleteRows();
      return;
    case A::FindValue:
      AskFind(row);
      return;
    case A::Undo:
      Undo();
      return;
    case A::Redo:
      Redo();
      return;
    case A::AddMarker:
    case A::MarkerList:
    case A::NextMarker:
    case A::PreviousMarker:
      MarkerCommand(action);
      return;
    case A::ToggleGroup:
    case A::GroupRows:
    case A::RenameGroup:
    case A::Ungroup:
    case A::AddComment:
    case A::AddBlank:
    case A::EditComment:
      GroupAction(action, row);
      return;
    // Whatever has no case above is taken as an action on one row. A new action for the whole page
    // or a column needs its own case here, or DoRowAction will drop it.
    default:
      DoRowAction(action, row);
      return;
  }
}

// The actions on every row or on a whole column.
void TKxWaveformPage::DoHeaderAction(TKxGridAction action) {
  using A = TKxGridAction;
  std::vector<TKxWaveWire>& rows = model_.rows.Rows();
  switch (action) {
    case A::ToggleTypeWidth:
      ToggleTypeWidth();
      break;
    case A::ToggleAllTypeModes:
      for (TKxWaveWire& row : rows) ToggleTypeMode(row);
      grid_->RepaintColumn(kColType);
      break;
    case A::AskDefaultHeights:
      AskDefaultHeights();
      break;
    case A::CycleAllNameModes:
      for (TKxWaveWire& row : rows) CycleNameMode(row);
      grid_->RepaintColumn(kColSignal);
      break;
    case A::NextValueCursor:
      model_.cursors.NextValueCursor();
      grid_->RepaintColumn(kColValue);
      break;
    case A::CycleAllFormats:
      for (TKxWaveWire& row : rows) {
        // Array rows keep their format, and the cursor texts are made again only for rows whose
        // format really changed.
        if (!row.IsArray() && CycleFormat(row))
          model_.rows.UpdateCursorTexts(model_.Host(), row, model_.cursors);
      }
      // Done once after the loop, when all rows have their new format, and before the two columns
      // that show the result are painted.
      model_.UpdateNumberRanges();
      grid_->RepaintColumn(kColValue);
      grid_->RepaintColumn(kColWave);
      break;
    case A::SelectAll:
      SelectAllRows(model_.rows, true);
      grid_->RepaintColumn(kColSignal);
      break;
    default:
      break;
  }
  Checkpoint();
}

// The actions on the row at grid row `row`.
void TKxWaveformPage::DoRowAction(TKxGridAction action, int row) {
  // Keeps out the header and rows past the end. Without the first test, row 0 would become list
  // position -1, which as an unsigned index is a huge number.
  if (row < 1 || static_cast<std::size_t>(row) > model_.rows.Count()) return;
  const std::size_t index = static_cast<std::size_t>(row - 1);
  TKxWaveWire& wire = model_.rows[index];
  TKxViewerHost& host = model_.Host();
  using A = TKxGridAction;
  switch (action) {
    case A::ToggleTypeMode:
      ToggleTypeMode(wire);
      grid_->PaintCell(kColType, row);
      break;
    case A::CycleNameMode:
      CycleNameMode(wire);
      grid_->PaintCell(kColSignal, row);
      break;
    case A::CycleFormat:
      if (!wire.IsArray() && CycleFormat(wire)) RowCellsChanged(row);
      break;
    case A::AskArrayRanges:
      if (AskArrayRanges(*asker_, host, wire)) grid_->RepaintGrid();
      break;
    case A::AskBitRows:
      // This question works on the row list itself, so the grid is laid out again before it is
      // painted. The other cases change only how existing rows look and need no layout.
      if (AskBitRows(*asker_, host, model_.rows, index, model_.cursors)) {
        grid_->LayoutGrid();
        grid_->RepaintGrid();
      }
      break;
    case A::AskDigits:
      if (AskDigits(*asker_, wire)) RowCellsChanged(row);
      break;
    default:
      break;
  }
  Checkpoint();
}

// Does no range check of its own: `row` must be a grid row from 1 to the row count. The number
// ranges and cursor texts are brought up to date first, since the two cells painted afterwards
// show them.
void TKxWaveformPage::RowCellsChanged(int row) {
  model_.UpdateNumberRanges();
  model_.rows.UpdateCursorTexts(model_.Host(), model_.rows[static_cast<std::size_t>(row - 1)],
                                model_.cursors);
  grid_->PaintCell(kColValue, row);
  grid_->PaintCell(kColWave, row);
  Checkpoint();
}

void TKxWaveformPage::ToggleTypeWidth() {
  TKxGridGeometry& grid = model_.grid;
  // The wide width is the longest type text in the grid's current font plus the narrow width. If
  // the text took 100 pixels and the narrow column 20, the wide one would be 120.
  const int wide = QFontMetrics(grid_->font()).horizontalAdvance(kWidestType) + kTypeColumnNarrow;
  // Only a column at exactly the narrow width is widened; from any other width it goes back to
  // narrow.
  grid.SetWidth(kColType, grid.Width(kColType) == kTypeColumnNarrow ? wide : kTypeColumnNarrow);
  grid_->LayoutGrid();
  grid_->RepaintGrid();
}

void TKxWaveformPage::AskDefaultHeights() {
  if (!asker_->Confirm("Set all signal rows to default height?")) return;
  // The default is set to the value it already has, so the call counts on the setter acting on the
  // rows even then. A shortcut in the setter for an equal value would leave the confirmed question
  // without effect.
  model_.grid.SetDefaultRowHeight(model_.grid.DefaultRowHeight());
  grid_->LayoutGrid();
  grid_->RepaintGrid();
}

// ---------------------------------------------------------------------------
// The row menu

void TKxWaveformPage::ShowRowMenu(int row, const QPoint& global) {
  if (row < 1 || static_cast<std::size_t>(row) > model_.rows.Count()) return;
  TKxWaveWire& wire = model_.rows[static_cast<std::size_t>(row - 1)];
  // What works on selected rows works on this one when it is not among them.
  if (!wire.selected) {
    // A click on a row that is already selected skips this, so the menu then works on the whole
    // selection.
    SelectAllRows(model_.rows, false);
    wire.selected = true;
    grid_->RepaintColumn(kColSignal);
  }
  QMenu menu(this);
  menu.setObjectName("PopupMenuWaveRow");
  // Each action carries its item's place in `items`.
  std::vector<TKxMenuItem> items;
  AddMenuItems(menu, RowMenu(wire, !model_.rows.Clipboard().empty()), items);
  // A paste from the menu goes in above the row it was opened on.
  model_.grid.Selection() = {kColSignal, row, kColSignal, row};
  if (menu_shown) menu_shown(menu);
  QAction* chosen = menu.exec(global);
  // The menu was closed without a choice. The selection set above stays as it is.
  if (!chosen) return;
  const std::size_t index = chosen->data().toULongLong();
  // The menu runs its own event loop while open, so the rows may have changed since. That is why
  // the row number is handed on, not `wire`, and DoMenuItem checks it again.
  if (index < items.size()) DoMenuItem(items[index], row);
}

// Calls itself for submenus with the same `items`, so the numbers are unique over the whole menu.
// An entry, a submenu of two and another entry get 0, then 1 and 2, then 3. Separators and submenu
// titles get no number.
void TKxWaveformPage::AddMenuItems(QMenu& menu, const std::vector<TKxMenuItem>& list,
                                   std::vector<TKxMenuItem>& items) {
  // Local to one call, so checkable entries of a submenu never share a group with those of its
  // parent. A QActionGroup lets only one of its entries be checked at a time.
  QActionGroup* group = nullptr;
  for (const TKxMenuItem& item : list) {
    if (!item.submenu.empty()) {
      QMenu* sub = menu.addMenu(QString::fromStdString(item.text));
      sub->setEnabled(item.enabled);
      AddMenuItems(*sub, item.submenu, items);
      continue;
    }
    if (item.action == TKxGridAction::None) {
      if (item.text.empty()) {
        menu.addSeparator();
        group = nullptr;  // the choices after it are a group of their own
      } else {
        // A text without an action or a submenu's content is shown as a greyed submenu title that
        // can't be opened.
        menu.addMenu(QString::fromStdString(item.text))->setEnabled(false);
      }
      continue;
    }
    // Qt shows what follows a tab in the shortcut column. It is only text here and sets up no key.
    const std::string text = item.hint.empty() ? item.text : item.text + "\t" + item.hint;
    QAction* entry = menu.addAction(QString::fromStdString(text));
    entry->setEnabled(item.enabled);
    if (item.checkable) {
      if (!group) group = new QActionGroup(&menu);
      entry->setCheckable(true);
      entry->setChecked(item.checked);
      group->addAction(entry);
    }
    // The number is the list's size before the item is added, which is the place it then takes;
    // these two lines must stay in this order. The item is copied because the choice is carried
    // out after the list given here may be gone.
    entry->setData(static_cast<qulonglong>(items.size()));
    items.push_back(item);
  }
}

// The Apply functions change the rows and return the list positions they changed, which
// RowsFormatChanged then shows. Items that are not about a row's look go on to DoAction.
void TKxWaveformPage::DoMenuItem(const TKxMenuItem& item, int row) {
  if (row < 1 || static_cast<std::size_t>(row) > model_.rows.Count()) return;
  const TKxWaveWire& wire = model_.rows[static_cast<std::size_t>(row - 1)];
  int format = item.value;
  switch (item.action) {
    case TKxGridAction::AskFixedPoint:
      // The answer replaces `format`, and the next case applies it like a format picked directly.
      // A declined question changes nothing.
      if (!AskFixedPointFormat(*asker_, wire, format)) return;
      [[fallthrough]];
    case TKxGridAction::SetFormat:
      RowsFormatChanged(ApplyFormat(model_.rows, wire, format));
      return;
    case TKxGridAction::SetAnalog:
      RowsFormatChanged(ApplyAnalog(model_.rows, wire, item.value));
      return;
    case TKxGridAction::SetAnalogScale:
      RowsFormatChanged(ApplyAnalogScale(model_.rows, wire, item.value != 0));
      return;
    case TKxGridAction::AskTranslateFile: {
      std::shared_ptr<const TKxValueNames> names;
      if (AskTranslateFile(*asker_, translate_path_, names)) RowsFormatChanged(ApplyNames(model_.rows, wire, names));
      return;
    }
    case TKxGridAction::ClearNames:
      RowsFormatChanged(ApplyNames(model_.rows, wire, nullptr));
      return;
    case TKxGridAction::AskColour: {
      // A negative colour means the row has none of its own, so the question starts from the
      // settings' strong colour.
      uint32_t colour = static_cast<uint32_t>(wire.colour >= 0 ? wire.colour : settings_.strong);
      if (!asker_->AskColour(colour)) return;
      // Only the low 24 bits are kept: 0xFF3366CC becomes 0x3366CC. With the top byte left in, the
      // signed value would be negative and read as no colour of its own.
      RowsFormatChanged(ApplyColour(model_.rows, wire, static_cast<int32_t>(colour & 0xFFFFFF)));
      return;
    }
    case TKxGridAction::SetColour:
      RowsFormatChanged(ApplyColour(model_.rows, wire, item.value));
      return;
    default:
      DoAction(item.action, row, 0, 0);
      return;
  }
}

// The positions count from 0 and the grid rows from 1. All rows already have their new look when
// the loop starts, so the first row's checkpoint takes in the whole change.
void TKxWaveformPage::RowsFormatChanged(const std::vector<std::size_t>& changed) {
  for (const std::size_t i : changed) RowCellsChanged(static_cast<int>(i) + 1);
}

// ---------------------------------------------------------------------------
// Rows selected, deleted, cut and pasted

int TKxWaveformPage::ActionRow() const {
  // With list positions 2 and 5 selected the result is grid row 3. With nothing selected it is the
  // chosen cell's row, which may be no signal row, so users of the result must check it.
  const std::vector<std::size_t> chosen = SelectedRows(model_.rows);
  return chosen.empty() ? model_.grid.Selection().top : static_cast<int>(chosen.front()) + 1;
}

void TKxWaveformPage::Deselect() {
  StopSearch();
  SelectAllRows(model_.rows, false);
  model_.selection.Cancel();
  grid_->RepaintColumn(kColSignal);
}

void TKxWaveformPage::RowsChanged() {
  UpdateButtons();
  grid_->LayoutGrid();
  grid_->RepaintGrid();
  Checkpoint();
}

void TKxWaveformPage::DeleteRows() {
  // With nothing removed there is no repaint, no undo step and no call to the window.
  if (DeleteSelectedRows(model_.Host(), model_.rows) == 0) return;
  RowsChanged();
  if (rows_removed) rows_removed();
}

void TKxWaveformPage::CutRows() {
  if (CutSelectedRows(model_.rows) == 0) return;
  RowsChanged();
  if (rows_removed) rows_removed();
}

void TKxWaveformPage::PasteRows() {
  const std::size_t at = Kelvox::PastePosition(model_.grid.Selection(), model_.rows.Count());
  // The namespace has to be written out, since inside the class the plain name finds the member
  // without parameters. The position comes from the grid's selection, which ShowRowMenu sets to
  // the row it was opened on.
  if (Kelvox::PasteRows(model_.Host(), model_.rows, at, model_.cursors) == 0) return;
  RowsChanged();
  if (rows_added) rows_added();
}

// ---------------------------------------------------------------------------
// Next and previous change, and finding values

void TKxWaveformPage::JumpToChange(bool later) {
  bool view_moved = false;
  if (!model_.JumpToChange(later, view_moved)) return;
  // A moved view changes the visible range, so everything that follows it is updated through
  // RangeChanged; otherwise only the cursors need showing again.
  if (view_moved) {
    FillCursorChoosers();
    strip_->update();
    RangeChanged(false);
  } else {
    CursorsChanged();
  }
}

void TKxWaveformPage::AskFind(int row) {
  if (row < 1 || static_cast<std::size_t>(row) > model_.rows.Count()) return;
  const TKxWaveWire& wire = model_.rows[static_cast<std::size_t>(row - 1)];
  if (!CanFindValue(wire)) return;
  // Stopped before the question, so that no slice of the old search runs while the box is open. If
  // the question is declined, the old search stays stopped.
  StopSearch();
  const TKxValueQuery& last = model_.search.Query();
  TKxValueQuery query;
  if (!AskFindValue(*asker_, model_.Host(), wire, last.text, query)) return;
  model_.StartFind(std::move(query), true, true);
  RunSearch();
}

void TKxWaveformPage::FindAgain(bool later) {
  // With no query yet, the value is asked for first, and that new search goes to later times
  // whichever direction was wanted.
  if (!model_.search.HasQuery()) {
    AskFind(ActionRow());
    return;
  }
  StopSearch();
  model_.StartFind(model_.search.Query(), later, false);
  RunSearch();
}

void TKxWaveformPage::RunSearch() {
  grid_->viewport()->setCursor(Qt::BusyCursor);
  // The timer starts before the first slice, because that slice may finish the search and stop it.
  // The other way round, the timer would go on after the end. A short search is done without
  // waiting for a tick.
  search_timer_->start();
  SearchStep();
}

void TKxWaveformPage::SearchStep() {
  // A load or a run took the kernel: the search gives up.
  if (!isEnabled()) {
    StopSearch();
    return;
  }
  const TKxSearchState state = model_.search.Step(model_.Host());
  if (state == TKxSearchState::Running) return;
  // The timer must be off before the message, as an open box lets events through and another step
  // could run. The found time is read further down, after this call, which ends the model's search
  // only if it is still running.
  StopSearch();
  if (state == TKxSearchState::NotFound) {
    asker_->Tell("Value not found");
    return;
  }
  const bool view_moved = model_.MoveCursorInView(model_.MovingCursor(), Time(model_.search.FoundTime()));
  FillCursorChoosers();
  strip_->update();
  if (view_moved) {
    RangeChanged(false);
  } else {
    grid_->RepaintGrid();
  }
}

// Can be called with no search under way, and before the timer and the grid exist, as both
// pointers start out null.
void TKxWaveformPage::StopSearch() {
  if (search_timer_) search_timer_->stop();
  if (model_.search.Running()) model_.search.Stop();
  if (grid_) grid_->viewport()->unsetCursor();
}

}  // namespace Kelvox
