// Writes the generated seeds of the VCD reader fuzzer into a folder: small
// synthetic dumps, and inputs too big to keep in the repository (lines
// longer than the reader's limit).
#include <cstdio>
#include <string>

#include "tests/support/vcd_dialect_dumps.h"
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
  // The dialects of many producers, names of every kind among them.
  int dialect = 0;
  for (const KelvoxTest::TDialectDump& dump : KelvoxTest::DialectDumps())
    ok = WriteFile(folder + "/dialect_" + std::to_string(++dialect) + ".vcd", dump.text) && ok;
  // A dump cut short at places of every kind: inside a mark, a value, a
  // code, a keyword, and the definitions.
  {
    Kelvox::TKxSynthOptions options;
    options.seed = 7;
    options.target_bytes = 4096;
    const std::string whole = Kelvox::TKxVcdSynth(options).GenerateText();
    for (int i = 1; i <= 12; ++i) {
      const std::size_t cut =
          whole.size() * static_cast<std::size_t>(i) / 13 + static_cast<std::size_t>(i % 5);
      ok = WriteFile(folder + "/cut_" + std::to_string(i) + ".vcd", whole.substr(0, cut)) && ok;
    }
  }
  // A comment line and a value line of more than the 102912 bytes a line
  // may have.
  const std::string long_run(110000, 'a');
  ok = WriteFile(folder + "/long_comment_line.vcd", std::string(kHeader) + "$comment " + long_run + " $end\n1!\n") && ok;
  ok = WriteFile(folder + "/long_value_line.vcd",
                 std::string(kHeader) + "b" + std::string(110000, '1') + " !\n0!\n") && ok;
  return ok ? 0 : 1;
}
