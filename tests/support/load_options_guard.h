// The process's load options as a test found them, put back however the
// test ends: a failed assertion in the middle must not leave the tests
// after it loading on other threads or in other parts.
#pragma once

#include "kernel/vcd/kx_vcd_load_threads.h"

namespace KelvoxTest {

class TLoadOptionsGuard {
 public:
  TLoadOptionsGuard() : kept_(Kelvox::VcdLoadOptions()) {}
  ~TLoadOptionsGuard() { Kelvox::VcdLoadOptions() = kept_; }
  TLoadOptionsGuard(const TLoadOptionsGuard&) = delete;
  TLoadOptionsGuard& operator=(const TLoadOptionsGuard&) = delete;

 private:
  Kelvox::TKxVcdLoadOptions kept_;
};

}  // namespace KelvoxTest
