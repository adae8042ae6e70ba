// The window's files: a configuration saved and read back, the recent
// dumps, reloading.
#include <QFileInfo>
#include <QScreen>
#include <QSplitter>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/kx_hierarchy_page.h"
#include "viewer/model/kx_config_file.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Drives the fixture's window through its file handling: a configuration is written with
// SaveConfigurationFile and read back by ReadConfiguration, and dumps are opened and rewritten on
// disk to test the recent list and the reload. Results are read from the window's state, the
// console text and the status panels. A configuration read is checked straight after the call,
// while a reload must first be awaited with WaitLoaded.
class WindowFilesTest : public ViewerFixture {};

TEST_F(WindowFilesTest, ASavedConfigurationReadsBackIntoTheWindow) {
  window_->resize(780, 500);
  QFont font = window_->font();
  font.setPointSize(13);
  window_->setFont(font);
  window_->Settings().cursor[1] = 0x00FF00;
  window_->Settings().console_background = 0xC0C0C0;
  const std::string path = WriteDump("");  // a file of the test's own
  ASSERT_TRUE(SaveConfigurationFile(path, window_->CurrentConfiguration()).saved);

  window_->resize(700, 400);
  window_->setFont(QFont(font.family(), 9));
  window_->Settings() = TKxDisplaySettings{};
  window_->ReadConfiguration(QString::fromStdString(path));
  // As far as the screen holds it: a screen smaller than the window's
  // least size (a small HiDPI one) leaves it at that size.
  const QRect screen = window_->screen()->availableGeometry();
  EXPECT_EQ(window_->width(), std::min(780, std::max(screen.width(), window_->minimumWidth())));
  EXPECT_EQ(window_->height(), std::min(500, std::max(screen.height(), window_->minimumHeight())));
  EXPECT_EQ(window_->font().pointSize(), 13);
  EXPECT_EQ(window_->Settings().cursor[1], 0x00FF00);
  EXPECT_EQ(window_->Settings().console_background, 0xC0C0C0);
  EXPECT_TRUE(Console().contains(QString::fromStdString("Configuration loaded from " + path)));
}

// A window of two thousand million pixels from a file took 8.9 GB and
// never repainted: it takes at most the screen, and says so.
TEST_F(WindowFilesTest, AWindowLargerThanTheScreenTakesTheScreen) {
  TKxConfiguration configuration = window_->CurrentConfiguration();
  configuration.window.width = 2147483647;
  configuration.window.height = 100000;
  const std::string path = WriteDump(ConfigurationText(configuration));
  window_->ReadConfiguration(QString::fromStdString(path));
  // The screen, or the window's least size where the screen is smaller
  // (a small HiDPI screen); the message says which it took.
  const QRect screen = window_->screen()->availableGeometry();
  const QSize taken(std::max(screen.width(), window_->minimumWidth()),
                    std::max(screen.height(), window_->minimumHeight()));
  EXPECT_EQ(window_->size(), taken);
  EXPECT_TRUE(Console().contains("Window sizes outside 0 to 16384 pixels taken as the nearest of them"));
  EXPECT_TRUE(Console().contains(QString("The window is larger than the screen: it takes %1x%2 pixels")
                                     .arg(taken.width())
                                     .arg(taken.height())))
      << Console().join("\n").toStdString();
}

TEST_F(WindowFilesTest, AFileThatIsNoConfigurationChangesNothing) {
  const int width = window_->width();
  window_->ReadConfiguration(QString::fromStdString(WriteDump("hello\nworld\n")));
  EXPECT_TRUE(Console().contains("File does not appear to be a Kelvox configuration file"));
  EXPECT_EQ(window_->width(), width);
  // A path that cannot be opened gives a different message from a file that opens but holds
  // something else.
  window_->ReadConfiguration("/nonexistent/kelvox.cfg");
  EXPECT_TRUE(Console().contains("Can't open /nonexistent/kelvox.cfg for read"));
}

TEST_F(WindowFilesTest, RecentDumpsNewestFirstAndReload) {
  const std::string a = WriteDump(
      "$timescale 1ns $end\n$scope module a $end\n$var wire 1 ! x $end\n$upscope $end\n"
      "$enddefinitions $end\n#0\n0!\n");
  ASSERT_TRUE(Open(a));
  ASSERT_TRUE(Open(ExampleDump()));
  ASSERT_TRUE(Open(a));
  const QStringList recent = window_->RecentDumps();
  ASSERT_GE(recent.size(), 2);
  EXPECT_EQ(recent[0], QFileInfo(QString::fromStdString(a)).absoluteFilePath());
  EXPECT_EQ(recent[1], QFileInfo(QString::fromStdString(ExampleDump())).absoluteFilePath());
  EXPECT_EQ(recent.count(recent[0]), 1);  // a dump opened twice is listed once

  // The simulator wrote the dump again: a reload reads the new one.
  std::ofstream(a) << "$timescale 1ns $end\n$scope module b $end\n$var wire 1 ! y $end\n$upscope $end\n"
                      "$enddefinitions $end\n#0\n1!\n";
  window_->ReloadVCDClick();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(Panel(0), " b");
  EXPECT_EQ(Panel(2), " Ready");
}

}  // namespace
}  // namespace KelvoxTest
