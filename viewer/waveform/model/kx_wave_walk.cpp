#include "viewer/waveform/model/kx_wave_walk.h"

#include "kernel/history/kx_dump.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_time_ruler.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

namespace {

constexpr int kValueTextCode = 32;
constexpr int kBitWithStrengthCode = 0x120;
// Radixes of reals that show as texts whatever the values.
constexpr int kRealRadixMask = 7;
constexpr int kRealRadixText1 = 1;
constexpr int kRealRadixText4 = 4;

uint32_t ReadsOf(TKxRowDrawing drawing) {
  switch (drawing) {
    case TKxRowDrawing::kBus:
      return kSweepTexts;
    case TKxRowDrawing::kScalar:
    case TKxRowDrawing::kEvent:
      return kSweepCodes;
    case TKxRowDrawing::kAnalog:
      return kSweepReals | kSweepLimits;
    case TKxRowDrawing::kNone:
      break;
  }
  return 0;
}

// Value texts that have names become them.
void Name(const TKxWaveWire& row, TKxRowTrace& trace) {
  for (TKxTraceStep& step : trace.steps)
    if (step.has_text) step.text = ShownText(row, step.text);
}

}  // namespace

TKxRowDrawing DrawingOf(const TKxWaveWire& row) {
  if (row.IsArray()) return TKxRowDrawing::kNone;
  if (row.IsLogic()) {
    if (row.IsBit()) return TKxRowDrawing::kScalar;
    if (row.IsVector()) return TKxRowDrawing::kBus;
    return row.IsEvent() ? TKxRowDrawing::kEvent : TKxRowDrawing::kScalar;
  }
  if (!row.IsReal()) return TKxRowDrawing::kNone;
  const int radix = row.format & kRealRadixMask;
  // Limits in the wrong order mean no value was recorded: no scale to draw by.
  const bool analog = radix != kRealRadixText1 && radix != kRealRadixText4 && row.realMin < row.realMax;
  return analog ? TKxRowDrawing::kAnalog : TKxRowDrawing::kBus;
}

std::vector<uint64_t> ColumnStarts(const TKxTimeRuler& ruler) {
  std::vector<uint64_t> starts;
  const int width = ruler.EndX() - ruler.StartX();
  if (width <= 0) return starts;
  const uint64_t start = ruler.Start().Value();
  const unsigned __int128 span = Minus(ruler.End(), ruler.Start()).Value();
  starts.reserve(static_cast<std::size_t>(width));
  // TimeToX rounds (t - start) * width / span to nearest, an exact half
  // down: column k begins at the first t past start + (k - 1/2) * span / width.
  const unsigned __int128 twice_width = 2 * static_cast<unsigned __int128>(width);
  for (int k = 1; k <= width; ++k) {
    const unsigned __int128 below = (2 * static_cast<unsigned __int128>(k) - 1) * span / twice_width;
    starts.push_back(start + static_cast<uint64_t>(below) + 1);
  }
  return starts;
}

void TKxWaveWalk::SetView(const TKxTimeRuler& ruler) {
  request_.start = ruler.Start().Value();
  request_.end = ruler.End().Value();
  request_.column_starts = ColumnStarts(ruler);
  x_start_ = ruler.StartX();
}

TKxTraceStep TKxWaveWalk::StepOf(const TKxRowSweepAnswer& answer, const TKxRowSweepValue& value) const {
  TKxTraceStep step;
  step.time = value.time;
  step.has_value = value.read;
  step.code = value.code;
  step.real = value.real;
  if (value.text >= 0 && static_cast<std::size_t>(value.text) < answer.texts.size()) {
    step.has_text = true;
    step.text = answer.texts[static_cast<std::size_t>(value.text)];
  }
  return step;
}

const TKxRowTrace& TKxWaveWalk::Swept(TKxViewerHost& host, const TKxWaveWire& row, int text_gap) {
  TKxRowTrace& trace = trace_;
  trace.has_history = false;
  trace.steps.clear();
  const TKxRowDrawing drawing = DrawingOf(row);
  if (drawing == TKxRowDrawing::kNone) return trace;
  request_.reads = ReadsOf(drawing);
  request_.bit_index = row.bitIndex;
  request_.bit_row = row.IsBit();
  request_.format = row.format;
  request_.text_gap = text_gap;
  // An analog trace joins the values of neighbouring columns.
  request_.skip_covered = drawing != TKxRowDrawing::kAnalog;
  const TKxRowSweepAnswer* answer = host.SweepRow(row.var, row.IsElement() ? row.element : nullptr, request_);
  if (!answer) return trace;
  trace.has_history = true;
  if (answer->has_before) {
    trace.steps.push_back(StepOf(*answer, answer->before));
    trace.steps.back().flags = kRulerBefore;
  }
  const int x_end = x_start_ + static_cast<int>(request_.column_starts.size());
  for (const TKxRowSweepColumn& column : answer->columns) {
    TKxTraceStep step = StepOf(*answer, column.value);
    step.flags = column.at_start ? kRulerAtStart : kRulerInside;
    step.x = x_start_ + column.column;
    step.changes = column.changes;
    step.unknown = column.unknown;
    step.low = column.low;
    step.high = column.high;
    trace.steps.push_back(std::move(step));
  }
  if (answer->has_after) {
    trace.steps.push_back(StepOf(*answer, answer->after));
    trace.steps.back().flags = answer->after.time == request_.end ? kRulerAtEnd : kRulerAfter;
    trace.steps.back().x = x_end;
  }
  if (row.names) Name(row, trace);
  return trace;
}

TKxRowTrace TKxWaveWalk::Plain(TKxViewerHost& host, const TKxWaveWire& row, TKxTimeRuler& ruler) const {
  TKxRowTrace trace;
  const TKxRowDrawing drawing = DrawingOf(row);
  if (drawing == TKxRowDrawing::kNone) return trace;
  uint64_t t = 0;
  trace.has_history = row.IsElement() ? host.SelectElementFrom(row.var, row.element, request_.start, t)
                                      : host.SelectFrom(row.var, request_.start, t);
  while (trace.has_history && host.HistoryTime(kTimeCursor, t)) {
    TKxTraceStep step;
    step.time = t;
    step.flags = ruler.TimeToX(Time(t), step.x);
    switch (drawing) {
      case TKxRowDrawing::kBus:
        step.has_text = true;
        host.FetchText(kValueTextCode, row.format, step.text);
        break;
      case TKxRowDrawing::kAnalog:
        step.real = static_cast<double>(host.FetchReal());
        step.has_text = true;
        host.FetchText(kValueTextCode, row.format, step.text);
        step.no_value = step.text == "?";
        break;
      default:
        step.code = host.FetchNumber(kBitWithStrengthCode, row.bitIndex);
        break;
    }
    // A record that writes the value in force again is no change (an
    // event's every record is one).
    if (!trace.steps.empty() && drawing != TKxRowDrawing::kEvent &&
        !(step.flags & (kRulerAtEnd | kRulerAfter))) {
      const TKxTraceStep& before = trace.steps.back();
      if (before.code == step.code && before.text == step.text && before.real == step.real) continue;
    }
    trace.steps.push_back(std::move(step));
    if (trace.steps.back().flags & (kRulerAtEnd | kRulerAfter)) break;
  }
  if (row.names) Name(row, trace);
  return trace;
}

}  // namespace Kelvox
