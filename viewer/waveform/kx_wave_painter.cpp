#include "viewer/waveform/kx_wave_painter.h"

#include <QPainter>
#include <cmath>
#include <cstdio>

#include "viewer/kx_colour.h"
#include "viewer/model/kx_display_settings.h"
#include "viewer/waveform/kx_qt_geometry.h"
#include "viewer/waveform/kx_text_fit.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_time_ruler.h"
#include "viewer/waveform/model/kx_wave_walk.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

namespace {

// The logic code of a value: bits 0-2 the value, 16-18 and 20-22 the
// strength classes of its 0 and 1 components, and two flags.
constexpr int kValueMask = 7;
constexpr int kValue0 = 0;
constexpr int kValue1 = 1;
constexpr int kValueX = 2;
constexpr int kValueZ = 3;
constexpr int kNoValue = 4;
constexpr int kClassMask = 7;
constexpr int kClass0Shift = 16;
constexpr int kClass1Shift = 20;
constexpr int kFullEdge = 0x10;
constexpr int kDisconnected = 0x20;

// Analog styles (the row's format and 7).
constexpr int kStyleMask = 7;
constexpr int kStyleLine = 2;
constexpr int kStyleSteps = 3;
constexpr int kStylePoints = 5;

// The ticks of the real limits reach this far into the value cell.
constexpr int kLimitTick = 4;
// Room between a text and the box edges: the text starts 2 right of the
// change before it.
constexpr int kTextLead = 2;

// Flag sets for a step at or past the right edge of the view, and for one at or before its left
// edge.
constexpr int kOutside = kRulerAtEnd | kRulerAfter;
constexpr int kAtOrBefore = kRulerAtStart | kRulerBefore;

int ValueOf(int code) { return code & kValueMask; }

std::string LimitText(double value, int digits) {
  char text[64];
  if (digits == -1) {
    std::snprintf(text, sizeof text, "%g", value);
  } else {
    // The clamp bounds the length: 30 digits with sign, point and exponent fit well within the 64
    // characters.
    std::snprintf(text, sizeof text, "%.*e", std::clamp(digits, 0, 30), value);
  }
  return text;
}

}  // namespace

TKxWavePainter::TKxWavePainter(QPainter& painter, const TKxDisplaySettings& settings, TKxTextFit& fit,
                               int text_height)
    : p_(painter), settings_(settings), fit_(fit), textHeight_(text_height) {}

// A text starts kTextLead into its box, so a box narrower than this cannot show even the narrowest
// first character.
int TKxWavePainter::TextGap() const { return fit_.NarrowestCharacter() + kTextLead; }

// ---- The canvas ---------------------------------------------------------------

void TKxWavePainter::SetPen(const QColor& colour) {
  if (colour == pen_) return;
  // Waiting lines carry no colour of their own and are all painted in pen_, so they must go out
  // before it changes. Setting the same colour again keeps the batch growing.
  FlushLines();
  pen_ = colour;
}

void TKxWavePainter::Line(int x0, int y0, int x1, int y1) {
  // A waiting mark was asked for earlier than this line, so it is painted first.
  FlushMark();
  lines_.emplace_back(x0, y0, x1, y1);
}

void TKxWavePainter::LineTo(int x, int y) {
  const QPoint from = at_;
  at_ = QPoint(x, y);
  if (from == at_) return;
  // Straight lines leave out their end, a slanted one draws it.
  end_open_ = from.y() == y || from.x() == x;
  if (from.y() == y) {
    Line(from.x(), y, x > from.x() ? x - 1 : x + 1, y);
  } else if (from.x() == x) {
    Line(x, from.y(), x, y > from.y() ? y - 1 : y + 1);
  } else {
    Line(from.x(), from.y(), x, y);
  }
}

void TKxWavePainter::Mark(int x, int top, int bottom, const QColor& colour) {
  FlushLines();
  // Dense columns side by side with the same height and colour become one rectangle: marks at 20,
  // 21 and 22 end as a single fill 3 wide. A gap or another colour starts a new one.
  if (mark_.active && x == mark_.x1 + 1 && top == mark_.top && bottom == mark_.bottom &&
      colour == mark_.colour) {
    mark_.x1 = x;
    return;
  }
  FlushMark();
  mark_.active = true;
  mark_.x0 = mark_.x1 = x;
  mark_.top = top;
  mark_.bottom = bottom;
  mark_.colour = colour;
}

void TKxWavePainter::Stroke(int x, int top, int bottom) {
  FlushMark();
  if (top > bottom) std::swap(top, bottom);
  // One next to the last of the same height widens it.
  if (!strokes_.empty()) {
    QRect& last = strokes_.back();
    if (last.right() + 1 == x && last.top() == top && last.bottom() == bottom) {
      last.setRight(x);
      return;
    }
  }
  strokes_.emplace_back(x, top, 1, bottom - top + 1);
}

void TKxWavePainter::FlushLines() {
  if (!lines_.empty()) {
    p_.setPen(QPen(pen_, 1));
    p_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
    lines_.clear();
  }
  // Columns fill faster than lines draw; in the pen's colour, they may go
  // before or after its lines.
  if (!strokes_.empty()) {
    p_.setPen(Qt::NoPen);
    p_.setBrush(pen_);
    p_.drawRects(strokes_.data(), static_cast<int>(strokes_.size()));
    p_.setBrush(Qt::NoBrush);
    strokes_.clear();
  }
}

void TKxWavePainter::FlushMark() {
  if (!mark_.active) return;
  mark_.active = false;
  p_.fillRect(QRect(mark_.x0, mark_.top, mark_.x1 - mark_.x0 + 1, mark_.bottom - mark_.top + 1),
              mark_.colour);
}

void TKxWavePainter::FillBox(const TKxGridRect& box, const QColor& colour) {
  // What is waiting was drawn earlier and must lie under the fill, not over it.
  Flush();
  if (!box.Empty()) p_.fillRect(QtRect(box), colour);
}

void TKxWavePainter::Outline(const TKxOutline& o) {
  Line(o.left, o.top, o.right, o.top);
  Line(o.right, o.top, o.right, o.bottom);
  Line(o.left, o.bottom, o.right, o.bottom);
  Line(o.left, o.top, o.left, o.bottom);
}

void TKxWavePainter::BoxText(const std::string& text) {
  const TKxGridRect& box = g_.box;
  // The room runs from the text's start, not from the box's left edge.
  const int room = box.right - g_.textX;
  if (room <= 0 || box.Empty()) return;
  const QString& shown = fit_.Fit(text, room);
  if (shown.isEmpty()) return;
  Flush();
  // Only the painter's pen changes here. FlushLines sets it from pen_ every time, so the text
  // colour does not spill into later lines.
  p_.setPen(QtColour(settings_.text_color));
  const QPoint at(g_.textX, g_.textY + fit_.BaselineOffset() - fit_.Ascent());
  const QStaticText& laid_out = fit_.Static(shown);
  // Rows lower than the text show what of it lies between the rails.
  if (g_.textY < box.top || g_.textY + textHeight_ > box.bottom) {
    // Saving and restoring limits the clip to this text; without it later lines and boxes would be
    // cut to this box.
    p_.save();
    p_.setClipRect(QtRect(box), Qt::IntersectClip);
    p_.drawStaticText(at, laid_out);
    p_.restore();
    return;
  }
  p_.drawStaticText(at, laid_out);
}

// ---- Colours and levels -------------------------------------------------------

QColor TKxWavePainter::ClassColour(int strength_class, bool disconnected) const {
  // The class is three bits wide, so the default is 7. Only class 0 looks at the disconnected
  // flag.
  switch (strength_class) {
    case 0:
      return QtColour(disconnected ? settings_.disconnected : settings_.high_z);
    case 1:
      return QtColour(settings_.small);
    case 2:
      return QtColour(settings_.medium);
    case 3:
      return QtColour(settings_.weak);
    case 4:
      return QtColour(settings_.large);
    case 5:
      return QtColour(settings_.pull);
    case 6:
      return QtColour(settings_.strong);
    default:
      return QtColour(settings_.supply);
  }
}

QColor TKxWavePainter::LevelColour(int code) const {
  // A row of its own colour draws every level in it.
  if (row_colour_) return strong_;
  const int shift = ValueOf(code) == kValue0 ? kClass0Shift : kClass1Shift;
  return ClassColour(code >> shift & kClassMask, (code & kDisconnected) != 0);
}

int TKxWavePainter::LevelY(int code) const {
  switch (ValueOf(code)) {
    case kValue0:
      return g_.low;
    case kValue1:
      return g_.high;
    default:
      return g_.mid;
  }
}

int TKxWavePainter::RealY(double value, double min, double scale) const {
  const double y = g_.low - (value - min) * scale;
  // Equal real limits make the scale infinite, and the product infinite or not a number; such
  // values go to the low rail.
  if (!std::isfinite(y)) return g_.low;
  // A double beyond the range of int must not be cast, so it is limited first. Values outside the
  // real limits still land beyond the rails.
  return static_cast<int>(std::clamp(y, -static_cast<double>(kFarPixel), static_cast<double>(kFarPixel)));
}

// ---- Rows ---------------------------------------------------------------------

void TKxWavePainter::DrawRow(const TKxWaveWire& row, const TKxRowTrace& trace, TKxTimeRuler& ruler,
                             const TKxGridRect& cell) {
  if (!trace.has_history) return;
  p_.save();
  g_ = CellGeometry(cell, textHeight_);
  p_.fillRect(QtRect(cell), QtColour(settings_.background));
  frame_ = row.colour >= 0 ? QtColour(row.colour) : QtColour(settings_.text_frame);
  strong_ = row.colour >= 0 ? QtColour(row.colour) : QtColour(settings_.strong);
  row_colour_ = row.colour >= 0;
  pen_ = frame_;
  lines_.clear();
  strokes_.clear();
  mark_.active = false;
  ruler.ResetTrace();
  switch (DrawingOf(row)) {
    case TKxRowDrawing::kBus:
      DrawBus(trace, row.IsLogic() && (row.format & kStyleMask) != (kFormatChars & kStyleMask));
      break;
    case TKxRowDrawing::kScalar:
      DrawScalar(trace);
      break;
    case TKxRowDrawing::kEvent:
      DrawEvent(trace);
      break;
    case TKxRowDrawing::kAnalog:
      DrawAnalog(row, trace, ruler);
      break;
    case TKxRowDrawing::kNone:
      break;
  }
  Flush();
  p_.restore();
}

void TKxWavePainter::WriteCurrent(const TCurrent& current) {
  const TKxGridRect& box = g_.box;
  if (current.none || (current.has_text && current.text == "?")) {
    FillBox(box, QtColour(settings_.unknown));
    BoxText("no dump");
    return;
  }
  switch (current.kind) {
    case TKxBusValue::kAllX:
      FillBox(box, QtColour(settings_.unknown));
      break;
    case TKxBusValue::kAllZ:
      // No rails: the bus floats at mid height, without a value to read.
      if (box.right > box.left) {
        FillBox({box.left, g_.high, box.right, g_.low + 1}, QtColour(settings_.background));
        SetPen(QtColour(settings_.bus_z));
        Line(box.left, g_.mid, box.right - 1, g_.mid);
      }
      return;
    case TKxBusValue::kSomeXZ:
      // The box's rails in the Unknown colour tell of the x or z digits.
      if (box.right > box.left) {
        SetPen(QtColour(settings_.unknown));
        Line(box.left, g_.high, box.right - 1, g_.high);
        Line(box.left, g_.low, box.right - 1, g_.low);
      }
      break;
    case TKxBusValue::kPlain:
      break;
  }
  if (current.has_text) BoxText(current.text);
}

void TKxWavePainter::DrawBus(const TKxRowTrace& trace, bool digits) {
  const TKxGridRect& c = g_.cell;
  SetPen(frame_);
  MoveTo(c.left, g_.high);
  LineTo(c.right, g_.high);
  MoveTo(c.left, g_.low);
  LineTo(c.right, g_.low);
  TCurrent current;
  for (const TKxTraceStep& step : trace.steps) {
    if (step.flags & kOutside) break;
    if (!(step.flags & kAtOrBefore)) {
      NextBox(g_, step.x);
      WriteCurrent(current);
      if (step.Dense()) {
        Mark(step.x, g_.high, g_.low, step.unknown ? QtColour(settings_.unknown) : frame_);
      } else {
        SetPen(frame_);
        MoveTo(step.x, g_.high);
        LineTo(step.x, g_.low);
      }
    }
    current = {false, step.has_text, step.text,
               digits && step.has_text ? BusValueOf(step.text) : TKxBusValue::kPlain};
  }
  NextBox(g_, c.right);
  WriteCurrent(current);
}

void TKxWavePainter::UnknownBox(int x, int prev_x, const char* text, bool after_mark) {
  TKxOutline outline = BoxFrom(g_, x, prev_x);
  // The column of a dense mark keeps the mark.
  if (after_mark && outline.left == prev_x) outline.left = prev_x + 1;
  // The fill comes first, then the text and then the outline, since each would be hidden by a fill
  // made after it. The outline takes the pen set before the call.
  FillBox(g_.box, QtColour(settings_.unknown));
  BoxText(text);
  Outline(outline);
}

void TKxWavePainter::ScalarSegment(int x, int y, const TKxTraceStep* step, int level, int prev_code,
                                   int& prev_x, int prev_y, bool& after_mark) {
  const bool is_level = level == kValue0 || level == kValue1 || level == kValueZ;
  if (is_level) {
    SetPen(LevelColour(prev_code));
    LineTo(x, prev_y);
  } else {
    UnknownBox(x, prev_x, level == kValueX ? "x" : "no dump", after_mark);
    MoveTo(x, y);
  }
  after_mark = false;
  if (step && step->Dense()) {
    const int value = ValueOf(step->code);
    const bool unknown = step->unknown || (step->has_value && (value == kValueX || value == kNoValue));
    // An unread value is that of a history without strengths: strong.
    const QColor colour = !step->has_value ? strong_ : LevelColour(step->code);
    Mark(x, g_.high, g_.low, unknown ? QtColour(settings_.unknown) : colour);
    MoveTo(x + 1, y);
    after_mark = true;
  } else if (step && is_level) {
    if (step->code & kFullEdge) {
      MoveTo(x, y == g_.high ? g_.low : y == g_.low ? g_.high : g_.mid);
      LineTo(x, prev_y);
    }
    LineTo(x, y);
  }
  prev_x = x;
}

void TKxWavePainter::DrawScalar(const TKxRowTrace& trace) {
  const TKxGridRect& c = g_.cell;
  MoveTo(c.left, g_.mid);
  // Until a step sets a value there is none, so a first step inside the view gets a "no dump" box
  // to its left.
  int prev_x = c.left, prev_y = g_.mid, level = kNoValue, prev_code = kNoValue;
  bool after_mark = false;
  for (const TKxTraceStep& step : trace.steps) {
    if (step.flags & kOutside) break;
    const int y = LevelY(step.code);
    if (!(step.flags & kAtOrBefore)) {
      ScalarSegment(step.x, y, &step, level, prev_code, prev_x, prev_y, after_mark);
    } else {
      MoveTo(c.left, y);
    }
    prev_y = y;
    level = ValueOf(step.code);
    prev_code = step.code;
  }
  // The rest of the cell with the value in force.
  ScalarSegment(c.right, prev_y, nullptr, level, prev_code, prev_x, prev_y, after_mark);
}

void TKxWavePainter::DrawEvent(const TKxRowTrace& trace) {
  const TKxGridRect& c = g_.cell;
  const QColor strong = strong_;
  SetPen(strong);
  MoveTo(c.left, g_.low);
  int prev_x = c.left, prev = 0;
  bool after_mark = false;
  for (std::size_t i = 0;; ++i) {
    const TKxTraceStep* step = i < trace.steps.size() ? &trace.steps[i] : nullptr;
    if (step && (step->flags & kOutside)) step = nullptr;
    if (step && (step->flags & kRulerBefore)) {
      prev = ValueOf(step->code) == kNoValue ? kNoValue : 0;
      continue;
    }
    const int x = step ? step->x : c.right;
    const int value = step ? ValueOf(step->code) : 0;
    if (!step || !(step->flags & kRulerAtStart)) {
      if (prev == kNoValue) {
        UnknownBox(x, prev_x, "no dump", after_mark);
        MoveTo(x, g_.low);
      }
      SetPen(strong);
      LineTo(x, g_.low);
    }
    after_mark = false;
    if (step && step->Dense()) {
      Mark(x, g_.high, g_.low, step->unknown ? QtColour(settings_.unknown) : strong);
      MoveTo(x + 1, g_.low);
      after_mark = true;
    } else if (value == kValue1) {
      SetPen(strong);
      LineTo(x, g_.high);
      MoveTo(x, g_.low);
    }
    prev = value;
    prev_x = x;
    if (!step) return;
  }
}

void TKxWavePainter::AnalogStep(int style, int x, int prev_x, int y, int prev_y, const TKxTraceStep* step,
                                int flags, double min, double scale) {
  const bool inside = (flags & kRulerInside) && step;
  SetPen(strong_);
  const bool stroke = inside && step->Dense() && step->low <= step->high;
  const int top = stroke ? RealY(step->high, min, scale) : 0;
  const int bottom = stroke ? RealY(step->low, min, scale) : 0;
  // A dense column next to the last: its stroke, reaching down or up to
  // the trace's last height, joins them, no line needed.
  if (stroke && x == prev_x + 1 && y >= top && y <= bottom) {
    // A line that ended here left its last pixel to the next one.
    if (end_open_ && at_ == QPoint(prev_x, prev_y)) Stroke(prev_x, prev_y, prev_y);
    if (step->unknown) Mark(x, g_.high, g_.low, QtColour(settings_.unknown));
    Stroke(x, std::min(top, prev_y), std::max(bottom, prev_y));
    MoveTo(x, y);
    return;
  }
  switch (style) {
    case kStylePoints:
      if (inside && !step->Dense()) {
        FlushLines();
        FlushMark();
        p_.setPen(QPen(pen_, 1));
        p_.drawPoint(x, y);
      }
      break;
    case kStyleSteps:
      LineTo(x, prev_y);
      if (inside) LineTo(x, y);
      break;
    case kStyleLine:
      LineTo(x, y);
      break;
    default:
      if (inside) LineTo(x, y);
      break;
  }
  if (!inside || !step->Dense()) return;
  // A column of many samples: an x among them over the whole height, and
  // the range of their values.
  if (step->unknown) {
    Mark(x, g_.high, g_.low, QtColour(settings_.unknown));
    MoveTo(x, y);
  }
  if (stroke) Stroke(x, top, bottom);
}

TKxWavePainter::TAnalogScale TKxWavePainter::AnalogScale(const TKxWaveWire& row, const TKxRowTrace& trace) const {
  TAnalogScale a;
  if (row.IsReal()) {
    a.min = row.realMin;
    a.max = row.realMax;
    a.style = row.format & kStyleMask;
    return a;
  }
  a.style = row.analog == kAnalogLines ? kStyleLine : kStyleSteps;
  a.vector = true;
  // The whole dump's range once it was read for the format, else the view's.
  const bool whole = !row.analogView && row.numberFormat == row.format && row.numberMin <= row.numberMax;
  if (whole) {
    a.min = row.numberMin;
    a.max = row.numberMax;
  } else if (!TraceRange(trace, a.min, a.max)) {
    a.min = 0.0;  // nothing but x: any scale
    a.max = 1.0;
  }
  // One value all along: a line at mid height.
  if (!(a.max > a.min)) {
    a.min -= 1.0;
    a.max += 1.0;
  }
  return a;
}

void TKxWavePainter::DrawAnalog(const TKxWaveWire& row, const TKxRowTrace& trace, TKxTimeRuler& ruler) {
  const TKxGridRect& c = g_.cell;
  const TAnalogScale a = AnalogScale(row, trace);
  const double min = a.min;
  const double scale = (g_.low - g_.high) / (a.max - a.min);
  const int style = a.style;
  // A vector's value without a number is x; a real's, no value recorded.
  const char* unknown_text = a.vector ? "x" : "no dump";
  int prev_x = c.left - 1, prev_y = g_.low, prev_flags = 0;
  bool prev_none = false;
  uint64_t prev_time = ruler.Start().Value();
  SetPen(strong_);
  MoveTo(c.left - 1, g_.low);
  for (std::size_t i = 0;; ++i) {
    const TKxTraceStep* step = i < trace.steps.size() ? &trace.steps[i] : nullptr;
    int x = c.right, y = prev_y, flags = 0;
    bool none = false;
    bool last = !step;
    if (step) {
      y = RealY(step->real, min, scale);
      // A dense column read from the summaries alone: the trace joins its
      // stroke where it comes from.
      if (!step->has_value && step->Dense() && step->low <= step->high)
        y = std::clamp(prev_y, RealY(step->high, min, scale), RealY(step->low, min, scale));
      // The walk placed the steps inside the view; the ruler places those
      // at the edges, after the step before them, for the clipping there.
      const uint64_t time_before = prev_time;
      prev_time = step->time;
      int unused = 0;
      if (step->flags == kRulerInside) {
        flags = kRulerInside;
        x = step->x;
        if (prev_flags & kRulerBefore) {
          ruler.TimeToX(Time(time_before), unused);
          ruler.TimeToX(Time(step->time), unused);
        }
      } else {
        if (step->flags & kOutside) ruler.TimeToX(Time(time_before), unused);
        flags = ruler.TimeToX(Time(step->time), x);
      }
      none = step->no_value;
      if (flags & kOutside) {
        y = ruler.ClipRightY(y, prev_y);
        x = c.right;
        last = true;
      } else if (flags & kAtOrBefore) {
        if (flags & kRulerBefore) x = c.left - 1;
        prev_flags = flags;
        prev_none = none;
        prev_x = x;
        prev_y = y;
        MoveTo(x, y);
        continue;
      } else if (prev_flags & kRulerBefore) {
        prev_y = ruler.ClipLeftY(y, prev_y);
        MoveTo(prev_x, prev_y);
      }
    }
    // A vector's x stretch of several records is one box.
    if (a.vector && prev_none && none && !last) {
      prev_flags = flags;
      continue;
    }
    if (prev_none) {
      UnknownBox(x, prev_x, unknown_text, false);
      MoveTo(x, y);
      // The trace goes on from the box's end, not from under it.
      if (a.vector) prev_y = y;
    }
    if (!(a.vector && none && !prev_none && step && !step->Dense())) {
      AnalogStep(style, x, prev_x, y, prev_y, step, flags, min, scale);
    } else {
      // Into an x stretch: the trace ends where the box begins.
      SetPen(strong_);
      LineTo(x, prev_y);
      MoveTo(x, y);
    }
    prev_flags = flags;
    prev_none = none;
    prev_x = x;
    prev_y = y;
    if (last) return;
  }
}

// ---- The value cell of a real ---------------------------------------------------

void TKxWavePainter::DrawRealLimits(const TKxWaveWire& row, const TKxGridRect& cell) {
  // Too low a cell would have the two limits run into each other; with a text height of 14 it
  // takes 39 pixels.
  if (cell.Height() < 3 * textHeight_ - 3) return;
  g_ = CellGeometry(cell, textHeight_);
  pen_ = QtColour(settings_.text_color);
  lines_.clear();
  mark_.active = false;
  MoveTo(cell.right - kLimitTick, g_.high);
  LineTo(cell.right, g_.high);
  MoveTo(cell.right - kLimitTick, g_.low);
  LineTo(cell.right, g_.low);
  // The box ends where the ticks begin, so a long limit is cut before it reaches them. The upper
  // limit then sits at the box's top and the lower one at its bottom.
  g_.box = {cell.left, g_.box.top, cell.right - kLimitTick, g_.box.bottom};
  g_.textX = cell.left + kTextLead;
  g_.textY = g_.box.top;
  BoxText(LimitText(row.realMax, row.digits));
  g_.textY = g_.box.bottom - textHeight_;
  BoxText(LimitText(row.realMin, row.digits));
  // A text that shows has already painted the ticks; when neither fits, they are still waiting
  // here.
  Flush();
}

}  // namespace Kelvox
