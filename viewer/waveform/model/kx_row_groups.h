// Groups and comment rows of the waveform page. A group is a header row
// whose members follow it one level deeper; closed, it keeps them as a
// view's rows (kx_view.h) and shows as one row, which moves, cuts and
// pastes as one. A comment row holds a text and no signal; an empty text
// is a blank row. What works on a selected group works on it whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Kelvox {

class TKxWaveformModel;
class TKxWaveRows;
struct TKxWaveWire;

// The list position after the last member of the (open) group whose header
// is at `header`; header + 1 for any other row.
std::size_t GroupEnd(const std::vector<TKxWaveWire>& rows, std::size_t header);
// The members of every selected group header become selected too.
void SelectWholeGroups(std::vector<TKxWaveWire>& rows);
// The depth a row put in at list position `position` takes: that of the
// row it goes above (0 at the end).
int DepthAt(const std::vector<TKxWaveWire>& rows, std::size_t position);
// Rows put in at a new place keep their nesting among themselves, their
// least deep at `depth`.
void RebaseDepths(std::vector<TKxWaveWire>& block, int depth);

// The selected rows (groups whole) go into a new open group named `name`
// where the first of them was; the header's list position, none when no
// row is selected.
std::optional<std::size_t> GroupSelectedRows(TKxWaveRows& rows, const std::string& name);
// The default name of the next group: "Group 1", "Group 2", ...
std::string NextGroupName(const TKxWaveRows& rows);
// Closes or opens the group whose header is at `header`; false for another
// row. Opening makes the kept rows again, naming what the dump no longer
// has in `messages`.
bool CloseGroup(TKxWaveformModel& model, std::size_t header);
bool OpenGroup(TKxWaveformModel& model, std::size_t header, std::vector<std::string>& messages);
bool ToggleGroup(TKxWaveformModel& model, std::size_t header, std::vector<std::string>& messages);
// The header goes (the group opened first); its members move up a level.
bool Ungroup(TKxWaveformModel& model, std::size_t header, std::vector<std::string>& messages);
// Names are indented this much a level; a group's triangle sits in the
// indent before its name.
inline constexpr int kGroupIndent = 12;
// The x offset in a name cell where a row's own text starts, and whether a
// click at offset x on a group's name cell hits its triangle.
int NameIndent(const TKxWaveWire& row);
bool OnGroupTriangle(const TKxWaveWire& row, int x);

// A comment (empty: a blank row) goes in above list position `position`.
void InsertComment(TKxWaveRows& rows, std::size_t position, const std::string& text);

}  // namespace Kelvox
