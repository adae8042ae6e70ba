// The program under an address-space limit. A dump that needs more memory
// than the limit leaves fails as a load (status 1, the messages say that
// memory ran out), and the program ends by itself, not by a signal; small
// dumps whose memory once grew far past their size load in little. The
// program runs as a child process, which alone takes the limit on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The program and its libraries take well under a hundred MB of it.
constexpr rlim_t kAddressSpaceLimit = rlim_t{256} << 20;

std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct TRun {
  int status = -1;  // as waitpid gives it
  std::string out;
  std::string err;
};

// kelvox ARGS < /dev/null under the limit.
TRun RunLimited(const std::string& dump, const std::vector<std::string>& args) {
  const std::string out_path = dump + ".out";
  const std::string err_path = dump + ".err";
  TRun run;
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (setrlimit(RLIMIT_AS, &limit) != 0 || in < 0 || out < 0 || err < 0) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(KELVOX_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(KELVOX_BINARY, argv.data());
    _exit(121);
  }
  if (child < 0) return run;
  waitpid(child, &run.status, 0);
  run.out = ReadAll(out_path);
  run.err = ReadAll(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return run;
}

// kelvox --console dump < /dev/null under the limit.
TRun RunLimited(const std::string& dump) { return RunLimited(dump, {"--console", dump}); }

// Short changes to a register of 102400 bits (a record once held the whole
// widened value: 1.3 GB for this 0.5 MB file).
void WriteWideRegisterDump(const std::string& path) {
  std::ofstream dump(path);
  dump << "$timescale 1ns $end\n$scope module top $end\n$var reg 102400 ! r $end\n$upscope $end\n"
          "$enddefinitions $end\n";
  for (int t = 0; t < 40000; ++t) dump << '#' << t << "\nb" << (t & 1) << " !\n";
}

// One code declared by 5000 variables, 10 000 changes (each change was
// once written to every variable's history: 340 MB).
void WriteSharedCodeDump(const std::string& path) {
  std::ofstream dump(path);
  dump << "$timescale 1ns $end\n$scope module top $end\n";
  for (int i = 0; i < 5000; ++i) dump << "$var wire 1 ! w" << i << " $end\n";
  dump << "$upscope $end\n$enddefinitions $end\n";
  for (int t = 0; t < 10000; ++t) dump << '#' << t << '\n' << (t & 1) << "!\n";
}

// The identifier code of variable i.
std::string Code(int i) {
  std::string text;
  do {
    text += static_cast<char>('!' + i % 94);
    i /= 94;
  } while (i);
  return text;
}

// A million and a half one-bit variables: their declarations alone need
// more than the limit.
void WriteManyVariablesDump(const std::string& path) {
  constexpr int kVariables = 1500000;
  std::ofstream dump(path);
  dump << "$timescale 1ns $end\n$scope module top $end\n";
  for (int i = 0; i < kVariables; ++i) dump << "$var wire 1 " << Code(i) << " w" << i << " $end\n";
  dump << "$upscope $end\n$enddefinitions $end\n#0\n";
}

// 4000 registers of 102400 bits and no change: their values in A and B
// take 102 MB, with the two planes of previous values as well 205 MB.
void WriteWideDeclarations(const std::string& path, int count) {
  std::ofstream dump(path);
  dump << "$timescale 1ns $end\n$scope module top $end\n";
  for (int i = 0; i < count; ++i) dump << "$var reg 102400 " << Code(i) << " r" << i << " $end\n";
  dump << "$upscope $end\n$enddefinitions $end\n#0\n";
}
void WriteWideDeclarationsDump(const std::string& path) { WriteWideDeclarations(path, 4000); }

// 9000 of them need more than the limit: the failure comes while the
// definitions are read, and the histories' index is made as they end.
void WriteTooManyWideDeclarationsDump(const std::string& path) { WriteWideDeclarations(path, 9000); }

std::string TempDump(const std::string& name) {
  return ::testing::TempDir() + "kelvox_oom_" + std::to_string(getpid()) + "_" + name + ".vcd";
}

struct TBigDump {
  const char* name;
  void (*write)(const std::string& path);
};

void PrintTo(const TBigDump& dump, std::ostream* out) { *out << dump.name; }

class ConsoleOutOfMemory : public ::testing::TestWithParam<TBigDump> {};

TEST_P(ConsoleOutOfMemory, TheLoadFailsAndSaysWhy) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  const std::string path = TempDump(GetParam().name);
  GetParam().write(path);
  const TRun run = RunLimited(path);
  // The export says the same, not a warning of the reader's.
  const std::string out = path + ".export.vcd";
  const TRun exported = RunLimited(path, {"--export", out, path});
  std::remove(path.c_str());
  EXPECT_EQ(exported.status, 1 << 8) << exported.err;
  EXPECT_EQ(exported.err, "kelvox: can't load " + path + ": memory ran out; nothing of the dump is loaded\n");
  EXPECT_FALSE(std::ifstream(out).good());
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status << "\n" << run.err;
  // Status 0 with "Last dump at": the dump fits in the limit now, and
  // must grow for the test to mean anything.
  EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
  EXPECT_NE(run.out.find(" #can't allocate memory\n ##abort\n"), std::string::npos);
  EXPECT_NE(run.out.find("VCD Parser: loading failed: out of memory\n"), std::string::npos);
  EXPECT_EQ(run.out.find("Last dump at"), std::string::npos);
  EXPECT_NE(run.err.find("kelvox: memory ran out; nothing of the dump is loaded\n"), std::string::npos)
      << run.err;
}

INSTANTIATE_TEST_SUITE_P(Dumps, ConsoleOutOfMemory,
                         ::testing::Values(TBigDump{"many_variables", WriteManyVariablesDump},
                                           TBigDump{"wide_declarations", WriteTooManyWideDeclarationsDump}),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture of 16384 x 16384 pixels needs 1 GB: the rendering says that
// it is too large to allocate, not that the file can't be written.
TEST(RenderOutOfMemory, APictureTooLargeToAllocateSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  const std::string path = TempDump("render");
  std::ofstream(path) << "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! a $end\n$upscope $end\n"
                         "$enddefinitions $end\n#0\n0!\n#5\n1!\n";
  const std::string out = path + ".png";
  const TRun run = RunLimited(path, {"--render", out, path, "--size", "16384x16384"});
  std::remove(path.c_str());
  EXPECT_EQ(run.status, 1 << 8) << run.err;
  EXPECT_EQ(run.err, "kelvox: a picture of 16384x16384 pixels is too large to allocate\n");
  EXPECT_FALSE(std::ifstream(out).good());
}

struct TSmallDump {
  const char* name;
  void (*write)(const std::string& path);
  const char* last;  // the line that tells the load ended
};

void PrintTo(const TSmallDump& dump, std::ostream* out) { *out << dump.name; }

class SmallDumpUnderTheLimit : public ::testing::TestWithParam<TSmallDump> {};

TEST_P(SmallDumpUnderTheLimit, LoadsWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  const TSmallDump& dump = GetParam();
  const std::string path = TempDump(dump.name);
  dump.write(path);
  const TRun run = RunLimited(path);
  std::remove(path.c_str());
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status << "\n" << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
  EXPECT_EQ(run.out.find("can't allocate memory"), std::string::npos);
  EXPECT_NE(run.out.find(dump.last), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Dumps, SmallDumpUnderTheLimit,
    ::testing::Values(TSmallDump{"wide_register", WriteWideRegisterDump, "Last dump at 39999\n"},
                      TSmallDump{"shared_code", WriteSharedCodeDump, "Last dump at 9999\n"},
                      TSmallDump{"wide_declarations", WriteWideDeclarationsDump, "Last dump at 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
