// TKxSignalList: the signals of the module chosen on the hierarchy page,
// sorted by name, narrowed by the port-direction filters and a name
// filter, and laid out column by column in a grid of R visible rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "viewer/model/kx_viewer_host.h"

namespace Kelvox {

// Filter bits (and port classes).
inline constexpr unsigned kFilterInputs = 1;
inline constexpr unsigned kFilterOutputs = 2;
inline constexpr unsigned kFilterInouts = 4;
inline constexpr unsigned kFilterInternal = 8;
inline constexpr unsigned kFilterAll = 15;

struct TKxSignal {
  TKxVar* variable = nullptr;
  std::string name;
  unsigned port_class = kFilterInternal;
  std::string details;  // range and kind: "[7:0] reg", "wire", "integer"
};

// A signal's details from its name, its name with the range as the kernel
// writes it ("data[7:0]") and its kind ("reg").
std::string SignalDetails(const std::string& name, const std::string& name_with_range, const std::string& kind);
// The grid's column widths: the columns that hold signals at their own
// widths, then empty columns of `empty_width` while they fit, and what is
// left spread over all of them, so the columns end at the page's edge.
// Columns wider together than the page stay as they are (it scrolls).
std::vector<int> FillPageColumns(std::vector<int> widths, int empty_width, int available);
// What the grid shows of a signal: "data [7:0] reg".
std::string SignalCellText(const TKxSignal& signal);

// The port class from a variable's class word (bits 20 to 23).
unsigned PortClassOf(int class_word);

// Case-insensitive: contains `pattern`, or matches it whole when it holds
// a `*` or `?` wildcard. An empty pattern matches everything.
bool NameFilterMatches(std::string_view pattern, std::string_view name);

class TKxSignalList {
 public:
  // The module's variables, sorted by name (NameLess: numbers in names by
  // value, upper case before lower case); the filters become "all".
  void SetModule(TKxViewerHost& host, TKxModule* module);
  void Clear();

  unsigned Filter() const { return filter_; }
  // "All Signals": every direction again.
  void ShowAll();
  // Toggles one direction bit; from "all" this clears that bit alone.
  void Toggle(unsigned bit);
  void SetNameFilter(const std::string& pattern);
  const std::string& NameFilter() const { return name_filter_; }
  // Whether a filter label is shown in the highlight colour: with every
  // direction on all five are; otherwise each label whose bit is set.
  bool LabelHighlighted(unsigned bit_or_all) const;

  std::size_t ModuleSignalCount() const { return signals_.size(); }
  std::size_t ShownCount() const { return shown_.size(); }
  const TKxSignal& Shown(std::size_t i) const { return signals_[shown_[i]]; }

  // Grid of `rows` fully visible rows (at least 1): enough columns for the
  // shown signals, at least `min_columns`.
  int Columns(int rows, int min_columns) const;
  // The shown signal in a cell, or -1 for an empty cell (" ").
  int CellIndex(int row, int column, int rows) const;
  // The signals of a selected block in column order, top to bottom within
  // each column; rows past the last fully visible one are left out.
  std::vector<TKxVar*> Selection(int left, int right, int top, int bottom, int rows) const;

 private:
  void Refilter();

  std::vector<TKxSignal> signals_;
  std::vector<std::size_t> shown_;
  unsigned filter_ = kFilterAll;
  std::string name_filter_;
};

}  // namespace Kelvox
