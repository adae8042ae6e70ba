// Undo and redo of the page's view: each kind of change (zoom, a row
// edit, a format, a cursor, a marker, a group) is one step back and
// forward; a new change drops the steps forward; a new design forgets.
#include "tests/viewer/model/waveform_fixture.h"
#include "viewer/waveform/model/kx_row_edits.h"
#include "viewer/waveform/model/kx_row_groups.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

class ViewUndoTest : public WaveformModelFixture {
 protected:
  void SetUp() override {
    WaveformModelFixture::SetUp();
    LoadRows(kInteractionDump, {"top.clk", "top.data", "top.bus"});
    model_.undo.Reset(model_);
  }
  bool Step() { return model_.undo.Checkpoint(model_); }
};

TEST_F(ViewUndoTest, EachKindOfChangeGoesBackAndForth) {
  const TKxPageState start = PageState(model_);
  // Every change, and what it looks like done.
  struct Change {
    const char* what;
    std::function<void()> make;
  } changes[] = {
      {"zoom", [&] { model_.view.ZoomTo(Time(10), Time(20)); }},
      {"format", [&] { model_.rows[1].format = kFormatDecimal; }},
      {"name mode", [&] { model_.rows[2].nameMode = kNameFull; }},
      {"cursor", [&] { model_.PlaceCursor(2, Time(15), -1); }},
      {"marker", [&] { model_.markers.Add(Time(30)); }},
      {"delete", [&] {
         model_.rows[0].selected = true;
         DeleteSelectedRows(host_, model_.rows);
       }},
      {"group", [&] {
         model_.rows[0].selected = true;
         GroupSelectedRows(model_.rows, "g");
       }},
  };
  std::vector<TKxPageState> after;
  for (const Change& c : changes) {
    c.make();
    EXPECT_TRUE(Step()) << c.what;
    EXPECT_FALSE(Step()) << c.what;  // nothing new
    after.push_back(PageState(model_));
  }
  for (std::size_t i = std::size(changes); i-- > 0;) {
    ASSERT_TRUE(model_.undo.Undo(model_)) << changes[i].what;
    EXPECT_TRUE(SamePage(PageState(model_), i ? after[i - 1] : start)) << changes[i].what;
  }
  EXPECT_FALSE(model_.undo.Undo(model_));
  // The deleted row's signal shows its values again.
  EXPECT_EQ(model_.rows[0].cursorText[2], "");  // C2 is off again
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    ASSERT_TRUE(model_.undo.Redo(model_)) << changes[i].what;
    EXPECT_TRUE(SamePage(PageState(model_), after[i])) << changes[i].what;
  }
  EXPECT_FALSE(model_.undo.Redo(model_));
}

TEST_F(ViewUndoTest, ANewChangeDropsRedoAndANewDesignForgets) {
  model_.view.ZoomTo(Time(10), Time(20));
  Step();
  model_.undo.Undo(model_);
  EXPECT_TRUE(model_.undo.CanRedo());
  model_.PlaceCursor(0, Time(5), -1);
  Step();
  EXPECT_FALSE(model_.undo.CanRedo());
  // A change not yet kept is undone first.
  model_.rows[1].format = kFormatOctal;
  ASSERT_TRUE(model_.undo.Undo(model_));
  EXPECT_EQ(model_.rows[1].format, kFormatHex);
  EXPECT_TRUE(model_.cursors[0].active);
  model_.ResetView();
  EXPECT_FALSE(model_.undo.CanUndo());
  EXPECT_FALSE(model_.undo.CanRedo());
  // The steps are bounded.
  LoadRows(kInteractionDump, {"top.clk"});
  for (std::size_t i = 0; i < kUndoSteps + 10; ++i) {
    model_.PlaceCursor(0, Time(i % 2 ? 5 : 6), -1);
    Step();
  }
  std::size_t steps = 0;
  while (model_.undo.Undo(model_)) ++steps;
  EXPECT_EQ(steps, kUndoSteps);
}

}  // namespace
}  // namespace KelvoxTest
