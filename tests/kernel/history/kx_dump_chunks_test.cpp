// Histories that span many chunks: lookups and walks at chunk boundaries,
// distances between records of every size, times that go backwards across
// chunks, x and z in chunks of known bits, and the chunks kept or
// converted, for every value layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/history/kx_dump_buffer.h"
#include "kernel/history/kx_dump_rest.h"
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
  explicit TRecorded(const TShape& shape, TKxDumpStore* store = nullptr)
      : buffer(std::make_unique<TKxDumpBuffer>(shape.nw, shape.strength, true, shape.top_mask, store)) {}

  // Appends a record at t with a random value of the history's shape; the
  // shapes that have an inline form go in by both paths. With unknown_rate n, one value
  // in n has x or z bits (0: any bits at random).
  void Add(uint64_t t, std::mt19937_64& rng, int unknown_rate = 0) {
    std::vector<uint32_t> words(buffer->Stride());
    const std::size_t plane_words = buffer->Nw() == kRealWords ? 2 : static_cast<std::size_t>(buffer->Nw());
    const bool known = unknown_rate > 0 && rng() % unknown_rate != 0;
    for (std::size_t w = 0; w < words.size(); ++w) {
      words[w] = static_cast<uint32_t>(rng());
      const bool top = buffer->Nw() != kRealWords && w % plane_words == plane_words - 1;
      if (top) words[w] &= buffer->TopMask();
      const bool b_plane = buffer->Nw() != kRealWords && !buffer->HasStrength() && w / plane_words == 1;
      if (known && b_plane) words[w] = 0;
    }
    const TKxDumpFeed feed = buffer->Layout() == TKxDumpLayout::kLogic && buffer->Nw() > 1
                                 ? TKxDumpFeed::kPlanePair
                             : buffer->TakesLogicWord() ? TKxDumpFeed::kLogicWord
                                                        : TKxDumpFeed::kPlanes;
    const bool inline_form = feed != TKxDumpFeed::kPlanes && rng() % 2;
    const bool ok = !inline_form ? buffer->Append(t, words.data())
                    : feed == TKxDumpFeed::kLogicWord
                        ? buffer->AppendLogic(t, words[0], words[1])
                        : buffer->AppendPlanePair(t, words.data(), words.data() + plane_words);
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
  uint64_t time = 0;
  const std::size_t nearest = r.buffer->NearestTime(t, time);
  ASSERT_EQ(nearest, LinearNearest(r.times, t)) << what << " NearestTime";
  if (nearest != kNoRecord) {
    EXPECT_EQ(time, r.times[nearest]) << what << " NearestTime";
  }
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
  // The runs of marks and of whether a value holds an x.
  const bool real = r.buffer->Nw() == kRealWords;
  const std::size_t nw = real ? 2 : static_cast<std::size_t>(r.buffer->Nw());
  TKxDumpBuffer::TPlace at;
  std::vector<uint64_t> marks(16);
  std::vector<uint8_t> unknown(16);
  std::size_t i = 0;
  while (const std::size_t n = r.buffer->ReadRunUnknown(at, 16, marks.data(), unknown.data())) {
    for (std::size_t j = 0; j < n; ++j, ++i) {
      ASSERT_LT(i, r.times.size()) << context;
      ASSERT_EQ(r.buffer->Marks().Time(marks[j]), r.times[i]) << context << " unknown run record " << i;
      bool x = false;
      for (std::size_t w = 0; w < nw && !real; ++w) x = x || (r.values[i][nw + w] & ~r.values[i][w]) != 0;
      ASSERT_EQ(unknown[j] != 0, x) << context << " unknown run record " << i;
    }
  }
  EXPECT_EQ(i, r.times.size()) << context << " unknown runs";
}

// Times around the first and the last record of the chunks: of every
// chunk of a short history, of about 60 spread over a long one.
std::vector<uint64_t> BoundaryTimes(const TRecorded& r) {
  std::vector<uint64_t> times;
  std::size_t first = 0;
  const std::size_t step = r.buffer->Chunks() / 60 + 1;
  for (std::size_t k = 0; k < r.buffer->Chunks(); ++k) {
    const std::size_t last = first + r.buffer->ChunkRecords(k) - 1;
    if (k % step == 0 || k + 1 == r.buffer->Chunks()) {
      for (std::size_t i : {first, last}) {
        for (uint64_t t : {r.times[i] - 1, r.times[i], r.times[i] + 1}) times.push_back(t);
      }
    }
    first = last + 1;
  }
  return times;
}

void ExpectAllLookupsMatch(const TRecorded& r, std::mt19937_64& rng, uint64_t span,
                           const std::string& context) {
  ExpectWalkMatches(r, context);
  for (uint64_t t : BoundaryTimes(r)) ExpectLookupsMatchWalk(r, t, context);
  for (int q = 0; q < 300; ++q) ExpectLookupsMatchWalk(r, rng() % span, context);
}

// The inline writers of the hot paths (AppendLogic of a one-word value,
// AppendPlanePair of a wider one) write the very bits the general writer
// (Append) writes for the same records: read back, a longer or reordered
// inline coding would still give the values, and only cost memory.
TEST(HistoryChunks, InlineWritersWriteTheGeneralWritersBits) {
  const TShape shapes[] = {
      {"2 bits", 1, false, 0x3},      {"8 bits", 1, false, 0xFF},  {"31 bits", 1, false, 0x7FFFFFFF},
      {"32 bits", 1, false, 0xFFFFFFFF}, {"33 bits", 2, false, 0x1}, {"74 bits", 3, false, 0x3FF},
      {"128 bits", 4, false, 0xFFFFFFFF},
  };
  for (const TShape& shape : shapes) {
    std::mt19937_64 rng(7);
    TRecorded general(shape), fast(shape);
    const std::size_t nw = static_cast<std::size_t>(shape.nw);
    std::vector<uint32_t> words(2 * nw);
    uint64_t t = 0;
    for (int i = 0; i < 3000; ++i) {
      // Values trimmed to a few bits below a run of 0s or 1s, whole ones,
      // and now and then one with x or z bits.
      const int kind = static_cast<int>(rng() % 6);
      for (std::size_t w = 0; w < nw; ++w) {
        const uint32_t top = w + 1 == nw ? shape.top_mask : 0xFFFFFFFFu;
        const uint32_t low = w == 0 ? static_cast<uint32_t>(rng() % 16) : 0;
        words[w] = (kind == 0 ? low : kind == 1 ? ~low : static_cast<uint32_t>(rng())) & top;
        words[nw + w] = kind == 5 ? static_cast<uint32_t>(rng()) & top : 0;
      }
      // Distances mostly short, now and then past the inline paths' reach.
      t += rng() % 8 == 0 ? rng() % 100000 : rng() % 4;
      ASSERT_TRUE(general.buffer->Append(t, words.data()));
      ASSERT_TRUE(nw == 1 ? fast.buffer->AppendLogic(t, words[0], words[1])
                          : fast.buffer->AppendPlanePair(t, words.data(), words.data() + nw));
    }
    ASSERT_EQ(fast.buffer->Chunks(), general.buffer->Chunks()) << shape.name;
    for (std::size_t k = 0; k < general.buffer->Chunks(); ++k) {
      ASSERT_EQ(fast.buffer->ChunkRecords(k), general.buffer->ChunkRecords(k)) << shape.name << " chunk " << k;
      const std::size_t bits = general.buffer->ChunkStreamBits(k);
      ASSERT_EQ(fast.buffer->ChunkStreamBits(k), bits) << shape.name << " chunk " << k;
      for (std::size_t pos = 0; pos < bits; pos += 32) {
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(32, bits - pos));
        ASSERT_EQ(fast.buffer->ChunkStream(k, pos, n), general.buffer->ChunkStream(k, pos, n))
            << shape.name << " chunk " << k << " bit " << pos;
      }
    }
  }
}

TEST(HistoryChunks, LookupsAndWalksAtChunkBoundaries) {
  std::mt19937_64 rng(2024);
  for (const TShape& shape : kShapes) {
    for (const int unknown_rate : {0, 50}) {
      TRecorded r(shape);
      uint64_t t = 1000;
      for (int i = 0; i < 3000; ++i) {
        t += rng() % 4;  // steps of 0: several records at one time, also across a boundary
        r.Add(t, rng, unknown_rate);
      }
      ASSERT_GT(r.buffer->Chunks(), 3u) << shape.name;
      EXPECT_TRUE(r.buffer->Ordered()) << shape.name;
      ExpectAllLookupsMatch(r, rng, t + 10, std::string(shape.name) + (unknown_rate ? ", mostly known" : ""));
    }
  }
}

// Every record reads back right after it is made, through every append,
// across checkpoints, closed chunks, chunks of known bits that an x or z
// widens, and a Clear.
TEST(HistoryChunks, SingleBitsReadBackAfterEveryRecord) {
  std::mt19937_64 rng(77);
  TRecorded r(kShapes[0]);
  for (int round = 0; round < 2; ++round) {
    uint64_t t = 10;
    for (int i = 0; i < 2500; ++i) {
      // Now and then a time far ahead or back.
      const int jump = static_cast<int>(rng() % 200);
      t = jump == 0 ? t + (uint64_t{1} << 33) : jump == 1 && t > 5 ? t - 5 : t + rng() % 3;
      const uint32_t a = rng() & 1, b = rng() % 50 == 0 ? 1 : 0;
      const uint32_t words[2] = {a, b};
      const int how = static_cast<int>(rng() % 3);
      ASSERT_TRUE(how == 0   ? r.buffer->AppendBit(t, a, b)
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

// A record keeps the distance from its history's previous record in time
// marks, which other histories make in between: distances of every size
// around the escape of every Rice parameter the history comes to use,
// after runs of small ones and of large ones, at femtosecond times up to
// 10^19 with steps of any size.
TEST(HistoryChunks, DistancesOfEverySizeAroundTheEscape) {
  std::vector<uint64_t> distances;
  for (const uint64_t limit : {24ull, 48ull, 96ull, 192ull, 384ull, 3072ull}) {
    for (uint64_t d = limit - 2; d <= limit + 2; ++d) distances.push_back(d);
    for (int i = 0; i < 70; ++i) distances.push_back(i % 3);      // a run of small ones
    for (int i = 0; i < 70; ++i) distances.push_back(limit / 2);  // and of large ones
  }
  for (const uint64_t d : {0ull, 1ull, 50000ull, 1ull, 0ull, 1ull << 18, 7ull}) distances.push_back(d);
  std::mt19937_64 rng(31);
  for (const TShape& shape : kShapes) {
    TKxDumpStore store;
    TRecorded r(shape, &store);
    TKxDumpBuffer filler(1, false, true, 1, &store);
    uint64_t t = 9'000'000'000'000'000'000ull;
    const auto step = [&] {
      // Mostly small steps of femtoseconds, now and then a jump of up to
      // 10^15; the last times lie near 10^19.
      t += rng() % 4096 == 0 ? rng() % 1'000'000'000'000'000ull : 1 + rng() % 1'000'000'000ull;
    };
    r.Add(t, rng, 20);
    for (const uint64_t d : distances) {
      // d - 1 marks of the filler, then the record at the next mark; d = 0
      // is another record at the same mark.
      for (uint64_t i = 1; i < d; ++i) {
        step();
        ASSERT_TRUE(filler.AppendBit(t, 0, 0));
      }
      if (d > 0) step();
      r.Add(t, rng, 20);
    }
    ASSERT_LT(t, 10'000'000'000'000'000'000ull);
    ASSERT_TRUE(r.buffer->Ordered()) << shape.name;
    ASSERT_GT(r.buffer->Chunks(), 2u) << shape.name;
    ExpectAllLookupsMatch(r, rng, t + 10, shape.name);
  }
}

// A chunk of single bits that only toggle keeps its first value alone, one
// without x or z their A bits: a repeat rewrites the chunk, or, when the
// rewritten records do not fit, starts the next one; an x or z becomes the
// chunk's one unknown, which the chunk says (the first chunk, kept in the
// history object, is rewritten instead), and a second one ends the chunk;
// every record reads as it went in.
TEST(HistoryChunks, BitCodesTakeWhatTheValuesNeed) {
  struct Case {
    int toggles;    // records that toggle first
    uint32_t a, b;  // then this value
    TKxDumpBitCode before, after;
  };
  std::vector<Case> cases;
  for (const int n : {1, 2, 63, 64, 65, 200, 1000, 3000, 6000}) {
    cases.push_back(
        {n, 2, 0, TKxDumpBitCode::kToggle, TKxDumpBitCode::kKnown});  // a = 2: the last value again
    cases.push_back({n, 0, 1, TKxDumpBitCode::kToggle, TKxDumpBitCode::kFour});
  }
  std::mt19937_64 rng(4);
  for (const Case& c : cases) {
    TRecorded r(kShapes[0]);
    uint64_t t = 0;
    uint32_t a = 1;
    const auto add = [&](uint32_t value_a, uint32_t value_b) {
      t += 1 + rng() % 3;
      const uint32_t words[2] = {value_a, value_b};
      ASSERT_TRUE(rng() % 2 ? r.buffer->AppendBit(t, value_a, value_b) : r.buffer->Append(t, words));
      r.times.push_back(t);
      r.values.push_back({value_a, value_b});
    };
    for (int i = 0; i < c.toggles; ++i) add(a ^= 1, 0);
    const std::string context = std::to_string(c.toggles) + " toggles, then " + (c.b ? "x" : "a repeat");
    EXPECT_EQ(r.buffer->ChunkBitCode(r.buffer->Chunks() - 1), c.before) << context;
    const std::size_t chunks = r.buffer->Chunks();
    add(c.a == 2 ? a : c.a, c.b);
    // Rewritten, the x kept apart, or the first record of the next chunk.
    const std::size_t last = r.buffer->ChunkRecords(chunks - 1) - 1;
    if (r.buffer->Chunks() == chunks && r.buffer->ChunkUnknownRecord(chunks - 1) == last) {
      EXPECT_TRUE(c.b) << context;
      EXPECT_EQ(r.buffer->ChunkBitCode(chunks - 1), c.before) << context;
    } else if (r.buffer->Chunks() == chunks) {
      EXPECT_EQ(r.buffer->ChunkBitCode(chunks - 1), c.after) << context;
    } else {
      EXPECT_EQ(r.buffer->ChunkRecords(chunks), 1u) << context;
    }
    // Then toggles again, repeats and now and then an x.
    for (int i = 0; i < 300; ++i) {
      a = rng() % 4 ? a ^ 1 : a;
      add(a, rng() % 40 == 0 ? 1 : 0);
    }
    ExpectAllLookupsMatch(r, rng, t + 10, context);
  }
}

TEST(HistoryChunks, TimesGoingBackAcrossChunksKeepTheWalksAnswers) {
  struct Case {
    const char* name;
    int records;
    int first_back;  // record of the first backwards step
    int back_every;  // then one in this many records goes back (0: once)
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
        const bool back =
            i == c.first_back || (c.back_every && i > c.first_back && rng() % c.back_every == 0);
        t = back ? rng() % (t + 1) : t + rng() % (c.max_step + 1);
        span = std::max(span, t);
        r.Add(t, rng);
      }
      const std::string context = std::string(c.name) + ", " + shape.name;
      EXPECT_FALSE(r.buffer->Ordered()) << context;
      ExpectAllLookupsMatch(r, rng, span + 10, context);
      // Each recorded time and its neighbours, for a share of the records.
      for (std::size_t i = 0; i < r.times.size(); i += 97) {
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
      t = with_jumps && i == 3000   ? t + (uint64_t{1} << 35)
          : with_jumps && i == 4000 ? t - 20
                                    : t + rng() % 3;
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
    for (uint64_t q : {times[i] - 1, times[i], times[i] + 1})
      EXPECT_EQ(buffer.RecordAt(q), LinearRecordAt(times, q)) << q;
  }
}

}  // namespace

// A sealed history answers as before, in every layout and with times that
// go back; records after the seal go into new chunks, and a Clear starts
// it over, the sealed chunks left where they are.
TEST(HistoryChunks, SealedHistoriesAnswerAsBeforeAndGrowOn) {
  std::mt19937_64 rng(1958);
  for (const TShape& shape : kShapes) {
    for (const int records : {1, 5, 3000}) {
      // The sealed memory outlives the history, whose body it holds.
      std::vector<unsigned char> block;
      TRecorded r(shape);
      uint64_t t = 100;
      for (int i = 0; i < records; ++i) {
        t = i % 700 == 699 ? t - 40 : t + rng() % 5;
        r.Add(t, rng, 30);
      }
      const std::string context = std::string(shape.name) + ", " + std::to_string(records) + " records";
      const std::size_t bytes = r.buffer->SealedBytes();
      ASSERT_LE(bytes, r.buffer->CapacityBytes() + r.buffer->IndexBytes()) << context;
      // The bytes and the readers' slack behind them.
      block.assign(bytes + kDumpBitSlack, 0xA5);
      unsigned char* to = block.data();
      r.buffer->SealInto(to);
      ASSERT_EQ(to, block.data() + bytes) << context;
      for (std::size_t i = bytes; i < block.size(); ++i)
        ASSERT_EQ(block[i], 0xA5) << context << ": written past the sealed bytes";
      ExpectAllLookupsMatch(r, rng, t + 10, context + ", sealed");
      const std::size_t chunks = r.buffer->Chunks();
      for (int i = 0; i < 200; ++i) r.Add(t += rng() % 3, rng, 30);
      if (bytes > 0) {
        EXPECT_GT(r.buffer->Chunks(), chunks) << context;
      }
      ExpectAllLookupsMatch(r, rng, t + 10, context + ", sealed and grown");
      r.buffer->Clear();
      r.times.clear();
      r.values.clear();
      for (int i = 0; i < 300; ++i) r.Add(t += rng() % 3, rng, 30);
      ExpectAllLookupsMatch(r, rng, t + 10, context + ", sealed and cleared");
    }
  }
}

// Sealed again and again while it grows, as a dump read on while it is
// written: each seal copies only the chunks opened since the last (the ones
// sealed before stay where they are, and the seal writes exactly the bytes
// it asked for), and every record reads back as it went in, by the walk and
// by every lookup, in every layout, with times that go back, after seals of
// nothing new, of a record or two and of many chunks.
TEST(HistoryChunks, IncrementalSealsKeepEveryRecord) {
  std::mt19937_64 rng(2027);
  for (const TShape& shape : kShapes) {
    // The sealed memory outlives the history, whose body the whole seal
    // at the end moves there.
    std::vector<unsigned char> whole;
    std::vector<std::vector<unsigned char>> blocks;
    TRecorded r(shape);
    uint64_t t = 50;
    const auto add = [&](int records) {
      for (int i = 0; i < records; ++i) {
        t = i % 500 == 499 ? t - 30 : t + 1 + rng() % 4;
        r.Add(t, rng, 25);
      }
    };
    const auto seal_new = [&](const std::string& context) {
      const std::size_t bytes = r.buffer->NewSealedBytes();
      blocks.emplace_back(bytes + kDumpBitSlack, 0xA5);
      unsigned char* to = blocks.back().data();
      r.buffer->SealNewInto(to);
      ASSERT_EQ(to, blocks.back().data() + bytes) << context;
      for (std::size_t i = bytes; i < blocks.back().size(); ++i)
        ASSERT_EQ(blocks.back()[i], 0xA5) << context << ": written past the sealed bytes";
      EXPECT_EQ(r.buffer->NewSealedBytes(), 0u) << context;
    };
    add(2000);
    for (const int records : {0, 1, 2, 700, 5, 4000, 130}) {
      const std::string context = std::string(shape.name) + ", seal after " + std::to_string(records) + " more";
      add(records);
      const std::size_t chunks = r.buffer->Chunks();
      seal_new(context);
      ASSERT_EQ(r.buffer->Chunks(), chunks) << context;
      ExpectAllLookupsMatch(r, rng, t + 10, context);
    }
    // A full seal after the incremental ones reads the same.
    whole.assign(r.buffer->SealedBytes() + kDumpBitSlack, 0);
    unsigned char* to = whole.data();
    r.buffer->SealInto(to);
    ExpectAllLookupsMatch(r, rng, t + 10, std::string(shape.name) + ", sealed whole after");
  }
}

// A history whose records lie far apart among the marks of a busy one that
// shares its table (a signal's start and its first change much later):
// lookups between them, and everywhere else, answer as the walk does.
TEST(HistoryChunks, RecordsFarApartInASharedTableOfTimes) {
  std::mt19937_64 rng(31);
  for (const TShape& shape : {kShapes[0], kShapes[1], kShapes[5]}) {
    TKxDumpStore store;
    TRecorded busy(kShapes[0], &store), sparse(shape, &store);
    sparse.Add(0, rng);
    for (uint64_t t = 1; t < 40000; ++t) {
      busy.Add(t, rng);
      if (t > 30000 && t % 7 == 0) sparse.Add(t, rng, 20);
    }
    const std::string context = std::string(shape.name) + " among the marks of a busy bit";
    ExpectAllLookupsMatch(sparse, rng, 40010, context);
    for (uint64_t t : {uint64_t{1}, uint64_t{15000}, uint64_t{30000}, uint64_t{30006}, uint64_t{30007}})
      ExpectLookupsMatchWalk(sparse, t, context);
  }
}

// Two x or z among toggling bits, at every kind of place (around the
// checkpoints too), each followed by either value, then toggles, repeats
// and more unknowns: every record reads as it went in, before and after
// the history is sealed.
TEST(HistoryChunks, AnUnknownAmongTogglingBits) {
  std::mt19937_64 rng(12);
  for (const int at : {3, 40, 127, 128, 129, 300, 1000}) {
    for (const uint32_t unknown_a : {0u, 1u}) {
      for (const int after : {0, 1}) {
        std::vector<unsigned char> block;
        TRecorded r(kShapes[0]);
        uint64_t t = 0;
        uint32_t a = 0;
        const auto add = [&](uint32_t value_a, uint32_t value_b) {
          t += 1 + rng() % 2;
          ASSERT_TRUE(r.buffer->AppendBit(t, value_a, value_b));
          r.times.push_back(t);
          r.values.push_back({value_a, value_b});
        };
        for (int i = 0; i < at; ++i) add(a ^= 1, 0);
        add(unknown_a, 1);
        add(after ? a ^ 1 : a, 0);
        a = after ? a ^ 1 : a;
        for (int i = 0; i < 40; ++i) add(a ^= 1, 0);
        // A second one, the other way round.
        add(unknown_a ^ 1, 1);
        add(after ? a : a ^ 1, 0);
        a = after ? a : a ^ 1;
        for (int i = 0; i < 400; ++i) add(a ^= 1, 0);
        const std::string context = "unknown after " + std::to_string(at) + " toggles, " +
                                    (unknown_a ? "z" : "x") + ", then " + (after ? "the other" : "the same");
        bool kept = false;
        for (std::size_t k = 0; k < r.buffer->Chunks(); ++k) kept = kept || r.buffer->ChunkUnknownRecord(k) != kNoRecord;
        if (at >= 40) {
          EXPECT_TRUE(kept) << context;
        }
        ExpectAllLookupsMatch(r, rng, t + 10, context);
        // Repeats, a second unknown and more toggles.
        for (int i = 0; i < 600; ++i) {
          a = rng() % 50 ? a ^ 1 : a;
          add(rng() % 150 ? a : static_cast<uint32_t>(rng() % 2), rng() % 150 ? 0 : 1);
        }
        ExpectAllLookupsMatch(r, rng, t + 10, context + ", and more");
        block.assign(r.buffer->SealedBytes() + kDumpBitSlack, 0);
        unsigned char* to = block.data();
        r.buffer->SealInto(to);
        ExpectAllLookupsMatch(r, rng, t + 10, context + ", sealed");
      }
    }
  }
}

// The worked sequence of kx_dump_bit_code.h, bit for bit: 0 1 0 x 1 0 one
// mark apart, in the history object's first chunk and in a chunk of the
// arena (there from the value that opens it, v, as v !v v x !v v).
TEST(HistoryChunks, TheBitCodesWorkedSequence) {
  const auto stream = [](const TKxDumpBuffer& buffer, std::size_t k) {
    std::string bits;
    for (std::size_t i = 0; i < buffer.ChunkStreamBits(k); ++i) bits += buffer.ChunkStream(k, i, 1) ? '1' : '0';
    return bits;
  };
  const auto values = [](const TKxDumpBuffer& buffer, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < buffer.Count(); ++i) {
      uint32_t words[2];
      buffer.Planes(i, words);
      text += "01xz"[words[0] | words[1] << 1];
    }
    return text;
  };
  TKxDumpBuffer first(1, false, true, 1);
  for (const unsigned value : {0u, 1u, 0u, kBitX, 1u, 0u}) ASSERT_TRUE(first.AppendBitValue(first.Count(), value));
  ASSERT_EQ(first.Chunks(), 1u);
  EXPECT_EQ(first.ChunkBitCode(0), TKxDumpBitCode::kFour);
  EXPECT_EQ(stream(first, 0), "0010101000100110101000");
  EXPECT_EQ(values(first, 0), "010x10");

  TKxDumpBuffer arena(1, false, true, 1);
  unsigned v = 0;
  while (arena.Chunks() < 2) ASSERT_TRUE(arena.AppendBitValue(arena.Count(), v ^= 1));
  const std::size_t opened = arena.Count() - 1;
  for (const unsigned value : {v ^ 1, v, kBitX, v ^ 1, v}) ASSERT_TRUE(arena.AppendBitValue(arena.Count(), value));
  ASSERT_EQ(arena.Chunks(), 2u);
  EXPECT_EQ(arena.ChunkBitCode(1), TKxDumpBitCode::kToggle);
  EXPECT_EQ(arena.ChunkUnknownRecord(1), 3u);
  EXPECT_EQ(stream(arena, 1), std::string(1, "01"[v]) + "1010101010");
  EXPECT_EQ(values(arena, opened), v ? "101x01" : "010x10");
}

// Single bits that go x or z now and then, from once in a few records to
// once in thousands: the chunks fill up (an unknown ends a chunk only once
// most of its room is used, else the chunk takes both bits), so the
// history holds about what its records need while it records, and every
// record reads as it went in.
TEST(HistoryChunks, BitsThatGoUnknownNowAndThenFillTheirChunks) {
  std::mt19937_64 rng(31);
  for (const int rate : {8, 30, 100, 1000, 10000}) {
    for (const bool toggling : {true, false}) {
      TRecorded r(kShapes[0]);
      uint64_t t = 0;
      uint32_t a = 0;
      for (int i = 0; i < 60000; ++i) {
        t += 1 + rng() % 9;
        a = toggling ? a ^ 1 : static_cast<uint32_t>(rng() % 2);
        const uint32_t b = rng() % rate == 0 ? 1 : 0;
        ASSERT_TRUE(r.buffer->AppendBit(t, a, b));
        r.times.push_back(t);
        r.values.push_back({a, b});
      }
      const std::string context =
          "one unknown in " + std::to_string(rate) + (toggling ? ", toggling" : ", at random");
      const std::size_t needed = r.buffer->StreamBits() / 8 + r.buffer->CheckpointBytes();
      EXPECT_LE(r.buffer->CapacityBytes(), 2 * needed + 8192) << context;
      ExpectAllLookupsMatch(r, rng, t + 10, context);
    }
  }
}

// A history told how much of its input is left opens its last chunks for
// what it takes in until the end, so that little room stays open where
// the recording stops (every part of a load in parts stops so): a chunk
// series that shrinks toward the end reads back as any other, and once the
// expectation is forgotten the chunks grow as before (reading on in a
// dump that is still being written).
TEST(HistoryChunks, ChunksOpenedNearTheEndFitTheRest) {
  std::mt19937_64 rng(4242);
  constexpr int kRecords = 20000;
  for (const TShape& shape : kShapes) {
    for (const bool expect : {false, true}) {
      TKxDumpStore store;
      TRecorded r(shape, &store);
      uint64_t t = 10;
      // A record for every 100 bytes of an input of kRecords records, told
      // every 64 records, as a reader tells it once a block.
      for (int i = 0; i < kRecords; ++i) {
        if (expect && i % 64 == 0) DumpExpectRest(100u * static_cast<uint64_t>(i), 100u * (kRecords - i));
        r.Add(t += 1 + rng() % 4, rng, 20);
      }
      const std::string context = std::string(shape.name) + (expect ? ", told the rest" : ", not told");
      // The last chunk, half empty on average, against what a record takes:
      // a sixteenth of the history untold, the last block's records told.
      const std::size_t last = r.buffer->ChunkBytes(r.buffer->Chunks() - 1);
      const std::size_t record = r.buffer->StreamBits() / 8 / r.buffer->Count() + 1;
      if (!expect) {
        EXPECT_GE(last, std::size_t{4096}) << context;
        continue;
      }
      EXPECT_LE(last, std::max<std::size_t>(512, 256 * record)) << context;
      ExpectAllLookupsMatch(r, rng, t + 10, context);
      DumpForgetRest();
      for (int i = 0; i < kRecords; ++i) r.Add(t += 1 + rng() % 4, rng, 20);
      EXPECT_GE(r.buffer->ChunkBytes(r.buffer->Chunks() - 1), std::size_t{4096}) << context << ", then forgotten";
      ExpectAllLookupsMatch(r, rng, t + 10, context + ", then forgotten");
    }
  }
}
