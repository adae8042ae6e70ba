/*
 * Turns the text of a GTKWave save file into a TKxViewRead and a TKxView back into such text.
 * Reading feeds lines to a parser that keeps the current flags, colour and open groups and adds
 * rows as trace lines come. Times, window sizes and marker names are only collected; Finish()
 * joins them after the last line, so their order does not matter. Writing walks the rows once and
 * inverts the reader's rules for zoom, bit positions and flags, so both directions must be changed
 * together.
 */
#include "viewer/model/kx_gtkw_file.h"

#include "kernel/text/kx_value_format.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "viewer/waveform/model/kx_row_formats.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

namespace {

// GTKWave's window as its files describe it: the waveform area is the
// window less the signal and hierarchy panes and a frame, and a zoom of z
// shows 2^-z / 200 time units a pixel there (measured on GTKWave 3.3).
constexpr double kPixelsPerZoomUnit = 200.0;
// Both directions subtract this frame: a written file has 1000 - 150 - 35 = 815 waveform pixels,
// and Range() gets the same 815 from its size lines.
constexpr int kWindowFrame = 35;
constexpr int kWrittenWidth = 1000, kWrittenHeight = 600, kWrittenSignalsWidth = 150;
constexpr int kNamedMarkers = 26;

struct TKxFlagName {
  uint64_t flag;
  const char* what;
};
// The flags a view has no place for, and how a message names them.
constexpr TKxFlagName kUnshownFlags[] = {
    {kGtkwInvert, "inverted values"},
    {kGtkwReverse, "reversed bits"},
    {kGtkwExclude, "excluded rows"},
    {kGtkwFileFilter, "translate filter files"},
    {kGtkwProcessFilter, "translate filter processes"},
    {kGtkwTransactionFilter, "transaction filters"},
    {kGtkwAnalogBlankStretch, "analog blank stretch"},
    {kGtkwAnalogFullscale, "analog full scale"},
    {kGtkwZeroFill, "zero fill"},
    {kGtkwOneFill, "one fill"},
    {kGtkwBinToGray, "binary to Gray code"},
    {kGtkwGrayToBin, "Gray code to binary"},
    {kGtkwRealToBits, "reals as bits"},
    {kGtkwPopulationCount, "population counts"},
    {kGtkwFixedPointShift, "fixed point"},
};

// GTKWave's trace colours by their number in "[color] N".
constexpr int32_t kGtkwColours[] = {0, 0x0000FF, 0x00A5FF, 0x00FFFF, 0x00FF00, 0xFF0000, 0x82004B, 0xEE82EE};

// The sections that say nothing a view keeps, read without a word.
const std::set<std::string, std::less<>> kQuietSections = {
    "[*]", "[dumpfile_mtime]", "[dumpfile_size]", "[savefile]", "[pos]", "[sst_vpaned_height]", "[pattern_trace]",
    "[sst_width]", "[signals_width]", "[sst_expanded]", "[size]", "[timestart]", "[markername]", "[dumpfile]",
    "[treeopen]", "[color]", "[optimize_vcd]", "[hier_max_level]", "[ruler]", "[fontname_signals]",
    "[fontname_waves]", "[groupopen]",
};

// Gives a view into the caller's text. Cutting the carriage return lets files with CRLF line ends
// read the same.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Succeeds only when the whole trimmed text is one number: "12x" fails because the parse stops
// before the end. It may have stored 12 by then, so a caller must not use the value after a false.
// With base 16 a "0x" prefix fails too, as std::from_chars takes none.
template <typename T>
bool Number(std::string_view text, T& value, int base = 10) {
  text = Trim(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Chosen over the template for doubles. std::from_chars also accepts "inf" and "nan" here, so
// Zoom() tests for a finite value itself.
bool Number(std::string_view text, double& value) {
  text = Trim(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// A value in double quotes, or the rest of the line.
std::string Unquoted(std::string_view text) {
  text = Trim(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

// A trace's name: "(N)" for one bit counted from the left, the name, and
// a range "[a:b]" or a bit "[a]" at its end.
struct TKxTraceName {
  std::string text;  // as the file has it
  std::string base;  // without the range
  int position = -1;
  std::optional<std::pair<int, int>> range;
};

// "(2)top.data[7:0]" gives position 2, base "top.data" and range 7, 0; "top.data[3]" gives the
// range 3, 3. What does not fit these forms stays in the base.
TKxTraceName ParseTraceName(std::string_view text) {
  TKxTraceName name;
  name.text = std::string(text);
  if (text.size() > 2 && text.front() == '(') {
    const std::size_t close = text.find(')');
    int position = -1;
    if (close != std::string_view::npos && Number(text.substr(1, close - 1), position) && position >= 0) {
      name.position = position;
      text.remove_prefix(close + 1);
    }
  }
  name.base = std::string(text);
  // The last bracket counts, so "top.mem[3][7:0]" keeps "top.mem[3]" as its base. A bracket at the
  // very start is no range, since no name would be left before it.
  const std::size_t open = text.rfind('[');
  if (!text.empty() && text.back() == ']' && open != std::string_view::npos && open > 0) {
    const std::string_view inside = text.substr(open + 1, text.size() - open - 2);
    const std::size_t colon = inside.find(':');
    int a = 0, b = 0;
    const bool ok = colon == std::string_view::npos ? Number(inside, a) && (b = a, true)
                                                    : Number(inside.substr(0, colon), a) && Number(inside.substr(colon + 1), b);
    if (ok) {
      name.range = std::make_pair(a, b);
      name.base = std::string(text.substr(0, open));
    }
  }
  return name;
}

// Call Line() for each line in file order, since flags, colour and groups act on the traces after
// them, then Finish() once. The read and the names are held by reference and pointer and must
// outlive the parser.
class TKxGtkwaveParser {
 public:
  TKxGtkwaveParser(TKxViewRead& read, const TKxGtkwaveNames* names) : read_(read), view_(read.view), names_(names) {}

  void Line(std::string_view line) {
    line = Trim(line);
    if (line.empty()) return;
    switch (line.front()) {
      case '[': return Section(line);
      case '*': return Zoom(line.substr(1));
      case '@': return Flags(line.substr(1));
      case '-': return Blank(line.substr(1));
      case '#': return Concatenation(line);
      case '^': return Filter(line);
      default: return Trace(line);
    }
  }

  // Groups the file left open are closed here, innermost first. A vector entry put no begin row
  // into the view and so gets no end row.
  void Finish() {
    while (!groups_.empty()) {
      if (!groups_.back().vector) AddRow(Kind(TKxViewRowKind::kGroupEnd, {}));
      groups_.pop_back();
    }
    for (const TKxFlagName& f : kUnshownFlags) {
      const auto it = unshown_.find(f.flag);
      if (it != unshown_.end())
        read_.messages.push_back(std::string("GTKWave's ") + f.what + " not shown (" +
                                 std::to_string(it->second) + " row(s))");
    }
    Range();
    Markers();
  }

 private:
  static TKxViewRow Kind(TKxViewRowKind kind, std::string name) {
    TKxViewRow row;
    row.kind = kind;
    row.name = std::move(name);
    return row;
  }

  bool Hidden() const {
    for (const Group& g : groups_) {
      if (g.hide) return true;
    }
    return false;
  }

  void AddRow(TKxViewRow row) {
    if (view_.rows.size() >= kViewRowLimit) return;
    view_.rows.push_back(std::move(row));
  }

  void Once(const std::string& message) {
    if (said_.insert(message).second) read_.messages.push_back(message);
  }

  void Section(std::string_view line) {
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return Once("Skipped a GTKWave line: " + QuotedLine(line));
    const std::string_view section = line.substr(0, close + 1);
    const std::string_view value = Trim(line.substr(close + 1));
    int a = 0, b = 0;
    if (section == "[dumpfile]") {
      view_.dump = Unquoted(value);
    } else if (section == "[timestart]") {
      // Read into a local first, as a failed parse can still write to its target; start_ then
      // keeps its old value.
      uint64_t t = 0;
      if (Number(value, t)) start_ = t;
    } else if (section == "[size]") {
      const std::size_t space = value.find(' ');
      if (space != std::string_view::npos && Number(value.substr(0, space), a) && Number(value.substr(space + 1), b))
        width_ = a;
    } else if (section == "[signals_width]") {
      if (Number(value, a)) signals_width_ = a;
    } else if (section == "[sst_width]") {
      if (Number(value, a)) sst_width_ = a;
    } else if (section == "[sst_expanded]") {
      if (Number(value, a)) sst_expanded_ = a != 0;
    } else if (section == "[markername]") {
      // "[markername] Afirst": the letter, then the name.
      if (!value.empty() && value.front() >= 'A' && value.front() <= 'Z')
        marker_names_[value.front() - 'A'] = std::string(value.substr(1));
    } else if (section == "[treeopen]") {
      std::string scope(value);
      if (!scope.empty() && scope.back() == '.') scope.pop_back();
      if (!scope.empty()) view_.openScopes.push_back("Kelvox." + scope);
    } else if (section == "[color]") {
      if (Number(value, a) && a >= 0 && a < static_cast<int>(std::size(kGtkwColours))) {
        colour_ = a == 0 ? std::nullopt : std::optional<int32_t>(kGtkwColours[a]);
      } else {
        Once("GTKWave colour " + QuotedLine(value) + " not known: rows keep their colours");
      }
    } else if (!kQuietSections.count(section)) {
      Once("Skipped GTKWave's " + QuotedLine(section) + " lines");
    }
  }

  // "*-7.643856 120 -1 300" sets the zoom, the primary marker at 120 and B at 300; A stays unset.
  void Zoom(std::string_view line) {
    std::vector<std::string_view> words;
    while (!(line = Trim(line)).empty()) {
      const std::size_t space = line.find_first_of(" \t");
      words.push_back(line.substr(0, space));
      if (space == std::string_view::npos) break;
      line.remove_prefix(space);
    }
    double zoom = 0;
    // The bound of 200 keeps 2^-zoom finite in Range(). A bad zoom also drops the markers on its
    // line.
    if (words.empty() || !Number(words[0], zoom) || !std::isfinite(zoom) || std::fabs(zoom) > 200) {
      return Once("Skipped GTKWave's zoom line");
    }
    zoom_ = zoom;
    // Word 1 is the primary marker and words 2 to 27 are A to Z, so i - 2 stays within named_;
    // further words are ignored.
    for (std::size_t i = 1; i < words.size() && i <= kNamedMarkers + 1; ++i) {
      int64_t t = -1;
      if (!Number(words[i], t) || t < 0) continue;
      if (i == 1) {
        primary_ = static_cast<uint64_t>(t);
      } else {
        named_[i - 2] = static_cast<uint64_t>(t);
      }
    }
  }

  void Flags(std::string_view text) {
    uint64_t flags = 0;
    if (!Number(text, flags, 16)) return Once("Skipped GTKWave's flags " + QuotedLine(text));
    flags_ = flags;
  }

  void Filter(std::string_view line) {
    // The line is part of the message, so the same filter on many traces is reported once.
    const char* what = line.size() > 1 && line[1] == '>'   ? "translate filter processes"
                       : line.size() > 1 && line[1] == '<' ? "transaction filters"
                                                           : "translate filter files";
    Once(std::string("GTKWave's ") + what + " not used: " + QuotedLine(line));
  }

  // A "-" line: with the blank flag a comment, a blank row, or a group's
  // begin or end.
  void Blank(std::string_view text) {
    std::string name(Trim(text));
    // An end with no open group is ignored. One that closes an expanded vector only pops the
    // entry, as no begin row was added for it.
    if (flags_ & kGtkwGroupEnd) {
      if (groups_.empty()) return;
      const bool vector = groups_.back().vector;
      groups_.pop_back();
      if (!vector) AddRow(Kind(TKxViewRowKind::kGroupEnd, {}));
      return;
    }
    if (flags_ & kGtkwGroupBegin) {
      // A closed group stays in the view with its rows and is only collapsed. Inside a hidden
      // group the entry is still pushed, or its end line would pop the wrong one.
      const bool hide = Hidden();
      if (!hide) {
        TKxViewRow row = Kind(TKxViewRowKind::kGroupBegin, name);
        row.collapsed = (flags_ & kGtkwClosed) != 0;
        AddRow(std::move(row));
      }
      // A group hidden inside a closed vector adds no rows, not even its end.
      groups_.push_back({hide, hide});
      return;
    }
    if (Hidden()) return;
    AddRow(Kind(name.empty() ? TKxViewRowKind::kBlank : TKxViewRowKind::kComment, name));
  }

  // The rows of a signal, or of the part of it that a trace names.
  void Trace(std::string_view line) {
    // On a signal's own line this flag marks an expanded vector. Its row is added first; the lines
    // of its bits follow as plain rows, or are hidden if it was closed or collapsed.
    const bool begins = flags_ & kGtkwGroupBegin;
    if (!Hidden()) SignalRows(ParseTraceName(line));
    // An expanded vector: its bits follow up to a group end.
    if (begins) groups_.push_back({true, (flags_ & (kGtkwClosed | kGtkwCollapsed)) != 0 || Hidden()});
  }

  // "#{name} a b c": a group named after it that holds its parts, one row
  // each, as GTKWave nests them under it; the bits GTKWave lists after it
  // are those parts again. (No row here shows the parts' values side by
  // side, so the combined value itself is not shown.)
  void Concatenation(std::string_view line) {
    const bool begins = flags_ & kGtkwGroupBegin;
    bool shown = false;  // a group row for it, which has parts
    if (!Hidden()) {
      std::size_t close = line.find('}');
      const std::string_view name = close == std::string_view::npos ? line : line.substr(0, close + 1);
      Once("GTKWave's concatenation " + QuotedLine(name) + " shown as a group of its parts");
      TKxViewRow group = Kind(TKxViewRowKind::kGroupBegin, GroupName(name));
      group.collapsed = (flags_ & kGtkwClosed) != 0;
      const std::size_t at = view_.rows.size();
      AddRow(std::move(group));
      std::string_view rest = close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
      while (!(rest = Trim(rest)).empty()) {
        const std::size_t space = rest.find_first_of(" \t");
        // Parts are read under the flags of the concatenation's own line, so they share its radix.
        SignalRows(ParseTraceName(rest.substr(0, space)));
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space);
      }
      // None of its parts found: no empty group either.
      shown = view_.rows.size() > at + 1;
      if (!shown) view_.rows.resize(at);
    }
    // Expanded, its group ends at GTKWave's own group end, after the copies.
    if (begins) {
      // If the group row was added, vector is false and the later end line adds the matching end
      // row; if it was taken out, vector is true and none is added. The copies are hidden in both
      // cases.
      groups_.push_back({!shown, true});
    } else if (shown) {
      AddRow(Kind(TKxViewRowKind::kGroupEnd, {}));
    }
  }

  // "#{mycat}" is the group "mycat".
  static std::string GroupName(std::string_view name) {
    if (name.size() >= 3 && name.substr(0, 2) == "#{" && name.back() == '}') name = name.substr(2, name.size() - 3);
    name = Trim(name);
    return name.empty() ? std::string("concatenation") : std::string(name);
  }

  // Makes one row for the whole signal, one for a single bit, or one for each bit of a partial
  // range. Unknown names and bits outside the signal give a message and no row; without names
  // nothing is added or said.
  void SignalRows(const TKxTraceName& trace) {
    if (!names_ || !names_->find) return;
    if (trace.base.empty()) return Once("Can't find wire: " + QuotedLine(trace.text));
    std::optional<TKxGtkwaveSignal> signal = names_->find(trace.base);
    const TKxTraceName* named = &trace;
    TKxTraceName whole = trace;
    if (!signal && trace.range) {
      // An escaped name may end in brackets of its own.
      whole.base = trace.position >= 0 ? trace.text.substr(trace.text.find(')') + 1) : trace.text;
      // If "top.mem" is not found for "top.mem[3]", the full "top.mem[3]" is tried. The brackets
      // then belong to the name, so the range is dropped.
      whole.range.reset();
      signal = names_->find(whole.base);
      named = &whole;
    }
    if (!signal) return Once("Can't find wire: " + QuotedLine(trace.text));
    const TKxTraceName& t = *named;
    TKxViewRow row;
    row.name = signal->name;
    row.colour = colour_;
    Format(*signal, row);
    const int low = std::min(signal->msb, signal->lsb), high = std::max(signal->msb, signal->lsb);
    if (t.position >= 0) {
      // Positions count from the left end: with [7:0], position 2 is bit 7 - 2 = 5; with [0:7] it
      // is bit 0 + 2 = 2. A range after the name plays no part here.
      const int bit = signal->msb >= signal->lsb ? signal->msb - t.position : signal->msb + t.position;
      if (!signal->vector || bit < low || bit > high) return Once("Can't show " + QuotedLine(t.text) + ": no such bit");
      row.bit = bit;
      row.format.reset();
      return AddSignal(std::move(row));
    }
    // A range equal to the declared one names the whole signal, and a scalar's range is ignored;
    // both give one row that keeps its radix.
    if (!t.range || !signal->vector || (t.range->first == signal->msb && t.range->second == signal->lsb)) {
      return AddSignal(std::move(row));
    }
    // A part of a vector: its bits, in the order the range gives them.
    const auto [a, b] = *t.range;
    if (std::min(a, b) < low || std::max(a, b) > high) return Once("Can't show " + QuotedLine(t.text) + ": no such bits");
    const int step = a <= b ? 1 : -1;
    row.format.reset();
    // "[5:3]" adds bits 5, 4 and 3, "[3:5]" the reverse. The test comes after the row, so the last
    // bit is included and "[4:4]" gives one row.
    for (int bit = a;; bit += step) {
      row.bit = bit;
      AddSignal(row);
      if (bit == b) break;
    }
  }

  // Counts rows and not traces: a trace with inverted values that splits into 8 bits adds 8 to the
  // count Finish() reports.
  void AddSignal(TKxViewRow row) {
    for (const TKxFlagName& f : kUnshownFlags) {
      if (flags_ & f.flag) ++unshown_[f.flag];
    }
    AddRow(std::move(row));
  }

  // The first match wins in both chains: a trace flagged signed and decimal becomes signed. Analog
  // style is set before the return for reals, so they keep it. With no radix flag the format is
  // left as it was.
  void Format(const TKxGtkwaveSignal& signal, TKxViewRow& row) {
    if (flags_ & kGtkwAnalogInterpolated) {
      row.analog = TKxAnalogStyle::kInterpolated;
    } else if (flags_ & kGtkwAnalogStep) {
      row.analog = TKxAnalogStyle::kStep;
    }
    if (signal.real) return;  // a real's text has no radix
    if (flags_ & kGtkwAscii) {
      row.format = kFormatChars;
    } else if (flags_ & kGtkwHex) {
      row.format = kFormatHex;
    } else if (flags_ & kGtkwOctal) {
      row.format = kFormatOctal;
    } else if (flags_ & kGtkwSigned) {
      row.format = static_cast<int>(WithNumberKind(0x284, kNumberSigned));
    } else if (flags_ & kGtkwDecimal) {
      row.format = kFormatDecimal;
    } else if (flags_ & kGtkwBinary) {
      row.format = kFormatBinary;
    }
  }

  void Range() {
    // Without the names the precision, and so the unit of the file's times, is not known; neither
    // exponent nor range is set then.
    if (!names_) return;
    view_.timeExponent = GtkwaveTimeExponent(names_->precision);
    if (!zoom_) return;
    const int sst = sst_expanded_ ? sst_width_ : 0;
    const double pixels = std::max(100, width_ - signals_width_ - sst - kWindowFrame);
    // With the default sizes and zoom 0 this is 815 * 1 / 200 = 4.075 time units, rounded to 4
    // below.
    const long double span = pixels * std::pow(2.0L, -*zoom_) / kPixelsPerZoomUnit;
    const long double room = static_cast<long double>(std::numeric_limits<uint64_t>::max() - start_);
    const uint64_t width = span >= room ? std::numeric_limits<uint64_t>::max() - start_
                                        : std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(span)));
    // The width is 0 only when the start is already the largest uint64_t; the view then gets no
    // range.
    if (width > 0) view_.range = std::make_pair(start_, start_ + width);
  }

  void Markers() {
    if (primary_) {
      view_.cursors[0] = *primary_;
      view_.valueCursor = 0;
    }
    // Times and names meet here by letter, since [markername] lines may come before or after the
    // zoom line. A marker without a name takes its letter; a name without a time is dropped.
    for (int i = 0; i < kNamedMarkers; ++i) {
      if (!named_[i]) continue;
      const std::string& name = marker_names_[i];
      view_.markers.push_back({name.empty() ? std::string(1, static_cast<char>('A' + i)) : name, *named_[i]});
    }
  }

  struct Group {
    bool vector;  // an expanded vector or concatenation, not a group of rows
    bool hide;    // its rows are not shown (closed, or shown as parts already)
  };

  TKxViewRead& read_;
  TKxView& view_;
  const TKxGtkwaveNames* names_;
  // From the last "@" line that could be read; it holds for the lines after it until the next one.
  uint64_t flags_ = 0;
  std::optional<int32_t> colour_;
  std::vector<Group> groups_;
  std::set<std::string> said_;
  std::map<uint64_t, int> unshown_;
  uint64_t start_ = 0;
  std::optional<double> zoom_;
  int width_ = kWrittenWidth, signals_width_ = kWrittenSignalsWidth, sst_width_ = 0;
  bool sst_expanded_ = false;
  std::optional<uint64_t> primary_;
  std::array<std::optional<uint64_t>, kNamedMarkers> named_;
  std::array<std::string, kNamedMarkers> marker_names_;
};

// The inverse of Format(), with one radix flag a row: a hex row gives 0x20 | 0x2, written "@22".
// Formats without a flag of their own become binary, and kPoints becomes interpolated, so these do
// not come back as they were.
uint64_t GtkwaveFlagsOf(const TKxViewRow& row, bool real) {
  uint64_t flags = kGtkwRightJustify;
  if (real || !row.format) {
    flags |= kGtkwBinary;
  } else if (*row.format == kFormatHex) {
    flags |= kGtkwHex;
  } else if (*row.format == kFormatDecimal) {
    flags |= kGtkwDecimal;
  } else if (NumberKindOf(static_cast<uint32_t>(*row.format)) == kNumberSigned) {
    flags |= kGtkwSigned;
  } else if (NumberKindOf(static_cast<uint32_t>(*row.format)) == kNumberUnsigned) {
    flags |= kGtkwDecimal;
  } else if (*row.format == kFormatOctal) {
    flags |= kGtkwOctal;
  } else if (*row.format == kFormatChars) {
    flags |= kGtkwAscii;
  } else {
    flags |= kGtkwBinary;
  }
  if (real) flags |= kGtkwReal;
  if (row.analog == TKxAnalogStyle::kStep) flags |= kGtkwAnalogStep;
  if (row.analog == TKxAnalogStyle::kInterpolated || row.analog == TKxAnalogStyle::kPoints)
    flags |= kGtkwAnalogInterpolated;
  return flags;
}

std::string Hex(uint64_t value) {
  char text[24];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, 16);
  return std::string(text, end);
}

// A text on one line of the file.
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

}  // namespace

// In C++ -8 % 3 is -2, so the + 3 and the second % 3 are needed: -8 gives 1 and thus -9, while -9
// gives 0 and stays.
int GtkwaveTimeExponent(int precision) { return precision - (((precision % 3) + 3) % 3); }

TKxViewRead ReadGtkwave(std::istream& in, const std::string& path, const TKxGtkwaveNames* names) {
  TKxViewRead read;
  read.opened = true;
  read.ours = true;
  TKxGtkwaveParser parser(read, names);
  std::string line;
  std::size_t number = 0;
  while (true) {
    line.clear();
    // The first of these tells an empty line from the end of the input, so reading goes on past
    // blank lines and a last line without a newline is still parsed.
    bool any = false, too_long = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
      any = true;
      if (c == '\n') break;
      // The newline was tested above, so a line of exactly the limit still passes. A longer one is
      // dropped up to its newline, not cut short, since part of a name could match another signal.
      if (line.size() == kViewLineLimit) {
        too_long = true;
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        break;
      }
      line += static_cast<char>(c);
    }
    if (!any) break;
    ++number;
    if (too_long) {
      read.messages.push_back("Skipped line " + std::to_string(number) + ": longer than " + std::to_string(kViewLineLimit) + " bytes");
      continue;
    }
    parser.Line(line);
  }
  parser.Finish();
  read.messages.push_back("Loaded GTKWave save file " + path);
  return read;
}

TKxViewRead ReadGtkwaveFile(const std::string& path, const TKxGtkwaveNames* names) {
  std::ifstream in;
  if (const TKxReadOpen opened = OpenForRead(path, in); opened != TKxReadOpen::kOpened) {
    TKxViewRead read;
    read.messages = CannotReadMessages(path, opened);
    return read;
  }
  return ReadGtkwave(in, path, names);
}

std::string GtkwaveText(const TKxView& view, const TKxGtkwaveNames& names, std::vector<std::string>& messages) {
  const int from = view.timeExponent.value_or(names.precision);
  const int to = GtkwaveTimeExponent(names.precision);
  const auto time = [&](uint64_t t) { return std::to_string(ScaleTime(t, from, to)); };
  std::string text = "[*]\n[*] Written by the Kelvox viewer\n[*]\n";
  if (!view.dump.empty()) text += "[dumpfile] \"" + OneLine(view.dump) + "\"\n";
  const uint64_t start = view.range ? ScaleTime(view.range->first, from, to) : 0;
  text += "[timestart] " + std::to_string(start) + "\n";
  text += "[size] " + std::to_string(kWrittenWidth) + " " + std::to_string(kWrittenHeight) + "\n[pos] -1 -1\n";
  std::string zoom = "*0.000000";
  if (view.range) {
    const double span = static_cast<double>(ScaleTime(view.range->second, from, to) - start);
    const double pixels = kWrittenWidth - kWrittenSignalsWidth - kWindowFrame;
    char number[32];
    // Solves the formula of Range() for the zoom: a span of 815 gives 815 * 200 / 815 = 200 and
    // -log2(200) = -7.643856, which reads back as 815. The floor of 1e-9 keeps the logarithm
    // finite for an empty range.
    std::snprintf(number, sizeof number, "*%.6f", -std::log2(std::max(span, 1e-9) * kPixelsPerZoomUnit / pixels));
    zoom = number;
  }
  zoom += " " + (view.cursors[0] ? time(*view.cursors[0]) : std::string("-1"));
  std::string marker_names;
  for (int i = 0; i < kNamedMarkers; ++i) {
    const bool set = static_cast<std::size_t>(i) < view.markers.size();
    // All 26 places are written, with -1 for the free ones, since a marker's letter is its place
    // on the line.
    zoom += " " + (set ? time(view.markers[static_cast<std::size_t>(i)].time) : std::string("-1"));
    // Letters follow the order in the view: markers named "A" and "C" are written in places A and
    // B, and the line "[markername] BC" keeps the second one's name.
    if (set) marker_names += "[markername] " + std::string(1, static_cast<char>('A' + i)) + OneLine(view.markers[static_cast<std::size_t>(i)].name) + "\n";
  }
  if (view.markers.size() > kNamedMarkers)
    messages.push_back("GTKWave keeps " + std::to_string(kNamedMarkers) + " named markers: the others are left out");
  text += zoom + "\n" + marker_names;
  for (const std::string& scope : view.openScopes) {
    const std::string name = scope.rfind("Kelvox.", 0) == 0 ? scope.substr(7) : scope;
    text += "[treeopen] " + OneLine(name) + ".\n";
  }
  text += "[signals_width] " + std::to_string(kWrittenSignalsWidth) + "\n[sst_expanded] 0\n";
  // No row has all bits set, so the first row written gets its "@" line; later ones get one only
  // when the flags change.
  uint64_t flags = ~uint64_t{0};
  const auto set_flags = [&](uint64_t f) {
    if (f != flags) text += "@" + Hex(f) + "\n";
    flags = f;
  };
  std::vector<const TKxViewRow*> groups;
  for (const TKxViewRow& row : view.rows) {
    switch (row.kind) {
      case TKxViewRowKind::kSignal: {
        const std::optional<TKxGtkwaveSignal> signal = names.of ? names.of(row.name) : std::nullopt;
        // A name the file would read as another kind of line cannot be saved.
        if (!signal || signal->name.empty() || std::string_view("-@*[#^(").find(signal->name.front()) != std::string_view::npos ||
            signal->name.find_first_of("\r\n") != std::string::npos) {
          messages.push_back("Can't save wire: " + QuotedLine(row.name));
          break;
        }
        set_flags(row.bit ? kGtkwRightJustify | kGtkwBinary : GtkwaveFlagsOf(row, signal->real));
        // Bit 5 of [7:0] is |7 - 5| = 2 from the left, so "(2)top.data[7:0]"; bit 2 of [0:7] gives
        // 2 as well. SignalRows() turns both back.
        const std::string prefix = row.bit ? "(" + std::to_string(std::abs(signal->msb - *row.bit)) + ")" : "";
        text += prefix + OneLine(signal->name) + "\n";
        break;
      }
      case TKxViewRowKind::kComment:
      case TKxViewRowKind::kBlank:
        // A blank row and a comment differ only in the text after "-": the reader takes an empty
        // one as blank.
        set_flags(kGtkwBlank);
        text += "-" + OneLine(row.name) + "\n";
        break;
      case TKxViewRowKind::kGroupBegin:
        set_flags(kGtkwBlank | kGtkwGroupBegin | (row.collapsed ? kGtkwClosed : 0));
        text += "-" + OneLine(row.name) + "\n";
        groups.push_back(&row);
        break;
      case TKxViewRowKind::kGroupEnd: {
        const TKxViewRow* begin = groups.empty() ? nullptr : groups.back();
        if (!groups.empty()) groups.pop_back();
        // The end repeats the name and closed state of its begin: "@1000200" for an open group,
        // "@1401200" for a collapsed one. An end without a begin gets no name, and Blank() ignores
        // it on reading.
        set_flags(kGtkwBlank | kGtkwGroupEnd | (begin && begin->collapsed ? kGtkwClosed | kGtkwCollapsed : 0));
        text += "-" + (begin ? OneLine(begin->name) : std::string()) + "\n";
        break;
      }
    }
  }
  text += "[pattern_trace] 1\n[pattern_trace] 0\n";
  return text;
}

TKxFileSave SaveGtkwaveFile(const std::string& path, const TKxView& view, const TKxGtkwaveNames& names) {
  std::vector<std::string> messages;
  const std::string text = GtkwaveText(view, names, messages);
  TKxFileSave save = SaveFileReported(path, text);
  // Notes on rows and markers left out matter only for a file that was written; on failure just
  // the save's own messages are given.
  if (save.saved) save.messages.insert(save.messages.begin(), messages.begin(), messages.end());
  return save;
}

}  // namespace Kelvox
