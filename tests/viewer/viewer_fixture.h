// The real program's start on the offscreen platform: host, window and
// kernel, as the program starts them, with helpers to load a dump, show
// rows on the waveform page and let the window's event loop run. Tests
// wait for what they need (a condition, or every posted event delivered),
// never for a fixed time.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/unique_temp_path.h"
#include "viewer/kx_console_page.h"
#include "viewer/kx_main_window.h"
#include "viewer/kx_viewer_start.h"
#include "viewer/waveform/kx_waveform_page.h"

namespace KelvoxTest {

class ViewerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = Kelvox::StartViewer();
    ASSERT_NE(window_, nullptr);
    // Each test starts from a window without memory of earlier views; the
    // tests of that memory turn it on.
    window_->SaveViewOnExitAction()->setChecked(false);
  }
  void TearDown() override {
    Kelvox::StopViewer();
    for (const std::string& path : paths_) std::remove(path.c_str());
  }
  std::string WriteDump(const std::string& text) {
    std::string path = UniqueDumpPath("kelvox_window_" + std::to_string(paths_.size()) + "_");
    std::ofstream(path, std::ios::binary) << text;
    paths_.push_back(path);
    return path;
  }
  // Opens a dump as the menu does and waits for the load to end.
  bool Open(const std::string& path, int timeout_ms = 60000) {
    if (!window_->OpenVcdFile(QString::fromStdString(path))) return false;
    return WaitLoaded(timeout_ms);
  }
  bool WaitLoaded(int timeout_ms = 60000) {
    return QTest::qWaitFor([this] { return !window_->Loading(); }, timeout_ms);
  }
  // Opens the dump, gives the waveform page rows for the signals and shows
  // it in a window of 900 by 600, laid out and painted.
  void Show(const std::string& dump, std::initializer_list<const char*> names) {
    ASSERT_TRUE(Open(dump));
    std::vector<Kelvox::TKxVar*> vars;
    for (const char* name : names) vars.push_back(window_->Host().FindVar(name));
    window_->WaveformPage()->AddSignals(vars);
    window_->resize(900, 600);
    window_->show();
    window_->PageControl()->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    Settle();
  }
  // Delivers what the window has posted (layouts, resizes, repaints) and
  // what that posts in turn, until the event loop has nothing left to do:
  // a test that counts paints starts and ends with this.
  static void Settle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 100; ++round) {
      QCoreApplication::sendPostedEvents();
      if (!dispatcher->processEvents(QEventLoop::AllEvents)) break;
    }
    QCoreApplication::sendPostedEvents();
  }
  QString Panel(int i) const { return window_->StatusPanel(i)->text(); }
  QStringList Items(QComboBox* box) const {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  QStringList Console() const { return window_->ConsolePage()->Lines(); }
  // Types a line into the console's input and presses Enter.
  void Type(const QString& line) {
    QLineEdit* input = window_->ConsolePage()->EditCin();
    input->setText(line);
    QTest::keyClick(input, Qt::Key_Return);
  }

  Kelvox::TFormKelvoxDLL* window_ = nullptr;
  std::vector<std::string> paths_;
};

inline std::string ExampleDump() { return std::string(KELVOX_EXAMPLES) + "/example.vcd"; }

// A widget's picture in its own pixels, one device pixel of each: the
// tests read it the same on a HiDPI screen (QT_SCALE_FACTOR=2).
inline QImage LogicalGrab(QWidget* widget) {
  const QImage shot = widget->grab().toImage();
  if (shot.size() == widget->size()) return shot;
  return shot.scaled(widget->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace KelvoxTest
