// The row sweep of the waveform view: one request that answers, for a
// signal's history and the pixel columns of a view, what each column shows
// (how many changes it holds, whether any is x, the value in force at its
// end), so that a paint reads about one value per column however long the
// history is. The request and its answer are plain records; the host
// passes them between the window and the history unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvox {

// What to read of each column's value.
inline constexpr uint32_t kSweepCodes = 1;   // the logic code (value, strengths) of bit_index
inline constexpr uint32_t kSweepReals = 2;   // the value as a real
inline constexpr uint32_t kSweepTexts = 4;   // the value text where a box has room for it
inline constexpr uint32_t kSweepLimits = 8;  // the smallest and largest value of a column (reals, numbers)
// Vectors: the value as the number it stands for in `format` (ValueNumber,
// kx_value_format.h) in place of a real, NaN for x and z; with
// kSweepLimits the range of a column's numbers.
inline constexpr uint32_t kSweepNumbers = 16;

struct TKxRowSweepRequest {
  // The view: column 0 starts after start, column c (1 and up) at
  // column_starts[c - 1]; the last column ends before end.
  uint64_t start = 0;
  uint64_t end = 0;
  std::vector<uint64_t> column_starts;
  uint32_t reads = 0;  // kSweep* bits
  int bit_index = 0;   // the declared index of the logic codes
  // A row of one bit of a vector: only changes of that bit count.
  bool bit_row = false;
  int format = 0;  // of the value texts
  // A column's text is read when the next column with changes lies at
  // least this many columns further on (the last: the last column); the
  // value in force at the start always has its text.
  int text_gap = 1;
  // The value of a column of several changes that the next column, of
  // several changes too, follows at once is not read: both are drawn as
  // marks over their whole height, which hide it. Only where the history
  // has no strengths, whose values could give such a column its colour.
  bool skip_covered = false;
};

struct TKxRowSweepValue {
  uint64_t time = 0;  // of the record the value is read from
  // false: a column skip_covered left unread, or a column of numbers with
  // their limits answered from the summaries (its range holds the value)
  bool read = true;
  int code = 0;       // kSweepCodes
  double real = 0.0;  // kSweepReals, kSweepNumbers
  int text = -1;      // an index into the answer's texts, -1 for none
};

struct TKxRowSweepColumn {
  int column = 0;
  bool at_start = false;  // the records at start itself
  // Changes in the column (a bit row: of the bit; a record that writes the
  // value in force again is none, and a column of only such records is not
  // answered); 2, for "at least two", where a column that skip_covered
  // leaves unread is answered from the history's summaries, and unknown
  // then also tells of an x among the few records next to the column.
  std::size_t changes = 0;
  bool unknown = false;          // more than one change, and one of them x
  // kSweepLimits, more than one change; low above high when none of them
  // had a number (all x).
  double low = 0.0, high = 0.0;
  TKxRowSweepValue value;        // the value in force at the column's end
};

struct TKxRowSweepAnswer {
  bool has_before = false;  // the value in force before start
  TKxRowSweepValue before;
  std::vector<TKxRowSweepColumn> columns;  // the columns with changes, in order
  bool has_after = false;                  // the first record at or after end
  TKxRowSweepValue after;
  std::vector<std::string> texts;
};

}  // namespace Kelvox
