// The target of an export or a rendering: part files that never take the
// target's name unless complete, and that vanish when the writer is
// interrupted or, after a crash, at the next export of the same target.
// Everything happens in a folder of the test's own; the writer that dies
// is a child process.
#include "kernel/kx_target_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using Kelvox::TKxTargetFile;

class TargetFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "kelvox_target_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    DIR* dir = opendir(folder_.c_str());
    while (const dirent* entry = dir ? readdir(dir) : nullptr)
      if (entry->d_name[0] != '.') names.insert(entry->d_name);
    if (dir) closedir(dir);
    return names;
  }
  static std::string Text(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }
  // Runs `body` in a child; its exit status or signal as waitpid gives it.
  template <typename F>
  static int InChild(F body) {
    const pid_t child = fork();
    if (child == 0) {
      body();
      _exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return status;
  }

  std::string folder_;
};

TEST_F(TargetFile, TheTargetAppearsOnlyWhenCompleteAndAnOldOneStaysUntilThen) {
  const std::string out = Path("out.vcd");
  std::ofstream(out) << "old";
  chmod(out.c_str(), 0640);
  std::string error;
  {
    TKxTargetFile file(out);
    ASSERT_TRUE(file.Open(error)) << error;
    ASSERT_TRUE(file.Write("new text", error)) << error;
    EXPECT_EQ(Text(out), "old");
    EXPECT_EQ(Entries().size(), 2u);
    ASSERT_TRUE(file.Commit(error)) << error;
  }
  EXPECT_EQ(Text(out), "new text");
  struct stat status {};
  ASSERT_EQ(stat(out.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  {
    // Given up half way (a failed write elsewhere): the old file stays.
    TKxTargetFile file(out);
    ASSERT_TRUE(file.Open(error)) << error;
    ASSERT_TRUE(file.Write("half", error));
  }
  EXPECT_EQ(Text(out), "new text");
  EXPECT_EQ(Entries(), std::set<std::string>{"out.vcd"});
}

TEST_F(TargetFile, ASignalRemovesThePartFile) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string out = Path("out.png");
    const int status = InChild([&] {
      TKxTargetFile file(out);
      std::string error;
      if (!file.Open(error) || !file.Write("part of it", error)) _exit(3);
      std::raise(signal_number);
      _exit(4);  // not reached: the signal ends the child as before
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(Entries().empty()) << *Entries().begin();
  }
}

TEST_F(TargetFile, ThePartFileOfADeadWriterGoesWithTheNextExportOfThatTarget) {
  const std::string out = Path("out.vcd");
  // A writer that ends without a word (as after SIGKILL or a crash).
  const int status = InChild([&] {
    auto* file = new TKxTargetFile(out);
    std::string error;
    if (!file->Open(error) || !file->Write("lost", error)) _exit(3);
    _exit(0);
  });
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Entries().size(), 1u);
  const std::string left = *Entries().begin();
  EXPECT_EQ(left.rfind("out.vcd.part-", 0), 0u) << left;
  // Files that only look alike, and the part file of a writer that lives,
  // stay.
  std::ofstream(Path("out.vcd.part-notes")) << "mine";
  std::ofstream(Path("other.vcd.part-1-0")) << "another target's";
  TKxTargetFile alive(out);
  std::string error;
  ASSERT_TRUE(alive.Open(error)) << error;
  EXPECT_EQ(Entries().count(left), 0u);
  EXPECT_EQ(Entries().size(), 3u);
  TKxTargetFile second(out);
  ASSERT_TRUE(second.Open(error)) << error;
  EXPECT_EQ(Entries().size(), 4u);
  ASSERT_TRUE(second.Write("done", error) && second.Commit(error)) << error;
  const std::set<std::string> after = Entries();
  EXPECT_EQ(after.size(), 4u);  // with the living writer's part file
  for (const char* kept : {"out.vcd", "out.vcd.part-notes", "other.vcd.part-1-0"})
    EXPECT_EQ(after.count(kept), 1u) << kept;
}

TEST_F(TargetFile, ALinkStaysALinkAndItsTargetIsWritten) {
  const std::string real = Path("real.vcd");
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
  // A chain of two links, one of them relative to its own folder.
  ASSERT_EQ(symlink("../real.vcd", Path("sub/near").c_str()), 0);
  ASSERT_EQ(symlink((folder_ + "/sub/near").c_str(), Path("far").c_str()), 0);
  std::string error;
  TKxTargetFile file(Path("far"));
  ASSERT_TRUE(file.Open(error)) << error;
  ASSERT_TRUE(file.Write("through links", error) && file.Commit(error)) << error;
  EXPECT_EQ(Text(real), "through links");
  struct stat status {};
  ASSERT_EQ(lstat(Path("far").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  ASSERT_EQ(lstat(Path("sub/near").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));

  ASSERT_EQ(symlink("loop_b", Path("loop_a").c_str()), 0);
  ASSERT_EQ(symlink("loop_a", Path("loop_b").c_str()), 0);
  const struct {
    std::string path;
    const char* says;
  } refused[] = {
      {Path("loop_a"), "Too many levels of symbolic links"},
      {Path("sub"), "Is a directory"},
      {Path("missing/out.vcd"), "No such file or directory"},
  };
  for (const auto& c : refused) {
    TKxTargetFile bad(c.path);
    EXPECT_FALSE(bad.Open(error));
    EXPECT_EQ(error, "can't write " + c.path + ": " + c.says);
  }
  if (geteuid() != 0) {  // root may write any file
    chmod(real.c_str(), 0444);
    TKxTargetFile read_only(real);
    EXPECT_FALSE(read_only.Open(error));
    EXPECT_EQ(error, "can't write " + real + ": Permission denied");
    EXPECT_EQ(Text(real), "through links");
  }
}

}  // namespace
