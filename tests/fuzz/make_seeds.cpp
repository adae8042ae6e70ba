// Writes the generated seeds of the VCD reader fuzzer into a folder: small
// synthetic dumps, and inputs too big to keep in the repository (lines
// longer than the reader's limit).
#include <cstdio>
#include <string>

#include "tests/support/vcd_synth.h"

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

const char* const kHeader = "$scope module t $end\n$var wire 1 ! a $end\n$upscope $end\n$enddefinitions $end\n#1\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    Kelvox::TKxSynthOptions options;
    options.seed = seed;
    options.target_bytes = 1024 * (seed * 3);
    options.scalars_per_scope = 2 + static_cast<int>(seed);
    options.lanes = static_cast<int>(seed % 3);
    options.time_increment = seed == 4 ? 0 : 10;
    Kelvox::TKxVcdSynth synth(options);
    ok = WriteFile(folder + "/synth_" + std::to_string(seed) + ".vcd", synth.GenerateText()) && ok;
  }
  // A comment line and a value line of more than the 102912 bytes a line
  // may have.
  const std::string long_run(110000, 'a');
  ok = WriteFile(folder + "/long_comment_line.vcd", std::string(kHeader) + "$comment " + long_run + " $end\n1!\n") && ok;
  ok = WriteFile(folder + "/long_value_line.vcd",
                 std::string(kHeader) + "b" + std::string(110000, '1') + " !\n0!\n") && ok;
  return ok ? 0 : 1;
}
