// The walk that gives a row's waveform: from the view's start to its end,
// never from the history's first record. The swept walk asks the host once
// per row for every pixel column (kx_row_sweep.h) and costs about the width
// of the view; the plain walk reads the history record by record through
// the host's one-record requests, every record inside the view, which is
// what the picture of a sparse signal is checked against. Neither gives a
// step for a record that writes the value in force again.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/history/kx_row_sweep.h"
#include "viewer/waveform/model/kx_row_trace.h"

namespace Kelvox {

class TKxTimeRuler;
class TKxViewerHost;
struct TKxWaveWire;

// How the row is drawn: by its type word, its radix and its real limits,
// a vector by its analog style.
TKxRowDrawing DrawingOf(const TKxWaveWire& row);

// The smallest and largest number of a vector's values (in its format)
// from `start` to before `end`; false when it has no history or no value
// there is a number (all x).
bool NumberRange(TKxViewerHost& host, const TKxWaveWire& row, uint64_t start, uint64_t end, double& low,
                 double& high);
// Those of a swept trace's steps: the range of the view.
bool TraceRange(const TKxRowTrace& trace, double& low, double& high);

// The first time of each pixel column after the ruler's first: entry c - 1
// starts column StartX + c, exactly where TimeToX puts it.
std::vector<uint64_t> ColumnStarts(const TKxTimeRuler& ruler);

class TKxWaveWalk {
 public:
  // The view the walks cover: the ruler's times and columns.
  void SetView(const TKxTimeRuler& ruler);
  // The swept walk. A bus value text is read where the next change lies at
  // least text_gap columns further on. The trace stays valid until the
  // next swept walk.
  const TKxRowTrace& Swept(TKxViewerHost& host, const TKxWaveWire& row, int text_gap);
  // The plain walk, one step per record.
  TKxRowTrace Plain(TKxViewerHost& host, const TKxWaveWire& row, TKxTimeRuler& ruler) const;

 private:
  TKxTraceStep StepOf(const TKxRowSweepAnswer& answer, const TKxRowSweepValue& value) const;

  TKxRowSweepRequest request_;
  TKxRowTrace trace_;  // kept, so that its memory serves every row
  int x_start_ = 0;
};

}  // namespace Kelvox
