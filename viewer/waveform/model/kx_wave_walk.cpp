/*
 * Turns a row's history into a trace of steps to draw, and finds the number ranges that scale an
 * analog trace. SetView comes first: it stores the view's times and column starts in request_,
 * from which both walks begin. DrawingOf decides what is read for a row. Swept then asks the host
 * for one answer covering the columns and fills the kept trace_ from it, while Plain selects the
 * history at the view's start and reads it record by record into a trace of its own. NumberRange
 * sweeps the host for a stretch of time, while TraceRange works from steps already read.
 */
#include "viewer/waveform/model/kx_wave_walk.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "kernel/history/kx_dump.h"
#include "kernel/text/kx_value_format.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_time_ruler.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

namespace {

constexpr int kValueTextCode = 32;
constexpr int kFormatGroupBit = 0x100;
constexpr int kBitWithStrengthCode = 0x120;
// A range before any value: above every number, below every number.
constexpr double kNoLow = 1.7976931348623157e308;
constexpr double kNoHigh = -1.7976931348623157e308;
// Radixes of reals that show as texts whatever the values.
constexpr int kRealRadixMask = 7;
constexpr int kRealRadixText1 = 1;
constexpr int kRealRadixText4 = 4;

uint32_t ReadsOf(const TKxWaveWire& row, TKxRowDrawing drawing) {
  switch (drawing) {
    case TKxRowDrawing::kBus:
      return kSweepTexts;
    case TKxRowDrawing::kScalar:
    case TKxRowDrawing::kEvent:
      return kSweepCodes;
    case TKxRowDrawing::kAnalog:
      return (row.IsReal() ? kSweepReals : kSweepNumbers) | kSweepLimits;
    case TKxRowDrawing::kNone:
      break;
  }
  return 0;
}

// The format whose text is the number a vector's format reads its values
// as: the number kinds' own, a decimal radix's (signed as declared), else
// unsigned decimal.
int NumberTextFormat(int format) {
  const uint32_t f = static_cast<uint32_t>(format);
  // The low three bits hold the radix, and 4 is decimal. kFormatDecimal, 900 or 0x384, comes back
  // as 0x284 with just the group bit cleared, so its number kind survives.
  if (NumberKindOf(f) != kNumberRadix || (f & 7) == 4) return format & ~kFormatGroupBit;
  return static_cast<int>(WithNumberKind(f & ~static_cast<uint32_t>(kFormatGroupBit), kNumberUnsigned));
}

// Reads the text as one whole number, or gives NaN. Underscores are dropped and leading spaces
// skipped, so "  1_024" reads as 1024. The parse has to reach the end of the text: "12x" stops
// after the 2 and becomes NaN, as do an empty text and a number too large for a double.
double NumberOfText(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nan("");
  double v = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + first, end, v);
  return error == std::errc() && stop == end ? v : std::nan("");
}

// A vector's x or z reads as NaN: no number to draw.
void MarkUnknownNumbers(TKxRowTrace& trace) {
  for (TKxTraceStep& step : trace.steps)
    if (step.has_value && std::isnan(step.real)) step.no_value = true;
}

// Value texts that have names become them.
void Name(const TKxWaveWire& row, TKxRowTrace& trace) {
  for (TKxTraceStep& step : trace.steps)
    if (step.has_text) step.text = ShownText(row, step.text);
}

}  // namespace

// Without an answer from the host, low and high stay untouched. With one, they start in the wrong
// order and are overwritten even when the result is false, so a caller must not use them then.
bool NumberRange(TKxViewerHost& host, const TKxWaveWire& row, uint64_t start, uint64_t end, double& low,
                 double& high) {
  TKxRowSweepRequest request;
  request.start = start;
  request.end = end;
  request.reads = kSweepNumbers | kSweepLimits;
  request.format = row.format;
  request.bit_index = row.bitIndex;
  const TKxRowSweepAnswer* answer = host.SweepRow(row.var, row.IsElement() ? row.element : nullptr, request);
  if (!answer) return false;
  low = kNoLow;
  high = kNoHigh;
  const auto take = [&](double v) {
    if (std::isnan(v)) return;
    low = std::min(low, v);
    high = std::max(high, v);
  };
  if (answer->has_before) take(answer->before.real);
  for (const TKxRowSweepColumn& column : answer->columns) {
    take(column.value.real);
    // With a single change the column's value already says everything. With more, the values
    // passed through within the pixel count too. Limits in the wrong order hold no number and are
    // left out.
    if (column.changes > 1 && column.low <= column.high) {
      take(column.low);
      take(column.high);
    }
  }
  return low <= high;
}

bool TraceRange(const TKxRowTrace& trace, double& low, double& high) {
  low = kNoLow;
  high = kNoHigh;
  for (const TKxTraceStep& step : trace.steps) {
    // The value at or after the view's end belongs to what follows, so it must not stretch the
    // scale. The value in force before the view does count: steps of 3 before the view, 8 inside
    // it and 20 at its end give 3..8.
    if (step.flags & (kRulerAtEnd | kRulerAfter)) break;
    if (step.has_value && !std::isnan(step.real)) {
      low = std::min(low, step.real);
      high = std::max(high, step.real);
    }
    if (step.Dense() && step.low <= step.high) {
      low = std::min(low, step.low);
      high = std::max(high, step.high);
    }
  }
  return low <= high;
}

TKxRowDrawing DrawingOf(const TKxWaveWire& row) {
  // The order of the tests matters. An array is ruled out before its class is looked at, and a bit
  // row is a scalar even if its type word still carries the range bit that makes a vector.
  if (row.IsArray()) return TKxRowDrawing::kNone;
  if (row.IsLogic()) {
    if (row.IsBit()) return TKxRowDrawing::kScalar;
    if (row.IsVector()) return row.analog != kAnalogOff ? TKxRowDrawing::kAnalog : TKxRowDrawing::kBus;
    return row.IsEvent() ? TKxRowDrawing::kEvent : TKxRowDrawing::kScalar;
  }
  if (!row.IsReal()) return TKxRowDrawing::kNone;
  // kFormatReal is 385, whose low three bits are 1, so a real in that format shows as texts.
  // kFormatHex, 389, gives 5 and allows an analog trace, provided realMin is below realMax; a real
  // that kept one value has no height to scale and stays a text.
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
  // The products below can need more than 64 bits, as a span may fill 64 bits by itself, hence the
  // wider type.
  const unsigned __int128 span = Minus(ruler.End(), ruler.Start()).Value();
  starts.reserve(static_cast<std::size_t>(width));
  // TimeToX rounds (t - start) * width / span to nearest, an exact half
  // down: column k begins at the first t past start + (k - 1/2) * span / width.
  const unsigned __int128 twice_width = 2 * static_cast<unsigned __int128>(width);
  for (int k = 1; k <= width; ++k) {
    // For a start of 0, a span of 100 and a width of 10, k = 1 gives 1 * 100 / 20 = 5 and so a
    // start of 6: time 5 lies exactly on the half and stays in column 0. The last entry is 95 + 1
    // = 96. When the span has fewer steps than there are pixels, neighbouring columns share a
    // start.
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

// The text is an index into the answer's shared texts. A negative index, or one past their end,
// leaves the step without a text.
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

// Lays out the trace in time order: the value in force before the view, the columns with changes,
// then the value at or after the end. A row that is not drawn and a row without an answer both
// give an empty trace with has_history false.
const TKxRowTrace& TKxWaveWalk::Swept(TKxViewerHost& host, const TKxWaveWire& row, int text_gap) {
  TKxRowTrace& trace = trace_;
  trace.has_history = false;
  trace.steps.clear();
  const TKxRowDrawing drawing = DrawingOf(row);
  if (drawing == TKxRowDrawing::kNone) return trace;
  request_.reads = ReadsOf(row, drawing);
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
  // There is one column start for each pixel of the ruler, so this is the ruler's EndX.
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
    // A change exactly at the end and one beyond it are told apart by the flag, though both stand
    // at x_end.
    trace.steps.back().flags = answer->after.time == request_.end ? kRulerAtEnd : kRulerAfter;
    trace.steps.back().x = x_end;
  }
  // Names replace the texts once the steps are complete; ShownText looks them up by the value's
  // text in the row's radix.
  if (row.names) Name(row, trace);
  if (drawing == TKxRowDrawing::kAnalog && !row.IsReal()) MarkUnknownNumbers(trace);
  return trace;
}

TKxRowTrace TKxWaveWalk::Plain(TKxViewerHost& host, const TKxWaveWire& row, TKxTimeRuler& ruler) const {
  TKxRowTrace trace;
  const TKxRowDrawing drawing = DrawingOf(row);
  if (drawing == TKxRowDrawing::kNone) return trace;
  uint64_t t = 0;
  // Selecting comes first because the requests in the loop name no signal: they read from the
  // selected history. It starts at request_.start, so SetView must have been called, with the same
  // ruler that is passed in here.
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
        if (row.IsReal()) {
          step.real = static_cast<double>(host.FetchReal());
          step.has_text = true;
          host.FetchText(kValueTextCode, row.format, step.text);
          // For a real, the text tells whether there is a value: "?" means none, whatever number
          // was fetched.
          step.no_value = step.text == "?";
        } else {
          std::string text;
          host.FetchText(kValueTextCode, NumberTextFormat(row.format), text);
          step.real = NumberOfText(text);
          step.no_value = std::isnan(step.real);
        }
        break;
      // Scalars and events come here; rows that are not drawn returned before the loop.
      default:
        step.code = host.FetchNumber(kBitWithStrengthCode, row.bitIndex);
        break;
    }
    // A record that writes the value in force again is no change (an
    // event's every record is one).
    if (!trace.steps.empty() && drawing != TKxRowDrawing::kEvent &&
        !(step.flags & (kRulerAtEnd | kRulerAfter))) {
      // Fields that this drawing does not read keep their defaults and compare equal, so one test
      // serves the different drawings. The comparison is with the last step kept: bus values 3, 3,
      // 5 give steps 3 and 5. Records at or past the end skip the test, so the trace gets its
      // closing step even if the value repeats.
      const TKxTraceStep& before = trace.steps.back();
      if (before.code == step.code && before.text == step.text && before.real == step.real) continue;
    }
    trace.steps.push_back(std::move(step));
    if (trace.steps.back().flags & (kRulerAtEnd | kRulerAfter)) break;
  }
  // Naming has to wait until after the loop. The comparison there works on the value texts; with
  // names already in place, two different values sharing a name would merge into one step.
  if (row.names) Name(row, trace);
  return trace;
}

}  // namespace Kelvox
