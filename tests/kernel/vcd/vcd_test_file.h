// Temporary dump files for the reader tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace KelvoxTest {

// Writes text to a file in the test's temporary folder and returns its path.
inline std::string WriteTempFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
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
