// Named markers: their default names, the names they may take, their
// order, the next and previous marker from a cursor, the choosers'
// distances to them, and that a reload keeps them.
#include "tests/viewer/model/waveform_fixture.h"
#include "viewer/waveform/model/kx_markers.h"
#include "viewer/waveform/model/kx_page_keep.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// The names come out in the container's own order, so one comparison checks both which markers
// exist and how they are sorted.
std::vector<std::string> MarkerNames(const TKxMarkers& markers) {
  std::vector<std::string> names;
  for (const TKxMarker& m : markers.All()) names.push_back(m.name);
  return names;
}

// Default names count like spreadsheet columns: A to Z for the first 26 markers, then AA and AB.
// The lowest free name is used, so removing a marker opens a gap that the next default fills.
TEST(MarkersTest, DefaultNamesFillTheFirstGap) {
  TKxMarkers markers;
  for (int i = 0; i < 28; ++i) markers.Add(Time(static_cast<uint64_t>(i)));
  EXPECT_EQ(markers[25].name, "Z");
  EXPECT_EQ(markers[26].name, "AA");
  EXPECT_EQ(markers[27].name, "AB");
  markers.Remove(1);  // B
  EXPECT_EQ(markers.NextDefaultName(), "B");
  // A name taken or not allowed gives a default one.
  EXPECT_EQ(markers[*markers.Add("A", Time(100))].name, "B");
  // B was used up by the line before and A to AB are all taken, so the refused C2 becomes AC.
  EXPECT_EQ(markers[*markers.Add("C2", Time(100))].name, "AC");
}

// C1 and C1-A are also chooser items, so a marker may not take names of that form; C4 and Ca-b are
// allowed. Spaces are fine inside a name but not at its ends.
TEST(MarkersTest, NamesAMarkerMayTake) {
  struct Case {
    const char* name;
    bool allowed;
  } cases[] = {{"launch", true}, {"C4", true}, {"C", true}, {"Ca-b", true}, {"end of burst", true},
               {"", false},      {" x", false}, {"x ", false}, {"a\tb", false}, {"C0", false},
               {"C3", false},    {"C1-A", false}};
  for (const Case& c : cases) EXPECT_EQ(TKxMarkers::NameAllowed(c.name), c.allowed) << c.name;
  EXPECT_FALSE(TKxMarkers::NameAllowed(std::string(65, 'x')));
  TKxMarkers markers;
  markers.Add(Time(5));
  markers.Add(Time(9));
  EXPECT_TRUE(markers.Rename(0, "start"));
  EXPECT_FALSE(markers.Rename(1, "start"));  // taken
  EXPECT_TRUE(markers.Rename(0, "start"));   // its own
  // An index past the two markers is refused, and the list stays as it was.
  EXPECT_FALSE(markers.Rename(7, "x"));
  EXPECT_EQ(MarkerNames(markers), (std::vector<std::string>{"start", "B"}));
}

TEST(MarkersTest, KeptInTimeOrderAndFoundFromATime) {
  TKxMarkers markers;
  markers.Add("late", Time(90));
  markers.Add("early", Time(10));
  markers.Add("mid", Time(50));
  // Markers at the same time keep the order they were added in, so mid2 goes after mid.
  markers.Add("mid2", Time(50));
  EXPECT_EQ(MarkerNames(markers), (std::vector<std::string>{"early", "mid", "mid2", "late"}));
  struct Case {
    uint64_t t;
    bool later;
    std::optional<std::size_t> found;
  } cases[] = {{0, true, 0}, {10, true, 1}, {50, true, 3}, {90, true, std::nullopt},
               {91, false, 3}, {90, false, 2}, {10, false, std::nullopt}, {11, false, 0}};
  // The search is strict: a marker at the start time itself is skipped. From 50 going later, both
  // markers at 50 are passed and 3 is found; from 90 going earlier, the nearer of the pair, 2, is
  // found.
  for (const Case& c : cases) EXPECT_EQ(markers.Next(Time(c.t), c.later), c.found) << c.t << " " << c.later;
  for (std::size_t i = markers.Count(); i < kMarkerLimit; ++i) ASSERT_TRUE(markers.Add(Time(1)));
  // At kMarkerLimit an add gives no index, so callers must test the result before using it.
  EXPECT_FALSE(markers.Add(Time(1)));
}

class MarkerModelTest : public WaveformModelFixture {};

TEST_F(MarkerModelTest, ChoosersMeasureFromCursorsToMarkers) {
  LoadRows(kInteractionDump, {"top.clk"});
  model_.markers.Add("A", Time(30));
  model_.PlaceCursor(1, Time(10), -1);
  const std::vector<std::string> items = model_.ChooserItems();
  EXPECT_EQ(items, (std::vector<std::string>{" ", "C1", "A", "C1-A"}));
  EXPECT_EQ(model_.ChoiceText("A"), "A = " + model_.TimeText(Time(30)));
  // C1 - A is 10 - 30 = -20, shown as a minus sign before the text of the distance 20.
  EXPECT_EQ(model_.ChoiceText("C1-A"), "C1-A = -" + model_.TimeText(Time(20)));
  EXPECT_EQ(model_.ChoiceText("C2-A"), " ");  // C2 is off
  EXPECT_EQ(model_.ChoiceText("C1"), "C1 = " + model_.TimeText(Time(10)));
}

TEST_F(MarkerModelTest, AddAtTheCursorAndJumpFromMarkerToMarker) {
  LoadRows(kInteractionDump, {"top.clk"});  // recorded 0..41
  // With no cursor the marker goes to the view's middle.
  ASSERT_TRUE(model_.AddMarker());
  EXPECT_EQ(model_.markers[0].time, Time(20));
  model_.PlaceCursor(0, Time(35), -1);
  model_.AddMarker();
  model_.markers.Add("x", Time(5));
  EXPECT_EQ(MarkerNames(model_.markers), (std::vector<std::string>{"x", "A", "B"}));
  // Starts as true so that the false expected below must have been written by the jump: 20 is
  // already in view, and only the cursor moves.
  bool moved = true;
  ASSERT_TRUE(model_.JumpToNextMarker(false, moved));
  EXPECT_EQ(model_.cursors[0].time, Time(20));
  EXPECT_FALSE(moved);
  ASSERT_TRUE(model_.JumpToNextMarker(false, moved));
  EXPECT_EQ(model_.cursors[0].time, Time(5));
  // The cursor is on the first marker, at 5, so there is none earlier and no wrap to the last.
  EXPECT_FALSE(model_.JumpToNextMarker(false, moved));
  // Zoomed in elsewhere, the view follows the jump.
  model_.view.ZoomTo(Time(0), Time(8));
  ASSERT_TRUE(model_.JumpToMarker(2));
  EXPECT_EQ(model_.cursors[0].time, Time(35));
  EXPECT_TRUE(model_.view.ViewStart() <= Time(35) && Time(35) <= model_.view.ViewEnd());
}

TEST_F(MarkerModelTest, AReloadKeepsThemWithinTheNewSpan) {
  LoadRows(kInteractionDump, {"top.clk"});
  model_.markers.Add("A", Time(10));
  model_.markers.Add("end", Time(41));
  // The page must be kept before the reset below, which empties the markers.
  const TKxKeptPage kept = KeepPage(model_);
  ASSERT_EQ(Load("$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n$upscope $end\n"
                 "$enddefinitions $end\n#0\n0!\n#20\n1!\n"),
            0);
  model_.ResetView();
  model_.RefreshAfterRun();
  EXPECT_TRUE(model_.markers.Empty());
  RestorePage(model_, kept);
  ASSERT_EQ(model_.markers.Count(), 2u);
  // The new dump ends at 20, so the marker at 41 is pulled back to the end of the span instead of
  // being dropped.
  EXPECT_EQ(model_.markers[1].time, model_.view.FullEnd());
}

}  // namespace
}  // namespace KelvoxTest
