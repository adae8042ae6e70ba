// The waveform page's groups and comment rows: a group made of the
// selected rows (Ctrl+G or the row menu), opened and closed by its
// triangle, renamed and undone; comments and blank rows added and edited.
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_row_edits.h"
#include "viewer/waveform/model/kx_row_groups.h"
#include "viewer/waveform/model/kx_wave_prompts.h"

namespace Kelvox {

namespace {

// A text for a group's name or a comment; false when cancelled.
bool AskText(TKxAsker& asker, const std::string& caption, const std::string& prompt, std::string& text) {
  // The prompt opens with the caller's text, and the answer goes to a string of its own, so a
  // cancel leaves that text as it was.
  std::string answer;
  if (!asker.Ask({caption, prompt, text}, answer)) return false;
  text = answer;
  return true;
}

}  // namespace

void TKxWaveformPage::ToggleGroupAt(int row) {
  std::vector<std::string> messages;
  // Grid row 1 is list index 0, as the header takes row 0.
  if (!ToggleGroup(model_, static_cast<std::size_t>(row - 1), messages)) return;
  for (const std::string& m : messages) asker_->Tell(m);
  model_.rows.UpdateAllCursorTexts(model_.Host(), model_.cursors);
  RowsChanged();
}

void TKxWaveformPage::GroupAction(TKxGridAction action, int row) {
  using A = TKxGridAction;
  TKxWaveRows& rows = model_.rows;
  const bool on_row = row >= 1 && static_cast<std::size_t>(row) <= rows.Count();
  // With five rows, row 3 becomes index 2, while rows 0 and 6 both become 5, one past the end: a
  // place to insert at, but not a row to read.
  const std::size_t index = on_row ? static_cast<std::size_t>(row - 1) : rows.Count();
  std::string text;
  std::vector<std::string> messages;
  switch (action) {
    case A::ToggleGroup:
      ToggleGroupAt(row);
      // ToggleGroupAt has called RowsChanged itself, so this skips the shared ending below.
      return;
    case A::GroupRows:
      // With nothing selected, the row the command came from becomes the selection; off the rows
      // as well, there is nothing to group.
      if (SelectedRows(rows).empty() && on_row) rows[index].selected = true;
      if (SelectedRows(rows).empty()) return;
      text = NextGroupName(rows);
      if (!AskText(*asker_, "Group Rows", "Name of the group", text)) return;
      GroupSelectedRows(rows, text);
      break;
    case A::RenameGroup:
      // on_row is tested first because index is past the last row without it.
      if (!on_row || !rows[index].IsGroup()) return;
      text = rows[index].nameText;
      if (!AskText(*asker_, "Rename Group", "Name of the group", text)) return;
      rows[index].nameText = text;
      break;
    case A::Ungroup:
      if (!on_row || !Ungroup(model_, index, messages)) return;
      for (const std::string& m : messages) asker_->Tell(m);
      model_.rows.UpdateAllCursorTexts(model_.Host(), model_.cursors);
      break;
    case A::AddComment:
      if (!AskText(*asker_, "Add Comment", "Text of the comment", text)) return;
      InsertComment(rows, index, text);
      break;
    case A::AddBlank:
      InsertComment(rows, index, std::string());
      break;
    case A::EditComment:
      if (!on_row || !rows[index].IsComment()) return;
      text = rows[index].nameText;
      if (!AskText(*asker_, "Edit Comment", "Text of the comment", text)) return;
      rows[index].nameText = text;
      break;
    default:
      return;
  }
  // Only the cases that break arrive here; a cancelled prompt or an unfit row has returned.
  // rows_added is optional.
  RowsChanged();
  if (rows_added) rows_added();
}

}  // namespace Kelvox
