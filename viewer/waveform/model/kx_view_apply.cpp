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

constexpr int kRadixMask = 7;
constexpr int kTypeWordCode = 0x10000000;
// How a real row is drawn, by its format's radix.
constexpr int kRealText = 1, kRealPoints = 5, kRealLine = 2, kRealSteps = 3;

std::string FullName(TKxViewerHost& host, TKxVar* var) {
  std::string name;
  host.VarText(var, static_cast<int>(kVarFullName), 0, name);
  return name;
}

bool KnownFormat(int format) {
  // The number kinds carry the decimal radix; fixed point at most its bits.
  const uint32_t f = static_cast<uint32_t>(format);
  if (NumberKindOf(f) != kNumberRadix) return (f & kRadixMask) == 4 && FractionBitsOf(f) <= kMaxFractionBits;
  switch (format) {
    case kFormatBinary:
    case kFormatOctal:
    case kFormatHex:
    case kFormatDecimal:
    case kFormatChars:
    case kFormatReal:
      return true;
    default:
      return false;
  }
}

TKxAnalogStyle RealStyle(int format) {
  switch (format & kRadixMask) {
    case kRealPoints: return TKxAnalogStyle::kPoints;
    case kRealLine: return TKxAnalogStyle::kInterpolated;
    case kRealSteps: return TKxAnalogStyle::kStep;
    default: return TKxAnalogStyle::kNone;
  }
}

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
  if (wire.analog != kAnalogOff && !wire.IsReal()) {
    row.analog = wire.analog == kAnalogLines ? TKxAnalogStyle::kInterpolated : TKxAnalogStyle::kStep;
    row.analogOverView = wire.analogView;
  }
  if (wire.colour >= 0) row.colour = wire.colour;
  // A translate file's names go by its path; a dump's enum types come
  // with the dump again.
  if (wire.names && !wire.names->Numeric()) row.translate = wire.names->source;
  return row;
}

class TKxViewBuilder {
 public:
  TKxViewBuilder(TKxWaveformModel& model, const TKxView& view)
      : model_(model), host_(model.Host()), view_(view), precision_(host_.Precision()) {}

  std::vector<std::string> Apply() {
    model_.rows.Clear();
    for (const TKxViewRow& row : view_.rows) Row(row);
    model_.grid.SetPendingHeights(std::move(heights_));
    Times();
    model_.UpdateNumberRanges();
    model_.rows.UpdateAllCursorTexts(host_, model_.cursors);
    model_.UpdateButtons();
    return std::move(messages_);
  }

 private:
  void Row(const TKxViewRow& row) {
    switch (row.kind) {
      case TKxViewRowKind::kSignal:
        Signal(row);
        return;
      case TKxViewRowKind::kComment:
        messages_.push_back("Skipped comment row: " + row.name);
        return;
      case TKxViewRowKind::kBlank:
        return;
      case TKxViewRowKind::kGroupBegin:
        messages_.push_back("Group " + row.name + " shown as its rows");
        return;
      case TKxViewRowKind::kGroupEnd:
        return;
    }
  }

  void Missing(const std::string& name, const std::string& why) {
    if (reported_.insert(name).second) messages_.push_back(why + name);
  }

  void Signal(const TKxViewRow& row) {
    TKxVar* var = row.name.find('\0') == std::string::npos ? host_.FindVar(row.name) : nullptr;
    if (!var) return Missing(row.name, "Can't find wire: ");
    TKxWaveRows& rows = model_.rows;
    const std::size_t at = rows.Count();
    // Only a vector has bits to split off.
    const bool vector = static_cast<uint32_t>(host_.VarValue(var, kTypeWordCode)) & kTypeRanged;
    const bool made = row.bit ? vector && rows.AddBitRows(host_, std::to_string(*row.bit), var, at, model_.cursors)
                              : rows.AddSignals(host_, {var}, at, model_.cursors) == 1;
    if (!made || rows.Count() != at + 1) {
      while (rows.Count() > at) rows.Rows().pop_back();
      return messages_.push_back("Can't show bit " + std::to_string(row.bit.value_or(0)) + " of " + row.name);
    }
    Settings(row, rows[at]);
    heights_.push_back(row.height > 0 ? row.height : model_.grid.DefaultRowHeight());
  }

  void Settings(const TKxViewRow& row, TKxWaveWire& wire) {
    if (row.format && !wire.IsBit() && !wire.IsArray()) {
      if (!KnownFormat(*row.format)) {
        messages_.push_back("Unknown format " + std::to_string(*row.format) + " of " + row.name);
      } else if (wire.IsEvent() || (wire.IsLogic() && !wire.IsVector())) {
        wire.format = kFormatBinary;  // the one format such rows have
      } else {
        wire.format = *row.format;
      }
    }
    if (wire.IsReal() && row.analog != TKxAnalogStyle::kNone) wire.format = RealFormat(row.analog, wire.format);
    const bool any_mode = wire.IsVector() && !wire.IsBit();
    wire.nameMode = row.nameMode >= 0 && row.nameMode < 4 && (any_mode || row.nameMode % 2 == 0) ? row.nameMode : 0;
    wire.typeMode = row.typeMode == 1 ? 1 : 0;
    wire.digits = row.digits >= -1 && row.digits <= 15 ? row.digits : 5;
    if (wire.IsArray() && row.arrayRanges.size() == wire.ranges.size()) wire.ranges = row.arrayRanges;
    if (!wire.IsArray()) wire.colour = row.colour.value_or(-1);
    if (CanShowNames(wire)) {
      wire.analog = row.analog == TKxAnalogStyle::kNone ? kAnalogOff
                    : row.analog == TKxAnalogStyle::kStep ? kAnalogSteps
                                                          : kAnalogLines;
      wire.analogView = row.analogOverView;
      if (!row.translate.empty()) wire.names = Names(row.translate);
    }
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
    return names_[path] = std::move(read.names);
  }

  uint64_t Steps(uint64_t t) const { return ScaleTime(t, view_.timeExponent.value_or(precision_), precision_); }

  TKxUInt64 Within(uint64_t t) const {
    const TKxWaveView& view = model_.view;
    const TKxUInt64 at = Time(Steps(t));
    if (at < view.FullStart()) return view.FullStart();
    if (view.FullEnd() < at) return view.FullEnd();
    return at;
  }

  void Times() {
    TKxWaveView& view = model_.view;
    if (!view.HasSpan()) return;
    if (view_.range) {
      const TKxUInt64 s = Within(view_.range->first), e = Within(view_.range->second);
      if (s < e) view.Set(view.FullStart(), view.FullEnd(), s, e);
    }
    model_.cursors.AllOff();
    for (int c = 0; c < kCursorCount; ++c) {
      const std::optional<uint64_t>& t = view_.cursors[static_cast<std::size_t>(c)];
      if (t) model_.cursors.Place(c, Within(*t));
    }
    model_.cursors.SetValueCursor(view_.valueCursor);
    const int shown = model_.cursors.ValueCursor();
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
  std::vector<std::string> messages_;
  std::map<std::string, std::shared_ptr<const TKxValueNames>> names_;
  std::vector<int> heights_;
  std::set<std::string> reported_;
};

}  // namespace

TKxView ViewOfPage(TKxWaveformModel& model) {
  TKxView view;
  TKxViewerHost& host = model.Host();
  view.timeExponent = host.Precision();
  const std::vector<TKxWaveWire>& rows = model.rows.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].IsElement() || !rows[i].var) continue;
    const int grid_row = static_cast<int>(i) + 1;
    const int height = grid_row < model.grid.RowCount() ? model.grid.Height(grid_row) : 0;
    view.rows.push_back(RowOfWire(host, rows[i], height == model.grid.DefaultRowHeight() ? 0 : height));
  }
  const TKxWaveView& range = model.view;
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
