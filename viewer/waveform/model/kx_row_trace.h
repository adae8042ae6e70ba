// TKxRowTrace: what the painter draws a row's waveform from. A list of
// steps in the order of the row's history: the record in force before the
// view, those inside it, and the first one at or after its end. A step is
// one record, or all the records of one pixel column, which the painter
// then draws as one dense mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvox {

struct TKxTraceStep {
  uint64_t time = 0;
  // Where the time lies (the ruler's kRuler* flags) and its pixel column
  // (not set before the view).
  int flags = 0;
  int x = 0;
  std::size_t changes = 1;       // more than one: a dense column
  bool unknown = false;          // a dense column with an x among its values
  double low = 0.0, high = 0.0;  // the values of a dense column of a real
  // The value in force after the step; a dense column that another one
  // follows at once may leave it unread (has_value false): their marks
  // hide it.
  bool has_value = true;
  int code = 0;
  double real = 0.0;
  bool no_value = false;  // a real that reads "?"
  bool has_text = false;  // the text was read (there is room for it)
  std::string text;

  bool Dense() const { return changes > 1; }
};

struct TKxRowTrace {
  bool has_history = false;
  std::vector<TKxTraceStep> steps;
};

// How a row's waveform is drawn.
enum class TKxRowDrawing { kNone, kBus, kScalar, kEvent, kAnalog };

}  // namespace Kelvox
