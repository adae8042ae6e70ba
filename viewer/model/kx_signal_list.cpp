/*
 * Reads a module's variables from the host, sorts them and narrows them to what the signal grid
 * shows. signals_ holds the sorted signals and shown_ the indices of those that pass both filters,
 * so a change to either filter or to signals_ must be followed by Refilter. Columns, CellIndex and
 * Selection work on shown_ alone, and must be given the same row count to agree on where a signal
 * lies.
 */
#include "viewer/model/kx_signal_list.h"

#include <algorithm>
#include <cctype>

#include "kernel/design/kx_var.h"
#include "viewer/model/kx_name_order.h"

namespace Kelvox {

namespace {

// The kernel's name texts: the own name (with the range when asked), the
// kind's name.
constexpr int kNameWithRangeCode = 128;
constexpr int kKindNameCode = 0x7E00;

}  // namespace

unsigned PortClassOf(int class_word) {
  // The cast keeps a class word with its top bit set from shifting as a negative number. A word of
  // 0x500000 gives 5, an input.
  switch ((static_cast<unsigned>(class_word) >> 20) & 0xF) {
    case 5:
    case 9:
      return kFilterInputs;
    case 6:
    case 10:
      return kFilterOutputs;
    case 7:
    case 11:
      return kFilterInouts;
    default:
      return kFilterInternal;
  }
}

std::string SignalDetails(const std::string& name, const std::string& name_with_range, const std::string& kind) {
  std::string range;
  if (name_with_range.size() > name.size() && name_with_range.compare(0, name.size(), name) == 0) {
    range = name_with_range.substr(name.size());
    // If nothing but blanks follows the name, the search finds no position and the erase empties
    // the range.
    range.erase(0, range.find_first_not_of(' '));
  }
  // The kernel writes a range as "(7,0)"; a Verilog user reads "[7:0]".
  const std::size_t comma = range.find(',');
  if (range.size() > 2 && range.front() == '(' && range.back() == ')' && comma != std::string::npos) {
    // For "(7,0)" the comma is at 2, so one byte is taken on each side of it, giving "[7:0]". A
    // range without a comma is left as it came.
    range = "[" + range.substr(1, comma - 1) + ":" + range.substr(comma + 1, range.size() - comma - 2) + "]";
  }
  if (range.empty()) return kind;
  return kind.empty() ? range : range + " " + kind;
}

std::vector<int> FillPageColumns(std::vector<int> widths, int empty_width, int available) {
  long long used = 0;
  for (int w : widths) used += w;
  if (used >= available) return widths;
  // A width of zero or less would never fill the page, and the loop would not end.
  if (empty_width > 0) {
    while (used + empty_width <= available) {
      widths.push_back(empty_width);
      used += empty_width;
    }
  }
  // With no column at all the division below would be by zero; the one added here takes the full
  // width.
  if (widths.empty()) widths.push_back(0);
  const long long n = static_cast<long long>(widths.size());
  const long long room = available - used;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // The remainder goes one pixel each to the first columns. Widths 50, 50 with empty_width 40
    // and 202 available become 50, 50, 40, 40; the 22 left over make them 56, 56, 45, 45.
    widths[i] += static_cast<int>(room / n + (static_cast<long long>(i) < room % n ? 1 : 0));
  }
  return widths;
}

std::string SignalCellText(const TKxSignal& signal) {
  return signal.details.empty() ? signal.name : signal.name + " " + signal.details;
}

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Glob match of the whole name, iterative with one backtrack point, so a
// pattern of many stars costs no more than linear passes.
bool Glob(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      // On a mismatch the last star takes in one more byte and matching resumes after it. For
      // "*ab" against "aab", the first try fails at the second a, and the next one starts there
      // and succeeds.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool Contains(std::string_view pattern, std::string_view name) {
  auto it = std::search(name.begin(), name.end(), pattern.begin(), pattern.end(),
                        [](char a, char b) { return Lower(a) == Lower(b); });
  return it != name.end();
}

}  // namespace

bool NameFilterMatches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return true;
  // A wildcard switches from finding to whole-name matching: "clk" matches "sys_clk2", but "clk*"
  // does not.
  if (pattern.find_first_of("*?") != std::string_view::npos) return Glob(pattern, name);
  return Contains(pattern, name);
}

void TKxSignalList::Clear() {
  signals_.clear();
  shown_.clear();
  filter_ = kFilterAll;
}

void TKxSignalList::SetModule(TKxViewerHost& host, TKxModule* module) {
  signals_.clear();
  for (TKxVar* v = host.FirstVariable(module); v; v = host.NextVariable(v)) {
    TKxSignal signal{v, host.VarName(v), PortClassOf(host.VarValue(v, static_cast<int>(kVarClassWord))), {}};
    std::string with_range, kind;
    host.VarText(v, kNameWithRangeCode, 1, with_range);
    host.VarText(v, kKindNameCode, 0, kind);
    signal.details = SignalDetails(signal.name, with_range, kind);
    signals_.push_back(std::move(signal));
  }
  std::stable_sort(signals_.begin(), signals_.end(),
                   [](const TKxSignal& a, const TKxSignal& b) { return NameLess(a.name, b.name); });
  // The direction filter is reset, but the name filter stays in force for the new module. Refilter
  // has to come after the sort, since shown_ holds positions in signals_.
  filter_ = kFilterAll;
  Refilter();
}

void TKxSignalList::ShowAll() {
  filter_ = kFilterAll;
  Refilter();
}

void TKxSignalList::Toggle(unsigned bit) {
  // From 15, toggling inputs leaves 14. With every bit cleared nothing is shown.
  filter_ ^= bit;
  Refilter();
}

void TKxSignalList::SetNameFilter(const std::string& pattern) {
  name_filter_ = pattern;
  Refilter();
}

bool TKxSignalList::LabelHighlighted(unsigned bit_or_all) const {
  if (filter_ == kFilterAll) return true;
  // Without this test the "all" label would light up as soon as one direction was on.
  if (bit_or_all == kFilterAll) return false;
  return (filter_ & bit_or_all) != 0;
}

void TKxSignalList::Refilter() {
  shown_.clear();
  for (std::size_t i = 0; i < signals_.size(); ++i) {
    if ((filter_ & signals_[i].port_class) && NameFilterMatches(name_filter_, signals_[i].name)) {
      shown_.push_back(i);
    }
  }
}

int TKxSignalList::Columns(int rows, int min_columns) const {
  rows = std::max(rows, 1);
  // Ten signals in five rows give 3 columns, the last one empty; no signals still give 1.
  return std::max(min_columns, static_cast<int>(shown_.size() / static_cast<std::size_t>(rows)) + 1);
}

int TKxSignalList::CellIndex(int row, int column, int rows) const {
  rows = std::max(rows, 1);
  if (row < 0 || row >= rows || column < 0) return -1;
  // Cells count down each column first: with 5 rows, row 3 of column 2 is index 13.
  const std::size_t index = static_cast<std::size_t>(column) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(row);
  return index < shown_.size() ? static_cast<int>(index) : -1;
}

std::vector<TKxVar*> TKxSignalList::Selection(int left, int right, int top, int bottom, int rows) const {
  std::vector<TKxVar*> chosen;
  rows = std::max(rows, 1);
  const int last_row = std::min(bottom, rows - 1);
  for (int column = std::max(left, 0); column <= right; ++column) {
    for (int row = std::max(top, 0); row <= last_row; ++row) {
      const int index = CellIndex(row, column, rows);
      // Indices only grow along this walk, so after the first empty cell no later one can hold a
      // signal. This also ends the loop early when `right` lies far past the last column.
      if (index < 0) return chosen;
      chosen.push_back(Shown(static_cast<std::size_t>(index)).variable);
    }
  }
  return chosen;
}

}  // namespace Kelvox
