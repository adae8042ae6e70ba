// FST files for tests: GTKWave's vcd2fst writes them from VCD text and
// fst2vcd decodes them with the FST library, the reference for what an FST
// file holds.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "kernel/kelvox.h"
#include "tests/support/capture_sink.h"
#include "tests/support/vcd_snapshot.h"

namespace KelvoxTest {

inline bool HaveFstTools() {
  return std::system("command -v vcd2fst >/dev/null 2>&1 && command -v fst2vcd >/dev/null 2>&1") == 0;
}

// A file of this test's own: prefix, the process and the test, then suffix.
inline std::string TestFilePath(const std::string& prefix, const std::string& suffix) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = prefix + std::to_string(getpid());
  if (test) name += std::string("_") + test->test_suite_name() + "_" + test->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return ::testing::TempDir() + name + suffix;
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline bool VcdToFst(const std::string& vcd, const std::string& fst) {
  return std::system(("vcd2fst '" + vcd + "' '" + fst + "' >/dev/null 2>&1").c_str()) == 0;
}

inline bool FstToVcd(const std::string& fst, const std::string& vcd) {
  return std::system(("fst2vcd '" + fst + "' > '" + vcd + "' 2>/dev/null").c_str()) == 0;
}

struct TFstLoad {
  int result = 0;
  int errors = 0;
  uint64_t now = 0;
  std::string messages;
  TSnapshot snapshot;
};

// A load of path by a kernel of its own, copied out.
inline TFstLoad LoadDump(const std::string& path) {
  TFstLoad load;
  ClearCaptured();
  Kelvox::TKelvox kernel(CaptureSink, false);
  load.result = kernel.LoadVcd(path.c_str());
  load.errors = kernel.QueryState(Kelvox::kQueryStateReaderErrors);
  load.now = Kelvox::gKxSim->Now();
  load.messages = CapturedText();
  load.snapshot = TakeSnapshot();
  return load;
}

}  // namespace KelvoxTest
