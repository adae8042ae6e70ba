// Named markers in the window: Ctrl+M adds one at the cursor, "]" and "["
// go from marker to marker, the list (Ctrl+J) renames, deletes and jumps,
// and each shows as a line through the rows and a flag in the ruler.
#include <QListWidget>
#include <QPushButton>

#include "tests/viewer/model/scripted_asker.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/waveform/kx_cursor_choosers.h"
#include "viewer/waveform/kx_marker_dialog.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_waveform_model.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Drives a shown waveform window through the keyboard and the marker list, and checks the outcome
// in the model and in painted pixels. The fixture loads a dump with one signal and has the window
// on screen before a test begins. Keys go to the grid, while cursors and some markers are set
// straight in the model that the page works on.
const char* kDump = "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n$upscope $end\n"
                    "$enddefinitions $end\n#0\n0!\n#10\n1!\n#20\n0!\n#30\n1!\n#40\n0!\n#100\n1!\n";

class MarkersWidgetTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    Page()->SetAsker(&asker_);
    ASSERT_TRUE(Open(WriteDump(kDump)));
    Page()->AddSignals({window_->Host().FindVar("Kelvox.top.clk")});
    window_->resize(900, 500);
    window_->show();
    window_->PageControl()->setCurrentIndex(2);
    // show() only asks for the window, which reaches the screen some time later, so focus and keys
    // wait for its exposure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    Page()->Grid()->setFocus();
  }
  TKxWaveformPage* Page() { return window_->WaveformPage(); }
  TKxWaveformModel& Model() { return Page()->Model(); }
  void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(Page()->Grid(), static_cast<Qt::Key>(key), modifiers);
  }
  void CursorAt(uint64_t t) {
    Model().PlaceCursor(0, TKxUInt64(t), -1);
  }
  TScriptedAsker asker_;
};

TEST_F(MarkersWidgetTest, AddedAtTheCursorAndJumpedBetween) {
  CursorAt(20);
  Key(Qt::Key_M, Qt::ControlModifier);
  // No signal changes at 70 (clk changes at 40 and next at 100), so this marker shows that the
  // cursor's own time is kept, not that of an edge.
  CursorAt(70);
  Key(Qt::Key_M, Qt::ControlModifier);
  ASSERT_EQ(Model().markers.Count(), 2u);
  EXPECT_EQ(Model().markers[0].name, "A");
  EXPECT_EQ(Model().markers[1].time, TKxUInt64(70u));
  // The cursor still stands on the second marker, so "[" has to pass over that one and go back to
  // 20.
  Key(Qt::Key_BracketLeft);
  EXPECT_EQ(Model().cursors[0].time, TKxUInt64(20u));
  Key(Qt::Key_BracketRight);
  EXPECT_EQ(Model().cursors[0].time, TKxUInt64(70u));
  // The choosers measure to them.
  QComboBox* chooser = Page()->Choosers()->Chooser(0);
  EXPECT_GE(chooser->findText("C0-A"), 0);
}

TEST_F(MarkersWidgetTest, ListRenamesDeletesAndJumps) {
  Model().markers.Add("A", TKxUInt64(30u));
  Model().markers.Add("B", TKxUInt64(90u));
  bool shown = false;
  // Runs within the Ctrl+J below, while the dialog exists. A failed ASSERT leaves just this
  // lambda, so shown is set first and tested after the key.
  Page()->marker_list_shown = [&](TKxMarkerDialog& dialog) {
    shown = true;
    ASSERT_EQ(dialog.List()->count(), 2);
    dialog.List()->setCurrentRow(1);
    // One Rename() uses up both answers: C1 is refused with one message, then launch is taken.
    asker_.answers = {"C1", "launch"};  // the first is a cursor's name
    dialog.Rename();
    EXPECT_EQ(asker_.told.size(), 1u);
    EXPECT_TRUE(dialog.List()->item(1)->text().startsWith("launch\t"));
    dialog.Jump();
    EXPECT_EQ(Model().cursors[0].time, TKxUInt64(90u));
    dialog.List()->setCurrentRow(0);
    dialog.Delete();
    EXPECT_EQ(dialog.List()->count(), 1);
  };
  Key(Qt::Key_J, Qt::ControlModifier);
  ASSERT_TRUE(shown);
  ASSERT_EQ(Model().markers.Count(), 1u);
  EXPECT_EQ(Model().markers[0].name, "launch");
}

TEST_F(MarkersWidgetTest, DrawnThroughTheRowsAndInTheRuler) {
  Model().markers.Add("A", TKxUInt64(50u));
  // A grab paints the grid as it stands.
  const QImage image = LogicalGrab(Page()->Grid()->viewport());
  const QRect axis = Page()->Grid()->CellRect(kColWave, 0);
  const QRect row = Page()->Grid()->CellRect(kColWave, 1);
  const QColor marker(204, 102, 0);
  // Searches the first grab only. right() and bottom() of a QRect are the last pixels inside it,
  // hence the <=.
  auto has_marker = [&](const QRect& r) {
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (image.pixelColor(x, y) == marker) return true;
    return false;
  };
  EXPECT_TRUE(has_marker(axis));
  EXPECT_TRUE(has_marker(row));
  // Gone with the marker.
  Model().markers.Clear();
  const QImage after = LogicalGrab(Page()->Grid()->viewport());
  bool any = false;
  // One line of pixels at mid-height is enough, as a marker's line runs through the row from top
  // to bottom.
  for (int x = row.left(); x <= row.right(); ++x) any |= after.pixelColor(x, row.center().y()) == marker;
  EXPECT_FALSE(any);
}

}  // namespace
}  // namespace KelvoxTest
