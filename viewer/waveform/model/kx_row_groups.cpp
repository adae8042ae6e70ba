/*
 * Keeps nested groups in a flat list, where depth and order alone tell what belongs to a header:
 * the deeper rows that directly follow it. GroupEnd finds that stretch, and selecting, closing and
 * ungrouping rely on it. Closing turns the members into view rows held by the header and erases
 * them from the list; opening makes rows of them again. List positions after the header therefore
 * shift with both.
 */
#include "viewer/waveform/model/kx_row_groups.h"

#include <algorithm>

#include "viewer/waveform/model/kx_view_apply.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

// With an open header first and depths 0, 1, 2, 1, 0 the end is 4: the nested row at depth 2
// counts as inside, and the second row at depth 0 stops the scan.
std::size_t GroupEnd(const std::vector<TKxWaveWire>& rows, std::size_t header) {
  if (header >= rows.size()) return rows.size();
  std::size_t end = header + 1;
  if (!rows[header].IsGroup() || rows[header].collapsed) return end;
  while (end < rows.size() && rows[end].depth > rows[header].depth) ++end;
  return end;
}

// Nested groups need no recursion, as their rows lie deeper than the outer header and so before
// its end.
void SelectWholeGroups(std::vector<TKxWaveWire>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].selected || !rows[i].IsGroup()) continue;
    for (std::size_t m = i + 1; m < GroupEnd(rows, i); ++m) rows[m].selected = true;
  }
}

int DepthAt(const std::vector<TKxWaveWire>& rows, std::size_t position) {
  return position < rows.size() ? rows[position].depth : 0;
}

// Depths 2, 3, 2 brought to depth 1 become 1, 2, 1. The least is searched for because the first
// row may lie deeper than a later one.
void RebaseDepths(std::vector<TKxWaveWire>& block, int depth) {
  if (block.empty()) return;
  int least = block.front().depth;
  for (const TKxWaveWire& row : block) least = std::min(least, row.depth);
  for (TKxWaveWire& row : block) row.depth = row.depth - least + depth;
}

// The lowest free number is taken: beside "Group 1" and "Group 3" the next is "Group 2".
std::string NextGroupName(const TKxWaveRows& rows) {
  for (int n = 1;; ++n) {
    const std::string name = "Group " + std::to_string(n);
    bool taken = false;
    for (const TKxWaveWire& row : rows.Rows()) taken |= row.IsGroup() && row.nameText == name;
    if (!taken) return name;
  }
}

// Scattered rows are drawn together: from A, B, C, D with B and D selected the list becomes A,
// header, B, D, C, and the result is 1. Header and members end up selected.
std::optional<std::size_t> GroupSelectedRows(TKxWaveRows& rows, const std::string& name) {
  std::vector<TKxWaveWire>& all = rows.Rows();
  SelectWholeGroups(all);
  const auto first = std::find_if(all.begin(), all.end(), [](const TKxWaveWire& r) { return r.selected; });
  if (first == all.end()) return std::nullopt;
  const std::size_t at = static_cast<std::size_t>(first - all.begin());
  const int depth = all[at].depth;
  std::vector<TKxWaveWire> chosen, rest;
  std::size_t before = 0;  // unselected rows ahead of the group's place
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].selected) {
      chosen.push_back(std::move(all[i]));
    } else {
      if (i < at) ++before;
      rest.push_back(std::move(all[i]));
    }
  }
  RebaseDepths(chosen, depth + 1);
  TKxWaveWire header = GroupRow(name, depth);
  header.selected = true;
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(before), std::move(header));
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(before) + 1, std::make_move_iterator(chosen.begin()),
              std::make_move_iterator(chosen.end()));
  all = std::move(rest);
  return before;
}

bool CloseGroup(TKxWaveformModel& model, std::size_t header) {
  std::vector<TKxWaveWire>& rows = model.rows.Rows();
  if (header >= rows.size() || !rows[header].IsGroup() || rows[header].collapsed) return false;
  // The end is measured and the members are saved while the group is still open: once `collapsed`
  // is set, GroupEnd would give header + 1.
  const std::size_t end = GroupEnd(rows, header);
  std::vector<TKxViewRow> members = ViewRowsOf(model, header + 1, end);
  // Heights belong to the grid's rows, which the members give up.
  for (TKxViewRow& m : members) m.height = 0;
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(header) + 1, rows.begin() + static_cast<std::ptrdiff_t>(end));
  rows[header].members = std::move(members);
  rows[header].collapsed = true;
  return true;
}

bool OpenGroup(TKxWaveformModel& model, std::size_t header, std::vector<std::string>& messages) {
  std::vector<TKxWaveWire>& rows = model.rows.Rows();
  if (header >= rows.size() || !rows[header].IsGroup() || !rows[header].collapsed) return false;
  // The members move to a local first, since putting rows into the same list can relocate the
  // header that holds them.
  const std::vector<TKxViewRow> members = std::move(rows[header].members);
  rows[header].members.clear();
  rows[header].collapsed = false;
  InsertViewRows(model, header + 1, members, rows[header].depth + 1, messages);
  return true;
}

bool ToggleGroup(TKxWaveformModel& model, std::size_t header, std::vector<std::string>& messages) {
  const std::vector<TKxWaveWire>& rows = model.rows.Rows();
  if (header >= rows.size() || !rows[header].IsGroup()) return false;
  return rows[header].collapsed ? OpenGroup(model, header, messages) : CloseGroup(model, header);
}

bool Ungroup(TKxWaveformModel& model, std::size_t header, std::vector<std::string>& messages) {
  std::vector<TKxWaveWire>& rows = model.rows.Rows();
  if (header >= rows.size() || !rows[header].IsGroup()) return false;
  // The result is ignored, as an open group simply gives false. A closed one must open first, or
  // its kept members would go with the header.
  OpenGroup(model, header, messages);
  const std::size_t end = GroupEnd(rows, header);
  for (std::size_t m = header + 1; m < end; ++m) --rows[m].depth;
  // The header goes last, because `end` and the positions in the loop still count it.
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(header));
  return true;
}

int NameIndent(const TKxWaveWire& row) { return row.depth * kGroupIndent + (row.IsGroup() ? kGroupIndent : 0); }

// For a group at depth 1 the name starts at 24, so x from 12 to 25 hits: two pixels of the name
// count as well.
bool OnGroupTriangle(const TKxWaveWire& row, int x) {
  return row.IsGroup() && x >= row.depth * kGroupIndent && x < NameIndent(row) + 2;
}

void InsertComment(TKxWaveRows& rows, std::size_t position, const std::string& text) {
  std::vector<TKxWaveWire>& all = rows.Rows();
  position = std::min(position, all.size());
  // At the end of the list the depth is 0, so a comment put there stays outside an open group that
  // ends the list.
  all.insert(all.begin() + static_cast<std::ptrdiff_t>(position), CommentRow(text, DepthAt(all, position)));
}

}  // namespace Kelvox
