// TKxTimeRuler: the mapping between times and pixel columns of the time
// axis and the waveform cells under it, and the ticks of the axis. Exact on
// the whole 64-bit range: products go through 128 bits.
#pragma once

#include <array>
#include <vector>

#include "kernel/text/kx_uint64.h"

namespace Kelvox {

// Result flags of TimeToX.
inline constexpr int kRulerInside = 1;
inline constexpr int kRulerAtStart = 2;
inline constexpr int kRulerAtEnd = 4;
inline constexpr int kRulerBefore = 8;
inline constexpr int kRulerAfter = 16;

class TKxTimeRuler {
 public:
  TKxTimeRuler();

  // Maps tStart..tEnd onto xStart..xEnd and makes the ticks, at least
  // minSpacing pixels apart, on multiples of the first candidate step that
  // is wide enough. Returns the number of ticks.
  int MakeTicks(const TKxUInt64& tStart, const TKxUInt64& tEnd, int xStart, int xEnd, int minSpacing);
  // The next tick's pixel column and time, or -1 when all have been read.
  int NextTick(TKxUInt64& time);
  // Where t lies (the kRuler* flags); x is set except before tStart.
  int TimeToX(const TKxUInt64& t, int& x);
  // The time at pixel column x (x before xStart counts as xStart).
  TKxUInt64 XToTime(int x) const;
  // The edge interpolation starts afresh at tStart.
  void ResetTrace();
  // y at tEnd (tStart) on the line from (prevTime, prevY) to (curTime, y).
  int ClipRightY(int y, int prevY) const;
  int ClipLeftY(int y, int prevY) const;

  // The mapping alone, without ticks.
  void SetRange(const TKxUInt64& tStart, const TKxUInt64& tEnd, int xStart, int xEnd);

  const TKxUInt64& Start() const { return tStart_; }
  const TKxUInt64& End() const { return tEnd_; }
  int StartX() const { return xStart_; }
  int EndX() const { return xEnd_; }
  const std::vector<TKxUInt64>& TickTimes() const { return tickTimes_; }
  const std::vector<int>& TickX() const { return tickX_; }
  static const std::array<TKxUInt64, 40>& Steps();

 private:
  int ClipY(const TKxUInt64& edge, int y, int prevY) const;
  // The first candidate step of at least a; 0 when none is.
  static TKxUInt64 StepFor(const TKxUInt64& a);

  TKxUInt64 tStart_, tEnd_;
  int xStart_ = 0, xEnd_ = 0;
  int minSpacing_ = 1;
  std::vector<TKxUInt64> tickTimes_;
  std::vector<int> tickX_;
  std::size_t nextTick_ = 0;
  TKxUInt64 prevTime_, curTime_;
};

}  // namespace Kelvox
