// Histories that span many chunks: lookups and walks at chunk boundaries,
// times that do not fit a chunk's offsets, times that go backwards across
// chunks, and the chunks kept or converted, for every value layout.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/history/kx_dump_buffer.h"
#include "tests/kernel/history/dump_walk_model.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

const TShape kShapes[] = {
    {"1 bit", 1, false, 0x1},
    {"8 bits", 1, false, 0xFF},
    {"12 bits", 1, false, 0xFFF},
    {"32 bits", 1, false, 0xFFFFFFFF},
    {"1 bit with strength", 1, true, 0x1},
    {"74 bits", 3, false, 0x3FF},
    {"64 bits with strength", 2, true, 0xFFFFFFFF},
    {"real", kRealWords, false, 0},
};

// A history and the plain list of what went into it.
struct TRecorded {
  explicit TRecorded(const TShape& shape)
      : buffer(std::make_unique<TKxDumpBuffer>(shape.nw, shape.strength, true, shape.top_mask)) {}

  // Appends a record at t with a random value of the history's shape; the
  // one-word layouts go in by both paths.
  void Add(uint64_t t, std::mt19937_64& rng) {
    std::vector<uint32_t> words(buffer->Stride());
    const std::size_t plane_words = buffer->Nw() == kRealWords ? 2 : static_cast<std::size_t>(buffer->Nw());
    for (std::size_t w = 0; w < words.size(); ++w) {
      words[w] = static_cast<uint32_t>(rng());
      const bool top = buffer->Nw() != kRealWords && w % plane_words == plane_words - 1;
      if (top) words[w] &= buffer->TopMask();
    }
    const bool ok = buffer->TakesLogicWord() && rng() % 2 ? buffer->AppendLogic(t, words[0], words[1])
                                                          : buffer->Append(t, words.data());
    ASSERT_TRUE(ok);
    times.push_back(t);
    values.push_back(std::move(words));
  }

  std::unique_ptr<TKxDumpBuffer> buffer;
  std::vector<uint64_t> times;
  std::vector<std::vector<uint32_t>> values;
};

std::vector<uint32_t> PlanesAt(const TKxDumpBuffer& buffer, const TKxDumpBuffer::TPlace& place) {
  std::vector<uint32_t> words(buffer.Stride());
  buffer.Planes(place, words.data());
  return words;
}

// The record a lookup found, and the place it gave, against the model.
void ExpectFound(const TRecorded& r, std::size_t got, std::size_t want, const TKxDumpBuffer::TPlace& place,
                 const std::string& what) {
  ASSERT_EQ(got, want) << what;
  if (want == kNoRecord) return;
  EXPECT_EQ(r.buffer->Time(place), r.times[want]) << what;
  EXPECT_EQ(PlanesAt(*r.buffer, place), r.values[want]) << what;
}

void ExpectLookupsMatchWalk(const TRecorded& r, uint64_t t, const std::string& context) {
  const std::string what = context + " t " + std::to_string(t);
  TKxDumpBuffer::TPlace place;
  ExpectFound(r, r.buffer->RecordAt(t, &place), LinearRecordAt(r.times, t), place, what + " RecordAt");
  ExpectFound(r, r.buffer->NearestTo(t, &place), LinearNearest(r.times, t), place, what + " NearestTo");
  ExpectFound(r, r.buffer->WalkStart(t, &place), LinearWalkStart(r.times, t), place, what + " WalkStart");
}

// A walk through every record from the first, and Locate of each record.
void ExpectWalkMatches(const TRecorded& r, const std::string& context) {
  ASSERT_EQ(r.buffer->Count(), r.times.size()) << context;
  TKxDumpBuffer::TPlace place;
  for (std::size_t i = 0; i < r.times.size(); ++i, r.buffer->Advance(place)) {
    ASSERT_EQ(r.buffer->Time(place), r.times[i]) << context << " record " << i;
    ASSERT_EQ(PlanesAt(*r.buffer, place), r.values[i]) << context << " record " << i;
    const TKxDumpBuffer::TPlace located = r.buffer->Locate(i);
    ASSERT_EQ(located.chunk, place.chunk) << context << " record " << i;
    ASSERT_EQ(located.index, place.index) << context << " record " << i;
  }
  // The same walk in runs of several records, starting anywhere.
  if (r.times.empty()) return;
  for (const std::size_t start : {std::size_t{0}, r.times.size() / 3}) {
    for (const std::size_t longest : {std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
      TKxDumpBuffer::TPlace at = r.buffer->Locate(start);
      std::vector<uint64_t> times(longest);
      std::vector<uint32_t> words(longest * r.buffer->Stride());
      std::size_t i = start;
      while (const std::size_t n = r.buffer->ReadRun(at, longest, times.data(), words.data())) {
        ASSERT_LE(n, longest);
        for (std::size_t j = 0; j < n; ++j, ++i) {
          ASSERT_LT(i, r.times.size()) << context;
          ASSERT_EQ(times[j], r.times[i]) << context << " run record " << i;
          const uint32_t* planes = words.data() + j * r.buffer->Stride();
          ASSERT_EQ(std::vector<uint32_t>(planes, planes + r.buffer->Stride()), r.values[i])
              << context << " run record " << i;
        }
      }
      EXPECT_EQ(i, r.times.size()) << context << " runs of " << longest;
    }
  }
}

// Times around the first and the last record of every chunk.
std::vector<uint64_t> BoundaryTimes(const TRecorded& r) {
  std::vector<uint64_t> times;
  std::size_t first = 0;
  for (std::size_t k = 0; k < r.buffer->Chunks(); ++k) {
    const std::size_t last = first + r.buffer->ChunkRecords(k) - 1;
    for (std::size_t i : {first, last}) {
      for (uint64_t t : {r.times[i] - 1, r.times[i], r.times[i] + 1}) times.push_back(t);
    }
    first = last + 1;
  }
  return times;
}

void ExpectAllLookupsMatch(const TRecorded& r, std::mt19937_64& rng, uint64_t span, const std::string& context) {
  ExpectWalkMatches(r, context);
  for (uint64_t t : BoundaryTimes(r)) ExpectLookupsMatchWalk(r, t, context);
  for (int q = 0; q < 300; ++q) ExpectLookupsMatchWalk(r, rng() % span, context);
}

TEST(HistoryChunks, LookupsAndWalksAtChunkBoundaries) {
  std::mt19937_64 rng(2024);
  for (const TShape& shape : kShapes) {
    TRecorded r(shape);
    uint64_t t = 1000;
    for (int i = 0; i < 3000; ++i) {
      t += rng() % 4;  // steps of 0: several records at one time, also across a boundary
      r.Add(t, rng);
    }
    ASSERT_GT(r.buffer->Chunks(), 3u) << shape.name;
    EXPECT_TRUE(r.buffer->Ordered()) << shape.name;
    ExpectAllLookupsMatch(r, rng, t + 10, shape.name);
  }
}

// Single bits keep their open group of 32 records out of the chunk until
// it is full or the chunk closes: every record reads back right after it
// is made, through every append, across full groups, closed chunks, chunks
// turned to whole times and a Clear.
TEST(HistoryChunks, SingleBitsReadBackAfterEveryRecord) {
  std::mt19937_64 rng(77);
  TRecorded r(kShapes[0]);
  for (int round = 0; round < 2; ++round) {
    uint64_t t = 10;
    for (int i = 0; i < 2500; ++i) {
      // Now and then a time far ahead or back: a chunk closes or keeps whole times.
      const int jump = static_cast<int>(rng() % 200);
      t = jump == 0 ? t + (uint64_t{1} << 33) : jump == 1 && t > 5 ? t - 5 : t + rng() % 3;
      const uint32_t a = rng() & 1, b = rng() & 1;
      const uint32_t words[2] = {a, b};
      const int how = static_cast<int>(rng() % 3);
      ASSERT_TRUE(how == 0 ? r.buffer->AppendBit(t, a, b)
                  : how == 1 ? r.buffer->AppendLogic(t, a, b)
                             : r.buffer->Append(t, words));
      r.times.push_back(t);
      r.values.push_back({a, b});
      const std::size_t n = r.times.size();
      for (std::size_t k = n > 40 ? n - 40 : 0; k < n; ++k) {
        ASSERT_EQ(PlanesAt(*r.buffer, r.buffer->Locate(k)), r.values[k]) << "record " << k << " of " << n;
      }
    }
    ASSERT_GT(r.buffer->Chunks(), 3u);
    ExpectWalkMatches(r, "round " + std::to_string(round));
    r.buffer->Clear();
    r.times.clear();
    r.values.clear();
  }
}

TEST(HistoryChunks, TimesThatDoNotFitTheOffsets) {
  TRecorded r(kShapes[0]);
  std::mt19937_64 rng(5);
  // The largest offset still fits the first chunk; one more does not, and
  // the chunk, far from half full, goes on with whole times.
  r.Add(100, rng);
  r.Add(100 + 0xFFFFFFFFull, rng);
  EXPECT_EQ(r.buffer->Chunks(), 1u);
  EXPECT_FALSE(r.buffer->ChunkHasWideTimes(0));
  uint64_t t = 100 + 0x100000000ull;
  r.Add(t, rng);
  EXPECT_EQ(r.buffer->Chunks(), 1u);
  EXPECT_TRUE(r.buffer->ChunkHasWideTimes(0));
  // Dense changes until a chunk of offsets is half full; then a jump of
  // 2^40 starts the next chunk, again with offsets.
  while (r.buffer->Chunks() < 4) r.Add(t += 3, rng);
  const std::size_t open = r.buffer->Chunks() - 1;
  while (2 * r.buffer->ChunkRecords(open) < r.buffer->ChunkCapacity(open)) r.Add(t += 3, rng);
  r.Add(t += uint64_t{1} << 40, rng);
  EXPECT_EQ(r.buffer->Chunks(), open + 2);
  EXPECT_FALSE(r.buffer->ChunkHasWideTimes(open));
  EXPECT_FALSE(r.buffer->ChunkHasWideTimes(open + 1));
  for (int i = 0; i < 2000; ++i) r.Add(t += 3, rng);
  ExpectAllLookupsMatch(r, rng, t + 10, "jumps");
  for (uint64_t q : std::vector<uint64_t>{99, 100, 99 + 0xFFFFFFFFull, 100 + 0xFFFFFFFFull, 101 + 0xFFFFFFFFull,
                                          99 + 0x100000000ull, 100 + 0x100000000ull}) {
    ExpectLookupsMatchWalk(r, q, "near 2^32");
  }
}

TEST(HistoryChunks, SparseChangesKeepWholeTimesAndDenseOnesOffsets) {
  std::mt19937_64 rng(9);
  TRecorded r(kShapes[0]);
  // Changes 2^33 apart: a chunk of offsets would hold one record each.
  uint64_t t = 0;
  for (int i = 0; i < 3000; ++i) r.Add(t += uint64_t{1} << 33, rng);
  EXPECT_TRUE(r.buffer->ChunkHasWideTimes(r.buffer->Chunks() - 1));
  EXPECT_LE(r.buffer->CapacityBytes(), r.buffer->Count() * 24);
  // Dense again: once a chunk of whole times is full, offsets come back.
  for (int i = 0; i < 12000; ++i) r.Add(t += 7, rng);
  EXPECT_FALSE(r.buffer->ChunkHasWideTimes(r.buffer->Chunks() - 1));
  ExpectAllLookupsMatch(r, rng, t + 10, "sparse then dense");
}

TEST(HistoryChunks, TimesGoingBackAcrossChunksKeepTheWalksAnswers) {
  struct Case {
    const char* name;
    int records;
    int first_back;    // record of the first backwards step
    int back_every;    // then one in this many records goes back (0: once)
    uint64_t max_step;
  };
  const Case cases[] = {
      {"once, deep inside", 6000, 4500, 0, 5},
      {"once, at the second record", 3000, 1, 0, 5},
      {"often, after a while", 5000, 2000, 9, 5},
      {"every other record", 3000, 0, 2, 1000},
      {"often, with steps past 2^32", 3000, 100, 7, uint64_t{1} << 33},
  };
  std::mt19937_64 rng(77);
  for (const Case& c : cases) {
    for (const TShape& shape : kShapes) {
      TRecorded r(shape);
      uint64_t t = 50;
      uint64_t span = 0;
      for (int i = 0; i < c.records; ++i) {
        const bool back = i == c.first_back || (c.back_every && i > c.first_back && rng() % c.back_every == 0);
        t = back ? rng() % (t + 1) : t + rng() % (c.max_step + 1);
        span = std::max(span, t);
        r.Add(t, rng);
      }
      const std::string context = std::string(c.name) + ", " + shape.name;
      EXPECT_FALSE(r.buffer->Ordered()) << context;
      ExpectAllLookupsMatch(r, rng, span + 10, context);
      // Each recorded time and its neighbours, for a share of the records.
      for (std::size_t i = 0; i < r.times.size(); i += 37) {
        for (uint64_t q : {r.times[i] - 1, r.times[i], r.times[i] + 1}) ExpectLookupsMatchWalk(r, q, context);
      }
      // Times that jump back and forth cost whole times, not a chunk each:
      // at most the unpacked record, whole time and chunk growth.
      EXPECT_LE(r.buffer->CapacityBytes(), 2 * r.buffer->Count() * (r.buffer->Stride() * 4 + 8)) << context;
    }
  }
}

TEST(HistoryChunks, ClearKeepsTheChunksForTheNextRecording) {
  std::mt19937_64 rng(3);
  TRecorded r(kShapes[1]);
  const auto record = [&](bool with_jumps) {
    r.buffer->Clear();
    r.times.clear();
    r.values.clear();
    uint64_t t = 10;
    for (int i = 0; i < 5000; ++i) {
      t = with_jumps && i == 3000 ? t + (uint64_t{1} << 35) : with_jumps && i == 4000 ? t - 20 : t + rng() % 3;
      r.Add(t, rng);
    }
    return t;
  };
  record(false);
  const std::size_t kept = r.buffer->CapacityBytes();
  r.buffer->Clear();
  EXPECT_EQ(r.buffer->Count(), 0u);
  EXPECT_EQ(r.buffer->RecordAt(5), kNoRecord);
  EXPECT_EQ(r.buffer->NearestTo(5), kNoRecord);
  // Recording as much again takes no new chunk.
  uint64_t t = record(false);
  EXPECT_EQ(r.buffer->CapacityBytes(), kept);
  ExpectAllLookupsMatch(r, rng, t + 10, "after Clear");
  // Other times into the kept chunks: a jump and a step back.
  t = record(true);
  ExpectAllLookupsMatch(r, rng, t + 10, "after Clear, with jumps");
}

TEST(HistoryChunks, ChangeToRealConvertsTheRecordsOfEveryChunk) {
  std::mt19937_64 rng(11);
  TKxDumpBuffer buffer(1, false, true, 0xFF);
  std::vector<uint64_t> times;
  std::vector<double> expected;
  uint64_t t = 0;
  for (int i = 0; i < 4000; ++i) {
    // A step back at 3000 and a jump past 2^32 at 3500 stay as they were.
    t = i == 3000 ? t - 100 : i == 3500 ? t + (uint64_t{1} << 34) : t + 1 + rng() % 3;
    const uint32_t a = static_cast<uint32_t>(rng() & 0xFF);
    const uint32_t b = i % 5 == 0 ? 0x10 : 0;  // an x or z bit reads 0.0
    ASSERT_TRUE(buffer.AppendLogic(t, a, b));
    times.push_back(t);
    expected.push_back(b ? 0.0 : a);
  }
  ASSERT_GT(buffer.Chunks(), 3u);
  ASSERT_TRUE(buffer.ChangeToReal());
  EXPECT_EQ(buffer.Layout(), TKxDumpLayout::kReal);
  EXPECT_FALSE(buffer.Ordered());
  ASSERT_EQ(buffer.Count(), times.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    ASSERT_EQ(buffer.Time(i), times[i]) << i;
    ASSERT_DOUBLE_EQ(buffer.Real(i), expected[i]) << i;
  }
  for (std::size_t i = 0; i < times.size(); i += 13) {
    for (uint64_t q : {times[i] - 1, times[i], times[i] + 1}) EXPECT_EQ(buffer.RecordAt(q), LinearRecordAt(times, q)) << q;
  }
}

}  // namespace
