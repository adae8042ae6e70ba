// The row sweep against a plain walk over the records: for every value
// layout, ordered histories of many chunks and histories whose times go
// back, whole values and single bits, views of every width; then the
// sweep through the history control with its value texts and codes.
#include "kernel/history/kx_dump_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_value_format.h"
#include "tests/kernel/history/dump_walk_model.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

const TShape kShapes[] = {
    {"1 bit", 1, false, 0x1},          {"8 bits", 1, false, 0xFF},
    {"32 bits", 1, false, 0xFFFFFFFF}, {"1 bit with strength", 1, true, 0x1},
    {"64 bits", 2, false, 0xFFFFFFFF}, {"74 bits", 3, false, 0x3FF},
    {"real", kRealWords, false, 0},
};

struct TRecords {
  // Histories given one store share its table of times.
  explicit TRecords(const TShape& s, TKxDumpStore* store = nullptr)
      : shape(s), buffer(std::make_unique<TKxDumpBuffer>(s.nw, s.strength, true, s.top_mask, store)) {}

  // A value that keeps most bits of the last one, with an x now and then;
  // now and then the last one again, unless `changes`.
  void Add(uint64_t t, std::mt19937_64& rng, bool changes = false) {
    std::vector<uint32_t> words(buffer->Stride(), 0);
    if (shape.nw == kRealWords) {
      const double v = static_cast<double>(rng() % 2001) / 7.0 - 100.0;
      std::memcpy(words.data(), &v, sizeof v);
    } else {
      const std::size_t nw = static_cast<std::size_t>(shape.nw);
      if (!values.empty()) words = values.back();
      for (std::size_t w = 0; w < words.size(); ++w) {
        if (rng() % 3 == 0) words[w] ^= static_cast<uint32_t>(rng()) & static_cast<uint32_t>(rng());
      }
      for (std::size_t w = nw; w < 2 * nw; ++w) words[w] = rng() % 9 == 0 ? static_cast<uint32_t>(rng()) : 0;
      for (std::size_t w = 0; w < words.size(); ++w) {
        if (w % nw == nw - 1) words[w] &= shape.top_mask;
      }
      if (changes && !values.empty() && words == values.back()) words[0] ^= 1;
    }
    ASSERT_TRUE(buffer->Append(t, words.data()));
    times.push_back(t);
    values.push_back(std::move(words));
  }

  bool Unknown(std::size_t i, int bit) const {
    if (shape.nw == kRealWords) return false;
    const std::size_t nw = static_cast<std::size_t>(shape.nw);
    const std::vector<uint32_t>& w = values[i];
    if (bit >= 0) return (w[nw + bit / 32] >> (bit % 32) & 1u) && !(w[bit / 32] >> (bit % 32) & 1u);
    for (std::size_t k = 0; k < nw; ++k) {
      if (w[nw + k] & ~w[k]) return true;
    }
    return false;
  }
  unsigned State(std::size_t i, int bit) const {
    const std::size_t nw = static_cast<std::size_t>(shape.nw);
    unsigned state = 0;
    for (std::size_t plane = 0; plane < buffer->Stride() / nw; ++plane)
      state |= (values[i][plane * nw + bit / 32] >> (bit % 32) & 1u) << plane;
    return state;
  }
  double Real(std::size_t i) const {
    double v;
    std::memcpy(&v, values[i].data(), sizeof v);
    return v;
  }

  TShape shape;
  std::unique_ptr<TKxDumpBuffer> buffer;
  std::vector<uint64_t> times;
  std::vector<std::vector<uint32_t>> values;
};

// What the sweep answers, with records as their numbers.
struct TExpected {
  struct TEntry {
    std::size_t column = 0;
    bool at_start = false;
    std::size_t records = 0;
    std::size_t last = 0;
    bool unknown = false;
    double low = kRealMinStart, high = kRealMaxStart;
  };
  std::size_t before = kNoRecord, after = kNoRecord;
  std::vector<TEntry> entries;
};

// A record's value in a range: a real's, or a vector's number (x and z
// have none, and no range takes NaN).
double RangedValue(const TRecords& r, const TKxSweepAsk& ask, std::size_t i) {
  if (r.shape.nw == kRealWords) return r.Real(i);
  if (!ask.numbers || ask.bit >= 0) return std::nan("");
  const uint32_t* w = r.values[i].data();
  return ValueNumber(w, w + r.shape.nw, ask.width, ask.number_format, ask.declared_signed);
}

// The plain walk from the record a walk may start with: every record
// until the first at or after the end, each that changes the value (with a
// bit: the bit) in the column of its time.
TExpected Walk(const TRecords& r, const TKxSweepAsk& ask) {
  TExpected e;
  const std::size_t first = LinearWalkStart(r.times, ask.start);
  bool has_previous = false;
  unsigned previous = 0;
  for (std::size_t i = first; i < r.times.size(); ++i) {
    const uint64_t t = r.times[i];
    // A view of one time: its records lie at the start.
    if (t >= ask.end && t != ask.start) {
      e.after = i;
      break;
    }
    bool counts = true;
    if (ask.bit >= 0) {
      const unsigned state = r.State(i, ask.bit);
      counts = !has_previous || state != previous;
      previous = state;
    } else {
      counts = !has_previous || r.values[i] != r.values[i - 1];
    }
    has_previous = true;
    if (e.entries.empty() && t < ask.start) {
      e.before = i;
      continue;
    }
    if (!counts) continue;
    if (t <= ask.start) {
      if (e.entries.empty()) e.entries.push_back({0, true});
    } else {
      const std::size_t column = static_cast<std::size_t>(
          std::upper_bound(ask.column_starts, ask.column_starts + ask.column_count, t) - ask.column_starts);
      if (e.entries.empty() || e.entries.back().at_start || column > e.entries.back().column)
        e.entries.push_back({column, false});
    }
    TExpected::TEntry& entry = e.entries.back();
    ++entry.records;
    entry.last = i;
    entry.unknown = entry.unknown || r.Unknown(i, ask.bit);
    const double v = RangedValue(r, ask, i);
    if (!std::isnan(v)) {
      entry.low = std::min(entry.low, v);
      entry.high = std::max(entry.high, v);
    }
  }
  return e;
}

void ExpectPlace(const TRecords& r, const TKxDumpBuffer::TPlace& got, std::size_t want,
                 const std::string& what) {
  const TKxDumpBuffer::TPlace place = r.buffer->Locate(want);
  EXPECT_EQ(got.chunk, place.chunk) << what;
  EXPECT_EQ(got.index, place.index) << what;
}

void ExpectSweepMatchesWalk(TKxDumpSweep& sweep, const TRecords& r, const TKxSweepAsk& ask,
                            const std::string& what) {
  TKxSweepResult got;
  sweep.Sweep(*r.buffer, ask, got);
  const TExpected want = Walk(r, ask);
  ASSERT_EQ(got.has_before, want.before != kNoRecord) << what;
  if (got.has_before) ExpectPlace(r, got.before, want.before, what + " before");
  ASSERT_EQ(got.has_after, want.after != kNoRecord) << what;
  if (got.has_after) ExpectPlace(r, got.after, want.after, what + " after");
  ASSERT_EQ(got.entries.size(), want.entries.size()) << what;
  for (std::size_t i = 0; i < want.entries.size(); ++i) {
    const TKxSweepEntry& g = got.entries[i];
    const TExpected::TEntry& w = want.entries[i];
    const std::string at = what + " entry " + std::to_string(i);
    ASSERT_EQ(g.column, w.column) << at;
    ASSERT_EQ(g.at_start, w.at_start) << at;
    ASSERT_EQ(g.records, w.records) << at;
    ExpectPlace(r, g.last, w.last, at);
    EXPECT_EQ(g.time, r.times[w.last]) << at;
    if (g.has_number) {
      // Read with the column's records: the last change's number.
      const double number = RangedValue(r, ask, w.last);
      EXPECT_TRUE(g.number == number || (std::isnan(g.number) && std::isnan(number))) << at;
    }
    if (w.records < 2) continue;
    EXPECT_EQ(g.unknown, w.unknown) << at;
    if (!ask.limits || (r.shape.nw != kRealWords && !ask.numbers)) continue;
    if (w.records < 512 || !r.buffer->Ordered()) {
      EXPECT_EQ(g.low, w.low) << at;
      EXPECT_EQ(g.high, w.high) << at;
      continue;
    }
    // A column this full takes the blocks of 64 records at its ends whole:
    // its own range at least, that of 63 more records on either side at most
    // (counted from the record after the change before it: records that
    // write the value again lie between).
    double low = kRealMinStart, high = kRealMaxStart;
    const std::size_t first = i > 0 ? want.entries[i - 1].last + 1 : want.before != kNoRecord ? want.before + 1 : 0;
    for (std::size_t k = first >= 63 ? first - 63 : 0; k <= w.last + 63 && k < r.times.size(); ++k) {
      const double v = RangedValue(r, ask, k);
      if (std::isnan(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    EXPECT_LE(g.low, w.low) << at;
    EXPECT_GE(g.high, w.high) << at;
    EXPECT_GE(g.low, low) << at;
    EXPECT_LE(g.high, high) << at;
  }
}

// Column starts of `columns` columns over start..end, as the view's ruler
// spreads them: some columns hold no time at all when the view is short.
std::vector<uint64_t> ColumnStarts(uint64_t start, uint64_t end, std::size_t columns) {
  std::vector<uint64_t> starts;
  const unsigned __int128 span = end - start;
  for (std::size_t c = 1; c < columns; ++c) {
    starts.push_back(start + static_cast<uint64_t>((2 * c - 1) * span / (2 * (columns - 1))) + 1);
  }
  return starts;
}

struct TView {
  uint64_t start, end;
  std::size_t columns;
};

void ExpectViewsMatch(TKxDumpSweep& sweep, const TRecords& r, std::mt19937_64& rng, const std::string& what) {
  const uint64_t last = r.times.empty() ? 100 : *std::max_element(r.times.begin(), r.times.end());
  std::vector<TView> views = {{0, last + 1, 1}, {0, last + 1, 300}, {last / 3, last / 3 + 40, 300}};
  for (int v = 0; v < 12; ++v) {
    const uint64_t a = rng() % (last + 2), b = rng() % (last + 2);
    views.push_back({std::min(a, b), std::max(a, b) + 1, std::size_t{1} + rng() % 400});
  }
  const int bits = r.shape.nw == kRealWords ? 0 : 2;
  for (const TView& view : views) {
    const std::vector<uint64_t> starts = ColumnStarts(view.start, view.end, view.columns);
    for (int b = -1; b < bits; ++b) {
      TKxSweepAsk ask;
      ask.start = view.start;
      ask.end = view.end;
      ask.column_starts = starts.data();
      ask.column_count = starts.size();
      const unsigned width = 32u * static_cast<unsigned>(r.shape.nw - 1) + std::popcount(r.shape.top_mask);
      ask.bit = b < 0 ? -1 : b == 0 ? 0 : static_cast<int>(rng() % width);
      ask.limits = true;
      const std::string asked = what + " view " + std::to_string(view.start) + ".." + std::to_string(view.end) +
                                " in " + std::to_string(view.columns) + " bit " + std::to_string(ask.bit);
      ExpectSweepMatchesWalk(sweep, r, ask, asked);
      if (b >= 0 || r.shape.nw == kRealWords) continue;
      // The vector's values as numbers: unsigned, signed, in fixed point
      // and as floats, each from summaries of its own.
      ask.numbers = true;
      ask.width = width;
      const std::pair<TKxNumberKind, const char*> kinds[] = {{kNumberUnsigned, " unsigned"},
                                                             {kNumberSigned, " signed"},
                                                             {kNumberSignedFixed, " fixed"},
                                                             {kNumberFloat32, " float"}};
      for (const auto& [kind, name] : kinds) {
        ask.number_format = WithNumberKind(5, kind, kind == kNumberSignedFixed ? 3 : 0);
        ExpectSweepMatchesWalk(sweep, r, ask, asked + name);
      }
    }
  }
}

TEST(DumpSweepTest, OrderedHistoriesOfManyChunksMatchTheWalk) {
  std::mt19937_64 rng(14);
  for (const TShape& shape : kShapes) {
    TRecords r(shape);
    uint64_t t = 5;
    for (int i = 0; i < 6000; ++i) {
      r.Add(t, rng);
      // Bursts of changes at one time, long gaps, steps of one.
      const uint64_t roll = rng() % 10;
      t += roll == 0 ? 0 : roll < 7 ? 1 + rng() % 4 : rng() % 3000;
    }
    ASSERT_GT(r.buffer->Chunks(), 3u) << shape.name;
    TKxDumpSweep sweep;
    ExpectViewsMatch(sweep, r, rng, shape.name);
    // Asked again, from the summaries made the first time; then after the
    // open chunk has grown.
    ExpectViewsMatch(sweep, r, rng, std::string(shape.name) + " again");
    for (int i = 0; i < 5; ++i) r.Add(t += 1 + rng() % 3, rng);
    ExpectViewsMatch(sweep, r, rng, std::string(shape.name) + " grown");
  }
}

// Columns answered from the summaries: the same columns as the walk, each
// of several records and followed at once by another such; an x among
// them is never missed, and one is only reported when an x lies within a
// sample's records of the column (histories this short take a sample
// every 16 records).
TEST(DumpSweepTest, CoarseColumnsKeepEveryX) {
  constexpr std::size_t kNear = 16;
  std::mt19937_64 rng(7);
  int coarse_seen = 0;
  for (const TShape& shape : kShapes) {
    if (shape.nw == kRealWords) continue;
    // Records that write the value again leave their chunks to the exact
    // sweep: samples count records, not changes.
    for (const bool changes : {true, false}) {
      TRecords r(shape);
      uint64_t t = 5;
      for (int i = 0; i < 6000; ++i) {
        r.Add(t, rng, changes);
        t += rng() % 8 == 0 ? 0 : 1 + rng() % 3;
      }
      TKxDumpSweep sweep;
      for (const std::size_t columns :
           {std::size_t{3}, std::size_t{40}, std::size_t{200}, std::size_t{700}}) {
        const uint64_t start = rng() % 300, end = t + 1;
        const std::vector<uint64_t> starts = ColumnStarts(start, end, columns);
        TKxSweepAsk ask;
        ask.start = start;
        ask.end = end;
        ask.column_starts = starts.data();
        ask.column_count = starts.size();
        ask.coarse = true;
        // The numbers' ranges too, as an analog trace asks for them.
        ask.limits = true;
        ask.numbers = true;
        ask.width = 32u * static_cast<unsigned>(shape.nw - 1) + std::popcount(shape.top_mask);
        ask.number_format = WithNumberKind(5, kNumberSigned);
        TKxSweepResult got;
        sweep.Sweep(*r.buffer, ask, got);
        const TExpected want = Walk(r, ask);
        const std::string what = std::string(shape.name) + " in " + std::to_string(columns);
        ASSERT_EQ(got.entries.size(), want.entries.size()) << what;
        for (std::size_t i = 0; i < want.entries.size(); ++i) {
          const TKxSweepEntry& g = got.entries[i];
          const TExpected::TEntry& w = want.entries[i];
          const std::string at = what + " entry " + std::to_string(i);
          ASSERT_EQ(g.column, w.column) << at;
          if (!g.coarse) {
            EXPECT_EQ(g.records, w.records) << at;
            ExpectPlace(r, g.last, w.last, at);
            if (w.records > 1) {
              EXPECT_EQ(g.unknown, w.unknown) << at;
            }
            continue;
          }
          ++coarse_seen;
          EXPECT_GE(w.records, 2u) << at;
          ASSERT_LT(i + 1, got.entries.size()) << at;
          EXPECT_EQ(got.entries[i + 1].column, g.column + 1) << at;
          EXPECT_GE(want.entries[i + 1].records, 2u) << at;
          // The record given lies in the column: one of its changes, or a
          // record among them that writes the value again.
          const std::size_t first = w.last + 1 - w.records;
          const uint64_t column_start = g.column == 0 ? start + 1 : starts[g.column - 1];
          const uint64_t column_end = g.column < starts.size() ? starts[g.column] : end;
          std::size_t last = 0;
          for (std::size_t j = static_cast<std::size_t>(
                   std::lower_bound(r.times.begin(), r.times.end(), column_start) - r.times.begin());
               j < r.times.size() && r.times[j] < column_end; ++j) {
            const TKxDumpBuffer::TPlace place = r.buffer->Locate(j);
            if (place.chunk == g.last.chunk && place.index == g.last.index) last = j + 1;
          }
          EXPECT_NE(last, 0u) << at;
          EXPECT_EQ(g.time, last ? r.times[last - 1] : 0) << at;
          if (w.unknown) {
            EXPECT_TRUE(g.unknown) << at;
          }
          // The range: the column's at least, that of the records a sample
          // (16 here) and a block (64) beyond either end at most (where
          // every record is a change, so that they are the column's).
          if (changes) {
            if (w.low <= w.high) {
              EXPECT_LE(g.low, w.low) << at;
              EXPECT_GE(g.high, w.high) << at;
            }
            double low = kRealMinStart, high = kRealMaxStart;
            for (std::size_t j = first >= 80 ? first - 80 : 0; j < std::min(r.times.size(), w.last + 81); ++j) {
              const double v = RangedValue(r, ask, j);
              if (std::isnan(v)) continue;
              low = std::min(low, v);
              high = std::max(high, v);
            }
            EXPECT_GE(g.low, low) << at;
            EXPECT_LE(g.high, high) << at;
          }
          if (g.unknown && !w.unknown) {
            bool near = false;
            for (std::size_t j = first >= kNear ? first - kNear : 0;
                 j < std::min(r.times.size(), w.last + kNear + 1); ++j)
              near = near || r.Unknown(j, -1);
            EXPECT_TRUE(near) << at;
          }
        }
      }
    }
  }
  EXPECT_GT(coarse_seen, 100);
}

TEST(DumpSweepTest, HistoriesWhoseTimesGoBackMatchTheWalk) {
  std::mt19937_64 rng(41);
  for (const TShape& shape : kShapes) {
    TRecords r(shape);
    uint64_t t = 1000;
    for (int i = 0; i < 1500; ++i) {
      r.Add(t, rng);
      t = rng() % 50 == 0 ? t - std::min<uint64_t>(t, rng() % 900) : t + rng() % 20;
    }
    ASSERT_FALSE(r.buffer->Ordered()) << shape.name;
    TKxDumpSweep sweep;
    ExpectViewsMatch(sweep, r, rng, std::string(shape.name) + " disordered");
  }
}

// A history in time order whose table of times is not, as when another
// signal of the dump went back in time: the seeks compare times instead of
// marks, and answer the same.
TEST(DumpSweepTest, AnOrderedHistoryBesideOneThatGoesBackMatchesTheWalk) {
  std::mt19937_64 rng(23);
  for (const TShape& shape : kShapes) {
    TKxDumpStore store;
    TRecords ordered(shape, &store), back(shape, &store);
    uint64_t t = 100;
    for (int i = 0; i < 6000; ++i) {
      ordered.Add(t, rng);
      if (i % 500 == 250) back.Add(t - 50, rng);
      t += rng() % 5 == 0 ? 0 : 1 + rng() % 6;
    }
    ASSERT_FALSE(store.marks.Ordered()) << shape.name;
    ASSERT_TRUE(ordered.buffer->Ordered()) << shape.name;
    TKxDumpSweep sweep;
    ExpectViewsMatch(sweep, ordered, rng, std::string(shape.name) + " beside");
  }
}

// Single bits of histories long enough for a sample every 128 records or
// more: chunks without an x take their samples' times from the
// checkpoints, without reading their records, those with one read them.
// A coarse column's last record lies in it at the time the sweep gives,
// and a column of an x tells of it.
TEST(DumpSweepTest, LongHistoriesOfSingleBitsSampleTheirRecords) {
  struct TCase {
    const char* name;
    bool toggles;       // a clock; else always 1, as an event's records
    bool every_record;  // an event's occurrences
  };
  for (const TCase& c : {TCase{"clock", true, false}, TCase{"event", false, true}}) {
    TKxDumpBuffer buffer(1, false, true, 0x1, nullptr);
    constexpr uint64_t kRecords = 4'500'000;
    constexpr uint64_t kEveryX = 1'000'003;
    std::mt19937_64 rng(31);
    std::vector<uint64_t> x_times;
    uint64_t t = 0;
    for (uint64_t n = 0; n < kRecords; ++n) {
      uint32_t words[2] = {c.toggles ? static_cast<uint32_t>(n & 1) : 1u, 0};
      if (n % kEveryX == kEveryX - 1) {
        words[0] = 0;
        words[1] = 1;
        x_times.push_back(t);
      }
      ASSERT_TRUE(buffer.Append(t, words));
      t += 1 + rng() % 5;
    }
    TKxSweepAsk ask;
    ask.start = 0;
    ask.end = t;
    std::vector<uint64_t> starts;
    for (uint64_t i = 1; i < 1000; ++i) starts.push_back(t * i / 1000);
    ask.column_starts = starts.data();
    ask.column_count = starts.size();
    ask.coarse = true;
    ask.every_record = c.every_record;
    TKxDumpSweep sweep;
    TKxSweepResult result;
    sweep.Sweep(buffer, ask, result);
    std::size_t coarse = 0;
    for (const TKxSweepEntry& entry : result.entries) {
      if (!entry.coarse) continue;
      ++coarse;
      const uint64_t from = entry.column == 0 ? ask.start + 1 : starts[entry.column - 1];
      const uint64_t to = entry.column < starts.size() ? starts[entry.column] : ask.end;
      EXPECT_EQ(entry.time, buffer.Time(buffer.PlaceIn(entry.last.chunk, entry.last.index))) << c.name;
      EXPECT_TRUE(entry.time >= from && entry.time < to) << c.name << " column " << entry.column;
      for (uint64_t x : x_times) {
        if (x >= from && x < to) {
          EXPECT_TRUE(entry.unknown) << c.name << " column " << entry.column;
        }
      }
    }
    EXPECT_GT(coarse, 900u) << c.name;
  }
}

TEST(DumpSweepTest, EdgesOfTheTimeRangeAndEmptyHistories) {
  std::mt19937_64 rng(7);
  TRecords r(kShapes[1]);
  TKxDumpSweep sweep;
  TKxSweepResult got;
  TKxSweepAsk ask;
  ask.end = 10;
  sweep.Sweep(*r.buffer, ask, got);
  EXPECT_TRUE(got.entries.empty());
  EXPECT_FALSE(got.has_before || got.has_after);

  const uint64_t top = ~uint64_t{0};
  for (uint64_t t : {top - 3, top - 2, top, top}) r.Add(t, rng);
  const std::vector<uint64_t> starts = ColumnStarts(top - 3, top, 5);
  ask.start = top - 3;
  ask.end = top;
  ask.column_starts = starts.data();
  ask.column_count = starts.size();
  ExpectSweepMatchesWalk(sweep, r, ask, "to the last time");
  ask.start = ask.end = top;
  ask.column_count = 0;
  ExpectSweepMatchesWalk(sweep, r, ask, "at the last time");
}

// ---- Through the history control ---------------------------------------------

class RowSweepTest : public ::testing::Test {
 protected:
  void TearDown() override {
    dump_->ClearAll();
    vars_.clear();
  }
  TKxVar* Reg(const char* name, int msb, int lsb) {
    vars_.push_back(std::make_unique<TKxVar>());
    if (msb == lsb) {
      vars_.back()->DeclareReg(name);
    } else {
      vars_.back()->DeclareReg(name, msb, lsb);
    }
    return vars_.back().get();
  }
  void Change(TKxVar* var, uint64_t t, const char* literal) {
    gKxSim->SetNow(t);
    var->SetString(kVarValueText, literal);
    dump_->Record(var);
  }
  // Ten columns of ten steps each over 0..100.
  TKxRowSweepRequest Request(uint32_t reads) {
    TKxRowSweepRequest request;
    request.start = 0;
    request.end = 100;
    for (uint64_t c = 1; c < 10; ++c) request.column_starts.push_back(10 * c);
    request.reads = reads;
    request.format = static_cast<int>(kFmtDigitsOnly | kFmtBinary);
    return request;
  }
  std::string Text(const TKxRowSweepAnswer& a, const TKxRowSweepValue& v) {
    return v.text < 0 ? "-" : a.texts[static_cast<std::size_t>(v.text)];
  }

  TKelvox kernel_{KelvoxTest::CaptureSink, true};
  TKxDumpControl* dump_ = kernel_.GetDumpControl();
  std::vector<std::unique_ptr<TKxVar>> vars_;
};

TEST_F(RowSweepTest, ColumnsCarryTheirLastValueAndTextsWhereTheyHaveRoom) {
  TKxVar* bus = Reg("bus", 3, 0);
  gKxSim->SetNow(0);
  dump_->Watch(bus, true);  // x at 0
  Change(bus, 5, "'b0001");
  Change(bus, 12, "'b0010");
  Change(bus, 13, "'b0x11");
  Change(bus, 18, "'b0100");
  Change(bus, 55, "'b1000");
  Change(bus, 120, "'b1111");
  TKxRowSweepRequest request = Request(kSweepTexts | kSweepCodes);
  request.text_gap = 3;
  request.start = 3;
  const TKxRowSweepAnswer* a = dump_->SweepRow(bus, nullptr, request);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->has_before);
  EXPECT_EQ(Text(*a, a->before), "xxxx");
  ASSERT_EQ(a->columns.size(), 3u);
  // 5 lies in column 0; 12, 13 and 18 in column 1, one of them x; 55 in 5.
  EXPECT_EQ(a->columns[0].column, 0);
  EXPECT_EQ(a->columns[0].changes, 1u);
  EXPECT_EQ(Text(*a, a->columns[0].value), "-");  // the next column is 1 away
  EXPECT_EQ(a->columns[1].changes, 3u);
  EXPECT_TRUE(a->columns[1].unknown);
  EXPECT_EQ(a->columns[1].value.time, 18u);
  EXPECT_EQ(Text(*a, a->columns[1].value), "0100");
  EXPECT_EQ(a->columns[2].column, 5);
  EXPECT_EQ(Text(*a, a->columns[2].value), "1000");
  ASSERT_TRUE(a->has_after);
  EXPECT_EQ(a->after.time, 120u);

  // A row of bit 3 alone: it leaves x at 5 and turns 1 at 55.
  request.bit_row = true;
  request.bit_index = 3;
  a = dump_->SweepRow(bus, nullptr, request);
  EXPECT_EQ(a->before.code & 7, 2);
  ASSERT_EQ(a->columns.size(), 2u);
  EXPECT_EQ(a->columns[0].column, 0);
  EXPECT_EQ(a->columns[0].value.code & 7, 0);
  EXPECT_EQ(a->columns[1].column, 5);
  EXPECT_EQ(a->columns[1].value.code & 7, 1);
}

// An analog row's numbers, which the sweep reads with the columns' records,
// are those the values read through the reader give: the value at each
// column's end and the range of its changes, across the histories' chunks,
// with x and z, signed and as floats.
TEST_F(RowSweepTest, NumbersOfColumnsAreThoseOfTheirValues) {
  TKxVar* bus = Reg("bus", 15, 0);
  gKxSim->SetNow(0);
  dump_->Watch(bus, true);
  std::mt19937_64 rng(35);
  uint64_t t = 0;
  for (int i = 0; i < 20000; ++i) {
    char literal[24] = "'b";
    for (int b = 0; b < 16; ++b) {
      const uint64_t roll = rng() % 200;
      literal[2 + b] = roll == 0 ? 'x' : roll == 1 ? 'z' : (rng() & 1) ? '1' : '0';
    }
    // Now and then the value in force again, or a short run of zeros.
    if (i % 37 == 0) std::strcpy(literal, "'b0");
    Change(bus, t += 1 + rng() % 5, literal);
  }
  const uint32_t formats[] = {WithNumberKind(5, kNumberUnsigned), WithNumberKind(5, kNumberSigned),
                              WithNumberKind(5, kNumberFloat16)};
  for (const uint32_t format : formats) {
    for (const uint64_t span : {uint64_t{300}, uint64_t{3000}, t}) {
      TKxRowSweepRequest request = Request(kSweepNumbers | kSweepLimits);
      request.format = static_cast<int>(format);
      request.start = span == t ? 0 : rng() % (t - span);
      request.end = request.start + span;
      request.column_starts = ColumnStarts(request.start, request.end, 500);
      // Asking for the codes too reads each column's value through the
      // reader.
      TKxRowSweepRequest through = request;
      through.reads |= kSweepCodes;
      const TKxRowSweepAnswer want = *dump_->SweepRow(bus, nullptr, through);
      const TKxRowSweepAnswer* got = dump_->SweepRow(bus, nullptr, request);
      const std::string what = "format " + std::to_string(format) + " span " + std::to_string(span);
      ASSERT_EQ(got->columns.size(), want.columns.size()) << what;
      const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
      for (std::size_t i = 0; i < want.columns.size(); ++i) {
        const TKxRowSweepColumn& g = got->columns[i];
        const TKxRowSweepColumn& w = want.columns[i];
        const std::string at = what + " column " + std::to_string(i);
        ASSERT_EQ(g.column, w.column) << at;
        ASSERT_EQ(g.changes, w.changes) << at;
        EXPECT_EQ(g.unknown, w.unknown) << at;
        EXPECT_EQ(g.value.read, w.value.read) << at;
        EXPECT_EQ(g.value.time, w.value.time) << at;
        if (g.value.read) {
          EXPECT_TRUE(same(g.value.real, w.value.real)) << at;
        }
        if (g.changes > 1) {
          EXPECT_TRUE(same(g.low, w.low)) << at;
          EXPECT_TRUE(same(g.high, w.high)) << at;
        }
      }
    }
  }
}

TEST_F(RowSweepTest, NoHistoryAnswersNullAndClearedHistoriesAreSweptAnew) {
  TKxVar* r = Reg("r", 0, 0);
  EXPECT_EQ(dump_->SweepRow(r, nullptr, Request(kSweepCodes)), nullptr);
  gKxSim->SetNow(0);
  dump_->Watch(r, true);
  for (uint64_t t = 1; t < 100; ++t) Change(r, t, t % 2 ? "'b1" : "'b0");
  const TKxRowSweepAnswer* a = dump_->SweepRow(r, nullptr, Request(kSweepCodes));
  ASSERT_EQ(a->columns.size(), 11u);  // at start, then ten dense columns
  EXPECT_TRUE(a->columns[0].at_start);
  EXPECT_FALSE(a->columns[5].unknown);
  // The same records again, now with an x in the middle: what was known of
  // the old records must not answer for the new ones.
  dump_->EmptyHistories();
  gKxSim->SetNow(0);
  dump_->Watch(r, true);
  for (uint64_t t = 1; t < 100; ++t) Change(r, t, t == 55 ? "'bx" : t % 2 ? "'b1" : "'b0");
  a = dump_->SweepRow(r, nullptr, Request(kSweepCodes));
  ASSERT_EQ(a->columns.size(), 11u);
  EXPECT_TRUE(a->columns[6].unknown);
  EXPECT_FALSE(a->columns[5].unknown);
  // Dense columns between dense columns leave their values unread, and
  // still tell of their x.
  TKxRowSweepRequest covered = Request(kSweepCodes);
  covered.skip_covered = true;
  a = dump_->SweepRow(r, nullptr, covered);
  ASSERT_EQ(a->columns.size(), 11u);
  EXPECT_TRUE(a->columns[6].unknown);
  EXPECT_FALSE(a->columns[6].value.read);
  EXPECT_TRUE(a->columns[10].value.read);  // the last: nothing follows it
  EXPECT_EQ(a->columns[10].value.code & 7, 1);
}

}  // namespace
