#include "kernel/history/kx_dump_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/memory/kx_leak_roots.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "tests/kernel/history/dump_walk_model.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// Gives the bits without width or base, so a parameter set to 4'b1010 reads as "1010" and expected
// texts can be compared digit by digit.
constexpr uint32_t kBinaryDigits = kFmtDigitsOnly | kFmtBinary;

class HistoryTest : public ::testing::Test {
 protected:
  // Exception counts, captured output and the simulation time live outside the fixture and would
  // carry over from the test before. MissingHistoryIsReportedOrNull, for one, expects a count of
  // exactly 1. The kernel is a member, so it already exists when the time is set here.
  void SetUp() override {
    ClearExceptionCounts();
    KelvoxTest::ClearCaptured();
    SetTime(0);
  }
  void TearDown() override {
    // The variables go before the histories that know their storage.
    dump_->ClearAll();
    vars_.clear();
    ClearExceptionCounts();
  }

  void SetTime(uint64_t t) { gKxSim->SetNow(t); }

  // Equal bounds declare a scalar, different ones a vector. The fixture owns the variable; the
  // pointer returned is borrowed and ends with TearDown.
  TKxVar* Reg(const char* name, int msb = 0, int lsb = 0) {
    vars_.push_back(std::make_unique<TKxVar>());
    if (msb == lsb) {
      vars_.back()->DeclareReg(name);
    } else {
      vars_.back()->DeclareReg(name, msb, lsb);
    }
    return vars_.back().get();
  }
  // Takes ownership of a variable made with new, for the kinds Reg does not declare: nets, reals
  // and parameters.
  TKxVar* Keep(TKxVar* var) {
    vars_.emplace_back(var);
    return var;
  }

  // Sets var to the literal at time t and records it.
  void Change(TKxVar* var, uint64_t t, const char* literal) {
    // The time comes before Record, which takes no time argument and stores under the current one.
    // Calls with equal t therefore make several records at one time stamp.
    SetTime(t);
    var->SetString(kVarValueText, literal);
    dump_->Record(var);
  }

  // Turns a missing record into the text "null", so tables of expected values can hold times
  // before the first record too.
  std::string ValueText(TKxVar* var, uint64_t t) {
    TKxVar* value = dump_->ValueAt(var, t);
    return value ? value->GetString(kVarValueText, kBinaryDigits) : "null";
  }
  // A time is handed out as two 32-bit words, the low one first: {5, 1} is 2^32 + 5. A null
  // pointer becomes the largest 64-bit number, which keeps it apart from the valid time 0.
  static uint64_t TimeOf(const uint32_t* words) {
    return words ? (static_cast<uint64_t>(words[1]) << 32 | words[0]) : ~0ull;
  }
  uint64_t Nearest(TKxVar* var, uint64_t t) { return TimeOf(dump_->NearestChange(var, t)); }

  // The whole walk from the cursor on: (time, text) per record.
  std::vector<std::pair<uint64_t, std::string>> WalkFromCursor() {
    std::vector<std::pair<uint64_t, std::string>> records;
    // The time has to be read before Fetch(true), which moves the cursor past the record it
    // returns; read afterwards, each time would be paired with the value before it. The loop ends
    // on the null pointer after the last record and leaves the cursor there, so another walk needs
    // a new Select or SelectAt.
    while (const uint32_t* t = dump_->TimePointer(kTimeCursor)) {
      const uint64_t time = TimeOf(t);
      records.emplace_back(time, dump_->Fetch(true)->GetString(kVarValueText, kBinaryDigits));
    }
    return records;
  }

  TKelvox kernel_{KelvoxTest::CaptureSink, true};
  // Initialised from kernel_, so it has to stay declared after it.
  TKxDumpControl* dump_ = kernel_.GetDumpControl();
  std::vector<std::unique_ptr<TKxVar>> vars_;
};

TEST_F(HistoryTest, ValueAtBeforeAtAndAfterChanges) {
  TKxVar* r = Reg("r");
  SetTime(100);
  dump_->Watch(r, true);  // first recorded time: 100
  Change(r, 110, "'b1");
  Change(r, 120, "'b0");
  Change(r, 120, "'b1");  // a second change at one time stamp

  const std::pair<uint64_t, const char*> expected[] = {
      {99, "null"}, {100, "x"}, {109, "x"}, {110, "1"}, {119, "1"},
      {120, "0"},  // the first of the two records at 120
      {121, "1"},  // one step later the second
      {1u << 30, "1"},
  };
  for (const auto& [t, text] : expected) EXPECT_EQ(ValueText(r, t), text) << "t " << t;
  // The initial x at 100 and the three changes; the two at time 120 are kept as separate records.
  EXPECT_EQ(dump_->Find(r->data)->Count(), 4u);
  EXPECT_EQ(dump_->LastTime(), 120u);
}

TEST_F(HistoryTest, NearestChangeTiesAndEnds) {
  TKxVar* r = Reg("r");
  dump_->Watch(r, true);
  EXPECT_EQ(Nearest(r, 500), 0u);  // one record: its time
  Change(r, 10, "'b1");
  Change(r, 20, "'b0");
  // On a tie the earlier change wins: 5 is as far from 0 as from 10 and gives 0, while 6 is nearer
  // to 10. Times past the end give the last change.
  const std::pair<uint64_t, uint64_t> expected[] = {{0, 0}, {5, 0}, {6, 10}, {15, 10}, {16, 20}, {20, 20}, {999, 20}};
  for (const auto& [t, nearest] : expected) EXPECT_EQ(Nearest(r, t), nearest) << "t " << t;
  EXPECT_EQ(dump_->NearestChange(Reg("unwatched"), 5), nullptr);
}

TEST_F(HistoryTest, InitialRecordIsUnknownFromTheFirstRecordedTime) {
  TKxVar* early = Reg("early");
  dump_->Watch(early, true);  // first recorded time 0
  SetTime(100);
  TKxVar* r = Reg("r");
  auto* w = Keep(new TKxVar);
  w->DeclareWire("w");
  auto* p = Keep(new TKxVar);
  p->DeclareReg("p", 3, 0);
  p->SetValue(kVarSetKind, kVarKindParameter);
  p->SetString(kVarValueText, "4'b1010");
  // These three are first watched at time 100, yet their initial records go to time 0, the first
  // recorded time that watching early has set. That is why the lookups at 0 below find a value.
  for (TKxVar* var : {r, w, p}) dump_->Watch(var, true);

  EXPECT_EQ(ValueText(r, 0), "x");      // a variable reads x
  EXPECT_EQ(ValueText(w, 0), "z");      // a net reads z
  EXPECT_EQ(ValueText(p, 0), "1010");   // a parameter keeps its value
  // Select returns false when it succeeds and true when the variable has no history.
  EXPECT_EQ(dump_->Select(r), false);
  EXPECT_EQ(TimeOf(dump_->TimePointer(kTimeCursor)), 0u);
  EXPECT_TRUE(r->data->type & kDataHistory);

  // Watching again does not add a second initial record.
  dump_->Watch(r, true);
  EXPECT_EQ(dump_->Find(r->data)->Count(), 1u);
}

TEST_F(HistoryTest, WalkAndWalkFromATime) {
  TKxVar* r = Reg("r", 3, 0);
  dump_->Watch(r, true);
  Change(r, 10, "4'b0001");
  Change(r, 20, "4'b0010");
  Change(r, 20, "4'b0011");
  Change(r, 30, "4'b0100");

  ASSERT_FALSE(dump_->Select(r));
  const auto all = WalkFromCursor();
  ASSERT_EQ(all.size(), 5u);
  // The five records lie at 0, 10, 20, 20 and 30, so index 3 is the second change at 20: a walk
  // visits both, where a lookup at 20 finds only the first.
  EXPECT_EQ(all[0], std::make_pair(uint64_t{0}, std::string("xxxx")));
  EXPECT_EQ(all[3], std::make_pair(uint64_t{20}, std::string("0011")));
  EXPECT_EQ(dump_->TimePointer(kTimeCursor), nullptr);

  // From a time the walk starts at the last record before it, so what it
  // reads from there on equals the tail of the whole walk.
  for (uint64_t t : {0u, 5u, 10u, 15u, 20u, 25u, 99u}) {
    ASSERT_FALSE(dump_->SelectAt(r, t));
    const auto tail = WalkFromCursor();
    ASSERT_FALSE(tail.empty());
    const std::size_t skipped = all.size() - tail.size();
    for (std::size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(tail[i], all[skipped + i]) << "t " << t;
    // The two checks pin the starting record from both sides: it lies before t and the next one
    // does not. For t = 20 the walk skips one record and starts at 10, with 20 next. For t = 0 no
    // record is earlier, so it starts at the first; for t = 99 it starts at the last, which has no
    // successor to check.
    EXPECT_TRUE(skipped == 0 || all[skipped].first < t) << "t " << t;
    EXPECT_TRUE(skipped + 1 >= all.size() || all[skipped + 1].first >= t) << "t " << t;
  }
  EXPECT_TRUE(dump_->SelectAt(Reg("unwatched"), 5));
}

TEST_F(HistoryTest, EmptyHistoriesStartsOver) {
  TKxVar* r = Reg("r");
  dump_->Watch(r, true);
  Change(r, 40, "'b1");
  dump_->EmptyHistories();
  EXPECT_EQ(TimeOf(dump_->TimePointer(kTimeFirst)), 0u);
  EXPECT_EQ(TimeOf(dump_->TimePointer(kTimeLast)), 0u);
  EXPECT_EQ(dump_->TimePointer(kTimeCursor), nullptr);
  // Selecting an emptied history still succeeds, since the variable stays watched; only the cursor
  // has nothing to point at.
  ASSERT_FALSE(dump_->Select(r));
  EXPECT_EQ(dump_->TimePointer(kTimeCursor), nullptr);

  Change(r, 50, "'b0");  // the first record after the reset, not unknown
  EXPECT_EQ(dump_->FirstTime(), 50u);
  EXPECT_EQ(ValueText(r, 49), "null");
  EXPECT_EQ(ValueText(r, 50), "0");
  EXPECT_EQ(dump_->Find(r->data)->Count(), 1u);
  EXPECT_TRUE(r->data->type & kDataHistory);
}

TEST_F(HistoryTest, RealLimitsAndMakeReal) {
  auto* v = Keep(new TKxVar);
  v->DeclareReal("v");
  dump_->Watch(v, true);
  uint64_t t = 0;
  for (double value : {-3.5, -1.25, -7.0}) {
    SetTime(t += 10);
    *v = value;
    dump_->Record(v);
  }
  // The record Watch made does not count towards the limits, which cover the three values recorded
  // at 10, 20 and 30.
  EXPECT_DOUBLE_EQ(dump_->RealLimit(v, kRealLimitMax), -1.25);  // not the start value
  EXPECT_DOUBLE_EQ(dump_->RealLimit(v, kRealLimitMin), -7.0);
  // A selector that is neither the maximum nor the minimum gives 0.0.
  EXPECT_DOUBLE_EQ(dump_->RealLimit(v, 0), 0.0);
  EXPECT_DOUBLE_EQ(dump_->ValueAt(v, 25)->GetReal(), -1.25);

  // A parameter that turns out to be real: its earlier record is converted.
  TKxVar* p = Reg("p", 7, 0);
  p->SetValue(kVarSetKind, kVarKindParameter);
  p->SetString(kVarValueText, "8'd5");
  dump_->Watch(p, true);
  // The variable's class is changed first, then its history, and only then is the real value
  // recorded.
  p->SetValue(kVarSetClass, kDataDouble);
  dump_->MakeReal(p);
  SetTime(100);
  *p = 2.5;
  dump_->Record(p);
  // p was first watched at time 30, but its initial record lies at 0, the first recorded time, and
  // now reads as the real 5.0.
  EXPECT_DOUBLE_EQ(dump_->ValueAt(p, 0)->GetReal(), 5.0);
  EXPECT_DOUBLE_EQ(dump_->ValueAt(p, 100)->GetReal(), 2.5);
  // The converted 5.0 is larger but is the initial record, so the limit is 2.5, the one value
  // recorded after it.
  EXPECT_DOUBLE_EQ(dump_->RealLimit(p, kRealLimitMax), 2.5);
}

TEST_F(HistoryTest, WideVectorsAndStrengthsRoundTrip) {
  TKxVar* r = Reg("r", 39, 0);
  dump_->Watch(r, true);
  // Ten hex digits fill the 40 bits. The F lies in bits 39 to 36, in the second 32-bit word, and
  // the x in bits 3 to 0 of the first, so both words have to survive for the text to match.
  Change(r, 5, "40'hF00000000x");
  EXPECT_EQ(ValueText(r, 0), std::string(40, 'x'));
  EXPECT_EQ(ValueText(r, 5), "1111" + std::string(32, '0') + "xxxx");

  auto* net = Keep(new TKxVar);
  net->DeclareTri("t");
  dump_->Watch(net, true);
  SetTime(7);
  net->SetString(kVarValueText, "'b1");
  net->SetValue(kVarSetDrive, 13);  // pull
  dump_->Record(net);
  EXPECT_EQ(dump_->ValueAt(net, 7)->GetValue(kVarBitWithStrength, 0), 0xD50001u);
  EXPECT_EQ(ValueText(net, 6), "z");
}

TEST_F(HistoryTest, MissingHistoryIsReportedOrNull) {
  TKxVar* r = Reg("r");
  dump_->Record(r);
  // Record and MakeReal on a variable without a history each count a fatal exception and still
  // return here, so the test can go on to the calls that answer with true, null or 0.0 instead.
  EXPECT_EQ(ExceptionOccurrences(kFatalDumpData2), 1u);
  EXPECT_NE(KelvoxTest::CapturedText().find(" #fault in dump data structure\n ##abort\n"), std::string::npos);
  dump_->MakeReal(r);
  EXPECT_EQ(ExceptionOccurrences(kFatalDumpData1), 1u);
  EXPECT_TRUE(dump_->Select(r));
  EXPECT_TRUE(dump_->Unwatch(r));
  EXPECT_EQ(dump_->ValueAt(r, 0), nullptr);
  EXPECT_DOUBLE_EQ(dump_->RealLimit(r, kRealLimitMax), 0.0);

  // Now a history exists but holds no record. ValueAt still gives null, while Unwatch succeeds,
  // which it reports as false, and takes the history flag off the data again.
  dump_->Watch(r, false);
  EXPECT_EQ(dump_->ValueAt(r, 0), nullptr);  // watched without initial record
  EXPECT_FALSE(dump_->Unwatch(r));
  EXPECT_FALSE(r->data->type & kDataHistory);
  dump_->ClearAll();
  EXPECT_EQ(dump_->HistoryCount(), 0u);
  EXPECT_TRUE(dump_->Select(r));
}

// Records random 8-bit values at random times into r's history, with
// steps back when backwards (one in back_one_in records) and, with jumps,
// steps past 2^32; gives the times and values recorded.
std::vector<std::pair<uint64_t, uint32_t>> RecordRandom(TKxDumpControl& dump, TKxVar* r, std::mt19937& rng,
                                                        int records, bool backwards, int back_one_in,
                                                        uint64_t back_range, bool jumps) {
  std::vector<std::pair<uint64_t, uint32_t>> model;
  uint64_t t = 0;
  for (int i = 0; i < records; ++i) {
    if (backwards && rng() % back_one_in == 0) {
      // The new time is drawn from the whole range, not counted back from t, so it can also lie
      // ahead: with a range of 200, a t of 40 may become 150.
      t = rng() % back_range;
    } else if (jumps && rng() % 300 == 0) {
      // The generator gives 32 bits, so a jump lies between 2^32 and 2^33 - 1 and the distance no
      // longer fits in 32 bits.
      t += (uint64_t{1} << 32) + rng();
    } else {
      // A step of 0 puts several records at one time.
      t += rng() % 5;
    }
    const uint32_t value = rng() & 0xFF;
    const uint32_t a[1] = {value};
    // A zero B plane means no x or z bits, so the one A word in the model describes the whole
    // value.
    const uint32_t b[1] = {0};
    gKxSim->SetNow(t);
    r->SetPlanesFromWords(a, b);
    dump.Record(r);
    model.emplace_back(t, value);
  }
  return model;
}

// The value in force at q by the walk from the first record, or null.
const std::pair<uint64_t, uint32_t>* InForce(const std::vector<std::pair<uint64_t, uint32_t>>& model, uint64_t q) {
  // The order of recording decides, not the size of the times. With records at 5, 9 and 3, a query
  // at 4 stops at the 5 and finds nothing, though 3 comes later; a query at 10 passes all three
  // and gives the record at 3. The pointer returned points into model and holds while model is
  // unchanged.
  const std::pair<uint64_t, uint32_t>* in_force = nullptr;
  for (const auto& record : model) {
    if (record.first == q) return &record;
    if (record.first > q) break;
    in_force = &record;
  }
  return in_force;
}

void ExpectValueAtMatches(TKxDumpControl& dump, TKxVar* r, const std::vector<std::pair<uint64_t, uint32_t>>& model,
                          uint64_t q, const std::string& context) {
  const auto* in_force = InForce(model, q);
  TKxVar* value = dump.ValueAt(r, q);
  // Both sides have to agree on whether there is a record; this also makes in_force non-null
  // wherever value is used below. A failed assertion leaves only this helper, and the caller's
  // loop goes on.
  ASSERT_EQ(value != nullptr, in_force != nullptr) << context << " t " << q;
  if (value) {
    EXPECT_EQ(value->data->A()[0], in_force->second) << context << " t " << q;
  }
}

// The lookups against the walk from the first record, on random histories
// whose times sometimes go backwards, as a VCD file may.
TEST_F(HistoryTest, LookupsMatchTheWalkOnRandomHistories) {
  std::mt19937 rng(99);
  for (int round = 0; round < 30; ++round) {
    TKxVar* r = Reg("r", 7, 0);
    // Watched without an initial record, as the model does not hold one.
    dump_->Watch(r, false);
    const auto model = RecordRandom(*dump_, r, rng, 60, round % 2 == 1, 8, 200, false);
    // Sixty steps of at most 4 end at 240 at the latest in the rounds without backward steps, so
    // the queries there also run past the last record.
    for (uint64_t q = 0; q < 260; ++q) ExpectValueAtMatches(*dump_, r, model, q, "round " + std::to_string(round));
  }
}

// The same on long histories of many chunks, with steps past 2^32, and for
// NearestChange and the walk from the first record too.
TEST_F(HistoryTest, LongHistoriesOfManyChunksMatchTheWalk) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 6; ++round) {
    TKxVar* r = Reg("r", 7, 0);
    dump_->Watch(r, false);
    const bool backwards = round % 2 == 1;
    const auto model = RecordRandom(*dump_, r, rng, 5000, backwards, 400, 20000, round >= 2);
    ASSERT_GT(dump_->Find(r->data)->Chunks(), 5u);
    const std::string context = "round " + std::to_string(round);
    std::vector<uint64_t> times;
    uint64_t latest = 0;
    for (const auto& record : model) {
      times.push_back(record.first);
      // The last record need not be the latest once times go back, so the largest time is tracked
      // to spread the random queries over the whole history.
      latest = std::max(latest, record.first);
    }
    std::vector<uint64_t> queries;
    for (int q = 0; q < 1000; ++q) queries.push_back(rng() % (latest + 10));
    for (std::size_t i = 0; i < times.size(); i += 17) {
      // At time 0 the first of these wraps to 2^64 - 1, a query later than every record.
      for (uint64_t q : {times[i] - 1, times[i], times[i] + 1}) queries.push_back(q);
    }
    for (uint64_t q : queries) {
      ExpectValueAtMatches(*dump_, r, model, q, context);
      const std::size_t nearest = LinearNearest(times, q);
      // Times are compared rather than record numbers, because several records may share the
      // nearest time.
      ASSERT_EQ(Nearest(r, q), times[nearest]) << context << " t " << q;
    }
    ASSERT_FALSE(dump_->Select(r));
    for (const auto& [time, value] : model) {
      ASSERT_EQ(TimeOf(dump_->TimePointer(kTimeCursor)), time) << context;
      ASSERT_EQ(dump_->Fetch(true)->data->A()[0], value) << context;
    }
    EXPECT_EQ(dump_->TimePointer(kTimeCursor), nullptr) << context;
  }
}

TEST_F(HistoryTest, EveryWidthRoundTripsWithUnknownBits) {
  std::mt19937 rng(17);
  const char digits[] = {'0', '1', 'x', 'z'};
  // Widths on both sides of 8, 16, 32 and 64 bits, so that values just fill a byte or word or
  // spill one bit into the next.
  for (int width : {1, 2, 7, 8, 9, 16, 17, 31, 32, 33, 64, 65, 100}) {
    for (bool net : {false, true}) {
      TKxVar* v = Keep(new TKxVar);
      if (net) {
        v->DeclareWire("w", width - 1, 0);
      } else {
        v->DeclareReg("r", width - 1, 0);
      }
      dump_->Watch(v, false);
      std::vector<uint64_t> times;
      std::vector<std::string> texts;
      uint64_t t = 0;
      for (int i = 0; i < 300; ++i) {
        std::string literal = std::to_string(width) + "'b";
        // Every third value draws from all four digits, the others from 0 and 1 only, which mixes
        // known values with unknown ones in one history.
        for (int b = 0; b < width; ++b) literal += digits[rng() % (i % 3 ? 2 : 4)];
        Change(v, t += rng() % 3, literal.c_str());
        times.push_back(t);
        // The expected text is read back from the variable, so the history is compared with what
        // the variable itself showed when it was recorded.
        texts.push_back(v->GetString(kVarValueText, kBinaryDigits));
      }
      const std::string context = std::to_string(width) + (net ? " wire" : " reg");
      for (uint64_t q = 0; q <= t + 1; ++q) {
        const std::size_t i = LinearRecordAt(times, q);
        ASSERT_EQ(ValueText(v, q), i == kNoRecord ? "null" : texts[i]) << context << " t " << q;
      }
      ASSERT_FALSE(dump_->Select(v));
      const auto walk = WalkFromCursor();
      ASSERT_EQ(walk.size(), texts.size()) << context;
      for (std::size_t i = 0; i < walk.size(); ++i) ASSERT_EQ(walk[i].second, texts[i]) << context << " " << i;
    }
  }
}

TEST_F(HistoryTest, StrengthsRoundTripBitByBit) {
  std::mt19937 rng(23);
  for (int width : {1, 3, 8, 12, 16, 20, 32, 40, 70}) {
    TKxVar* net = Keep(new TKxVar);
    net->DeclareTri("t", width - 1, 0);
    dump_->Watch(net, false);
    ASSERT_TRUE(dump_->Find(net->data)->HasStrength());
    std::vector<std::vector<uint32_t>> bits;
    for (int i = 0; i < 200; ++i) {
      SetTime(10 * i);
      TKxData& data = *net->data;
      for (uint32_t w = 0; w < data.Words(); ++w) {
        // Keeps the bits above the width clear in the top word; a width of 40 uses 8 bits of its
        // second word.
        const uint32_t mask = w + 1 == data.Words() ? MwTopMask(data.Width()) : 0xFFFFFFFFu;
        data.A()[w] = rng() & mask;
        // Two draws combined set about a quarter of the B bits, so known bits outnumber x and z.
        data.B()[w] = rng() & rng() & mask;
        data.S0()[w] = rng() & mask;
        data.S1()[w] = rng() & mask;
      }
      dump_->Record(net);
      bits.emplace_back();
      for (int b = 0; b < width; ++b) bits.back().push_back(static_cast<uint32_t>(net->GetValue(kVarBitWithStrength, b)));
    }
    for (int i = 0; i < 200; ++i) {
      // Records lie 10 apart, so a query 5 past record i has to give record i, and past the last
      // one the last.
      TKxVar* value = dump_->ValueAt(net, 10 * i + 5);
      ASSERT_NE(value, nullptr);
      for (int b = 0; b < width; ++b) {
        ASSERT_EQ(static_cast<uint32_t>(value->GetValue(kVarBitWithStrength, b)), bits[i][b])
            << "width " << width << " record " << i << " bit " << b;
      }
    }
  }
}

TEST_F(HistoryTest, HandedOutTimesStayValid) {
  TKxVar* r = Reg("r");
  dump_->Watch(r, false);
  // The factor puts t in both 32-bit words of the time, so the times handed out differ from one
  // another in each word.
  for (uint64_t t = 1; t <= 20; ++t) Change(r, t * 0x100000001ull, t % 2 ? "'b1" : "'b0");
  // A walk may keep the previous times beside the next one.
  ASSERT_FALSE(dump_->Select(r));
  std::vector<const uint32_t*> kept;
  for (uint64_t t = 1; t <= 20; ++t) {
    kept.push_back(dump_->TimePointer(kTimeCursor));
    dump_->Fetch(true);
    const std::size_t n = kept.size();
    // Checks the newest eight pointers after every step: at t = 12 those for times 12 down to 5. A
    // pointer slot reused within eight steps would show a later time here.
    for (std::size_t back = 0; back < 8 && back < n; ++back) {
      ASSERT_EQ(TimeOf(kept[n - 1 - back]), (t - back) * 0x100000001ull) << "t " << t << " back " << back;
    }
  }
  // A nearest change stays what it was while the history grows.
  const uint32_t* nearest = dump_->NearestChange(r, 3 * 0x100000001ull + 5);
  // The query lay 5 past the third change, so that one was nearest. Almost 20000 further records
  // follow before the pointer is read again.
  for (uint64_t t = 21; t < 20000; ++t) Change(r, t * 0x100000001ull, t % 2 ? "'b1" : "'b0");
  EXPECT_EQ(TimeOf(nearest), 3 * 0x100000001ull);
}

TEST_F(HistoryTest, EmptyHistoriesKeepsTheChunksForTheReplay) {
  std::vector<TKxVar*> vars = {Reg("a"), Reg("b", 7, 0), Reg("c", 63, 0)};
  for (TKxVar* v : vars) dump_->Watch(v, true);
  const auto replay = [&] {
    for (uint64_t t = 1; t <= 5000; ++t) Change(vars[t % 3], 10 * t, t % 2 ? "'b1" : "'b0");
  };
  replay();
  const std::size_t handed_out = dump_->Arena().HandedOutBytes();
  dump_->EmptyHistories();
  for (TKxVar* v : vars) {
    EXPECT_EQ(dump_->Find(v->data)->Count(), 0u);
    EXPECT_TRUE(v->data->type & kDataHistory);
  }
  replay();
  // The second replay makes the same changes without the initial records, so the room taken by the
  // first is enough.
  EXPECT_EQ(dump_->Arena().HandedOutBytes(), handed_out);  // no new chunk
  EXPECT_EQ(dump_->FirstTime(), 10u);
  // The first record after the reset is the first change, not unknown.
  EXPECT_EQ(ValueText(vars[0], 29), "null");
  EXPECT_EQ(ValueText(vars[0], 30), "1");
  EXPECT_EQ(ValueText(vars[1], 10), "00000001");
  // vars[0] changes where t is a multiple of 3: last at t = 4998, an even t that writes 0 at time
  // 49980, and before that at 4995, which wrote 1.
  EXPECT_EQ(ValueText(vars[0], 49979), "1");
  EXPECT_EQ(ValueText(vars[0], 49980), "0");
}

TEST_F(HistoryTest, MakeRealDuringAWalkKeepsTheCursor) {
  TKxVar* p = Reg("p", 7, 0);
  dump_->Watch(p, false);
  for (uint64_t t = 1; t <= 3000; ++t) Change(p, t, t == 2000 ? "8'bx" : ("8'd" + std::to_string(t % 200)).c_str());
  ASSERT_FALSE(dump_->Select(p));
  // After 1500 fetches the cursor stands on record 1501, whose time is 1501 too. The conversion
  // has to keep that position although the records change their layout.
  for (int i = 0; i < 1500; ++i) dump_->Fetch(true);
  p->SetValue(kVarSetClass, kDataDouble);
  dump_->MakeReal(p);
  // The walk goes on where it was, now with the records as reals.
  for (uint64_t t = 1501; t <= 3000; ++t) {
    ASSERT_EQ(TimeOf(dump_->TimePointer(kTimeCursor)), t);
    ASSERT_DOUBLE_EQ(dump_->Fetch(true)->GetReal(), t == 2000 ? 0.0 : static_cast<double>(t % 200)) << t;
  }
  EXPECT_EQ(dump_->TimePointer(kTimeCursor), nullptr);
}

}  // namespace

// Many short histories, as a dump of many signals leaves them: sealing
// gives back the chunks' room and every answer stays; records after it,
// a reset and a replay work as before.
TEST_F(HistoryTest, SealGivesBackTheRoomAndKeepsEveryAnswer) {
  std::vector<TKxVar*> vars;
  for (int i = 0; i < 400; ++i) {
    // One variable in four has 12 bits and the rest are single bits, so histories of both kinds
    // are sealed together.
    vars.push_back(i % 4 == 3 ? Reg(("v" + std::to_string(i)).c_str(), 11, 0) : Reg(("b" + std::to_string(i)).c_str()));
    dump_->Watch(vars.back(), true);
  }
  std::mt19937 rng(5);
  const auto replay = [&](uint64_t from, uint64_t to) {
    for (uint64_t t = from; t < to; ++t) {
      TKxVar* v = vars[rng() % vars.size()];
      Change(v, 3 * t, v->width > 1 ? (rng() % 9 ? "'h5a3" : "'hx0z") : rng() % 2 ? "'b1" : rng() % 40 ? "'b0" : "'bx");
    }
  };
  // From the first times on, or from the middle on (a reset forgets the
  // records of unknown values made at the first recorded time).
  const auto answers = [&](bool from_start = true) {
    std::vector<std::string> all;
    for (TKxVar* v : vars) {
      // The first replay changes values from 3000 to 89997, the second up to 119997. The times
      // asked for lie at the start, just before the first change, in between, just after the first
      // replay and past everything. Each answer joins the value in force with the nearest change
      // time.
      for (uint64_t t : {uint64_t{0}, uint64_t{2999}, uint64_t{30001}, uint64_t{45000}, uint64_t{89999}, uint64_t{200000}})
        if (from_start || t > 30000) all.push_back(ValueText(v, t) + "@" + std::to_string(Nearest(v, t)));
    }
    return all;
  };
  replay(1000, 30000);
  const std::vector<std::string> before = answers();
  const std::size_t mapped = dump_->Arena().MappedBytes();
  ASSERT_TRUE(dump_->Seal());
  EXPECT_LT(dump_->Arena().MappedBytes(), mapped);
  EXPECT_EQ(answers(), before);
  // The next records go into new chunks.
  rng.seed(9);
  replay(30000, 40000);
  EXPECT_NE(answers(), before);
  const std::vector<std::string> grown = answers(false);
  dump_->EmptyHistories();
  // Seeding with 5 and then 9, as for the first recording, makes the same variables change to the
  // same values at the same times, so the replayed histories can be compared with the ones that
  // grew after the seal.
  rng.seed(5);
  replay(1000, 30000);
  rng.seed(9);
  replay(30000, 40000);
  EXPECT_EQ(answers(false), grown);
}

// Histories whose chunks fill several of the arena's blocks (mapped from
// the top down, the newest and least filled lowest): the seal packs them
// within those blocks, moving chunks from one block into another and over
// their own old place, and keeps every answer while it maps less.
TEST_F(HistoryTest, SealPackedAcrossBlocksKeepsEveryAnswer) {
  std::vector<TKxVar*> vars;
  for (int i = 0; i < 3000; ++i) {
    vars.push_back(i % 5 == 4 ? Reg(("v" + std::to_string(i)).c_str(), 15, 0) : Reg(("b" + std::to_string(i)).c_str()));
    dump_->Watch(vars.back(), true);
  }
  std::mt19937 rng(11);
  for (uint64_t t = 1; t < 1200000; ++t) {
    TKxVar* v = vars[rng() % vars.size()];
    Change(v, 2 * t, v->width > 1 ? (rng() % 7 ? "'h5a3c" : "'hx0z1") : rng() % 2 ? "'b1" : rng() % 30 ? "'b0" : "'bz");
  }
  const auto answers = [&] {
    std::vector<std::string> all;
    for (TKxVar* v : vars)
      for (uint64_t t : {uint64_t{1}, uint64_t{77777}, uint64_t{1000001}, uint64_t{1555555}, uint64_t{2399999}})
        all.push_back(ValueText(v, t) + "@" + std::to_string(Nearest(v, t)));
    return all;
  };
  const std::vector<std::string> before = answers();
  const std::size_t mapped = dump_->Arena().MappedBytes();
  ASSERT_GT(mapped, std::size_t{3} << 20);  // blocks of 1, 2 and 4 MB
  ASSERT_TRUE(dump_->Seal());
  EXPECT_LT(dump_->Arena().MappedBytes(), mapped);
  EXPECT_EQ(answers(), before);
}

// A dump read on while it is written: the chunks opened since the last seal
// are sealed again and again between the records. Each seal gives the
// arena's carved blocks back and changes no answer; in the end every value,
// nearest change, walk and row sweep is that of the same records made
// without a seal between them.
TEST_F(HistoryTest, IncrementalSealsKeepEveryAnswer) {
  std::vector<TKxVar*> vars;
  for (int i = 0; i < 300; ++i) {
    vars.push_back(i % 3 == 2 ? Reg(("v" + std::to_string(i)).c_str(), 11, 0) : Reg(("b" + std::to_string(i)).c_str()));
    dump_->Watch(vars.back(), true);
  }
  std::mt19937 rng;
  // Phases of different lengths: a seal after many records, after a few,
  // after none.
  const std::vector<std::pair<uint64_t, uint64_t>> phases = {
      {1000, 20000}, {20000, 20003}, {20003, 20003}, {20003, 26000}, {26000, 26100}, {26100, 40000}};
  const auto replay = [&](std::size_t phase) {
    rng.seed(static_cast<unsigned>(11 + phase));
    for (uint64_t t = phases[phase].first; t < phases[phase].second; ++t) {
      // Busy signals and quiet ones, with now and then an x.
      TKxVar* v = vars[rng() % 8 ? rng() % 20 : rng() % vars.size()];
      Change(v, 3 * t, v->width > 1 ? (rng() % 9 ? "'h5a3" : "'hx0z") : rng() % 2 ? "'b1" : rng() % 40 ? "'b0" : "'bx");
    }
  };
  // From the first times on, or from the middle on (a reset forgets the
  // records of unknown values made at the first recorded time).
  const auto answers = [&](bool from_start = true) {
    std::vector<std::string> all;
    TKxRowSweepRequest request;
    request.start = from_start ? 0 : 30000;
    request.end = 3 * 40000;
    for (uint64_t c = 1; c < 64; ++c)
      request.column_starts.push_back(request.start + c * (request.end - request.start) / 64);
    request.reads = kSweepCodes | kSweepTexts;
    request.format = static_cast<int>(kBinaryDigits);
    for (TKxVar* v : vars) {
      for (uint64_t t : {uint64_t{2999}, uint64_t{60005}, uint64_t{60011}, uint64_t{78150}, uint64_t{119999}})
        if (from_start || t > 30000) all.push_back(ValueText(v, t) + "@" + std::to_string(Nearest(v, t)));
      const TKxRowSweepAnswer* a = dump_->SweepRow(v, nullptr, request);
      std::string row = a ? "" : "no sweep";
      for (std::size_t c = 0; a && c < a->columns.size(); ++c)
        row += std::to_string(a->columns[c].column) + ":" + std::to_string(a->columns[c].changes) + ":" +
               std::to_string(a->columns[c].value.time) + ":" + std::to_string(a->columns[c].value.code) + " ";
      all.push_back(row);
    }
    for (TKxVar* v : {vars[0], vars[2], vars[250]}) {
      if (!from_start) break;
      EXPECT_FALSE(dump_->Select(v));
      for (const auto& [time, text] : WalkFromCursor()) all.push_back(std::to_string(time) + "=" + text);
    }
    return all;
  };
  for (std::size_t phase = 0; phase < phases.size(); ++phase) {
    replay(phase);
    if (phase == 0) {
      ASSERT_TRUE(dump_->Seal());  // the load's seal
    }
    const std::vector<std::string> before = answers();
    const std::size_t mapped = dump_->Arena().MappedBytes();
    const bool sealed = dump_->SealNew();
    EXPECT_EQ(sealed, phase > 0 && phases[phase].second > phases[phase].first) << "phase " << phase;
    if (sealed) {
      EXPECT_LT(dump_->Arena().MappedBytes(), mapped) << "phase " << phase;
    }
    ASSERT_EQ(answers(), before) << "phase " << phase;
  }
  const std::vector<std::string> followed = answers(false);
  dump_->EmptyHistories();
  for (std::size_t phase = 0; phase < phases.size(); ++phase) replay(phase);
  EXPECT_EQ(answers(false), followed);
}

// The leak checker looks for pointers in the heap, not in the blocks the
// histories map themselves: the bodies of histories sealed into one, and
// those of histories past the first thousand (whose objects lie in big
// blocks), hold the values the histories read records into. A check while
// the histories live, as a fuzzer's at its exit, must find them all held.
TEST_F(HistoryTest, ReadHistoriesHoldNothingTheLeakCheckerMisses) {
#if !defined(KX_LEAK_CHECKED)
  GTEST_SKIP() << "built without the leak checker";
#else
  if (__lsan_do_recoverable_leak_check() != 0) GTEST_SKIP() << "the process leaked before this test";
  std::vector<TKxVar*> vars;
  for (int i = 0; i < 1100; ++i) {
    vars.push_back(Reg(("v" + std::to_string(i)).c_str(), 63, 0));
    dump_->Watch(vars.back(), true);
  }
  // A few long histories of many chunks, each of the others a record.
  for (uint64_t t = 1; t < 4000; ++t) Change(vars[t % 4], t, t % 3 ? "'h5a3" : "'hx0z");
  for (std::size_t i = 0; i < vars.size(); ++i) Change(vars[i], 4000 + i, "'h1");
  ASSERT_TRUE(dump_->Seal());
  for (TKxVar* v : vars) ASSERT_EQ(ValueText(v, 9000), std::string(63, '0') + "1");
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
