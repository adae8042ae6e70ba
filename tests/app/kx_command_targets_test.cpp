// Where "--export" and "--render" write: standard output as "-", a pipe,
// a link, and a file under a size limit that runs out half way. The
// program runs as a child in a folder of the test's own (the limit is the
// child's alone); no device of the machine is written.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class CommandTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "kelvox_targets_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::ofstream dump(Path("in.vcd"));
    dump << "$timescale 1ns $end\n$scope module top $end\n";
    for (int i = 0; i < 40; ++i) dump << "$var reg 8 c" << i << " v" << i << " $end\n";
    dump << "$upscope $end\n$enddefinitions $end\n";
    for (int t = 0; t < 2000; ++t) {
      dump << '#' << t * 10 << '\n';
      for (int i = 0; i < 40; i += 3)
        dump << 'b' << ((t * 7 + i) & 255) % 2 << ((t + i) & 1) << "1 c" << i << '\n';
    }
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

  // kelvox ARGS with standard output and error caught; a file-size limit
  // in bytes when not 0.
  TRun Run(const std::vector<std::string>& args, rlim_t size_limit = 0) {
    const std::string out_path = folder_ + "/.stdout", err_path = folder_ + "/.stderr";
    TRun run;
    const pid_t child = fork();
    if (child == 0) {
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0) _exit(120);
      dup2(out, 1);
      dup2(err, 2);
      const rlimit limit{size_limit, size_limit};
      if (size_limit != 0 && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(121);
      std::vector<char*> argv{const_cast<char*>(KELVOX_BINARY)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(KELVOX_BINARY, argv.data());
      _exit(122);
    }
    waitpid(child, &run.status, 0);
    run.out = ReadAll(out_path);
    run.err = ReadAll(err_path);
    return run;
  }

  std::string folder_;
};

bool IsVcd(const std::string& text) {
  return text.find("$enddefinitions") != std::string::npos && text.back() == '\n';
}
bool IsPng(const std::string& text) {
  return text.rfind("\x89PNG\r\n", 0) == 0 && text.find("IEND") != std::string::npos;
}

TEST_F(CommandTargets, StandardOutputPipesAndLinksAreWrittenNotReplaced) {
  // "-": standard output.
  TRun run = Run({"--export", "-", Path("in.vcd")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(IsVcd(run.out));
  run = Run({"--render", "-", Path("in.vcd"), "--size", "200x100"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(IsPng(run.out));

  // A pipe: what its reader gets is the whole file; the pipe stays a pipe.
  const std::string fifo = Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* command : {"--export", "--render"}) {
    std::future<std::string> read = std::async(std::launch::async, [&] { return ReadAll(fifo); });
    run = Run({command, fifo, Path("in.vcd")});
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    const std::string got = read.get();
    EXPECT_TRUE(command[2] == 'e' ? IsVcd(got) : IsPng(got)) << command << ": " << got.size() << " bytes";
    struct stat status {};
    ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << command;
  }

  // A link: its target is written (made where it was missing), the link stays.
  ASSERT_EQ(symlink("made.vcd", Path("link.vcd").c_str()), 0);
  run = Run({"--export", Path("link.vcd"), Path("in.vcd")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(IsVcd(ReadAll(Path("made.vcd"))));
  struct stat status {};
  ASSERT_EQ(lstat(Path("link.vcd").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(Entries(), (std::set<std::string>{"in.vcd", "pipe", "link.vcd", "made.vcd"}));
}

// A file-size limit that the output passes half way: status 1, one line
// that says so, nothing under the target's name (an older file there
// stays whole) and no part file left.
TEST_F(CommandTargets, OutputThatRunsOutOfRoomLeavesNothingAndSaysSo) {
  struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"--export", Path("cut.vcd"), Path("in.vcd")}, "cut.vcd"},
      {{"--render", Path("cut.png"), Path("in.vcd"), "--size", "1200x1200"}, "cut.png"},
      {{"--render", Path("cut.pdf"), Path("in.vcd"), "--size", "1200x1200"}, "cut.pdf"},
  };
  for (const auto& c : cases) {
    // The whole output first, to set the limit within it.
    TRun whole = Run(c.args);
    ASSERT_EQ(whole.status, 0) << c.out << ": " << whole.err;
    const std::string complete = ReadAll(Path(c.out));
    ASSERT_GT(complete.size(), 8192u) << c.out;
    std::ofstream(Path(c.out)) << "older";
    for (const rlim_t limit : {rlim_t{4096}, static_cast<rlim_t>(complete.size() - 1)}) {
      const TRun run = Run(c.args, limit);
      EXPECT_EQ(run.status, 1 << 8) << c.out << " at " << limit << ": " << run.err;
      EXPECT_EQ(run.err, "kelvox: can't write " + Path(c.out) + ": File too large\n") << c.out;
      EXPECT_EQ(ReadAll(Path(c.out)), "older") << c.out << " at " << limit;
      EXPECT_EQ(Entries(), (std::set<std::string>{"in.vcd", c.out})) << c.out;
    }
    std::remove(Path(c.out).c_str());
  }
}

}  // namespace
