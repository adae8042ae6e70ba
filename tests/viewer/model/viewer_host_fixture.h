// A running host with a fake window, for the viewer's model: the model is
// tested against the real kernel through the host's operation table.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/kx_host.h"
#include "tests/host/fake_window.h"
#include "tests/support/unique_temp_path.h"
#include "viewer/model/kx_viewer_host.h"

namespace KelvoxTest {

class ViewerHostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowLog();
    ASSERT_NE(Kelvox::HostStart(false, FakeWindow()), nullptr);
    host_.SetOps(&Kelvox::HostOps());
  }
  void TearDown() override {
    Kelvox::HostStop();
    for (const std::string& path : paths_) std::remove(path.c_str());
  }
  std::string WriteDump(const std::string& text) {
    std::string path = UniqueDumpPath("kelvox_viewer_" + std::to_string(paths_.size()) + "_");
    std::ofstream(path) << text;
    paths_.push_back(path);
    return path;
  }
  int Load(const std::string& text) { return host_.LoadVcd(WriteDump(text)); }

  Kelvox::TKxViewerHost host_;
  std::vector<std::string> paths_;
};

}  // namespace KelvoxTest
