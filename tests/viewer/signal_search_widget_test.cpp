// "Find Signals" in the window: Ctrl+Shift+F opens it on the loaded
// design, the matches show as the user types, and the chosen ones go to
// the waveform page; a new load empties it.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/kx_hierarchy_page.h"
#include "viewer/kx_signal_search_dialog.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_waveform_model.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

std::string Design() {
  std::string text = "$timescale 1ns $end\n$scope module top $end\n";
  for (int b = 0; b < 3; ++b) {
    text += "$scope module core" + std::to_string(b) + " $end\n";
    text += "$var wire 8 p" + std::to_string(b) + " pc [7:0] $end\n$var wire 1 c" + std::to_string(b) + " clk $end\n";
    text += "$upscope $end\n";
  }
  return text + "$upscope $end\n$enddefinitions $end\n#0\n";
}

class SignalSearchWidgetTest : public ViewerFixture {
 protected:
  TKxSignalSearchDialog* Dialog() { return window_->SignalSearch(); }
  QStringList Listed() {
    QStringList names;
    for (int i = 0; i < Dialog()->Matches()->count(); ++i) names << Dialog()->Matches()->item(i)->text();
    return names;
  }
  bool Settled() {
    return QTest::qWaitFor([this] { return !Dialog()->Searching(); }) &&
           QTest::qWaitFor([this] { return !Dialog()->Status()->text().contains("searching"); });
  }
};

TEST_F(SignalSearchWidgetTest, FindsAsYouTypeAndSendsToTheWaveform) {
  ASSERT_TRUE(Open(WriteDump(Design())));
  window_->show();
  QTest::keyClick(window_, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_TRUE(Dialog()->isVisible());
  EXPECT_EQ(Dialog()->Status()->text(), "6 signals in the design");
  QTest::keyClicks(Dialog()->Field(), "pc");
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Listed(), (QStringList{"top.core0.pc", "top.core1.pc", "top.core2.pc"}));
  Dialog()->Mode()->setCurrentIndex(2);  // a regular expression
  Dialog()->Field()->setText("core[12]\\.(pc|clk)$");
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Listed().size(), 4);
  Dialog()->Field()->setText("core[");
  EXPECT_TRUE(Dialog()->Status()->text().startsWith("Not a regular expression"));

  Dialog()->Mode()->setCurrentIndex(1);  // a wildcard
  Dialog()->Field()->setText("*core2*");
  ASSERT_TRUE(Settled());
  ASSERT_EQ(Listed().size(), 2);
  Dialog()->Matches()->item(1)->setSelected(true);
  QTest::mouseClick(Dialog()->AddButton(), Qt::LeftButton);
  const TKxWaveRows& rows = window_->WaveformPage()->Model().rows;
  ASSERT_EQ(rows.Count(), 1u);
  EXPECT_EQ(window_->Host().VarName(rows[0].var), Listed()[1].section('.', -1).toStdString());

  // Typing on the hierarchy page's signals starts a search with the text.
  Dialog()->hide();
  window_->PageControl()->setCurrentIndex(1);
  QTest::keyClicks(window_->HierarchyPage()->StringGridHierarchy(), "c");
  EXPECT_TRUE(Dialog()->isVisible());
  EXPECT_EQ(Dialog()->Field()->text(), "c");
  // A new dump: the dialog finds in it.
  ASSERT_TRUE(Open(WriteDump("$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! core2x $end\n"
                             "$upscope $end\n$enddefinitions $end\n#0\n")));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Listed(), QStringList{"top.core2x"});
}

}  // namespace
}  // namespace KelvoxTest
