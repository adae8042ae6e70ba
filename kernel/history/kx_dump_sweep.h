// TKxDumpSweep: what one history shows in each pixel column of a view, in
// one pass. The waveform view draws a column that holds more than one
// change as a single mark, so the sweep needs, per column, only how many
// changes fall into it, whether any of them is x, the range of a real's
// values and the last change; it seeks from column to column instead of
// reading every record, and a paint costs about the width times the log
// of the history, not its length. A record that writes the value in force
// again (a $dumpall, a periodic write) is kept by the history but is no
// change here. Vectors of up to 64 bits read as numbers whose columns hold
// a few records each are read in runs instead: each record once, for the
// column's end, its range and the number at its end.
//
// Whether records hold an x, which records change the value (or a single
// bit), and the value range of reals (and of vectors read as numbers, one
// summary for each way of reading them) are kept per chunk in summaries
// made the first time a sweep needs them. Chunks never change once written, except the open
// one, whose summary is made again when it has grown; the history's owner
// calls Forget whenever it clears or rebuilds histories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "kernel/history/kx_dump_buffer.h"

namespace Kelvox {

// A sweep's question. Column 0 starts after `start`; column c (1 and up)
// starts at column_starts[c - 1]; the last column ends before `end`.
// Records at `start` itself are reported apart (TKxSweepEntry::at_start),
// those before it as the value in force, the first at or after `end` as
// the record after the view.
struct TKxSweepAsk {
  uint64_t start = 0;
  uint64_t end = 0;
  const uint64_t* column_starts = nullptr;
  std::size_t column_count = 0;  // entries of column_starts: the columns less one
  // The plane bit a row of one bit shows, or -1 for the whole value. With a
  // bit, only records that change that bit (value or strength) count.
  int bit = -1;
  // Reals, and vectors read as numbers: the smallest and largest value of
  // each column.
  bool limits = false;
  // A vector's values as the numbers they stand for (ValueNumber,
  // kx_value_format.h) in this format, of `width` bits; x and z count in
  // no range.
  bool numbers = false;
  uint32_t number_format = 0;
  uint32_t width = 0;
  bool declared_signed = false;
  // Every record counts, also one that holds the value before it again
  // (an event's records are its occurrences). Not with a bit.
  bool every_record = false;
  // A column that surely holds several records and that such a column
  // follows at once may be answered from the summaries alone, without
  // reading a record: records is then 2 (at least two), unknown tells of an
  // x among them or among the few records next to them, and last is a
  // record of the column. For a painter that covers such columns with
  // marks; not with a bit, nor with the limits of reals. With the numbers'
  // limits the range is that of the records from the sample before the
  // column to the one after it (a few hundred records more, at most).
  bool coarse = false;
};

struct TKxSweepEntry {
  std::size_t column = 0;
  bool at_start = false;         // the records at the view's start time
  std::size_t records = 0;       // changes in the column (of the value, with a bit of the bit)
  bool unknown = false;          // any of them x (only made for more than one)
  bool coarse = false;           // answered from the summaries (TKxSweepAsk::coarse)
  // The column's last change; of a coarse entry only its chunk and its
  // number (PlaceIn makes a place to read from them).
  TKxDumpBuffer::TPlace last;
  uint64_t time = 0;             // and its time
  double low = 0.0, high = 0.0;  // with limits, more than one record
  // Numbers of a short vector, where the sweep read the column's records
  // in a run: the last change's number (NaN for x or z), read already.
  bool has_number = false;
  double number = 0.0;
};

struct TKxSweepResult {
  bool has_before = false;  // a record before start: the value in force there
  TKxDumpBuffer::TPlace before;
  uint64_t before_time = 0;
  std::vector<TKxSweepEntry> entries;  // in time order, at most one per column
  bool has_after = false;              // the first record at or after end
  TKxDumpBuffer::TPlace after;
  uint64_t after_time = 0;

  void Clear() {
    has_before = has_after = false;
    entries.clear();
  }
};

class TKxDumpSweep {
 public:
  void Sweep(const TKxDumpBuffer& history, const TKxSweepAsk& ask, TKxSweepResult& result);
  // The times of the first and the last record from..to of an ordered
  // history that change a plane bit (its value or strength), from the same
  // summaries, which a bit row's paint has made already; false when none
  // does, or for a history whose times go back somewhere.
  bool BitChangeSpan(const TKxDumpBuffer& history, int bit, uint64_t from, uint64_t to, uint64_t& first,
                     uint64_t& last);
  // Drops every summary.
  void Forget() {
    summaries_.clear();
    column_marks_ = {};
  }
  // Summaries kept, for tests.
  std::size_t SummaryCount() const { return summaries_.size(); }

 private:
  class TSweeper;
  // What a sweep needs to know of one chunk without reading its records;
  // small, as a sweep over a long view asks it of every chunk.
  struct TChunkSummary {
    std::size_t records = 0;  // the chunk's records when it was summarised
    bool made = false;
    bool closed = false;       // it was not the open chunk then
    std::size_t unknowns = 0;  // changes to a value with an x
    std::size_t changes = 0;   // records that change the value (with a bit: the bit)
    // Its samples in TSummary::samples: the times of every kSampleStep-th
    // record from the first.
    std::size_t sample_at = 0, samples = 0;
    // Ranged records (reals, numbers): the smallest and largest of them.
    double low = 0.0, high = 0.0;
  };
  // What only the columns of few records ask of a chunk.
  struct TChunkDetail {
    std::vector<uint64_t> unknown_bits;  // a bit per record, while unknowns > 0
    std::vector<uint64_t> change_bits;   // a bit per record that changes the value (the bit)
    std::vector<uint32_t> changes_before;  // the set change bits before each word, and all of them
    std::vector<double> low, high;       // reals: per block of records
  };
  struct TSummary {
    std::size_t step = 0;  // records per sample, fixed when the summary is made
    std::vector<TChunkSummary> chunks;
    std::vector<TChunkDetail> details;
    // Each chunk's first and last time, side by side, so that passing over
    // chunks reads no chunk.
    std::vector<uint64_t> first, last;
    // The chunks' samples one after the other, and a bit per sample for an
    // x among the records from it to the next.
    std::vector<uint64_t> samples;
    std::vector<uint64_t> unknown_blocks;
    // Ranged records: the smallest and largest value from each sample to
    // the next, beside the samples, and of each chunk side by side (NaN for
    // a chunk not summarised yet), so that a long column reads no chunk's
    // summary.
    std::vector<double> sample_low, sample_high;
    std::vector<double> chunk_low, chunk_high;
  };

  // A bit of the history (0 and up), the whole value (-1), or its values
  // read as numbers of one format (below -1).
  TSummary& SummaryOf(const TKxDumpBuffer& history, int key) { return summaries_[{&history, key}]; }

  // The first mark at or after each column's end (the last column's: the
  // view's end) in a table of marks in time order, for the view asked
  // about last: the rows of one view share the table, and their seeks then
  // compare marks instead of looking up times.
  struct TColumnMarks {
    const TKxDumpMarks* marks = nullptr;
    uint64_t count = 0;  // marks in the table when they were found
    uint64_t end = 0;
    std::vector<uint64_t> starts;  // the view's column starts
    std::vector<uint64_t> bounds;
    bool ascending = true;  // the starts, and the end after them
  };
  // Null for a view whose column starts go back somewhere.
  const std::vector<uint64_t>* ColumnMarks(const TKxDumpMarks& marks, const TKxSweepAsk& ask);

  std::map<std::pair<const TKxDumpBuffer*, int>, TSummary> summaries_;
  TColumnMarks column_marks_;
};

}  // namespace Kelvox
