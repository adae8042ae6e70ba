// TKxDump: the value-history interface through which the scheduler, the
// VCD replay and the host's viewer requests reach the history.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Kelvox {

class TKxVar;
class TKxData;

// Codes of TimePointer.
inline constexpr int kTimeNow = 3;
inline constexpr int kTimeFirst = 4097;
inline constexpr int kTimeLast = 4098;
inline constexpr int kTimeCursor = 4100;

// Selectors of RealLimit.
inline constexpr int kRealLimitMax = 4128;
inline constexpr int kRealLimitMin = 4160;

// A value looked for in a history (FindValue): its A and B planes, `words`
// words each, compared under `mask` (bits outside it are not compared, so
// one bit of a vector can be looked for). With `differ` a record matches
// when it is not that value: the search finds where the value leaves it.
struct TKxValuePattern {
  const uint32_t* a = nullptr;
  const uint32_t* b = nullptr;
  const uint32_t* mask = nullptr;
  std::size_t words = 0;
  bool differ = false;
};

class TKxDump {
 public:
  virtual ~TKxDump() = default;

  // Puts the read cursor on the first record of var's history. False on
  // success, true when the value has no history.
  virtual bool Select(TKxVar* var) = 0;
  // As Select, for the history of the value object data (array elements).
  virtual bool SelectData(TKxVar* var, TKxData* data) = 0;
  // Two words (low, high) of a time: kTimeNow, kTimeFirst, kTimeLast, or
  // kTimeCursor for the record at the read cursor (null when there is none).
  // A cursor time is a copy: it keeps the time it had when handed out, and
  // stays valid while the next seven times are handed out by kTimeCursor
  // and NearestChange together, whatever happens to the histories.
  virtual const uint32_t* TimePointer(int code) = 0;
  // The reader variable holding the value at the cursor; advance moves the
  // cursor to the next record.
  virtual TKxVar* Fetch(bool advance) = 0;
  // The reader variable holding the value in force at time t, or null when
  // there is no history or t lies before its first record.
  virtual TKxVar* ValueAtData(TKxVar* var, TKxData* data, uint64_t t) = 0;
  virtual TKxVar* ValueAt(TKxVar* var, uint64_t t) = 0;
  virtual int Reserved6() = 0;
  virtual void Reserved7() = 0;
  // Starts keeping a history of var's value; withInitial makes its first
  // record (unknown from the first recorded time) when it has none.
  virtual void Watch(TKxVar* var, bool withInitial) = 0;
  // True when there is no history; otherwise clears the watch marker.
  virtual bool Unwatch(TKxVar* var) = 0;
  virtual void EmptyHistories() = 0;
  // Records var's present value at the current time.
  virtual void Record(TKxVar* var) = 0;
  // Two words of the time of the change nearest to t, or null; a copy that
  // stays valid as a cursor time of TimePointer does.
  virtual const uint32_t* NearestChange(TKxVar* var, uint64_t t) = 0;
  virtual double RealLimit(TKxVar* var, int which) = 0;

  // As Select and SelectData, but the cursor starts where a walk that
  // draws from time t on needs to start: the last record of the leading run
  // of records before t (the first record when none lies before t). A walk
  // from there reads what a walk from the first record reads from that
  // point on, so painting a view costs what is visible.
  virtual bool SelectAt(TKxVar* var, uint64_t t) = 0;
  virtual bool SelectDataAt(TKxVar* var, TKxData* data, uint64_t t) = 0;

  // Two words of the time of the first (last: the last) record at a time
  // from..to of the history of data (null: var's own value) that matches
  // the pattern where the record before it does not: the times at which
  // the value becomes the pattern (or, with differ, leaves it). Null when there is none, without
  // a history, for a real history, or when the pattern's width is not the
  // history's. The time stays valid as a cursor time does. The search
  // reads the records in their packed form, without the reader variable
  // and without moving the read cursor.
  virtual const uint32_t* FindValue(TKxVar* var, TKxData* data, uint64_t from, uint64_t to,
                                    const TKxValuePattern& pattern, bool last) = 0;
};

}  // namespace Kelvox
