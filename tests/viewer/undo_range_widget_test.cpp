// The typed range and undo in the window: "From" and "To" take times with
// units and show them, Ctrl+Z and Ctrl+Shift+Z step back and forward
// through the view's changes.
#include <QLineEdit>

#include "tests/viewer/model/scripted_asker.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/waveform/kx_range_fields.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_waveform_model.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

const char* kDump = "$timescale 1ps $end\n$scope module top $end\n$var wire 1 ! clk $end\n$upscope $end\n"
                    "$enddefinitions $end\n#0\n0!\n#10000\n1!\n#20000\n0!\n#30000\n1!\n#40000\n0!\n";

class UndoRangeWidgetTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    Page()->SetAsker(&asker_);
    ASSERT_TRUE(Open(WriteDump(kDump)));
    Page()->AddSignals({window_->Host().FindVar("Kelvox.top.clk")});
    window_->resize(900, 500);
    window_->show();
    window_->PageControl()->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  TKxWaveformPage* Page() { return window_->WaveformPage(); }
  TKxWaveformModel& Model() { return Page()->Model(); }
  void Type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(Page()->Grid(), key, modifiers); }
  uint64_t Start() { return Model().view.ViewStart().Value(); }
  uint64_t End() { return Model().view.ViewEnd().Value(); }
  TScriptedAsker asker_;
};

TEST_F(UndoRangeWidgetTest, TypedRangeShowsAndUndoStepsBack) {
  TKxRangeFields* fields = Page()->RangeFields();
  EXPECT_EQ(fields->From()->text(), "0 ps");
  Type(fields->From(), "10 ns");
  Type(fields->To(), "0.03us");
  QTest::keyClick(fields->To(), Qt::Key_Return);
  EXPECT_EQ(Start(), 10000u);
  EXPECT_EQ(End(), 30000u);
  EXPECT_EQ(fields->To()->text(), "30000 ps");
  // A text that is no time is said, and nothing moves.
  Type(fields->From(), "soon");
  QTest::keyClick(fields->From(), Qt::Key_Return);
  ASSERT_EQ(asker_.told.size(), 1u);
  EXPECT_EQ(asker_.told[0], "Not a time: soon");
  EXPECT_EQ(Start(), 10000u);

  Page()->Grid()->setFocus();
  Key(Qt::Key_Plus, {});  // zoom in: the range halves around its middle
  ASSERT_EQ(Start(), 15000u);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Start(), 10000u);
  EXPECT_EQ(End(), 30000u);
  Key(Qt::Key_Z, Qt::ControlModifier);  // the typed range
  EXPECT_EQ(End(), Model().view.FullEnd().Value());
  EXPECT_EQ(fields->From()->text(), "0 ps");
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Start(), 10000u);
  EXPECT_EQ(fields->From()->text(), "10000 ps");
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Start(), 15000u);
}

}  // namespace
}  // namespace KelvoxTest
