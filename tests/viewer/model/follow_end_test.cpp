// Following a dump that is still being written: where the view goes when
// the recorded span grows, when the file counts as growing, and what each
// answer of a read of the appended lines leads to.
#include <gtest/gtest.h>

#include "kernel/vcd/kx_vcd_load_result.h"
#include "viewer/model/kx_dump_follow.h"
#include "viewer/waveform/model/kx_follow_end.h"
#include "viewer/waveform/model/kx_time_math.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Takes the full span first, then the visible part, in the same order as the case tables below.
TKxWaveView View(uint64_t fs, uint64_t fe, uint64_t vs, uint64_t ve) {
  TKxWaveView view;
  view.Set(Time(fs), Time(fe), Time(vs), Time(ve));
  return view;
}

TEST(FollowEndTest, ViewAtTheEndFollowsOthersStay) {
  struct Case {
    const char* what;
    uint64_t fs, fe, vs, ve;  // before
    uint64_t new_end;
    bool follow;
    uint64_t s, e;  // after
  };
  // Only a view whose end equals the old recorded end follows; 99 of 100 is already too early. If
  // it also begins at the full start it stretches, otherwise it shifts and keeps its width:
  // 60..100 is 40 wide, so a new end of 150 gives 110..150. An empty span has no view worth
  // keeping, so the new span is shown whole even with follow off.
  const Case cases[] = {
      {"full span stays full", 0, 100, 0, 100, 150, true, 0, 150},
      {"full span with a start after 0", 20, 100, 20, 100, 150, true, 20, 150},
      {"touching the end keeps its width", 0, 100, 60, 100, 150, true, 110, 150},
      {"a width of one step", 0, 100, 99, 100, 1000, true, 999, 1000},
      {"in the middle stays", 0, 100, 40, 60, 150, true, 40, 60},
      {"at the start stays", 0, 100, 0, 50, 150, true, 0, 50},
      {"one step before the end stays", 0, 100, 50, 99, 150, true, 50, 99},
      {"without follow the full span stays", 0, 100, 0, 100, 150, false, 0, 100},
      {"without follow the end stays", 0, 100, 60, 100, 150, false, 60, 100},
      {"nothing recorded before shows all", 0, 0, 0, 0, 80, true, 0, 80},
      {"nothing recorded before, follow off", 0, 0, 0, 0, 80, false, 0, 80},
      {"the span did not grow", 0, 100, 60, 100, 100, true, 60, 100},
  };
  for (const Case& c : cases) {
    const TKxWaveView after = FollowEnd(View(c.fs, c.fe, c.vs, c.ve), Time(c.fs), Time(c.new_end), c.follow);
    // The full span takes the new end in every row, with follow off too; only the visible part
    // depends on the setting.
    EXPECT_EQ(after.FullStart().Value(), c.fs) << c.what;
    EXPECT_EQ(after.FullEnd().Value(), c.new_end) << c.what;
    EXPECT_EQ(after.ViewStart().Value(), c.s) << c.what;
    EXPECT_EQ(after.ViewEnd().Value(), c.e) << c.what;
  }
}

TEST(FollowEndTest, TurningFollowOnShowsTheEnd) {
  struct Case {
    uint64_t fs, fe, vs, ve, s, e;
  };
  // Here the view moves wherever it stood, with its width kept: 100..200 of 0..1000 becomes
  // 900..1000. A full view has no room to move, and an empty span stays at 0..0.
  const Case cases[] = {{0, 1000, 100, 200, 900, 1000},
                        {0, 1000, 0, 1000, 0, 1000},
                        {500, 600, 500, 550, 550, 600},
                        {0, 0, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    const TKxWaveView after = ViewAtEnd(View(c.fs, c.fe, c.vs, c.ve));
    EXPECT_EQ(after.ViewStart().Value(), c.s);
    EXPECT_EQ(after.ViewEnd().Value(), c.e);
  }
}

// Size and modification time have the same type, so swapping them at a call would still compile.
TKxDumpStamp Stamp(int64_t size, int64_t modified, bool exists = true) { return {exists, size, modified}; }

TEST(DumpFollowTest, LookSeesChangesAndGrowth) {
  TKxDumpFollow follow;
  // The stamp given at loading is the baseline, so a first look at the same size and time reports
  // no change.
  follow.Loaded(Stamp(1000, 5), false);
  EXPECT_FALSE(follow.Look(Stamp(1000, 5), 0));  // as loaded
  EXPECT_FALSE(follow.Live(0));
  EXPECT_TRUE(follow.Look(Stamp(2000, 6), 100));  // grew
  EXPECT_FALSE(follow.Look(Stamp(2000, 6), 200));  // seen already
  // The live period runs from the growth seen at 100, not from the look at 200 that found nothing
  // new, and its end is exclusive: at exactly 100 + kLiveMs it is over.
  EXPECT_TRUE(follow.Live(100 + kLiveMs - 1));
  EXPECT_FALSE(follow.Live(100 + kLiveMs));  // stopped growing
  // A new time with an unchanged size is worth reading but is not growth, so the dump does not
  // become live.
  EXPECT_TRUE(follow.Look(Stamp(2000, 9), 5000));  // written over, same size
  EXPECT_FALSE(follow.Live(5000));
  EXPECT_TRUE(follow.Look(Stamp(10, 10), 6000));  // shorter: a new run
  EXPECT_FALSE(follow.Live(6000));
  EXPECT_FALSE(follow.Look(Stamp(0, 0, false), 7000));  // removed: nothing to read
  EXPECT_TRUE(follow.Look(Stamp(50, 11), 8000));  // back, and growing
  EXPECT_TRUE(follow.Live(8000));
  // A reload of the same dump keeps it live; another dump does not.
  follow.Loaded(Stamp(50, 11), true);
  EXPECT_TRUE(follow.Live(8001));
  follow.Loaded(Stamp(50, 11), false);
  EXPECT_FALSE(follow.Live(8001));
}

TEST(DumpFollowTest, WhatEachAnswerLeadsTo) {
  struct Case {
    int result;
    bool reload_by_itself, exists;
    TKxFollowStep step;
  };
  // The reload setting and the file's existence matter only for kAppendReload. Lines that were
  // read lead to a refresh even when reloading by itself is off.
  const Case cases[] = {
      {kAppendRead, true, true, TKxFollowStep::kRefresh},
      {kAppendRead, false, true, TKxFollowStep::kRefresh},
      {kAppendNothingNew, true, true, TKxFollowStep::kNothing},
      {kAppendReload, true, true, TKxFollowStep::kReload},
      {kAppendReload, true, false, TKxFollowStep::kNothing},  // gone: wait for it
      {kAppendReload, false, true, TKxFollowStep::kTell},
  };
  for (const Case& c : cases) {
    // A fresh object for each row, because a kTell is remembered and would turn a later one into
    // kNothing.
    TKxDumpFollow follow;
    EXPECT_EQ(follow.AfterAppend(c.result, c.reload_by_itself, c.exists), c.step) << c.result;
  }
  // A rewrite is told once, until the next load.
  TKxDumpFollow follow;
  EXPECT_EQ(follow.AfterAppend(kAppendReload, false, true), TKxFollowStep::kTell);
  EXPECT_EQ(follow.AfterAppend(kAppendReload, false, true), TKxFollowStep::kNothing);
  // Even a load of the same dump clears the memory of having told, so the next rewrite is
  // announced again.
  follow.Loaded(Stamp(1, 1), true);
  EXPECT_EQ(follow.AfterAppend(kAppendReload, false, true), TKxFollowStep::kTell);
}

TEST(DumpFollowTest, ReadsOnSayNothingOfTheirLastDump) {
  struct Case {
    const char* text;
    const char* kept;
  };
  // What goes is a line feed, the "Last dump at" line right after it and that line's own feed. In
  // the warning case the first feed ends the warning and stays, the second goes with the notice.
  // Both notices vanish when there are two, and text between them is kept. Without a feed in
  // front, as at the very start of the text, nothing is removed.
  const Case cases[] = {
      {"\nLast dump at 120 ns\n", ""},
      {"Warning: odd line 7\n\nLast dump at 120 ns\n", "Warning: odd line 7\n"},
      {"\nLast dump at 1 ns\nafter\n\nLast dump at 2 ns\n", "after\n"},
      {"\nLast dump at 120", "\nLast dump at 120"},  // no line end: not the kernel's line
      {"Last dump at the start\n", "Last dump at the start\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutLastDumpLine(c.text), c.kept) << c.text;
}

}  // namespace
}  // namespace KelvoxTest
