/*
 * Carries the waveform page over into a view and back. Saving walks the page's rows, turns their
 * nesting depths into begin and end rows, and adds range, cursors and markers. Applying runs the
 * other way through one builder: it makes each row from the loaded dump, tracks the depth from the
 * begin and end rows, and only then sets the times, clamped into the dump's span. Inserting rows
 * uses the same builder but leaves the times alone. What can't be shown becomes a message instead
 * of stopping the work.
 */
#include "viewer/waveform/model/kx_view_apply.h"

#include <map>
#include <memory>
#include <set>

#include "kernel/design/kx_var.h"
#include "kernel/text/kx_value_format.h"
#include "viewer/model/kx_translate_file.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_row_formats.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

// The radix sits in the low three bits of a format; the bits above it must survive a change of
// drawing style.
constexpr int kRadixMask = 7;
constexpr int kTypeWordCode = 0x10000000;
// How a real row is drawn, by its format's radix.
constexpr int kRealText = 1, kRealPoints = 5, kRealLine = 2, kRealSteps = 3;

std::string FullName(TKxViewerHost& host, TKxVar* var) {
  std::string name;
  host.VarText(var, static_cast<int>(kVarFullName), 0, name);
  return name;
}

// A format the row can take: its own, one of its kind's choices, or a
// fixed point where its kind has one.
bool FormatFits(const TKxWaveWire& wire, int format) {
  // Accepted before the choices are looked at, so a row's present format passes even if its kind
  // doesn't list it.
  if (format == wire.format) return true;
  int bits = 0;
  bool is_signed = false;
  const bool fixed = FixedPointOf(format, bits, is_signed);
  for (const TKxFormatChoice& choice : FormatChoices(wire)) {
    if (choice.format == format || (fixed && choice.asks_fixed_point)) return true;
  }
  return false;
}

TKxAnalogStyle RealStyle(int format) {
  switch (format & kRadixMask) {
    case kRealPoints: return TKxAnalogStyle::kPoints;
    case kRealLine: return TKxAnalogStyle::kInterpolated;
    case kRealSteps: return TKxAnalogStyle::kStep;
    default: return TKxAnalogStyle::kNone;
  }
}

// The inverse of RealStyle. Only the radix bits change: format 13 with the step style gives 8 | 3
// = 11.
int RealFormat(TKxAnalogStyle style, int format) {
  const int radix = style == TKxAnalogStyle::kPoints       ? kRealPoints
                    : style == TKxAnalogStyle::kInterpolated ? kRealLine
                    : style == TKxAnalogStyle::kStep         ? kRealSteps
                                                             : kRealText;
  return (format & ~kRadixMask) | radix;
}

TKxViewRow RowOfWire(TKxViewerHost& host, const TKxWaveWire& wire, int height) {
  TKxViewRow row;
  row.name = FullName(host, wire.var);
  if (wire.IsBit()) row.bit = wire.bitIndex;
  row.format = wire.format;
  row.nameMode = wire.nameMode;
  row.typeMode = wire.typeMode;
  row.digits = wire.digits;
  if (wire.IsArray()) row.arrayRanges = wire.ranges;
  row.height = height;
  if (wire.IsReal()) row.analog = RealStyle(wire.format);
  // A real row's style lives in its format and was read above; other rows keep theirs in a field
  // of its own, along with the value range of the curve.
  if (wire.analog != kAnalogOff && !wire.IsReal()) {
    row.analog = wire.analog == kAnalogLines ? TKxAnalogStyle::kInterpolated : TKxAnalogStyle::kStep;
    row.analogOverView = wire.analogView;
  }
  // A negative colour means none was chosen, so the view's field stays unset.
  if (wire.colour >= 0) row.colour = wire.colour;
  // A translate file's names go by its path; a dump's enum types come
  // with the dump again.
  if (wire.names && !wire.names->Numeric()) row.translate = wire.names->source;
  return row;
}

// The index of the kGroupEnd that closes the group begun at `begin` (the
// rows' size when none does).
std::size_t GroupEndOf(const std::vector<TKxViewRow>& rows, std::size_t begin) {
  // Counts nesting, so an inner end isn't taken for the outer one: begin, begin, end, end runs
  // through depths 1, 2, 1, 0 and gives the fourth row.
  int depth = 0;
  for (std::size_t i = begin; i < rows.size(); ++i) {
    if (rows[i].kind == TKxViewRowKind::kGroupBegin) ++depth;
    if (rows[i].kind == TKxViewRowKind::kGroupEnd && --depth == 0) return i;
  }
  return rows.size();
}

// Makes a view's rows the page's, from a list position on, as members of
// the groups open there (`depth`).
class TKxViewBuilder {
 public:
  // Keeps references to the model and the view, so both must outlive the builder.
  TKxViewBuilder(TKxWaveformModel& model, const TKxView& view)
      : model_(model), host_(model.Host()), view_(view), precision_(host_.Precision()) {}

  // The order matters: cursor texts are made after Times has moved the cursors, and the heights
  // are handed over once all rows are in. Heights and messages are moved out, so a builder serves
  // for one call.
  std::vector<std::string> Apply() {
    model_.rows.Clear();
    Insert(0, view_.rows, 0);
    model_.grid.SetPendingHeights(std::move(heights_));
    Times();
    model_.UpdateNumberRanges();
    model_.rows.UpdateAllCursorTexts(host_, model_.cursors);
    model_.UpdateButtons();
    return std::move(messages_);
  }

  // The rows in at `position`; the number of page rows made.
  std::size_t Insert(std::size_t position, const std::vector<TKxViewRow>& rows, int depth) {
    at_ = position;
    depth_ = depth;
    const std::size_t first = position;
    // Row returns the last index it used, so a closed group's members are skipped here and not
    // made into page rows.
    for (std::size_t i = 0; i < rows.size(); ++i) i = Row(rows, i);
    // Counts page rows, not view rows: a closed group counts as one however many members it holds,
    // and an end row as none.
    return at_ - first;
  }
  std::vector<std::string>& Messages() { return messages_; }

 private:
  // Row i, and for a closed group all its rows up to its end: the index
  // of the last row taken.
  std::size_t Row(const std::vector<TKxViewRow>& rows, std::size_t i) {
    const TKxViewRow& row = rows[i];
    switch (row.kind) {
      case TKxViewRowKind::kSignal:
        Signal(row);
        return i;
      case TKxViewRowKind::kComment:
      case TKxViewRowKind::kBlank:
        Put(CommentRow(row.kind == TKxViewRowKind::kComment ? row.name : std::string(), depth_), row.height);
        return i;
      case TKxViewRowKind::kGroupBegin: {
        TKxWaveWire group = GroupRow(row.name, depth_);
        if (!row.collapsed) {
          // Put in before the depth rises, so the group's own row lies at the outer depth and only
          // its members lie deeper.
          Put(std::move(group), row.height);
          ++depth_;
          return i;
        }
        // A closed group keeps its rows as they are written, up to its end.
        group.collapsed = true;
        const std::size_t end = GroupEndOf(rows, i);
        // Takes the rows strictly between begin and end, inner groups with their own begin and end
        // rows included. With begin at 2 and end at 5, the members are rows 3 and 4. A group
        // without an end takes all the rows that are left.
        group.members.assign(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             rows.begin() + static_cast<std::ptrdiff_t>(std::min(end, rows.size())));
        Put(std::move(group), row.height);
        return end;
      }
      case TKxViewRowKind::kGroupEnd:
        // An end without a begin is ignored, so the depth never falls below 0.
        if (depth_ > 0) --depth_;
        return i;
    }
    return i;
  }

  // Rows go in one after another at at_, which moves on with each, and heights_ gets one entry per
  // row in the same order. A position past the end of the list appends. A height of 0 or less
  // stands for the page's default, which is how ViewRowsOf writes it.
  void Put(TKxWaveWire wire, int height) {
    std::vector<TKxWaveWire>& rows = model_.rows.Rows();
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(std::min(at_, rows.size())), std::move(wire));
    ++at_;
    heights_.push_back(height > 0 ? height : model_.grid.DefaultRowHeight());
  }

  void Missing(const std::string& name, const std::string& why) {
    // A signal named by several rows is reported once, by its name.
    if (reported_.insert(name).second) messages_.push_back(why + name);
  }

  void Signal(const TKxViewRow& row) {
    // A name with an embedded null character isn't looked up at all and counts as missing.
    TKxVar* var = row.name.find('\0') == std::string::npos ? host_.FindVar(row.name) : nullptr;
    if (!var) return Missing(row.name, "Can't find wire: ");
    // Made in a list of its own, then put in place.
    TKxWaveRows made;
    // Only a vector has bits to split off.
    const bool vector = static_cast<uint32_t>(host_.VarValue(var, kTypeWordCode)) & kTypeRanged;
    // A bit row needs a ranged signal and goes by its index as text; a whole signal must add
    // exactly one row. Anything else is reported and dropped before the page's list is touched.
    const bool ok = row.bit ? vector && made.AddBitRows(host_, std::to_string(*row.bit), var, 0, model_.cursors)
                            : made.AddSignals(host_, {var}, 0, model_.cursors) == 1;
    if (!ok || made.Count() != 1)
      return messages_.push_back("Can't show bit " + std::to_string(row.bit.value_or(0)) + " of " + row.name);
    TKxWaveWire wire = std::move(made[0]);
    Settings(row, wire);
    // The row was made at depth 0 in its own list, so it takes the depth of the groups open here.
    wire.depth = depth_;
    Put(std::move(wire), row.height);
  }

  // Fits a view's settings to the row the dump really gave, which may be of another kind or width
  // than when the view was saved. A setting that doesn't fit falls back to a usable value; only an
  // unknown format is reported. Bit and array rows keep the format they were made with.
  void Settings(const TKxViewRow& row, TKxWaveWire& wire) {
    if (row.format && !wire.IsBit() && !wire.IsArray()) {
      if (wire.IsEvent() || (wire.IsLogic() && !wire.IsVector())) {
        wire.format = kFormatBinary;  // the one format such rows have
      } else if (!FormatFits(wire, *row.format)) {
        messages_.push_back("Unknown format " + std::to_string(*row.format) + " of " + row.name);
      } else {
        wire.format = *row.format;
      }
    }
    // Runs after the format is set, so a style given by the view replaces the radix that came with
    // the format.
    if (wire.IsReal() && row.analog != TKxAnalogStyle::kNone) wire.format = RealFormat(row.analog, wire.format);
    // A vector's numbers as a curve: steps, or lines between the values.
    if (!wire.IsReal() && CanShowNames(wire) && row.analog != TKxAnalogStyle::kNone)
      wire.analog = row.analog == TKxAnalogStyle::kStep ? kAnalogSteps : kAnalogLines;
    if (row.colour) wire.colour = *row.colour & 0x00FFFFFF;
    const bool any_mode = wire.IsVector() && !wire.IsBit();
    // Modes run from 0 to 3, and the odd ones are kept for whole vectors only: mode 3 on a
    // single-bit row becomes 0, while mode 2 stays.
    wire.nameMode = row.nameMode >= 0 && row.nameMode < 4 && (any_mode || row.nameMode % 2 == 0) ? row.nameMode : 0;
    wire.typeMode = row.typeMode == 1 ? 1 : 0;
    wire.digits = row.digits >= -1 && row.digits <= 15 ? row.digits : 5;
    // Ranges are taken over only if their number matches; otherwise the array keeps those it was
    // made with.
    if (wire.IsArray() && row.arrayRanges.size() == wire.ranges.size()) wire.ranges = row.arrayRanges;
    if (!wire.IsArray()) wire.colour = row.colour.value_or(-1);
    if (CanShowNames(wire)) {
      wire.analog = row.analog == TKxAnalogStyle::kNone ? kAnalogOff
                    : row.analog == TKxAnalogStyle::kStep ? kAnalogSteps
                                                          : kAnalogLines;
      wire.analogView = row.analogOverView;
      if (!row.translate.empty()) wire.names = Names(row.translate);
    }
    // Stays last, so that the texts are made from the row with its new settings.
    model_.rows.UpdateCursorTexts(host_, wire, model_.cursors);
  }

  // The names of a translate file, read once for all rows that name it.
  std::shared_ptr<const TKxValueNames> Names(const std::string& path) {
    const auto it = names_.find(path);
    if (it != names_.end()) return it->second;
    TKxTranslateRead read = ReadTranslateFile(path);
    if (!read.names) {
      messages_.push_back("Can't read translate file: " + read.error);
    } else if (read.skipped > 0) {
      messages_.push_back("Skipped " + std::to_string(read.skipped) + " line(s) of translate file " + path);
    }
    // A failed read is stored as well, as null, so its message comes once however many rows name
    // the file.
    return names_[path] = std::move(read.names);
  }

  // A view that names no exponent is taken to count in the dump's own precision steps.
  uint64_t Steps(uint64_t t) const { return ScaleTime(t, view_.timeExponent.value_or(precision_), precision_); }

  // Converts to the dump's steps first and clamps second, since the span is in those steps: with a
  // span of 0 to 1000, step 1500 becomes 1000.
  TKxUInt64 Within(uint64_t t) const {
    const TKxWaveView& view = model_.view;
    const TKxUInt64 at = Time(Steps(t));
    if (at < view.FullStart()) return view.FullStart();
    if (view.FullEnd() < at) return view.FullEnd();
    return at;
  }

  void Times() {
    TKxWaveView& view = model_.view;
    // Without a span there is nothing to clamp into, so range, cursors and markers all stay as
    // they are.
    if (!view.HasSpan()) return;
    if (view_.range) {
      const TKxUInt64 s = Within(view_.range->first), e = Within(view_.range->second);
      // A range wholly outside the span clamps to a single time and is dropped: 1200 to 1500 in a
      // span ending at 1000 gives 1000 twice, and the present range stays.
      if (s < e) view.Set(view.FullStart(), view.FullEnd(), s, e);
    }
    // Turns off cursors that the view doesn't set, which would otherwise keep their old places.
    model_.cursors.AllOff();
    for (int c = 0; c < kCursorCount; ++c) {
      const std::optional<uint64_t>& t = view_.cursors[static_cast<std::size_t>(c)];
      if (t) model_.cursors.Place(c, Within(*t));
    }
    model_.cursors.SetValueCursor(view_.valueCursor);
    const int shown = model_.cursors.ValueCursor();
    // The value cursor must be one that is on, so this check has to follow the placing above.
    if (shown >= 0 && !model_.cursors[shown].active) model_.cursors.SetValueCursor(-1);
    model_.plainCursor = view_.legendCursor >= 0 && view_.legendCursor < kCursorCount ? view_.legendCursor : 0;
    model_.markers.Clear();
    for (const TKxViewMarker& marker : view_.markers) {
      if (!model_.markers.Add(marker.name, Within(marker.time))) {
        messages_.push_back("More than " + std::to_string(kMarkerLimit) + " named markers: the rest left out");
        break;
      }
    }
  }

  TKxWaveformModel& model_;
  TKxViewerHost& host_;
  const TKxView& view_;
  const int precision_;
  std::size_t at_ = 0;
  int depth_ = 0;
  std::vector<std::string> messages_;
  std::map<std::string, std::shared_ptr<const TKxValueNames>> names_;
  std::vector<int> heights_;
  std::set<std::string> reported_;
};

}  // namespace

std::vector<TKxViewRow> ViewRowsOf(TKxWaveformModel& model, std::size_t first, std::size_t last) {
  std::vector<TKxViewRow> out;
  TKxViewerHost& host = model.Host();
  const std::vector<TKxWaveWire>& rows = model.rows.Rows();
  last = std::min(last, rows.size());
  // The depths of the groups open at each row; a row less deep closes them.
  std::vector<int> open;
  // Ends each open group at least as deep as the next row. With groups open at depths 0 and 1, a
  // row at depth 1 ends the inner one, and a row at depth 0 ends both.
  const auto close_to = [&](int depth) {
    while (!open.empty() && open.back() >= depth) {
      open.pop_back();
      TKxViewRow end;
      end.kind = TKxViewRowKind::kGroupEnd;
      out.push_back(end);
    }
  };
  for (std::size_t i = first; i < last; ++i) {
    const TKxWaveWire& wire = rows[i];
    // Skipped before close_to, so that a row left out doesn't end a group.
    if (wire.IsElement() || (wire.HasSignal() && !wire.var)) continue;
    close_to(wire.depth);
    // List row i is grid row i + 1.
    const int grid_row = static_cast<int>(i) + 1;
    int height = grid_row < model.grid.RowCount() ? model.grid.Height(grid_row) : 0;
    // Written as 0, so that the row takes the default of whatever page it is put on later.
    if (height == model.grid.DefaultRowHeight()) height = 0;
    TKxViewRow row;
    row.height = height;
    if (wire.IsComment()) {
      row.kind = wire.nameText.empty() ? TKxViewRowKind::kBlank : TKxViewRowKind::kComment;
      row.name = wire.nameText;
      out.push_back(std::move(row));
    } else if (wire.IsGroup()) {
      row.kind = TKxViewRowKind::kGroupBegin;
      row.name = wire.nameText;
      row.collapsed = wire.collapsed;
      out.push_back(std::move(row));
      if (wire.collapsed) {
        out.insert(out.end(), wire.members.begin(), wire.members.end());
        TKxViewRow end;
        end.kind = TKxViewRowKind::kGroupEnd;
        out.push_back(end);
      } else {
        open.push_back(wire.depth);
      }
    } else {
      out.push_back(RowOfWire(host, wire, height));
    }
  }
  // Depth 0 ends every group still open, so each begin row gets its end even if the last row lies
  // inside a group.
  close_to(0);
  return out;
}

std::size_t InsertViewRows(TKxWaveformModel& model, std::size_t position, const std::vector<TKxViewRow>& rows, int depth,
                           std::vector<std::string>& messages) {
  // Only Times and Steps read the view, and inserting calls neither, so an empty one will do. It
  // is declared ahead of the builder, which refers to it.
  const TKxView none;
  TKxViewBuilder builder(model, none);
  const std::size_t made = builder.Insert(position, rows, depth);
  messages = std::move(builder.Messages());
  return made;
}

TKxView ViewOfPage(TKxWaveformModel& model) {
  TKxView view;
  TKxViewerHost& host = model.Host();
  view.timeExponent = host.Precision();
  view.rows = ViewRowsOf(model, 0, model.rows.Count());
  const TKxWaveView& range = model.view;
  // A full view is saved without a range, and Times then leaves the page's range as it finds it.
  if (range.HasSpan() && !range.IsFull()) view.range = std::make_pair(range.ViewStart().Value(), range.ViewEnd().Value());
  for (int c = 0; c < kCursorCount; ++c) {
    if (model.cursors[c].active) view.cursors[static_cast<std::size_t>(c)] = model.cursors[c].time.Value();
  }
  view.valueCursor = model.cursors.ValueCursor();
  view.legendCursor = model.plainCursor;
  for (const TKxMarker& marker : model.markers.All()) view.markers.push_back({marker.name, marker.time.Value()});
  return view;
}

std::vector<std::string> ApplyView(TKxWaveformModel& model, const TKxView& view) {
  return TKxViewBuilder(model, view).Apply();
}

}  // namespace Kelvox
