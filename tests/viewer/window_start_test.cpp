// The window's first minutes: its first size and the size it keeps, its
// title, and the page each start shows.
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/kx_hierarchy_page.h"
#include "viewer/model/kx_module_tree.h"
#include "viewer/waveform/kx_cursor_choosers.h"
#include "viewer/waveform/kx_range_fields.h"
#include "viewer/waveform/kx_waveform_page.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

class WindowStartTest : public ViewerFixture {
 protected:
  int Page() const { return window_->PageControl()->currentIndex(); }
  std::string ExampleList() const { return std::string(KELVOX_EXAMPLES) + "/example.sig"; }
};

TEST_F(WindowStartTest, FirstSizeIsMostOfTheScreenThenTheSizeItWasClosedAt) {
  QSettings().remove("window_geometry");
  Kelvox::StopViewer();
  window_ = Kelvox::StartViewer();
  ASSERT_NE(window_, nullptr);
  window_->RestoreSession();  // nothing saved: the first size stays
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(window_->width(), std::max(free.width() * 3 / 4, window_->minimumWidth()));
  EXPECT_EQ(window_->height(), std::max(free.height() * 3 / 4, window_->minimumHeight()));
  // Centred; on a screen smaller than the window's minimum (a small HiDPI
  // one) its top left corner stays on the screen.
  EXPECT_EQ(window_->x(), free.x() + std::max(0, (free.width() - window_->width()) / 2));
  EXPECT_EQ(window_->y(), free.y() + std::max(0, (free.height() - window_->height()) / 2));

  window_->resize(window_->minimumWidth() + 37, window_->minimumHeight() + 21);
  const QSize closed = window_->size();
  window_->SaveSession();
  Kelvox::StopViewer();
  window_ = Kelvox::StartViewer();
  ASSERT_NE(window_, nullptr);
  window_->RestoreSession();
  EXPECT_EQ(window_->size(), closed);
  QSettings().remove("window_geometry");
}

TEST_F(WindowStartTest, TitleNamesTheDumpAndThePanelTipItsPath) {
  EXPECT_EQ(window_->windowTitle(), "Kelvox Waveform Viewer");
  ASSERT_TRUE(Open(ExampleDump()));
  EXPECT_EQ(window_->windowTitle(), QString::fromUtf8("example.vcd \u2014 Kelvox"));
  EXPECT_EQ(window_->StatusPanel(0)->toolTip(), QFileInfo(QString::fromStdString(ExampleDump())).absoluteFilePath());
  ASSERT_TRUE(Open("/nonexistent/dir/dump.vcd"));
  EXPECT_EQ(window_->windowTitle(), "Kelvox Waveform Viewer");
  EXPECT_TRUE(window_->StatusPanel(0)->toolTip().isEmpty());
}

TEST_F(WindowStartTest, EachStartShowsThePageThatFitsIt) {
  // A dump alone: its design, with the top module chosen and listed.
  ASSERT_TRUE(Open(ExampleDump()));
  EXPECT_EQ(Page(), 1);
  TKxHierarchyPage* hierarchy = window_->HierarchyPage();
  const QModelIndex current = hierarchy->TreeViewHierarchy()->currentIndex();
  ASSERT_TRUE(current.isValid());
  EXPECT_EQ(current.data().toString(), "top");
  EXPECT_GT(hierarchy->Signals().ShownCount(), 0u);

  // A failed load stays where its message is.
  ASSERT_TRUE(Open("/nonexistent/dir/dump.vcd"));
  EXPECT_EQ(Page(), 0);

  // A dump and its list: the rows.
  window_->SetPendingSignalList(QString::fromStdString(ExampleList()));
  ASSERT_TRUE(Open(ExampleDump()));
  EXPECT_EQ(Page(), 2);
  EXPECT_GE(window_->WaveformPage()->Model().rows.Count(), 12u);

  // A reload keeps the page the user went to.
  window_->PageControl()->setCurrentIndex(3);
  window_->ReloadVCDClick();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(Page(), 3);
}

TEST_F(WindowStartTest, TheExampleOpensWithItsRowsRangeAndCursors) {
  TKxViewChoice view;
  view.from = 0;
  view.to = 200;
  view.cursors = {45, 95};
  window_->SetPendingSignalList(QString::fromStdString(ExampleList()));
  window_->SetPendingView(view);
  ASSERT_TRUE(Open(ExampleDump()));
  EXPECT_EQ(Page(), 2);
  const TKxWaveformModel& model = window_->WaveformPage()->Model();
  EXPECT_EQ(model.view.ViewStart().Value(), 0u);
  EXPECT_EQ(model.view.ViewEnd().Value(), 200u);
  EXPECT_TRUE(model.cursors[0].active);
  EXPECT_EQ(model.cursors[1].time.Value(), 95u);
  // The range fields show the range asked for, not the dump's whole span.
  EXPECT_EQ(window_->WaveformPage()->RangeFields()->From()->text(), "0 ns");
  EXPECT_EQ(window_->WaveformPage()->RangeFields()->To()->text(), "200 ns");

  // A range the dump does not hold says so and leaves the full view.
  view.from = 5000;
  view.to = 6000;
  window_->SetPendingView(view);
  ASSERT_TRUE(Open(ExampleDump()));
  EXPECT_EQ(model.view.ViewStart().Value(), model.view.FullStart().Value());
  EXPECT_TRUE(Console().last().startsWith("Can't show the range and cursors asked for: the range 5000 ns to 6000 ns"))
      << Console().last().toStdString();
}

TEST_F(WindowStartTest, AReloadKeepsTheKeysInTheGridAndTheChoosersChoices) {
  TKxViewChoice view;
  view.cursors = {45, 95};
  window_->SetPendingSignalList(QString::fromStdString(ExampleList()));
  window_->SetPendingView(view);
  ASSERT_TRUE(Open(ExampleDump()));
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  TKxWaveformPage* page = window_->WaveformPage();
  TKxCursorChoosers* choosers = page->Choosers();
  choosers->Chooser(0)->setCurrentIndex(choosers->Chooser(0)->findText("C1"));
  choosers->Chooser(1)->setCurrentIndex(choosers->Chooser(1)->findText("C1-C0"));
  ASSERT_EQ(choosers->Choice(1), "C1-C0");
  page->Grid()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->Grid()->hasFocus(); }));

  window_->ReloadVCDClick();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_TRUE(QTest::qWaitFor([&] { return page->Grid()->hasFocus(); }));
  EXPECT_EQ(choosers->Choice(0), "C1");
  EXPECT_EQ(choosers->Choice(1), "C1-C0");
  EXPECT_FALSE(choosers->ValueLabel(1)->text().trimmed().isEmpty());
  // The keys still reach the grid: Ctrl+A selects every row.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  for (std::size_t i = 0; i < page->Model().rows.Count(); ++i) EXPECT_TRUE(page->Model().rows[i].selected) << i;
}

}  // namespace
}  // namespace KelvoxTest
