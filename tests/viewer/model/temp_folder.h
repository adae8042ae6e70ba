// A folder of its own for each test's files, removed with everything in
// it when the test ends (ctest runs tests as parallel processes).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace KelvoxTest {

class TempFolder {
 public:
  TempFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id separates parallel runs and the test name separates tests within one process.
    // Two folders alive in the same test would share a path, and the second would wipe the first.
    std::string name = "kelvox_files_" + std::to_string(getpid());
    if (test) name += std::string("_") + test->test_suite_name() + "_" + test->name();
    // Parameterized tests have slashes in their names, which would otherwise turn into nested
    // folders.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = ::testing::TempDir() + name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~TempFolder() {
    std::error_code error;
    // The overload with an error code reports failure without throwing; an exception leaving a
    // destructor would end the test program.
    std::filesystem::remove_all(dir_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the caller gets the path.
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string dir_;
};

}  // namespace KelvoxTest
