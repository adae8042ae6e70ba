/*
 * Maps a time range linearly onto a pixel range and back, and lays ticks on round multiples of 1
 * or 5 times a power of ten. SetRange or MakeTicks must come first, since the other mappings read
 * the range they store. TimeToX also remembers the last two times it was given, and the clip
 * functions interpolate between those. MakeTicks calls TimeToX as well, so ResetTrace belongs
 * between making ticks and following a waveform.
 */
#include "viewer/waveform/model/kx_time_ruler.h"

#include "viewer/waveform/model/kx_time_math.h"

namespace Kelvox {

const std::array<TKxUInt64, 40>& TKxTimeRuler::Steps() {
  static const std::array<TKxUInt64, 40> steps = [] {
    std::array<TKxUInt64, 40> s;
    s[0] = Time(0);
    uint64_t decade = 1;
    // Gives 1, 5, 10, 50 and so on; entry 39 is 10^19, the last of the series that fits in 64
    // bits, so the array cannot simply be made longer.
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (i % 2 == 1) {
        s[i] = Time(decade);
      } else {
        s[i] = Time(5 * decade);
        decade *= 10;
      }
    }
    return s;
  }();
  return steps;
}

TKxTimeRuler::TKxTimeRuler() : tStart_(Time(0)), tEnd_(Time(0)), prevTime_(Time(0)), curTime_(Time(0)) {}

void TKxTimeRuler::SetRange(const TKxUInt64& tStart, const TKxUInt64& tEnd, int xStart, int xEnd) {
  tStart_ = Defined(tStart);
  tEnd_ = Defined(tEnd);
  xStart_ = xStart;
  xEnd_ = xEnd;
}

TKxUInt64 TKxTimeRuler::StepFor(const TKxUInt64& a) {
  for (std::size_t i = 1; i < Steps().size(); ++i) {
    if (Steps()[i] >= a) return Steps()[i];
  }
  return Time(0);
}

int TKxTimeRuler::MakeTicks(const TKxUInt64& tStart, const TKxUInt64& tEnd, int xStart, int xEnd,
                            int minSpacing) {
  SetRange(tStart, tEnd, xStart, xEnd);
  minSpacing_ = minSpacing > 0 ? minSpacing : 1;
  tickTimes_.clear();
  tickX_.clear();
  nextTick_ = 0;
  const int n = xEnd > xStart ? (xEnd - xStart) / minSpacing_ : 0;
  if (n == 0) return 0;
  const TKxUInt64 span = Minus(tEnd_, tStart_);
  TKxUInt64 step = Time(1);
  TKxUInt64 t = tStart_;
  // For 250..1250 and room for 10 ticks the step is 100; the start leaves a rest of 50, so the
  // first tick is 200 + 100 = 300. A span of at most n keeps step 1 and starts at tStart itself.
  if (span > static_cast<uint64_t>(n)) {
    step = StepFor(Divide(span, Time(static_cast<uint64_t>(n))));
    if (step == 0u) return 0;
    const TKxUInt64 rest = Time(tStart_.Value() % step.Value());
    if (rest != 0u) {
      const TKxUInt64 below = Minus(tStart_, rest);
      if (Minus(Time(kMaxTime), below) < step) return 0;  // no multiple of step left in 64 bits
      t = Plus(below, step);
    }
  }
  for (;;) {
    int x = 0;
    const int where = TimeToX(t, x);
    if (where == kRulerBefore || x > xEnd) break;
    tickTimes_.push_back(t);
    tickX_.push_back(x);
    if (Minus(Time(kMaxTime), t) < step) break;  // the next tick would lie past 2^64 - 1
    t = Plus(t, step);
  }
  return static_cast<int>(tickTimes_.size());
}

int TKxTimeRuler::NextTick(TKxUInt64& time) {
  if (nextTick_ >= tickTimes_.size()) return -1;
  time = tickTimes_[nextTick_];
  return tickX_[nextTick_++];
}

int TKxTimeRuler::TimeToX(const TKxUInt64& t, int& x) {
  // The shift happens even when t lies before the view, so that ClipLeftY has the time of the
  // point left of the edge.
  prevTime_ = curTime_;
  curTime_ = Defined(t);
  if (t < tStart_) return kRulerBefore;
  if (t == tStart_) {
    x = xStart_;
    return kRulerAtStart;
  }
  if (t == tEnd_) {
    x = xEnd_;
    return kRulerAtEnd;
  }
  x = xStart_ + ScalePixels(Minus(t, tStart_), xEnd_ - xStart_, Minus(tEnd_, tStart_));
  return t < tEnd_ ? kRulerInside : kRulerAfter;
}

TKxUInt64 TKxTimeRuler::XToTime(int x) const {
  // This also keeps both differences below positive before they are cast to unsigned.
  if (xEnd_ <= xStart_ || x <= xStart_) return tStart_;
  const TKxUInt64 dx = Time(static_cast<uint64_t>(x - xStart_));
  const TKxUInt64 dxFull = Time(static_cast<uint64_t>(xEnd_ - xStart_));
  return Plus(tStart_, MulDiv(Minus(tEnd_, tStart_), dx, dxFull));
}

void TKxTimeRuler::ResetTrace() { prevTime_ = curTime_ = tStart_; }

int TKxTimeRuler::ClipY(const TKxUInt64& edge, int y, int prevY) const {
  if (y == prevY) return y;
  const TKxUInt64 along = Minus(edge, prevTime_);
  const TKxUInt64 whole = Minus(curTime_, prevTime_);
  if (whole == 0u) return y;
  // The height is scaled as a positive number, because ScalePixels gives 0 for a negative one, and
  // the direction is put back at the end. From y 40 at time 100 to y 0 at time 200, an edge at 150
  // gives 40 - 20 = 20.
  const int64_t dy = prevY < y ? static_cast<int64_t>(y) - prevY : static_cast<int64_t>(prevY) - y;
  const int part = ScalePixels(along, static_cast<int>(dy < kFarPixel ? dy : kFarPixel), whole);
  return prevY < y ? prevY + part : prevY - part;
}

int TKxTimeRuler::ClipRightY(int y, int prevY) const { return ClipY(tEnd_, y, prevY); }

int TKxTimeRuler::ClipLeftY(int y, int prevY) const { return ClipY(tStart_, y, prevY); }

}  // namespace Kelvox
