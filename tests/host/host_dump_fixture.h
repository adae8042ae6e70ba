// A host started without a worker on the fake window, with a dump loaded
// from a text, and small helpers to ask its operation table.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/kx_host.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "tests/host/fake_window.h"
#include "tests/support/unique_temp_path.h"

namespace KelvoxTest {

class HostDumpFixture : public ::testing::Test {
 protected:
  // Starts the host and loads the dump; the test fails when either fails.
  void StartWith(const char* dump) {
    ResetWindowLog();
    host_ = Kelvox::HostStart(false, FakeWindow());
    ASSERT_NE(host_, nullptr);
    path_ = UniqueDumpPath("kelvox_host_");
    std::ofstream(path_) << dump;
    Kelvox::THostRequest load;
    load.text = path_.c_str();
    ASSERT_EQ(ops_.Command(Kelvox::kCommandLoadVcd, &load), 0);
  }
  void TearDown() override {
    Kelvox::HostStop();
    if (!path_.empty()) std::remove(path_.c_str());
  }

  // Query answers by kind.
  const char* Text(int code, Kelvox::THostRequest r) {
    return reinterpret_cast<const char*>(ops_.Query(code, &r));
  }
  template <typename T>
  T* Object(int code, Kelvox::THostRequest r) {
    return reinterpret_cast<T*>(ops_.Query(code, &r));
  }
  static uint64_t TimeAt(const void* words) {
    const uint32_t* w = static_cast<const uint32_t*>(words);
    return static_cast<uint64_t>(w[1]) << 32 | w[0];
  }
  Kelvox::TKxVar* Var(const char* name) {
    return Object<Kelvox::TKxVar>(Kelvox::kQueryFindVar, {.text = name});
  }

  const Kelvox::THostOps& ops_ = Kelvox::HostOps();
  Kelvox::TKelvoxThread* host_ = nullptr;
  std::string path_;
};

}  // namespace KelvoxTest
