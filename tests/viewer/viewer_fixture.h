// The real program's start on the offscreen platform: host, window and
// kernel, as the program starts them, with helpers to load a dump and let
// the window's event loop run.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QAction>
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
    QElapsedTimer timer;
    timer.start();
    while (window_->Loading() && timer.elapsed() < timeout_ms) QTest::qWait(10);
    return !window_->Loading();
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

}  // namespace KelvoxTest
