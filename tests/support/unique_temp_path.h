// A temporary file name of its own for each test: ctest runs tests as
// parallel processes, which must not share a file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace KelvoxTest {

inline std::string UniqueDumpPath(const std::string& prefix) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = prefix + std::to_string(getpid());
  if (test) name += std::string("_") + test->test_suite_name() + "_" + test->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return ::testing::TempDir() + name + ".vcd";
}

}  // namespace KelvoxTest
