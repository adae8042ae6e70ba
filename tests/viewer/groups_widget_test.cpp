// Groups and comments in the window: Ctrl+G groups the selected rows
// under the name asked for, a press on a group's triangle closes and opens
// it, and the row menu adds comment rows.
#include <QMenu>
#include <QTimer>

#include "tests/viewer/model/scripted_asker.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_row_groups.h"
#include "viewer/waveform/model/kx_waveform_model.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Sends real key, mouse and menu events to the waveform page's grid over a three-signal dump, then
// reads the outcome from the model's rows. SetUp puts clk, count and go at model rows 0 to 2 and
// hands the page a scripted asker, so a test must fill in the asker's answers before the step that
// asks. Within a test each step builds on the rows the one before it left.
const char* kDump = "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n"
                    "$var reg 4 \" count [3:0] $end\n$var wire 1 # go $end\n$upscope $end\n$enddefinitions $end\n"
                    "#0\n0!\nb0000 \"\n0#\n#10\n1!\nb0011 \"\n#20\n0!\n1#\n";

class GroupsWidgetTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    Page()->SetAsker(&asker_);
    ASSERT_TRUE(Open(WriteDump(kDump)));
    TKxViewerHost& host = window_->Host();
    Page()->AddSignals({host.FindVar("Kelvox.top.clk"), host.FindVar("Kelvox.top.count"), host.FindVar("Kelvox.top.go")});
    window_->resize(900, 500);
    window_->show();
    window_->PageControl()->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    Page()->Grid()->setFocus();
  }
  TKxWaveformPage* Page() { return window_->WaveformPage(); }
  TKxWaveformModel& Model() { return Page()->Model(); }
  // Grid rows count from 1 and model rows from 0, so grid row 2 reads rows[1]. The triangle moves
  // right with the row's depth; the point lies 4 pixels into it.
  QPoint Triangle(int row) {
    const QRect cell = Page()->Grid()->CellRect(kColSignal, row);
    const TKxWaveWire& wire = Model().rows[static_cast<std::size_t>(row - 1)];
    return QPoint(cell.left() + wire.depth * kGroupIndent + 4, cell.center().y());
  }
  TScriptedAsker asker_;
};

TEST_F(GroupsWidgetTest, CtrlGGroupsAndTheTriangleClosesAndOpens) {
  // Selects count and go; the group takes their place at rows[1] and they move down to rows[2] and
  // rows[3], one level deeper.
  Model().rows[1].selected = true;
  Model().rows[2].selected = true;
  asker_.answers = {"handshake"};
  QTest::keyClick(Page()->Grid(), Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(Model().rows.Count(), 4u);
  EXPECT_TRUE(Model().rows[1].IsGroup());
  EXPECT_EQ(Model().rows[1].nameText, "handshake");
  EXPECT_EQ(asker_.asked.back().text, "Group 1");  // the name offered
  EXPECT_EQ(Model().rows[2].depth, 1);

  QTest::mousePress(Page()->Grid()->viewport(), Qt::LeftButton, {}, Triangle(2));
  QTest::mouseRelease(Page()->Grid()->viewport(), Qt::LeftButton, {}, Triangle(2));
  // Closing takes the members out of the rows: clk and the group remain.
  ASSERT_EQ(Model().rows.Count(), 2u);
  EXPECT_TRUE(Model().rows[1].collapsed);
  QTest::mousePress(Page()->Grid()->viewport(), Qt::LeftButton, {}, Triangle(2));
  QTest::mouseRelease(Page()->Grid()->viewport(), Qt::LeftButton, {}, Triangle(2));
  ASSERT_EQ(Model().rows.Count(), 4u);
  EXPECT_EQ(window_->Host().VarName(Model().rows[3].var), "go");
}

TEST_F(GroupsWidgetTest, RowMenuAddsAndEditsComments) {
  // The hook below holds this by reference, so each new value steers the next menu.
  QString chosen = "Add comment...";
  Page()->menu_shown = [&](QMenu& menu) {
    QAction* pick = nullptr;
    for (QAction* action : menu.actions()) {
      if (action->text().startsWith(chosen)) pick = action;
    }
    // The key must arrive once the menu runs its own event loop, hence the timer. pick is copied
    // because the hook has returned by then; Escape closes a menu without the entry, which would
    // otherwise wait on.
    QTimer::singleShot(0, &menu, [&menu, pick] {
      if (pick) menu.setActiveAction(pick);
      QTest::keyClick(&menu, pick ? Qt::Key_Return : Qt::Key_Escape);
    });
  };
  asker_.answers = {"reset released"};
  Page()->ShowRowMenu(2, QPoint(0, 0));
  ASSERT_EQ(Model().rows.Count(), 4u);
  EXPECT_TRUE(Model().rows[1].IsComment());
  EXPECT_EQ(Model().rows[1].nameText, "reset released");
  chosen = "Edit comment...";
  asker_.answers = {"reset high"};
  // Grid row 2 is now the comment added above.
  Page()->ShowRowMenu(2, QPoint(0, 0));
  EXPECT_EQ(Model().rows[1].nameText, "reset high");
  chosen = "Add blank row";
  Page()->ShowRowMenu(1, QPoint(0, 0));
  EXPECT_TRUE(Model().rows[0].IsComment());
  EXPECT_TRUE(Model().rows[0].nameText.empty());
}

}  // namespace
}  // namespace KelvoxTest
