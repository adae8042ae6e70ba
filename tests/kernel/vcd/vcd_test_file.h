// Temporary dump files for the reader tests.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace KelvoxTest {

// Every path handed out, removed when the test program ends: a run of
// the whole suite writes thousands of files.
struct TTempFiles {
  std::vector<std::string> paths;
  ~TTempFiles() {
    for (const std::string& path : paths) std::remove(path.c_str());
  }
};
inline TTempFiles gTempFiles;

// A path in the temporary folder that no other test uses at the same time:
// CTest runs the tests of a program as parallel processes.
inline std::string TempPath(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = std::to_string(getpid());
  if (test) unique += std::string("_") + test->test_suite_name() + "_" + test->name();
  for (char& c : unique)
    if (c == '/') c = '_';
  const std::string path = ::testing::TempDir() + unique + "_" + name;
  gTempFiles.paths.push_back(path);
  return path;
}

// Writes text to a file in the test's temporary folder and returns its path.
inline std::string WriteTempFile(const std::string& name, const std::string& text) {
  const std::string path = TempPath(name);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    ADD_FAILURE() << "can't write " << path;
    return path;
  }
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return path;
}

}  // namespace KelvoxTest
